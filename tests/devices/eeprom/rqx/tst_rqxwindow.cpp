// TfrmRQX as the program opens it: the real scan finds a simulated RQX over
// a pseudo-terminal and the dispatch opens the window through the registry.
// The caption's variant, the pages read and shown, the process values by the
// drive code, the writes into the EEPROM and the block's mirror behind the
// identity (adjustable and analog with code 1, factory with the restart
// question), the "nothing changed" question, and the faults: another device,
// a silent device, a block whose checksum does not match.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/func.h"
#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/rqx/rqxpresets.h"
#include "shell/devicetable.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
const QString ServicePage = u"TbShtService"_s;
const QString AnalogPage = u"TbShtAnalog"_s;
const QString FactoryPage = u"TbShtFailSafe"_s;
const QString StatisticsPage = u"TbShtStatistik"_s;
// Addresses of the simulated RQX (sim/data/eeprom/rqx-fw01.txt).
constexpr int FactoryFirst = 0x40, FactoryCrc = 0x5F, FactoryRam = 0x28;
constexpr int ServiceFirst = 0x60, ServiceCrc = 0x7F, ServiceRam = 0x80;
constexpr int AnalogFirst = 0x80, AnalogCrc = 0x9F, AnalogXram = 0xFB40;
constexpr int BlockLength = 32;
constexpr int FunctionCode = 0x51, FunctionCheck = 0x52;
constexpr int UserDate = 0x124;
constexpr int FactoryBlock = 0, ServiceBlock = 1, AnalogBlock = 2;  // the profile's block lines
const QStringList Identity{u"C239"_s, u"C240"_s, u"C241"_s, u"C242"_s, u"C245"_s, u"C246"_s, u"C247"_s};

std::unique_ptr<DeviceWindowRig> StartedRig(const QString& profileName) {
  return rqwindowtest::StartedRig(profileName);
}

const QStringList Pages{ServicePage, AnalogPage, FactoryPage, StatisticsPage};
bool Idle(TEepromWindow* w) { return rqwindowtest::Idle(w, Pages); }
// Scanned, opened, and one page read.
TEepromWindow* OpenAndRead(DeviceWindowRig& rig, const QString& page) {
  return rqwindowtest::OpenAndRead(rig, {page}, Pages);
}
using rqwindowtest::Item;
using rqwindowtest::SetRow;
using rqwindowtest::Text;
using rqwindowtest::WritesTo;

// The write items of the wire: identity reads and every item with a value.
QStringList WritesOf(const QStringList& wire) {
  QStringList out;
  for (const QString& item : wire)
    if (item.startsWith(u'C') || item.contains(u'=')) out << item;
  return out;
}

QStringList CodeItems(int code) {
  return {Item(u'S', FunctionCode, code), Item(u'S', FunctionCheck, 0xFF - code)};
}

// The shell's choice of the current device by the active child, over the rig's device table and MDI area.
class TAreaSelection : public IDeviceSelection {
 public:
  explicit TAreaSelection(QMdiArea* area) : m_area(area) { SetDeviceSelection(this); }
  ~TAreaSelection() override { SetDeviceSelection(nullptr); }
  int EntryCount() const override { return TDeviceTable::Size; }
  QString EntryName(int i) const override { return DeviceTable().Entry(i)->Name; }
  std::optional<QString> ActiveChildCaption() const override {
    QMdiSubWindow* active = m_area->activeSubWindow();
    return active ? std::optional<QString>(active->windowTitle()) : std::nullopt;
  }
  void SelectEntry(int i) override { DeviceTable().SelectEntry(i); }

 private:
  QMdiArea* m_area;
};

}  // namespace

class TestRqxWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    eepromwindowtest::SetUpEepromWindowTests();
    Rqx::TTimings::PageDelayMs = 0;
  }
  void init() {
    TProcessPoller::PeriodMs = 50;
    TProcessPoller::BlankMs = 3000;
  }

  // Coming to the front makes the window's device the current one.
  void activationSelectsDevice() {
    auto rig = rqwindowtest::StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    QMdiSubWindow* sub = rig->OpenDeviceWindow();
    QVERIFY(sub && sub->mdiArea());
    const int own = DeviceTable().CurrentDevice();
    QCOMPARE(DeviceTable().Entry(own)->Name, sub->windowTitle());
    TAreaSelection selection(sub->mdiArea());
    sub->mdiArea()->setActiveSubWindow(nullptr);
    QVERIFY(DeviceTable().SelectDevice(own == 0 ? 1 : 0));
    sub->mdiArea()->setActiveSubWindow(sub);
    QTRY_COMPARE_WITH_TIMEOUT(DeviceTable().CurrentDevice(), own, JobWaitMs);
  }

  // The scan names the device by its variant bytes; the caption decides the
  // modes and the analog page; the adjustable page shows the device.
  void openAndRead_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("modes");
    QTest::newRow("plain") << u"rqx-fw01"_s << u"RQ40 -Fw01"_s << 10;
    QTest::newRow("4-20 mA") << u"rqxa-fw01"_s << u"RQ40 4-20mA -Fw01"_s << 16;
  }
  void openAndRead() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    QFETCH(int, modes);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ServicePage);
    QVERIFY(window);
    QCOMPARE(window->Kind().FormName, u"frmRQX"_s);
    QCOMPARE(window->Caption(), caption);
    QCOMPARE(window->Variant().Firmware, 1);
    QCOMPARE(window->findChild<QComboBox*>(u"CbBxOpMode"_s)->count(), modes);
    const QTabWidget* tabs = window->Pages();
    QCOMPARE(tabs->isTabVisible(tabs->indexOf(window->findChild<QWidget*>(AnalogPage))), modes == 16);
    const TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"CbBxOpMode"_s)->Index, 0);  // mode 1
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"100.00"_s);
    QCOMPARE(Text(window, u"EGrpNFS/1"_s), u"50.00"_s);
    QCOMPARE(Text(window, u"EGrpNFS/3"_s), u"1.0"_s);
    // mode 1: the intermediate position and t3..t6 disabled
    QVERIFY(!form.Control(u"EGrpNFS/1"_s)->Enabled);
    QVERIFY(form.Control(u"EGrpNFS/4"_s)->Enabled);
    QVERIFY(!form.Control(u"EGrpNFS/5"_s)->Enabled);
    // A1 at the OPEN position compared "greater/equal"; A2 the free position with its range
    QCOMPARE(form.Control(u"CbBxA1out"_s)->Index, 4);
    QCOMPARE(form.Control(u"CbBxA1Comp"_s)->Index, 1);
    QVERIFY(form.Control(u"CbBxA1Comp"_s)->Visible);
    QVERIFY(!form.Control(u"EGrpMinMaxA1/0"_s)->Visible);
    QCOMPARE(form.Control(u"CbBxA2out"_s)->Index, 5);
    QVERIFY(form.Control(u"EGrpMinMaxA2/0"_s)->Visible);
    QCOMPARE(Text(window, u"EGrpMinMaxA2/1"_s), u"60.00"_s);
    QVERIFY(!form.Control(u"CbBxA2Comp"_s)->Visible);
    QVERIFY(!form.Control(u"ChkGrpErrorA1_0"_s)->Visible);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The fault message shows its boxes, read from the device's bits.
  void faultOutput() {
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, ServicePage);
    QVERIFY(window);
    window->Form().SetIndex(u"CbBxA1out"_s, 6, TChangeSource::User);
    const TEepromForm& form = window->Form();
    QVERIFY(form.Control(u"ChkGrpErrorA1_0"_s)->Visible);
    QVERIFY(form.Control(u"ChkGrpErrorA1_0"_s)->Checked);  // "device faulty"
    QVERIFY(!form.Control(u"ChkGrpErrorA1_4"_s)->Checked);
    QVERIFY(!form.Control(u"CbBxA1Comp"_s)->Visible);
    QCOMPARE(form.Control(u"CbBxA1Comp"_s)->Index, 0);
    QVERIFY(form.Control(u"ChkGrpErrorA2_4"_s)->Checked);  // A2: "device in manual operation"
  }

  // The process page: the status poll's drive code gives the steps for 100 %.
  void processValues() {
    auto rig = StartedRig(u"rqxa-fw01"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    // drive code 1: 320 steps, 160 steps are 50 % and 45°
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpValues/0"_s), u"50.00"_s, JobWaitMs);
    QCOMPARE(Text(window, u"EGrpValues/2"_s), u"45.00"_s);
    QCOMPARE(Rq::StepsFor100(*window), 320);
    QVERIFY(rig->Memory().SetSymbol(u"XCopy"_s, QByteArray("\x01\x40", 2)));
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpValues/1"_s), u"100.00"_s, JobWaitMs);
    QCOMPARE(Text(window, u"EGrpValues/3"_s), u"90.00"_s);
    QVERIFY(rig->Memory().SetSymbol(u"InfoXIST"_s, QByteArray(1, char(0x83))));
    QTRY_VERIFY_WITH_TIMEOUT(window->Form().Control(u"ChkBxHB"_s)->Checked, JobWaitMs);
    QCOMPARE(window->Form().Control(u"CbBxStep"_s)->Index, 3);
  }

  // A write of a changed value: the identity, the changed bytes 'W' into the
  // EEPROM with the block's checksum, the same bytes in the same order into
  // the mirror, code 1; the simulator's EEPROM and mirror hold them, and the
  // page shows them again.
  void changedWrite_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("first");
    QTest::addColumn<QChar>("mirrorLetter");
    QTest::addColumn<int>("mirror");
    QTest::addColumn<QList<int>>("offsets");  // of the changed bytes, the checksum last
    QTest::addColumn<QList<int>>("bytes");
    QTest::addColumn<int>("code");  // -1: none (the restart question, answered No)
    // 90.00 % = 9000 = 0x2328, high byte first
    QTest::newRow("adjustable") << u"rqx-fw01"_s << ServicePage << u"EGrpNFS"_s << 0 << u"90"_s << u"90.00"_s << ServiceBlock
                                << ServiceFirst << QChar(u'S') << ServiceRam << QList<int>{1, 2}
                                << QList<int>{0x23, 0x28} << 1;
    QTest::newRow("analog") << u"rqxa-fw01"_s << AnalogPage << u"EdtFilt"_s << 0 << u"0.8"_s << u"0.8"_s << AnalogBlock
                            << AnalogFirst << QChar(u'Y') << AnalogXram << QList<int>{1} << QList<int>{8} << 1;
    // 1200 steps = 0x04B0
    QTest::newRow("factory") << u"rqx-fw01"_s << FactoryPage << u"EGrpFs"_s << 0 << u"1200"_s << u"1200"_s << FactoryBlock
                             << FactoryFirst << QChar(u'S') << FactoryRam << QList<int>{1, 2} << QList<int>{0x04, 0xB0}
                             << -1;
  }
  void changedWrite() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(int, block);
    QFETCH(int, first);
    QFETCH(QChar, mirrorLetter);
    QFETCH(int, mirror);
    QFETCH(QList<int>, offsets);
    QFETCH(QList<int>, bytes);
    QFETCH(int, code);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    SimEepromDevice& dev = *rig->Eeprom();
    sim.ClearRadi2Items();
    SetRow(window, group, row, value);
    if (code < 0) rig->Prompts.ExpectMessage(u"start"_s, PbNo);
    const QString writeButton = page == ServicePage ? u"BtnServiceWrite"_s
                                : page == AnalogPage ? u"BtnAnalogWrite"_s
                                                     : u"BtnFSWrite"_s;
    QTest::mouseClick(window->findChild<QPushButton*>(writeButton), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        rig->Prompts.AllAnswered() && WritesOf(Radi2Wire(sim)).size() > Identity.size() + 2 * offsets.size() &&
            Radi2Wire(sim).count(u"R%1"_s.arg(first)) > 0 && Idle(window),
        JobWaitMs);
    const int crc = dev.ComputedChecksum(block);
    QStringList expected = Identity;
    for (int i = 0; i < offsets.size(); ++i) expected << Item(u'W', first + offsets.at(i), bytes.at(i));
    expected << Item(u'W', first + BlockLength - 1, crc);
    for (int i = 0; i < offsets.size(); ++i) expected << Item(mirrorLetter, mirror + offsets.at(i), bytes.at(i));
    expected << Item(mirrorLetter, mirror + BlockLength - 1, crc);
    if (code >= 0) expected << CodeItems(code);
    QCOMPARE(WritesOf(Radi2Wire(sim)), expected);
    QCOMPARE(dev.StoredChecksum(block), crc);
    const char mirrorRead = mirrorLetter == u'Y' ? 'X' : 'D';
    for (int i = 0; i < offsets.size(); ++i) {
      QCOMPARE(rig->Memory().Read('R', first + offsets.at(i)), bytes.at(i));
      QCOMPARE(rig->Memory().Read(mirrorRead, mirror + offsets.at(i)), bytes.at(i));
    }
    // read back from the device
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, group + u"/"_s + QString::number(row)), shown, JobWaitMs);
    QVERIFY(rig->Prompts.AllAnswered());
  }

  // Nothing changed: No sends nothing; Yes writes every byte 'W', then every
  // mirror byte, then code 1.
  void nothingChanged_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("first");
    QTest::addColumn<QChar>("mirrorLetter");
    QTest::addColumn<int>("mirror");
    QTest::newRow("No") << u"rqx-fw01"_s << ServicePage << false << ServiceFirst << QChar(u'S') << ServiceRam;
    QTest::newRow("Yes, adjustable") << u"rqx-fw01"_s << ServicePage << true << ServiceFirst << QChar(u'S')
                                     << ServiceRam;
    QTest::newRow("Yes, analog") << u"rqxa-fw01"_s << AnalogPage << true << AnalogFirst << QChar(u'Y') << AnalogXram;
  }
  void nothingChanged() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(bool, yes);
    QFETCH(int, first);
    QFETCH(QChar, mirrorLetter);
    QFETCH(int, mirror);
    auto rig = StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"No data changed"_s, yes ? PbYes : PbNo);
    QTest::mouseClick(window->findChild<QPushButton*>(page == ServicePage ? u"BtnServiceWrite"_s : u"BtnAnalogWrite"_s),
                      Qt::LeftButton);
    QVERIFY(rig->Prompts.AllAnswered());
    if (!yes) {
      QTest::qWait(100);
      QVERIFY(Radi2Wire(sim).isEmpty());
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(Item(u'S', FunctionCheck, 254)) && Idle(window), JobWaitMs);
    const QStringList writes = WritesOf(Radi2Wire(sim));
    QCOMPARE(writes.mid(0, Identity.size()), Identity);
    QCOMPARE(writes.mid(Identity.size(), BlockLength), WritesTo(writes, u'W', first, BlockLength));
    QCOMPARE(WritesTo(writes, u'W', first, BlockLength).size(), BlockLength);
    const QStringList mirrored = writes.mid(Identity.size() + BlockLength, BlockLength);
    QCOMPARE(mirrored, WritesTo(writes, mirrorLetter, mirror, BlockLength));
    QCOMPARE(mirrored.size(), BlockLength);
    QCOMPARE(mirrored.first(), Item(mirrorLetter, mirror, rig->Memory().Read('R', first)));
    QCOMPARE(writes.mid(Identity.size() + 2 * BlockLength), CodeItems(1));
  }

  // The factory write's restart: Yes sends code 2 and reads the page again.
  void factoryRestart() {
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, FactoryPage);
    QVERIFY(window);
    QCOMPARE(Text(window, u"EGrpFs/0"_s), u"2400"_s);
    QCOMPARE(Text(window, u"EGrpParaOrg/0"_s), u"72660"_s);
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    SetRow(window, u"EGrpFs"_s, 1, u"20"_s);
    rig->Prompts.ExpectMessage(u"start"_s, PbYes);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnFSWrite"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(Item(u'S', FunctionCheck, 253)) && rig->Prompts.AllAnswered() &&
                                 Radi2Wire(sim).count(u"R%1"_s.arg(FactoryCrc)) > 0 && Idle(window),
                             JobWaitMs);
    const QStringList writes = WritesOf(Radi2Wire(sim));
    QCOMPARE(writes.mid(0, Identity.size()), Identity);
    QCOMPARE(writes.mid(writes.size() - 2), CodeItems(2));
    QCOMPARE(rig->Memory().Read('R', FactoryFirst + 3), 20);
    QTRY_COMPARE_WITH_TIMEOUT(Text(window, u"EGrpFs/1"_s), u"20"_s, JobWaitMs);
  }

  // Presets from Paras.Ini: sorted and translated; choosing one fills the mode,
  // rows, outputs and their fault boxes (a negative mask unchecks all) and
  // shows its mode's picture; a chosen mode among the first five without a
  // picture says so; a read clears the preset shown (no snapshot).
  void presets() {
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    const QString dir = rig->WorkDirectory();
    QFile ini(dir + u"/Paras.Ini"_s);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Combo]\r\nAnzahl=3\r\n0=Std3St\r\n1=Mode03\r\n2=Unbek1\r\n3=Mode06\r\n"
              "[Std3St]\r\nText=cStandard3St\r\nBA=2\r\nST1=90\r\nST3=10,5\r\nT1=2\r\n"
              "A1_Pos=6\r\nA1_Fault=5\r\nA2_Pos=5\r\nA2_Min=20\r\nA2_Max=60\r\n"
              "[Mode03]\r\nText=c3PunktS\r\nBA=3\r\n[Unbek1]\r\nText=cOther\r\nBA=4\r\n"
              "[Mode06]\r\nText=c2PunktBetr\r\nBA=6\r\n");
    ini.close();
    QImage image(QSize(4, 3), QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(dir + u"/OpMode2.jpg"_s, "JPG"));
    TEepromWindow* window = OpenAndRead(*rig, ServicePage);
    QVERIFY(window);
    auto* combo = window->findChild<QComboBox*>(u"CbBxParas"_s);
    QVERIFY(combo && combo->isEnabled());
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), u"Mode03 3-point step"_s);
    QCOMPARE(combo->itemText(1), u"Mode06 2-point operation"_s);
    QCOMPARE(combo->itemText(2), u"Std3St Standard 3-stage"_s);
    // A language change fills the list again in its texts.
    TLangTexts::Instance().SetLanguage(LangGerman);
    QCOMPARE(combo->itemText(0), u"Mode03 3Punkt-Schritt"_s);
    TLangTexts::Instance().SetLanguage(LangEnglish);
    QCOMPARE(combo->itemText(2), u"Std3St Standard 3-stage"_s);
    Rqx::ApplyPreset(*window, 2);
    TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"CbBxOpMode"_s)->Index, 1);
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"90"_s);
    QCOMPARE(Text(window, u"EGrpNFS/2"_s), QLocale().toString(10.5));
    QCOMPARE(form.Control(u"CbBxA1out"_s)->Index, 6);
    const QList<bool> a1{true, false, true, false, false};
    for (int b = 0; b < 5; ++b) {
      QCOMPARE(form.Control(u"ChkGrpErrorA1_%1"_s.arg(b))->Checked, a1.at(b));
      QVERIFY(!form.Control(u"ChkGrpErrorA2_%1"_s.arg(b))->Checked);
    }
    QCOMPARE(form.Control(u"CbBxA2out"_s)->Index, 5);
    QCOMPARE(Text(window, u"EGrpMinMaxA2/1"_s), u"60"_s);
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(window->findChild<QLabel*>(u"Image1"_s)->pixmap().size(), QSize(4, 3));
    // Mode 6 has no picture and says nothing; the picture shown stays.
    Rqx::ApplyPreset(*window, 1);
    QCOMPARE(form.Control(u"CbBxOpMode"_s)->Index, 5);
    QCOMPARE(window->findChild<QLabel*>(u"Image1"_s)->pixmap().size(), QSize(4, 3));
    QVERIFY(rig->Prompts.Shown().isEmpty());
    rig->Prompts.ExpectMessage(u"OpMode3.jpg"_s);
    Rqx::ApplyPreset(*window, 0);
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(form.Control(u"CbBxOpMode"_s)->Index, 2);
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(window->ReadPage(ServicePage));
    QTRY_VERIFY_WITH_TIMEOUT(Idle(window), JobWaitMs);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(rig->Prompts.Shown().size(), 1);
  }

  // The line goes while the process page polls: the polls stop when the page
  // is left, and none follows after the line is back.
  void disconnectDuringPolls() {
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(!Text(window, u"EGrpValues/5"_s).trimmed().isEmpty(), JobWaitMs);
    Simulator& sim = *rig->Sim();
    QVERIFY(sim.InjectFault(u"disconnect=300"_s));
    QTest::qWait(2 * TProcessPoller::PeriodMs);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtInbetriebnahme"_s));
    QTest::qWait(400);
    sim.ClearRadi2Items();
    QTest::qWait(4 * TProcessPoller::PeriodMs + 200);
    QVERIFY2(Radi2Wire(sim).isEmpty(), qPrintable(Radi2Wire(sim).join(u' ')));
    sim.ClearFaults();
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Faults of a write and a read: the message, nothing half-written, the page free again.
  void faults_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("another device, adjustable") << ServicePage << u"otherident"_s << u"Different device"_s;
    QTest::newRow("another device, factory") << FactoryPage << u"otherident"_s << u"Different device"_s;
    QTest::newRow("silent device") << ServicePage << u"silence:100000"_s << u"Error during data transfer!"_s;
  }
  void faults() {
    QFETCH(QString, page);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    QVERIFY(sim.InjectFault(fault));
    sim.ClearRadi2Items();
    const int first = page == ServicePage ? ServiceFirst : FactoryFirst;
    const int before = rig->Memory().Read('R', first + 3);
    SetRow(window, page == ServicePage ? u"EGrpNFS"_s : u"EGrpFs"_s, 1, u"33"_s);
    rig->Prompts.ExpectMessage(message);
    QTest::mouseClick(window->findChild<QPushButton*>(page == ServicePage ? u"BtnServiceWrite"_s : u"BtnFSWrite"_s),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && Idle(window), JobWaitMs);
    QTest::qWait(100);
    const QStringList writes = WritesOf(Radi2Wire(sim));
    QCOMPARE(WritesTo(writes, u'W', 0, 0x200).size(), 0);
    QCOMPARE(WritesTo(writes, u'S', 0, 0x100).size(), 0);
    QCOMPARE(rig->Memory().Read('R', first + 3), before);
    QVERIFY(window->findChild<QPushButton*>(page == ServicePage ? u"BtnServiceRead"_s : u"BtnFSRead"_s)->isEnabled());
  }

  // The statistics: the maker's counters plus the low byte the device keeps
  // in RAM, the customer's in units of 256 plus the same byte, the
  // temperature now, the reset date; the reset writes code 14 and today's
  // date behind the identity and reads the page again.
  void statistics() {
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, StatisticsPage);
    QVERIFY(window);
    const QList<std::pair<QString, QString>> rows{
        {u"EGrpCounter/0"_s, u"116"_s},         {u"EGrpCounterCustom/0"_s, u"25616"_s},
        {u"EGrpCounter/1"_s, u"9"_s},           {u"EGrpCounterCustom/1"_s, u"258"_s},
        {u"EGrpCounter/3"_s, u"10"_s},          {u"EGrpCounterCustom/3"_s, u"772"_s},
        {u"EGrpStatistic/0"_s, u"3"_s},         {u"EGrpStatistic/4"_s, u"1"_s},
        {u"EGrpPower/0"_s, u"12"_s},            {u"EGrptemps/0"_s, u"-5"_s},
        {u"EGrptemps/2"_s, u"25"_s},            {u"EGrpCounterCustom/4"_s, u"05.03.07."_s}};
    for (const auto& [row, text] : rows) QCOMPARE(Text(window, row), text);
    Rq::TClock::Today = [] { return QDate(2026, 12, 15); };
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    rig->Prompts.ExpectMessage(u"Reset statistics"_s, PbYes);
    QTest::mouseClick(window->findChild<QPushButton*>(u"BtnStatisticClear"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && Text(window, u"EGrpCounterCustom/4"_s) == u"15.12.26."_s &&
                                 !window->PageBusy(StatisticsPage),
                             JobWaitMs);
    Rq::TClock::Today = [] { return QDate::currentDate(); };
    QStringList expected = Identity;
    expected << CodeItems(14) << Item(u'W', UserDate, 15) << Item(u'W', UserDate + 1, 12)
             << Item(u'W', UserDate + 2, 26);
    QCOMPARE(WritesOf(Radi2Wire(sim)), expected);
    // the customer's counters cleared by the device: only the low byte stays
    QCOMPARE(Text(window, u"EGrpCounterCustom/0"_s), u"16"_s);
    QCOMPARE(Text(window, u"EGrpCounter/0"_s), u"116"_s);
  }

  // The analog and factory pages are read at every visit, the adjustable
  // and statistics pages only at the first.
  void revisits_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("again");
    QTest::newRow("factory") << FactoryPage << FactoryFirst << true;
    QTest::newRow("analog") << AnalogPage << AnalogFirst << true;
    QTest::newRow("adjustable") << ServicePage << ServiceFirst << false;
  }
  void revisits() {
    QFETCH(QString, page);
    QFETCH(int, first);
    QFETCH(bool, again);
    auto rig = StartedRig(u"rqxa-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, page);
    QVERIFY(window);
    Simulator& sim = *rig->Sim();
    const QString other = page == ServicePage ? StatisticsPage : ServicePage;
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(other));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(other) && Idle(window), JobWaitMs);
    sim.ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(page));
    if (again) {
      QTRY_VERIFY_WITH_TIMEOUT(Radi2Wire(sim).contains(u"R%1"_s.arg(first + BlockLength - 1)) && Idle(window),
                               JobWaitMs);
    } else {
      QTest::qWait(300);
      QVERIFY(!Radi2Wire(sim).contains(u"R%1"_s.arg(first)));
    }
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // The number edits: digits and one decimal separator ("," and "." become
  // the locale's); everything else typed is dropped; Ctrl+V is the edit's own.
  void numberEntry_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letters and %&'( dropped") << u"1a2,5%&'("_s << u"12.5"_s;
    QTest::newRow("one separator") << u"1.2,3"_s << u"1.23"_s;
    QTest::newRow("nothing of a number") << u"abc -+"_s << QString();
  }
  void numberEntry() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    auto rig = StartedRig(u"rqxa-fw01"_s);
    QVERIFY(rig);
    TEepromWindow* window = OpenAndRead(*rig, AnalogPage);
    QVERIFY(window);
    auto* edit = qobject_cast<QLineEdit*>(window->Binder().Widget(u"EdtFilt/0"_s));
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QApplication::clipboard()->setText(u"0.7"_s);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), u"0.7"_s);
  }

  // A page read the device does not answer: the message, the page free again, nothing shown.
  void silentRead() {
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QVERIFY(rig->Sim()->InjectFault(u"silence:100000"_s));
    rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(ServicePage));
    QTRY_VERIFY_WITH_TIMEOUT(rig->Prompts.AllAnswered() && Idle(window), JobWaitMs);
    QVERIFY(Text(window, u"EGrpNFS/0"_s).trimmed().isEmpty());
    QVERIFY(window->findChild<QPushButton*>(u"BtnServiceRead"_s)->isEnabled());
  }

  // A block whose checksum does not match: the read says so, the values stay shown.
  void badBlock() {
    auto rig = StartedRig(u"rqx-fw01"_s);
    QVERIFY(rig);
    QVERIFY(rig->Eeprom()->InjectFault(u"badblock=EEAEPVANF"_s));
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    rig->Prompts.ExpectMessage(u"CRC-Error!"_s);
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(ServicePage));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(ServicePage) && Idle(window) && rig->Prompts.AllAnswered(),
                             JobWaitMs);
    QCOMPARE(Text(window, u"EGrpNFS/0"_s), u"100.00"_s);
  }
};

QTEST_MAIN(TestRqxWindow)
#include "tst_rqxwindow.moc"
