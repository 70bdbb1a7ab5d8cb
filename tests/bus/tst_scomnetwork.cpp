// The RAdi2 protocol in network mode: each item goes to the main window as a
// five-byte telegram (page-coded letter, blank, address byte, blank, value);
// a stand-in main window relays it to the simulated device's memory the way
// the remote end does and hands the first byte of the answer back.

#include <QLoggingCategory>
#include <QTest>
#include <functional>
#include <memory>

#include "bus/portmap.h"
#include "core/windowhandles.h"
#include "sim/radi2device.h"
#include "tests/bus/scomrig.h"

namespace {

// The main window with a remote RAdi2 device behind its link.
class TMainWindowStandIn : public QObject {
 public:
  TMainWindowStandIn(TSComRig& rig) : m_rig(rig) { MainWindowHandle = this; }
  ~TMainWindowStandIn() override { MainWindowHandle = nullptr; }

  QList<QByteArray> Telegrams;
  int Drop = 0;         // telegrams left unanswered
  bool AtOnce = false;  // answer inside the message instead of later

  bool event(QEvent* e) override {
    TWinMessage* m = AsWinMessage(e);
    if (!m) return QObject::event(e);
    if (m->Msg != WM_SEND_NET_TELEGRAM) return true;
    const QByteArray telegram = NetTelegram;
    Telegrams.append(telegram);
    if (Drop > 0) {
      --Drop;
      return true;
    }
    const quint8 answer = Remote(telegram);
    if (AtOnce)
      m_rig.Prot->ItemAnswered(answer);
    else
      QMetaObject::invokeMethod(
          this, [this, answer] { m_rig.Prot->ItemAnswered(answer); }, Qt::QueuedConnection);
    return true;
  }

 private:
  // What the remote end answers: the byte read, or the value written.
  quint8 Remote(const QByteArray& telegram) {
    char memoryLetter = 0;
    int address = 0;
    SimRadi2Memory& mem = m_rig.Memory();
    SimRadi2Device::Decode(telegram[0], quint8(telegram[2]), mem.XramPage(), &memoryLetter, &address);
    if (SimRadi2Device::IsWriteLetter(telegram[0])) {
      mem.Write(memoryLetter, address, quint8(telegram[4]));
      return quint8(telegram[4]);
    }
    return quint8(mem.Read(memoryLetter, address));
  }

  TSComRig& m_rig;
};

}  // namespace

class TestSComNetwork : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() { TPortMap::Clear(); }
  void cleanup() { TPortMap::Clear(); }

  void itemsOverTheLink_data() {
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("answered later") << false;
    QTest::newRow("answered inside the message") << true;
  }
  void itemsOverTheLink() {
    QFETCH(bool, atOnce);
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    TMainWindowStandIn mainWindow(rig);
    mainWindow.AtOnce = atOnce;
    rig.Prot->NetMode = true;
    rig.Memory().SetByte(SimRadi2Memory::Eeprom, 300, 0x61);

    auto b = SComBuffer(&rig.Wnd, {"R0001", "R012C", "W07FF=5E", "D0040"});
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(rig.Wnd.ItemIndexes(b.get()), (QList<qintptr>{0, 1, 2, 3}));
    QCOMPARE(mainWindow.Telegrams,
             (QList<QByteArray>{Bytes({'R', ' ', 0x01, ' ', 0x00}), Bytes({'T', ' ', 0x2C, ' ', 0x00}),
                                Bytes({'B', ' ', 0xFF, ' ', 0x5E}), Bytes({'D', ' ', 0x40, ' ', 0x00})}));
    QCOMPARE(b->Items(0)->Value, quint8(0x34));
    QCOMPARE(b->Items(1)->Value, quint8(0x61));
    QCOMPARE(int(b->Items(1)->Addr), 300);
    QCOMPARE(rig.Memory().Read('R', 2047), 0x5E);
    QVERIFY(log.Contains(QStringLiteral("Tx= T ,")));
    QCOMPARE(rig.Sim().ReceivedBytes(), QByteArray());  // nothing on the serial line
  }

  // An answer that never comes: the telegram is sent again after 2000 ms,
  // five times at most, then the buffer fails.
  void lostAnswers_data() {
    QTest::addColumn<int>("drop");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("telegrams");
    QTest::newRow("one answer lost") << 1 << QStringList{"DONE"} << 2;
    QTest::newRow("every answer lost") << 100 << QStringList{"FAILED"} << 6;
  }
  void lostAnswers() {
    QFETCH(int, drop);
    QFETCH(QStringList, messages);
    QFETCH(int, telegrams);
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TMainWindowStandIn mainWindow(rig);
    mainWindow.Drop = drop;
    rig.Prot->NetMode = true;
    auto b = SComBuffer(&rig.Wnd, {"R0000"});
    QVERIFY(rig.Run(b.get(), 20000));
    QCOMPARE(rig.Wnd.Names(b.get()), messages);
    QCOMPARE(mainWindow.Telegrams.size(), telegrams);
    QTest::qWait(2200);  // nothing is sent after the end
    QCOMPARE(mainWindow.Telegrams.size(), telegrams);
  }
};

QTEST_MAIN(TestSComNetwork)
#include "tst_scomnetwork.moc"
