// The RQ 40 window's presets and mode picture as the program runs them: the
// real scan opens the window over a simulated RQ 40, Paras.Ini and the mode
// pictures lie in the working directory. The list, applying a preset in the
// plain and the analog window, the selection that follows the controls, and
// the picture that stays when the next one is missing.

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40chart.h"
#include "devices/eeprom/rq40/rq40presets.h"
#include "devices/eeprom/ui/curvechart.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/rqwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using eepromwindowtest::JobWaitMs;
using eepromwindowtest::WindowOf;
const QString ModePage = u"TbShtMode"_s;

void Picture(const QString& dir, int code, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QVERIFY(image.save(dir + u"/OpMode%1.jpg"_s.arg(code), "JPG"));
}

// The working directory with the fixture and two pictures; the window open on its mode page.
TEepromWindow* Open(DeviceWindowRig& rig) {
  const QString dir = rig.WorkDirectory();
  if (!QFile::copy(QStringLiteral(VARNIK_RQ40_FIXTURES "/Paras.Ini"), dir + u"/Paras.Ini"_s)) return nullptr;
  Picture(dir, 1, {4, 3});
  Picture(dir, 21, {8, 6});
  if (!rig.Scan()) return nullptr;
  TEepromWindow* window = WindowOf(rig.OpenDeviceWindow());
  if (!window) return nullptr;
  window->Pages()->setCurrentWidget(window->findChild<QWidget*>(ModePage));
  if (!QTest::qWaitFor([&] { return window->PageReadOnce(ModePage) && !window->PageBusy(ModePage); }, JobWaitMs))
    return nullptr;
  return window;
}

QSize PictureSize(TEepromWindow* w) {
  auto* label = w->findChild<QLabel*>(Rq40::ModePicture);
  return label ? label->pixmap().size() : QSize();
}

}  // namespace

class TestRq40Presets : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DeviceWindowRig> m_shared;
  TEepromWindow* m_sharedWindow = nullptr;

 private slots:
  // The shared window lives only through the table of its test.
  void init() {
    if (QByteArray(QTest::currentTestFunction()) != "compareFields") m_shared.reset();
  }
  void cleanupTestCase() { m_shared.reset(); }

  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
    Rq40::TTimings::PageDelayMs = 0;
    TSyncReader::Retries = 0;
    TProcessPoller::PeriodMs = 50;
  }

  void applyPreset_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("mode21");  // the mode item of "BA" 21
    QTest::addColumn<QSize>("picture");
    QTest::newRow("4-20 mA") << u"rq40a-fw02"_s << 12 << QSize(8, 6);
    QTest::newRow("plain") << u"rq40-fw02"_s << -1 << QSize(4, 3);
  }
  void applyPreset() {
    QFETCH(QString, profile);
    QFETCH(int, mode21);
    QFETCH(QSize, picture);
    auto rig = rqwindowtest::StartedRig(profile);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* combo = window->findChild<QComboBox*>(Rq40::PresetCombo);
    QVERIFY(combo && combo->isEnabled());
    // Sorted, translated, the unknown text left out.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), u"Ana021 2-point operation/analog"_s);
    QCOMPARE(combo->itemText(1), u"Mode02 3-point step"_s);
    QCOMPARE(combo->itemText(2), u"Std3St Standard 3-stage"_s);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(PictureSize(window), QSize(4, 3));  // mode 1 as read

    Rq40::ApplyPreset(*window, 0);
    TEepromForm& form = window->Form();
    QCOMPARE(form.Control(u"CbBxOpMode"_s)->Index, mode21);
    QCOMPARE(form.Control(u"EGrpNFS/0"_s)->Text, u"80"_s);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(PictureSize(window), picture);
    // A missing picture keeps the one shown.
    Rq40::ApplyPreset(*window, 1);
    QCOMPARE(form.Control(u"CbBxOpMode"_s)->Index, 1);
    QCOMPARE(PictureSize(window), picture);

    Rq40::ApplyPreset(*window, 2);
    QCOMPARE(form.Control(u"CbBxOpMode"_s)->Index, 0);
    QCOMPARE(form.Control(u"EGrpNFS/2"_s)->Text, u"10.5"_s);
    QCOMPARE(form.Control(u"CbBxA1out"_s)->Index, 1);
    QCOMPARE(form.Control(u"CbBxA2out"_s)->Index, 5);
    QCOMPARE(form.Control(u"EGrpMinMaxA2/1"_s)->Text, u"60"_s);
    QVERIFY(form.Control(u"ChkGrpAnzeige_0"_s)->Checked);
    QVERIFY(form.Control(u"ChkGrpAnzeige_1"_s)->Checked);
    QCOMPARE(combo->currentIndex(), 2);
    // One comparison changed: no preset; changed back: the preset again.
    form.SetIndex(u"CbBxA1Comp"_s, 2, TChangeSource::User);
    QCOMPARE(combo->currentIndex(), -1);
    form.SetIndex(u"CbBxA1Comp"_s, 1, TChangeSource::User);
    QCOMPARE(combo->currentIndex(), 2);
    // A read of the device's parameters no longer matches it.
    QTest::mouseClick(window->Button(u"BtnModeRead"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(ModePage) && combo->currentIndex() == -1, JobWaitMs);
    QVERIFY(rig->Prompts.Shown().isEmpty());
  }

  // Every compared field: changed, the preset's selection goes; changed
  // back, it comes again. A text edit counts at the next comparison (a
  // warning box the comparison leaves out is clicked to run it).
  void compareFields_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("changed");  // an item index, a text, or "check"
    QTest::newRow("mode") << 2 << u"CbBxOpMode"_s << u"1"_s;
    QTest::newRow("mode row") << 2 << u"EGrpNFS/0"_s << u"91"_s;
    QTest::newRow("time row") << 2 << u"EGrpNFS/8"_s << u"1.5"_s;
    QTest::newRow("relay 1 function") << 2 << u"CbBxA1out"_s << u"2"_s;
    QTest::newRow("relay 1 comparison") << 2 << u"CbBxA1Comp"_s << u"2"_s;
    QTest::newRow("relay 1 minimum") << 2 << u"EGrpMinMaxA1/0"_s << u"12"_s;
    QTest::newRow("relay 1 maximum") << 2 << u"EGrpMinMaxA1/1"_s << u"13"_s;
    QTest::newRow("relay 2 function") << 0 << u"CbBxA2out"_s << u"1"_s;
    QTest::newRow("relay 2 comparison") << 2 << u"CbBxA2Comp"_s << u"1"_s;
    QTest::newRow("relay 2 minimum") << 2 << u"EGrpMinMaxA2/0"_s << u"21"_s;
    QTest::newRow("relay 2 maximum") << 2 << u"EGrpMinMaxA2/1"_s << u"61"_s;
    QTest::newRow("warning box 0") << 2 << u"ChkGrpAnzeige_0"_s << u"check"_s;
    QTest::newRow("warning box 1") << 2 << u"ChkGrpAnzeige_1"_s << u"check"_s;
  }
  void compareFields() {
    QFETCH(int, preset);
    QFETCH(QString, control);
    QFETCH(QString, changed);
    // One window for the whole table.
    if (!m_shared) {
      m_shared = rqwindowtest::StartedRig(u"rq40-fw02"_s);
      QVERIFY(m_shared);
      m_sharedWindow = Open(*m_shared);
    }
    TEepromWindow* window = m_sharedWindow;
    QVERIFY(window);
    auto* combo = window->findChild<QComboBox*>(Rq40::PresetCombo);
    Rq40::ApplyPreset(*window, preset);
    QCOMPARE(combo->currentIndex(), preset);
    TEepromForm& form = window->Form();
    const TFormControl* c = form.Control(control);
    QVERIFY(c);
    const TFormControl before = *c;
    const QString neutral = u"ChkGrpAnzeige_3"_s;
    auto set = [&](bool toChanged) {
      if (changed == u"check"_s) {
        form.SetChecked(control, toChanged ? !before.Checked : before.Checked, TChangeSource::User);
      } else if (control.contains(u'/')) {
        form.SetText(control, toChanged ? changed : before.Text);
        form.SetChecked(neutral, !form.Control(neutral)->Checked, TChangeSource::User);
      } else {
        form.SetIndex(control, toChanged ? changed.toInt() : before.Index, TChangeSource::User);
      }
    };
    set(true);
    QCOMPARE(combo->currentIndex(), -1);
    set(false);
    QCOMPARE(combo->currentIndex(), preset);
  }

  // The chart in the picture's place; a linearisation refused changes nothing, one that fits rounds to steps.
  void chart() {
    auto rig = rqwindowtest::StartedRig(u"rq40a-fw02"_s);
    QVERIFY(rig);
    TEepromWindow* window = Open(*rig);
    QVERIFY(window);
    auto* chart = window->findChild<TCurveChart*>(u"ChartPos"_s);
    QVERIFY(chart && chart->isHidden());
    Rq40::ShowCurve(*window);
    QVERIFY(!chart->isHidden());
    QVERIFY(window->findChild<QLabel*>(Rq40::ModePicture)->isHidden());
    QCOMPARE(chart->Curve(0), (QList<QPointF>{{4, 0}, {8, 25}, {12, 50}, {16, 75}, {20, 100}}));
    TEepromForm& form = window->Form();
    const QStringList rows{u""_s, u"10"_s, u"40"_s, u""_s, u""_s};
    for (int r = 0; r < 5; ++r) form.SetText(u"EgrpAnalog/%1"_s.arg(r), rows.at(r));
    QVERIFY(!Rq40::Linearize(*window, u"EgrpAnalog"_s));
    QCOMPARE(form.Control(u"EgrpAnalog/1"_s)->Text, u"10"_s);
    QCOMPARE(form.Control(u"EgrpAnalog/0"_s)->Text, QString());
    form.SetText(u"EgrpAnalog/1"_s, u"20"_s);
    QVERIFY(Rq40::Linearize(*window, u"EgrpAnalog"_s));
    QCOMPARE(form.Control(u"EgrpAnalog/0"_s)->Text, u"0.00"_s);
    QCOMPARE(form.Control(u"EgrpAnalog/4"_s)->Text, u"80.00"_s);
    QCOMPARE(chart->Curve(0).value(4), QPointF(20, 80));
    Rq40::CurveView(*window);
    QVERIFY(chart->isHidden());
  }

  // Without Paras.Ini the list is empty and nothing is applied.
  void noFile() {
    auto rig = rqwindowtest::StartedRig(u"rq40-fw02"_s);
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    TEepromWindow* window = WindowOf(rig->OpenDeviceWindow());
    QVERIFY(window);
    auto* combo = window->findChild<QComboBox*>(Rq40::PresetCombo);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 0);
    Rq40::ApplyPreset(*window, 0);
    QCOMPARE(combo->currentIndex(), -1);
  }
};

QTEST_MAIN(TestRq40Presets)
#include "tst_rq40presets.moc"
