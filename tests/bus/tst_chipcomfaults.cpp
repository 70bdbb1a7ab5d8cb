// Faulty answers of the device and the line, made by the simulator: every
// one ends in its message sequence, with at most one failure, whether the
// reply arrives whole or byte by byte, with or without echo, wired or
// through the wireless adapter.

#include <QLoggingCategory>
#include <QTest>
#include <memory>

#include "core/windowhandles.h"
#include "tests/bus/chipcomrig.h"

namespace {

// The request a row sends: an info-number read (raw telegram), a process
// value read (service 0x41), or a byte buffer reading two bytes of memory.
enum TRequest { rqInfoRead, rqProcess, rqMemoryRead };

struct TFaultRow {
  const char* name;
  const char* fault;
  TRequest request;
  QStringList messages;
  int requests;  // telegrams the device saw
};

const QList<TFaultRow>& GeneralRows() {
  static const QList<TFaultRow> rows = {
      {"no answer at all", "silence:6", rqInfoRead, {"FAILED"}, 6},
      {"no answer twice", "silence:2", rqInfoRead, {"DONE"}, 3},
      {"answer after the time-out", "late=1700", rqInfoRead, {"DONE"}, 2},
      {"last byte lost", "lostbyte", rqInfoRead, {"DONE"}, 2},
      {"not ready twice", "notready:2", rqInfoRead, {"DONE"}, 3},
      {"not ready five times", "notready:5", rqInfoRead, {"FAILED"}, 5},
      {"busy twice", "busy:2", rqInfoRead, {"BUSY", "BUSY", "DONE"}, 3},
      {"busy process service waits for its time-out", "busy", rqProcess, {"BUSY", "DONE"}, 2},
      {"inverted CRC twice", "invcrc:2", rqInfoRead, {"DONE"}, 3},
      {"inverted CRC six times", "invcrc:6", rqInfoRead, {"REJECTED"}, 6},
      {"wrong telegram version", "version", rqInfoRead, {"VERSION", "FAILED"}, 1},
      {"access not allowed", "denied", rqInfoRead, {"DENIED", "FAILED"}, 1},
      {"NAK of an info-number read", "nak", rqInfoRead, {"FAILED"}, 1},
      {"NAK of a memory read, six times", "nak:6", rqMemoryRead, {"FAILED"}, 6},
      {"wrong CRC", "badcrc", rqInfoRead, {"FAILED"}, 1},
      {"other serial protocol", "other", rqInfoRead, {"FAILED", "OTHER"}, 1},
      {"reply in two parts", "split=40", rqInfoRead, {"DONE"}, 1},
      {"memory reply one byte short", "short", rqMemoryRead, {"DONE"}, 2},
  };
  return rows;
}

const QList<TFaultRow>& EchoRows() {
  static const QList<TFaultRow> rows = {
      {"garbled echo", "garbledecho", rqInfoRead, {"FAILED", "OTHER"}, 1},
  };
  return rows;
}

const QList<TFaultRow>& WirelessRows() {
  static const QList<TFaultRow> rows = {
      {"reply with another message id", "wrongid", rqInfoRead, {"DONE"}, 2},
      {"answer after the time-out", "late=1700", rqInfoRead, {"DONE"}, 2},
      {"adapter: other protocol", "adaptermsg=11:6", rqInfoRead, {"FAILED", "OTHER"}, 6},
      {"adapter: other message", "adaptermsg=3:6", rqInfoRead, {"FAILED"}, 6},
      {"busy twice", "busy:2", rqInfoRead, {"BUSY", "BUSY", "DONE"}, 3},
      {"inverted CRC six times", "invcrc:6", rqInfoRead, {"REJECTED"}, 6},
      {"other serial protocol", "other", rqInfoRead, {"FAILED", "OTHER"}, 1},
      {"last byte lost", "lostbyte", rqInfoRead, {"DONE"}, 2},
  };
  return rows;
}

// Without message ids a late answer is taken for the repeated request, and
// the answer to the repeat, arriving with no request in flight, is dropped.
const QList<TFaultRow>& WirelessWithoutIdRows() {
  static const QList<TFaultRow> rows = {
      {"answer after the time-out", "late=1700", rqInfoRead, {"DONE"}, 2},
      {"busy twice", "busy:2", rqInfoRead, {"BUSY", "BUSY", "DONE"}, 3},
      {"other serial protocol", "other", rqInfoRead, {"FAILED", "OTHER"}, 1},
      {"memory reply one byte short", "short", rqMemoryRead, {"DONE"}, 2},
  };
  return rows;
}

}  // namespace

class TestChipComFaults : public QObject {
  Q_OBJECT

 private:
  void AddRows(const char* linkName, const TLinkKind& link, const QList<TFaultRow>& rows) {
    for (const TFaultRow& r : rows)
      QTest::addRow("%s: %s", linkName, r.name)
          << link << QString::fromLatin1(r.fault) << int(r.request) << r.messages << r.requests;
  }

 private slots:
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() { TPortMap::Clear(); }
  void cleanup() {
    MainWindowHandle = nullptr;
    TPortMap::Clear();
  }

  void faults_data() {
    QTest::addColumn<TLinkKind>("link");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("request");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("requests");
    AddRows("wired", {false, 0, false, 0}, GeneralRows());
    AddRows("wired, byte by byte", {false, 1, false, 0}, GeneralRows());
    AddRows("wired with echo, byte by byte", {true, 1, false, 0}, GeneralRows());
    AddRows("wired with echo", {true, 0, false, 0}, EchoRows());
    AddRows("wired with echo, byte by byte", {true, 1, false, 0}, EchoRows());
    AddRows("wireless with message ids", {false, 0, true, 2}, WirelessRows());
    AddRows("wireless with message ids, byte by byte", {false, 1, true, 2}, WirelessRows());
    AddRows("wireless", {false, 0, true, 0}, WirelessWithoutIdRows());
  }
  void faults() {
    QFETCH(TLinkKind, link);
    QFETCH(QString, fault);
    QFETCH(int, request);
    QFETCH(QStringList, messages);
    QFETCH(int, requests);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TRecorder mainWindow;
    MainWindowHandle = &mainWindow;
    rig.Sim().RegisterService(0x41,
                              [](SimServiceContext&) { return SimReply::Of(QByteArray("\x01\x02", 2)); });
    rig.Sim().SetMemory(0x81, 0x00, QByteArray("\x5A\xA5", 2));
    QVERIFY(rig.Sim().InjectFault(fault));

    std::unique_ptr<TXChgBytes> buffer;
    if (request == rqMemoryRead) {
      buffer = std::make_unique<TXChgBytes>(&rig.Wnd);
      buffer->Wnd = &rig.Wnd;
      buffer->AddRange('R', 0x0100, 0x0101);
    } else {
      buffer = rig.Raw(request == rqProcess ? Tel({0x02, 0x41}) : Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    }
    QVERIFY(rig.Run(buffer.get()));
    QTest::qWait(50);  // anything that might still come would come now
    QCOMPARE(rig.Wnd.Names(buffer.get()), messages);
    QCOMPARE(rig.Sim().RequestCount(), requests);
    QCOMPARE(buffer->State, xsIdle);
    QCOMPARE(rig.Prot->actService, nullptr);

    const bool done = messages.last() == "DONE";
    if (request == rqMemoryRead) {
      // Values only from a telegram that fits; a refused byte buffer asks
      // the main window for access.
      QCOMPARE(rig.Wnd.ItemIndexes(buffer.get()), done ? (QList<qintptr>{0, 1}) : QList<qintptr>{});
      if (done) QCOMPARE(buffer->GetValue(0) << 8 | buffer->GetValue(1), 0x5AA5);
      QCOMPARE(mainWindow.Count(WM_ACCESS_REQUEST), fault == "nak:6" ? 1 : 0);
    } else if (done) {
      auto* raw = static_cast<TXChgBytes_CCom*>(buffer.get());
      QCOMPARE(raw->Reply, request == rqProcess ? Tel({0x03, 0x01, 0x02}) : Tel({0x03, 0x00, 0x02}));
    } else if (fault == "nak") {
      QCOMPARE(static_cast<TXChgBytes_CCom*>(buffer.get())->Reply, Bytes({0x82}));
    }

    // The protocol goes on with the next request.
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("clear")));
    if (!rig.Prot->IsOpen()) QVERIFY(rig.Prot->Open());
    auto next = rig.Raw(Tel({0x02, 0x11}), 9);
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"DONE"});
  }
};

QTEST_MAIN(TestChipComFaults)
#include "tst_chipcomfaults.moc"
