// Exchange buffers: the item list, scheduling, ranges, sorting, the getters
// with their range message, and the copies into memory images.
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <map>

#include "core/ticks.h"
#include "core/xchgbyte.h"
#include "tests/support/scriptedprompts.h"

Q_DECLARE_METATYPE(TXChgState)

namespace {

// Fills a buffer from a compact description: blank-separated tokens
// "<letter><address>[@<slave>]", e.g. "W5@8 R7 r3@10". Each item's Value is
// its token number, so the order after sorting can be read back. Every linked
// token gets its own address record, so that sorting must compare the slave
// byte and not the record's identity.
void fill(TXChgBytes& buffer, const QString& items) {
  const QStringList tokens = items.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (int i = 0; i < tokens.size(); ++i) {
    const QString& t = tokens[i];
    const int at = t.indexOf(QLatin1Char('@'));
    const quint16 addr = quint16(t.mid(1, at < 0 ? -1 : at - 1).toUInt());
    TBusAddrPtr link;
    if (at >= 0) {
      link = std::make_shared<TBusAddr>();
      link->Bytes[2] = quint8(t.mid(at + 1).toUInt());
    }
    buffer.Add(t.at(0).toLatin1(), addr, quint8(i), link);
  }
}

// The token numbers of the items, in buffer order.
QList<int> order(const TXChgBytes& buffer) {
  QList<int> result;
  for (int i = 0; i < buffer.Count(); ++i) result.append(buffer.Items(i)->Value);
  return result;
}

// The sorting rule exactly as written down for the program, kept naive on
// purpose: for each letter of the order the matching items are appended, and
// then the whole temporary list gets count + 1 full bubble passes.
std::vector<TXChgByte*> literalSort(const TXChgBytes& buffer) {
  std::vector<TXChgByte*> tmp;
  for (const char* letter = XChgCmdOrder; *letter; ++letter) {
    for (int i = 0; i < buffer.Count(); ++i) {
      if (buffer.Items(i)->Cmd == *letter) tmp.push_back(buffer.Items(i));
    }
    for (size_t pass = 0; pass <= tmp.size(); ++pass) {
      for (size_t j = 1; j < tmp.size(); ++j) {
        TXChgByte* item = tmp[j];
        TXChgByte* pred = tmp[j - 1];
        bool exchange = item->Cmd == pred->Cmd && item->Addr < pred->Addr;
        if (exchange && item->Link) exchange = pred->Link && pred->Link->Bytes[2] == item->Link->Bytes[2];
        if (exchange) std::swap(tmp[j], tmp[j - 1]);
      }
    }
  }
  return tmp;
}

}  // namespace

class TestXChgByte : public QObject {
  Q_OBJECT
 private slots:
  // --- the item list ---
  void newBufferIsEmptyAndIdle() {
    QObject owner;
    TXChgBytes buffer(&owner);
    QCOMPARE(buffer.Owner.data(), &owner);
    QVERIFY(buffer.Wnd.isNull());
    QCOMPARE(buffer.State, xsIdle);
    QCOMPARE(buffer.Next, nullptr);
    QCOMPARE(buffer.Count(), 0);
    QVERIFY(!buffer.IsRaw);
    QCOMPARE(buffer.MsgId, quint16(0));
    QVERIFY(buffer.parent() == nullptr);  // the owner frees its buffers itself
  }

  void listOperationsOwnTheItems() {
    auto link = std::make_shared<TBusAddr>();
    QCOMPARE(int(link->Bytes[1]), 3);
    QCOMPARE(int(link->Bytes[2]), 8);
    {
      TXChgBytes buffer;
      QCOMPARE(buffer.Add(TXChgByte::Create('R', 0x1234, 0x56, link)), 0);
      QCOMPARE(buffer.Add('W', 7, 9, link), 1);
      QCOMPARE(buffer.Add(std::unique_ptr<TXChgByte>()), -1);
      QCOMPARE(buffer.Add('D', 1), 2);
      QCOMPARE(buffer.Count(), 3);
      QCOMPARE(link.use_count(), 3L);  // items co-own the record

      TXChgByte* first = buffer[0];
      QCOMPARE(first->Cmd, 'R');
      QCOMPARE(first->Addr, quint16(0x1234));
      QCOMPARE(first->Value, quint8(0x56));
      QCOMPARE(first->Link, link);
      QCOMPARE(buffer.Items(2)->Link, nullptr);
      QCOMPARE(buffer.Items(3), nullptr);
      QCOMPARE(buffer.Items(-1), nullptr);

      QVERIFY(buffer.Delete(0));
      QVERIFY(!buffer.Delete(2));
      QCOMPARE(buffer.Count(), 2);
      QCOMPARE(buffer.GetCmd(0), 'W');
      QCOMPARE(link.use_count(), 2L);

      buffer.Clear();
      QCOMPARE(buffer.Count(), 0);
      QCOMPARE(link.use_count(), 1L);
      buffer.Add('R', 0, 0, link);
    }
    QCOMPARE(link.use_count(), 1L);  // a freed buffer releases its items
  }

  // --- Schedule and Cancel ---
  void schedule_data() {
    QTest::addColumn<QString>("items");
    QTest::addColumn<TXChgState>("state");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("isRead");
    QTest::newRow("empty") << "" << xsIdle << false << false;
    QTest::newRow("queued") << "R1" << xsQueued << false << false;
    QTest::newRow("busy") << "R1" << xsBusy << false << false;
    for (const char* read : {"R", "D", "X", "G", "C", "r", "d", "x", "g", "c"}) {
      QTest::addRow("read %s", read) << QString::fromLatin1(read) + "1 W2" << xsIdle << true << true;
    }
    for (const char* write : {"W", "S", "Y", "P", "H", "I", ":", "O", "w"}) {
      QTest::addRow("write %s", write) << QString::fromLatin1(write) + "1 R2" << xsIdle << true << false;
    }
  }
  void schedule() {
    QFETCH(QString, items);
    QFETCH(TXChgState, state);
    QFETCH(bool, accepted);
    QFETCH(bool, isRead);
    TXChgBytes buffer;
    fill(buffer, items);
    buffer.State = state;
    buffer.DueTick = -5;
    const qint64 before = TickCount();
    QCOMPARE(buffer.Schedule(500), accepted);
    const qint64 after = TickCount();
    QCOMPARE(buffer.IsRead, isRead);
    QCOMPARE(buffer.State, state);
    if (accepted) {
      QVERIFY(buffer.DueTick >= before + 500 && buffer.DueTick <= after + 500);
    } else {
      QCOMPARE(buffer.DueTick, qint64(-5));
    }
    buffer.State = xsIdle;  // nothing to unlink
  }

  void scheduleWithoutDelayIsDueAtOnce_data() {
    QTest::addColumn<qint64>("delay");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-100000);
  }
  void scheduleWithoutDelayIsDueAtOnce() {
    QFETCH(qint64, delay);
    TXChgBytes buffer;
    buffer.Add('R', 1);
    const qint64 before = TickCount();
    QVERIFY(buffer.Schedule(delay));
    QVERIFY(buffer.DueTick >= before && buffer.DueTick <= TickCount());
  }

  void cancel_data() {
    QTest::addColumn<TXChgState>("state");
    QTest::addColumn<bool>("answer");
    QTest::newRow("idle") << xsIdle << false;
    QTest::newRow("queued") << xsQueued << true;
    QTest::newRow("busy") << xsBusy << true;
  }
  void cancel() {
    QFETCH(TXChgState, state);
    QFETCH(bool, answer);
    TXChgBytes buffer;
    buffer.State = state;
    QCOMPARE(buffer.Cancel(), answer);
    QCOMPARE(buffer.State, xsIdle);
  }

  // --- ranges ---
  void setRange_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<int>("lastIndex");
    QTest::newRow("all") << 5 << 0 << 0 << 0 << 4;
    QTest::newRow("last above count") << 5 << 3 << 9 << 2 << 4;
    QTest::newRow("inner") << 5 << 2 << 4 << 1 << 3;
    QTest::newRow("negative first") << 5 << -7 << 2 << 0 << 1;
    QTest::newRow("negative last") << 5 << 2 << -1 << 1 << 4;
    QTest::newRow("resume after last item is empty") << 5 << 6 << 0 << 5 << 4;
    QTest::newRow("empty buffer") << 0 << 0 << 0 << 0 << -1;
  }
  void setRange() {
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, firstIndex);
    QFETCH(int, lastIndex);
    TXChgBytes buffer;
    for (int i = 0; i < count; ++i) buffer.Add('R', quint16(i));
    buffer.SetRange(first, last);
    QCOMPARE(buffer.FirstIndex, firstIndex);
    QCOMPARE(buffer.LastIndex, lastIndex);
  }

  void addRange_data() {
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("addresses");
    QTest::newRow("to below from adds nothing") << 3 << 10 << 9 << QList<int>{0, 1, 2};
    QTest::newRow("one address") << 0 << 7 << 7 << QList<int>{7};
    QTest::newRow("appends after existing") << 2 << 10 << 12 << QList<int>{0, 1, 10, 11, 12};
    QTest::newRow("ends at the top address") << 0 << 65533 << 65535 << QList<int>{65533, 65534, 65535};
  }
  void addRange() {
    QFETCH(int, existing);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, addresses);
    auto link = std::make_shared<TBusAddr>();
    TXChgBytes buffer;
    for (int i = 0; i < existing; ++i) buffer.Add('D', quint16(i), 0x55);
    buffer.SetRange(2, 2);
    buffer.AddRange('R', quint16(from), quint16(to), link);
    QCOMPARE(buffer.Count(), addresses.size());
    QCOMPARE(buffer.FirstIndex, 0);
    QCOMPARE(buffer.LastIndex, int(addresses.size()) - 1);
    for (int i = 0; i < buffer.Count(); ++i) {
      QCOMPARE(buffer.GetAddr(i), addresses[i]);
      if (i >= existing) {
        QCOMPARE(buffer.GetCmd(i), 'R');
        QCOMPARE(buffer.GetValue(i), 0);
        QCOMPARE(buffer.Items(i)->Link, link);
      }
    }
  }

  // --- sorting ---
  void sortItems_data() {
    QTest::addColumn<QString>("items");
    QTest::addColumn<QList<int>>("expected");  // token numbers in the resulting order
    QTest::newRow("letters, then address; equal addresses keep their order")
        << "W5@8 R7@8 R3@8 D1@8 R3@8" << QList<int>{2, 4, 1, 3, 0};
    QTest::newRow("another slave is a barrier") << "R9@8 R4@8 R1@10" << QList<int>{1, 0, 2};
    QTest::newRow("letters outside the order are dropped") << "H1 R2 I3 r0 O4 :5 x6 P7" << QList<int>{1, 7};
    QTest::newRow("full letter order")
        << "P0 Y0 S0 W0 G0 C0 X0 D0 R0" << QList<int>{8, 7, 6, 5, 4, 3, 2, 1, 0};
    QTest::newRow("unlinked items by address") << "R30 R20 R10 R20" << QList<int>{2, 1, 3, 0};
    QTest::newRow("unlinked item passes a linked one") << "R9@8 R2" << QList<int>{1, 0};
    QTest::newRow("linked item stops at an unlinked one") << "R9 R2@8" << QList<int>{0, 1};
    QTest::newRow("slaves interleaved stay in place") << "R5@8 R4@10 R3@8" << QList<int>{0, 1, 2};
    QTest::newRow("unlinked item passes several slaves") << "R5@10 R7@8 R2" << QList<int>{2, 0, 1};
    QTest::newRow("unlinked item at the front holds linked ones back")
        << "R9 R5@10 R7@8" << QList<int>{0, 1, 2};
    QTest::newRow("unsigned addresses") << "R65535 R0 R32768" << QList<int>{1, 2, 0};
    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("only dropped letters") << "H1 I2" << QList<int>{};
  }
  void sortItems() {
    QFETCH(QString, items);
    QFETCH(QList<int>, expected);
    TXChgBytes buffer;
    fill(buffer, items);
    buffer.SetRange(2, 3);
    const int firstIndex = buffer.FirstIndex;
    const int lastIndex = buffer.LastIndex;
    buffer.SortItems();
    QCOMPARE(order(buffer), expected);
    QCOMPARE(buffer.FirstIndex, firstIndex);  // the range is left alone, even past dropped items
    QCOMPARE(buffer.LastIndex, lastIndex);
  }

  void sortItemsMatchesTheLiteralRule_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("maxItems");
    QTest::addColumn<int>("addressSpread");
    for (quint32 seed = 1; seed <= 40; ++seed) {
      QTest::addRow("seed %u small", seed) << seed << 24 << 6;
    }
    for (quint32 seed = 101; seed <= 108; ++seed) {
      QTest::addRow("seed %u large", seed) << seed << 300 << 40;
    }
    for (quint32 seed = 201; seed <= 204; ++seed) {
      QTest::addRow("seed %u wide addresses", seed) << seed << 300 << 65536;
    }
  }
  void sortItemsMatchesTheLiteralRule() {
    QFETCH(quint32, seed);
    QFETCH(int, maxItems);
    QFETCH(int, addressSpread);
    QRandomGenerator random(seed);
    // Two shared records per slave, so that sharing and copies both occur.
    std::map<int, std::vector<TBusAddrPtr>> records;
    for (int slave : {8, 10}) {
      for (int k = 0; k < 2; ++k) {
        records[slave].push_back(std::make_shared<TBusAddr>());
        records[slave].back()->Bytes[2] = quint8(slave);
      }
    }
    // Repeat each letter so that most items share a few letters.
    static const char letters[] = "RRRRRRDDDXWWWWSCGYPHIrx:";
    for (int round = 0; round < 20; ++round) {
      TXChgBytes buffer;
      // Per buffer one of: all unlinked, all one slave, or mixed.
      const int linkMode = int(random.bounded(3));
      const int count = int(random.bounded(maxItems + 1));
      for (int i = 0; i < count; ++i) {
        TBusAddrPtr link;
        if (linkMode == 1) link = records[8][random.bounded(2)];
        if (linkMode == 2) {
          const int pick = int(random.bounded(3));
          if (pick > 0) link = records[pick == 1 ? 8 : 10][random.bounded(2)];
        }
        buffer.Add(letters[random.bounded(int(sizeof letters) - 1)], quint16(random.bounded(addressSpread)),
                   quint8(i), link);
      }
      const std::vector<TXChgByte*> expected = literalSort(buffer);
      buffer.SortItems();
      QCOMPARE(size_t(buffer.Count()), expected.size());
      for (int i = 0; i < buffer.Count(); ++i) {
        if (buffer.Items(i) != expected[size_t(i)]) {
          QFAIL(qPrintable(QStringLiteral("round %1, position %2 differs").arg(round).arg(i)));
        }
      }
    }
  }

  // --- getters and the range message ---
  void getters_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("report");
    QTest::addColumn<int>("addr");
    QTest::addColumn<int>("value");
    QTest::addColumn<char>("cmd");
    QTest::newRow("first") << 0 << true << 0x0102 << 0xFE << 'W';
    QTest::newRow("last") << 1 << false << 65535 << 0 << 'x';
    QTest::newRow("-1 quiet") << -1 << false << -1 << -1 << ' ';
    QTest::newRow("count quiet") << 2 << false << -1 << -1 << ' ';
    QTest::newRow("-1 reported") << -1 << true << -1 << -1 << ' ';
    QTest::newRow("count reported") << 2 << true << -1 << -1 << ' ';
  }
  void getters() {
    QFETCH(int, index);
    QFETCH(bool, report);
    QFETCH(int, addr);
    QFETCH(int, value);
    QFETCH(char, cmd);
    TXChgBytes buffer;
    buffer.Add('W', 0x0102, 0xFE);
    buffer.Add('x', 65535, 0);
    ScriptedPrompts prompts;
    const bool outside = addr < 0;
    if (outside && report) {
      const QString text =
          QStringLiteral("Property \"XChgBytes[..]\": index=%1 is out of range !").arg(index);
      prompts.ExpectMessage(text).ExpectMessage(text).ExpectMessage(text);
    }
    QCOMPARE(buffer.GetAddr(index, report), addr);
    QCOMPARE(buffer.GetValue(index, report), value);
    QCOMPARE(buffer.GetCmd(index, report), cmd);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Shown().size(), outside && report ? 3 : 0);
  }

  void xchgBytesAlwaysReports_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("count") << 3;
    QTest::newRow("-1") << -1;
    QTest::newRow("far") << 100000;
  }
  void xchgBytesAlwaysReports() {
    QFETCH(int, index);
    TXChgBytes buffer;
    buffer.AddRange('R', 0, 2);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(
        QStringLiteral("Property \"XChgBytes[..]\": index=%1 is out of range !").arg(index));
    QCOMPARE(buffer.XChgBytes(index), nullptr);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(buffer.XChgBytes(2), buffer.Items(2));  // in range: no message
    QCOMPARE(prompts.Shown().size(), 1);
  }

  // --- copies into images ---
  void copyToPage() {
    TXChgBytes buffer;
    buffer.Add('D', 0x0005, 0x11);
    buffer.Add('S', 0x01FF, 0x22);
    buffer.Add('x', 0xFF00, 0x33);
    std::array<quint8, 256> page{};
    page.fill(0xEE);
    buffer.CopyToPage(page);
    QCOMPARE(page[0x05], quint8(0x11));
    QCOMPARE(page[0xFF], quint8(0x22));
    QCOMPARE(page[0x00], quint8(0x33));
    QCOMPARE(page[0x01], quint8(0xEE));
  }

  void copyToImage_data() {
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QList<int>>("written");  // addresses holding their item's token number
    QTest::addColumn<int>("skipped");         // address named by the message, -1 none
    QTest::newRow("R and W only") << "R1 W2 D3 X4 r5 w6 G7" << 16 << true << true << QList<int>{1, 2} << -1;
    QTest::newRow("top of image") << "R15 W0" << 16 << true << true << QList<int>{15, 0} << -1;
    QTest::newRow("outside skipped and reported")
        << "R3 W16 R65535 W4" << 16 << true << false << QList<int>{3, 4} << 16;
    QTest::newRow("outside skipped quietly") << "W20 R2" << 16 << false << false << QList<int>{2} << -1;
    QTest::newRow("outside ignored for other letters")
        << "D40 R1" << 16 << true << true << QList<int>{1} << -1;
    QTest::newRow("empty image") << "R0" << 0 << true << false << QList<int>{} << 0;
  }
  void copyToImage() {
    QFETCH(QString, items);
    QFETCH(int, imageSize);
    QFETCH(bool, report);
    QFETCH(bool, answer);
    QFETCH(QList<int>, written);
    QFETCH(int, skipped);
    TXChgBytes buffer;
    fill(buffer, QStringLiteral("Z0 ") + items);  // token 0 is dropped from every copy: numbers start at 1
    QByteArray image(imageSize, char(0xEE));
    ScriptedPrompts prompts;
    if (skipped >= 0) {
      prompts.ExpectMessage(QStringLiteral("index=%1 is out of range !").arg(skipped));
    }
    QCOMPARE(buffer.CopyToImage(image, report), answer);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Shown().size(), skipped >= 0 ? 1 : 0);
    QCOMPARE(image.size(), imageSize);
    for (int addr = 0; addr < imageSize; ++addr) {
      int expected = 0xEE;
      for (int i = 1; i < buffer.Count(); ++i) {
        if (written.contains(addr) && buffer.GetAddr(i) == addr) expected = buffer.GetValue(i);
      }
      QCOMPARE(int(quint8(image[addr])), expected);
    }
  }

  // --- the two telegram buffers ---
  void initRawPreparesOneItem() {
    QObject window;
    TXChgBytes_CCom buffer(&window);
    QCOMPARE(buffer.ReplyKind, 0);
    buffer.Add('W', 5, 5);
    buffer.InitRaw(&window);
    TXChgBytes_CCom::InitRaw(&buffer, &window);  // again: still one item
    QCOMPARE(buffer.Wnd.data(), &window);
    QVERIFY(buffer.IsRaw);
    QCOMPARE(buffer.ReplyKind, 9);
    QCOMPARE(buffer.Count(), 1);
    QCOMPARE(buffer.GetCmd(0), 'R');
    QCOMPARE(buffer.GetAddr(0), 0);
    QCOMPARE(buffer.GetValue(0), 0);
    QCOMPARE(buffer.Items(0)->Link, nullptr);
    QVERIFY(buffer.Request.isEmpty() && buffer.Reply.isEmpty());
    QVERIFY(buffer.Schedule(0));
    QVERIFY(buffer.IsRead);
    TXChgBytes_CCom::InitRaw(nullptr, &window);  // harmless
  }

  void eBusBufferStartsCleared() {
    TXChgBytes_eBus buffer;
    QCOMPARE(buffer.Kind, ebMasterMaster);
    QCOMPARE(buffer.RxCount, 0);
    QCOMPARE(buffer.TxData.size(), size_t(256));
    QCOMPARE(buffer.RxData.size(), size_t(260));
    QVERIFY(std::all_of(buffer.TxData.begin(), buffer.TxData.end(), [](quint8 b) { return b == 0; }));
    QVERIFY(std::all_of(buffer.RxData.begin(), buffer.RxData.end(), [](quint8 b) { return b == 0; }));
    QVERIFY(!buffer.Schedule(0));  // the creator must add its item first
    buffer.Add('R', 0, 0);
    QVERIFY(buffer.Schedule(0));
  }
};

QTEST_MAIN(TestXChgByte)
#include "tst_xchgbyte.moc"
