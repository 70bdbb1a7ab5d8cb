// The eBUS protocol's payloads: the CRC in front, how items are packed into
// runs (commands, page changes, the read and write limits, letters without
// a code, one device per run) and how a read answer is judged.

#include <QTest>
#include <memory>

#include "bus/protebus.h"

namespace {

// Items as "D0010" (read), "W0020=01" (write with value), with "@08" for the
// device of slave address 08 (its master address 5 below).
std::unique_ptr<TXChgBytes> Buffer(const QStringList& items) {
  auto b = std::make_unique<TXChgBytes>();
  for (QString item : items) {
    TBusAddrPtr link;
    const int at = item.indexOf(QLatin1Char('@'));
    if (at >= 0) {
      link = std::make_shared<TBusAddr>();
      link->Bytes[2] = quint8(item.mid(at + 1).toUInt(nullptr, 16));
      link->Bytes[1] = quint8(link->Bytes[2] - 5);
      item = item.left(at);
    }
    const char letter = item.at(0).toLatin1();
    const quint16 addr = quint16(item.mid(1, 4).toUInt(nullptr, 16));
    const quint8 value = item.size() > 6 ? quint8(item.mid(6).toUInt(nullptr, 16)) : 0;
    b->Add(letter, addr, value, link);
  }
  return b;
}

QByteArray Hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

QStringList Consecutive(char letter, int from, int count, bool values) {
  QStringList items;
  for (int i = 0; i < count; ++i) {
    QString item =
        QString(QLatin1Char(letter)) + QString::number(from + i, 16).rightJustified(4, QLatin1Char('0'));
    if (values) item += QLatin1Char('=') + QString::number(i + 1, 16).rightJustified(2, QLatin1Char('0'));
    items << item;
  }
  return items;
}

}  // namespace

class TestEBusProt : public QObject {
  Q_OBJECT

 private slots:
  void payloadCrc_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("crc");
    QTest::newRow("abc") << QByteArray("abc") << 0x77;
    QTest::newRow("empty") << QByteArray() << 0x00;
    QTest::newRow("123456789") << QByteArray("123456789") << 0xD9;
    QTest::newRow("D 10..12") << Hex("2110") << 0x70;
  }
  void payloadCrc() {
    QFETCH(QByteArray, payload);
    QFETCH(int, crc);
    TeBusProtocol prot;
    prot.Payload = payload;
    prot.AppendCrc();
    QCOMPARE(prot.Payload, char(crc) + payload);
    QCOMPARE(prot.PayloadLen, payload.size() + 1);
  }

  void packing_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("runIndex");  // RunIndex before packing
    QTest::addColumn<int>("last");      // last item to pack; -1: the buffer's last
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("runIndexAfter");
    QTest::addColumn<QList<int>>("runItems");

    QTest::newRow("D 10..12 in one command") << QStringList{"D0010", "D0011", "D0012"} << true << -1 << -1
                                             << Hex("2110") << 2 << QList<int>{0, 1, 2};
    QTest::newRow("R 0105, 0106 behind a page change")
        << QStringList{"R0105", "R0106"} << true << -1 << -1 << Hex("06011205") << 1 << QList<int>{0, 1};
    QTest::newRow("W 20=1, 21=2") << QStringList{"W0020=01", "W0021=02"} << false << -1 << -1
                                  << Hex("12200102") << 1 << QList<int>{0, 1};
    QTest::newRow("page change between items")
        << QStringList{"D0010", "R0105"} << true << -1 << -1 << Hex("011006010205") << 1 << QList<int>{0, 1};
    QTest::newRow("back to page 0") << QStringList{"R0105", "R0010"} << true << -1 << -1
                                    << Hex("0601020506000210") << 1 << QList<int>{0, 1};
    QTest::newRow("next address on the next page starts a command")
        << QStringList{"R01FF", "R0200"} << true << -1 << -1 << Hex("060102FF06020200") << 1
        << QList<int>{0, 1};
    QTest::newRow("address gap starts a command")
        << QStringList{"D0010", "D0012"} << true << -1 << -1 << Hex("01100112") << 1 << QList<int>{0, 1};
    QTest::newRow("another letter starts a command")
        << QStringList{"D0010", "R0011"} << true << -1 << -1 << Hex("01100211") << 1 << QList<int>{0, 1};
    QTest::newRow("read codes") << QStringList{"X0010", "G0020", "C0030"} << true << -1 << -1
                                << Hex("031004200530") << 2 << QList<int>{0, 1, 2};
    QTest::newRow("write codes") << QStringList{"S0010=01", "Y0020=02"} << false << -1 << -1
                                 << Hex("011001032002") << 1 << QList<int>{0, 1};
    QTest::newRow("write codes P and Z") << QStringList{"P0010=01", "Z0020=02"} << false << -1 << -1
                                         << Hex("041001062002") << 1 << QList<int>{0, 1};
    QTest::newRow("letters without a code passed over")
        << QStringList{"D0010", "H0020", "O0030", "D0011"} << true << -1 << -1 << Hex("1110") << 3
        << QList<int>{0, 3};
    QTest::newRow("write letter in a read passed over")
        << QStringList{"D0010", "W0011=05"} << true << -1 << -1 << Hex("0110") << 1 << QList<int>{0};
    QTest::newRow("only letters without a code")
        << QStringList{"H0010", "I0011"} << true << -1 << -1 << QByteArray() << 1 << QList<int>{};
    QTest::newRow("read limit, consecutive: 12 items")
        << Consecutive('D', 0, 20, false) << true << -1 << -1 << Hex("B100") << 11
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("read limit, second run")
        << Consecutive('D', 0, 20, false) << true << 11 << -1 << Hex("710C") << 19
        << QList<int>{12, 13, 14, 15, 16, 17, 18, 19};
    QTest::newRow("read limit, scattered: 5 items")
        << QStringList{"D0010", "D0020", "D0030", "D0040", "D0050", "D0060"} << true << -1 << -1
        << Hex("01100120013001400150") << 4 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("write limit, consecutive: 7 bytes")
        << Consecutive('W', 0x20, 10, true) << false << -1 << -1 << Hex("42200102030405") << 4
        << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("write limit, scattered: two commands")
        << QStringList{"W0020=01", "W0030=02", "W0040=03"} << false << -1 << -1 << Hex("022001023002") << 1
        << QList<int>{0, 1};
    QTest::newRow("write page change at the start") << QStringList{"W0120=05", "W0121=06"} << false << -1
                                                    << -1 << Hex("050112200506") << 1 << QList<int>{0, 1};
    QTest::newRow("write page change not behind a command")
        << QStringList{"W0020=01", "W0120=02"} << false << -1 << -1 << Hex("022001") << 0 << QList<int>{0};
    QTest::newRow("up to the last item")
        << QStringList{"D0010", "D0011", "D0012"} << true << -1 << 1 << Hex("1110") << 1 << QList<int>{0, 1};
    QTest::newRow("another device ends the run") << QStringList{"D0010@08", "D0011@08", "D0012@18"} << true
                                                 << -1 << -1 << Hex("1110") << 1 << QList<int>{0, 1};
    QTest::newRow("items without device are the default device")
        << QStringList{"D0010", "D0011@08"} << true << -1 << -1 << Hex("1110") << 1 << QList<int>{0, 1};
  }
  void packing() {
    QFETCH(QStringList, items);
    QFETCH(bool, read);
    QFETCH(int, runIndex);
    QFETCH(int, last);
    QFETCH(QByteArray, payload);
    QFETCH(int, runIndexAfter);
    QFETCH(QList<int>, runItems);

    auto b = Buffer(items);
    TeBusProtocol prot;
    prot.RunIndex = runIndex;
    if (last < 0) last = b->Count() - 1;
    if (read)
      prot.PackRead(*b, last);
    else
      prot.PackWrite(*b, last);
    QCOMPARE(prot.Payload.toHex(' '), payload.toHex(' '));
    QCOMPARE(prot.RunIndex, runIndexAfter);
    QCOMPARE(QList<int>(prot.RunItems().begin(), prot.RunItems().end()), runItems);
    if (!runItems.isEmpty()) {
      // The run goes to the device of its first item.
      const TBusAddr expected =
          b->Items(runItems.first())->Link ? *b->Items(runItems.first())->Link : TBusAddr();
      QVERIFY(prot.RunLink);
      QCOMPARE(prot.RunLink->Bytes[2], expected.Bytes[2]);
      QCOMPARE(prot.RunLink->Bytes[1], expected.Bytes[1]);
    }
    if (read) {
      // A read answer of the run always fits the library's answer buffer.
      QVERIFY(int(runItems.size()) + 1 <= TeBusProtocol::AnswerSize);
      QVERIFY(prot.Payload.size() < TeBusProtocol::ReadLimit);
    } else {
      QVERIFY(prot.Payload.size() <= TeBusProtocol::WriteLimit);
    }
  }

  void readAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("verdict");
    QTest::newRow("valid") << Hex("000B1621") << 3 << int(TeBusReadAnswer::Valid);
    QTest::newRow("one value short") << Hex("000B16") << 3 << int(TeBusReadAnswer::WrongLength);
    QTest::newRow("one value more") << Hex("000B162100") << 3 << int(TeBusReadAnswer::WrongLength);
    QTest::newRow("empty") << QByteArray() << 1 << int(TeBusReadAnswer::WrongLength);
    QTest::newRow("status not 0") << Hex("050B1621") << 3 << int(TeBusReadAnswer::BadStatus);
    QTest::newRow("status alone") << Hex("05") << 3 << int(TeBusReadAnswer::BadStatus);
  }
  void readAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(int, items);
    QFETCH(int, verdict);
    QCOMPARE(int(TeBusProtocol::CheckReadAnswer(reinterpret_cast<const quint8*>(answer.constData()),
                                                int(answer.size()), items)),
             verdict);
  }

  // A protocol that never connected sends nothing and says so.
  void offline() {
    TeBusProtocol prot;
    QVERIFY(!prot.IsOpen());
    QCOMPARE(prot.Name, QStringLiteral("eBus"));
    QCOMPARE(prot.GetStatusText(), QStringLiteral("eBus - Offline"));
    QCOMPARE(prot.GetPortName(), QString());
    QCOMPARE(prot.GetTimerText(), QStringLiteral("Timer nicht eingeplant !! (Action=0)"));
    auto b = Buffer({"D0010"});
    b->SetRange(0, 0);
    QVERIFY(b->Schedule(0));
    QVERIFY(!prot.Send(b.get()));
    QCOMPARE(prot.TelXchg('D', 0x10, b.get(), 0), -1);
    QCOMPARE(prot.TelXchg('D', 0x10, nullptr, 0), -1);
    QVERIFY(prot.Close());
  }

  // The start values of the settings.
  void settingsStartValues() {
    const TeBusSettings s;
    QCOMPARE(s.PCAddress, 0);
    QCOMPARE(s.RepeatCount, 3);
    QCOMPARE(s.AutoSyn, 0);
    QCOMPARE(s.StopCounter, 0);
    QCOMPARE(s.Port, 1);
    QCOMPARE(s.ConnectionType, 0);
  }
};

QTEST_MAIN(TestEBusProt)
#include "tst_ebusprot.moc"
