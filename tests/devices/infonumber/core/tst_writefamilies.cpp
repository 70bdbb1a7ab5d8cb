// The write sequence with another device family's policies plugged in, against the simulated device over the
// real ChipCom protocol: a gate that compares seven variant numbers read at once, with or without the mode
// query after it, and the family's own CRC queries in place of the block service. The sequence itself is the
// windows' own; only its spec differs, and it comes from the family's entry in a family table, as a window's
// does. The gate below stands in for that family's window. The table itself refuses an incomplete entry.
#include <QPointer>

#include "bus/chipcomchain.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/paramrules.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "tests/devices/infonumber/writerig.h"

namespace {

// The seven variant numbers the family reads in one telegram ([10][57] ...).
constexpr quint16 VariantNumbers[] = {3162, 3163, 3164, 3165, 3166, 3167, 3176};

// The family's gate: the variant numbers read at once and compared with the identity it was given.
class TVariantGate final : public IWriteGate {
 public:
  explicit TVariantGate(QByteArray identity = {}) : Identity(std::move(identity)) {}
  QByteArray Identity;

  bool Start(TWriteSequence& sequence, TInfoWindowCore& core, int job, int delayMs) override {
    m_chain = std::make_unique<TCComChain>(&core, false);
    QPointer<TWriteSequence> seq(&sequence);
    QObject::connect(m_chain.get(), &TCComChain::Ended, m_chain.get(), [seq, job](const TCComChainResult& r) {
      if (!r.Ok() && seq) seq->GateFailed(job, u"Error during data transfer!"_s);
    });
    return m_chain->Send(CComRead(VariantNumbers), ReplyKindData, delayMs,
                         [this, seq, job](const QByteArray&, const QByteArray& reply) {
                           if (!seq) return;
                           const TCComReply r = ParseCComReply(reply);
                           if (r.Kind == TCComReply::Telegram && r.Data == Identity)
                             seq->GatePassed(job);
                           else
                             seq->GateFailed(job, u"Different device! Scan,please"_s);
                         });
  }
  void Abort() override {
    if (m_chain) m_chain->Abort();
  }

 private:
  std::unique_ptr<TCComChain> m_chain;
};

QByteArray VariantOf(const Simulator& sim) {
  QByteArray id;
  for (quint16 n : VariantNumbers) {
    const quint16 v = sim.InfoValue(n);
    id.append(char(v >> 8));
    id.append(char(v & 0xFF));
  }
  return id;
}

// The stand-in family's model: none of the program's families has it.
constexpr TInfoModel StandInModel = TInfoModel(100);

// How the stand-in family writes: the variant gate (no identity chain, no Com-Access question), with or
// without the mode query, and the CRC asked by its own codes or by the block service.
struct TStandInPolicies {
  std::shared_ptr<TVariantGate> Gate;
  bool ModeQuery = false;
  bool FamilyCrc = false;
};

// The stand-in family's entry: the VTK 570's, with a model and form of its own and the policies above.
TInfoFamily StandInFamily(const TStandInPolicies& p) {
  TInfoFamily f = InfoFamily(TInfoModel::VTK570);
  f.Model = StandInModel;
  f.Name = u"Stand-in"_s;
  f.FormName = u"frmStandIn"_s;
  f.WriteSpec = [p](int) {
    TWriteSequenceSpec spec = WriteSequenceSpec(TInfoModel::VTK570);
    spec.Gate = p.Gate;
    spec.ComAccessCheck = false;
    spec.ModeQuery = p.ModeQuery;
    if (p.FamilyCrc) {
      // The MRQ 7xx family's confirmation: its CRC codes, answered without a status.
      const TWriteSequenceSpec mrq = MrqWriteSequenceSpec();
      spec.ConfirmWithStatus = mrq.ConfirmWithStatus;
      spec.OneByteCrc = mrq.OneByteCrc;
      spec.Blocks = mrq.Blocks;
    }
    return spec;
  };
  return f;
}

// The stand-in family's write policies, taken from its entry in a table of its own.
TWriteSequenceSpec StandInSpec(const TStandInPolicies& p) {
  TInfoFamilies table;
  QStringList errors;
  if (!table.Add(StandInFamily(p), &errors)) qWarning("%s", qPrintable(errors.join(u'\n')));
  const TInfoFamily* family = table.Find(StandInModel);
  return family ? family->WriteSpec(2) : TWriteSequenceSpec{};
}

}  // namespace

class TestWriteFamilies : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }

  // A family entry that lacks what every window needs, or whose model or form is taken, is refused when the
  // table is built, named in the reason; the table keeps only the entries it took.
  void incompleteFamilyRefused_data() {
    QTest::addColumn<QString>("lacks");
    QTest::addColumn<QString>("error");
    QTest::addRow("no name") << u"name"_s << u"(unnamed family): no name"_s;
    QTest::addRow("no form name") << u"form"_s << u"Stand-in: no form name"_s;
    QTest::addRow("no data key") << u"key"_s << u"Stand-in: no data key"_s;
    QTest::addRow("no config") << u"config"_s << u"Stand-in: no config"_s;
    QTest::addRow("no write policies") << u"write"_s << u"Stand-in: no write policies"_s;
    QTest::addRow("no parameter rules") << u"rules"_s << u"Stand-in: no parameter rules"_s;
    QTest::addRow("no window") << u"window"_s << u"Stand-in: no window"_s;
    QTest::addRow("no variant") << u"variant"_s << u"Stand-in: no variant"_s;
    QTest::addRow("model taken") << u"model"_s << u"Stand-in: its model has an entry already"_s;
    QTest::addRow("form taken") << u"formTaken"_s << u"Stand-in: form frmVTK500 has an entry already"_s;
  }
  void incompleteFamilyRefused() {
    QFETCH(QString, lacks);
    QFETCH(QString, error);
    TInfoFamily f = StandInFamily({});
    if (lacks == u"name"_s) f.Name.clear();
    if (lacks == u"form"_s) f.FormName.clear();
    if (lacks == u"key"_s) f.DataKey.clear();
    if (lacks == u"config"_s) f.Config = nullptr;
    if (lacks == u"write"_s) f.WriteSpec = nullptr;
    if (lacks == u"rules"_s) f.ParamRules = nullptr;
    if (lacks == u"window"_s) f.OpenWindow = nullptr;
    if (lacks == u"variant"_s) f.Variant = nullptr;
    if (lacks == u"model"_s) f.Model = TInfoModel::VTK570;
    if (lacks == u"formTaken"_s) f.FormName = u"frmVTK500"_s;
    TInfoFamilies table;
    QStringList errors;
    QVERIFY(table.Add(*InfoFamilies().Find(TInfoModel::VTK570), &errors));
    QVERIFY(!table.Add(f, &errors));
    QCOMPARE(errors, QStringList{error});
    QCOMPARE(table.All().size(), 1);
    QVERIFY(!table.Find(StandInModel));
    // The whole entry is taken.
    QVERIFY(table.Add(StandInFamily({}), &errors));
    QCOMPARE(table.Find(StandInModel)->Name, u"Stand-in"_s);
  }

  // The family's forms through the unchanged sequence: the variant gate (no identity chain, no Com-Access
  // question), with or without the mode query, and the CRC asked by the family's codes or by the block service.
  // The device holds the values, a matching check cell and is out of programming mode.
  void familyWrites_data() {
    QTest::addColumn<int>("job");
    QTest::addColumn<bool>("modeQuery");
    QTest::addColumn<bool>("familyCrc");
    QTest::addColumn<QByteArray>("crcQuery");
    QTest::addColumn<quint16>("cell");
    const QByteArray para = Crc(QByteArray::fromHex("068236220000"));
    const QByteArray hw = Crc(QByteArray::fromHex("06843AC30000"));
    QTest::addRow("variant only, parameters") << infojob::Parameters << false << true << para << quint16(3153);
    QTest::addRow("variant only, HW") << infojob::HW << false << true << hw << quint16(3175);
    QTest::addRow("variant and mode, block service")
        << infojob::HW << true << false << CComBlockService(CComBlockChecksum, 1, false) << quint16(3175);
  }
  void familyWrites() {
    QFETCH(int, job);
    QFETCH(bool, modeQuery);
    QFETCH(bool, familyCrc);
    QFETCH(QByteArray, crcQuery);
    QFETCH(quint16, cell);
    auto gate = std::make_shared<TVariantGate>();
    TWriteRig r(40, StandInSpec({gate, modeQuery, familyCrc}));
    QVERIFY(r.Started);
    if (familyCrc) {
      r.Rig.Sim()->AnswerBlockCrcQuery(K8_SERVICE_82, 0x3622, 3);
      r.Rig.Sim()->AnswerBlockCrcQuery(K8_SERVICE, 0x3AC3, 1);
    }
    for (quint16 n : {3162, 3163, 3164, 3165}) r.Rig.Sim()->SetInfoValue(n, quint16(n - 3160));
    gate->Identity = VariantOf(*r.Rig.Sim());
    // Another client's Com-Access byte: this family never asks about it.
    r.Core->ComAccess = 0x83;
    if (job == infojob::HW) {
      r.Change(3176, 3);
    } else {
      for (TXChgListItem& e : *r.Lists.ParameterList.IdList)
        if (e.InfoNr == 519) {
          e.WriteValue = 25;
          e.Changed = true;
        }
    }
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(job));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(r.View.Messages.isEmpty());
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{job, true}}));
    QCOMPARE(r.Rig.Sim()->InfoValue(job == infojob::HW ? 3176 : 519), quint16(job == infojob::HW ? 3 : 25));
    QVERIFY(!r.Rig.Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = r.Rig.Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, cell);
    QVERIFY(cells.first().Matches);
    QVERIFY(r.Idle());

    const QList<QByteArray> all = r.Requests();
    QCOMPARE(all.first(), CComRead(VariantNumbers));
    QVERIFY(!all.contains(Crc(QByteArray::fromHex("06520C5E0C5F"))));  // no identity chain
    QCOMPARE(all.contains(CComGetMode()), modeQuery);
    QCOMPARE(all.count(Crc(QByteArray::fromHex("0310FF"))), 1);
    QCOMPARE(all.count(crcQuery), 1);
    QVERIFY(all.indexOf(crcQuery) < all.lastIndexOf(Crc(QByteArray::fromHex("031000"))));
    QCOMPARE(all.count(Crc(QByteArray::fromHex("031000"))), 1);
    QCOMPARE(all.contains(CComBlockService(CComBlockCopy, 1, false)), !familyCrc);
  }

  // Another variant: the family's gate ends the write before anything is switched on.
  void familyGateStopsAnotherVariant() {
    TWriteRig r(40, StandInSpec({std::make_shared<TVariantGate>(QByteArray(14, '\x01'))}));
    QVERIFY(r.Started);
    r.Change(3176, 3);
    QSignalSpy finished(r.Sequence.get(), &TWriteSequence::Finished);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QVERIFY(finished.wait(WaitMs) || finished.size() == 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(r.View.Messages, QStringList{u"Different device! Scan,please"_s});
    QCOMPARE(r.Ended, (QList<std::pair<int, bool>>{{infojob::HW, false}}));
    QVERIFY(!r.Requests().contains(Crc(QByteArray::fromHex("0310FF"))));
    QCOMPARE(r.Rig.Sim()->InfoValue(3176), quint16(2));
    QVERIFY(r.Idle());
  }

  // Without the mode query, a refused programming mode on is the device's "not enough level": the job waits
  // on the access road.
  void familyProgrammingModeRefused() {
    auto gate = std::make_shared<TVariantGate>();
    TWriteRig r(40, StandInSpec({gate}));
    QVERIFY(r.Started);
    for (quint16 n : {3162, 3163, 3164, 3165}) r.Rig.Sim()->SetInfoValue(n, quint16(n - 3160));
    gate->Identity = VariantOf(*r.Rig.Sim());
    QVERIFY(r.Rig.Sim()->InjectFault(u"nak@0310ff"_s));
    r.Change(3176, 3);
    QVERIFY(r.Sequence->Start(infojob::HW));
    QTRY_VERIFY_WITH_TIMEOUT(r.Core->State(infojob::HW) == TInfoJobState::WaitingAccess, WaitMs);
    QCOMPARE(r.Access.Requesters, QList<QObject*>{r.Core.get()});
    QVERIFY(!r.Requests().contains(CComGetMode()));
    QCOMPARE(r.Rig.Sim()->InfoValue(3176), quint16(2));
    QVERIFY(!r.Sequence->Active());
  }
};

QTEST_MAIN(TestWriteFamilies)
#include "tst_writefamilies.moc"
