// The simulated ChipCom device on its own: its CRC, the answers of its services, access by challenge,
// block services and check cells, its profile file and the fault specs it accepts.
#include <QTemporaryDir>
#include <QTest>

#include "core/accesskeys.h"
#include "core/func.h"
#include "sim/chipcomdevice.h"
#include "sim/simfaults.h"
#include "sim/simprofile.h"
#include "sim/simwire.h"

namespace {

// fromHex skips anything that is not a hex digit, so test data may carry spaces: "0684801301 00"
// gives the same six bytes as the text without the gap.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// Gives the bytes a tester would see for a reply. A status is one bare byte with neither length
// nor CRC, while telegrams are framed by simwire. A reply type not named here becomes an empty
// array, so a comparison with a real answer fails.
QByteArray Wire(const SimReply& r) {
  switch (r.Type) {
    case SimReply::Status:
      return QByteArray(1, static_cast<char>(r.StatusByte));
    case SimReply::Telegram:
      return simwire::ReplyTelegram(r.Data);
    case SimReply::InvertedCrc:
      return simwire::ReplyTelegram(r.Data, true);
    default:
      return {};
  }
}

// Loads the profile anew on each call, so a test may change its copy without touching the next
// test. A failed load ends the run through qFatal, because the QVERIFY macros return without a
// value and cannot be used in a function that returns one.
SimProfile DefaultProfile() {
  SimProfile p;
  QString error;
  if (!p.Load(SimProfile::DefaultPath(), &error)) qFatal("built-in profile: %s", qPrintable(error));
  return p;
}

// Answers request (given without its CRC) as the device does.
QByteArray Ask(SimChipComState& d, const QByteArray& request) {
  // The first byte of a request counts itself and the bytes after it, but not the CRC added here:
  // 03 10 FF is three long and goes out as four bytes.
  return Wire(d.Handle(simwire::WithCrc(request)));
}

// Splits a word high byte first, the order the telegrams use: 1234 is 0x04D2 and becomes 04 D2.
QByteArray Word(quint16 v) {
  QByteArray b;
  b.append(static_cast<char>(v >> 8));
  b.append(static_cast<char>(v & 0xFF));
  return b;
}

}  // namespace

// Drives SimChipComState directly, with no serial port or timing between. A test builds a device
// from a profile, sets level and programming mode through the setters where it needs them, sends
// telegrams through Ask, and then compares both the reply bytes and what the device recorded. No
// device is shared between tests or data rows; m_dir and the key file path set in initTestCase are
// the common state.
class TestSimDevice : public QObject {
  Q_OBJECT
 private slots:
  // Runs once, before the tests and their data functions. That order matters, since services_data
  // already asks TAccessKeys for the manual code when it builds its rows. Qt needs the explicit
  // resource call when resources are linked from a static library.
  void initTestCase() {
    Q_INIT_RESOURCE(sim);
    // The placeholder keys, whatever key file the working directory may hold.
    TAccessKeys::Instance().SetFilePath(m_dir.filePath(QStringLiteral("no-such-keys.ini")));
  }

  // The last two rows are real requests, so a wrong CRC routine shows up here before it spoils the
  // service tests. They differ only in the last byte, FF against 00. Empty input must give zero.
  void crc_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::newRow("abc") << QByteArray("abc") << 0xC3;
    QTest::newRow("123456789") << QByteArray("123456789") << 0x1C;
    QTest::newRow("empty") << QByteArray() << 0x00;
    QTest::newRow("programming mode on") << Hex("0310FF") << 0xF7;
    QTest::newRow("programming mode off") << Hex("031000") << 0x08;
  }
  void crc() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QCOMPARE(int(simwire::Crc8(bytes)), crc);
    // The round trip is not demanded of the empty row; only its CRC value is checked.
    QVERIFY(simwire::CrcOk(simwire::WithCrc(bytes)) || bytes.isEmpty());
  }

  // Each row is one request to a fresh device: level and mode before, the request, the exact
  // answer, and level and mode after. Refusals repeat the starting state at the end, which proves
  // that a refused request changes nothing there.
  void services_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("programming");
    QTest::addColumn<QByteArray>("request");  // without CRC
    QTest::addColumn<QByteArray>("answer");   // as on the wire
    QTest::addColumn<int>("levelAfter");
    QTest::addColumn<bool>("programmingAfter");
    // The three one-byte answers used below. A0 marks a write the device knows but does not allow
    // now; 82 covers malformed, unknown or otherwise refused requests.
    const QByteArray ack = Hex("81"), nak = Hex("82"), denied = Hex("A0");
    // Frames the payload with length and CRC, so the rows state only the data bytes.
    auto tel = [](const char* data) { return simwire::ReplyTelegram(QByteArray::fromHex(data)); };
    QTest::newRow("mode query, idle") << 0 << false << Hex("0211") << tel("0000") << 0 << false;
    // The answer holds the mode first, FF for on, then the access level: 0A is 10.
    QTest::newRow("mode query, programming at 10") << 10 << true << Hex("0211") << tel("FF0A") << 10 << true;
    // Programming mode needs level 10, so 5 is refused and the next row at 10 is taken. Only FF
    // and 00 are accepted as argument.
    QTest::newRow("programming on below 10") << 5 << false << Hex("0310FF") << nak << 5 << false;
    QTest::newRow("programming on at 10") << 10 << false << Hex("0310FF") << ack << 10 << true;
    QTest::newRow("programming off") << 10 << true << Hex("031000") << ack << 10 << false;
    QTest::newRow("programming, odd argument") << 10 << false << Hex("031055") << nak << 10 << false;
    // The third byte is the wanted level, 0A for 10, and the last two are the PIN: 04D2 is 1234.
    // One digit more, 04D3, is refused and leaves the level at 0.
    QTest::newRow("PIN right") << 0 << false << Hex("06120A0004D2") << ack << 10 << false;
    QTest::newRow("PIN wrong") << 0 << false << Hex("06120A0004D3") << nak << 0 << false;
    // Level 5 is opened by a code from TAccessKeys instead of the PIN, so the row asks for the
    // value rather than fixing it.
    QTest::newRow("manual code") << 0 << false
                                 << Hex("06120500") + Word(TAccessKeys::Instance().ManualModeCode()) << ack
                                 << 5 << false;
    QTest::newRow("manual code wrong") << 0 << false << Hex("061205001111") << nak << 0 << false;
    // Asking for level 0 drops the access already held, here from 40, and needs no code.
    QTest::newRow("release") << 40 << false << Hex("061200000000") << ack << 0 << false;
    QTest::newRow("level not offered") << 0 << false << Hex("061207000000") << nak << 0 << false;
    // Reading a number the profile lacks is no error: the device sends 8000 in its place.
    QTest::newRow("read unknown number") << 0 << false << Hex("04510001") << tel("8000") << 0 << false;
    // The low digit of the service byte is the count, so 52 asks for two numbers. 0C5E is 3166 and
    // 0C5F is 3167, answered in that order with 0 and 0x34. The next row announces three but
    // carries two, and is refused.
    QTest::newRow("read two numbers") << 0 << false << Hex("06520C5E0C5F") << tel("00000034") << 0 << false;
    QTest::newRow("read, count and length differ") << 0 << false << Hex("06530C5E0C5F") << nak << 0 << false;
    // 0EE2 is 3810, which level 10 may write; only the missing programming mode causes the A0. The
    // following row has the mode on but names 3166, which needs 40.
    QTest::newRow("write outside programming mode")
        << 10 << false << Hex("06610EE20002") << denied << 10 << false;
    QTest::newRow("write below its level") << 10 << true << Hex("06610C5E0001") << denied << 10 << true;
    // An unknown number gives 82 and a read-only one A0, whatever the level. The two rows use 100
    // and 255 to rule out the level as the cause.
    QTest::newRow("write unknown number") << 100 << true << Hex("066100010001") << nak << 100 << true;
    QTest::newRow("write read-only number") << 255 << true << Hex("0661022B0001") << denied << 255 << true;
    // 62 announces two pairs of number and value, but only one follows.
    QTest::newRow("write, count and length differ") << 10 << true << Hex("06620EE20002") << nak << 10 << true;
    QTest::newRow("write taken") << 10 << true << Hex("06610EE20002") << ack << 10 << true;
    // Memory writes are taken at level 0 and outside programming mode, unlike writes to info
    // numbers.
    QTest::newRow("memory write") << 0 << false << Hex("063281001122") << ack << 0 << false;
    // A service the device does not know is answered with its own service byte under an inverted
    // CRC, not with 82. The same form answers a process image it does not have and, below, an
    // unknown code of service 84.
    QTest::newRow("unknown service") << 0 << false << Hex("04420401")
                                     << simwire::ReplyTelegram(Hex("42"), true) << 0 << false;
    QTest::newRow("process image of an unknown device") << 0 << false << Hex("04410901")
                                                        << simwire::ReplyTelegram(Hex("41"), true) << 0 << false;
    QTest::newRow("process image of the profile over the generated one")
        << 0 << false << Hex("04410401")
        << tel("350000C8012C000000000000000000000000000000000000319C000000") << 0 << false;
    // A missing image of service 40 gives 82, whereas a missing one of service 41 gives the
    // inverted CRC.
    QTest::newRow("process image K1_0 not set") << 0 << false << Hex("04400100") << nak << 0 << false;
    // The length byte says five, but six bytes arrive.
    QTest::newRow("process image, wrong length") << 0 << false << Hex("054104010000") << nak << 0 << false;
    // Block services refuse with 82 when programming mode is off, where a write to an info number
    // would give A0.
    QTest::newRow("block service outside programming mode")
        << 10 << false << Hex("068480040300") << nak << 10 << false;
    QTest::newRow("block service code unknown")
        << 10 << true << Hex("068480090300") << simwire::ReplyTelegram(Hex("84"), true) << 10 << true;
  }
  // Level and mode are set directly, so a row can start at any state without a login. Checking
  // both afterwards catches side effects that the answer does not show.
  void services() {
    QFETCH(int, level);
    QFETCH(bool, programming);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(int, levelAfter);
    QFETCH(bool, programmingAfter);
    SimChipComState d(DefaultProfile());
    d.SetAccessLevel(level);
    d.SetProgrammingMode(programming);
    QCOMPARE(simwire::Hex(Ask(d, request)), simwire::Hex(answer));
    QCOMPARE(d.AccessLevel(), levelAfter);
    QCOMPARE(d.ProgrammingMode(), programmingAfter);
  }

  // Sends one telegram with two pairs twice, changing only the level between. The device must
  // check all pairs before it stores the first; otherwise 3810 would already hold 3 after the
  // refusal.
  void writeChangesOnlyWhenAllPairsPass() {
    SimChipComState d(DefaultProfile());
    d.SetAccessLevel(10);
    d.SetProgrammingMode(true);
    // 3810 may be written at 10, 3166 needs 40: nothing changes.
    QCOMPARE(Ask(d, Hex("0A620EE200030C5E0001")), Hex("A0"));
    QCOMPARE(d.InfoValue(3810), quint16(1));
    // Refused telegrams leave no entry in the write log.
    QVERIFY(d.InfoWrites.isEmpty());
    d.SetAccessLevel(40);
    QCOMPARE(Ask(d, Hex("0A620EE200030C5E0001")), Hex("81"));
    QCOMPARE(d.InfoValue(3810), quint16(3));
    QCOMPARE(d.InfoValue(3166), quint16(1));
    // The log gets one entry per pair, in telegram order, not one per telegram.
    QCOMPARE(d.InfoWrites.size(), 2);
    QCOMPARE(d.InfoWrites[1].Number, quint16(3166));
  }

  // The low digit of the service byte is the byte count here too: 33 writes three bytes at 8100,
  // 25 reads five at 8110. Memory nobody has written reads as zeros, and a count of zero is
  // refused.
  void memoryReadsWhatWasWritten() {
    SimChipComState d(DefaultProfile());
    QCOMPARE(Ask(d, Hex("07338100AABBCC")), Hex("81"));
    QCOMPARE(Ask(d, Hex("04258110")), simwire::ReplyTelegram(QByteArray(5, '\0')));
    QCOMPARE(Ask(d, Hex("04238100")), simwire::ReplyTelegram(Hex("AABBCC")));
    QCOMPARE(Ask(d, Hex("04208100")), Hex("82"));  // a read of no bytes
  }

  void challenge_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("rightAnswer");
    QTest::newRow("20") << 20 << true;
    QTest::newRow("40") << 40 << true;
    QTest::newRow("100") << 100 << true;
    QTest::newRow("255") << 255 << true;
    QTest::newRow("40, wrong answer") << 40 << false;
  }
  // Levels above 10 are opened in two steps. Asking for the level with a zero code returns a
  // challenge, and service 13 must then send the matching AccessResponse. The level changes only
  // after the right answer, so a wrong one leaves the 10 set at the start.
  void challenge() {
    QFETCH(int, level);
    QFETCH(bool, rightAnswer);
    SimChipComState d(DefaultProfile());
    d.SetAccessLevel(10);
    QByteArray request = Hex("0612");
    request.append(static_cast<char>(level));
    request.append(Hex("00 0000"));
    const QByteArray reply = Ask(d, request);
    // Length byte, two challenge bytes and CRC.
    QCOMPARE(reply.size(), 4);
    QVERIFY(simwire::CrcOk(reply));
    // The casts to quint8 matter: char may be signed, and a byte from 0x80 up would otherwise be
    // extended with ones and spoil the word.
    const quint16 challenge = static_cast<quint16>(quint8(reply[1]) << 8 | quint8(reply[2]));
    QCOMPARE(challenge, d.LastChallenge());
    QVERIFY(challenge != 0);
    quint16 answer = AccessResponse(challenge, level);
    // Flips one bit in each byte, so the answer is certain to differ from the right one whatever
    // the challenge is.
    if (!rightAnswer) answer ^= 0x0101;
    QCOMPARE(Ask(d, Hex("0413") + Word(answer)), rightAnswer ? Hex("81") : Hex("82"));
    QCOMPARE(d.AccessLevel(), rightAnswer ? level : 10);
    // One answer per challenge: the same answer again is refused.
    QCOMPARE(Ask(d, Hex("0413") + Word(AccessResponse(challenge, level))), Hex("82"));
  }

  // The answer computed for a challenge of 0 must not open a level on a device that has issued
  // none. This goes together with the check above that a real challenge is not 0.
  void answerWithoutChallengeIsRefused() {
    SimChipComState d(DefaultProfile());
    QCOMPARE(Ask(d, Hex("0413") + Word(AccessResponse(0, 40))), Hex("82"));
    QCOMPARE(d.AccessLevel(), 0);
  }

  // Long status form: busy [03][01][00], done [03][00][crc]. Short form (profile line "blockstatus short"):
  // busy [02][01]; the copy done [02][00]; the CRC services keep their CRC.
  void blockServicePollsUntilReady_data() {
    QTest::addColumn<int>("busyPolls");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shortForm");
    // Runs each case in both status forms. The codes and the number of busy answers stay the same;
    // only the expected bytes change.
    for (const bool shortForm : {false, true}) {
      const char* form = shortForm ? ", short form" : "";
      QTest::addRow("0x8004 ready at once%s", form) << 0 << 0x8004 << shortForm;
      QTest::addRow("0x8004 one busy answer%s", form) << 1 << 0x8004 << shortForm;
      QTest::addRow("0x8003 five busy answers%s", form) << 5 << 0x8003 << shortForm;
      QTest::addRow("0x8006 two busy answers%s", form) << 2 << 0x8006 << shortForm;
    }
  }
  // Starts a block service and polls it until the answer is no longer the busy telegram. The start
  // itself counts as the first busy answer: with busyPolls 1 the start is answered busy and the
  // first poll is ready, two requests in all.
  void blockServicePollsUntilReady() {
    QFETCH(int, busyPolls);
    QFETCH(int, code);
    QFETCH(bool, shortForm);
    SimProfile profile = DefaultProfile();
    if (shortForm) {
      QString error;
      QVERIFY2(profile.Parse("blockstatus short\n3153 0 10 3 cell\n3122 7 10 3\n", QStringLiteral("p"), &error), qPrintable(error));
      QVERIFY(profile.ShortBlockStatus);
    }
    SimChipComState d(profile);
    d.SetAccessLevel(10);
    d.SetProgrammingMode(true);
    d.BlockBusyPolls = busyPolls;
    // Start and poll differ only in the last byte, 00 against 01; the byte before it is block 3.
    const QByteArray start = Hex("0684") + Word(static_cast<quint16>(code)) + Hex("0300");
    const QByteArray poll = Hex("0684") + Word(static_cast<quint16>(code)) + Hex("0301");
    const QByteArray busy = simwire::ReplyTelegram(shortForm ? Hex("01") : Hex("0100"));
    QByteArray ready = Hex("00");
    // The checksum follows the zero status except for 0x8006 in the short form, which ends with
    // the status alone.
    if (!shortForm || code != 0x8006) ready.append(static_cast<char>(d.BlockChecksumOf(3)));
    ready = simwire::ReplyTelegram(ready);
    QByteArray answer = Ask(d, start);
    int busyAnswers = 0;
    // The limit of 20 keeps a device that stays busy from hanging the test; the largest count in
    // the rows is 5.
    for (int i = 0; i < 20 && answer == busy; ++i) {
      ++busyAnswers;
      answer = Ask(d, poll);
    }
    QCOMPARE(busyAnswers, busyPolls);
    QCOMPARE(simwire::Hex(answer), simwire::Hex(ready));
    // Every request is logged, the start included, hence one more than the busy answers. The first
    // entry has flag 0 because it is the start.
    QCOMPARE(d.BlockServices.size(), busyPolls + 1);
    QCOMPARE(d.BlockServices.first().Code, quint16(code));
    QCOMPARE(d.BlockServices.first().Block, quint8(3));
    QCOMPARE(d.BlockServices.first().Flag, quint8(0));
  }

  // The FSoE check: the start answered busy, the polls busy as often as set, then the end status; a poll
  // without a start finds it through; a telegram of another form is refused.
  void fsoeCheckAnswers_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QByteArray>("requests");  // the flag byte of each request in turn
    QTest::addColumn<QStringList>("answers");  // without their CRC
    const QString busy = QStringLiteral("03 01 00");
    // One start and three polls: the start is busy by itself, the two default busy polls follow,
    // and the third poll brings the end status.
    QTest::newRow("two busy polls by default")
        << QByteArray() << Hex("00010101") << QStringList{busy, busy, busy, QStringLiteral("03 00 00")};
    QTest::newRow("none busy") << QByteArray("fsoecheck busy 0\n") << Hex("0001")
                               << QStringList{busy, QStringLiteral("03 00 00")};
    QTest::newRow("another status") << QByteArray("fsoecheck busy 1 status 5\n") << Hex("000101")
                                    << QStringList{busy, busy, QStringLiteral("03 05 00")};
    // With one busy poll allowed, the second start must restore the count. If it did not, the last
    // poll would already report the end status.
    QTest::newRow("a start begins anew") << QByteArray("fsoecheck busy 1\n") << Hex("00010001")
                                         << QStringList{busy, busy, busy, busy};
    QTest::newRow("poll without a start") << QByteArray() << Hex("01") << QStringList{QStringLiteral("03 00 00")};
    QTest::newRow("unknown flag") << QByteArray() << Hex("02") << QStringList{QStringLiteral("82")};
  }
  void fsoeCheckAnswers() {
    QFETCH(QByteArray, profile);
    QFETCH(QByteArray, requests);
    QFETCH(QStringList, answers);
    SimProfile p;
    QString error;
    QVERIFY2(p.Parse(profile, QStringLiteral("p"), &error), qPrintable(error));
    // Level and programming mode are left alone: this check is answered without either, unlike the
    // services with codes such as 0x8004.
    SimChipComState d(p);
    QStringList seen;
    for (const char flag : requests) {
      const QByteArray a = Ask(d, Hex("0684801300") + QByteArray(1, flag));
      // A telegram loses its CRC here, so the rows need not state it. A lone status byte has none
      // and is kept whole.
      seen << QString::fromLatin1((a.size() > 1 ? a.chopped(1) : a).toHex(' ')).toUpper();
    }
    QCOMPARE(seen, answers);
    // Requests with an unknown flag are recorded as well, although they are answered 82.
    QCOMPARE(d.FSoECheck.Telegrams.size(), requests.size());
    // Another block, or a telegram of another length, is refused.
    QCOMPARE(Ask(d, Hex("0684801301 00")), Hex("82"));
    // The length byte agrees with the seven bytes sent, so it is the form itself that is refused.
    QCOMPARE(Ask(d, Hex("078480130000 00")), Hex("82"));
  }

  void blockChecksumFollowsTheBlocksValues() {
    SimChipComState d(DefaultProfile());
    // Block 7 holds 3929, 3930, 3931 (1, 1, 3); its cell 3935 stays out.
    const QByteArray image = Hex("000100010003");
    // The expected value comes from the same BlockChecksum routine, run over the three values as
    // words, high byte first. The test thus checks which numbers enter the checksum and in what
    // order, not the algorithm.
    const quint16 expected = static_cast<quint16>(
        BlockChecksum(reinterpret_cast<const quint8*>(image.constData()), 6, 0, 6, false));
    QCOMPARE(d.BlockChecksumOf(7), expected);
    // The cell must not count, or writing the check value into it would change the checksum it is
    // compared with.
    d.SetInfoValue(3935, 0x1234);
    QCOMPARE(d.BlockChecksumOf(7), expected);
    d.SetInfoValue(3930, 2);
    QVERIFY(d.BlockChecksumOf(7) != expected);
  }

  void checkCellWritesAreRecorded_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("rightValue");
    QTest::newRow("the block's check value") << "check" << true;
    QTest::newRow("the checksum itself") << "checksum" << false;
    QTest::newRow("another value") << "other" << false;
  }
  // The device takes any value for a check cell and answers 81; whether it was right is only
  // recorded in Matches. A write to an ordinary number, such as 3810 at the end, adds no record.
  void checkCellWritesAreRecorded() {
    QFETCH(QString, written);
    QFETCH(bool, rightValue);
    SimChipComState d(DefaultProfile());
    d.SetAccessLevel(10);
    d.SetProgrammingMode(true);
    // The device reports an 8-bit checksum; its check value is the complement within 8 bits.
    const quint16 checksum = d.BlockChecksumOf(3);
    // A checksum of 3A gives the check value C5. The checksum itself can never be right: 255 is
    // odd, so no whole number equals its own complement.
    quint16 value = written == QLatin1String("checksum") ? checksum : quint16(0xFF - checksum);
    if (written == QLatin1String("other")) value ^= 0x0F;
    QCOMPARE(Ask(d, Hex("06610C51") + Word(value)), Hex("81"));  // 3153: the cell of block 3
    QCOMPARE(d.CheckCellWrites.size(), 1);
    QCOMPARE(d.CheckCellWrites[0].Block, quint8(3));
    QCOMPARE(d.CheckCellWrites[0].Number, quint16(3153));
    QCOMPARE(d.CheckCellWrites[0].Value, value);
    QCOMPARE(d.CheckCellWrites[0].Matches, rightValue);
    QCOMPARE(Ask(d, Hex("06610EE20002")), Hex("81"));  // not a cell
    QCOMPARE(d.CheckCellWrites.size(), 1);
  }

  // The PIN is not fixed but read from an info number at login. After the change to 4711 the
  // former 1234 (04D2) fails and the new value opens level 10.
  void pinIsTheInfoNumber() {
    SimChipComState d(DefaultProfile());
    d.SetInfoValue(SimChipComState::kPinNumber, 4711);
    QCOMPARE(Ask(d, Hex("06120A0004D2")), Hex("82"));
    QCOMPARE(Ask(d, Hex("06120A00") + Word(4711)), Hex("81"));
    QCOMPARE(d.AccessLevel(), 10);
  }

  void registeredHandlersTakePrecedence() {
    SimChipComState d(DefaultProfile());
    // Replaces the whole of service 41. Bytes 2 and 3 of the request are 04 01, and Of frames them
    // as a telegram, so the answer shows that the handler saw the request itself.
    d.RegisterService(0x41, [](SimServiceContext& ctx) {
      return SimReply::Of(ctx.Request.mid(2, 2));  // a process image of two bytes
    });
    // Replaces one code of service 84 only. The handler runs although programming mode is off,
    // which the built-in block services would refuse, as the last check shows for 8004.
    d.RegisterServiceCode(0x84, 0x8010, [](SimServiceContext& ctx) {
      ctx.Device->SetAccessLevel(77);
      return SimReply::Ack();
    });
    QCOMPARE(Ask(d, Hex("04410401")), simwire::ReplyTelegram(Hex("0401")));
    QCOMPARE(Ask(d, Hex("068480100000")), Hex("81"));
    QCOMPARE(d.AccessLevel(), 77);
    // Other codes of the service keep the built-in handling.
    QCOMPARE(Ask(d, Hex("068480040300")), Hex("82"));
  }

  // A number marked for any mode is taken outside programming mode too, at its level, and recorded so; the
  // others are refused there, and a telegram naming both is taken whole or not at all.
  void writesOutsideProgrammingMode() {
    SimProfile profile = DefaultProfile();
    QString error;
    QVERIFY2(profile.Parse("4187 0 10 - anymode\n4188 0 10 -\n", QStringLiteral("p"), &error), qPrintable(error));
    SimChipComState d(profile);
    d.SetAccessLevel(10);
    QCOMPARE(Ask(d, Hex("0661105B0021")), Hex("81"));
    QCOMPARE(d.InfoValue(4187), quint16(0x21));
    QCOMPARE(d.InfoWrites.last().ProgMode, false);
    QCOMPARE(Ask(d, Hex("0661105C0021")), Hex("A0"));
    // 105B is 4187, marked for any mode, and 105C is 4188, which is not. The pair is refused as a
    // whole, so 4187 keeps 0x21 instead of taking 0x22.
    QCOMPARE(Ask(d, Hex("0A62105B0022105C0022")), Hex("A0"));
    QCOMPARE(d.InfoValue(4187), quint16(0x21));
    d.SetProgrammingMode(true);
    QCOMPARE(Ask(d, Hex("0661105C0023")), Hex("81"));
    QCOMPARE(d.InfoWrites.last().ProgMode, true);
    d.SetProgrammingMode(false);
    d.SetAccessLevel(0);
    // The mark lifts only the need for programming mode; the write level still applies.
    QCOMPARE(Ask(d, Hex("0661105B0024")), Hex("A0"));
  }

  // Messages start with the source name and a line number that counts comment lines too, so the
  // bad value after "# x" is reported as p:2. Faults between two lines, such as a number given
  // twice, are reported at the second.
  void profileErrors_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");  // empty: the text is fine
    QTest::newRow("comments and blanks") << QByteArray("# c\n\n 100 0x10 10 3\n") << QString();
    // The fields are number, value, write level and block. A dash as level makes the number
    // read-only, and a dash as block leaves it outside any block.
    QTest::newRow("read only, no block") << QByteArray("100 1 - -\n") << QString();
    QTest::newRow("too few fields") << QByteArray("100 1 10\n") << QStringLiteral("p:1: expected");
    QTest::newRow("number too large")
        << QByteArray("70000 1 10 3\n") << QStringLiteral("p:1: bad info number");
    QTest::newRow("bad value") << QByteArray("# x\n100 zz 10 3\n") << QStringLiteral("p:2: bad value");
    QTest::newRow("bad level") << QByteArray("100 1 300 3\n") << QStringLiteral("p:1: bad write level");
    QTest::newRow("unknown flag") << QByteArray("100 1 10 3 celll\n") << QStringLiteral("p:1: unknown flag");
    QTest::newRow("cell without block")
        << QByteArray("100 1 10 - cell\n") << QStringLiteral("p:1: a check cell");
    QTest::newRow("any mode") << QByteArray("100 1 10 - anymode\n") << QString();
    QTest::newRow("any mode, read only") << QByteArray("100 1 - - anymode\n") << QStringLiteral("p:1: a read-only");
    QTest::newRow("number twice") << QByteArray("100 1 10 3\n100 2 10 3\n")
                                  << QStringLiteral("p:2: info number");
    QTest::newRow("two cells in a block")
        << QByteArray("100 1 10 3 cell\n101 1 10 3 cell\n") << QStringLiteral("p:2: block has");
    QTest::newRow("check busy and status") << QByteArray("fsoecheck busy 4 status 9\n") << QString();
    QTest::newRow("check busy beyond a byte")
        << QByteArray("fsoecheck busy 256\n") << QStringLiteral("p:1: expected fsoecheck");
    QTest::newRow("check status without a value")
        << QByteArray("fsoecheck busy 1 status\n") << QStringLiteral("p:1: expected fsoecheck");
  }
  void profileErrors() {
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    SimProfile p;
    QString why;
    const bool ok = p.Parse(text, QStringLiteral("p"), &why);
    QCOMPARE(ok, error.isEmpty());
    // Only the start of the message is fixed, so the rest of its wording may change freely.
    if (!ok) QVERIFY2(why.startsWith(error), qPrintable(why));
  }

  void profileFromFile() {
    const QString path = m_dir.filePath(QStringLiteral("profile.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("200 0x1234 40 2\n201 7 40 2 cell\n");
    // Closing flushes the buffered text to disk; Load opens the file by path and would otherwise
    // find it empty or cut short.
    f.close();
    SimProfile p;
    QString error;
    QVERIFY(p.Load(path, &error));
    QCOMPARE(p.Numbers.size(), 2);
    QCOMPARE(p.Numbers[200].Value, quint16(0x1234));
    QCOMPARE(p.Numbers[201].Cell, true);
    QVERIFY(!p.Load(m_dir.filePath(QStringLiteral("missing.txt")), &error));
    QVERIFY(error.contains(QStringLiteral("missing.txt")));
  }

  // A spec is a name with an optional count after ":" and an optional argument after "=", in
  // either order. Without them the count is 1 and the argument 0, except for split, whose gap is
  // 50. For invalid rows the last three columns are fillers that are not compared.
  void faultSpecs_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("arg");
    QTest::newRow("silence") << "silence" << true << int(SimFault::Silence) << 1 << 0;
    QTest::newRow("busy 15 times") << "busy:15" << true << int(SimFault::Busy) << 15 << 0;
    QTest::newRow("late, count after") << "late=1500:2" << true << int(SimFault::Late) << 2 << 1500;
    QTest::newRow("late, count first") << "late:2=1500" << true << int(SimFault::Late) << 2 << 1500;
    QTest::newRow("split default gap") << "split" << true << int(SimFault::Split) << 1 << 50;
    QTest::newRow("adapter message hex")
        << "adaptermsg=0x0B" << true << int(SimFault::AdapterMessage) << 1 << 11;
    QTest::newRow("upper case") << "InvCrc:5" << true << int(SimFault::InvertedCrc) << 5 << 0;
    QTest::newRow("disconnect and back") << "disconnect=300" << true << int(SimFault::Disconnect) << 1 << 300;
    QTest::newRow("late needs its delay") << "late" << false << 0 << 0 << 0;
    QTest::newRow("nak takes no argument") << "nak=3" << false << 0 << 0 << 0;
    QTest::newRow("count zero") << "busy:0" << false << 0 << 0 << 0;
    QTest::newRow("two counts") << "late:1=5:2" << false << 0 << 0 << 0;
    QTest::newRow("unknown") << "explode" << false << 0 << 0 << 0;
    QTest::newRow("disconnect counted") << "disconnect:2" << false << 0 << 0 << 0;
    QTest::newRow("adapter code too big") << "adaptermsg=300" << false << 0 << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0 << 0;
  }
  void faultSpecs() {
    QFETCH(QString, spec);
    QFETCH(bool, valid);
    const std::optional<SimFault> f = SimFault::Parse(spec);
    QCOMPARE(f.has_value(), valid);
    // Must return before the lines below, which read through the optional; a refused spec holds no
    // value.
    if (!valid) return;
    QTEST(int(f->Type), "kind");
    QTEST(f->Count, "count");
    QTEST(f->Arg, "arg");
  }

 private:
  // Holds the files written by the tests and is deleted with the test object. It also supplies
  // paths that are known not to exist.
  QTemporaryDir m_dir;
};

QTEST_MAIN(TestSimDevice)
#include "tst_simdevice.moc"
