// The UKN 2xx production sequence end to end: the window on the simulated UKP 244 over a pseudo-terminal runs
// the cold start, the level-100 handshake, the display test and the repeated read through its Kxx group, each
// after its pause; the order and the due delays come from the sequence's log, never from the clock. A stop
// lets the read in flight end and sends nothing more; the failures of the handshake say "Accesslevel 100
// failed" and leave the sequence on; a pause or a number out of range stops it with the focus there; closing
// the window during a pause sends nothing more.

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "bus/chipcomservices.h"
#include "devices/infonumber/core/servicecommands.h"
#include "devices/infonumber/ukn2xx/ukn2xxwindow.h"
#include "tests/devices/infonumber/ukn2xx/ukn2xxrig.h"

using namespace Qt::StringLiterals;
using namespace ukntest;

namespace {

// Long enough for a queued request to go out.
constexpr int QuietMs = 400;
constexpr quint16 ReadNumber = 3177;  // the measured offset, 52 in the profile

const QByteArray ColdStart = Crc("088001C700000000");
const QByteArray Level100 = Crc("061264000000");
const QByteArray DisplayOn = Crc("08840D2601000000");
const QByteArray Read = Crc("04510C69");

struct TSequenceWindow : TUknWindow {
  TfrmUKN2xx* Ukn() const { return qobject_cast<TfrmUKN2xx*>(Form.data()); }
  TUknProductionSequence& Sequence() const { return Ukn()->Sequence(); }
  QLineEdit* Edit(const char* name) const { return qobject_cast<QLineEdit*>(Form->Control(QLatin1String(name))); }
  QCheckBox* Box() const { return qobject_cast<QCheckBox*>(Form->Control(u"chkBxSequence"_s)); }
  // Opened on the HW page with the number to read and the pauses set.
  bool OpenWith(const QString& number, const QStringList& pauses) {
    if (!Open() || !Ukn()) return false;
    Form->Pages()->setCurrentIndex(HWPage);
    if (!Idle()) return false;
    Edit("EdtINr")->setText(number);
    const char* names[] = {"edtPauseKaltstart", "edtPauseDisplayTest", "edtPauseK5"};
    for (int i = 0; i < 3; ++i) Edit(names[i])->setText(pauses.value(i, u"100"_s));
    Rig->Sim()->ClearRequests();
    return true;
  }
  // The telegrams of the log, and their due delays.
  QList<QByteArray> Sent() const {
    QList<QByteArray> out;
    for (const auto& s : Sequence().Log()) out << s.Telegram;
    return out;
  }
  QList<int> Due() const {
    QList<int> out;
    for (const auto& s : Sequence().Log()) out << s.DueMs;
    return out;
  }
};

}  // namespace

class TestUknSequence : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The chain in order, each telegram due its pause plus the group's 100 ms after the answer before it, the
  // response 2 ms after the challenge; the reads go on, their values shown, until "Start/Stop Sequenz" stops
  // them after the read in flight. The device took the cold start, level 100 and the display test.
  void runsAndStops_data() {
    QTest::addColumn<int>("pause");
    QTest::addRow("pauses 100") << 100;
    QTest::addRow("pauses 0") << 0;
  }
  void runsAndStops() {
    QFETCH(int, pause);
    TSequenceWindow w;
    const QString p = QString::number(pause);
    QVERIFY(w.OpenWith(QString::number(ReadNumber), {p, p, p}));
    w.Click(u"BtnStartSequence"_s);
    QVERIFY(w.Box()->isChecked());
    QVERIFY(!w.Box()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(w.Sequence().Log().size() >= 7, WaitMs);
    w.Click(u"BtnStartSequence"_s);
    QVERIFY(!w.Box()->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    const qsizetype logged = w.Sequence().Log().size();
    const qsizetype requests = w.Rig->Sim()->Requests().size();
    QTest::qWait(QuietMs);
    QCOMPARE(w.Rig->Sim()->Requests().size(), requests);
    QCOMPARE(w.Sequence().Log().size(), logged);

    const QList<QByteArray> sent = w.Sent();
    const QList<int> due = w.Due();
    const int send = TServiceCommands::SendDelayMs;
    QCOMPARE(sent.mid(0, 2), (QList<QByteArray>{ColdStart, Level100}));
    QCOMPARE(sent.value(2).left(2), QByteArray::fromHex("0413"));
    QCOMPARE(sent.value(3), DisplayOn);
    QCOMPARE(due.mid(0, 4), (QList<int>{send, pause + send, 2, pause + send}));
    for (qsizetype i = 4; i < sent.size(); ++i) {
      QCOMPARE(sent[i], Read);
      QCOMPARE(due[i], pause + send);
    }
    const SimServiceCommandState s = w.Rig->Sim()->ServiceCommands();
    QCOMPARE(s.ColdStarts, 1);
    QVERIFY(s.DisplayTest);
    QCOMPARE(w.Rig->Sim()->AccessLevel(), 100);
    QCOMPARE(w.Edit("EdtResultINr")->text(), u"52"_s);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  }

  // A handshake the device does not complete: "Accesslevel 100 failed", no display test, the sequence still
  // on; the response is computed only from a challenge the device sent, so a refusal, an acknowledgement
  // without a challenge or a challenge cut short sends none. A cold start clicked by hand runs the chain again.
  void handshakeFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("responded");
    QTest::addRow("response refused") << u"nak@0413"_s << true;
    QTest::addRow("request refused") << u"nak@0612"_s << false;
    QTest::addRow("acknowledged without a challenge") << u"ackonly@0612"_s << false;
    QTest::addRow("challenge cut short") << u"short@0612"_s << false;
  }
  void handshakeFails() {
    QFETCH(QString, fault);
    QFETCH(bool, responded);
    TSequenceWindow w;
    QVERIFY(w.OpenWith(QString::number(ReadNumber), {}));
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.Rig->Prompts.ExpectMessage(u"Accesslevel 100 failed"_s);
    w.Click(u"BtnStartSequence"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    QTest::qWait(QuietMs);
    QVERIFY(w.Box()->isChecked());
    QList<QByteArray> expected{ColdStart, Level100};
    const QList<QByteArray> sent = w.Sent();
    QCOMPARE(sent.mid(0, 2), expected);
    QCOMPARE(sent.size(), responded ? 3 : 2);
    QVERIFY(w.Rig->Sim()->AccessLevel() != 100);
    QVERIFY(!w.Rig->Sim()->ServiceCommands().DisplayTest);

    // Clicked by hand, the cold start runs the chain again, now to the reads.
    w.Click(u"BtnKaltstart"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w.Sent().count(Read) >= 1, WaitMs);
    QCOMPARE(w.Rig->Sim()->AccessLevel(), 100);
    w.Click(u"BtnStartSequence"_s);
    QVERIFY(!w.Box()->isChecked());
  }

  // A pause that is no whole number of 0 ms or more stops the sequence where it is needed, with
  // " Value out of limits!" and the focus on it; a number to read outside 0..65535 sends no read and ends the
  // sequence as well.
  void inputsOutOfRange_data() {
    QTest::addColumn<QStringList>("pauses");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("focus");  // empty: the number
    QTest::addColumn<int>("sent");       // telegrams sent before it stopped
    QTest::addRow("cold start pause") << QStringList{u"x"_s} << u"3177"_s << u"edtPauseKaltstart"_s << 1;
    QTest::addRow("display pause negative") << QStringList{u"100"_s, u"-5"_s} << u"3177"_s
                                            << u"edtPauseDisplayTest"_s << 3;
    QTest::addRow("read pause") << QStringList{u"100"_s, u"100"_s, u"1.5"_s} << u"3177"_s << u"edtPauseK5"_s << 4;
    QTest::addRow("number 65536") << QStringList{} << u"65536"_s << QString() << 4;
  }
  void inputsOutOfRange() {
    QFETCH(QStringList, pauses);
    QFETCH(QString, number);
    QFETCH(QString, focus);
    QFETCH(int, sent);
    TSequenceWindow w;
    QVERIFY(w.OpenWith(number, pauses));
    w.Form->window()->activateWindow();
    w.Rig->Prompts.ExpectMessage(u" Value out of limits!"_s);
    w.Click(u"BtnStartSequence"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!w.Box()->isChecked(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    QTest::qWait(QuietMs);
    QCOMPARE(w.Sent().size(), sent);
    QVERIFY(!w.Sent().contains(Read));
    if (!focus.isEmpty()) QCOMPARE(w.Form->window()->focusWidget(), w.Form->Control(focus));
  }

  // Closing the window during a pause: nothing more goes out.
  void closeDuringAPause() {
    TSequenceWindow w;
    QVERIFY(w.OpenWith(QString::number(ReadNumber), {u"100"_s, u"100"_s, u"300"_s}));
    w.Click(u"BtnStartSequence"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w.Sequence().Log().size() >= 4, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    w.Sub->close();
    QTRY_VERIFY_WITH_TIMEOUT(w.Form.isNull(), WaitMs);
    const qsizetype requests = w.Rig->Sim()->Requests().size();
    QTest::qWait(2 * QuietMs);
    QList<QByteArray> after = w.Rig->Sim()->Requests().mid(requests);
    after.removeIf([](const QByteArray& t) { return t.size() > 1 && quint8(t[1]) == 0x41; });
    QVERIFY(after.isEmpty());
  }

  // "AccLevel100" alone sends the request 100 ms later; outside the sequence its challenge is not answered.
  void prodAlone() {
    TSequenceWindow w;
    QVERIFY(w.OpenWith(QString::number(ReadNumber), {}));
    w.Click(u"BtnProd"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w.Rig->Sim()->Requests().contains(Level100), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Service().Busy(), WaitMs);
    QTest::qWait(QuietMs);
    for (const QByteArray& t : w.Rig->Sim()->Requests()) QVERIFY(!t.startsWith(QByteArray::fromHex("0413")));
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
    QVERIFY(!w.Box()->isChecked());
  }
};

QTEST_MAIN(TestUknSequence)
#include "tst_ukn2xxsequence.moc"
