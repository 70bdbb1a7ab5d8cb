// The editor's memory and ion pages against the laboratory device over a
// pseudo-terminal: an EEPROM dump with the names of its mirrored block and of
// the EEPROM list, the checksum over it equal to the device's stored one; a
// test-bench command written low byte first and its acknowledgement read back
// ("autom. Lesen"), an unknown word answered with the general error, a word no
// entry holds choosing none; a checksum preset written; the ion bytes read
// and written from the measured value; a dump refused outside the limits; a
// device falling silent mid-dump.

#include <QTest>

#include "core/busdevice.h"
#include "core/func.h"
#include "bus/busprot.h"
#include "tools/common/toolcore.h"
#include <functional>
#include "tests/tools/editorlabrig.h"
#include "tools/editor/editormemorypage.h"
#include "tools/editor/editortables.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int WaitMs = 30000;

struct TMemoryRig {
  bool Start() {
    if (!Lab.Start()) return false;
    Mem = std::make_unique<TEditorMemory>(*Lab.Tool, *Lab.Editor);
    return true;
  }
  ~TMemoryRig() { Mem.reset(); }
  quint8 Ram(const char* name, int offset = 0) const {
    return Lab.Sim->Radi2Memory().Byte(SimRadi2Memory::Ram,
                                       Lab.Tool->Symbols.RamAddress(QString::fromLatin1(name)).value_or(0) + offset);
  }
  // A command word and ion rows that pass, so that only the line decides.
  void FillRows() {
    Mem->TestRows[0] = QStringLiteral("01");
    Mem->TestRows[1] = QStringLiteral("C7");
    Mem->IonRows = {QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                    QStringLiteral("4")};
  }
  quint8 Ee(int address) const { return Lab.Sim->Radi2Memory().Byte(SimRadi2Memory::Eeprom, address); }
  bool WaitTestCmd() {
    return QTest::qWaitFor([&] { return !Lab.Tool->Engine.Busy(Lab.Editor->EnginePage(TEditorBuffer::TestCmd)); },
                           WaitMs);
  }
  TEditorLabRig Lab;
  std::unique_ptr<TEditorMemory> Mem;
};
}  // namespace

class TstEditorMemoryPage : public QObject {
  Q_OBJECT

 private slots:
  void init() { TEepromJobEngine::ReadDelayMs = 0; }

  void dumpAndChecksum() {
    TMemoryRig rig;
    QVERIFY(rig.Start());
    TEditorMemory& m = *rig.Mem;
    QVERIFY(m.InverseCrc());
    m.End = u"47"_s;
    QVERIFY(m.Dump());
    QVERIFY(QTest::qWaitFor([&] { return !m.DumpBusy(); }, WaitMs));
    QCOMPARE(m.Lines.size(), 48);
    const int fs = rig.Lab.Ee("EEA_CONST_ANF"), crc = rig.Lab.Ee("EEA_CONST_CRC");
    // The FS block's first byte is named by its RAM mirror, the others by the EEPROM list.
    QCOMPARE(m.Lines[fs], u"%1\t%2\tMB_0003"_s.arg(fs).arg(rig.Ee(fs)));
    QCOMPARE(m.Lines[crc + 1], u"%1\t%2\t"_s.arg(crc + 1).arg(rig.Ee(crc + 1)));
    m.CrcStart = QString::number(fs);
    m.CrcTarget = QString::number(crc);
    QVERIFY(m.Checksum());
    QByteArray block = rig.Lab.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, fs, crc - fs);
    QCOMPARE(m.CrcText, QString::number(BlockChecksum(reinterpret_cast<const quint8*>(block.constData()),
                                                      int(block.size()), 0, int(block.size()), false)));
    // The same over RAM lines: the complement.
    m.ChooseArea(TDumpArea::Ram);
    QVERIFY(!m.InverseCrc());
    QVERIFY(m.Checksum());
    QCOMPARE(m.CrcText.toInt(), 255 - BlockChecksum(reinterpret_cast<const quint8*>(block.constData()),
                                                    int(block.size()), 0, int(block.size()), false));

    // "Stack" presets the rows; outside the limits nothing is sent.
    m.ChooseArea(TDumpArea::Stack);
    QCOMPARE(m.Start, QString::number(*rig.Lab.Tool->Symbols.RamAddress(u"STACK"_s)));
    QCOMPARE(m.End, u"255"_s);
    rig.Lab.Sim->ClearRadi2Items();
    m.ChooseArea(TDumpArea::Rom);
    m.Start = u"10"_s;
    m.End = u"9"_s;
    rig.Lab.Prompts.ExpectMessage(QString::fromLatin1(TEditorMemory::OutOfLimitsText));
    QVERIFY(!m.Dump());
    QVERIFY(rig.Lab.Prompts.AllAnswered());
    QTest::qWait(50);
    QVERIFY(rig.Lab.Wire().isEmpty());
  }

  // A dump that fails on the way (the device silent, answering for another
  // protocol, the line gone for a while): the job ends with its message, the
  // lines received stay, nothing stays busy; the next dump runs.
  void dumpFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("again");  // the line back: the next dump runs
    const QString failed = u"Error during data transfer!"_s;
    QTest::newRow("silence") << u"silence:100000"_s << QStringList{failed} << true;
    QTest::newRow("other") << u"other"_s
                           << QStringList{failed, u"Different protocol"_s, u"Different device! Scan,please"_s} << true;
    QTest::newRow("disconnect") << u"disconnect=2000"_s << QStringList{failed} << false;
  }
  void dumpFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, again);
    TMemoryRig rig;
    QVERIFY(rig.Start());
    TEditorMemory& m = *rig.Mem;
    QVERIFY(m.Dump());
    QVERIFY(QTest::qWaitFor([&] { return m.Lines.size() >= 3; }, WaitMs));
    for (const QString& message : messages) rig.Lab.Prompts.ExpectMessage(message);
    QVERIFY(rig.Lab.Sim->InjectFault(fault));
    QVERIFY(QTest::qWaitFor([&] { return !m.DumpBusy(); }, WaitMs));
    const qsizetype kept = m.Lines.size();
    QVERIFY(kept >= 3 && kept < 256);
    QVERIFY2(QTest::qWaitFor([&] { return rig.Lab.Prompts.AllAnswered(); }, WaitMs),
             qPrintable(rig.Lab.Prompts.Shown().join(u'\n')));
    rig.Lab.Sim->ClearFaults();
    QVERIFY(QTest::qWaitFor([&] { return rig.Lab.Sim->Radi2LineQuiet(); }, WaitMs));
    QCOMPARE(m.Lines.size(), kept);
    if (!again) return;
    m.End = u"3"_s;
    QVERIFY(m.Dump());
    QVERIFY(QTest::qWaitFor([&] { return !m.DumpBusy(); }, WaitMs));
    QCOMPARE(m.Lines.size(), 4);
  }

  void testBenchCommands() {
    TMemoryRig rig;
    QVERIFY(rig.Start());
    TEditorMemory& m = *rig.Mem;
    TEditorMemory::AutoReadMs = 20;
    const int var = *rig.Lab.Tool->Symbols.RamAddress(u"init_order_byte"_s);
    m.TestRows[0] = u"01"_s;  // "Kaltstart"
    m.TestRows[1] = u"C7"_s;
    m.AutoRead = true;
    rig.Lab.Sim->ClearRadi2Items();
    QVERIFY(m.SendCommand());
    QVERIFY(QTest::qWaitFor([&] { return m.AckIndex >= 0; }, WaitMs));
    QCOMPARE(rig.Lab.Wire().mid(0, 2), (QStringList{u"S%1=199"_s.arg(var + 1), u"S%1=1"_s.arg(var)}));
    QCOMPARE(m.AckIndex, 0);
    QCOMPARE(m.TestRows.mid(2), (QStringList{u"FE"_s, u"38"_s}));
    QCOMPARE(EditorTestAcks().at(m.AckIndex), u"FE38;Kaltstart"_s);

    // A word the device does not know: its general error.
    m.AutoRead = false;
    m.TestRows[0] = u"12"_s;
    m.TestRows[1] = u"34"_s;
    QVERIFY(m.SendCommand());
    QVERIFY(rig.WaitTestCmd());
    QCOMPARE(m.AckIndex, -1);
    QVERIFY(m.ReadCommand());
    QVERIFY(rig.WaitTestCmd());
    QCOMPARE(m.AckIndex, 21);
    // A word no entry holds: none chosen.
    rig.Lab.Sim->Radi2Memory().SetByte(SimRadi2Memory::Ram, var, 0x12);
    rig.Lab.Sim->Radi2Memory().SetByte(SimRadi2Memory::Ram, var + 1, 0x34);
    QVERIFY(m.ReadCommand());
    QVERIFY(rig.WaitTestCmd());
    QCOMPARE(m.TestRows.mid(2), (QStringList{u"12"_s, u"34"_s}));
    QCOMPARE(m.AckIndex, -1);

    // A checksum preset written to its byte.
    QVERIFY(m.SendCrcPreset(1));
    QVERIFY(rig.WaitTestCmd());
    QCOMPARE(rig.Ee(rig.Lab.Ee("EEAEPKCRC")), quint8(197));
    QVERIFY(!m.SendCrcPreset(4));
  }

  // A command write, a preset or an ion job that the device stops
  // answering: the failure text, nothing left busy, the same job runs once
  // the line is back.
  void jobFailures_data() {
    QTest::addColumn<QString>("job");
    for (const char* job : {"command", "preset", "ion read", "ion write"}) QTest::newRow(job) << QString::fromLatin1(job);
  }
  void jobFailures() {
    QFETCH(QString, job);
    TMemoryRig rig;
    QVERIFY(rig.Start());
    TEditorMemory& m = *rig.Mem;
    rig.FillRows();
    const bool ion = job.startsWith(u"ion"_s);
    const int page = rig.Lab.Editor->EnginePage(ion ? TEditorBuffer::Ion : TEditorBuffer::TestCmd);
    const auto start = [&] {
      if (job == u"command"_s) return m.SendCommand();
      if (job == u"preset"_s) return m.SendCrcPreset(1);
      return job == u"ion read"_s ? m.ReadIon() : m.WriteIon();
    };
    const auto idle = [&] { return QTest::qWaitFor([&] { return !rig.Lab.Tool->Engine.Busy(page); }, WaitMs); };
    rig.Lab.Prompts.ExpectMessage(u"Error during data transfer!"_s);
    QVERIFY(rig.Lab.Sim->InjectFault(u"silence:100000"_s));
    QVERIFY(start());
    QVERIFY(idle());
    QVERIFY2(QTest::qWaitFor([&] { return rig.Lab.Prompts.AllAnswered(); }, WaitMs),
             qPrintable(rig.Lab.Prompts.Shown().join(u'\n')));
    QVERIFY(!m.IonBusy());
    rig.Lab.Sim->ClearFaults();
    QVERIFY(QTest::qWaitFor([&] { return rig.Lab.Sim->Radi2LineQuiet(); }, WaitMs));
    rig.Lab.Sim->ClearRadi2Items();
    QVERIFY(start());
    QVERIFY(idle());
    QVERIFY(!rig.Lab.Wire().isEmpty());
    QVERIFY(rig.Lab.Prompts.AllAnswered());
  }

  // Offline every job of the pages says so and sends nothing.
  void offline() {
    TMemoryRig rig;
    QVERIFY(rig.Start());
    TEditorMemory& m = *rig.Mem;
    rig.FillRows();
    TBusProtocol* const online = ActiveProtocol;
    ActiveProtocol = nullptr;
    const std::function<bool()> jobs[] = {[&] { return m.Dump(); }, [&] { return m.SendCrcPreset(1); },
                                          [&] { return m.SendCommand(); }, [&] { return m.ReadCommand(); },
                                          [&] { return m.ReadIon(); }, [&] { return m.WriteIon(); }};
    for (const auto& job : jobs) {
      rig.Lab.Prompts.ExpectMessage(QString::fromUtf8(ToolOfflineText));
      QVERIFY(!job());
    }
    ActiveProtocol = online;
    QVERIFY(rig.Lab.Prompts.AllAnswered());
    QTest::qWait(50);
    QVERIFY(rig.Lab.Wire().isEmpty());
  }

  void ionCalibration() {
    TMemoryRig rig;
    QVERIFY(rig.Start());
    TEditorMemory& m = *rig.Mem;
    const int z = *rig.Lab.Tool->Symbols.RamAddress(u"Z_ION"_s);
    const int kalib = rig.Lab.Ee("EEA_ION_KALIB");
    const int ion = rig.Lab.Editor->EnginePage(TEditorBuffer::Ion);
    // The device as it starts: the measured value and an earlier calibration.
    QVERIFY(m.ReadIon());
    QVERIFY(QTest::qWaitFor([&] { return !rig.Lab.Tool->Engine.Busy(ion); }, WaitMs));
    QCOMPARE(m.IonRows, (QStringList{u"90"_s, u"80"_s, u"175"_s, u"80"_s, u"175"_s}));
    rig.Lab.Sim->Radi2Memory().SetByte(SimRadi2Memory::Ram, z, 100);
    QVERIFY(m.ReadIon());
    QVERIFY(QTest::qWaitFor([&] { return !rig.Lab.Tool->Engine.Busy(ion); }, WaitMs));
    QCOMPARE(m.IonRows[0], u"100"_s);
    QCOMPARE(m.IonRows[1], QString::number(rig.Ee(kalib)));
    QVERIFY(m.TakeZIon);
    QVERIFY(m.WriteIon());
    QCOMPARE(m.IonRows.mid(1), (QStringList{u"100"_s, u"155"_s, u"100"_s, u"155"_s}));
    QVERIFY(QTest::qWaitFor([&] { return !rig.Lab.Tool->Engine.Busy(ion); }, WaitMs));
    for (int k = 0; k < 4; ++k) QCOMPARE(rig.Ee(kalib + k), quint8(k % 2 ? 155 : 100));
    QVERIFY(m.ReadIon());
    QVERIFY(QTest::qWaitFor([&] { return !rig.Lab.Tool->Engine.Busy(ion); }, WaitMs));
    QCOMPARE(m.IonRows.mid(1), (QStringList{u"100"_s, u"155"_s, u"100"_s, u"155"_s}));
  }
};

QTEST_MAIN(TstEditorMemoryPage)
#include "tst_editormemorypage.moc"
