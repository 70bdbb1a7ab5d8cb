// The device service commands of the info-number windows against the simulated VTK 570 over the real
// ChipCom protocol: the bytes of every button and what the device took, the number checks before anything
// is sent, the refusals shown (programming mode off after a refused single write), the test mode whose warm
// start follows only an acknowledged code, the terminal log that never shows the code, and a group that
// sends nothing while it or the write sequence is busy.
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/accesskeys.h"
#include "core/langtexts.h"
#include "devices/infonumber/core/servicecommands.h"
#include "tests/bus/bustesttools.h"
#include "tests/devices/infonumber/servicerig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 30000;

QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The commands on the simulated VTK 570, the switch address set.
struct TK8Rig : TServiceRig {
  explicit TK8Rig(int level) : TServiceRig(ChipComDevice(u"vtk570"_s, 2, {{SwitchAddressInfoNr, 0x00A5}}), level) {}
};

}  // namespace

class TestServiceCommands : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TServiceCommands::SendDelayMs = 10;
    TServiceCommands::WarmStartDelayMs = 50;
  }

  // Every button's telegram on the line, acknowledged, and what the device took from it.
  void bytesPerButton_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("telegram");
    QTest::addRow("cold start") << int(TServiceButton::ColdStart) << Crc("088001C700000000");
    QTest::addRow("warm start") << int(TServiceButton::WarmStart) << Crc("088037DA00000000");
    QTest::addRow("display on") << int(TServiceButton::DisplayOn) << Crc("08840D2601000000");
    QTest::addRow("display off") << int(TServiceButton::DisplayOff) << Crc("08840D2600000000");
    QTest::addRow("all outputs") << int(TServiceButton::SetOutputs) << Crc("088A8001FFFF0100");
    QTest::addRow("outputs without a type") << int(TServiceButton::SetOutputs) << Crc("088A80010301FF00");
    QTest::addRow("reset outputs") << int(TServiceButton::ResetOutputs) << Crc("088A800100000200");
  }
  void bytesPerButton() {
    QFETCH(int, button);
    QFETCH(QByteArray, telegram);
    TK8Rig r(0);
    QVERIFY(r.Started);
    TServiceCommands& c = *r.Commands;
    const auto b = TServiceButton(button);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    bool ok = false;
    QVERIFY(r.Run([&] {
      switch (b) {
        case TServiceButton::ColdStart: return c.ColdStart();
        case TServiceButton::WarmStart: return c.WarmStart();
        case TServiceButton::DisplayOn: return c.DisplayTest(true);
        case TServiceButton::DisplayOff: return c.DisplayTest(false);
        case TServiceButton::ResetOutputs: return c.ResetOutputs(2);
        default: return tag == u"all outputs"_s ? c.SetOutputs(0xFFFF, 1) : c.SetOutputs(0x0301, -1);
      }
    }, &ok));
    QVERIFY(ok);
    QVERIFY2(r.Messages.isEmpty(), qPrintable(r.Messages.join(u'|')));
    QCOMPARE(r.Requests().last(), telegram);
    const SimServiceCommandState s = r.Rig.Sim()->ServiceCommands();
    QCOMPARE(s.Telegrams, QList<QByteArray>{telegram});
    if (b == TServiceButton::ColdStart) QCOMPARE(s.ColdStarts, 1);
    if (b == TServiceButton::WarmStart) QCOMPARE(s.WarmStarts, 1);
    if (b == TServiceButton::DisplayOn) QVERIFY(s.DisplayTest);
    if (tag == u"all outputs"_s) QCOMPARE(s.Outputs, quint16(0xFFFF));
    QCOMPARE(c.Busy(), false);
  }

  // A single read shows the value; 3958 also as the switch address.
  void readShowsTheValue() {
    TK8Rig r(0);
    QVERIFY(r.Started);
    QSignalSpy result(r.Commands.get(), &TServiceCommands::ResultRead);
    bool ok = false;
    QVERIFY(r.Run([&] { return r.Commands->ReadInfoNr(u" 3958"_s); }, &ok));
    QVERIFY(ok);
    QCOMPARE(r.Requests().last(), Crc("04510F76"));
    QCOMPARE(result.size(), 1);
    QCOMPARE(result.first().at(1).value<quint16>(), quint16(0xA5));
    QCOMPARE(result.first().at(2).toString(), u"0A5"_s);
    QCOMPARE(TServiceCommands::SwitchAddressText(0x0012), u"012"_s);
    QCOMPARE(TServiceCommands::SwitchAddressText(0x1234), u"1234"_s);
  }

  // Numbers outside 0..65535 or no numbers at all: the message, nothing sent, programming mode untouched.
  void badNumbersSendNothing_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("value");
    QTest::addRow("value -1") << u"519"_s << u"-1"_s;
    QTest::addRow("value 70000") << u"519"_s << u"70000"_s;
    QTest::addRow("number letters") << u"abc"_s << u"1"_s;
    QTest::addRow("number 65536") << u"65536"_s << u"1"_s;
    QTest::addRow("number empty") << QString() << u"1"_s;
  }
  void badNumbersSendNothing() {
    QFETCH(QString, number);
    QFETCH(QString, value);
    TK8Rig r(10);
    QVERIFY(r.Started);
    const qsizetype before = r.Requests().size();
    QVERIFY(!r.Commands->WriteInfoNr(number, value));
    if (value == u"1"_s) QVERIFY(!r.Commands->ReadInfoNr(number));
    QTest::qWait(100);
    QCOMPARE(r.Requests().size(), before);
    QVERIFY(!r.Rig.Sim()->ProgrammingMode());
    QVERIFY(r.Messages.size() >= 1);
    for (const QString& m : r.Messages) QCOMPARE(m, u" Value out of limits!"_s);
    QVERIFY(!r.Commands->Busy());
  }

  // Write InfoNr: programming mode on, acknowledged, then the write; programming mode stays on.
  void writeKeepsProgrammingModeOn() {
    TK8Rig r(10);
    QVERIFY(r.Started);
    QSignalSpy shown(r.Commands.get(), &TServiceCommands::ProgModeShown);
    bool ok = false;
    QVERIFY(r.Run([&] { return r.Commands->WriteInfoNr(u"519"_s, u"25"_s); }, &ok));
    QVERIFY(ok);
    const QList<QByteArray> all = r.Requests();
    QCOMPARE(all.at(all.size() - 2), Crc("0310FF"));
    QCOMPARE(all.last(), Crc("066102070019"));
    QCOMPARE(r.Rig.Sim()->InfoValue(519), quint16(25));
    QVERIFY(r.Rig.Sim()->ProgrammingMode());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toBool(), true);
  }

  // Programming mode by hand: on stays on, off goes off; the box follows.
  void progModeByHand() {
    TK8Rig r(10);
    QVERIFY(r.Started);
    QSignalSpy shown(r.Commands.get(), &TServiceCommands::ProgModeShown);
    bool ok = false;
    QVERIFY(r.Run([&] { return r.Commands->ProgMode(true); }, &ok));
    QVERIFY(ok);
    QVERIFY(r.Rig.Sim()->ProgrammingMode());
    QCOMPARE(r.Requests().count(Crc("031000")), 0);
    QVERIFY(r.Run([&] { return r.Commands->ProgMode(false); }, &ok));
    QVERIFY(ok);
    QVERIFY(!r.Rig.Sim()->ProgrammingMode());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).first().toBool(), true);
    QCOMPARE(shown.at(1).first().toBool(), false);
    // Off not acknowledged: its message.
    QVERIFY(r.Rig.Sim()->InjectFault(u"nak@031000"_s));
    QVERIFY(r.Run([&] { return r.Commands->ProgMode(false); }, &ok));
    QVERIFY(!ok);
    QCOMPARE(r.Messages, QStringList{u"Programming-Mode OFF Error!"_s});
  }

  // Refusals are shown and end the command; a refused single write switches programming mode off again.
  void refusalsAreShown_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("offSent");
    QTest::addRow("programming mode refused") << 0 << u"519"_s << u"Prog-Mode ON failed! Please retry."_s << false;
    QTest::addRow("unknown number") << 10 << u"9999"_s << u"Error Infonumber: 9999"_s << true;
    QTest::addRow("level too low for the number") << 10 << u"3176"_s << u"Error Infonumber: 3176"_s << true;
  }
  void refusalsAreShown() {
    QFETCH(int, level);
    QFETCH(QString, number);
    QFETCH(QString, message);
    QFETCH(bool, offSent);
    TK8Rig r(level);
    QVERIFY(r.Started);
    bool ok = true;
    QVERIFY(r.Run([&] { return r.Commands->WriteInfoNr(number, u"1"_s); }, &ok));
    QVERIFY(!ok);
    QCOMPARE(r.Messages, QStringList{message});
    QCOMPARE(r.Requests().contains(Crc("031000")), offSent);
    QVERIFY(!r.Rig.Sim()->ProgrammingMode());
    QVERIFY(!r.Commands->Busy());
  }

  // Test mode: the key file's code into 4021 and 2 into 4022, then the warm start, only after the
  // acknowledgement; the device's level refuses it below 40. The terminal never shows the code.
  void testModeWarmStartsAfterTheAcknowledgement_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("taken");
    QTest::addRow("level 40") << 40 << true;
    QTest::addRow("level 10 refused") << 10 << false;
  }
  void testModeWarmStartsAfterTheAcknowledgement() {
    QFETCH(int, level);
    QFETCH(bool, taken);
    TAccessKeys::Instance().SetValue(QString::fromLatin1(TAccessKeys::TestModeCodeName), u"0x4E7B"_s);
    TK8Rig r(level);
    QVERIFY(r.Started);
    TLogCapture terminal;
    bool ok = !taken;
    QVERIFY(r.Run([&] { return r.Commands->TestMode(); }, &ok));
    QCOMPARE(ok, taken);
    const SimServiceCommandState s = r.Rig.Sim()->ServiceCommands();
    const QByteArray write = Crc("0A620FB54E7B0FB60002");
    QCOMPARE(s.Telegrams.first(), write);
    QCOMPARE(s.WarmStarts, taken ? 1 : 0);
    QCOMPARE(s.TestMode, taken);
    if (taken) QCOMPARE(s.Telegrams.last(), Crc("088037DA00000000"));
    QCOMPARE(r.Messages, taken ? QStringList() : QStringList{u"Service can not be executed!"_s});
    QVERIFY(terminal.Contains(u"0A 62 0F B5 ** ** 0F B6 00 02 ** "_s));
    QVERIFY(!terminal.Contains(u"4E 7B"_s));
    TAccessKeys::Instance().Reset();
  }

  // Nothing is sent while a command runs or while the write sequence holds the access road.
  void busyGroupSendsNothing() {
    TK8Rig r(0);
    QVERIFY(r.Started);
    QSignalSpy busy(r.Commands.get(), &TServiceCommands::BusyChanged);
    QSignalSpy finished(r.Commands.get(), &TServiceCommands::Finished);
    QVERIFY(r.Commands->ColdStart());
    QVERIFY(r.Commands->Busy());
    QVERIFY(!r.Commands->WarmStart());
    QVERIFY(finished.wait(WaitMs));
    QCOMPARE(busy.size(), 2);
    bool held = true;
    r.Commands->AccessHeld = [&] { return held; };
    QVERIFY(!r.Commands->DisplayTest(true));
    held = false;
    QVERIFY(r.Run([&] { return r.Commands->DisplayTest(true); }));
    QCOMPARE(r.Rig.Sim()->ServiceCommands().Telegrams.size(), 2);
  }
};

QTEST_MAIN(TestServiceCommands)
#include "tst_servicecommands.moc"
