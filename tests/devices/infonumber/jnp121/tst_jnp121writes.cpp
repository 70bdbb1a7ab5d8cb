// The JNP 121's write jobs against the simulated JNP 121 over a pseudo-terminal, with stand-in expert and
// safety lists: the mode query decides per job (expert parameters are written outside programming mode,
// safety and HW parameters inside it and sealed by their block's CRC), a refused safety or HW telegram
// switches programming mode off and asks for access (once: refused again after the grant, the write ends), and
// no access after a safety write reads the safety page back and says why.

#include <QSignalSpy>
#include <QTest>

#include "devices/infonumber/jnp121/jnp121family.h"
#include "tests/devices/infonumber/jnp121/jnp121rig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace jnp121test;

namespace {

// Two expert numbers the stand-in list writes (E1, E2), taken at level 10 in any mode.
constexpr quint16 Expert1 = 4187, Expert2 = 4188;

struct TWriteRig {
  // The lists outlive the window that holds them.
  TStandInList Expert{{Expert1, Expert2}};
  TStandInList Safety{{JnpVariantNumber}};
  TJnpWindow W;

  bool Open() {
    if (!W.Identified()) return false;
    for (quint16 n : {Expert1, Expert2}) {
      W.Rig->Sim()->SetInfoWritable(n, jnp121::ExpertLevel, -1, true);
      W.Rig->Sim()->SetInfoValue(n, 100);
    }
    W.Rig->Sim()->SetBlockBusyPolls(0);
    W.Form->Core().SetList(jnp121::ExpertList, &Expert.List);
    W.Form->Core().SetList(jnp121::SafetyList, &Safety.List);
    return true;
  }
  // The job's stand-in values typed and written; the first sequence's result.
  bool Write(int job) {
    if (job == jnp121::ExpertJob) Expert.Type({33, 44});
    if (job == jnp121::SafetyJob) Safety.Type({2});
    if (job == infojob::HW) {
      if (!W.HWRead()) return false;
      W.HWRows()->SetEditText(0, u"99"_s);
      W.Form->WriteClick(job);
      return true;
    }
    return W.Form->Writes().Start(job);
  }
};

}  // namespace

class TestJnp121Writes : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TWriteSequence::BusyDeadlineMs = 3000;
  }

  // A list the window gets after it was built (the parameter pages fill theirs later) binds its job's write
  // button then, once however often it is set: one click, one write check.
  void listSetLaterBindsItsWriteButtonOnce() {
    TWriteRig r;
    QVERIFY(r.Open());
    int checks = 0;
    r.W.Form->WriteChecks = [&](int job) {
      if (job == jnp121::ExpertJob) ++checks;
      return false;
    };
    r.W.Form->SetJobList(jnp121::ExpertList, &r.Expert.List);
    r.W.Form->SetJobList(jnp121::ExpertList, &r.Expert.List);
    r.W.Rig->Sim()->ClearRequests();
    r.W.Click(u"BtnParaWrite"_s);
    QCOMPARE(checks, 1);
    QVERIFY(r.W.Idle());
    QVERIFY(Steps(r.W.Rig->Sim()->Requests()).isEmpty());
  }

  // The mode query against the job's level: found on, a safety write goes straight on and an expert write
  // switches it off first; found off, a safety or HW write switches it on and an expert write goes on as it
  // is. Expert numbers go one a telegram, 150 ms apart, and nothing switches programming mode off after them.
  void modeMatrix_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<bool>("progOn");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("steps");
    const int safety = jnp121::SafetyJob, expert = jnp121::ExpertJob;
    QTest::addRow("safety, found on at its level")
        << safety << true << 20 << QStringList{u"variant"_s, u"mode"_s, u"w3167"_s, u"crc3"_s, u"w3153"_s, u"off"_s};
    QTest::addRow("safety, found off")
        << safety << false << 20
        << QStringList{u"variant"_s, u"mode"_s, u"on"_s, u"w3167"_s, u"crc3"_s, u"w3153"_s, u"off"_s};
    QTest::addRow("HW, found off")
        << int(infojob::HW) << false << 100
        << QStringList{u"variant"_s, u"mode"_s, u"on"_s, u"w3874"_s, u"crc5"_s, u"w3885"_s, u"off"_s};
    QTest::addRow("expert, found on") << expert << true << 10
                                      << QStringList{u"variant"_s, u"mode"_s, u"off"_s, u"w4187"_s, u"w4188"_s};
    QTest::addRow("expert, found off") << expert << false << 20
                                       << QStringList{u"variant"_s, u"mode"_s, u"w4187"_s, u"w4188"_s};
  }
  void modeMatrix() {
    QFETCH(int, job);
    QFETCH(bool, progOn);
    QFETCH(int, level);
    QFETCH(QStringList, steps);
    TWriteRig r;
    QVERIFY(r.Open());
    if (job == infojob::HW) QVERIFY(r.W.HWRead());
    r.W.Rig->Sim()->SetAccessLevel(level);
    r.W.Rig->Sim()->SetProgrammingMode(progOn);
    r.W.Rig->Sim()->ClearRequests();
    r.W.Rig->Sim()->ClearInfoWrites();
    QSignalSpy finished(&r.W.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(r.Write(job));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), WaitMs);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(r.W.Idle());
    QCOMPARE(Steps(r.W.Rig->Sim()->Requests()), steps);
    QVERIFY(!r.W.Rig->Sim()->ProgrammingMode());
    QVERIFY(r.W.Rig->Prompts.Shown().isEmpty());
    const QList<SimInfoWrite> writes = r.W.Rig->Sim()->InfoWrites();
    QVERIFY(!writes.isEmpty());
    if (job == jnp121::ExpertJob) {
      QCOMPARE(r.W.Rig->Sim()->InfoValue(Expert1), quint16(33));
      QCOMPARE(r.W.Rig->Sim()->InfoValue(Expert2), quint16(44));
      for (const SimInfoWrite& w : writes) QVERIFY(!w.ProgMode);
      const QList<TInfoStartRecord> starts = r.W.Starts(r.W.Role(jnp121::ExpertRole));
      QCOMPARE(starts.size(), 2);
      QCOMPARE(starts.last().DelayMs, 150);
    } else {
      const QList<SimCheckCellWrite> cells = r.W.Rig->Sim()->CheckCellWrites();
      QCOMPARE(cells.size(), 1);
      QVERIFY(cells.first().Matches);
      for (const SimInfoWrite& w : writes) QVERIFY(w.ProgMode);
    }
  }

  // No access: every waiting job ends; only a safety write that waited reads the safety page back and shows the
  // device's ten-minute time-out, in German or (any other language) English.
  void accessRefused_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("messages");
    const QString german = u"10 min Timeout für FS-Parameteränderung abgelaufen?"_s;
    const QString english = u"10 min Timeout for FS-Parameter changes failed?"_s;
    const int safety = jnp121::SafetyJob;
    QTest::addRow("safety level too low, English") << safety << QString() << int(LangEnglish)
                                                   << QStringList{u"No Access"_s, english};
    QTest::addRow("safety level too low, German") << safety << QString() << int(LangGerman)
                                                  << QStringList{u"No Access"_s, german};
    QTest::addRow("safety telegram refused, French shows English")
        << safety << u"nak@06610C5F"_s << int(LangFrench) << QStringList{u"No Access"_s, english};
    QTest::addRow("safety telegram denied") << safety << u"denied@06610C5F"_s << int(LangEnglish)
                                            << QStringList{u"No Access"_s, english};
    QTest::addRow("HW telegram refused") << int(infojob::HW) << u"nak@06610F22"_s << int(LangEnglish)
                                         << QStringList{u"No Access"_s};
  }
  void accessRefused() {
    QFETCH(int, job);
    QFETCH(QString, fault);
    QFETCH(int, language);
    QFETCH(QStringList, messages);
    TLangTexts::Instance().SetLanguage(language);
    struct TBack { ~TBack() { TLangTexts::Instance().SetLanguage(LangEnglish); } } back;
    TWriteRig r;
    QVERIFY(r.Open());
    if (job == infojob::HW) QVERIFY(r.W.HWRead());
    r.W.Rig->Sim()->SetAccessLevel(fault.isEmpty() ? 0 : 100);
    if (!fault.isEmpty()) QVERIFY(r.W.Rig->Sim()->InjectFault(fault));
    TAccessSeen seen;
    r.W.Rig->Access.SetAccessRunner(ScriptedAccessUser({0, QString(), 0, true}, seen));
    for (const QString& m : messages) r.W.Rig->Prompts.ExpectMessage(m);
    const int safetyRole = r.W.Role(jnp121::SafetyRole);
    const qsizetype safetyStarts = r.W.Starts(safetyRole).size();
    r.W.Rig->Sim()->ClearRequests();
    QSignalSpy finished(&r.W.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(r.Write(job));
    QTRY_VERIFY_WITH_TIMEOUT(seen.Dialogs == 1, WaitMs);
    QVERIFY(r.W.Idle());
    QTRY_VERIFY_WITH_TIMEOUT(r.W.Rig->Prompts.AllAnswered(), WaitMs);
    QStringList shown;
    for (const QString& m : messages) shown << u"message: "_s + m;
    QCOMPARE(r.W.Rig->Prompts.Shown(), shown);
    QVERIFY(!r.W.Form->Core().AnyJobActive());
    QVERIFY(!r.W.Rig->Sim()->ProgrammingMode());
    // A refused telegram: programming mode went off before the dialog.
    const QStringList steps = Steps(r.W.Rig->Sim()->Requests());
    if (!fault.isEmpty()) QVERIFY(steps.indexOf(u"off"_s) > steps.indexOf(job == infojob::HW ? u"w3874"_s : u"w3167"_s));
    // The read-back: one more read of the safety list, nothing more of the write.
    const QList<TInfoStartRecord> reads = r.W.Starts(safetyRole).mid(safetyStarts);
    const bool readBack = messages.size() == 2;
    QCOMPARE(!reads.isEmpty() && reads.last().Telegram == CComRead(QList<quint16>{JnpVariantNumber}), readBack);
    QCOMPARE(r.W.Rig->Sim()->CheckCellWrites().size(), 0);
  }

  // A device that refuses every safety or HW telegram whatever the level: the user grants access once, the
  // write runs once more and is refused again, and that ends it: one access question, one message,
  // programming mode off, nothing confirmed, the window free and quiet.
  void refusedAfterGrantEnds_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("level");
    const int safety = jnp121::SafetyJob, hw = infojob::HW;
    QTest::addRow("safety refused, level 100") << safety << u"nak:9@06610C5F"_s << 100;
    QTest::addRow("safety refused, level 0") << safety << u"nak:9@06610C5F"_s << 0;
    QTest::addRow("safety denied, level 100") << safety << u"denied:9@06610C5F"_s << 100;
    QTest::addRow("HW refused, level 100") << hw << u"nak:9@06610F22"_s << 100;
    QTest::addRow("HW denied, level 0") << hw << u"denied:9@06610F22"_s << 0;
  }
  void refusedAfterGrantEnds() {
    QFETCH(int, job);
    QFETCH(QString, fault);
    QFETCH(int, level);
    constexpr int ProductionItem = 5;  // the access dialog's level 100, by its fixed code
    TWriteRig r;
    QVERIFY(r.Open());
    if (job == infojob::HW) QVERIFY(r.W.HWRead());
    r.W.Rig->Sim()->SetAccessLevel(level);
    QVERIFY(r.W.Rig->Sim()->InjectFault(fault));
    TAccessSeen seen;
    r.W.Rig->Access.SetAccessRunner(ScriptedAccessUser({ProductionItem, QString(), 0, false}, seen));
    r.W.Rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    r.W.Rig->Sim()->ClearRequests();
    QSignalSpy finished(&r.W.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(r.Write(job));
    QTRY_VERIFY_WITH_TIMEOUT(r.W.Rig->Prompts.AllAnswered() && finished.size() == 2 && r.W.Idle(), WaitMs);
    QCOMPARE(finished.last().first().toBool(), false);
    // Whatever was still under way has had its time: nothing more is asked or sent (but the process poll).
    const QStringList before = Steps(r.W.Rig->Sim()->Requests());
    QTest::qWait(500);
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(Steps(r.W.Rig->Sim()->Requests()), before);
    QCOMPARE(finished.size(), 2);
    QCOMPARE(r.W.Rig->Prompts.Shown(), QStringList{u"message: Error during data transfer!"_s});
    QVERIFY(!r.W.Form->Core().AnyJobActive());
    QVERIFY(!r.W.Rig->Sim()->ProgrammingMode());
    QCOMPARE(r.W.Rig->Sim()->CheckCellWrites().size(), 0);
    // Refused at its level the write went out twice, after too low a level (the grant came first) once; each
    // refusal was followed by programming mode off.
    const QStringList steps = Steps(r.W.Rig->Sim()->Requests());
    const QString write = job == infojob::HW ? u"w3874"_s : u"w3167"_s;
    QCOMPARE(steps.count(write), level == 0 ? 1 : 2);
    QCOMPARE(steps.count(u"off"_s), steps.count(write));
    QCOMPARE(steps.last(), u"off"_s);
  }
};

QTEST_MAIN(TestJnp121Writes)
#include "tst_jnp121writes.moc"
