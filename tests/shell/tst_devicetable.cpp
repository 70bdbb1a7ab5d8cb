// The device table: indexes 0..20 only, at most 20 devices, an entry owns
// its device description, texts cut to what an entry keeps.
#include <QTest>

#include "core/busdevice.h"
#include "shell/devicetable.h"

using namespace Qt::StringLiterals;

class TestDeviceTable : public QObject {
  Q_OBJECT

 private slots:
  void indexes_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::newRow("scratch entry") << 0 << true;
    QTest::newRow("first device") << 1 << true;
    QTest::newRow("last") << 20 << true;
    QTest::newRow("one past the end") << 21 << false;
    QTest::newRow("negative") << -1 << false;
  }
  void indexes() {
    QFETCH(int, index);
    QFETCH(bool, valid);
    TDeviceTable table;
    QCOMPARE(table.Entry(index) != nullptr, valid);
    QCOMPARE(table.SelectDevice(index), valid);
    QCOMPARE(table.CurrentDevice(), valid ? index : 0);
  }

  // Twenty devices fit; the twenty-first is refused and changes nothing.
  void addStopsAtTwenty() {
    TDeviceTable table;
    for (int i = 1; i <= 20; ++i) QCOMPARE(table.AddDevice(), i);
    QCOMPARE(table.AddDevice(), -1);
    QCOMPARE(table.DeviceCount(), 20);
    QCOMPARE(table.CurrentDevice(), 20);
    table.Reset();
    QCOMPARE(table.DeviceCount(), 0);
    QCOMPARE(table.CurrentDevice(), 0);
    QCOMPARE(table.AddDevice(), 1);
  }

  // Clearing an entry (or the table) releases its description.
  void entryOwnsItsDescription() {
    TDeviceTable table;
    std::weak_ptr<TBusDevice> watch;
    {
      auto device = TBusDevice::Create(u"Test"_s, u"0001AA461A"_s);
      watch = device;
      table.Entry(3)->BusDevice = device;
    }
    QVERIFY(!watch.expired());
    table.Reset();
    QVERIFY(watch.expired());

    auto device = TBusDevice::Create(u"Test"_s, u"0001AA461A"_s);
    watch = device;
    table.Entry(0)->BusDevice = std::move(device);
    table.Entry(0)->Clear();
    QVERIFY(watch.expired());
  }

  void textsAreCut() {
    TDeviceEntry entry;
    entry.Name = QString(300, u'n');
    entry.TypeName = u"YJ715_EC_LONGER"_s;
    entry.TypeName2 = QString(20, u't');
    entry.Limit();
    QCOMPARE(entry.Name.size(), 255);
    QCOMPARE(entry.TypeName, u"YJ715_EC_LON"_s);
    QCOMPARE(entry.TypeName2.size(), 12);
  }
};

QTEST_MAIN(TestDeviceTable)
#include "tst_devicetable.moc"
