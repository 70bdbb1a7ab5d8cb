// The K15 memory test: the address and the checks of its requests on the
// core alone, then the window from Development > "K15" in the running
// program against the simulator's five memory areas: writes and reads in
// each area and logically, read back from the device; the replies as the
// device sends them, clipped; refusals, failures and a closed window.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "shell/windowregistry.h"
#include "sim/k15memory.h"
#include "sim/simulator.h"
#include "tests/shell/accessrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/ccom/k15test.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {

// This is only an upper limit. qWaitFor returns as soon as its condition holds, so a passing run
// never waits this long and just a hang or a failure costs the full 30 seconds.
constexpr int WaitMs = 30000;
const QString FormName = u"frmK15Test"_s;

}  // namespace

// Qt Test runs the slots in the order they are declared, and this order matters. The first tests
// need no window. From opening() on, the tests share one rig and one window through ensure(), so
// control states, device memory and replaced services carry over to later tests. That is why
// moreDataThanRows() stands after the tests that need the real read service, and why
// lineFailures(), which drops the shared rig, comes last.
class TestK15Test : public QObject {
  Q_OBJECT

 private slots:
  // The registration has to come before the first window is opened, and the language is fixed
  // because the expected messages are compared literally with the German texts.
  void initTestCase() {
    RegisterToolWindows(TWindowRegistry::Instance());
    TLangTexts::Instance().SetLanguage(LangGerman);
  }
  // The window pointer does not own its window, so it is cleared before the rig goes. After
  // lineFailures() both are already empty and this does nothing.
  void cleanupTestCase() {
    m_tool = nullptr;
    m_rig.reset();
  }

  void textTable() {
    TLangTable table;
    ReadToolTextTable(u":/lang/tools/k15test.txt"_s, FormName, table);
    // A check that fails inside a helper only leaves the helper, not this test, so the flag is
    // asked here before the entry found is dereferenced.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(table.Find(u"frmK15Test.NoAddress"_s)->Texts[LangGerman], u"Keine gültige Adresse!"_s);
  }

  void address_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("address");  // -1: refused
    QTest::newRow("hex") << u"0x1234"_s << 0x1234LL;
    QTest::newRow("hex, capital prefix") << u"0X1f"_s << 0x1FLL;
    QTest::newRow("decimal") << u"4660"_s << 4660LL;
    // Addresses travel as three bytes, so 0xFFFFFF (16777215) is the last that fits; the next row
    // is one more and already needs a 25th bit.
    QTest::newRow("highest") << u"0xFFFFFF"_s << 0xFFFFFFLL;
    QTest::newRow("one beyond") << u"16777216"_s << -1LL;
    QTest::newRow("letters") << u"abc"_s << -1LL;
    QTest::newRow("negative") << u"-1"_s << -1LL;
    QTest::newRow("prefix alone") << u"0x"_s << -1LL;
    QTest::newRow("hex with a sign") << u"0x-5"_s << -1LL;
    QTest::newRow("empty") << QString() << -1LL;
  }
  void address() {
    QFETCH(QString, text);
    QFETCH(qlonglong, address);
    const std::optional<quint32> got = K15Address(text);
    // The result is widened to 64 bits before the comparison, so -1 can stand for "refused"
    // without matching any 32-bit address.
    QCOMPARE(got ? qlonglong(*got) : -1LL, address);
  }

  // The checks in the order they run, and the telegrams the controls give.
  void requests_data() {
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("physical");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("countItem");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("data");
    // Each row fills either the telegram or the message and leaves the other empty; the test
    // compares both, so a refused request must also give no telegram.
    QTest::addColumn<QByteArray>("telegram");
    QTest::addColumn<QString>("message");
    const QString noArea = u"Kein gültiger Speicherbereich ausgewählt!"_s, noAddress = u"Keine gültige Adresse!"_s;
    const QStringList none;
    // Count item 2 means three bytes, since the items count from zero. In 07 F2 03 03 00 12 34 the
    // 07 equals the number of bytes listed, F2 is the physical read, then come area 3, count 3 and
    // the address 0x1234 as three bytes, high byte first.
    QTest::newRow("read: 3 EEPROM bytes") << true << true << 3 << 2 << u"0x1234"_s << none
                                          << Framed("07 F2 03 03 00 12 34") << QString();
    // With no area chosen (-1) a logical read is still valid: it sends F0 with area 00 and count
    // 01, and decimal 32 becomes 00 00 20.
    QTest::newRow("read: logical") << true << false << -1 << 0 << u"32"_s << none << Framed("07 F0 00 01 00 00 20")
                                   << QString();
    // Area, count and address are all wrong here, and only the area is reported. The next row
    // repairs just the area, so the count message shows that the count is checked before the
    // address.
    QTest::newRow("read: no area before anything else")
        << true << true << -1 << -1 << u"abc"_s << none << QByteArray() << noArea;
    QTest::newRow("read: no count") << true << true << 1 << -1 << u"abc"_s << none << QByteArray()
                                    << u"Keine gültige Anzahl (1-15)!"_s;
    // Item 15 is the sixteenth entry of the list, which would mean 16 bytes; the accepted counts
    // end at 15.
    QTest::newRow("read: the empty count item") << true << true << 1 << 15 << u"1"_s << none << QByteArray()
                                                << u"Keine gültige Anzahl (1-15)!"_s;
    QTest::newRow("read: address beyond 24 bits")
        << true << true << 1 << 0 << u"16777216"_s << none << QByteArray() << noAddress;
    // The data follow the address in row order: 1 and 44 become 01 2C. The address 0x010000 keeps
    // its top byte, giving 01 00 00.
    QTest::newRow("write: two bytes into flash")
        << false << true << 4 << 1 << u"0x010000"_s << QStringList{u"1"_s, u"44"_s}
        << Framed("09 F3 04 02 01 00 00 01 2C") << QString();
    QTest::newRow("write: a value rounded") << false << true << 1 << 0 << u"5"_s << QStringList{u"1.6"_s}
                                            << Framed("08 F3 01 01 00 00 05 02") << QString();
    // Count item 3 and the second value 9 are both ignored: the telegram carries count 01 and only
    // 7F, the first value 127.
    QTest::newRow("write: logical takes one byte")
        << false << false << -1 << 3 << u"0x20"_s << QStringList{u"127"_s, u"9"_s} << Framed("08 F1 00 01 00 00 20 7F")
        << QString();
    // The message counts rows from 1, so the bad value at index 1 is named "Nutzdatum 2". 300 is
    // refused because a data byte ends at 255.
    QTest::newRow("write: 300 refused, naming its row")
        << false << true << 1 << 1 << u"0"_s << QStringList{u"1"_s, u"300"_s} << QByteArray()
        << u"Nutzdatum 2 Value out of limits!"_s;
    QTest::newRow("write: not a number") << false << true << 1 << 0 << u"0"_s << QStringList{u"x"_s} << QByteArray()
                                         << u"Nutzdatum 1 Value out of limits!"_s;
    QTest::newRow("write: negative") << false << true << 1 << 0 << u"0"_s << QStringList{u"-1"_s} << QByteArray()
                                     << u"Nutzdatum 1 Value out of limits!"_s;
    QTest::newRow("write: no area") << false << true << -1 << 0 << u"0"_s << QStringList{u"1"_s} << QByteArray()
                                    << noArea;
    // The address and the value 300 are both bad; the address message shows that the address is
    // checked first.
    QTest::newRow("write: bad address before the data")
        << false << true << 1 << 0 << u"0xZZ"_s << QStringList{u"300"_s} << QByteArray() << noAddress;
  }
  void requests() {
    QFETCH(bool, read);
    QFETCH(bool, physical);
    QFETCH(int, area);
    QFETCH(int, countItem);
    QFETCH(QString, address);
    QFETCH(QStringList, data);
    QFETCH(QByteArray, telegram);
    QFETCH(QString, message);
    // Building a telegram only needs the core's own fields, so it is made with null arguments and
    // no window or simulator.
    TK15Core core(nullptr, nullptr);
    if (read) {
      core.ReadPhysical = physical;
      core.ReadArea = area;
      core.ReadCountItem = countItem;
      core.ReadAddress = address;
    } else {
      core.WritePhysical = physical;
      core.WriteArea = area;
      core.WriteCountItem = countItem;
      core.WriteAddress = address;
      for (int i = 0; i < data.size(); ++i) core.WriteData[size_t(i)] = data[i];
    }
    const TK15Request r = read ? core.BuildRead() : core.BuildWrite();
    QCOMPARE(r.Telegram.toHex(' '), telegram.toHex(' '));
    QCOMPARE(r.Error, message);
  }

  // One window from the menu, whatever how often it is clicked; physical
  // addresses and one data row at the start.
  void opening() {
    QVERIFY(ensure());
    // ensure() has already opened the window, so this second trigger must find it instead of
    // adding another frame.
    m_rig->Form->Item(u"mnuTool_frmK15Test"_s)->trigger();
    QCOMPARE(ToolFrames(*m_rig->Form, FormName).size(), 1);
    QCOMPARE(ToolFrames(*m_rig->Form, FormName).constFirst()->windowTitle(), u"K15 Test"_s);
    QCOMPARE(m_tool->RGRpTypeRead->ItemIndex(), 1);
    QCOMPARE(m_tool->CbbxMemType->currentIndex(), -1);
    QCOMPARE(m_tool->CbBxReadAnz->currentIndex(), -1);
    QCOMPARE(m_tool->CbBxReadAnz->count(), 16);
    QVERIFY(m_tool->EGrpAdr_Data->IsRowEnabled(0));
    QVERIFY(!m_tool->EGrpAdr_Data->IsRowEnabled(1));
    m_tool->RGrpAnz->SetItemIndex(2);
    QVERIFY(m_tool->EGrpAdr_Data->IsRowEnabled(2) && !m_tool->EGrpAdr_Data->IsRowEnabled(3));
    // Logical reading: area and count off, one byte.
    m_tool->RGRpTypeRead->SetItemIndex(0);
    QVERIFY(!m_tool->CbbxMemType->isEnabled() && !m_tool->CbBxReadAnz->isEnabled());
    QCOMPARE(m_tool->CbBxReadAnz->currentIndex(), 0);
    m_tool->RGRpTypeRead->SetItemIndex(1);
    // The group still stands at item 2 from above, so switching to logical has to pull it back to
    // item 0 as well as disable it. Physical is chosen again afterwards because later tests use
    // this same window.
    m_tool->RGRpTypeWrite->SetItemIndex(0);
    QVERIFY(!m_tool->RGrpAnz->isEnabled());
    QCOMPARE(m_tool->RGrpAnz->ItemIndex(), 0);
    m_tool->RGRpTypeWrite->SetItemIndex(1);
  }

  // A write, then a read of the same bytes, in each area and logically: the
  // device holds what was written and the read shows it back.
  void writeAndReadBack_data() {
    QTest::addColumn<int>("area");  // -1: logical (RAM)
    QTest::addColumn<QString>("address");
    QTest::addColumn<QList<int>>("bytes");
    QTest::newRow("SFR") << 0 << u"0x90"_s << QList<int>{0x12, 0xFE};
    QTest::newRow("RAM") << 1 << u"4096"_s << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("ROM") << 2 << u"0x0100"_s << QList<int>{200};
    QTest::newRow("EEPROM") << 3 << u"0x1234"_s << QList<int>{10, 11, 12};
    // The two bytes lie at 0x2FFFE and 0x2FFFF, so the third address byte must reach the device.
    // The values 0 and 255 are the ends of the byte range, and 0 has to be shown as "0", not as a
    // blank.
    QTest::newRow("flash, above 16 bits") << 4 << u"0x02FFFE"_s << QList<int>{0, 255};
    QTest::newRow("logical") << -1 << u"0x20"_s << QList<int>{77};
  }
  void writeAndReadBack() {
    QFETCH(int, area);
    QFETCH(QString, address);
    QFETCH(QList<int>, bytes);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmK15Test* tool = m_tool;
    const bool physical = area >= 0;
    tool->RGRpTypeWrite->SetItemIndex(physical ? 1 : 0);
    tool->CbbxMemTypeWrite->setCurrentIndex(area);
    tool->RGrpAnz->SetItemIndex(int(bytes.size()) - 1);
    for (int i = 0; i < bytes.size(); ++i) tool->EGrpAdr_Data->SetEditText(i, QString::number(bytes[i]));
    tool->EdtWriteAdr->setText(address);
    // The mark makes the next check meaningful: the row can only be empty after the click if
    // sending cleared it. That check runs before any wait, so no reply can have been handled by
    // then unless the click itself did so.
    tool->EGrpWriteResult->SetEditText(0, u"x"_s);
    tool->BtnWrite->click();
    QCOMPARE(tool->EGrpWriteResult->GetEditText(0), QString());  // emptied when sent
    QVERIFY(QTest::qWaitFor([&] { return !tool->EGrpWriteResult->GetEditText(0).isEmpty(); }, WaitMs));
    QCOMPARE(tool->EGrpWriteResult->GetEditText(0), u"0"_s);
    const quint32 at = *K15Address(address);
    QByteArray expected;
    for (int b : bytes) expected.append(char(quint8(b)));
    // The simulator's memory is read directly, so a write and a read that are wrong in the same
    // way cannot pass together.
    QCOMPARE(sim.K15Bytes(physical ? area : SimK15LogicalArea, at, int(bytes.size())).toHex(' '), expected.toHex(' '));

    tool->RGRpTypeRead->SetItemIndex(physical ? 1 : 0);
    tool->CbbxMemType->setCurrentIndex(area);
    // Logical reading has already set the count to item 0 and disabled the list, so it is only set
    // for a physical read.
    if (physical) tool->CbBxReadAnz->setCurrentIndex(int(bytes.size()) - 1);
    tool->EdtReadAdr->setText(address);
    tool->BtnRead->click();
    // Data rows have the indexes 0 to CComK15MaxRead - 1, and the row after them holds the status.
    // A filled status row is therefore the sign that the reply has been shown.
    QVERIFY(QTest::qWaitFor([&] { return !tool->EGrpReadResult->GetEditText(CComK15MaxRead).isEmpty(); }, WaitMs));
    QCOMPARE(tool->EGrpReadResult->GetEditText(CComK15MaxRead), u"0"_s);
    // The window is shared between the data rows of this test, so leftovers must go: after the
    // five RAM bytes, the single ROM byte has to leave rows 1 to 4 disabled and blank.
    for (int i = 0; i < CComK15MaxRead; ++i) {
      QCOMPARE(tool->EGrpReadResult->IsRowEnabled(i), i < bytes.size());
      QCOMPARE(tool->EGrpReadResult->GetEditText(i), i < bytes.size() ? QString::number(bytes[i]) : QString());
    }
    QVERIFY(tool->EGrpReadResult->IsRowEnabled(CComK15MaxRead));
    QVERIFY2(m_rig->Prompts.AllAnswered(), qPrintable(m_rig->Prompts.Shown().join(u'|')));
  }

  // An address outside the area: the status alone, no data row.
  void outsideTheArea() {
    QVERIFY(ready());
    TfrmK15Test* tool = m_tool;
    read(3, 0, u"0x4000"_s);
    QVERIFY(QTest::qWaitFor([&] { return !tool->EGrpReadResult->GetEditText(CComK15MaxRead).isEmpty(); }, WaitMs));
    // The device did answer, so this is no failed exchange: the status 1 is shown in its row and
    // no message is expected.
    QCOMPARE(tool->EGrpReadResult->GetEditText(CComK15MaxRead), u"1"_s);
    for (int i = 0; i < CComK15MaxRead; ++i) QVERIFY(!tool->EGrpReadResult->IsRowEnabled(i));
  }

  // A failed exchange says so; a refusal asks for access once and, refused
  // there, says "No Access"; nothing is shown either way, and the next read works.
  void failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("accessRequests");
    const QString comm = u"No communication"_s;
    // The part after @ is the start of the telegram the fault applies to; 07F2 is the physical
    // read that read() sends.
    QTest::newRow("silent") << u"silence:20@07F2"_s << comm << 0;
    QTest::newRow("refused") << u"nak@07F2"_s << u"No Access"_s << 1;
    QTest::newRow("access not allowed") << u"denied@07F2"_s << u"No Access"_s << 1;
    QTest::newRow("not supported") << u"invcrc:20@07F2"_s << comm << 0;
  }
  void failures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(int, accessRequests);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmK15Test* tool = m_tool;
    QVERIFY(sim.InjectFault(fault));
    if (!message.isEmpty()) m_rig->Prompts.ExpectMessage(message);
    read(3, 1, u"0"_s);
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Job()->Pending(); }, WaitMs));
    QVERIFY(QTest::qWaitFor([&] { return m_rig->Prompts.AllAnswered() && m_rig->AccessRequests == accessRequests; }, WaitMs));
    // The counts above may already match while a second access request is still on its way, so the
    // test lingers a moment and then compares again.
    QTest::qWait(50);
    QCOMPARE(m_rig->AccessRequests, accessRequests);
    QCOMPARE(tool->EGrpReadResult->GetEditText(CComK15MaxRead), QString());
    sim.ClearFaults();
    // The same read must succeed on the same window once the fault is gone, which shows that the
    // failure left no request pending.
    read(3, 1, u"0"_s);
    QVERIFY(QTest::qWaitFor([&] { return tool->EGrpReadResult->GetEditText(CComK15MaxRead) == u"0"_s; }, WaitMs));
  }

  // A write the device refuses asks for access once: the grant sends it
  // again; a refused access, or a refusal again after the grant, says "No
  // Access" and the memory keeps what it held.
  void refusedWrite_data() {
    RefusedWriteRows();
  }
  void refusedWrite() {
    QFETCH(int, refusals);
    QFETCH(bool, grant);
    QFETCH(bool, written);
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    TfrmK15Test* tool = m_tool;
    const quint32 at = 0x1300;
    // The byte is preset to 0x11 so that the outcome can be told from memory: 66 is stored as
    // 0x42, and a refused write leaves 0x11.
    QVERIFY(sim.SetK15Bytes(3, at, QByteArray(1, '\x11')));
    tool->RGRpTypeWrite->SetItemIndex(1);
    tool->CbbxMemTypeWrite->setCurrentIndex(3);
    tool->RGrpAnz->SetItemIndex(0);
    tool->EGrpAdr_Data->SetEditText(0, u"66"_s);
    tool->EdtWriteAdr->setText(u"0x1300"_s);
    // The core is filled by hand with the same values as the controls, so that the telegram can be
    // built before the click. Its first two bytes, 08 F3 for one physical byte, then aim the fault
    // at this write: one refusal gives "nak:1@08f3".
    tool->Core().WriteAddress = tool->EdtWriteAdr->text();
    tool->Core().WriteArea = 3;
    tool->Core().WritePhysical = true;
    tool->Core().WriteCountItem = 0;
    tool->Core().WriteData[0] = u"66"_s;
    const QByteArray head = tool->Core().BuildWrite().Telegram.left(2);
    QCOMPARE(head.size(), 2);
    QVERIFY(sim.InjectFault(u"nak:%1@%2"_s.arg(refusals).arg(QString::fromLatin1(head.toHex()))));
    m_rig->Form->Access->SetAccessRunner([this, grant](AccessLevelSession* s) {
      ++m_rig->AccessRequests;
      if (!grant) return s->Close();
      TAccessSeen seen;
      ScriptedAccessUser({0, QString(), 0, false}, seen)(s);
    });
    if (!written) m_rig->Prompts.ExpectMessage(u"No Access"_s);
    tool->BtnWrite->click();
    // A refused write leaves the result row blank, so there is no status to wait for; that case
    // waits for the message and for the job to end instead.
    if (written) {
      QVERIFY(QTest::qWaitFor([&] { return tool->EGrpWriteResult->GetEditText(0) == u"0"_s; }, WaitMs));
    } else {
      QVERIFY2(QTest::qWaitFor([&] { return m_rig->Prompts.AllAnswered() && !tool->Core().Job()->Pending(); },
                               WaitMs),
               qPrintable(m_rig->Prompts.Shown().join(u'|')));
      QCOMPARE(tool->EGrpWriteResult->GetEditText(0), QString());
    }
    QVERIFY(!tool->Core().Job()->Pending());
    // One request is the limit even when the device refuses again after the grant; the second
    // refusal must not ask the user once more.
    QCOMPARE(m_rig->AccessRequests, 1);
    QCOMPARE(sim.K15Bytes(3, at, 1), QByteArray(1, written ? '\x42' : '\x11'));
    QVERIFY2(m_rig->Prompts.AllAnswered(), qPrintable(m_rig->Prompts.Shown().join(u'|')));
    // Back to the rig's own counting refusal.
    m_rig->Form->Access->SetAccessRunner([this](AccessLevelSession* s) {
      ++m_rig->AccessRequests;
      s->Close();
    });
  }

  // Closed while its request waits in the queue: it never goes out.
  void closedWhileQueued() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    const int before = int(sim.K15Telegrams().size());
    read(3, 1, u"0"_s);
    // This has to be checked right after the click, before events run, because the request leaves
    // the queue by itself later.
    QVERIFY(m_tool->Core().Job()->Queued());
    ToolFrames(*m_rig->Form, FormName).value(0)->close();
    // The closed window must not be used again; with the pointer cleared, the next ensure() opens
    // a new one.
    m_tool = nullptr;
    QTest::qWait(4 * K15DelayMs);
    QCOMPARE(int(sim.K15Telegrams().size()), before);
    QVERIFY(m_rig->Prompts.AllAnswered());
  }

  // More data bytes than there are rows: the first fifteen are shown. The
  // device's own read service is replaced for the rest of this simulator's life.
  void moreDataThanRows() {
    QVERIFY(ready());
    Simulator& sim = m_rig->Sim();
    // The last byte of a reply is the status, here 3, and the 17 before it are data. The request
    // asks for one byte only, so the fifteen filled rows show that the display follows the reply's
    // length, not the count requested.
    const QByteArray answer = QByteArray(17, '\x07') + QByteArray(1, '\x03');
    sim.RegisterService(K15_2_PHYSICAL_READ, [answer](SimServiceContext&) { return SimReply::Of(answer); });
    TfrmK15Test* tool = m_tool;
    read(3, 0, u"0"_s);
    QVERIFY(QTest::qWaitFor([&] { return !tool->EGrpReadResult->GetEditText(CComK15MaxRead).isEmpty(); }, WaitMs));
    QCOMPARE(tool->EGrpReadResult->GetEditText(CComK15MaxRead), u"3"_s);
    for (int i = 0; i < CComK15MaxRead; ++i) {
      QVERIFY(tool->EGrpReadResult->IsRowEnabled(i));
      QCOMPARE(tool->EGrpReadResult->GetEditText(i), u"7"_s);
    }
  }

  // The line itself fails: the program's own messages; no hang.
  void lineFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("other protocol") << u"other"_s << QStringList{u"No communication"_s};
    QTest::newRow("line gone") << u"disconnect=2000"_s << QStringList{u"No communication"_s};
  }
  void lineFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    // A main window of its own: the line does not come back as it was.
    m_tool = nullptr;
    m_rig.reset();
    TToolWindowRig rig;
    QVERIFY(rig.Start());
    auto* tool = rig.Open<TfrmK15Test>(FormName);
    QVERIFY(tool);
    // The fault is set only after the window is open, so that starting the rig and opening the
    // window run on a working line.
    QVERIFY(rig.Sim().InjectFault(fault));
    for (const QString& m : messages) rig.Prompts.ExpectMessage(m);
    tool->CbbxMemType->setCurrentIndex(1);
    tool->CbBxReadAnz->setCurrentIndex(0);
    tool->EdtReadAdr->setText(u"0"_s);
    tool->BtnRead->click();
    QVERIFY2(QTest::qWaitFor([&] { return rig.Prompts.AllAnswered(); }, WaitMs), qPrintable(rig.Prompts.Shown().join(u'|')));
    QVERIFY(QTest::qWaitFor([&] { return !tool->Core().Job()->Pending(); }, WaitMs));
    rig.Sim().ClearFaults();
  }

 private:
  // A physical read of count item countItem in area at address, through the window.
  void read(int area, int countItem, const QString& address) {
    // Physical comes first because logical mode disables area and count and resets the count. The
    // function returns right after the click, so the caller waits for the result; it also needs
    // ready() to have succeeded, as m_tool is used unchecked.
    m_tool->RGRpTypeRead->SetItemIndex(1);
    m_tool->CbbxMemType->setCurrentIndex(area);
    m_tool->CbBxReadAnz->setCurrentIndex(countItem);
    m_tool->EdtReadAdr->setText(address);
    m_tool->BtnRead->click();
  }
  // The rig is made once and the window is opened only when m_tool is null. A test that closes the
  // window or drops the rig must therefore clear m_tool itself.
  bool ensure() {
    if (!m_rig) {
      m_rig = std::make_unique<TToolWindowRig>();
      if (!m_rig->StartCountingAccess()) return false;
    }
    if (!m_tool) m_tool = m_rig->Open<TfrmK15Test>(FormName);
    return m_tool;
  }
  // The order matters: ensure() creates the rig that the second call uses, and a failure there
  // skips that call.
  bool ready() { return ensure() && m_rig->Ready(WaitMs); }

  std::unique_ptr<TToolWindowRig> m_rig;
  TfrmK15Test* m_tool = nullptr;
};

QTEST_MAIN(TestK15Test)
#include "tst_k15test.moc"
