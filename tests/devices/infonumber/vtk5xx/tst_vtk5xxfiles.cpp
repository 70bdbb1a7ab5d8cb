// The VTK 5xx window's parameter and HW files end to end against the simulated VTK 560: the rows the device
// described written one line each and read back; a file's lines matched to rows by the info number of their
// labels (another order, fewer rows, the old two-line parameter file); a file naming a number the page lacks,
// a malformed line or another heading refused with nothing changed; the overwrite question.

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/prompt.h"
#include "devices/infonumber/vtk5xx/vtk5xxfiles.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

struct TFileWindow : TVtk5xxWindow {
  QTemporaryDir Dir;
  QString Path(const QString& name) const { return Dir.path() + u'/' + name; }
  void Click(const QString& name) {
    if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
  }
  int RowOf(const QString& group, int number) const {
    const QStringList labels = Labels(group);
    for (int i = 0; i < labels.size(); ++i)
      if (Vtk5xxLabelNumber(labels[i]) == number) return i;
    return -1;
  }
  QString Value(const QString& group, int number) const { return Row(group, RowOf(group, number)); }
  void SetAll(const QString& group, const QString& text) {
    for (int i = 0; i < Group(group)->RowCount(); ++i) Group(group)->SetEditText(i, text);
  }
  QStringList Values(const QString& group) const {
    QStringList out;
    for (int i = 0; i < Group(group)->RowCount(); ++i) out << Row(group, i);
    return out;
  }
};

QStringList FileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
}

void WriteText(const QString& path, const QString& text) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(text.toLatin1());
}

}  // namespace

class TestVtk5xxFiles : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  void labelNumber_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("number");
    QTest::addRow("name(n)") << u"Vorspuelzeit(3110)"_s << 3110;
    QTest::addRow("padded") << u"Typ(3167)   "_s << 3167;
    QTest::addRow("fallback key") << u"3826;"_s << 3826;
    QTest::addRow("no number") << u"Vorspuelzeit"_s << -1;
    QTest::addRow("not a number") << u"Luft(min)"_s << -1;
  }
  void labelNumber() {
    QFETCH(QString, label);
    QFETCH(int, number);
    QCOMPARE(Vtk5xxLabelNumber(label), number);
  }

  // Saved and loaded back: the heading, an empty line, one line per row with the labels in one column; the
  // values changed since come back; saving again over the file asks first.
  void roundTrip_data() {
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("line");  // the line of the group's first row
    QTest::addRow("HW") << u"BtnHWSave"_s << u"BtnHWLoad"_s << u"EGrpHWParas"_s
                        << u"HW-Parameter VTK 560  Fw03 Q C1 F1"_s << u"Kunde(3166) = 0"_s;
    QTest::addRow("parameters") << u"BtnParasSave"_s << u"BtnParasLoad"_s << u"EGrpParas"_s
                                << u"Parameter VTK 560  Fw03 Q C1 F1"_s << u"Vorspuelzeit(3110) = 5"_s;
  }
  void roundTrip() {
    QFETCH(QString, save);
    QFETCH(QString, load);
    QFETCH(QString, group);
    QFETCH(QString, heading);
    QFETCH(QString, line);
    TFileWindow w;
    QVERIFY(w.Ready());
    QVERIFY(QTest::qWaitFor([&] { return w.Form->Caption() == u"VTK 560  Fw03 Q C1 F1"_s; }, WaitMs));
    w.Click(group == u"EGrpParas"_s ? u"BtnParasRead"_s : u"BtnHWRead"_s);
    QVERIFY(QTest::qWaitFor([&] { return !w.Form->Core().AnyJobActive() && !w.Row(group, 0).isEmpty(); }, WaitMs));
    const QStringList values = w.Values(group);
    const QString path = w.Path(u"file.txt"_s);
    w.Rig->Prompts.ExpectSaveFile(path);
    w.Click(save);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    const QStringList lines = FileLines(path);
    QCOMPARE(lines.value(0), heading);
    QCOMPARE(lines.value(1), QString());
    QCOMPARE(lines.size(), 2 + w.Group(group)->RowCount() + 1);  // and the last line's end
    QCOMPARE(lines.value(2).simplified(), line);
    // One column: every " = " at the same place.
    const qsizetype at = lines.value(2).indexOf(u" = "_s);
    for (int i = 2; i < lines.size() - 1; ++i) QCOMPARE(lines[i].indexOf(u" = "_s), at);

    w.SetAll(group, u"77"_s);
    QSignalSpy loaded(&w.Window()->Files(), &TVtk5xxFiles::Loaded);
    w.Rig->Prompts.ExpectOpenFile(path);
    const qsizetype sent = w.Requests().size();
    w.Click(load);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(w.Values(group), values);
    QCOMPARE(w.Form->Caption(), u"VTK 560  Fw03 Q C1 F1"_s);
    // Nothing was written to the device.
    for (const QByteArray& t : w.Requests().mid(sent)) QVERIFY(quint8(t.at(1)) < 0x60 || quint8(t.at(1)) > 0x6F);

    w.Rig->Prompts.ExpectSaveFile(path).ExpectMessage(u"already exists"_s, PbNo);
    w.Click(save);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(FileLines(path), lines);
  }

  // Loads of written files: by number in any order, what a short file has, or refused with nothing changed.
  void load_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");  // "%1": the file's name
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("values");
    QTest::addRow("HW rows in another order")
        << u"BtnHWLoad"_s << u"EGrpHWParas"_s
        << u"HW-Parameter VTK 560  Fw03 Q C1 F1\r\n\r\n3161;       = 9\r\n3828;       = 2\r\nKunde(3166) = 4\r\n"_s
        << QString() << QList<int>{3161, 3828, 3166, 3160} << QStringList{u"9"_s, u"2"_s, u"4"_s, u"0"_s};
    QTest::addRow("old two-line parameter file")
        << u"BtnParasLoad"_s << u"EGrpParas"_s << u"Parameter VTK 560  Fw03 Q C1 F1\r\n\r\n"_s << QString()
        << QList<int>{3110, 3116} << QStringList{u"0"_s, u"0"_s};
    QTest::addRow("a number without a row")
        << u"BtnParasLoad"_s << u"EGrpParas"_s
        << u"Parameter VTK 560\r\n\r\nVorspuelzeit(3110) = 8\r\nNeu(4711) = 1\r\n"_s
        << u"%1:4: info number 4711 has no row on this page"_s << QList<int>{3110} << QStringList{u"0"_s};
    QTest::addRow("a line without \" = \"")
        << u"BtnParasLoad"_s << u"EGrpParas"_s << u"Parameter VTK 560\r\n\r\nVorspuelzeit(3110) = 8\r\nZuendzeit(3116) 2\r\n"_s
        << u"%1:4: no \" = \""_s << QList<int>{3110} << QStringList{u"0"_s};
    QTest::addRow("a label without a number")
        << u"BtnHWLoad"_s << u"EGrpHWParas"_s << u"HW-Parameter VTK 560\r\n\r\nTyp = 561\r\n"_s
        << u"%1:3: no info number"_s << QList<int>{3167} << QStringList{u"0"_s};
    QTest::addRow("HW file as parameters")
        << u"BtnParasLoad"_s << u"EGrpParas"_s << u"HW-Parameter VTK 560\r\n\r\nVorspuelzeit(3110) = 8\r\n"_s
        << u"Wrong format of file"_s << QList<int>{3110} << QStringList{u"0"_s};
  }
  void load() {
    QFETCH(QString, button);
    QFETCH(QString, group);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, values);
    TFileWindow w;
    QVERIFY(w.Ready());
    w.SetAll(group, u"0"_s);
    const QString path = w.Path(u"fixture.txt"_s);
    WriteText(path, text);
    w.Rig->Prompts.ExpectOpenFile(path);
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message.contains(u"%1"_s) ? message.arg(path) : message);
    QSignalSpy loaded(&w.Window()->Files(), &TVtk5xxFiles::Loaded);
    w.Click(button);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().first().toBool(), message.isEmpty());
    for (int i = 0; i < numbers.size(); ++i) QCOMPARE(w.Value(group, numbers[i]), values[i]);
  }
};

QTEST_MAIN(TestVtk5xxFiles)
#include "tst_vtk5xxfiles.moc"
