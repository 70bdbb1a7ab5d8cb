// The tools' part of the ChipCom kit: telegrams as hex text (masked as the
// terminal masks them), typed telegrams, the builders a tool uses, and one
// outcome per request folded from the protocol's messages, end to end
// against the simulated device over a pseudo-terminal.

#include <QLoggingCategory>
#include <QTest>

#include "bus/ccomjob.h"
#include "bus/ccomtext.h"
#include "bus/chipcomservices.h"
#include "sim/simcrc.h"
#include "tests/bus/chipcomrig.h"

// Needed so that an outcome can be stored in the test tables and fetched from them. The macro must
// stand at global scope, outside the unnamed namespace, and ahead of its first use.
Q_DECLARE_METATYPE(TCComOutcome)

namespace {

// The expected telegram: the bytes given as hex with the CRC of the
// simulator's own code appended.
QByteArray Tel(const char* hex) {
  // fromHex skips characters that are not hex digits, so the blanks in the callers' strings only
  // help the eye.
  QByteArray t = QByteArray::fromHex(hex);
  // The CRC covers the length byte too. That length is part of the given text and already counts
  // the CRC: "04511234" has three bytes behind the 04, and the CRC makes four.
  t.append(char(simcrc::Crc8(t.constData(), int(t.size()), simcrc::kTelegramPoly)));
  return t;
}

// A tool window: records the outcomes of its job.
struct TOutcomes : public QObject {
  // Both lists grow together, so the reply at an index belongs to the outcome at the same index.
  QList<TCComOutcome> Outcomes;
  QList<QByteArray> Replies;
  void Watch(TCComJob& job) {
    // Passing this as the context ends the connection when the recorder goes, which matters
    // because the tests destroy it before the job.
    connect(&job, &TCComJob::Finished, this, [this](TCComOutcome o, const QByteArray&, const QByteArray& r) {
      Outcomes.append(o);
      Replies.append(r);
    });
  }
};

}  // namespace

// The first tests call plain functions on bytes and text. The later ones run a job against the
// simulated device, and the last compares what the two policies answer.
class TestCComJob : public QObject {
  Q_OBJECT

 private slots:
  // The outcome rows provoke faults on purpose; the warnings of this category are kept out of the
  // test output.
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  // The port map is shared by the whole process and init runs before each data row, so no row
  // finds the entries of the one before.
  void init() { TPortMap::Clear(); }
  void cleanup() { TPortMap::Clear(); }

  void hexText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // A blank follows each byte, the last one included; the expected texts below all end with one.
    QTest::newRow("two bytes") << QByteArray::fromHex("1234") << "12 34 ";
    QTest::newRow("upper case") << QByteArray::fromHex("abff00") << "AB FF 00 ";
    QTest::newRow("empty") << QByteArray() << "";
    // The secrets the terminal hides: PIN, challenge answer, PIN write, each with its CRC.
    QTest::newRow("access request") << CComRequestAccess(10, 0x1234) << "06 12 0A 00 ** ** ** ";
    // The CRC is masked along with the answer because it is computed from it.
    QTest::newRow("challenge answer") << CComAccessResponse(0xBEEF) << "04 13 ** ** ** ";
    const TCComInfoValue pin[] = {{CComPinInfoNumber, 0x4321}};
    // Masking goes by the number written: 0x0C52 is 3154, the PIN. The number stays readable and
    // its value is hidden.
    QTest::newRow("PIN written") << CComWrite(pin) << "06 61 0C 52 ** ** ** ";
    const TCComInfoValue testMode[] = {{CComTestModeInfoNumber, 0x4321}, {4022, 2}};
    // Pairs are judged one by one: the value of 4021 (0x0FB5) is hidden, while that of 4022
    // (0x0FB6) shows as 00 02. One hidden value is enough to hide the CRC.
    QTest::newRow("test-mode code written") << CComWrite(testMode) << "0A 62 0F B5 ** ** 0F B6 00 02 ** ";
    const TCComInfoValue other[] = {{519, 0x4321}};
    QTest::newRow("other number written")
        << CComWrite(other) << HexText(Tel("0661020743 21"));
    // A read request names numbers and carries no values, so it is shown whole.
    QTest::newRow("read") << CComRead(std::array<quint16, 1>{537}) << HexText(Tel("04510219"));
    // Without its CRC (as typed): the secret bytes alone.
    QTest::newRow("typed access request") << QByteArray::fromHex("06120A001234") << "06 12 0A 00 ** ** ";
  }
  void hexText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(MaskedHexText(bytes), text);
  }

  // The Kx rule: blanks end tokens, an empty token is a zero byte.
  // A read reply shows no more than its request's secrets allow: the PIN's and the test-mode code's
  // value bytes and the CRC behind them are masked, other values shown.
  void replyText_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    // A reply holds values without their numbers, so the request has to tell which are secret.
    // Here the length stays and the one value and the CRC are hidden.
    QTest::newRow("PIN read") << CComRead(std::array<quint16, 1>{3154}) << QByteArray::fromHex("0312347F")
                              << "03 ** ** ** ";
    // Values come two bytes each in the order of the request: the first pair belongs to 4005 and
    // is shown, the second to 3154 and is hidden.
    QTest::newRow("PIN second of two") << CComRead(std::array<quint16, 2>{4005, 3154})
                                       << QByteArray::fromHex("0500010203AA") << "05 00 01 ** ** ** ";
    QTest::newRow("test-mode code first") << CComRead(std::array<quint16, 2>{4021, 4022})
                                          << QByteArray::fromHex("0500010203AA") << "05 ** ** 02 03 ** ";
    // With no secret number in the request the CRC stays visible as well.
    QTest::newRow("other numbers") << CComRead(std::array<quint16, 2>{4005, 4006})
                                   << QByteArray::fromHex("0500010203AA") << "05 00 01 02 03 AA ";
    // The request writes the PIN, but its reply is a bare acknowledgement without values, so
    // nothing in it is hidden.
    QTest::newRow("not a read") << CComWrite(std::array<TCComInfoValue, 1>{{{3154, 1}}}) << QByteArray::fromHex("81")
                                << "81 ";
    // A reply cut off inside the value: the one byte that did arrive is still hidden, and masking
    // stops where the reply does.
    QTest::newRow("short reply") << CComRead(std::array<quint16, 1>{3154}) << QByteArray::fromHex("0312")
                                 << "03 ** ";
  }
  void replyText() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QCOMPARE(MaskedReplyText(request, reply), text);
  }

  void typedTelegram_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("four bytes") << "04 51 02 19" << true << QByteArray::fromHex("04510219");
    // The blank ends the token 19 and leaves an empty one behind it, which counts as 00.
    QTest::newRow("trailing blank adds 00") << "04 51 02 19 " << true << QByteArray::fromHex("0451021900");
    QTest::newRow("two blanks add 00") << "04  51" << true << QByteArray::fromHex("040051");
    QTest::newRow("single digits") << "4 a F" << true << QByteArray::fromHex("040a0f");
    // The exception to the rule for empty tokens: an empty text is no telegram, not a single zero
    // byte.
    QTest::newRow("empty text") << "" << false << QByteArray();
    QTest::newRow("not hex") << "04 5G" << false << QByteArray();
    QTest::newRow("above FF") << "04 123" << false << QByteArray();
    // 254 bytes are the most that can be typed; with the CRC added the telegram then has 255.
    QTest::newRow("255 bytes") << QString(QStringLiteral("00 ")).repeated(254) + QStringLiteral("00") << false
                               << QByteArray();
    QTest::newRow("254 bytes") << QString(QStringLiteral("01 ")).repeated(253) + QStringLiteral("01") << true
                               << QByteArray(254, '\x01');
  }
  void typedTelegram() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, bytes);
    // No value means the text was refused; the bytes column of those rows is not looked at.
    const std::optional<QByteArray> parsed = ParseHexTelegram(text);
    QCOMPARE(parsed.has_value(), ok);
    if (ok) {
      QCOMPARE(*parsed, bytes);
      // The raw telegram is the typed bytes with the CRC added and nothing else changed.
      QCOMPARE(CComRawTelegram(*parsed), Tel(bytes.toHex().constData()));
    }
  }

  // The telegrams a tool sends, against the simulator's CRC.
  void builders_data() {
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    // The low digit of the service byte is the number of values, 51 for one and 54 for four. The
    // length is two bytes per number plus service and CRC: 4 * 2 + 2 = 0x0A.
    QTest::newRow("K5 one") << CComRead(std::array<quint16, 1>{0x1234}) << Tel("04511234");
    QTest::newRow("K5 four") << CComRead(std::array<quint16, 4>{537, 538, 539, 540})
                             << Tel("0A54021902 1A021B021C");
    QTest::newRow("K6 one") << CComWrite(std::array<TCComInfoValue, 1>{{{519, 25}}}) << Tel("0661020700 19");
    // A write holds number and value, four bytes a pair: 4 * 4 + 2 = 18 = 0x12.
    QTest::newRow("K6 four") << CComWrite(std::array<TCComInfoValue, 4>{{{1, 2}, {3, 4}, {5, 6}, {7, 8}}})
                             << Tel("1264000100020003000400050006000700 08");
    // K8_SERVICE gives the service byte 84 and K8_COMMAND 80; the number follows high byte first,
    // then the data as passed in.
    QTest::newRow("K8 without data") << CComK8(K8_SERVICE, 0x3CB7, QByteArray::fromHex("FC04"))
                                     << Tel("06843CB7FC04");
    QTest::newRow("K8 with data") << CComK8(K8_COMMAND, 0x37DA, QByteArray::fromHex("00001122"))
                                  << Tel("088037DA00001122");
    QTest::newRow("K2.2") << CComRequestAccess(0x77, 0xABCD) << Tel("06127700ABCD");
    QTest::newRow("K2.0 on") << CComProgMode(true) << Tel("0310FF");
    QTest::newRow("K2.0 off") << CComProgMode(false) << Tel("031000");
    // The typed length is not corrected: it remains 04 although the extra 00 makes five bytes
    // follow it with the CRC. A tool can thus send a telegram whose length is wrong.
    QTest::newRow("Kx trailing blank") << CComRawTelegram(*ParseHexTelegram(QStringLiteral("04 51 02 19 ")))
                                       << Tel("0451021900");
    QTest::newRow("Kx without") << CComRawTelegram(*ParseHexTelegram(QStringLiteral("04 51 02 19")))
                                << Tel("04510219");
  }
  void builders() {
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Compared as spaced hex text so that a mismatch prints readable bytes.
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
  }

  // One outcome per request, whatever messages the protocol sent for it.
  void outcome_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("replyKind");
    QTest::addColumn<TCComOutcome>("outcome");
    QTest::addColumn<int>("busy");
    const QByteArray read = CComRead(std::array<quint16, 1>{537});
    const QByteArray write = CComWrite(std::array<TCComInfoValue, 1>{{{519, 25}}});
    const QByteArray k8 = CComK8(K8_SERVICE, 0x3B04, QByteArray::fromHex("0001"));
    // Reply kind 9 or -1 is handed to the job unchanged. An empty fault leaves the simulator
    // answering normally.
    QTest::newRow("read answered") << "" << read << 9 << TCComOutcome::Reply << 0;
    // Busy messages are counted and do not finish the request; the reply after them does.
    QTest::newRow("busy x3 then reply") << "busy:3" << read << 9 << TCComOutcome::Reply << 3;
    // Two messages arrive for one request. The first, more precise one decides the outcome, and
    // the general failure behind it must not add a second.
    QTest::newRow("denied then failed") << "denied" << read << 9 << TCComOutcome::AccessDenied << 0;
    QTest::newRow("write without programming mode") << "" << write << -1 << TCComOutcome::AccessDenied << 0;
    // The same refusal reaches the job as a failure for K5 and as a completed transfer for K8;
    // both have to become Refused.
    QTest::newRow("nak on K5 (failed)") << "nak" << read << 9 << TCComOutcome::Refused << 0;
    QTest::newRow("nak on K8 (done)") << "nak" << k8 << 9 << TCComOutcome::Refused << 0;
    // A reply kind that expects data does not matter here: a plain acknowledgement counts as Ack,
    // not as a Reply.
    QTest::newRow("K8 acknowledged, data expected") << "" << k8 << 9 << TCComOutcome::Ack << 0;
    QTest::newRow("K2.0 off acknowledged") << "" << CComProgMode(false) << -1 << TCComOutcome::Ack << 0;
    QTest::newRow("wrong version then failed") << "version" << read << 9 << TCComOutcome::WrongVersion << 0;
    QTest::newRow("inverted CRC") << "invcrc:6" << read << 9 << TCComOutcome::Rejected << 0;
    QTest::newRow("silence") << "silence:6" << read << 9 << TCComOutcome::TimedOut << 0;
    QTest::newRow("other protocol") << "other" << read << 9 << TCComOutcome::OtherProtocol << 0;
    // A single lost byte is made good by a repeat below the job, so the tool sees an ordinary
    // reply.
    QTest::newRow("lost byte, repeated") << "lostbyte" << read << 9 << TCComOutcome::Reply << 0;
  }
  void outcome() {
    QFETCH(QString, fault);
    QFETCH(QByteArray, request);
    QFETCH(int, replyKind);
    QFETCH(TCComOutcome, outcome);
    QFETCH(int, busy);
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetK8Recorder(true);
    if (!fault.isEmpty()) QVERIFY(rig.Sim().InjectFault(fault));
    QObject window;
    TCComJob job(&window);
    TOutcomes seen;
    seen.Watch(job);
    QCOMPARE(job.Start(request, replyKind, 0), TCComStart::Queued);
    // The hourglass is counted per window and goes up as soon as the request is queued, before
    // anything is sent.
    QCOMPARE(CComHourglassCount(&window), 1);
    // The limit is generous because the rows with repeated faults finish only after the protocol
    // has given up.
    QVERIFY(QTest::qWaitFor([&] { return !seen.Outcomes.isEmpty(); }, 30000));
    // Whatever else was still on its way belongs to no request.
    QTest::qWait(100);
    // Checked after the extra wait, so that a late second outcome would be seen.
    QCOMPARE(seen.Outcomes.size(), 1);
    QCOMPARE(CComOutcomeName(seen.Outcomes[0]), CComOutcomeName(outcome));
    QCOMPARE(job.BusyNotices(), busy);
    QVERIFY(!job.Pending());
    QCOMPARE(CComHourglassCount(&window), 0);
    // The rows that end in Reply all read number 537, so the value can be compared with what the
    // simulator holds.
    if (outcome == TCComOutcome::Reply) {
      QCOMPARE(ParseReadReply(seen.Replies[0], 1).Value, QList<quint16>{rig.Sim().InfoValue(537)});
    }
  }

  // Cancelled or started again before its outcome: nothing of the old
  // request arrives; a request on the wire is not touched by a second start.
  void replaced() {
    TChipComRig rig({});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QObject window;
    TCComJob job(&window);
    TOutcomes seen;
    seen.Watch(job);
    const QByteArray read = CComRead(std::array<quint16, 1>{537});
    // Queued far ahead, then queued again: one request, one outcome.
    QCOMPARE(job.Start(read, 9, 5000), TCComStart::Queued);
    // The second start replaces the first, which is still waiting for its 5000 ms. The request
    // count below proves that the device saw a single telegram.
    QCOMPARE(job.Start(read, 9, 0), TCComStart::Queued);
    QVERIFY(QTest::qWaitFor([&] { return !seen.Outcomes.isEmpty(); }, 10000));
    QCOMPARE(rig.Sim().RequestCount(), 1);
    // On the wire (the device silent for a while): a second start is refused.
    rig.Sim().ClearRequests();
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence")));
    QCOMPARE(job.Start(read, 9, 0), TCComStart::Queued);
    // The state has to be reached first: a request that is merely queued would be replaced, not
    // protected.
    QVERIFY(QTest::qWaitFor([&] { return job.OnTheWire(); }, 5000));
    QCOMPARE(job.Start(CComRead(std::array<quint16, 1>{538}), 9, 0), TCComStart::OnTheWire);
    // The refused start must not have overwritten the telegram in transfer with the read of 538.
    QCOMPARE(job.Request(), read);
    // Cancelled on the wire: the outcome never comes, the hourglass is back.
    QVERIFY(job.Cancel());
    QCOMPARE(CComHourglassCount(&window), 0);
    // Time for a late reply or timeout to come in; the outcome count must remain at the one from
    // the first part.
    QTest::qWait(1500);
    QCOMPARE(seen.Outcomes.size(), 1);
    // Cancelling has to end with an empty queue and no current buffer, so that the protocol is
    // free for the next request.
    QVERIFY(XChgQueue == nullptr && rig.Prot->actService == nullptr);
  }

  // The gate of the ChipCom-only tools, and a job under no protocol.
  void gate() {
    QObject window;
    TCComJob job(&window);
    // Prepare stores the telegram in the job, and the starts below then need nothing but the
    // delay.
    QVERIFY(job.Prepare(CComGetMode(), 9));
    TBusProtocol* saved = ActiveProtocol;
    ActiveProtocol = nullptr;
    QCOMPARE(CComStartTransfer(job, 0), TCComStart::NoProtocol);
    QCOMPARE(job.Start(0), TCComStart::NoProtocol);
    {
      // Constructed but never opened. The pointer is cleared before the block ends, so it does not
      // outlive the protocol it points to.
      TChipComProtocol closed;
      ActiveProtocol = &closed;
      QCOMPARE(CComStartTransfer(job, 0), TCComStart::Refused);
      QCOMPARE(job.Start(0), TCComStart::Refused);
      ActiveProtocol = nullptr;
    }
    ActiveProtocol = saved;
    // A start that was turned down leaves no trace: nothing pending, and no hourglass that no
    // outcome would ever take away.
    QVERIFY(!job.Pending());
    QCOMPARE(CComHourglassCount(&window), 0);
  }

  // The policies as data.
  void policy_data() {
    QTest::addColumn<TCComOutcome>("outcome");
    QTest::addColumn<bool>("readWrite");
    QTest::addColumn<int>("usual");
    QTest::addColumn<int>("cyclic");
    const int nothing = int(TCComAction::Nothing), ask = int(TCComAction::AskAccess),
              error = int(TCComAction::ShowError), repeat = int(TCComAction::Repeat);
    QTest::newRow("reply") << TCComOutcome::Reply << true << nothing << nothing;
    // The usual policy looks at the request too: a refused read or write leads to the access
    // question, a refused K8 to nothing. The cyclic policy repeats in both cases.
    QTest::newRow("refused read") << TCComOutcome::Refused << true << ask << repeat;
    QTest::newRow("refused K8") << TCComOutcome::Refused << false << nothing << repeat;
    QTest::newRow("denied") << TCComOutcome::AccessDenied << false << ask << repeat;
    QTest::newRow("version") << TCComOutcome::WrongVersion << true << error << repeat;
    QTest::newRow("rejected") << TCComOutcome::Rejected << true << error << repeat;
    QTest::newRow("timed out") << TCComOutcome::TimedOut << true << error << repeat;
    // Another protocol on the line is the one failure that the cyclic policy does not repeat.
    QTest::newRow("other protocol") << TCComOutcome::OtherProtocol << true << nothing << nothing;
  }
  void policy() {
    QFETCH(TCComOutcome, outcome);
    QFETCH(bool, readWrite);
    QFETCH(int, usual);
    QFETCH(int, cyclic);
    // The policies are asked directly with a built telegram; no job and no device take part.
    const QByteArray request = readWrite ? CComRead(std::array<quint16, 1>{1}) : CComK8(K8_COMMAND, 1);
    QCOMPARE(int(CComDefaultPolicy().For(outcome, request)), usual);
    QCOMPARE(int(CComRepeatPolicy().For(outcome, request)), cyclic);
  }
};

QTEST_MAIN(TestCComJob)
#include "tst_ccomjob.moc"
