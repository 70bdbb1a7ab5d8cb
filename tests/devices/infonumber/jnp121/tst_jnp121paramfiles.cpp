// The JNP 121's expert (*.EPK) and safety (*.EPB) parameter files, from pages read off the simulated JNP 121
// (real scan, dispatch): saved byte for byte as the golden files, loaded back into the enabled controls with
// nothing sent; older safety files (no S30, an S12 line, ending after the options) still load and leave what
// they lack as it was; a wrong header or caption, a malformed line, a number that is none, an unknown combo
// item or a file ending early are refused with one message and every control unchanged. A loaded S0 sets its
// own row while the variant combo keeps its item.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/paramlines.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/sectionfile.h"
#include "devices/infonumber/jnp121/jnp121window.h"
#include "tests/devices/infonumber/jnp121/jnp121rig.h"
#include "tests/support/filebytes.h"

using namespace Qt::StringLiterals;
using namespace jnp121test;

namespace {

struct TFilesWindow : TPagesWindow {
  QComboBox* Combo(const char* name) const { return qobject_cast<QComboBox*>(Form->Control(QLatin1String(name))); }
  QCheckBox* Box(const char* name) const { return qobject_cast<QCheckBox*>(Form->Control(QLatin1String(name))); }
  // The file saved through its button and the prompt service.
  QStringList Save(const QString& button, const QString& path) {
    Rig->Prompts.ExpectSaveFile(path);
    Click(button);
    return Rig->Prompts.AllAnswered() ? ReadTextLines(path) : QStringList();
  }
  // Loaded through its button with no message (a message would fail the test).
  bool Load(const QString& button, const QString& path) {
    Rig->Prompts.ExpectOpenFile(path);
    Click(button);
    return Rig->Prompts.AllAnswered();
  }
  // Every control of the two parameter pages: edit texts, combo items, boxes.
  QStringList Snapshot() const {
    QStringList out;
    for (const char* page : {"TbShtExpert", "TbShtFS_neu"}) {
      QWidget* p = Form->Control(QLatin1String(page));
      for (TEditGroup* g : p->findChildren<TEditGroup*>())
        for (int i = 0; i < g->RowCount(); ++i) out << g->objectName() + u':' + g->GetEditText(i);
      for (QComboBox* c : p->findChildren<QComboBox*>())
        out << c->objectName() + u'=' + QString::number(c->currentIndex());
      for (QCheckBox* b : p->findChildren<QCheckBox*>())
        out << b->objectName() + u'/' + b->text() + (b->isChecked() ? u"+"_s : u"-"_s);
    }
    return out;
  }
};

int LineOf(const QStringList& lines, const QString& start) {
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].startsWith(start)) return i;
  return -1;
}

}  // namespace

class TestJnp121ParamFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The description's file lines and row flags; a second file of one name and an unknown flag are refused.
  void descriptionFlags() {
    QList<TSection> sections;
    QHash<QString, QString> headers;
    QStringList errors;
    QVERIFY(TSectionDescriptions::Parse(
        u"s.txt"_s, u"file\tA\tHead A\nsection\tP\tmayend\nrow\tE\t0\t-\t-\tvisible,nowidth,early:S16,skipped:S12\n"_s,
        &sections, &headers, &errors));
    QVERIFY(errors.isEmpty());
    QCOMPARE(headers.value(u"A"_s), u"Head A"_s);
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections[0].File, u"A"_s);
    QVERIFY(sections[0].MayEnd);
    const TSectionRow r = sections[0].Rows.value(0);
    QVERIFY(r.WhenVisible && r.NoWidth);
    QCOMPARE(r.EarlyMark, u"S16"_s);
    QCOMPARE(r.SkippedMark, u"S12"_s);
    QHash<QString, QString> fresh;
    QVERIFY(!TSectionDescriptions::Parse(u"s.txt"_s, u"file\tA\tX\nfile\tA\tY\nsection\tP\t-\nrow\tE\t0\t-\t-\tbold\n"_s,
                                         &sections, &fresh, &errors));
    QCOMPARE(errors.size(), 2);
  }

  // Both files as saved, byte for byte; loaded back after the controls were changed, the saved values return
  // and nothing goes to the device.
  void goldenRoundTrip_data() {
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("golden");
    QTest::addColumn<QString>("group");
    QTest::addRow("expert") << u"BtnParaSave"_s << u"BtnParaLoad"_s << u"jnp121_expert.EPK"_s << u"EGrpNFSITW"_s;
    QTest::addRow("safety") << u"BtnFSSave"_s << u"BtnFSLoad"_s << u"jnp121_safety.EPB"_s << u"EGrpFSZeiten"_s;
  }
  void goldenRoundTrip() {
    QFETCH(QString, save);
    QFETCH(QString, load);
    QFETCH(QString, golden);
    QFETCH(QString, group);
    TFilesWindow w;
    QVERIFY(w.PagesRead());
    QTemporaryDir dir;
    const QString path = dir.filePath(golden);
    const QStringList lines = w.Save(save, path);
    QVERIFY(!lines.isEmpty());
    const QByteArray bytes = ReadBytes(path);
    if (qEnvironmentVariableIsSet("VARNIK_WRITE_GOLDEN")) {
      QFile out(QFileInfo(QFINDTESTDATA("fixtures")).absoluteFilePath() + u'/' + golden);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(bytes);
    } else {
      const QString fixture = QFINDTESTDATA(u"fixtures/"_s + golden);
      QVERIFY2(!fixture.isEmpty(), qPrintable(golden));
      QCOMPARE(bytes, ReadBytes(fixture));
    }
    const QStringList before = w.Snapshot();
    TEditGroup* rows = w.Rows(group.toLatin1().constData());
    const QString first = rows->GetEditText(0);
    rows->SetEditText(0, u"9.9"_s);
    w.Rig->Sim()->ClearRequests();
    QVERIFY(w.Load(load, path));
    QCOMPARE(rows->GetEditText(0), first);
    QCOMPARE(w.Snapshot(), before);
    QTest::qWait(150);
    QVERIFY(Steps(w.Rig->Sim()->Requests()).isEmpty());
  }

  // Older safety files: without the S30 line (its edit keeps its value), with an "S12" line before S22,
  // ending after the options (the air filter keeps its values); the rest of each file is loaded.
  void olderSafetyFiles_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("group");  // the row that keeps its value
    QTest::addColumn<int>("row");
    QTest::addRow("no S30") << u"S30"_s << u"EGrpFSZeiten"_s << 5;
    QTest::addRow("S12 line") << u"S12"_s << QString() << -1;
    QTest::addRow("ends after the options") << u"end"_s << u"EGrpFilter"_s << 0;
  }
  void olderSafetyFiles() {
    QFETCH(QString, form);
    QFETCH(QString, group);
    QFETCH(int, row);
    TFilesWindow w;
    QVERIFY(w.PagesRead());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.EPB"_s);
    QStringList lines = w.Save(u"BtnFSSave"_s, path);
    // The file's S1 and S22 differ from the page's.
    const int s1 = LineOf(lines, u"S1 "_s);
    const int s22 = LineOf(lines, u"S22"_s);
    QVERIFY(s1 > 0 && s22 > 0);
    lines[s1].replace(u"30.0"_s, u"44.0"_s);
    lines[s22].replace(u"= 0"_s, u"= 1"_s);
    if (form == u"S30"_s) lines.removeAt(LineOf(lines, u"S30"_s));
    if (form == u"S12"_s) lines.insert(s22, LabelValueLine(u"S12 No lockout on extraneous light"_s, 40, u"0"_s));
    if (form == u"end"_s) lines = lines.mid(0, LineOf(lines, u"Air filter"_s));
    QVERIFY(WriteTextLines(path, lines));
    TEditGroup* kept = group.isEmpty() ? nullptr : w.Rows(group.toLatin1().constData());
    if (kept) kept->SetEditText(row, u"1.23"_s);
    QVERIFY(w.Load(u"BtnFSLoad"_s, path));
    QCOMPARE(w.Text("EGrpFSZeiten", 0), u"44.0"_s);
    QVERIFY(w.Box("ChkBxS22")->isChecked());
    // S22 ticked: S7 follows the rule.
    QVERIFY(!w.Rows("EGrpFSFlamme")->IsRowEnabled(1));
    if (kept) QCOMPARE(kept->GetEditText(row), u"1.23"_s);
  }

  // Refused files: one message, every control as it was.
  void refusals_data() {
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("start");  // the line changed (its beginning); empty: line 1
    QTest::addColumn<QString>("text");   // its new text; "#drop" removes it and the rest of the file
    QTest::addColumn<QString>("message");
    const QString e = u"BtnParaSave"_s, el = u"BtnParaLoad"_s, s = u"BtnFSSave"_s, sl = u"BtnFSLoad"_s;
    QTest::addRow("expert header") << e << el << QString() << u"Parameters JNP 121 Fw 02 Velumar"_s
                                   << u"Wrong format of file"_s;
    QTest::addRow("safety file as expert") << e << el << QString() << u"Safety Parameters JNP 121 Fw 02 Velumar"_s
                                           << u"Wrong format of file"_s;
    QTest::addRow("expert caption") << e << el << QString() << u"Expert Parameters JNP 121 Fw 02 GP"_s
                                    << u"Different device! Scan,please"_s;
    QTest::addRow("safety caption") << s << sl << QString() << u"Safety Parameters JNP 121 Fw 03 Velumar"_s
                                    << u"Different device! Scan,please"_s;
    QTest::addRow("no separator") << e << el << u"E2 "_s << u"E2  Switch-off temperature 45.0"_s
                                  << u"e.EPK:5: no \" = \" in the line of EGrpNFSITW"_s;
    QTest::addRow("no number") << s << sl << u"S3 "_s << u"S3 Safety time [s] = drei s"_s
                               << u"e.EPK:8: \"drei\" is no number for EGrpFSZeiten"_s;
    QTest::addRow("unknown E13 item") << e << el << u"E13"_s << u"E13 Signal MFA = 9: anything"_s
                                      << u"e.EPK:23: \"9: anything\" is no item of CbBxNFSMeldeMFA"_s;
    QTest::addRow("ends in the times") << s << sl << u"S3 "_s << u"#drop"_s << u"e.EPK:8: a line is missing"_s;
  }
  void refusals() {
    QFETCH(QString, save);
    QFETCH(QString, load);
    QFETCH(QString, start);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TFilesWindow w;
    QVERIFY(w.PagesRead());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"e.EPK"_s);
    QStringList lines = w.Save(save, path);
    const int at = start.isEmpty() ? 0 : LineOf(lines, start);
    QVERIFY2(at >= 0, qPrintable(start));
    if (text == u"#drop"_s)
      lines = lines.mid(0, at);
    else
      lines[at] = text;
    QVERIFY(WriteTextLines(path, lines));
    // Every control set apart from the file, so a partial load would show.
    w.Rows("EGrpNFSITW")->SetEditText(0, u"1.0"_s);
    w.Rows("EGrpFSZeiten")->SetEditText(0, u"2.0"_s);
    w.Rows("EGrpNFSSpannung")->SetEditText(0, u"3"_s);
    w.Rows("EGrpFilter")->SetEditText(1, u"0.10"_s);
    const QStringList before = w.Snapshot();
    w.Rig->Prompts.ExpectOpenFile(path);
    w.Rig->Prompts.ExpectMessage(message);
    w.Click(load);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Snapshot(), before);
  }

  // A loaded S0 reaches its own row (the group around it stays disabled); the variant combo keeps its item
  // and the caption its variant, as the device learns S0 only with the next safety write.
  void loadedS0KeepsTheVariantItem() {
    TFilesWindow w;
    QVERIFY(w.PagesRead());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"s.EPB"_s);
    QStringList lines = w.Save(u"BtnFSSave"_s, path);
    const int s0 = LineOf(lines, u"S0"_s);
    QVERIFY(s0 > 0);
    lines[s0].replace(u"= 1"_s, u"= 3"_s);
    QVERIFY(WriteTextLines(path, lines));
    QVERIFY(w.Load(u"BtnFSLoad"_s, path));
    QCOMPARE(w.Text("EGrpFSVariante", 0), u"3"_s);
    QCOMPARE(w.Combo("CbBxVariante")->currentIndex(), 0);
    QCOMPARE(w.Form->Caption(), u"JNP 121 Fw 02 Velumar"_s);
  }
};

QTEST_MAIN(TestJnp121ParamFiles)
#include "tst_jnp121paramfiles.moc"
