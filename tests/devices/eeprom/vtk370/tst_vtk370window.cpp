// TfrmVTK300KS as the program opens it: the real scan finds a simulated VTK
// 370 over a pseudo-terminal, the dispatch opens the window through the
// registry, the variant read extends the caption; the air-control read fills
// both parameter pages; a write with the device's PIN ends with the date and
// the parameter-store order, and the page is read again; a wrong PIN sends
// nothing.

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "bus/busprot.h"
#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/vtk370/checks.h"
#include "devices/eeprom/vtk370/vtk370.h"
#include "tests/devices/eeprom/vtk370/vtk370rig.h"

using namespace vtk370test;

namespace {

// The terminal window: the received bytes it is shown, marked when secret.
class TTerminalBytes : public QObject {
 public:
  QList<std::pair<int, bool>> Received;
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_TERMINAL_RX) Received.append({int(m->WParam), m->LParam == 1});
      return true;
    }
    return QObject::event(e);
  }
};

int IndexOf(TEepromWindow& w, const QString& control) {
  const TFormControl* c = w.Form().Control(control);
  return c ? c->Index : -2;
}

// The profile's record was modified on 12 March of a year stored as nibble 9: the window shows the latest
// such year not after today's.
QString ProfileModDate() { return Vtk370::FormatDeviceDate(0x39, 12, u'.', QDate::currentDate()); }

}  // namespace

class TestVtk370Window : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpVtk370Tests(); }
  void init() { SetUpTest(); }

  // The scan names the device; the window reads its variant and extends the caption.
  void opensWithVariantCaption() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QCOMPARE(DeviceTable().Entry(1)->FormName, Vtk370::FormName);
    const QString scanned = DeviceTable().Entry(1)->Name;
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(qobject_cast<Vtk370::TfrmVTK300KS*>(window));
    QCOMPARE(window->Caption(), scanned + u" TC Pb FM/CSA"_s);
    QCOMPARE(window->Variant().Firmware, 3);
    QVERIFY(window->SymbolsUsable());
    QCOMPARE(window->Level(), int(TEepromWindow::LevelOnline));
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // One read of the block fills the air-control and the burner page.
  void airReadFillsBothPages() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::AirPage);
    QVERIFY(window);
    QVERIFY(window->PageReadOnce(Vtk370::BurnerPage));
    QCOMPARE(TextOf(*window, u"EGRpVSP/0"_s), u"30"_s);        // P18
    QCOMPARE(TextOf(*window, u"EgrpGeblVlz/0"_s), u"1"_s);     // P20: stored 11
    QCOMPARE(IndexOf(*window, u"RGrpP24"_s), 3);               // MB_0004 field 2: TC
    QCOMPARE(IndexOf(*window, u"CbBxTCPruefzeit"_s), 1);       // 8 + 8 + 3 s: "20 s"
    QCOMPARE(IndexOf(*window, u"RGrpP4"_s), 1);
    QCOMPARE(TextOf(*window, u"EGrpModDate1/0"_s), ProfileModDate());
    QCOMPARE(TextOf(*window, u"EGrpP11/0"_s), u"10"_s);        // P11 on the burner page
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The burner read fills the air-control page too: showing it reads nothing more.
  void burnerReadFillsAirPage() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    QVERIFY(window->PageReadOnce(Vtk370::AirPage));
    rig->Sim()->ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Vtk370::AirPage));
    QVERIFY(!window->PageBusy(Vtk370::AirPage));
    QCOMPARE(TextOf(*window, u"EGRpVSP/0"_s), u"30"_s);
    QCOMPARE(IndexOf(*window, u"RGrpP24"_s), 3);
    QCOMPARE(IndexOf(*window, u"CbBxTCPruefzeit"_s), 1);
    QCOMPARE(TextOf(*window, u"EGrpModDate1/0"_s), ProfileModDate());
    QVERIFY(Wire(*rig->Sim()).filter(QRegularExpression(u"^R"_s)).isEmpty());
  }

  // P11 written with the PIN: the changed byte and the checksum, the date,
  // the store order; the device holds them and the page is read again.
  void writeWithPin() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
    window->Binder().ShowAll();
    rig->Prompts.ExpectInput(u"PIN"_s, u"1234"_s);
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Started);
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEA_CONST_CRC"_s);
    const int password = dev.EepromAddress(u"EEA_Password"_s);
    const int p11 = first + 17;
    QTRY_VERIFY_WITH_TIMEOUT(Wire(sim).contains(u"S90=1"_s) && !window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    // the re-read follows
    QTRY_VERIFY2_WITH_TIMEOUT(Wire(sim).count(u"R%1"_s.arg(first)) >= 1 && !window->PageBusy(Vtk370::BurnerPage),
                              qPrintable(Wire(sim).join(u' ') + rig->Prompts.Shown().join(u'|')), JobWaitMs);
    const QDate today = QDate::currentDate();
    const QStringList expected{u"W%1=20"_s.arg(p11), u"W%1=%2"_s.arg(crc).arg(dev.ComputedChecksum(0)),
                               u"W%1=%2"_s.arg(password + 6).arg(PackedMonthYear(today)),
                               u"W%1=%2"_s.arg(password + 7).arg(today.day()), u"S91=199"_s, u"S90=1"_s};
    QStringList writes;
    for (const QString& item : Wire(sim))
      if (item.contains(u'=')) writes << item;
    QCOMPARE(writes, expected);
    QCOMPARE(rig->Memory().Read('R', p11), 20);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(dev.RamChecksum(0), dev.ComputedChecksum(0));  // the store order renewed the RAM copy
    QCOMPARE(rig->Memory().Read('D', 0x28 + 17), 20);  // its RAM copy (MB_0003 at 0x28)
    QCOMPARE(TextOf(*window, u"EGrpP11/0"_s), u"20"_s);
    QCOMPARE(TextOf(*window, u"EGrpModDate/0"_s),
             Vtk370::FormatDeviceDate(PackedMonthYear(today), quint8(today.day()), u'.', today));
    // Today's date read back from the device's four-bit year shows today's year, whole in its field.
    const QString date = today.toString(u"dd.MM.yy"_s);
    auto* dateRow = window->findChild<TEditGroup*>(u"EGrpModDate"_s);
    QVERIFY(dateRow);
    QCOMPARE(dateRow->GetEditText(0), date);
    const QLineEdit* dateEdit = dateRow->GetEdit(0);
    QVERIFY2(dateEdit->fontMetrics().horizontalAdvance(date) < dateEdit->width() - 4,
             qPrintable(QString::number(dateEdit->width())));
    // the PIN itself went to no message
    for (const QString& shown : rig->Prompts.Shown()) QVERIFY(!shown.contains(u"1234"_s));
  }

  // P26 splits into the TC times, which the device keeps; the read finds P26 back from them.
  void tcPeriodSplitAndBack_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("opening");
    QTest::newRow("10 s") << 0 << 3 << 3;
    QTest::newRow("250 s") << 24 << 123 << 3;
  }
  void tcPeriodSplitAndBack() {
    QFETCH(int, item);
    QFETCH(int, waiting);
    QFETCH(int, opening);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::AirPage);
    QVERIFY(window);
    // pre- and post-purge at least the TC period
    window->Form().SetText(u"EGRpVSP/0"_s, u"250"_s);
    window->Form().SetText(u"EGRpNSP/0"_s, u"250"_s);
    window->Form().SetIndex(u"CbBxTCPruefzeit"_s, item, TChangeSource::User);
    QCOMPARE(TextOf(*window, u"EGrpTC/0"_s), QString::number(waiting));
    QCOMPARE(TextOf(*window, u"EGrpTC/1"_s), QString::number(waiting));
    QCOMPARE(TextOf(*window, u"EGrpTC/2"_s), QString::number(opening));
    rig->Prompts.ExpectInput(u"PIN"_s, u"1234"_s);
    QCOMPARE(window->WritePage(Vtk370::AirPage), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(Wire(*rig->Sim()).contains(u"S90=1"_s) && !window->PageBusy(Vtk370::AirPage), JobWaitMs);
    const int first = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s);
    constexpr int TestingOffset = 19, WaitingOffset = 20, OpeningOffset = 21;
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', first + WaitingOffset), waiting, JobWaitMs);
    QCOMPARE(rig->Memory().Read('R', first + TestingOffset), waiting);
    QCOMPARE(rig->Memory().Read('R', first + OpeningOffset), opening);
    // the page read again shows the period from the three times
    window->Form().SetIndex(u"CbBxTCPruefzeit"_s, 5, TChangeSource::Read);
    // The window reads a written page again by itself; a read asked for while that runs is refused.
    QVERIFY(QTest::qWaitFor([&] { return window->ReadPage(Vtk370::AirPage); }, JobWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::AirPage), JobWaitMs);
    QCOMPARE(IndexOf(*window, u"CbBxTCPruefzeit"_s), item);
  }

  // P24 is kept as the two-bit field MB_0004: TC as 2, and a field of 3
  // selects POC although the variant hides that item.
  void p24Field_data() {
    QTest::addColumn<int>("written");  // P24 item written; -1: the field set in the device
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("read");  // P24 item after the read
    QTest::newRow("TC stored as 2") << 3 << 2 << 3;
    QTest::newRow("pre-purge stored as 1") << 1 << 1 << 1;
    QTest::newRow("field 3 reads POC") << -1 << 3 << 2;
  }
  void p24Field() {
    QFETCH(int, written);
    QFETCH(int, field);
    QFETCH(int, read);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::AirPage);
    QVERIFY(window);
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEA_CONST_CRC"_s);
    constexpr int FieldOffset = 26;
    if (written >= 0) {
      window->Form().SetIndex(u"RGrpP24"_s, written, TChangeSource::User);
      rig->Prompts.ExpectInput(u"PIN"_s, u"1234"_s);
      QCOMPARE(window->WritePage(Vtk370::AirPage), TWriteStart::Started);
      QTRY_VERIFY_WITH_TIMEOUT(Wire(*rig->Sim()).contains(u"S90=1"_s) && !window->PageBusy(Vtk370::AirPage),
                               JobWaitMs);
      QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', first + FieldOffset) & 0x03, field, JobWaitMs);
    } else {
      rig->Memory().SetByte(SimRadi2Memory::Eeprom, first + FieldOffset, quint8(field));
      rig->Memory().SetByte(SimRadi2Memory::Eeprom, crc, quint8(dev.ComputedChecksum(0)));
    }
    // After a write the window's own read of the page may still be starting or running.
    QVERIFY(QTest::qWaitFor([&] { return window->ReadPage(Vtk370::AirPage); }, JobWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::AirPage), JobWaitMs);
    QCOMPARE(IndexOf(*window, u"RGrpP24"_s), read);
    QCOMPARE(IndexOf(*window, u"RGrpMB0004"_s), field);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // A P24 chosen on the air page and not yet written survives a read of the
  // burner page (which leaves the air page's controls as edited), and the
  // air write then sends that choice.
  void p24ChoiceSurvivesBurnerRead() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::AirPage);
    QVERIFY(window);
    const int first = rig->Eeprom()->EepromAddress(u"EEA_CONST_ANF"_s);
    constexpr int FieldOffset = 26, TcField = 2, PrePurgeItem = 1;
    QCOMPARE(rig->Memory().Read('R', first + FieldOffset) & 0x03, TcField);
    QCOMPARE(IndexOf(*window, u"RGrpP24"_s), 3);
    const int tcPeriod = IndexOf(*window, u"CbBxTCPruefzeit"_s);
    window->Form().SetIndex(u"RGrpP24"_s, PrePurgeItem, TChangeSource::User);
    QVERIFY(window->ReadPage(Vtk370::BurnerPage));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::BurnerPage), JobWaitMs);
    QCOMPARE(IndexOf(*window, u"RGrpP24"_s), PrePurgeItem);
    QCOMPARE(IndexOf(*window, u"CbBxTCPruefzeit"_s), tcPeriod);
    rig->Prompts.ExpectInput(u"PIN"_s, u"1234"_s);
    QCOMPARE(window->WritePage(Vtk370::AirPage), TWriteStart::Started);
    QTRY_VERIFY_WITH_TIMEOUT(Wire(*rig->Sim()).contains(u"S90=1"_s) && !window->PageBusy(Vtk370::AirPage), JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rig->Memory().Read('R', first + FieldOffset) & 0x03, PrePurgeItem, JobWaitMs);
    // and the page shows it after the write
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Vtk370::AirPage), JobWaitMs);
    QCOMPARE(IndexOf(*window, u"RGrpP24"_s), PrePurgeItem);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // A language switch: the texts change, the control rules and the variant's
  // own rules hold as before, the pages read stay read.
  void languageSwitch_data() {
    QTest::addColumn<int>("variant");  // VAR_VTK in RAM
    QTest::addColumn<bool>("bus");     // P31 and P32 shown
    QTest::newRow("TC Pb with bus parameters") << 0x15 << true;
    QTest::newRow("TC Pb without bus parameters") << 0x05 << false;
  }
  void languageSwitch() {
    QFETCH(int, variant);
    QFETCH(bool, bus);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    constexpr int VarVtk = 0x3E;
    rig->Memory().SetByte(SimRadi2Memory::Ram, VarVtk, quint8(variant));
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(Vtk370::AirPage));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(Vtk370::AirPage) && !window->PageBusy(Vtk370::AirPage), JobWaitMs);
    window->Form().SetIndex(u"RGrpP4"_s, 0, TChangeSource::User);
    auto check = [&](const QString& p5Items) {
      QVERIFY(!window->Form().Control(u"RGrpP5"_s)->Enabled);
      QVERIFY(!window->Form().Control(u"RGrpP6"_s)->Enabled);  // FM/CSA: pre-purge fixed on
      QVERIFY(window->Form().Control(u"CbBxTCPruefzeit"_s)->Enabled);
      QCOMPARE(window->Form().Control(u"ChkBxP31"_s)->Visible, bus);
      QCOMPARE(window->Form().Control(u"RGrpP32"_s)->Visible, bus);
      QCOMPARE(window->findChild<QWidget*>(u"RGrpP5"_s)->isEnabled(), false);
      QCOMPARE(window->ItemsOf(*window->Form().Control(u"RGrpP5"_s)).value(0), p5Items);
    };
    check(u"(0) Off"_s);
    TLangTexts::Instance().SetLanguage(LangGerman);
    check(u"(0) Aus"_s);
    QCOMPARE(window->Pages()->tabText(window->Pages()->indexOf(window->findChild<QWidget*>(Vtk370::BurnerPage))),
             u"Brenner"_s);
    QVERIFY(window->PageReadOnce(Vtk370::AirPage));
    TLangTexts::Instance().SetLanguage(LangEnglish);
    check(u"(0) Off"_s);
  }

  // The PIN record's bytes reach the terminal marked secret, even when
  // another window made its own description current meanwhile.
  void pinHiddenFromTerminal() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    TTerminalBytes terminal;
    ActiveProtocol->TerminalHandle = &terminal;
    const std::shared_ptr<TBusDevice> other = CurrentBusDevice;
    CurrentBusDevice.reset();
    window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
    rig->Prompts.ExpectInput(u"PIN"_s, u"4321"_s).ExpectMessage(u"Invalid PIN!"_s);
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Refused);
    QCoreApplication::sendPostedEvents();
    ActiveProtocol->TerminalHandle = nullptr;
    CurrentBusDevice = other;
    // The record's three bytes (0x34 0x12 0x85) answered, each marked.
    int marked = 0;
    for (const auto& shown : terminal.Received) marked += shown.second ? 1 : 0;
    QVERIFY2(marked >= 3, qPrintable(QString::number(marked)));
  }

  // A wrong or cancelled PIN: "Invalid PIN!", not one byte written, the edit image as the device's.
  void wrongPinSendsNothing_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("ok");
    QTest::newRow("wrong") << u"4321"_s << true;
    QTest::newRow("cancelled") << u"1234"_s << false;
  }
  void wrongPinSendsNothing() {
    QFETCH(QString, entered);
    QFETCH(bool, ok);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    window->Form().SetText(u"EGrpP11/0"_s, u"20"_s);
    rig->Prompts.ExpectInput(u"PIN"_s, entered, ok).ExpectMessage(u"Invalid PIN!"_s);
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Refused);
    for (const QString& item : Wire(sim)) QVERIFY2(!item.contains(u'='), qPrintable(item));
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(std::ranges::equal(window->Images().EditImage.Bytes(), window->Images().DeviceImage.Bytes()));
    QVERIFY(!window->PageBusy(Vtk370::BurnerPage));
  }

  // A block the device's own rules refuse (here the fan pre-run time of the
  // air page, which a burner write takes over as it is): the rules speak
  // before anything is compared, so an unchanged page asks no "Transfer all
  // data?" and nothing is sent.
  void implausibleBlockAsksNothing() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEA_CONST_CRC"_s);
    constexpr int FanPreRunOffset = 15, Implausible = 20;  // tcGeblVlz takes 0 and 1, 11 .. 251
    rig->Memory().SetByte(SimRadi2Memory::Eeprom, first + FanPreRunOffset, quint8(Implausible));
    rig->Memory().SetByte(SimRadi2Memory::Eeprom, crc, quint8(dev.ComputedChecksum(0)));
    const QString broken = u"Parameter on adress: %1 ("_s.arg(first + FanPreRunOffset);
    rig->Prompts.ExpectMessage(broken);  // the read shows it
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    QVERIFY(rig->Prompts.AllAnswered());
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(broken);
    QCOMPARE(window->WritePage(Vtk370::BurnerPage), TWriteStart::Refused);
    QVERIFY(rig->Prompts.AllAnswered());
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.contains(u'='), qPrintable(item));
    QVERIFY(std::ranges::equal(window->Images().EditImage.Bytes(), window->Images().DeviceImage.Bytes()));
    QVERIFY(!window->PageBusy(Vtk370::BurnerPage));
  }

  // Rows the device would refuse are set to what it takes and focused; nothing is sent.
  void rulesStopWrite_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    QTest::newRow("P29 17") << Vtk370::BurnerPage << u"EGrpPRestFS/7"_s << u"17"_s << u"20"_s << QString();
    QTest::newRow("P29 14") << Vtk370::BurnerPage << u"EGrpPRestFS/7"_s << u"14"_s << u"10"_s << QString();
    QTest::newRow("P12 4") << Vtk370::BurnerPage << u"EGrpPRestFS/3"_s << u"4"_s << u"2"_s << QString();
    QTest::newRow("P21 2.5") << Vtk370::BurnerPage << u"EGrpPRestFS/2"_s << u"2.5"_s << u"0"_s << QString();
    // TC with P26 "20 s": the pre-purge time below it
    QTest::newRow("P18 below P26") << Vtk370::AirPage << u"EGRpVSP/0"_s << u"10"_s << u"10"_s
                                   << u"P18: Pre-purge time < P26: TC test period"_s;
  }
  void rulesStopWrite() {
    QFETCH(QString, page);
    QFETCH(QString, row);
    QFETCH(QString, value);
    QFETCH(QString, message);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    rig->Sim()->ClearRadi2Items();
    window->Form().SetText(row, value);
    if (!message.isEmpty()) rig->Prompts.ExpectMessage(message);
    QCOMPARE(window->WritePage(page), TWriteStart::Refused);
    QTEST(TextOf(*window, row), "after");
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.contains(u'='), qPrintable(item));
    QVERIFY(rig->Prompts.AllAnswered());
    QVERIFY(!window->PageBusy(page));
  }

  // Each parameter page's file: the page caption and the window caption, its
  // rows; loaded back it restores a changed row; a file of another device
  // changes nothing.
  void pageFiles_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("row");
    QTest::newRow("burner *.EPB") << u"GrpBxFSFile"_s << Vtk370::BurnerPage << u"EGrpP11/0"_s;
    QTest::newRow("air control *.EPK") << u"GrpBxAirFile"_s << Vtk370::AirPage << u"EGRpVSP/0"_s;
  }
  void pageFiles() {
    QFETCH(QString, group);
    QFETCH(QString, page);
    QFETCH(QString, row);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"p.txt"_s);
    const QString saved = TextOf(*window, row);
    QVERIFY(window->SavePageFile(group, file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString first = QString::fromLatin1(f.readLine()).trimmed();
    f.close();
    QVERIFY2(first.endsWith(u' ' + window->Caption()), qPrintable(first));
    window->Form().SetText(row, u"99"_s);
    QVERIFY(window->LoadPageFile(group, file));
    QCOMPARE(TextOf(*window, row), saved);
    // the same file from another device
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray text = f.readAll().replace("VTK 370", "VTK 300");
    f.resize(0);
    f.write(text);
    f.close();
    window->Form().SetText(row, u"99"_s);
    rig->Prompts.ExpectMessage(u"Different device"_s);
    QVERIFY(!window->LoadPageFile(group, file));
    QCOMPARE(TextOf(*window, row), u"99"_s);
  }

  // The calibration takes the live offset and test value into the block,
  // proven by the device's identity and configuration first.
  void calibration() {
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s);
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"For calibration disconnect Io-input!"_s).ExpectMessage(u"Switch off device!"_s);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnCalib"_s), Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(rig->Memory().Read('R', first + 10), 52);  // epIonNull := Z_Ion
    QCOMPARE(rig->Memory().Read('R', first + 11), 41);  // epIonTst0 := Ion_Tst_0
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(TextOf(*window, u"EGrpFlParas/1"_s), u"52"_s);
    const QStringList wire = Wire(*rig->Sim());
    QVERIFY(wire.indexOf(u"C247"_s) < wire.indexOf(u"W%1=52"_s.arg(first + 10)));
  }

  // A RAM copy that does not agree with the block: nothing written.
  void calibrationRefused_data() {
    QTest::addColumn<bool>("resealed");
    QTest::addColumn<QString>("message");
    QTest::newRow("RAM copy damaged") << false << u"ERROR: RAM-CRC!"_s;
    QTest::newRow("RAM copy differs") << true << u"ERROR: RAM-Data <> EE-Data!"_s;
  }
  void calibrationRefused() {
    QFETCH(bool, resealed);
    QFETCH(QString, message);
    auto rig = StartedRig(QString::fromLatin1(Profile));
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, Vtk370::BurnerPage);
    QVERIFY(window);
    constexpr int Mirror = 0x28, Length = 27;  // MB_0003 and the block's bytes before its checksum
    QByteArray ram;
    for (int a = Mirror; a < Mirror + Length; ++a) ram += char(rig->Memory().Read('D', a));
    ram[5] = char(99);  // TCNSP
    rig->Memory().SetBytes(SimRadi2Memory::Ram, Mirror, ram);
    if (resealed)
      rig->Memory().SetByte(SimRadi2Memory::Ram, Mirror + Length,
                            quint8(BlockChecksum(reinterpret_cast<const quint8*>(ram.constData()), Length, 0, Length, false)));
    rig->Sim()->ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"For calibration"_s).ExpectMessage(message);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnCalib"_s), Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    for (const QString& item : Wire(*rig->Sim())) QVERIFY2(!item.contains(u'='), qPrintable(item));
  }
};

QTEST_MAIN(TestVtk370Window)
#include "tst_vtk370window.moc"
