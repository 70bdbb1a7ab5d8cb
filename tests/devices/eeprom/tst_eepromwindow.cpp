// The EEPROM-image window as the program opens it: the real scan finds the
// simulated VTK 460 of firmware 13 over a pseudo-terminal, the dispatch opens
// its window through the registry, showing the burner page reads it, and a
// changed value is written and checked in the simulator's memory.

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "sim/eepromdevice.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int JobWaitMs = 30000;
constexpr char Profile[] = "vtk460-fw13";

TEepromWindow* WindowOf(QMdiSubWindow* sub) { return sub ? qobject_cast<TEepromWindow*>(sub->widget()) : nullptr; }

// The items the device took, as "C239" / "W76=12" / "S0=0" / "D97".
QStringList Wire(const Simulator& sim) {
  QStringList out;
  for (const SimRadi2Item& it : sim.Radi2Items()) {
    QString s = u"%1%2"_s.arg(QChar(it.Memory)).arg(it.FullAddress);
    if (it.Write) s += u"=%1"_s.arg(it.Value);
    out << s;
  }
  return out;
}

// The rig with the device's symbol file in the working directory, started.
std::unique_ptr<DeviceWindowRig> StartedRig(TRigDevice device = TRigDevice::Radi2) {
  TRigProfile profile;
  profile.Device = device;
  profile.EepromDevice = QString::fromLatin1(Profile);
  auto rig = std::make_unique<DeviceWindowRig>(profile);
  QString error;
  const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile.EepromDevice, &error);
  if (!p || WriteEepromSymbolFile(rig->WorkDirectory(), *p).isEmpty() || !rig->Start(&error)) {
    qWarning("%s", qPrintable(error));
    return nullptr;
  }
  RegisterEepromWindows(rig->Registry);
  return rig;
}

}  // namespace

class TestEepromWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
    TEepromJobEngine::VerifyDelayMs = 0;
  }

  // Scan, dispatch, read on showing the page, write of one changed value.
  void scanOpenReadWrite() {
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    const TDeviceEntry& entry = *DeviceTable().Entry(1);
    QCOMPARE(entry.FormName, u"frmVTKFW12"_s);
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    QCOMPARE(window->parentWidget()->windowTitle(), entry.Name);
    QCOMPARE(window->Variant().Firmware, 13);
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    QVERIFY(rig->Prompts.Shown().isEmpty());

    // Showing the burner page reads it once; the air-valve and main-burner
    // pages share its span and count as read.
    Simulator& sim = *rig->Sim();
    sim.ClearRadi2Items();
    window->Pages()->setCurrentWidget(window->findChild<QWidget*>(u"TbShtZB"_s));
    QTRY_VERIFY_WITH_TIMEOUT(window->PageReadOnce(u"TbShtZB"_s) && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);
    QVERIFY(window->PageReadOnce(u"TbShtLV"_s));
    auto* p22 = window->findChild<RadioGroup*>(u"RGrpP22ZB"_s);
    QVERIFY(p22);
    QCOMPARE(p22->ItemIndex(), 1);  // 50: 5 s
    QCOMPARE(p22->Items().value(1), u"5 s"_s);
    QLineEdit* p04 = window->findChild<TEditGroup*>(u"EGrpFlParasZB"_s)->GetEdit(0);
    QCOMPARE(p04->text(), u"5.0"_s);

    // The user sets P04 to 6.0 and writes.
    sim.ClearRadi2Items();
    p04->setText(u"6.0"_s);
    auto* write = window->findChild<QPushButton*>(u"BtnZBCopy"_s);
    QVERIFY(write && write->isEnabled());
    QTest::mouseClick(write, Qt::LeftButton);
    SimEepromDevice& dev = *rig->Eeprom();
    const int first = dev.EepromAddress(u"EEA_CONST_ANF"_s), crc = dev.EepromAddress(u"EEAEPVCRC"_s);
    const int p04Address = dev.EepromAddress(u"EEAEPVANF"_s) + 2;
    // identity, two bytes, closing item, verification, the span read again
    const int expectedItems = 10 + 2 + 1 + 1 + (crc - first + 1);
    QTRY_VERIFY_WITH_TIMEOUT(sim.Radi2Items().size() >= expectedItems && !window->PageBusy(u"TbShtZB"_s), JobWaitMs);

    const int sealed = dev.ComputedChecksum(1);
    QStringList expected;
    for (int a = 239; a <= 248; ++a) expected << u"C%1"_s.arg(a);
    expected << u"W%1=60"_s.arg(p04Address) << u"W%1=%2"_s.arg(crc).arg(sealed) << u"S0=0"_s << u"D97"_s
             << u"R%1"_s.arg(first);
    const QStringList wire = Wire(sim);
    QCOMPARE(wire.mid(0, expected.size()), expected);
    QCOMPARE(wire.size(), expectedItems);
    QCOMPARE(rig->Memory().Read('R', p04Address), 60);
    QCOMPARE(dev.StoredChecksum(1), sealed);
    QCOMPARE(dev.RamChecksum(1), sealed);
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(p04->text(), u"6.0"_s);
    QVERIFY(write->isEnabled());
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }
};

QTEST_MAIN(TestEepromWindow)
#include "tst_eepromwindow.moc"
