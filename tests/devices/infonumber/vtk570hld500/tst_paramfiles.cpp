// The parameter (*.EPK) and hardware parameter (*.EPB) files of the VTK 570 and HLD 500 windows, on the
// windows' own controls (built from their layouts): the section table against the layouts, the column
// width, the round trip per model and language against golden files, files of the other interface
// language, optional sections, disabled controls, the HLD 500 tolerances for older firmware and the
// HLD 505, and the refusals: one "<file>:<line>: <reason>" (or the header and model texts) and no
// control changed.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/textfile.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/paramfiles.h"
#include "devices/infonumber/core/sectiondescriptions.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// The controls of one window, as its layout builds them.
struct TFileRig {
  TFileRig(TInfoModel model, int gen, int language, const QString& caption) {
    QStringList errors;
    Layout.Load(model, &errors);
    Controls = BuildControlSet(Layout, &Parent, gen, language);
    Sections.Load(model, &errors);
    Window.Model = model;
    Window.Find = [this](const QString& name) { return Controls.Control(name); };
    Window.Caption = caption;
    Window.Language = language;
    Window.PageShown = [this](const QString& page) { return !Hidden.contains(page); };
  }
  TParameterFile File() const { return TParameterFile(Window); }
  QWidget* Control(const QString& name) const { return Controls.Control(name); }
  template <class T>
  T* As(const QString& name) const {
    return qobject_cast<T*>(Controls.Control(name));
  }
  // Every control of the file takes a value that depends on seed.
  void Fill(int seed) {
    int k = seed;
    for (const TSection& s : Sections.Sections())
      for (const TSectionRow& r : s.Rows) {
        ++k;
        QWidget* w = Control(r.Control);
        if (auto* g = qobject_cast<TEditGroup*>(w))
          g->SetEditText(r.Row, QString::number(10 + k));
        else if (auto* c = qobject_cast<QComboBox*>(w))
          c->setCurrentIndex(c->count() ? k % c->count() : -1);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
          e->setText(r.Control == u"EdtKundeName"_s ? u"NAME-%1"_s.arg(seed) : QString::number(k));
      }
  }
  QStringList Snapshot() const {
    QStringList out;
    for (const TSection& s : Sections.Sections())
      for (const TSectionRow& r : s.Rows) {
        QWidget* w = Control(r.Control);
        QString v;
        if (auto* g = qobject_cast<TEditGroup*>(w))
          v = g->GetEditText(r.Row).trimmed();
        else if (auto* c = qobject_cast<QComboBox*>(w))
          v = QString::number(c->currentIndex());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
          v = e->text();
        out << r.Control + u'.' + QString::number(r.Row) + u'=' + v;
      }
    return out;
  }

  QWidget Parent;
  TPageLayout Layout;
  TSectionDescriptions Sections;
  TControlSet Controls;
  TParamFileWindow Window;
  QStringList Hidden;
};

const QString kVtkCaption = u"VTK 570 W C1 F1 Fw02"_s;
const QString kHldCaption = u"HLD 500 W C1 F1 H1 Fw03"_s;

QString Caption(TInfoModel model) { return model == TInfoModel::VTK570 ? kVtkCaption : kHldCaption; }
int Gen(TInfoModel model) { return model == TInfoModel::VTK570 ? 2 : 3; }

}  // namespace

class TestParamFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // Every row names a control of the layout (an edit group with that row, a label beside it), and every
  // section's caption has a text in both languages.
  void sectionTable_data() {
    QTest::addColumn<int>("model");
    QTest::addRow("VTK 570") << int(TInfoModel::VTK570);
    QTest::addRow("HLD 500") << int(TInfoModel::HLD500);
  }
  void sectionTable() {
    QFETCH(int, model);
    const auto m = TInfoModel(model);
    TFileRig rig(m, Gen(m), LangGerman, Caption(m));
    QStringList errors;
    QVERIFY2(rig.File().Ready(&errors), qPrintable(errors.join(u'\n')));
    const TLangTable& table = InfoLangTable(m);
    for (const TSection& s : rig.Sections.Sections()) {
      QVERIFY2(rig.Layout.Find(s.Page), qPrintable(s.Page));
      for (int language : {LangGerman, LangEnglish})
        QVERIFY2(!InfoText(table, s.CaptionKey(), language).isEmpty(), qPrintable(s.CaptionKey()));
      for (const TSectionRow& r : s.Rows) {
        const QString where = u"line %1: %2"_s.arg(r.SourceLine).arg(r.Control);
        QWidget* w = rig.Control(r.Control);
        QVERIFY2(w, qPrintable(where));
        if (r.Row >= 0) {
          auto* g = qobject_cast<TEditGroup*>(w);
          QVERIFY2(g && r.Row < g->RowCount(), qPrintable(where));
        } else {
          QVERIFY2(qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w), qPrintable(where));
          QVERIFY2(qobject_cast<QLabel*>(rig.Control(r.Label)), qPrintable(where + u" "_s + r.Label));
        }
      }
    }
    // A bad line is named by file and line.
    QList<TSection> sections;
    QStringList bad;
    QVERIFY(!TSectionDescriptions::Parse(u"x.txt"_s, u"row\tA\t-\t-\t-\nsection\tP\tmaybe\n"_s, &sections, &bad));
    QCOMPARE(bad, (QStringList{u"x.txt:1: row before the first section"_s,
                               u"x.txt:2: expected section PAGE -|optional|mayend"_s}));
    // A mark names an optional section only.
    sections.clear();
    bad.clear();
    QVERIFY(!TSectionDescriptions::Parse(u"y.txt"_s, u"section\tP\t-\t2\nsection\tQ\toptional\t2\n"_s, &sections,
                                         &bad));
    QCOMPARE(bad, QStringList{u"y.txt:1: only an optional section has a MARK"_s});
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections.value(0).Mark, u"2"_s);
  }

  // W = the longest label + 1: a label of W - 1 characters gets two blanks, a longer one none.
  void columnWidth() {
    TFileRig rig(TInfoModel::VTK570, 2, LangGerman, kVtkCaption);
    const TParameterFile file = rig.File();
    int longest = 0;
    for (const TSection& s : rig.Sections.Sections())
      for (const TSectionRow& r : s.Rows) {
        const QString label = r.Row >= 0 ? rig.As<TEditGroup>(r.Control)->GetLabelText(r.Row)
                                         : rig.As<QLabel>(r.Label)->text();
        longest = std::max(longest, int(label.length()));
      }
    QCOMPARE(file.ColumnWidth(), longest + 1);
    QCOMPARE(LabelValueLine(u"abc"_s, 4, u"1"_s), u"abc   = 1"_s);
    QCOMPARE(LabelValueLine(u"abcdef"_s, 4, u"1"_s), u"abcdef = 1"_s);
    // Every row of a written file has its " = " in one column.
    rig.Fill(1);
    const QStringList lines = file.EpkLines();
    const QString burner = lines.value(3).mid(4);  // "P78 " off
    QCOMPARE(burner.indexOf(u" = "_s), file.ColumnWidth() + 1);
  }

  // Save, compare with the golden file, clear, load: every control as before.
  void roundTrip_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("golden");
    QTest::addRow("VTK 570 German") << int(TInfoModel::VTK570) << int(LangGerman) << u"vtk570_de.EPK"_s;
    QTest::addRow("VTK 570 English") << int(TInfoModel::VTK570) << int(LangEnglish) << u"vtk570_en.EPK"_s;
    QTest::addRow("HLD 500 German") << int(TInfoModel::HLD500) << int(LangGerman) << u"hld500_de.EPK"_s;
    QTest::addRow("HLD 500 English") << int(TInfoModel::HLD500) << int(LangEnglish) << u"hld500_en.EPK"_s;
  }
  void roundTrip() {
    QFETCH(int, model);
    QFETCH(int, language);
    QFETCH(QString, golden);
    const auto m = TInfoModel(model);
    TFileRig rig(m, Gen(m), language, Caption(m));
    rig.Fill(3);
    const QStringList before = rig.Snapshot();
    const QStringList lines = rig.File().EpkLines();
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QByteArray bytes = SavedTextLines(dir.filePath(golden), lines);
    const QString fixture = QFINDTESTDATA(u"fixtures/"_s + golden);
    if (qEnvironmentVariableIsSet("VARNIK_WRITE_GOLDEN")) {
      QFile out(QFileInfo(QFINDTESTDATA("fixtures")).absoluteFilePath() + u'/' + golden);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(bytes);
    } else {
      QVERIFY2(!fixture.isEmpty(), qPrintable(golden));
      QCOMPARE(bytes, ReadBytes(fixture));
    }
    rig.Fill(7);
    QVERIFY(rig.Snapshot() != before);
    const TParamFileRead read = rig.File().ReadEpk(golden, lines);
    QVERIFY2(read.Ok, qPrintable(read.Error));
    QCOMPARE(read.FileLanguage, language);
    rig.File().ApplyEpk(read);
    QCOMPARE(rig.Snapshot(), before);
  }

  // A file of the other interface language selects the same items (the HLD 500 too: both take German
  // and English files whatever the interface shows).
  void otherLanguage_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("VTK English -> German") << int(TInfoModel::VTK570) << int(LangEnglish) << int(LangGerman);
    QTest::addRow("HLD German -> English") << int(TInfoModel::HLD500) << int(LangGerman) << int(LangEnglish);
  }
  void otherLanguage() {
    QFETCH(int, model);
    QFETCH(int, from);
    QFETCH(int, to);
    const auto m = TInfoModel(model);
    TFileRig writer(m, Gen(m), from, Caption(m));
    writer.Fill(5);
    TFileRig reader(m, Gen(m), to, Caption(m));
    reader.Fill(8);
    const TParamFileRead read = reader.File().ReadEpk(u"f.EPK"_s, writer.File().EpkLines());
    QVERIFY2(read.Ok, qPrintable(read.Error));
    QCOMPARE(read.FileLanguage, from);
    reader.File().ApplyEpk(read);
    QCOMPARE(reader.Snapshot(), writer.Snapshot());
  }

  // A file without the valve-proving section leaves those controls alone; with it they load; a disabled
  // combo keeps its value.
  void optionalSectionsAndDisabled_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("control");
    QTest::addRow("VTK valve proving") << int(TInfoModel::VTK570) << u"TbShtParaTC"_s << u"CbbxP51"_s;
    QTest::addRow("HLD valve proving") << int(TInfoModel::HLD500) << u"TbShtParaTC"_s << u"CbbxP51"_s;
    QTest::addRow("HLD temperature") << int(TInfoModel::HLD500) << u"TbShtParaTemp"_s << u"CbbxP20"_s;
  }
  void optionalSectionsAndDisabled() {
    QFETCH(int, model);
    QFETCH(QString, page);
    QFETCH(QString, control);
    const auto m = TInfoModel(model);
    TFileRig writer(m, Gen(m), LangGerman, Caption(m));
    writer.Fill(1);
    writer.Hidden << page;
    const QStringList without = writer.File().EpkLines();
    writer.Hidden.clear();
    const QStringList with = writer.File().EpkLines();
    QVERIFY(with.size() > without.size());

    TFileRig reader(m, Gen(m), LangGerman, Caption(m));
    reader.Fill(2);
    auto* combo = reader.As<QComboBox>(control);
    const int kept = combo->currentIndex();
    TParamFileRead read = reader.File().ReadEpk(u"f.EPK"_s, without);
    QVERIFY2(read.Ok, qPrintable(read.Error));
    reader.File().ApplyEpk(read);
    QCOMPARE(combo->currentIndex(), kept);
    QCOMPARE(reader.As<QLineEdit>(u"EdtKundeName"_s)->text(), u"NAME-1"_s);

    read = reader.File().ReadEpk(u"f.EPK"_s, with);
    QVERIFY2(read.Ok, qPrintable(read.Error));
    reader.Fill(2);
    auto* p10 = reader.As<QComboBox>(u"CbbxP10"_s);
    const int p10Kept = p10->currentIndex();
    p10->setEnabled(false);
    reader.File().ApplyEpk(read);
    QCOMPARE(combo->currentIndex(), writer.As<QComboBox>(control)->currentIndex());
    QCOMPARE(p10->currentIndex(), p10Kept);
    QVERIFY(p10Kept != writer.As<QComboBox>(u"CbbxP10"_s)->currentIndex());
    // A value the disabled combo would not know does not refuse the file: the combo is not set.
    QStringList odd = with;
    for (QString& l : odd)
      if (l.contains(reader.As<QLabel>(u"LblP10"_s)->text())) l = l.left(l.indexOf(u" = "_s) + 3) + u"xyz"_s;
    QVERIFY(odd != with);
    QVERIFY(reader.File().ReadEpk(u"f.EPK"_s, odd).Ok);
    p10->setEnabled(true);
    QCOMPARE(reader.File().ReadEpk(u"f.EPK"_s, odd).Error.contains(u"\"xyz\" is no item of CbbxP10"_s), true);
  }

  // HLD 500 files of older firmware: generation 3 loading generation 1 fills P23, P26, P80 and P60;
  // generation 2 only P23 and P26. A line 1 without "Fw" and two digits adapts nothing.
  void hldOlderFirmware_data() {
    QTest::addColumn<QString>("fileCaption");
    QTest::addColumn<int>("gen");
    QTest::addColumn<bool>("temperature");
    QTest::addColumn<bool>("busAndP60");
    QTest::addRow("3 loads 1") << u"HLD 500 W C1 F1 H1 Fw01"_s << 3 << true << true;
    QTest::addRow("2 loads 1") << u"HLD 500 W C1 F1 H1 Fw01"_s << 2 << true << false;
    QTest::addRow("3 loads 2") << u"HLD 500 W C1 F1 H1 Fw02"_s << 3 << false << true;
    QTest::addRow("3 loads 3") << u"HLD 500 W C1 F1 H1 Fw03"_s << 3 << false << false;
    QTest::addRow("no firmware") << u"HLD 500 W C1 F1 H1"_s << 3 << false << false;
  }
  void hldOlderFirmware() {
    QFETCH(QString, fileCaption);
    QFETCH(int, gen);
    QFETCH(bool, temperature);
    QFETCH(bool, busAndP60);
    TFileRig writer(TInfoModel::HLD500, 1, LangGerman, fileCaption);
    writer.Fill(4);
    TFileRig reader(TInfoModel::HLD500, gen, LangGerman, u"HLD 500 W C1 F1 H1 Fw0%1"_s.arg(gen));
    reader.Fill(9);
    auto* p80 = reader.As<QComboBox>(u"CbBxP80"_s);
    if (p80) p80->setCurrentIndex(0);
    const TParamFileRead read = reader.File().ReadEpk(u"f.EPK"_s, writer.File().EpkLines());
    QVERIFY2(read.Ok, qPrintable(read.Error));
    reader.File().ApplyEpk(read);
    auto* temp = reader.As<TEditGroup>(u"EGrpP24_P25"_s);
    auto* tc = reader.As<TEditGroup>(u"EGrpP_TC"_s);
    const auto written = [&](int row) { return writer.As<TEditGroup>(u"EGrpP24_P25"_s)->GetEditText(row).trimmed(); };
    QCOMPARE(temp->GetEditText(0).trimmed(), temperature ? u"50"_s : written(0));
    QCOMPARE(temp->GetEditText(3).trimmed(), temperature ? u"50"_s : written(3));
    QCOMPARE(temp->GetEditText(1).trimmed(), written(1));
    if (p80) QCOMPARE(p80->currentIndex(), busAndP60 ? 1 : 0);
    if (busAndP60)
      QCOMPARE(tc->GetEditText(4).trimmed(), tc->GetEditText(3).trimmed());
    else
      QCOMPARE(tc->GetEditText(4).trimmed(), writer.As<TEditGroup>(u"EGrpP_TC"_s)->GetEditText(4).trimmed());
  }

  // Older HLD 500 files: no P23 and P26 lines (both take 50), P27 at the end of the temperature section,
  // fewer valve-proving rows.
  void hldOlderLayouts() {
    TFileRig writer(TInfoModel::HLD500, 3, LangGerman, kHldCaption);
    writer.Fill(4);
    QStringList lines = writer.File().EpkLines();
    const auto indexOf = [&](const QString& part) {
      for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(part)) return i;
      return -1;
    };
    lines.removeAt(indexOf(u"(P26)"_s));
    lines.removeAt(indexOf(u"[P23]"_s) >= 0 ? indexOf(u"[P23]"_s) : indexOf(u"(P23)"_s));
    // P27 moves to the end of the temperature section.
    const QString p27 = lines.takeAt(indexOf(u"P27"_s));
    lines.insert(indexOf(u"(P25)"_s) + 1, p27);
    // The last valve-proving row goes (an empty line ends the rows).
    lines.removeAt(indexOf(u"(P60)"_s));
    // A P19 the list no longer has takes the first item.
    const int p19 = indexOf(u"(P19)"_s);
    lines[p19] = lines[p19].left(lines[p19].indexOf(u" = "_s) + 3) + u"99 s"_s;
    TFileRig reader(TInfoModel::HLD500, 3, LangGerman, kHldCaption);
    reader.Fill(9);
    const QString p60 = reader.As<TEditGroup>(u"EGrpP_TC"_s)->GetEditText(4);
    reader.As<QComboBox>(u"CbbxP19"_s)->setCurrentIndex(1);
    const TParamFileRead read = reader.File().ReadEpk(u"old.EPK"_s, lines);
    QVERIFY2(read.Ok, qPrintable(read.Error + u"\n"_s + lines.join(u'\n')));
    reader.File().ApplyEpk(read);
    auto* temp = reader.As<TEditGroup>(u"EGrpP24_P25"_s);
    QCOMPARE(temp->GetEditText(0).trimmed(), u"50"_s);
    QCOMPARE(temp->GetEditText(3).trimmed(), u"50"_s);
    QCOMPARE(temp->GetEditText(1).trimmed(), writer.As<TEditGroup>(u"EGrpP24_P25"_s)->GetEditText(1).trimmed());
    QCOMPARE(reader.As<QComboBox>(u"CbbxP27"_s)->currentIndex(), writer.As<QComboBox>(u"CbbxP27"_s)->currentIndex());
    QCOMPARE(reader.As<QComboBox>(u"CbbxP29"_s)->currentIndex(), writer.As<QComboBox>(u"CbbxP29"_s)->currentIndex());
    QCOMPARE(reader.As<TEditGroup>(u"EGrpP_TC"_s)->GetEditText(4), p60);
    QCOMPARE(reader.As<QLineEdit>(u"EdtKundeName"_s)->text(), u"NAME-4"_s);
    QCOMPARE(reader.As<QComboBox>(u"CbbxP19"_s)->currentIndex(), 0);
  }

  // An HLD 505 window loads its own files (and those of an HLD 500).
  void hld505LoadsItsFiles() {
    TFileRig rig(TInfoModel::HLD500, 3, LangEnglish, u"HLD 505 W C1 F1 H1 Fw03"_s);
    rig.Fill(2);
    const QStringList before = rig.Snapshot();
    const QStringList lines = rig.File().EpkLines();
    QVERIFY(lines.first().contains(u"HLD 505"_s));
    rig.Fill(6);
    const TParamFileRead read = rig.File().ReadEpk(u"f.EPK"_s, lines);
    QVERIFY2(read.Ok, qPrintable(read.Error));
    rig.File().ApplyEpk(read);
    QCOMPARE(rig.Snapshot(), before);
  }

  // Malformed files: one message, nothing to apply.
  void refusals_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("line");      // 1-based line to change; 0: cut the file to `keep` lines
    QTest::addColumn<QString>("text");  // the new line; "#value" keeps the label and changes the value
    QTest::addColumn<QString>("message");
    const int vtk = int(TInfoModel::VTK570), hld = int(TInfoModel::HLD500);
    QTest::addRow("header") << vtk << 1 << u"Something VTK 570 Fw02"_s << u"Wrong format of file"_s;
    QTest::addRow("other model") << vtk << 1 << u"Parameter HLD 500 W Fw02"_s << u"Different device! Scan,please"_s;
    QTest::addRow("short") << vtk << 0 << u"20"_s << u"f.EPK:21: a line is missing"_s;
    QTest::addRow("no =") << vtk << 5 << u"P79 garbled line"_s << u"f.EPK:5: no \" = \" in the line of CbbxP79"_s;
    QTest::addRow("foreign language") << vtk << 3 << u"Quemador"_s << u"f.EPK:3: the language of the file is not known"_s;
    QTest::addRow("unknown item") << vtk << 4 << u"#xyz"_s << u"f.EPK:4: \"xyz\" is no item of CbbxP78"_s;
    QTest::addRow("empty item") << vtk << 4 << u"#"_s << u"f.EPK:4: \"\" is no item of CbbxP78"_s;
    QTest::addRow("edit no number") << vtk << 8 << u"#1x8"_s << u"f.EPK:8: \"1x8\" is no number for EgrpP93_97"_s;
    QTest::addRow("HLD short") << hld << 0 << u"6"_s << u"f.EPK:7: a line is missing"_s;
    QTest::addRow("HLD foreign") << hld << 4 << u"Parada de emergencia = 1"_s
                                 << u"f.EPK:4: the language of the file is not known"_s;
    QTest::addRow("HLD edit no number") << hld << 30 << u"#zwei Minuten"_s
                                        << u"f.EPK:30: \"zwei\" is no number for EGrpP42_45"_s;
    QTest::addRow("HLD 505 against VTK") << hld << 1 << u"Parameter VTK 570 W Fw03"_s
                                         << u"Different device! Scan,please"_s;
  }
  void refusals() {
    QFETCH(int, model);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const auto m = TInfoModel(model);
    TFileRig rig(m, Gen(m), LangGerman, Caption(m));
    rig.Fill(1);
    QStringList lines = rig.File().EpkLines();
    if (line == 0) {
      lines = lines.mid(0, text.toInt());
    } else if (text.startsWith(u'#')) {
      lines[line - 1] = lines[line - 1].left(lines[line - 1].indexOf(u" = "_s) + 3) + text.mid(1);
    } else {
      lines[line - 1] = text;
    }
    rig.Fill(2);
    const QStringList before = rig.Snapshot();
    const TParamFileRead read = rig.File().ReadEpk(u"f.EPK"_s, lines);
    QVERIFY(!read.Ok);
    QCOMPARE(read.Error, message);
    QVERIFY(read.Values.isEmpty());
    rig.File().ApplyEpk(read);
    QCOMPARE(rig.Snapshot(), before);
  }

  // A value the file holds longer than its edit's length (users edit the files) is shown whole, not
  // cut to its first digits: what is written to the device or saved again is the file's value.
  void longValueShownWhole_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("group");
    QTest::addRow("VTK 570") << int(TInfoModel::VTK570) << 8 << u"EgrpP93_97"_s;
    QTest::addRow("HLD 500") << int(TInfoModel::HLD500) << 30 << u"EGrpP42_45"_s;
  }
  void longValueShownWhole() {
    QFETCH(int, model);
    QFETCH(int, line);
    QFETCH(QString, group);
    const auto m = TInfoModel(model);
    TFileRig rig(m, Gen(m), LangGerman, Caption(m));
    rig.Fill(1);
    QStringList lines = rig.File().EpkLines();
    const QString value = u"0000000000042"_s;
    lines[line - 1] = lines[line - 1].left(lines[line - 1].indexOf(u" = "_s) + 3) + value;
    const TParamFileRead read = rig.File().ReadEpk(u"f.EPK"_s, lines);
    QVERIFY2(read.Ok, qPrintable(read.Error));
    rig.File().ApplyEpk(read);
    auto* edits = rig.As<TEditGroup>(group);
    QVERIFY(edits);
    QStringList shown;
    for (int row = 0; row < edits->RowCount(); ++row) shown << edits->GetEditText(row);
    QVERIFY2(shown.contains(value), qPrintable(shown.join(u", "_s)));
    QVERIFY(rig.File().EpkLines().join(u'\n').contains(value));
  }

  // ---- EPB ---------------------------------------------------------------------------------------

  // The round trip: the VTK 570 has three box lines, the HLD 500 four; labels come from the file (as plain
  // text); a disabled box takes its line and keeps its state; a malformed line is refused.
  void epb_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("golden");
    QTest::addRow("VTK 570") << int(TInfoModel::VTK570) << 3 << u"vtk570_de.EPB"_s;
    QTest::addRow("HLD 500") << int(TInfoModel::HLD500) << 4 << u"hld500_de.EPB"_s;
  }
  void epb() {
    QFETCH(int, model);
    QFETCH(int, boxes);
    QFETCH(QString, golden);
    const auto m = TInfoModel(model);
    TFileRig rig(m, Gen(m), LangGerman, Caption(m));
    auto* checks = rig.As<TCheckGroup>(u"ChkGrpMB0003"_s);
    auto* rows = rig.As<TEditGroup>(u"EGrpHWParas"_s);
    auto* market = rig.As<QComboBox>(u"CbBxMarkt"_s);
    QVERIFY(checks && rows && market);
    QCOMPARE(checks->BoxCount(), boxes);
    checks->Check(0);
    checks->Check(boxes - 1);
    rows->SetEditText(0, u"AB12"_s);
    market->setCurrentIndex(2);
    QStringList lines = rig.File().EpbLines();
    QCOMPARE(lines.size(), 2 + boxes + 1 + 1);
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    const QByteArray bytes = SavedTextLines(dir.filePath(golden), lines);
    if (qEnvironmentVariableIsSet("VARNIK_WRITE_GOLDEN")) {
      QFile out(QFileInfo(QFINDTESTDATA("fixtures")).absoluteFilePath() + u'/' + golden);
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(bytes);
    } else {
      QCOMPARE(bytes, ReadBytes(QFINDTESTDATA(u"fixtures/"_s + golden)));
    }

    // Another state; box 0 disabled keeps it, the label comes from the file, as plain text.
    checks->ClearAll();
    checks->Check(1);
    checks->SetBoxEnabled(1, false);
    rows->SetEditText(0, u"x"_s);
    market->setCurrentIndex(0);
    lines[2 + boxes] = u"<b>x</b>"_s + lines[2 + boxes].mid(lines[2 + boxes].indexOf(u" = "_s) - 2);
    const TParamFileRead read = rig.File().ReadEpb(u"f.EPB"_s, lines);
    QVERIFY2(read.Ok, qPrintable(read.Error));
    rig.File().ApplyEpb(read);
    QVERIFY(checks->IsChecked(0));
    QVERIFY(checks->IsChecked(1));  // disabled: kept
    QCOMPARE(checks->IsChecked(boxes - 1), true);
    QCOMPARE(rows->GetEditText(0).trimmed(), u"AB12"_s);
    QCOMPARE(rows->GetLabelText(0), u"<b>x</b>"_s);
    for (QLabel* l : rows->findChildren<QLabel*>())
      if (l->text() == u"<b>x</b>"_s) QCOMPARE(l->textFormat(), Qt::PlainText);
    QCOMPARE(market->currentIndex(), 2);

    // Refused: a line without " = ", a short file, an unknown approval, another model.
    const QStringList before{QString::number(checks->IsChecked(0)), rows->GetEditText(0),
                             QString::number(market->currentIndex())};
    QStringList garbled = lines;
    garbled[3] = u"garbled"_s;
    QCOMPARE(rig.File().ReadEpb(u"f.EPB"_s, garbled).Error, u"f.EPB:4: no \" = \" in the line"_s);
    QCOMPARE(rig.File().ReadEpb(u"f.EPB"_s, lines.mid(0, 3)).Error, u"f.EPB:4: a line is missing"_s);
    QStringList unknown = lines;
    unknown.last() = unknown.last().left(unknown.last().indexOf(u" = "_s) + 3) + u"Z9"_s;
    QCOMPARE(rig.File().ReadEpb(u"f.EPB"_s, unknown).Error,
             u"f.EPB:%1: \"Z9\" is no item of CbBxMarkt"_s.arg(lines.size()));
    QStringList other = lines;
    other[0] = u"HW-Parameter JNP 121 Fw01"_s;
    QCOMPARE(rig.File().ReadEpb(u"f.EPB"_s, other).Error, u"Different device! Scan,please"_s);
    QCOMPARE((QStringList{QString::number(checks->IsChecked(0)), rows->GetEditText(0),
                          QString::number(market->currentIndex())}),
             before);
  }
};

QTEST_MAIN(TestParamFiles)
#include "tst_paramfiles.moc"
