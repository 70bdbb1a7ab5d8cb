// The developer tools' symbol-file choice, row by row of the tools' table,
// against symbol files the simulator's fixtures write into a temporary
// working directory; and the tools' device entry in the device table.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "core/workdir.h"
#include "shell/devicetable.h"
#include "shell/tynini.h"
#include "sim/symbolfixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tools/common/devsymbolfile.h"
#include "tools/editor/editorentry.h"

using namespace Qt::StringLiterals;

// Checks which symbol file a developer tool ends up with and which device-table entry it then
// gets. The choice rows set up the current entry and the remembered paths, queue the user's
// answers, run Choose once and compare outcome, path, device and the settings saved afterwards.
// The entry rows fill the table with scanned devices and enter the tool's device beside them. The
// tests share one temporary directory with the symbol fixtures and the global device table, so the
// table and Tyn.Ini are cleared before each row.
Q_DECLARE_METATYPE(TDevTool)
Q_DECLARE_METATYPE(TDevSymbolOutcome)

namespace {

// A script step: "yes:<text>" / "no:<text>" a question, "open:<file>" the
// dialog answered with that file ("open:" cancels),
// "info:<text>" a message; "@" in a text stands for the working directory.
void Script(ScriptedPrompts& prompts, const QStringList& steps, const QString& dir) {
  for (const QString& step : steps) {
    const QString kind = step.section(u':', 0, 0);
    // Only the first colon separates the kind, so a text may hold further colons. The "@" brings
    // its own slash: with the directory /tmp/x, "yes:Lade @gone.SYC" expects a message with "Lade
    // /tmp/x/gone.SYC" and answers yes.
    const QString text = step.section(u':', 1).replace(u"@"_s, dir + u'/');
    if (kind == u"yes"_s) prompts.ExpectMessage(text, PbYes);
    if (kind == u"no"_s) prompts.ExpectMessage(text, PbNo);
    if (kind == u"info"_s) prompts.ExpectMessage(text);
    if (kind == u"open"_s) prompts.ExpectOpenFile(text);
  }
}

}  // namespace

class TstDevSymbolFile : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_syc;  // "0312447.SYC"
  QString m_m51;  // "0312447.M51" in a folder of mixed letter case

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    WorkDir = m_dir.path();
    const SimSymbolTable table = StandardSymbolTable();
    m_syc = QFileInfo(WriteSymbolFixtureFile(m_dir.path(), table, SimSymbolFormat::Syc)).fileName();
    QVERIFY(QDir(m_dir.path()).mkpath(u"Lab"_s));
    m_m51 = u"Lab/"_s +
            QFileInfo(WriteSymbolFixtureFile(m_dir.path() + u"/Lab"_s, table, SimSymbolFormat::M51A)).fileName();
    // The rows spell this name out in prompts and paths. If the fixture were named differently,
    // the failure here keeps Qt Test from running any row.
    QCOMPARE(m_syc, u"0312447.SYC"_s);
  }

  // Qt Test calls this before each data row, not just before each function. Without the reset the
  // entries of one row would remain, and AddDevice in the next choice row would not start at 1
  // again.
  void init() {
    DeviceTable().Reset();
    ResetBusDevices();
    QFile::remove(m_dir.path() + u"/Tyn.Ini"_s);
  }
  void cleanupTestCase() {
    DeviceTable().Reset();
    ResetBusDevices();
  }

  void choice_data() {
    QTest::addColumn<TDevTool>("tool");
    QTest::addColumn<bool>("current");      // a description is current and in the current entry
    QTest::addColumn<QString>("ident");     // the current entry's ident
    QTest::addColumn<QString>("remembered");  // Tyn.Ini [Entwicklung] M51 / MAP before
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<TDevSymbolOutcome>("outcome");
    QTest::addColumn<QString>("path");        // the path chosen, relative to the working directory
    QTest::addColumn<QString>("rememberedAfter");  // M51 afterwards

    const auto E = TDevTool::Editor;
    const auto Q = TDevTool::QuVell;
    const auto S = TDevTool::Spi;
    const auto X = TDevTool::Epx;
    const QString m51 = u"Lab/0312447.M51"_s;
    const QString ask = u"yes:Lade 0312447.syc aus Arbeitsverzeichnis?"_s;
    const QString deny = u"no:Lade 0312447.syc aus Arbeitsverzeichnis?"_s;
    using O = TDevSymbolOutcome;

    QTest::newRow("editor current") << E << true << u"0312447"_s << QString() << QStringList() << O::Current
                                    << QString() << QString();
    QTest::newRow("quvell current asks") << Q << true << u"0312447"_s << QString() << QStringList{ask}
                                         << O::Loaded << u"0312447.SYC"_s << u"0312447.SYC"_s;
    QTest::newRow("spi entry current") << S << true << u"0312447"_s << QString() << QStringList() << O::Current
                                       << QString() << QString();
    QTest::newRow("editor ident yes") << E << false << u"0312447"_s << QString() << QStringList{ask} << O::Loaded
                                      << u"0312447.SYC"_s << u"0312447.SYC"_s;
    // Epx loads the file yet leaves M51 empty, where the editor in the row before stored the path.
    QTest::newRow("epx ident yes, not remembered") << X << false << u"0312447"_s << QString() << QStringList{ask}
                                                   << O::Loaded << u"0312447.SYC"_s << QString();
    // A refused ident question leads on to the remembered path; a refusal there, as in the next
    // row, leads to the open dialog.
    QTest::newRow("editor ident no, remembered yes")
        << E << false << u"0312447"_s << m51 << QStringList{deny, u"yes:Lade @"_s + m51} << O::Loaded << m51 << m51;
    // No file belongs to ident 9999999, so the first question is already about the remembered
    // path. The file picked in the dialog replaces it: M51 goes from 0312447.SYC to
    // Lab/0312447.M51.
    QTest::newRow("editor remembered no, dialog")
        << E << false << u"9999999"_s << u"0312447.SYC"_s
        << QStringList{u"no:Lade @0312447.SYC"_s, u"open:@"_s + m51} << O::Loaded << m51 << m51;
    QTest::newRow("editor remembered no, cancelled")
        << E << false << QString() << m51 << QStringList{u"no:Lade @"_s + m51, u"open:"_s} << O::None << QString()
        << m51;
    QTest::newRow("spi dialog cancelled") << S << false << QString() << QString() << QStringList{u"open:"_s}
                                          << O::None << QString() << QString();
    QTest::newRow("file missing") << E << false << QString() << QString()
                                  << QStringList{u"open:@gone.M51"_s, u"info:File \""_s} << O::None << QString()
                                  << QString();
    // Unlike a missing file picked in the dialog, a vanished remembered file yields Invalid, with
    // its path still reported and still remembered, and the script expects no message.
    QTest::newRow("remembered file gone") << E << false << QString() << u"gone.SYC"_s
                                          << QStringList{u"yes:Lade @gone.SYC"_s} << O::Invalid << u"gone.SYC"_s
                                          << u"gone.SYC"_s;
    // The path part of the ident is dropped: the question and the loaded path name 0312447 inside
    // the working directory, not in its parent.
    QTest::newRow("ident with path characters")
        << E << false << u"../0312447"_s << QString() << QStringList{ask} << O::Loaded << u"0312447.SYC"_s
        << u"0312447.SYC"_s;
  }

  void choice() {
    QFETCH(TDevTool, tool);
    QFETCH(bool, current);
    QFETCH(QString, ident);
    QFETCH(QString, remembered);
    QFETCH(QStringList, script);
    QFETCH(TDevSymbolOutcome, outcome);
    QFETCH(QString, path);
    QFETCH(QString, rememberedAfter);

    const QString dir = m_dir.path();
    // An empty name stays empty, so a row without a path compares with an empty string and not
    // with the bare directory.
    auto abs = [&](const QString& name) { return name.isEmpty() ? QString() : dir + u'/' + name; };
    {
      TTynIni ini(dir);
      // M51 and MAP start out equal so that the last check can tell them apart: after the quvell
      // row M51 is the SYC path while MAP is still empty.
      ini.Settings.M51 = ini.Settings.MAP = abs(remembered);
      ini.Write({TTynKey::M51, TTynKey::MAP});
      QVERIFY(ini.Save());
    }
    TDeviceTable& table = DeviceTable();
    QCOMPARE(table.AddDevice(), 1);
    table.Current().Ident = ident;
    // These differ from the defaults 3 and 8, so finding them in the loaded device's BusAddr shows
    // that they were taken from the current entry.
    table.Current().MasterAdr = 0x10;
    table.Current().SlaveAdr = 0x15;
    std::shared_ptr<TBusDevice> scanned;
    if (current) {
      scanned = TBusDevice::Create(u"scanned"_s, dir + u"/0312447.SYC"_s);
      // The entry and Choose get the same pointer. The Current outcome is checked by pointer
      // identity, so an equal but newly created device would fail.
      table.Current().BusDevice = scanned;
    }

    ScriptedPrompts prompts;
    Script(prompts, script, dir);
    TDevSymbolFile file(tool, table, dir);
    const TDevSymbolChoice choice = file.Choose(scanned);
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'\n')));
    QCOMPARE(choice.Outcome, outcome);
    QCOMPARE(choice.Path, abs(path));
    if (outcome == TDevSymbolOutcome::Current) QCOMPARE(choice.Device, scanned);
    if (outcome == TDevSymbolOutcome::Loaded) {
      QVERIFY(choice.Device && choice.Device->Found);
      QCOMPARE(choice.Device->Name, u"Entwicklung"_s);
      QCOMPARE(choice.Device->BusAddr->Bytes[1], quint8(0x10));
      QCOMPARE(choice.Device->BusAddr->Bytes[2], quint8(0x15));
    } else if (outcome != TDevSymbolOutcome::Current) {
      QVERIFY(!choice.Device);
    }
    // A second reader loads the file again, so this checks what Choose left on disk, not values
    // held in memory.
    const TTynIni after(dir);
    QCOMPARE(after.Settings.M51, abs(rememberedAfter));
    if (tool == TDevTool::QuVell) QCOMPARE(after.Settings.MAP, abs(remembered));
  }

  // Below entry 1 a description gets the default addresses 3 and 8.
  void defaultAddresses() {
    ScriptedPrompts prompts;
    TDevSymbolFile file(TDevTool::Editor, DeviceTable(), m_dir.path());
    const auto device = file.CreateDevelopmentDevice(m_dir.path() + u'/' + m_syc);
    QVERIFY(device);
    QCOMPARE(device->BusAddr->Bytes[1], quint8(3));
    QCOMPARE(device->BusAddr->Bytes[2], quint8(8));
    QVERIFY(!file.CreateDevelopmentDevice(QString()));
  }

  void entry_data() {
    QTest::addColumn<int>("scanned");   // devices the scan entered
    QTest::addColumn<int>("current");   // CurrentDevice before
    QTest::addColumn<bool>("reopen");   // the editor entered once before
    QTest::addColumn<int>("index");     // the editor's entry
    QTest::addColumn<int>("count");     // DeviceCount afterwards
    // The tool takes the entry after the last scanned one, here 3 + 1 = 4, although entry 1 is the
    // current one.
    QTest::newRow("after the scanned devices") << 3 << 1 << false << 4 << 4;
    QTest::newRow("empty table") << 0 << 0 << false << 1 << 1;
    QTest::newRow("reopening reuses its entry") << 3 << 2 << true << 4 << 4;
    QTest::newRow("all taken") << 20 << 20 << false << -1 << 20;
  }

  void entry() {
    QFETCH(int, scanned);
    QFETCH(int, current);
    QFETCH(bool, reopen);
    QFETCH(int, index);
    QFETCH(int, count);
    TDeviceTable& table = DeviceTable();
    ScriptedPrompts prompts;
    // Made before any device is current: the default addresses.
    TDevSymbolFile file(TDevTool::Editor, table, m_dir.path());
    const auto device = file.CreateDevelopmentDevice(m_dir.path() + u'/' + m_syc);
    for (int i = 1; i <= scanned; ++i) {
      QCOMPARE(table.AddDevice(), i);
      table.Current().Name = u"Gerät %1"_s.arg(i);
      table.Current().FormName = u"frmVTK500"_s;
    }
    if (index < 0) prompts.ExpectMessage(QString::fromUtf8(EditorEntryFullText));
    // With three scanned devices the first call gives 4. The second call below, with the same
    // device, must return 4 again and leave the count at 4 rather than 5.
    if (reopen) {
      QCOMPARE(EnterToolDevice(table, device), scanned + 1);
    }
    // Selected only after filling, since AddDevice and the first EnterToolDevice both move the
    // current entry.
    table.SelectDevice(current);
    QCOMPARE(EnterToolDevice(table, device), index);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(table.DeviceCount(), count);
    for (int i = 1; i <= scanned; ++i) QCOMPARE(table.Entry(i)->Name, u"Gerät %1"_s.arg(i));
    if (index < 0) {
      QCOMPARE(table.CurrentDevice(), current);
      return;
    }
    QCOMPARE(table.CurrentDevice(), index);
    const TDeviceEntry& entry = *table.Entry(index);
    QCOMPARE(entry.Name, m_dir.path() + u'/' + m_syc);
    QCOMPARE(entry.Ident, entry.Name);
    QCOMPARE(entry.FormName, u"frmEEPromDyn"_s);
    QCOMPARE(entry.BusDevice, device);
    QCOMPARE(entry.MasterAdr, 3);
    QCOMPARE(entry.SlaveAdr, 8);
  }
};

QTEST_MAIN(TstDevSymbolFile)
#include "tst_devsymbolfile.moc"
