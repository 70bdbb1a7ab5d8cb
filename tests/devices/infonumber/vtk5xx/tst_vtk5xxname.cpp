// The VTK 5xx window's customer-name write end to end against the simulated VTK 560: K10_0 names the block's
// size, telegram size and level; the protected sequence (identity, mode query, the access dialog when the
// level is too low, programming mode on) runs the K10_1 pieces as its write step and switches programming
// mode off once. Pieces the device takes only in part go on from where it stopped; a refused header, a
// refused, short or never-taken piece end with the message, programming mode off and no job left.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "devices/infonumber/core/vtkrows.h"
#include "devices/infonumber/vtk5xx/vtk5xxname.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

struct TNameWindow : TVtk5xxWindow {
  void Click(const QString& name) {
    if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
  }
  QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(Form->Control(u"EdtKdName"_s)); }
  bool Settled() {
    return QTest::qWaitFor([&] { return !Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0; }, WaitMs);
  }
  // Writes name; the write's result once everything settled (ends: WriteFinished signals to wait for).
  bool Write(const QString& name, QSignalSpy& finished, int ends = 1) {
    Edit()->setText(name);
    Click(u"BtnKDNameWrite"_s);
    return QTest::qWaitFor([&] { return finished.size() >= ends; }, WaitMs) && Settled();
  }
  QList<QByteArray> Sent(qsizetype from, quint8 service) const {
    QList<QByteArray> out;
    for (const QByteArray& t : Requests().mid(from))
      if (CComService(t) == service) out << t;
    return out;
  }
  // The write leg as the device heard it after request from, one name a telegram; the value polls between are left
  // out (identity reads are named by their step).
  QStringList Leg(qsizetype from) const {
    const QList<QList<quint16>> steps = VtkIdentitySteps();
    QStringList out;
    for (const QByteArray& t : Requests().mid(from)) {
      const quint8 service = CComService(t);
      if (service == 0xA0) out << u"K10_0"_s;
      else if (service == 0xA1) out << u"K10_1 %1"_s.arg(quint8(t.at(5)));
      else if (t == CComGetMode()) out << u"GetMode"_s;
      else if (CComIsProgMode(t, true)) out << u"on"_s;
      else if (CComIsProgMode(t, false)) out << u"off"_s;
      else if (service == 0x12) out << u"access"_s;
      else if (service == 0x13) out << u"response"_s;
      else
        for (qsizetype i = 0; i < steps.size(); ++i)
          if (t == CComRead(steps[i])) out << u"identity %1"_s.arg(i + 1);
    }
    return out;
  }
};

// The block bytes of a name in the simulated 20-byte block.
QByteArray Block(const QByteArray& name) {
  QByteArray b = name + QByteArray(20 - name.size(), '\0');
  for (int i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

}  // namespace

class TestVtk5xxName : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    SetUpInfoWindowTests();
    TVtk5xxName::ReadDelayMs = 10;
    TVtk5xxName::WriteHeaderDelayMs = 10;
  }

  // "Halle 3" written at the header's level 10: with that level at once, without it after the access dialog
  // and the grant (the header and the mode query again); the whole leg in the order the device heard it; the
  // pieces 8, 8, 4; programming mode off once; the read shows the name again.
  void write_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QStringList>("leg");
    const QStringList gate = {u"K10_0"_s, u"identity 1"_s, u"identity 2"_s, u"identity 3"_s, u"GetMode"_s};
    const QStringList write = {u"on"_s, u"K10_1 0"_s, u"K10_1 8"_s, u"K10_1 16"_s, u"off"_s};
    QTest::addRow("level 10") << 10 << 0 << gate + write;
    // The dialog asks the level once more before the access request; the grant runs the job again.
    QTest::addRow("level 0, access dialog") << 0 << 1 << gate + QStringList{u"GetMode"_s, u"access"_s} + gate + write;
  }
  void write() {
    QFETCH(int, level);
    QFETCH(int, dialogs);
    QFETCH(QStringList, leg);
    TNameWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(level);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    QSignalSpy finished(&w.Window()->CustomerName(), &TVtk5xxName::WriteFinished);
    const qsizetype from = w.Requests().size();
    QVERIFY(w.Write(u"Halle 3"_s, finished, dialogs + 1));
    QCOMPARE(finished.last().first().toBool(), true);
    QCOMPARE(w.Leg(from), leg);
    QCOMPARE(seen.Dialogs, dialogs);
    QCOMPARE(w.Sent(from, 0xA0).size(), 1 + dialogs);
    QCOMPARE(w.Sent(from, 0xA0).first(), Crc(QByteArray::fromHex("04A00005")));
    QCOMPARE(w.Requests().mid(from).count(CComGetMode()), 1 + 2 * dialogs);
    QCOMPARE(w.Requests().mid(from).count(CComProgMode(true)), 1);
    QCOMPARE(w.Requests().mid(from).count(CComProgMode(false)), 1);
    const QList<QByteArray> pieces = w.Sent(from, 0xA1);
    QCOMPARE(pieces.size(), 3);
    QCOMPARE(pieces[0], CComBlockWrite(5, 0, Block("Halle 3").left(8)));
    QCOMPARE(pieces[2], CComBlockWrite(5, 16, Block("Halle 3").mid(16)));
    QCOMPARE(w.Rig->Sim()->DataBlock(5), Block("Halle 3"));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());

    w.Edit()->clear();
    QSignalSpy read(&w.Window()->CustomerName(), &TVtk5xxName::ReadFinished);
    w.Click(u"BtnKDNameRead"_s);
    QVERIFY(read.wait(WaitMs));
    QCOMPARE(w.Edit()->text(), u"Halle 3"_s);
  }

  // A 5-character name in a device's 8-byte block goes in one piece as characters 2, 1, 4, 3, a zero, 5 and two
  // zeros; the read gives the name back without the zeros.
  void nameInEightByteBlock() {
    TNameWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(10);
    w.Rig->Sim()->SetDataBlock(5, QByteArray(8, 'x'), 8, 0, 10);
    QSignalSpy finished(&w.Window()->CustomerName(), &TVtk5xxName::WriteFinished);
    const qsizetype from = w.Requests().size();
    QVERIFY(w.Write(u"Abcde"_s, finished));
    QCOMPARE(finished.first().first().toBool(), true);
    const QByteArray sent = QByteArray("bAdc\0e\0\0", 8);
    QCOMPARE(w.Sent(from, 0xA1), QList<QByteArray>{CComBlockWrite(5, 0, sent)});
    QCOMPARE(w.Rig->Sim()->DataBlock(5), sent);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());

    w.Edit()->clear();
    QSignalSpy read(&w.Window()->CustomerName(), &TVtk5xxName::ReadFinished);
    w.Click(u"BtnKDNameRead"_s);
    QVERIFY(read.wait(WaitMs));
    QCOMPARE(w.Edit()->text(), u"Abcde"_s);
  }

  // Failures: the message, programming mode off once the sequence switched it on, no job left; a device
  // taking fewer bytes goes on from where it stopped.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("offs");      // programming mode off telegrams
    QTest::addColumn<QByteArray>("block");
    QTest::addRow("header refused") << u"nak@04A00005"_s << u"Error K10.0"_s << 0 << Block("Kessel 1");
    // The header's reply without its last two data bytes (the level and the mode byte).
    QTest::addRow("header short") << u"short=2@04A00005"_s << u"Error K10.0"_s << 0 << Block("Kessel 1");
    QTest::addRow("piece refused") << u"nak@0FA10005"_s << u"Error during data transfer!"_s << 1
                                   << Block("Kessel 1");
    // The device took the piece; its answer lost a byte.
    QTest::addRow("piece answered short") << u"short@0FA10005"_s << u"Error during data transfer!"_s << 1
                                          << Block("Halle 3");
    QTest::addRow("fewer bytes taken") << u"accept=5:3@0FA10005"_s << QString() << 1 << Block("Halle 3");
    QTest::addRow("none taken") << u"accept=0:5@0FA1000500"_s << u"Error during data transfer!"_s << 1 << Block("Kessel 1");
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, offs);
    QFETCH(QByteArray, block);
    TNameWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(10);
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    if (!message.isEmpty()) w.Rig->Prompts.ExpectMessage(message);
    QSignalSpy finished(&w.Window()->CustomerName(), &TVtk5xxName::WriteFinished);
    const qsizetype from = w.Requests().size();
    QVERIFY(w.Write(u"Halle 3"_s, finished));
    QCOMPARE(finished.first().first().toBool(), message.isEmpty());
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Requests().mid(from).count(CComProgMode(false)), offs);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Rig->Sim()->DataBlock(5), block);
    QVERIFY(!w.Window()->CustomerName().Writing());
    QCOMPARE(w.Form->Core().State(infojob::DeviceName), TInfoJobState::Idle);
    QCOMPARE(w.Form->Core().Buffer(w.Role(vtk5xxrole::NameBlock))->State, xsIdle);
    if (offs == 0) QVERIFY(!w.Requests().mid(from).contains(CComGetMode()));
  }

  // Closing the window while the pieces go: nothing more of the name is sent, programming mode goes off once,
  // nothing is shown.
  void closedMidWrite() {
    TNameWindow w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(10);
    // The device takes one byte a piece: the pieces go slowly.
    QVERIFY(w.Rig->Sim()->InjectFault(u"accept=1:40@0FA10005"_s));
    const qsizetype from = w.Requests().size();
    w.Edit()->setText(u"Halle 3"_s);
    w.Click(u"BtnKDNameWrite"_s);
    QVERIFY(QTest::qWaitFor([&] { return w.Sent(from, 0xA1).size() >= 2; }, WaitMs));
    QVERIFY(w.Rig->Sim()->ProgrammingMode());
    w.Sub->close();
    QVERIFY(QTest::qWaitFor([&] { return w.Form.isNull(); }, WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!w.Rig->Sim()->ProgrammingMode(), WaitMs);
    QCOMPARE(w.Requests().mid(from).count(CComProgMode(false)), 1);
    QCOMPARE(w.Requests().last(), CComProgMode(false));
    const qsizetype sent = w.Requests().size();
    QTest::qWait(QuietMs);
    QCOMPARE(w.Requests().size(), sent);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A character without a Windows-1252 byte is named and nothing is sent.
  void unmappableCharacter() {
    TNameWindow w;
    QVERIFY(w.Ready());
    w.Rig->Prompts.ExpectMessage(u"Incorrect symbol : \u0416"_s);
    const qsizetype from = w.Requests().size();
    w.Edit()->setText(u"A\u0416"_s);
    w.Click(u"BtnKDNameWrite"_s);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QTest::qWait(QuietMs);
    QVERIFY(w.Sent(from, 0xA0).isEmpty());
    QVERIFY(w.Sent(from, 0xA1).isEmpty());
  }
};

QTEST_MAIN(TestVtk5xxName)
#include "tst_vtk5xxname.moc"
