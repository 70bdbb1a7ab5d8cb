// The ChipCom protocol against the device simulator over pseudo-terminals:
// access by PIN and by challenge, programming mode and writes, block
// services, memory telegrams packed from byte buffers, network mode, the
// log, and the protocol's own life (close, reopen, replacement).

#include <QLineEdit>
#include <QLoggingCategory>
#include <QTest>
#include <QTimer>
#include <memory>

#include "bus/comport.h"
#include "bus/portmap.h"
#include "core/func.h"
#include "core/viewlistccom.h"
#include "core/windowhandles.h"
#include "tests/bus/chipcomrig.h"
#include "tests/support/portnodechange.h"

namespace {

// Items as "R0100" (read) or "W0010=07" (write with value).
std::unique_ptr<TXChgBytes> ByteBuffer(QObject* wnd, const QStringList& items) {
  auto b = std::make_unique<TXChgBytes>(wnd);
  b->Wnd = wnd;
  for (const QString& item : items) {
    const char letter = item.at(0).toLatin1();
    const quint16 addr = quint16(item.mid(1, 4).toUInt(nullptr, 16));
    const quint8 value = item.size() > 6 ? quint8(item.mid(6).toUInt(nullptr, 16)) : 0;
    b->Add(letter, addr, value);
  }
  return b;
}

QByteArray Page(const QList<int>& values) {
  QByteArray bytes;
  for (int v : values) bytes.append(char(v));
  return bytes;
}

}  // namespace

class TestChipCom : public QObject {
  Q_OBJECT

 private slots:
  // Pseudo-terminals refuse the modem lines; those warnings are expected here.
  void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false")); }
  void init() { TPortMap::Clear(); }
  void cleanup() {
    MainWindowHandle = nullptr;
    TPortMap::Clear();
  }

  void accessByPin_data() { AddAllLinkRows(); }
  void accessByPin() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    const quint16 pin = rig.Sim().Pin();

    auto wrong = rig.Raw(Tel({0x06, 0x12, 0x0A, 0x00, (pin + 1) >> 8, (pin + 1) & 0xFF}), -1);
    QVERIFY(rig.Run(wrong.get()));
    // A refused access request is an answer, not a failure.
    QCOMPARE(rig.Wnd.Names(wrong.get()), QStringList{"DONE"});
    QCOMPARE(wrong->Reply, Bytes({0x82}));
    QCOMPARE(rig.Sim().AccessLevel(), 0);

    auto right = rig.Raw(Tel({0x06, 0x12, 0x0A, 0x00, pin >> 8, pin & 0xFF}), -1);
    QVERIFY(rig.Run(right.get()));
    QCOMPARE(rig.Wnd.Names(right.get()), QStringList{"DONE"});
    QCOMPARE(right->Reply, Bytes({0x81}));
    QCOMPARE(rig.Sim().AccessLevel(), 10);
    QCOMPARE(rig.Prot->HwEcho, link.Echo);  // never waiting for an echo from the adapter
  }

  void accessByChallenge_data() { AddAllLinkRows(); }
  void accessByChallenge() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));

    auto request = rig.Raw(Tel({0x06, 0x12, 0x14, 0x00, 0x00, 0x00}), 9);
    QVERIFY(rig.Run(request.get()));
    QCOMPARE(rig.Wnd.Names(request.get()), QStringList{"DONE"});
    QCOMPARE(request->Reply.size(), 4);
    QVERIFY(ChipComCheckCrc(request->Reply));
    const quint16 challenge = quint16(quint8(request->Reply[1]) << 8 | quint8(request->Reply[2]));
    QCOMPARE(challenge, rig.Sim().LastChallenge());

    const quint16 answer = AccessResponse(challenge, 20);
    request->Request = Tel({0x04, 0x13, answer >> 8, answer & 0xFF});
    request->ReplyKind = -1;
    QVERIFY(rig.Run(request.get()));
    QCOMPARE(request->Reply, Bytes({0x81}));
    QCOMPARE(rig.Sim().AccessLevel(), 20);
  }

  // Programming mode on, a write by info number, the value read back,
  // programming mode off; a write outside programming mode is refused.
  void programmingModeAndWrites_data() { AddAllLinkRows(); }
  void programmingModeAndWrites() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(10);
    auto job = rig.Raw(Tel({0x03, 0x10, 0xFF}), -1);
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(job->Reply, Bytes({0x81}));
    QVERIFY(rig.Sim().ProgrammingMode());

    job->Request = Tel({0x06, 0x61, 0x0C, 0x2C, 0x00, 0x07});  // info number 3116 := 7
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
    QCOMPARE(job->Reply, Bytes({0x81}));
    QCOMPARE(rig.Sim().InfoValue(3116), quint16(7));

    job->Request = Tel({0x04, 0x51, 0x0C, 0x2C});
    job->ReplyKind = 9;
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(job->Reply, Tel({0x03, 0x00, 0x07}));

    job->Request = Tel({0x03, 0x10, 0x00});
    job->ReplyKind = -1;
    QVERIFY(rig.Run(job.get()));
    QVERIFY(!rig.Sim().ProgrammingMode());

    job->Request = Tel({0x06, 0x61, 0x0C, 0x2C, 0x00, 0x09});
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(rig.Wnd.Names(job.get()), (QStringList{"DENIED", "FAILED"}));
    QCOMPARE(rig.Sim().InfoValue(3116), quint16(7));
  }

  // A block service started and polled until the device has its CRC.
  void blockServicePolledToReady_data() { AddAllLinkRows(); }
  void blockServicePolledToReady() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().SetAccessLevel(40);
    rig.Sim().SetProgrammingMode(true);
    rig.Sim().SetBlockBusyPolls(2);

    auto job = rig.Raw(Tel({0x06, 0x84, 0x80, 0x04, 0x03, 0x00}), 9);
    int exchanges = 0;
    for (;;) {
      QVERIFY(rig.Run(job.get()));
      QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
      QCOMPARE(job->Reply.size(), 4);
      ++exchanges;
      if (job->Reply[1] == 0) break;
      QVERIFY(exchanges < 10);
      job->Request = Tel({0x06, 0x84, 0x80, 0x04, 0x03, 0x01});
    }
    QCOMPARE(exchanges, 3);
    QCOMPARE(quint8(job->Reply[2]), quint8(rig.Sim().BlockChecksumOf(3) & 0xFF));
    QCOMPARE(rig.Sim().BlockServices().size(), 3);
  }

  // An info-number page as a window runs it: read two ids a telegram into
  // the controls, change one value, write what changed.
  void viewListPageReadAndWrite_data() {
    AddLinkColumn();
    AddLinkRow("wired with echo, byte by byte", {true, 1, false, 0});
    AddLinkRow("wireless with message ids", {false, 0, true, 2});
  }
  void viewListPageReadAndWrite() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QLineEdit edits[3];
    const qint32 ids[3] = {3116, 519, 3128};
    TViewListCCom list;
    for (int i = 0; i < 3; ++i) list.Add({.InfoNr = ids[i], .ValueKind = cvUInt, .Control = &edits[i]});
    list.IdsPerRead = 2;
    list.IdsPerWrite = 2;
    list.BuildIdList();

    auto job = rig.Raw(QByteArray(), 9);
    qint32 last = 0;
    for (qint32 start = list.FirstId(); last != list.LastId(); start = list.NextId(last)) {
      job->Request = list.BuildReadTelegram(start);
      ChipComAppendCrc(rig.Prot, job->Request);
      QVERIFY(rig.Run(job.get()));
      QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
      bool ok = false;
      last = list.StoreReadReply(job.get(), &ok);
      QVERIFY(ok);
    }
    QCOMPARE(edits[0].text(), QStringLiteral("2"));
    QCOMPARE(edits[1].text(), QStringLiteral("20"));
    QCOMPARE(edits[2].text(), QStringLiteral("30"));

    rig.Sim().SetAccessLevel(10);
    rig.Sim().SetProgrammingMode(true);
    edits[1].setText(QStringLiteral("25"));
    edits[2].setText(QStringLiteral("35"));
    list.ReadControls();
    QVERIFY(list.HasChanges());
    job->ReplyKind = -1;
    job->Request = list.BuildWriteTelegram();
    ChipComAppendCrc(rig.Prot, job->Request);
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(job->Reply, Bytes({0x81}));
    bool ok = false;
    list.StoreWrittenValues(job.get(), &ok);
    QVERIFY(ok);
    QVERIFY(!list.HasChanges());
    QCOMPARE(rig.Sim().InfoValue(519), quint16(25));
    QCOMPARE(rig.Sim().InfoValue(3128), quint16(35));
    QCOMPARE(rig.Sim().InfoValue(3116), quint16(2));
  }

  // Byte buffers are packed into memory telegrams: runs of one letter and
  // consecutive addresses within one 256-byte page, at most 15 reads or 5
  // writes a telegram. Read and write follow each run's own letter.
  void memoryTelegrams_data() {
    QTest::addColumn<TLinkKind>("link");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QList<QByteArray>>("telegrams");
    QTest::addColumn<QList<qintptr>>("answered");  // item indexes answered

    QStringList reads;
    QList<qintptr> all18;
    for (int a = 0x0100; a <= 0x0111; ++a) {
      reads.append(QStringLiteral("R%1").arg(a, 4, 16, QLatin1Char('0')));
      all18.append(a - 0x0100);
    }
    QStringList writes;
    for (int a = 0x10; a <= 0x16; ++a)
      writes.append(
          QStringLiteral("W%1=%2").arg(a, 4, 16, QLatin1Char('0')).arg(a - 0x0F, 2, 16, QLatin1Char('0')));
    const QList<TLinkKind> links{{true, 1, false, 0}, {false, 0, true, 2}};
    const char* linkNames[] = {"wired echo", "wireless"};
    for (int l = 0; l < 2; ++l) {
      const TLinkKind link = links[l];
      auto row = [&](const char* name) -> QTestData& {
        return QTest::addRow("%s, %s", name, linkNames[l]) << link;
      };
      row("18 reads from 0x0100") << reads
                                  << QList<QByteArray>{Tel({0x04, 0x2F, 0x81, 0x00}),
                                                       Tel({0x04, 0x23, 0x81, 0x0F})}
                                  << all18;
      row("7 writes from 0x0010") << writes
                                  << QList<QByteArray>{Tel({0x09, 0x35, 0x80, 0x10, 1, 2, 3, 4, 5}),
                                                       Tel({0x06, 0x32, 0x80, 0x15, 6, 7})}
                                  << QList<qintptr>{0, 1, 2, 3, 4, 5, 6};
      row("address high byte splits")
          << QStringList{"R00FF", "R0100"}
          << QList<QByteArray>{Tel({0x04, 0x21, 0x80, 0xFF}), Tel({0x04, 0x21, 0x81, 0x00})}
          << QList<qintptr>{0, 1};
      row("a read run, then a write run")
          << QStringList{"R0020", "W0021=05", "W0022=06"}
          << QList<QByteArray>{Tel({0x04, 0x21, 0x80, 0x20}), Tel({0x06, 0x32, 0x80, 0x21, 0x05, 0x06})}
          << QList<qintptr>{0, 1, 2};
      row("letters without a page passed over")
          << QStringList{"H0005", "D0030", "H0006", "D0031"}
          << QList<QByteArray>{Tel({0x04, 0x21, 0xFF, 0x30}), Tel({0x04, 0x21, 0xFF, 0x31})}
          << QList<qintptr>{1, 3};
      row("a gap or a letter change ends a run")
          << QStringList{"X0040", "X0041", "X0043", "D0044"}
          << QList<QByteArray>{Tel({0x04, 0x22, 0x90, 0x40}), Tel({0x04, 0x21, 0x90, 0x43}),
                               Tel({0x04, 0x21, 0xFF, 0x44})}
          << QList<qintptr>{0, 1, 2, 3};
    }
  }
  void memoryTelegrams() {
    QFETCH(TLinkKind, link);
    QFETCH(QStringList, items);
    QFETCH(QList<QByteArray>, telegrams);
    QFETCH(QList<qintptr>, answered);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    for (int page : {0x80, 0x81, 0x90, 0xFF}) {
      QByteArray fill(256, '\0');
      for (int i = 0; i < 256; ++i) fill[i] = char((page + 3 * i) & 0xFF);
      rig.Sim().SetMemory(quint8(page), 0, fill);
    }
    auto b = ByteBuffer(&rig.Wnd, items);
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get()), QStringList{"DONE"});
    QCOMPARE(rig.Sim().Requests(), telegrams);
    QCOMPARE(rig.Wnd.ItemIndexes(b.get()), answered);
    for (qintptr i : answered) {
      const TXChgByte* item = b->Items(int(i));
      const int page = ChipComPage(item->Cmd, item->Addr);
      const QByteArray cell = rig.Sim().Memory(quint8(page), quint8(item->Addr & 0xFF), 1);
      QCOMPARE(quint8(cell[0]), item->Value);  // read: stored into the item; write: written to the device
    }
  }

  // Answers that do not fit a byte buffer's telegram are never stored: the
  // telegram is repeated, then the buffer fails.
  void unfittingAnswers_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("service");
    QTest::addColumn<QByteArray>("answerData");  // empty: ACK
    QTest::newRow("read answered by ACK") << QStringList{"R0100"} << 0x21 << QByteArray();
    QTest::newRow("read of 2 answered with 3") << QStringList{"R0100", "R0101"} << 0x22 << Page({1, 2, 3});
    QTest::newRow("write answered with data") << QStringList{"W0100=01"} << 0x31 << Page({1});
  }
  void unfittingAnswers() {
    QFETCH(QStringList, items);
    QFETCH(int, service);
    QFETCH(QByteArray, answerData);
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Sim().RegisterService(quint8(service), [answerData](SimServiceContext&) {
      return answerData.isEmpty() ? SimReply::Ack() : SimReply::Of(answerData);
    });
    auto b = ByteBuffer(&rig.Wnd, items);
    QVERIFY(rig.Run(b.get()));
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    QCOMPARE(rig.Sim().RequestCount(), 6);
  }

  // The refusal messages arrive while the buffer is still current; their
  // handler may take the buffer back, free it, send it anew, or wait in an
  // event loop of its own (a message box): the protocol goes on only with
  // what is still its own, and reports a failure at most once.
  void refusalHandlers_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("requests");
    QTest::newRow("busy: handler removes the buffer") << "busy"
                                                      << "remove" << QStringList{"BUSY"} << 1;
    QTest::newRow("busy: handler sends the buffer again") << "busy"
                                                          << "resend" << QStringList{"BUSY", "DONE"} << 2;
    QTest::newRow("busy: handler waits in a message box") << "busy"
                                                          << "wait" << QStringList{"BUSY", "DONE"} << 2;
    QTest::newRow("denied: handler frees the buffer") << "denied"
                                                      << "free" << QStringList{"DENIED"} << 1;
    QTest::newRow("denied: handler waits in a message box") << "denied"
                                                            << "wait" << QStringList{"DENIED", "FAILED"} << 1;
    QTest::newRow("version: handler removes the buffer") << "version"
                                                         << "remove" << QStringList{"VERSION"} << 1;
  }
  void refusalHandlers() {
    QFETCH(QString, fault);
    QFETCH(QString, handler);
    QFETCH(QStringList, messages);
    QFETCH(int, requests);
    TChipComRig rig({true, 1, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(fault));
    auto job = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    TXChgBytes* watched = job.get();
    rig.Wnd.OnMessage = [&](TWinMessage& m) {
      if (m.Msg != WM_XCHG_BUSY && m.Msg != WM_XCHG_ACCESS_DENIED && m.Msg != WM_XCHG_WRONG_VERSION) return;
      if (handler == "remove") rig.Prot->RemoveService(job.get());
      if (handler == "free") job.reset();
      if (handler == "resend") {
        rig.Prot->RemoveService(job.get());
        QVERIFY(job->Schedule(0));
        QVERIFY(rig.Prot->Send(job.get()));
      }
      if (handler == "wait") WaitInEventLoop(1500);  // longer than the reply time-out
    };
    rig.Wnd.Messages.clear();
    job->SetRange(0, 0);
    QVERIFY(job->Schedule(0));
    QVERIFY(rig.Prot->Send(job.get()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Wnd.Names(watched), messages, 10000);
    QTest::qWait(1200);  // a time-out or repeat that should not come would come now
    QCOMPARE(rig.Wnd.Names(watched), messages);
    QCOMPARE(rig.Sim().RequestCount(), requests);
    QCOMPARE(rig.Prot->actService, nullptr);
    if (job) QCOMPARE(job->State, xsIdle);
  }

  // A handler that takes its buffer out does not stop the queue: a buffer
  // due later still goes out.
  void queueGoesOnAfterRemoval_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("busy") << "busy";
    QTest::newRow("denied") << "denied";
    QTest::newRow("version") << "version";
  }
  void queueGoesOnAfterRemoval() {
    QFETCH(QString, fault);
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(fault));
    auto first = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    auto next = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    rig.Wnd.OnMessage = [&](TWinMessage& m) {
      if (m.LObject == first.get() && m.Msg != WM_XCHG_DONE) rig.Prot->RemoveService(first.get());
    };
    first->SetRange(0, 0);
    next->SetRange(0, 0);
    QVERIFY(first->Schedule(0));
    QVERIFY(rig.Prot->Send(first.get()));
    QVERIFY(next->Schedule(200));
    QVERIFY(rig.Prot->Send(next.get()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Wnd.Count(WM_XCHG_DONE, next.get()), 1, 10000);
    QCOMPARE(rig.Sim().RequestCount(), 2);
  }

  // A failure handler that waits in a message box lets the next buffer
  // start; that buffer keeps its own time-out and repeats.
  void failureHandlerWaits() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("version")));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence")));
    auto first = rig.Raw(Tel({0x02, 0x11}), 9);
    auto second = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    rig.Wnd.OnMessage = [&](TWinMessage& m) {
      if (m.Msg == WM_XCHG_FAILED && m.LObject == first.get()) WaitInEventLoop(300);
    };
    for (TXChgBytes_CCom* b : {first.get(), second.get()}) {
      b->SetRange(0, 0);
      QVERIFY(b->Schedule(0));
      QVERIFY(rig.Prot->Send(b));
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.Wnd.Finished(second.get()), 10000);
    QCOMPARE(rig.Wnd.Names(first.get()), (QStringList{"VERSION", "FAILED"}));
    QCOMPARE(rig.Wnd.Names(second.get()), QStringList{"DONE"});
    QCOMPARE(rig.Sim().RequestCount(), 3);
  }

  // Byte buffers that cannot be sent fail before anything goes out.
  void unsendableByteBuffers_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("first");  // SetRange(first, 0)
    QTest::newRow("range beyond the items") << QStringList{"R0010", "R0011"} << 5;
    QTest::newRow("XRAM-relative without a device description") << QStringList{"O0500"} << 0;
    QTest::newRow("only letters without a page") << QStringList{"H0005", "I0006"} << 0;
  }
  void unsendableByteBuffers() {
    QFETCH(QStringList, items);
    QFETCH(int, first);
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto b = ByteBuffer(&rig.Wnd, items);
    b->SetRange(first, 0);
    QVERIFY(rig.Run(b.get(), 5000, false));
    QCOMPARE(rig.Wnd.Names(b.get(), true), QStringList{"FAILED"});
    QCOMPARE(rig.Sim().RequestCount(), 0);
  }

  // A raw buffer that expects data keeps its Reply when the device only
  // acknowledges: its window empties Reply itself.
  void rawAckKeepsReply() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto job = rig.Raw(Tel({0x03, 0x10, 0x00}), 9);
    job->Reply = "old";
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
    QCOMPARE(job->Reply, QByteArray("old"));
  }

  // Network mode: the telegram goes to the main window as 0x03, telegram,
  // two random bytes; the main window hands the reply back.
  void networkMode() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TRecorder mainWindow;
    QList<QByteArray> sent;
    mainWindow.OnMessage = [&](TWinMessage& m) {
      if (m.Msg != WM_SEND_NET_TELEGRAM) return;
      sent.append(NetTelegram);
      QMetaObject::invokeMethod(
          &mainWindow,
          [&] {
            rig.Prot->RxText = Bytes({0x81});
            rig.Prot->HandleReply();
          },
          Qt::QueuedConnection);
    };
    MainWindowHandle = &mainWindow;
    rig.Prot->NetMode = true;

    auto job = rig.Raw(Tel({0x03, 0x10, 0xFF}), -1);
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
    QCOMPARE(job->Reply, Bytes({0x81}));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].size(), 7);
    QCOMPARE(sent[0].left(5), Bytes({0x03, 0x03, 0x10, 0xFF, 0xF7}));
    QVERIFY(quint8(sent[0][5]) < 255 && quint8(sent[0][6]) < 255);
    QCOMPARE(rig.Sim().RequestCount(), 0);
  }

  // Access telegrams reach the device as they are, while every log line
  // shows their PIN, answer and CRC as "**".
  void secretsMaskedInTheLog_data() {
    AddLinkColumn();
    AddLinkRow("wired with echo", {true, 1, false, 0});
    AddLinkRow("wireless", {false, 0, true, 2});
  }
  void secretsMaskedInTheLog() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    const quint16 pin = rig.Sim().Pin();
    const QByteArray telegram = Tel({0x06, 0x12, 0x0A, 0x00, pin >> 8, pin & 0xFF});
    auto job = rig.Raw(telegram, -1);
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(rig.Sim().AccessLevel(), 10);
    QCOMPARE(rig.Sim().Requests(), QList<QByteArray>{telegram});

    const QString secret = BytesToHexForTest(telegram.mid(4, 3));
    QVERIFY(log.Contains(QStringLiteral("start_XChg: Tx=")));
    QVERIFY(log.Contains(QStringLiteral("06 12 0A 00 ** ** ** ")));
    for (const QString& line : std::as_const(log.Lines)) QVERIFY2(!line.contains(secret), qPrintable(line));
    if (link.Echo) QVERIFY(log.Contains(QStringLiteral("Rx=HW_06 12 0A 00 ** ** ** ")));
    // The terminal's byte log shows the echo of the secret bytes as "**" too.
    if (link.Echo) QCOMPARE(rig.Prot->HexLog, QStringLiteral("<6><18><10><0>******<129>"));
  }

  // A read of the PIN number: its reply reaches the buffer as it is, while the
  // log and the terminal's byte log show its value and CRC as "**".
  void pinReplyMaskedInTheLog_data() {
    AddLinkColumn();
    AddLinkRow("wired", {false, 0, false, 0});
    AddLinkRow("wired with echo", {true, 1, false, 0});
  }
  void pinReplyMaskedInTheLog() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    const quint16 pin = rig.Sim().Pin();
    auto job = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x52}), 9);
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(job->Reply.mid(0, 3), Bytes({0x03, pin >> 8, pin & 0xFF}));
    const QString secret = BytesToHexForTest(job->Reply.mid(1, 3));
    QVERIFY(log.Contains(QStringLiteral("03 ** ** ** ")));
    for (const QString& line : std::as_const(log.Lines)) QVERIFY2(!line.contains(secret), qPrintable(line));
    QVERIFY2(rig.Prot->HexLog.endsWith(QStringLiteral("<3>******")), qPrintable(rig.Prot->HexLog));
  }

  // A reply that arrives when no buffer is current is logged and dropped.
  void replyWithoutBufferDropped() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TLogCapture log;
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("late=300")));
    auto job = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    job->SetRange(0, 0);
    QVERIFY(job->Schedule(0));
    QVERIFY(rig.Prot->Send(job.get()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Sim().RequestCount() >= 1, 5000);
    rig.Prot->RemoveService(job.get());
    QTRY_VERIFY_WITH_TIMEOUT(log.Contains(QStringLiteral("- actService=nil !?")), 5000);
    QCoreApplication::sendPostedEvents();
    QVERIFY(rig.Wnd.Messages.isEmpty());
    QCOMPARE(job->State, xsIdle);
  }

  // A buffer freed while in transfer leaves the protocol free for the next.
  void bufferFreedInTransfer() {
    TChipComRig rig({true, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence")));
    auto doomed = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    doomed->SetRange(0, 0);
    QVERIFY(doomed->Schedule(0));
    QVERIFY(rig.Prot->Send(doomed.get()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Sim().RequestCount() >= 1, 5000);
    QVERIFY(rig.Prot->actService == doomed.get());
    doomed.reset();
    QCOMPARE(rig.Prot->actService, nullptr);

    auto next = rig.Raw(Tel({0x02, 0x11}), 9);
    QVERIFY(rig.Run(next.get()));
    QCOMPARE(rig.Wnd.Names(next.get()), QStringList{"DONE"});
    QCOMPARE(next->Reply, Tel({0x03, 0x00, 0x00}));
  }

  // Close fails the buffer in transfer; the waiting ones stay queued and
  // start once the protocol is open again.
  void closeKeepsTheQueue() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("silence")));
    auto first = rig.Raw(Tel({0x02, 0x11}), 9);
    auto second = rig.Raw(Tel({0x04, 0x51, 0x0C, 0x2C}), 9);
    for (TXChgBytes_CCom* b : {first.get(), second.get()}) {
      b->SetRange(0, 0);
      QVERIFY(b->Schedule(0));
    }
    QVERIFY(rig.Prot->Send(first.get()));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Sim().RequestCount() >= 1, 5000);
    QVERIFY(rig.Prot->Send(second.get()));
    // The failure's handler shows a message box: nothing may start meanwhile.
    rig.Wnd.OnMessage = [&](TWinMessage& m) {
      if (m.Msg == WM_XCHG_FAILED) WaitInEventLoop(100);
    };
    QVERIFY(rig.Prot->Close());
    QVERIFY(!rig.Prot->IsOpen());
    QCOMPARE(rig.Wnd.Names(first.get()), QStringList{"FAILED"});
    QCOMPARE(XChgQueue, second.get());
    QTest::qWait(50);
    QCOMPARE(rig.Sim().RequestCount(), 1);

    QVERIFY(rig.Prot->Open());
    QTRY_VERIFY_WITH_TIMEOUT(rig.Wnd.Finished(second.get()), 5000);
    QCOMPARE(rig.Wnd.Names(second.get()), QStringList{"DONE"});
    QCOMPARE(second->Reply, Tel({0x03, 0x00, 0x02}));
  }

  // A port that vanishes fails the buffer and closes the protocol; Open
  // makes a new port once the device is back.
  void disconnectAndReopen_data() {
    AddLinkColumn();
    AddLinkRow("wired", {false, 0, false, 0});
    AddLinkRow("wired with echo, byte by byte", {true, 1, false, 0});
    AddLinkRow("wireless", {false, 0, true, 2});
  }
  void disconnectAndReopen() {
    QFETCH(TLinkKind, link);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QVERIFY(rig.Sim().InjectFault(QStringLiteral("disconnect")));
    auto job = rig.Raw(Tel({0x02, 0x11}), 9);
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"FAILED"});
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Prot->IsOpen(), 5000);

    QVERIFY(rig.Sim().Reopen(&error));
    InvalidatePortPresence();
    QVERIFY(rig.Prot->Open());
    QVERIFY(rig.Run(job.get()));
    QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
    QCOMPARE(job->Reply, Tel({0x03, 0x00, 0x00}));
  }

  // The open port is watched by its own node, never by reading the system's
  // list of ports: a name that is gone or leads to another node drops the
  // port before anything is written (the failure reaches the window, the
  // log says so); the same node linked anew keeps it.
  void portNodeChanges_data() {
    AddLinkColumn();
    QTest::addColumn<TNodeChange>("change");
    QTest::addColumn<bool>("kept");
    const TLinkKind wired{false, 0, false, 0};
    const TLinkKind wireless{false, 0, true, 2};
    QTest::newRow("wired, renamed") << wired << TNodeChange::Renamed << false;
    QTest::newRow("wired, another node under the name") << wired << TNodeChange::Replaced << false;
    QTest::newRow("wired, linked anew") << wired << TNodeChange::Relinked << true;
    QTest::newRow("wireless, renamed") << wireless << TNodeChange::Renamed << false;
    QTest::newRow("wireless, another node under the name") << wireless << TNodeChange::Replaced << false;
    QTest::newRow("wireless, linked anew") << wireless << TNodeChange::Relinked << true;
  }
  void portNodeChanges() {
    QFETCH(TLinkKind, link);
    QFETCH(TNodeChange, change);
    QFETCH(bool, kept);
    TChipComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TPortNodeWatch& watch = link.Wireless ? rig.Prot->BTPort->NodeWatch : rig.Prot->ComPort->NodeWatch;
    watch.IntervalMs = 0;  // every telegram looks
    const int listReads = SerialPortListReads();
    auto job = rig.Raw(Tel({0x02, 0x11}), 9);
    for (int i = 0; i < 3; ++i) {
      QVERIFY(rig.Run(job.get()));
      QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
    }

    TSparePty spare;
    const QString location = link.Wireless ? rig.Sim().AdapterLink() : rig.Sim().DeviceLink();
    QVERIFY(ChangePortNode(location, change, spare));
    rig.Sim().ClearRequests();
    TLogCapture log;
    if (kept) {
      QVERIFY(rig.Run(job.get()));
      QCOMPARE(rig.Wnd.Names(job.get()), QStringList{"DONE"});
      QCOMPARE(rig.Sim().RequestCount(), 1);
      QVERIFY(rig.Prot->IsOpen());
    } else {
      // The wireless poll may notice first: then the protocol is closed and
      // takes nothing more.
      const bool sent = rig.Run(job.get());
      QVERIFY(!sent || rig.Wnd.Names(job.get()) == QStringList{"FAILED"});
      QTRY_VERIFY_WITH_TIMEOUT(!rig.Prot->IsOpen(), 5000);
      QVERIFY(log.Contains(QStringLiteral("Port COM%1 has gone").arg(link.Wireless ? AdapterComPort : WiredPort)));
      QTest::qWait(50);
      QCOMPARE(rig.Sim().RequestCount(), 0);
    }
    QCOMPARE(SerialPortListReads(), listReads);
  }

  // ChipCom has no blocking exchange.
  void telXchgAnswersAtOnce() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    auto waiting = rig.Raw(Tel({0x02, 0x11}), 9);
    waiting->SetRange(0, 0);
    QVERIFY(waiting->Schedule(60000));
    QVERIFY(rig.Prot->Send(waiting.get()));
    QCOMPARE(rig.Prot->TelXchg('R', 0x10, waiting.get(), 0), -1);
    QCOMPARE(XChgQueue, waiting.get());
    QCOMPARE(waiting->State, xsQueued);
    QTest::qWait(30);
    QCOMPARE(rig.Sim().RequestCount(), 0);
    rig.Prot->RemoveService(waiting.get());
  }

  void texts() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    QCOMPARE(rig.Prot->Name, QStringLiteral("CCom"));
    QCOMPARE(rig.Prot->GetStatusText(), QStringLiteral("ChipCom (Com7 19200Baud)"));
    QCOMPARE(rig.Prot->GetPortName(), QStringLiteral("COM7"));
    rig.Prot->TimeOutStart(1, '0');
    QCOMPARE(rig.Prot->GetTimerText(), QStringLiteral("eingeplant: Action=1 Char=0"));
    rig.Prot->ActionTimer->stop();
    QCOMPARE(rig.Prot->GetTimerText(), QStringLiteral("Timer nicht eingeplant !! (Action=1)"));
    QVERIFY(rig.Prot->Close());
    QCOMPARE(rig.Prot->GetStatusText(), QStringLiteral("ChipCom offline"));
    QCOMPARE(rig.Prot->GetPortName(), QString());
  }

  // OpenChipComProt replaces a protocol of another name by a ChipCom
  // protocol on COM1.
  void openChipComProtReplaces() {
    TChipComRig rig({false, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    delete rig.Prot;
    rig.Prot = nullptr;
    class TOther : public TChipComProtocol {
     public:
      TOther() { Name = QStringLiteral("SCom"); }
    };
    QPointer<TBusProtocol> other = new TOther;
    ActiveProtocol = other;
    TPortMap::SetLocation(1, rig.Sim().DeviceLink());

    QVERIFY(OpenChipComProt());
    QVERIFY(other.isNull());
    QVERIFY(ActiveProtocol);
    QCOMPARE(ActiveProtocol->Name, QStringLiteral("CCom"));
    QCOMPARE(int(CComSettings.Port), 1);
    QCOMPARE(ActiveProtocol->GetPortName(), QStringLiteral("COM1"));
    rig.Prot = static_cast<TChipComProtocol*>(ActiveProtocol);
  }

 private:
  static QString BytesToHexForTest(const QByteArray& bytes) {
    QString s;
    for (char c : bytes) s += QStringLiteral("%1 ").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper();
    return s;
  }
};

QTEST_MAIN(TestChipCom)
#include "tst_chipcom.moc"
