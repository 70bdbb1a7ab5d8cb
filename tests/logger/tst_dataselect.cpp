// The channel selection: what opening shows, what the accept step writes to
// DL.INI fixtures (language key, toggled plain key, the legend section of
// PXR types, absent channels, no language suffix), the limit of 25 selected
// channels, set-all on one of two devices of a type, and the dialog itself
// driven through its runner.
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/regularfile.h"
#include "core/workdir.h"
#include "logger/dataselect.h"
#include "logger/dataselectcore.h"
#include "logger/legends.h"
#include "shell/devicetable.h"
#include "shell/langtables.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// One DL.INI in its own temporary directory, with the device table that goes with it. The
// directory and the file go away with the fixture, so each test or data row starts from exactly
// the text it passed in. A core under test is built on Table and Path and must not outlive them.
struct TFixture {
  QTemporaryDir Dir;
  TDeviceTable Table;
  QString Path;
  explicit TFixture(const QByteArray& ini) {
    Path = Dir.filePath(u"DL.INI"_s);
    QFile f(Path);
    if (f.open(QIODevice::WriteOnly)) f.write(ini);
  }
  // Fills the entry that AddDevice has just made, using the number it returns. The tests then
  // address devices by their position in the core's list, starting at 0, in the order of these
  // calls.
  void Device(const QString& name, const QString& type, const QString& type2 = {}) {
    TDeviceEntry& e = *Table.Entry(Table.AddDevice());
    e.Name = name;
    e.TypeName = type;
    e.TypeName2 = type2;
  }
  // Reads from disk through a new TIniFile on every call. The default text lets a test tell a key
  // that was never created from one that is present with some value.
  QString Read(const QString& section, const QString& key) const {
    return TIniFile(Path).ReadString(section, key, u"<absent>"_s);
  }
};

// A section with n channels. Channels("B", 13, false) gives DatenAuswahlCount=13 and Legend0=Kanal
// 0 up to Legend12=Kanal 12; with selected set, each legend ends in the plus that marks a chosen
// channel.
QByteArray Channels(const QByteArray& section, int n, bool selected) {
  QByteArray ini = "[" + section + "]\r\nDatenAuswahlCount=" + QByteArray::number(n) + "\r\n";
  for (int i = 0; i < n; ++i)
    ini +=
        "Legend" + QByteArray::number(i) + "=Kanal " + QByteArray::number(i) + (selected ? "+" : "") + "\r\n";
  return ini;
}

// Counts the chosen channels as the file holds them, not as the core does. Only plain Legend keys
// are looked at, and a missing key reads as <absent>, which has no plus and adds nothing.
int Plus(const TFixture& f, const QString& section, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i) count += f.Read(section, u"Legend"_s + QString::number(i)).endsWith(u'+');
  return count;
}

}  // namespace

// Most tests drive TDataSelectCore directly in the order Open, Show, Mark or SetAll, Accept, and
// then compare the file. Since the class has Q_OBJECT in a .cpp file, the moc include at the end
// has to stay.
class TestDataSelect : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    LoadLoggerTexts();
  }
  // Qt Test runs this before each test function and each data row, so the expected German texts do
  // not depend on what ran earlier.
  void init() { TLangTexts::Instance().SetLanguage(LangGerman); }

  // One channel unchecked (or checked) and accepted: what each key holds then.
  void acceptWrites_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("type2");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("shown");
    // The state the channel is set to. The fixture must start it in the opposite state, or the row
    // would prove nothing.
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    // A second key, expected to hold otherValue afterwards: it shows that the accept step left the
    // key alone or did not create it.
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<QString>("otherValue");
    // Legend0DEU exists, so it alone is rewritten, and with the display text: cFlammenstrom+
    // becomes Flammenstrom. Legend0 keeps its plus.
    QTest::newRow("language key takes the display text")
        << QByteArray(
               "[VTK]\r\nDatenAuswahlCount=1\r\nLegend0=cFlammenstrom+\r\nLegend0DEU=cFlammenstrom+\r\n")
        << u"VTK"_s << QString() << u"DEU"_s << u"Flammenstrom"_s << false << u"VTK"_s << u"Legend0DEU"_s
        << u"Flammenstrom"_s << u"Legend0"_s << u"cFlammenstrom+"_s;
    // Without a DEU key the plain key is toggled. It keeps the legend key in its own lower-case
    // spelling, although the display text was found for it, and no DEU key is added.
    QTest::newRow("plain key keeps the legend key")
        << QByteArray("[VTK]\r\nDatenAuswahlCount=1\r\nLegend0=cflammenstrom+\r\n") << u"VTK"_s << QString()
        << u"DEU"_s << u"Flammenstrom"_s << false << u"VTK"_s << u"Legend0"_s << u"cflammenstrom"_s
        << u"Legend0DEU"_s << u"<absent>"_s;
    // The tail after the legend key is kept in the shown text and in the file, and the plus goes
    // behind it. The suffix ENG only chooses the key name; the language is still German here.
    QTest::newRow("plain key gets its plus")
        << QByteArray("[VTK]\r\nDatenAuswahlCount=1\r\nLegend0=cFlamme#$0A\r\n") << u"VTK"_s << QString()
        << u"ENG"_s << u".Flamme#$0A"_s << true << u"VTK"_s << u"Legend0"_s << u"cFlamme#$0A+"_s
        << u"Legend0ENG"_s << u"<absent>"_s;
    // The channel count comes from [PXR], the legend from [PXRL]. Unlike the VTK rows, the plain
    // key here takes the display text, so cFlamme becomes .Flamme+.
    QTest::newRow("PXR legends in the second section")
        << QByteArray("[PXR]\r\nDatenAuswahlCount=1\r\nLegend0=unused\r\n[PXRL]\r\nLegend0=cFlamme\r\n")
        << u"PXR"_s << u"PXRL"_s << u"DEU"_s << u".Flamme"_s << true << u"PXRL"_s << u"Legend0"_s
        << u".Flamme+"_s << u"Legend0DEU"_s << u"<absent>"_s;
    QTest::newRow("PXR45 language key in the second section")
        << QByteArray("[PXR45]\r\nDatenAuswahlCount=1\r\n[L45]\r\nLegend0=a\r\nLegend0DEU=Druck A\r\n")
        << u"PXR45"_s << u"L45"_s << u"DEU"_s << u"Druck A"_s << true << u"L45"_s << u"Legend0DEU"_s
        << u"Druck A+"_s << u"Legend0"_s << u"a"_s;
    // With an empty suffix the existing Legend0DEU is neither used nor changed.
    QTest::newRow("no suffix: no language key")
        << QByteArray("[VTK]\r\nDatenAuswahlCount=1\r\nLegend0=cFlamme+\r\nLegend0DEU=.Flamme+\r\n")
        << u"VTK"_s << QString() << QString() << u".Flamme"_s << false << u"VTK"_s << u"Legend0"_s
        << u"cFlamme"_s << u"Legend0DEU"_s << u".Flamme+"_s;
  }
  void acceptWrites() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, type);
    QFETCH(QString, type2);
    QFETCH(QString, suffix);
    QFETCH(bool, check);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, otherKey);
    ScriptedPrompts prompts;
    TFixture f(ini);
    f.Device(u"Gerät"_s, type, type2);
    TDataSelectCore core(f.Table, f.Path, suffix);
    core.Open();
    core.Show(0);
    QCOMPARE(core.Items().size(), 1);
    QTEST(core.Items()[0].Text, "shown");
    // Makes sure that the Mark below is a real change.
    QCOMPARE(core.Items()[0].Checked, !check);
    core.Mark(0, check);
    QVERIFY(core.Accept());
    QTEST(f.Read(section, key), "written");
    QTEST(f.Read(section, otherKey), "otherValue");
    // The fixtures have no [DataLogger] section, so both values were written by the core. The
    // width of 1 is the counterpart of the 2 in the dialog test.
    QCOMPARE(f.Read(u"DataLogger"_s, u"tmpFile"_s), u"1"_s);
    QCOMPARE(f.Read(u"DataLogger"_s, u"LineWidth"_s), u"1"_s);
  }

  void markAbsentChannels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("legend");
    QTest::addColumn<QString>("result");
    // The device name decides which legends are absent, and the plus is dropped together with the
    // legend.
    QTest::newRow("748 Br2") << u"MRQ 748"_s << u"cBr2Ein+"_s << u"--"_s;
    QTest::newRow("748 limit") << u"MRQ 748"_s << u"cLimitStart"_s << u"--"_s;
    QTest::newRow("748 flame 1 kept") << u"MRQ 748"_s << u"cFlammenstromBr1"_s << u"cFlammenstromBr1"_s;
    QTest::newRow("760 Br2") << u"MRQ 760"_s << u"cBetriebBr2"_s << u"--"_s;
    QTest::newRow("760 limit kept") << u"MRQ 760"_s << u"cLimitBetrieb"_s << u"cLimitBetrieb"_s;
    QTest::newRow("780 relay") << u"MRQ 780"_s << u"cSK1Relais"_s << u"--"_s;
    QTest::newRow("780 Br2 kept") << u"MRQ 780"_s << u"cBr2Ein"_s << u"cBr2Ein"_s;
    QTest::newRow("other model") << u"MRQ 790"_s << u"cBr2Ein"_s << u"cBr2Ein"_s;
  }
  void markAbsentChannels() {
    QFETCH(QString, name);
    QFETCH(QString, legend);
    QTEST(TDataSelectCore::MarkAbsentChannels(name, legend), "result");
  }

  // An absent channel loses its plus at opening; checking it writes nothing.
  void absentChannel() {
    ScriptedPrompts prompts;
    TFixture f("[MRQ7xx]\r\nDatenAuswahlCount=2\r\nLegend0=cBr2Ein+\r\nLegend1=cBr1Ein\r\n");
    f.Device(u"MRQ 748"_s, u"MRQ7xx"_s);
    TDataSelectCore core(f.Table, f.Path, u"DEU"_s);
    core.Open();
    // Read before Show and Accept, so it is Open that took the plus away.
    QCOMPARE(f.Read(u"MRQ7xx"_s, u"Legend0"_s), u"cBr2Ein"_s);
    core.Show(0);
    QCOMPARE(core.Items()[0].Text, u"--"_s);
    core.Mark(0, true);
    QVERIFY(core.Accept());
    QCOMPARE(f.Read(u"MRQ7xx"_s, u"Legend0"_s), u"cBr2Ein"_s);
    QCOMPARE(f.Read(u"MRQ7xx"_s, u"Legend1"_s), u"cBr1Ein"_s);
  }

  // Counts out of range (and a DL.INI over the size limit) are said once at
  // opening; that type lists no channel and the file stays as it was.
  void refusedCounts_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<qint64>("bytes");  // grown to this size (0: as written)
    QTest::addColumn<QString>("message");
    QTest::newRow("count of two billion") << QByteArray("[VTK570]\r\nDatenAuswahlCount=2000000000\r\n")
                                          << qint64(0)
                                          << u"DL.INI:2: DatenAuswahlCount=2000000000: not a channel count"_s;
    QTest::newRow("K1 count of two billion")
        << QByteArray("[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=2000000000\r\n") << qint64(0)
        << u"DL.INI:3: DatenK1=2000000000: not a channel count"_s;
    // A DatenAuswahlCount of -1 passes the count on to DatenK1, where -1 is refused. The number
    // after DL.INI in the message is the line of the refused key.
    QTest::newRow("negative K1 count") << QByteArray("[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=-1\r\n")
                                       << qint64(0) << u"DL.INI:3: DatenK1=-1: not a channel count"_s;
    QTest::newRow("file over its limit") << QByteArray("[VTK570]\r\nDatenAuswahlCount=2\r\n")
                                         << MaxUserFileBytes + 1 << u"DL.INI: larger than 64 MB"_s;
  }
  void refusedCounts() {
    QFETCH(QByteArray, ini);
    QFETCH(qint64, bytes);
    QFETCH(QString, message);
    ScriptedPrompts prompts;
    TFixture f(ini);
    if (bytes > 0) QVERIFY(QFile::resize(f.Path, bytes));  // sparse: no disk used
    // Taken after the resize, which changes the time itself; a later write by Open would show as a
    // difference.
    const QDateTime written = QFileInfo(f.Path).lastModified();
    f.Device(u"VTK 570"_s, u"VTK570"_s);
    f.Device(u"VTK 570 b"_s, u"VTK570"_s);  // the same type: said once
    TDataSelectCore core(f.Table, f.Path, u"DEU"_s);
    // Has to be scripted before Open, which raises the message.
    prompts.ExpectMessage(message);
    core.Open();
    QVERIFY(prompts.AllAnswered());
    QVERIFY(core.Devices().isEmpty());
    QCOMPARE(QFileInfo(f.Path).size(), bytes > 0 ? bytes : qint64(ini.size()));
    QCOMPARE(QFileInfo(f.Path).lastModified(), written);
  }

  // The valid side of the -1 redirection: DatenK1=5 gives five channels, even though the section
  // has no Legend keys.
  void k1Count() {
    TFixture f("[VTK570]\r\nDatenAuswahlCount=-1\r\nDatenK1=5\r\n");
    f.Device(u"VTK 570"_s, u"VTK570"_s);
    TDataSelectCore core(f.Table, f.Path, u"DEU"_s);
    core.Open();
    QCOMPARE(core.Devices().size(), 1);
    QCOMPARE(core.Devices()[0].Selection.size(), 5);
  }

  // 13 + 13 channels: the 26th is never written; the message; the step ends.
  void limit() {
    ScriptedPrompts prompts;
    TFixture f(Channels("A", 13, false) + Channels("B", 13, false));
    f.Device(u"Eins"_s, u"A"_s);
    f.Device(u"Zwei"_s, u"B"_s);
    TDataSelectCore core(f.Table, f.Path, u"DEU"_s);
    core.Open();
    core.Show(0);
    QVERIFY(core.SetAll(true));
    core.Show(1);
    prompts.ExpectMessage(u"Zu viele Messgrößen ausgewählt!"_s);
    // The first device has used 13 of the 25 places, so 12 of these 13 fit and Legend12 is the one
    // refused.
    QVERIFY(!core.SetAll(true));
    QVERIFY(prompts.AllAnswered());
    QVERIFY(!core.AcceptOk);
    // The 25 are in the file already, although Accept has not been called.
    QCOMPARE(Plus(f, u"A"_s, 13) + Plus(f, u"B"_s, 13), 25);
    QCOMPARE(f.Read(u"B"_s, u"Legend12"_s), u"Kanal 12"_s);
    // One taken away: all fits again.
    core.Mark(0, false);
    // Legend12 gets its plus without being marked again: the core had kept it as chosen, and
    // unchecking Legend0 made room for it.
    QVERIFY(core.Accept());
    QCOMPARE(Plus(f, u"A"_s, 13) + Plus(f, u"B"_s, 13), 25);
    QCOMPARE(f.Read(u"B"_s, u"Legend0"_s), u"Kanal 0"_s);
    QCOMPARE(f.Read(u"B"_s, u"Legend12"_s), u"Kanal 12+"_s);
  }

  // Two devices of one type: set-all marks the shown one only.
  void setAllOnSecondDevice() {
    ScriptedPrompts prompts;
    TFixture f(Channels("VTK", 3, false));
    f.Device(u"VTK 1"_s, u"VTK"_s);
    f.Device(u"VTK 2"_s, u"VTK"_s);
    TDataSelectCore core(f.Table, f.Path, u"DEU"_s);
    core.Open();
    core.Show(1);
    QVERIFY(core.SetAll(true));
    QCOMPARE(core.Devices()[1].Selection, (QStringList{u"Kanal 0+"_s, u"Kanal 1+"_s, u"Kanal 2+"_s}));
    QCOMPARE(core.Devices()[0].Selection, (QStringList{u"Kanal 0"_s, u"Kanal 1"_s, u"Kanal 2"_s}));
    // Both devices read the same section but each has its own Selection; going back to the first
    // must not show the marks of the second.
    core.Show(0);
    for (const TDataSelectCore::TItem& item : core.Items()) QVERIFY(!item.Checked);
  }

  // The dialog as a user drives it: the device clicked, two channels checked,
  // thick lines, closed with "Schließen".
  void dialog() {
    ScriptedPrompts prompts;
    TFixture f(Channels("VTK", 3, false));
    f.Device(u"VTK 1"_s, u"VTK"_s);
    // The dialog is given only the device table and finds DL.INI through the global WorkDir, which
    // therefore has to be set before the dialog is built and put back afterwards.
    const QString saved = WorkDir;
    WorkDir = f.Dir.path();
    // A failed QCOMPARE inside the lambda leaves only the lambda, and a runner that is never
    // called fails nothing; this flag catches the second case.
    bool ran = false;
    const auto old = TfrmDataSelect::SetRunner([&](TfrmDataSelect& d) {
      ran = true;
      QCOMPARE(d.windowTitle(), u"Datenauswahl"_s);
      QTreeWidgetItem* root = d.TreeViewClients->topLevelItem(0);
      QCOMPARE(root->text(0), u"PC"_s);
      QCOMPARE(root->childCount(), 1);
      // Selecting the device fills the channel list, so this comes before the list is counted or
      // checked.
      d.TreeViewClients->setCurrentItem(root->child(0));
      QCOMPARE(d.ChkLstBxData->count(), 3);
      d.ChkLstBxData->item(0)->setCheckState(Qt::Checked);
      d.ChkLstBxData->item(2)->setCheckState(Qt::Checked);
      d.ChkBxLines->click();
      // Despite its name this button closes with Accepted, and the choices are saved.
      d.BtnCancel->click();
      QCOMPARE(d.result(), int(QDialog::Accepted));
    });
    {
      TfrmDataSelect dialog(f.Table);
      TfrmDataSelect::Run(dialog);
    }
    // The runner holds references to locals of this test and must be gone before they are.
    TfrmDataSelect::SetRunner(old);
    WorkDir = saved;
    QVERIFY(ran);
    QCOMPARE(f.Read(u"VTK"_s, u"Legend0"_s), u"Kanal 0+"_s);
    QCOMPARE(f.Read(u"VTK"_s, u"Legend1"_s), u"Kanal 1"_s);
    QCOMPARE(f.Read(u"VTK"_s, u"Legend2"_s), u"Kanal 2+"_s);
    QCOMPARE(f.Read(u"DataLogger"_s, u"LineWidth"_s), u"2"_s);
  }
};

// Supplies the application object that the widgets of the dialog test need.
QTEST_MAIN(TestDataSelect)
#include "tst_dataselect.moc"
