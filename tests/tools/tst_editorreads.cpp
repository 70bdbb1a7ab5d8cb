// The EEPROM editor's reads of the FS, NFS and statistics pages over a
// pseudo-terminal against the simulated laboratory device: the first read of
// each page once, the rows from the device's bytes, the redundant copy, and
// the failures (silence, a bad checksum, the other protocol, the line gone,
// the editor closed mid-read, no protocol).

#include <QSignalSpy>
#include <QTest>

#include "devices/eeprom/core/processpoller.h"

#include "tests/tools/editorlabrig.h"

using namespace Qt::StringLiterals;

namespace {

QStringList Reads(int first, int last) {
  QStringList items;
  for (int a = first; a <= last; ++a) items << u"R%1"_s.arg(a);
  return items;
}

}  // namespace

class TstEditorReads : public QObject {
  Q_OBJECT

 private slots:
  void init() { TEepromJobEngine::ReadDelayMs = 0; }

  // Page 0 shown twice reads once; pages 1 and 2 once each; the rows show the
  // device's bytes by their kinds (byte, word low byte first, word high byte
  // first, counters of 1, 2 and 3 bytes).
  void firstReadsOnce() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    TEditorCore& editor = *rig.Editor;
    const int anf = rig.Ee("EEA_CONST_ANF"), crc = rig.Ee("EEA_CONST_CRC");
    editor.PageShown(EpFunc);
    editor.PageShown(EpFS);
    QVERIFY(editor.FSBusy());
    QVERIFY(!editor.WriteEnabled(EpFS));
    QVERIFY(rig.WaitIdle(EpFS));
    editor.PageShown(EpFS);
    QVERIFY(!editor.FSBusy());
    QCOMPARE(rig.Wire(), Reads(anf, crc));
    const QString sealed = QString::number(rig.Sim->Eeprom()->StoredChecksum(0));
    QCOMPARE(editor.RowTexts(EpFS), QStringList({u"20"_s, u"30"_s, u"4660"_s, u"7"_s, u"9"_s, u"4135"_s, sealed}));
    QCOMPARE(editor.BitMask(EpFS), quint8(0x05));
    QCOMPARE(editor.ByteText(EpFS), u"5"_s);
    QVERIFY(editor.WriteEnabled(EpFS));

    rig.Sim->ClearRadi2Items();
    editor.PageShown(EpNFS);
    QVERIFY(rig.WaitIdle(EpNFS));
    QCOMPARE(rig.Wire(), Reads(rig.Ee("EEAEPKANF"), rig.Ee("EEAEPKCRC")));
    QCOMPARE(editor.RowTexts(EpNFS).mid(0, 7), QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s}));

    rig.Sim->ClearRadi2Items();
    editor.PageShown(EpStat);
    QVERIFY(rig.WaitIdle(EpStat));
    editor.PageShown(EpStat);
    QCOMPARE(rig.Wire(), Reads(rig.Ee("EEA_WRONG_ADR"), rig.Ee("EEA_BAUSTAND") - 1));
    QCOMPARE(editor.RowTexts(EpStat), QStringList({u"2"_s, u"52"_s, u"3"_s, u"4"_s, u"5"_s}));
    QCOMPARE(editor.CounterTexts(), QStringList({u"1000"_s, u"300"_s, u"9"_s, u"12345"_s}));
    QVERIFY(editor.WriteEnabled(EpStat));
    // Statistics stay out of the image.
    QCOMPARE(*rig.Tool->Images.DeviceImage.At(rig.Ee("EEA_FCODE_NOT")), quint8(0));
    QVERIFY(rig.Prompts.AllAnswered());
  }

  // "Redund" checked: the copy is read into the same rows.
  void redundReadsTheCopy() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    rig.Editor->SetRedund(EpFS, true);
    QVERIFY(rig.Editor->Read(EpFS));
    QVERIFY(!rig.Editor->Read(EpFS));  // busy: no second read
    QVERIFY(rig.WaitIdle(EpFS));
    QCOMPARE(rig.Wire(), Reads(rig.Ee("EEA_CONST_ANF2"), rig.Ee("EEA_CONST_CRC2")));
    QCOMPARE(rig.Editor->RowTexts(EpFS).first(), u"21"_s);
  }

  // A failed read clears its busy flag and shows why; the rows keep what was
  // answered; the next read works.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("silence") << u"silence:100000"_s << QStringList{u"Error during data transfer!"_s};
    QTest::newRow("bad checksum") << u"badblock=EEA_CONST_ANF"_s << QStringList{u"CRC-Error!"_s};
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
    QVERIFY(rig.Sim->InjectFault(fault));
    for (const QString& m : messages) rig.Prompts.ExpectMessage(m);
    QVERIFY(rig.Editor->Read(EpFS));
    QVERIFY(rig.WaitIdle(EpFS));
    QVERIFY(QTest::qWaitFor([&] { return rig.Prompts.AllAnswered(); }, TEditorLabRig::JobWaitMs));
    rig.Sim->ClearFaults();
    if (fault.startsWith(u"disconnect"_s) || fault == u"other"_s) return;  // the line's own recovery is not the editor's
    // The device takes a new letter once the line has been quiet.
    QVERIFY(QTest::qWaitFor([&] { return rig.Sim->Radi2LineQuiet(); }, TEditorLabRig::JobWaitMs));
    rig.Sim->ClearRadi2Items();
    // A bad checksum byte stays in the device's EEPROM.
    if (fault.startsWith(u"badblock"_s)) rig.Prompts.ExpectMessage(u"CRC-Error!"_s);
    QVERIFY(rig.Editor->Read(EpFS));
    QVERIFY(rig.WaitIdle(EpFS));
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(rig.Wire().size(), rig.Ee("EEA_CONST_CRC") - rig.Ee("EEA_CONST_ANF") + 1);
    QCOMPARE(rig.Editor->RowTexts(EpFS).first(), u"20"_s);
  }

  // Closed mid-read: nothing more goes on the wire.
  void closedMidRead() {
    TEditorLabRig rig(2400);
    QVERIFY(rig.Start());
    QVERIFY(rig.Editor->Read(EpStat));
    QVERIFY(QTest::qWaitFor([&] { return rig.Wire().size() >= 2; }, TEditorLabRig::JobWaitMs));
    rig.Editor->Close();
    const int sent = int(rig.Wire().size());
    QTest::qWait(300);
    QVERIFY(rig.Wire().size() <= sent + 1);  // the item on the line when it closed
    QVERIFY(rig.Wire().size() < rig.Ee("EEA_BAUSTAND") - rig.Ee("EEA_WRONG_ADR"));
    QVERIFY(!rig.Editor->Read(EpFS));
  }

  // The answer to an access request drops a pending read: busy cleared, the
  // buffer off the line; the next read works.
  void accessAnswerDropsTheRead() {
    TEditorLabRig rig(2400);
    QVERIFY(rig.Start());
    QVERIFY(rig.Editor->Read(EpNFS));
    QVERIFY(QTest::qWaitFor([&] { return rig.Wire().size() >= 2; }, TEditorLabRig::JobWaitMs));
    rig.Editor->AccessResult(EpFS);  // another page's answer leaves the read alone
    QVERIFY(rig.Editor->NFSBusy());
    rig.Editor->AccessResult(EpNFS);
    QVERIFY(!rig.Editor->NFSBusy());
    const int sent = int(rig.Wire().size());
    QTest::qWait(300);
    QVERIFY(rig.Wire().size() <= sent + 1);
    QVERIFY(rig.Editor->Read(EpNFS));
    QVERIFY(rig.WaitIdle(EpNFS));
    QCOMPARE(rig.Editor->RowTexts(EpNFS).first(), u"1"_s);
  }

  // An access answer while a page without a busy flag shows drops nothing:
  // the jobs of the KLS-ID and master-reset pages and the system statistics
  // all end with their answers.
  void accessAnswerLeavesOtherJobs_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("KLS-ID") << int(EpKLSID);
    QTest::newRow("MasterReset/HW/etc") << int(EpMR);
  }
  void accessAnswerLeavesOtherJobs() {
    QFETCH(int, page);
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Editor->ReadSystem());
    QVERIFY(rig.Editor->Read(EpKLSID));
    QVERIFY(rig.Editor->Read(EpMR));
    rig.Editor->AccessResult(page);
    QVERIFY(QTest::qWaitFor(
        [&] {
          return !rig.Editor->Busy(EpKLSID) && !rig.Editor->Busy(EpMR) &&
                 rig.Editor->SysMemo().join(u'\n').contains(u"Watchdog"_s);
        },
        TEditorLabRig::JobWaitMs));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(rig.Editor->RowTexts(EpKLSID).first(), u"18"_s);
    QCOMPARE(rig.Editor->RowTexts(EpMR).value(1), u"41"_s);
  }

  // The process poll: out again and again while "Prozesswerte" shows, quiet
  // after a failure for the failure delay, back after an access answer's
  // shorter delay, withdrawn when another page shows or the editor closes.
  void processPoll() {
    const int period = TProcessPoller::PeriodMs;
    TProcessPoller::PeriodMs = 10;
    TEditorCore::ProcessRetryMs = 600000;  // a failed poll stays away for the test's length
    TEditorCore::AccessRetryMs = 0;
    TEditorLabRig rig;
    const bool started = rig.Start();
    TEditorCore::ProcessRetryMs = TEditorCore::AccessRetryMs = -1;
    TProcessPoller::PeriodMs = period;
    QVERIFY(started);
    TProcessPoller& poll = rig.Editor->ProcessPoller();
    poll.SetPeriod(10);
    const int ram = rig.Tool->Symbols.RamAddress(u"MB_0003"_s).value_or(-1);
    QVERIFY(ram >= 0);
    poll.Buffer().Add('D', quint16(ram));
    QSignalSpy refreshed(&poll, &TProcessPoller::Refreshed);
    QSignalSpy failed(&poll, &TProcessPoller::Failed);

    rig.Editor->SetShownPage(EpFunc);  // not its page: nothing goes out
    QTest::qWait(50);
    QVERIFY(rig.Wire().isEmpty());
    rig.Editor->SetShownPage(EpPVars);
    QVERIFY(QTest::qWaitFor([&] { return refreshed.size() >= 3; }, TEditorLabRig::JobWaitMs));
    QCOMPARE(rig.Wire().first(), u"D%1"_s.arg(ram));

    QVERIFY(rig.Sim->InjectFault(u"silence:100000"_s));
    QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty(); }, TEditorLabRig::JobWaitMs));
    rig.Sim->ClearFaults();
    QCoreApplication::sendPostedEvents();
    rig.Sim->ClearRadi2Items();
    QTest::qWait(200);
    QVERIFY(rig.Wire().isEmpty());

    const qsizetype before = refreshed.size();
    rig.Editor->AccessResult(EpPVars);
    QVERIFY(QTest::qWaitFor([&] { return refreshed.size() >= before + 2; }, TEditorLabRig::JobWaitMs));

    rig.Editor->SetShownPage(EpFS);
    QCoreApplication::sendPostedEvents();
    QTest::qWait(50);
    rig.Sim->ClearRadi2Items();
    QTest::qWait(100);
    QVERIFY(rig.Wire().size() <= 1);  // at most the item on the line when it was withdrawn
    rig.Editor->SetShownPage(EpPVars);
    rig.Editor->Close();
    QCoreApplication::sendPostedEvents();
    rig.Sim->ClearRadi2Items();
    QTest::qWait(100);
    QVERIFY(rig.Wire().size() <= 1);
  }

  // No protocol: the offline text, nothing sent; a closed one sends nothing either.
  void offline() {
    TEditorLabRig rig;
    QVERIFY(rig.Start(false));
    rig.Editor->PageShown(EpFS);  // the first read waits for an open protocol
    QVERIFY(!rig.Frame->PageReadDone(EpFS));
    rig.Prompts.ExpectMessage(u"Error during data transfer!"_s);
    QVERIFY(!rig.Editor->Read(EpFS));
    QVERIFY(rig.Prompts.AllAnswered());
    ActiveProtocol = nullptr;
    rig.Prompts.ExpectMessage(QString::fromUtf8(ToolOfflineText));
    QVERIFY(!rig.Editor->Read(EpNFS));
    QVERIFY(rig.Prompts.AllAnswered());
    QVERIFY(!rig.Editor->NFSBusy());
    QTest::qWait(50);
    QVERIFY(rig.Wire().isEmpty());
  }
};

QTEST_MAIN(TstEditorReads)
#include "tst_editorreads.moc"
