// The EEPROM editor's writes of the FS, NFS, master-reset and KLS-ID pages
// over a pseudo-terminal against the simulated laboratory device: the whole
// block sealed and written, what the device then holds, the redundancy
// requests after a primary copy, the edits refused before anything is sent,
// and the failures (silence, refusal, the other protocol, the line gone, the
// editor closed mid-write, a write before any read).

#include <QTest>

#include "core/savefile.h"
#include "sim/editorlab.h"
#include "tests/tools/editorlabrig.h"

using namespace Qt::StringLiterals;

namespace {

// The simulated device's blocks, in its profile's order.
enum LabBlock { FsBlock, FsCopy, NfsBlock, NfsCopy, MrBlock, MrCopy, IdBlock, IdCopy };

QStringList Items(char letter, int first, int last) {
  QStringList items;
  for (int a = first; a <= last; ++a) items << u"%1%2"_s.arg(QChar(letter)).arg(a);
  return items;
}

// The wire's items without their values ("W16=3" -> "W16").
QStringList Letters(const QStringList& wire) {
  QStringList out;
  for (const QString& w : wire) out << w.section(u'=', 0, 0);
  return out;
}

QByteArray EepromBytes(const TEditorLabRig& rig, int first, int last) {
  return rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, first, last - first + 1);
}

// "row=value" edits into the page's rows.
void Edit(TEditorCore& editor, int page, const QStringList& edits) {
  for (const QString& e : edits) editor.SetRowText(page, e.section(u'=', 0, 0).toInt(), e.section(u'=', 1));
}

bool ReadPage(TEditorLabRig& rig, int page) { return rig.Editor->Read(page) && rig.WaitIdle(page); }

// Devices whose master-reset page shows the HW or the analog block (each
// with its copy), and nothing else the editor builds pages of.
const QByteArray HwLab = "ident 0001AA999A\nconst XRAM_PAGE_DEFAULT 0xFB\n"
                         "const EEAEPHW_ANF 0xA0\nconst EEAEPHW_CRC 0xA4\nconst EEAEPHW_ANF2 0xA8\nconst EEAEPHW_CRC2 0xAC\n"
                         "ram iraEPHWAnf 0x40\nram hwA 0x41\nram HWCRC 0x50\nram HWCRC2 0x51\nxram em_ee_redund 0xFB20\n"
                         "block EEAEPHW_ANF EEAEPHW_CRC HWCRC\nblock EEAEPHW_ANF2 EEAEPHW_CRC2 HWCRC2\n"
                         "set EEAEPHW_ANF 1 2 3 4\nset EEAEPHW_ANF2 1 2 3 4\n";
const QByteArray AnalogLab = "ident 0001AA999A\nconst XRAM_PAGE_DEFAULT 0xFB\n"
                             "const EEA_ANAPAR 0xB0\nconst EEA_ANACRC 0xB3\nconst EEA_ANAPAR2 0xB8\nconst EEA_ANACRC2 0xBB\n"
                             "xram ANAPAR_Anf 0xFB30\nxram anaB 0xFB31\nxram anaC 0xFB32\nxram anaCrc 0xFB33\n"
                             "xram em_ee_redund 0xFB20\nram ANACRC 0x50\nram ANACRC2 0x51\n"
                             "block EEA_ANAPAR EEA_ANACRC ANACRC\nblock EEA_ANAPAR2 EEA_ANACRC2 ANACRC2\n"
                             "set EEA_ANAPAR 5 6 7\nset EEA_ANAPAR2 5 6 7\n";

}  // namespace

class TstEditorWrites : public QObject {
  Q_OBJECT

 private slots:
  void init() { TEepromJobEngine::ReadDelayMs = 0; }

  // A page read, rows changed, written: one 'W' per byte of the block, its
  // checksum sealed, what the device holds read back; after a primary
  // master-reset block or KLS-ID the redundancy request (and, after an
  // erased identity, the status reset) follows, and the device's copy is
  // brought up to date.
  void writes_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("redund");
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<int>("block");
    QTest::addColumn<QStringList>("tail");      // the items after the block's
    QTest::addColumn<QStringList>("commands");  // what the device did with them
    QTest::addColumn<int>("copyOf");            // the block whose copy the request renewed (-1: none)
    QTest::addColumn<QByteArray>("own");        // a device profile of the test's own; empty: editor-lab
    QTest::newRow("FS byte") << int(EpFS) << false << QStringList{u"0=25"_s} << int(FsBlock) << QStringList()
                             << QStringList() << -1 << QByteArray();
    QTest::newRow("FS words") << int(EpFS) << false << QStringList{u"2=513"_s, u"5=258"_s} << int(FsBlock)
                              << QStringList() << QStringList() << -1 << QByteArray();
    QTest::newRow("FS Redund") << int(EpFS) << true << QStringList{u"1=44"_s} << int(FsCopy) << QStringList()
                               << QStringList() << -1 << QByteArray();
    QTest::newRow("NFS") << int(EpNFS) << false << QStringList{u"3=99"_s} << int(NfsBlock) << QStringList()
                         << QStringList() << -1 << QByteArray();
    QTest::newRow("NFS Redund") << int(EpNFS) << true << QStringList{u"0=200"_s} << int(NfsCopy) << QStringList()
                                << QStringList() << -1 << QByteArray();
    QTest::newRow("MR") << int(EpMR) << false << QStringList{u"1=77"_s} << int(MrBlock)
                        << QStringList{u"Y64288=16"_s} << QStringList{u"redund 16"_s} << int(MrBlock) << QByteArray();
    QTest::newRow("MR Redund") << int(EpMR) << true << QStringList{u"4=3"_s} << int(MrCopy) << QStringList()
                               << QStringList() << -1 << QByteArray();
    QTest::newRow("KLS-ID") << int(EpKLSID) << false << QStringList{u"1=86"_s} << int(IdBlock)
                            << QStringList{u"Y64288=32"_s} << QStringList{u"redund 32"_s} << int(IdBlock) << QByteArray();
    QTest::newRow("KLS-ID erased") << int(EpKLSID) << false << QStringList{u"0=0"_s, u"1=0"_s} << int(IdBlock)
                                   << QStringList{u"Y64288=32"_s, u"W135=0"_s} << QStringList{u"redund 32"_s}
                                   << int(IdBlock) << QByteArray();
    QTest::newRow("HW") << int(EpMR) << false << QStringList{u"1=77"_s} << 0 << QStringList{u"Y64288=64"_s}
                        << QStringList{u"redund 64"_s} << 0 << HwLab;
    QTest::newRow("HW Redund") << int(EpMR) << true << QStringList{u"0=9"_s} << 1 << QStringList() << QStringList()
                               << -1 << HwLab;
    QTest::newRow("Analog, no request") << int(EpMR) << false << QStringList{u"2=70"_s} << 0 << QStringList()
                                        << QStringList() << -1 << AnalogLab;
    QTest::newRow("KLS-ID Redund erased") << int(EpKLSID) << true << QStringList{u"0=0"_s, u"1=0"_s} << int(IdCopy)
                                          << QStringList{u"W135=0"_s} << QStringList() << -1 << QByteArray();
  }
  void writes() {
    QFETCH(int, page);
    QFETCH(bool, redund);
    QFETCH(QStringList, edits);
    QFETCH(int, block);
    QFETCH(QStringList, tail);
    QFETCH(QStringList, commands);
    QFETCH(int, copyOf);
    QFETCH(QByteArray, own);
    QTemporaryDir ownDir;
    const QString profile = ownDir.filePath(u"lab.txt"_s);
    if (!own.isEmpty()) {
      QVERIFY(SaveFileWhole(profile, own));
    }
    TEditorLabRig rig(19200, own.isEmpty() ? u"editor-lab"_s : profile);
    if (!own.isEmpty()) rig.Prompts.ExpectMessage(u"Symbole fehlen"_s);  // no FS, NFS or statistics pages
    QVERIFY(rig.Start());
    TEditorCore& editor = *rig.Editor;
    SimEepromDevice& device = *rig.Sim->Eeprom();
    const int first = device.EepromAddress(device.Profile().Blocks[block].First);
    const int crc = device.EepromAddress(device.Profile().Blocks[block].Crc);
    editor.SetRedund(page, redund);
    QVERIFY(ReadPage(rig, page));
    QVERIFY(rig.Prompts.AllAnswered());
    rig.Sim->ClearRadi2Items();
    rig.Sim->ClearCommands();

    Edit(editor, page, edits);
    QStringList expected = editor.RowTexts(page);
    if (page == EpFS) rig.Prompts.ExpectMessage(QString::fromUtf8(TEditorCore::RestartText));
    QCOMPARE(editor.Write(page), TWriteStart::Started);
    QVERIFY(editor.RowTexts(page).contains(u" "_s));  // blanked until echoed
    QVERIFY(!editor.ReadEnabled(page));
    QVERIFY(rig.WaitIdle(page));
    QVERIFY(QTest::qWaitFor([&] { return rig.Wire().size() >= crc - first + 1 + tail.size(); }, TEditorLabRig::JobWaitMs));
    QVERIFY(rig.WaitIdle(page));
    QVERIFY(rig.Prompts.AllAnswered());  // no "CRC-Error!"
    const QStringList wire = rig.Wire();
    QCOMPARE(Letters(wire.mid(0, crc - first + 1)), Items('W', first, crc));
    QCOMPARE(wire.mid(crc - first + 1), tail);
    QCOMPARE(rig.Sim->Commands(), commands);
    QCOMPARE(device.StoredChecksum(block), device.ComputedChecksum(block));
    QCOMPARE(wire.at(crc - first), u"W%1=%2"_s.arg(crc).arg(device.StoredChecksum(block)));
    if (copyOf >= 0) {
      const int copy = device.EepromAddress(device.Profile().Blocks[copyOf + 1].First);
      QCOMPARE(EepromBytes(rig, copy, copy + crc - first), EepromBytes(rig, first, crc));
    }
    QVERIFY(editor.ReadEnabled(page) && editor.WriteEnabled(page));
    // The echo is in the rows; the device holds it.
    expected.last() = QString::number(device.StoredChecksum(block));
    if (page != EpMR) QCOMPARE(editor.RowTexts(page), expected);
    QVERIFY(ReadPage(rig, page));
    if (page != EpMR) QCOMPARE(editor.RowTexts(page), expected);
    for (const QString& e : edits)
      QCOMPARE(editor.RowTexts(page).at(e.section(u'=', 0, 0).toInt()), e.section(u'=', 1));
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // An edit that is no number or lies outside its row's limits: said, the
  // row named, nothing sent, the edit image as it was.
  void refusedEdits_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("FS not a number") << int(EpFS) << 1 << u"abc"_s;
    QTest::newRow("FS byte too large") << int(EpFS) << 0 << u"256"_s;
    QTest::newRow("FS word too large") << int(EpFS) << 2 << u"65536"_s;
    QTest::newRow("FS negative") << int(EpFS) << 3 << u"-1"_s;
    QTest::newRow("NFS empty") << int(EpNFS) << 2 << u""_s;
    QTest::newRow("MR blank") << int(EpMR) << 0 << u" "_s;
    QTest::newRow("KLS-ID too large") << int(EpKLSID) << 1 << u"300"_s;
  }
  void refusedEdits() {
    QFETCH(int, page);
    QFETCH(int, row);
    QFETCH(QString, text);
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    QVERIFY(ReadPage(rig, page));
    rig.Sim->ClearRadi2Items();
    QList<quint8> image;
    for (int a = 0; a < 0x120; ++a) image << rig.Tool->Images.EditImage.At(a).value_or(0);
    rig.Editor->SetRowText(page, row, text);
    rig.Prompts.ExpectMessage(QString::fromUtf8(TEditorCore::OutOfLimitsText));
    QCOMPARE(rig.Editor->Write(page), TWriteStart::Refused);
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(rig.Editor->RefusedRow(), row);
    QVERIFY(!rig.Editor->Busy(page));
    QTest::qWait(50);
    QVERIFY(rig.Wire().isEmpty());
    QList<quint8> after;
    for (int a = 0; a < 0x120; ++a) after << rig.Tool->Images.EditImage.At(a).value_or(0);
    QCOMPARE(after, image);
  }

  // A write before any read, or after a failed one, reads the block first
  // (into the images only: the rows keep the user's values), then writes.
  void writeBeforeRead() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    const int first = rig.Ee("EEAEPKANF"), crc = rig.Ee("EEAEPKCRC");
    Edit(*rig.Editor, EpNFS, {u"0=9"_s, u"1=8"_s, u"2=7"_s, u"3=6"_s, u"4=5"_s, u"5=4"_s, u"6=3"_s, u"7=0"_s});
    QCOMPARE(rig.Editor->Write(EpNFS), TWriteStart::Started);
    QVERIFY(rig.WaitIdle(EpNFS));
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(Letters(rig.Wire()), Items('R', first, crc) + Items('W', first, crc));
    QCOMPARE(EepromBytes(rig, first, crc - 1), QByteArray("\x09\x08\x07\x06\x05\x04\x03"));
    QCOMPARE(rig.Sim->Eeprom()->StoredChecksum(NfsBlock), rig.Sim->Eeprom()->ComputedChecksum(NfsBlock));
  }

  // A failed write clears busy and says why; nothing stays stuck: after the
  // line is sound again the next write reads the block first, then writes.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("silence") << u"silence:100000"_s << QStringList{u"Error during data transfer!"_s};
    QTest::newRow("refused") << u"refuse:100000"_s << QStringList{u"Error during data transfer!"_s};
    QTest::newRow("other protocol") << u"other"_s
                                    << QStringList{u"Error during data transfer!"_s, u"Different protocol"_s,
                                                   u"Different device"_s};
    QTest::newRow("line gone") << u"disconnect=2000"_s << QStringList{u"Error during data transfer!"_s};
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    const int first = rig.Ee("EEA_CONST_ANF"), crc = rig.Ee("EEA_CONST_CRC");
    QVERIFY(ReadPage(rig, EpFS));
    const QStringList values = rig.Editor->RowTexts(EpFS);
    QVERIFY(rig.Sim->InjectFault(fault));
    for (const QString& m : messages) rig.Prompts.ExpectMessage(m);
    rig.Editor->SetRowText(EpFS, 0, u"23"_s);
    QCOMPARE(rig.Editor->Write(EpFS), TWriteStart::Started);
    QVERIFY(rig.WaitIdle(EpFS));
    QVERIFY(QTest::qWaitFor([&] { return rig.Prompts.AllAnswered(); }, TEditorLabRig::JobWaitMs));
    QVERIFY(!rig.Editor->FSBusy());
    QVERIFY(rig.Editor->WriteEnabled(EpFS));
    rig.Sim->ClearFaults();
    if (fault.startsWith(u"disconnect"_s) || fault == u"other"_s) return;  // the line's own recovery is not the editor's
    // The device takes a new letter once the line has been quiet.
    QVERIFY(QTest::qWaitFor([&] { return rig.Sim->Radi2LineQuiet(); }, TEditorLabRig::JobWaitMs));
    rig.Sim->ClearRadi2Items();
    for (int i = 0; i < values.size(); ++i) rig.Editor->SetRowText(EpFS, i, i == 0 ? u"23"_s : values[i]);
    rig.Prompts.ExpectMessage(QString::fromUtf8(TEditorCore::RestartText));
    QCOMPARE(rig.Editor->Write(EpFS), TWriteStart::Started);
    QVERIFY(rig.WaitIdle(EpFS));
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(Letters(rig.Wire()), Items('R', first, crc) + Items('W', first, crc));
    QCOMPARE(rig.Editor->RowTexts(EpFS).first(), u"23"_s);
    QCOMPARE(rig.Sim->Eeprom()->StoredChecksum(FsBlock), rig.Sim->Eeprom()->ComputedChecksum(FsBlock));
  }

  // Closed mid-write: nothing more goes on the wire.
  void closedMidWrite() {
    TEditorLabRig rig(2400);
    QVERIFY(rig.Start());
    QVERIFY(ReadPage(rig, EpFS));
    rig.Sim->ClearRadi2Items();
    QCOMPARE(rig.Editor->Write(EpFS), TWriteStart::Started);
    QVERIFY(QTest::qWaitFor([&] { return rig.Wire().size() >= 2; }, TEditorLabRig::JobWaitMs));
    rig.Editor->Close();
    const int sent = int(rig.Wire().size());
    QTest::qWait(300);
    QVERIFY(rig.Wire().size() <= sent + 1);
    QVERIFY(rig.Wire().size() < rig.Ee("EEA_CONST_CRC") - rig.Ee("EEA_CONST_ANF") + 1);
    QCOMPARE(rig.Editor->Write(EpFS), TWriteStart::Refused);
  }

  // Boxes: a click refreshes its group's byte row and goes into the write;
  // "Num." numbers the NFS rows.
  void boxesAndNumbers() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    TEditorCore& editor = *rig.Editor;
    QVERIFY(ReadPage(rig, EpFS));
    QCOMPARE(editor.BitMask(EpFS), quint8(0x05));
    editor.SetBox(EpFS, 0, false);
    QCOMPARE(editor.ByteText(EpFS), u"4"_s);
    editor.SetBox(EpFS, 0, true, true);  // the second group: its own byte row
    QCOMPARE(editor.ByteText2(), QString::number(editor.BitMask2()));
    QCOMPARE(editor.ByteText(EpFS), u"4"_s);
    rig.Prompts.ExpectMessage(QString::fromUtf8(TEditorCore::RestartText));
    QCOMPARE(editor.Write(EpFS), TWriteStart::Started);
    QVERIFY(rig.WaitIdle(EpFS));
    QCOMPARE(quint8(EepromBytes(rig, rig.Ee("EEA_CONST_ANF"), rig.Ee("EEA_CONST_ANF")).at(0)), quint8(0x04));
    QCOMPARE(editor.ByteText(EpFS), u"4"_s);
    editor.NumberRows();
    const QStringList numbers = editor.RowTexts(EpNFS);
    for (int i = 0; i < numbers.size(); ++i) QCOMPARE(numbers[i], QString::number(i));
  }

  // Pages whose blocks the device does not name stay off: nothing is read or
  // written, no checksum byte lands at address 0.
  void pagesWithoutBlocks() {
    QTemporaryDir ownDir;
    const QString profile = ownDir.filePath(u"hw.txt"_s);
    QVERIFY(SaveFileWhole(profile, HwLab));
    TEditorLabRig rig(19200, profile);
    rig.Prompts.ExpectMessage(u"Symbole fehlen"_s);
    QVERIFY(rig.Start());
    for (int page : {int(EpFS), int(EpNFS), int(EpKLSID)}) {
      QVERIFY(!rig.Editor->WriteEnabled(page));
      QCOMPARE(rig.Editor->Write(page), TWriteStart::Refused);
      QVERIFY(!rig.Editor->Read(page));
    }
    QVERIFY(rig.Prompts.AllAnswered());
    QTest::qWait(50);
    QVERIFY(rig.Wire().isEmpty());
  }

  // Offline: the FS, NFS and MR pages say so; the KLS-ID page does nothing.
  void offline() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    ActiveProtocol = nullptr;
    for (int page : {int(EpFS), int(EpNFS), int(EpMR)}) {
      rig.Prompts.ExpectMessage(QString::fromUtf8(ToolOfflineText));
      QCOMPARE(rig.Editor->Write(page), TWriteStart::Offline);
    }
    QCOMPARE(rig.Editor->Write(EpKLSID), TWriteStart::Offline);
    QVERIFY(!rig.Editor->Read(EpKLSID));
    QVERIFY(rig.Prompts.AllAnswered());
    QTest::qWait(50);
    QVERIFY(rig.Wire().isEmpty());
  }
};

QTEST_MAIN(TstEditorWrites)
#include "tst_editorwrites.moc"
