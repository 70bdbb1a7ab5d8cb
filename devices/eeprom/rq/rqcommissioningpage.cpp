/*
 * Builds the commissioning tab in code, wires its buttons to a TCommissioning controller and keeps
 * the widgets in step with it. Control runs one way round: a click calls the controller, the
 * controller emits Changed, and Follow copies its state back into the widgets. The widgets are
 * tied together by object name alone, which Follow and CommissioningLanguage look up in the whole
 * window, so a renamed widget silently drops out of both. The policy and the window's variant
 * decide which widgets exist and which are shown.
 */
#include "devices/eeprom/rq/rqcommissioningpage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqcommissioning.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq {

namespace {

// Name is both the widget's object name and the last part of its language key; German is read as
// UTF-8 and handed to the lookup together with that key.
struct TText {
  const char* Name;
  const char* German;
};
// The page's own widgets and their German texts (the language table holds the others).
constexpr TText Texts[] = {{"RGrpAntrieb", " Antrieb montiert auf "},
                           {"RGrpAntrieb_0", "KV&T/KVTS"},
                           {"RGrpAntrieb_1", "KVR/KV&N/QWF/frei"},
                           {"btnCalib", "&Kalibration starten"},
                           {"BtnCancelCalib", "Kalibration &abbrechen"},
                           {"GrpBxNullPos", "Nullposition"},
                           {"LblZu", "ZU fahren (Drehrichtung rechts)"},
                           {"LblAuf", "AUF fahren (Drehrichtung links)"},
                           {"BtnNullpos", "&Nullposition übernehmen"},
                           {"GrpBxReferenz", " Interner Referenzschalter "},
                           {"BtnReferenzschalterRead", "Schaltpunkte &lesen"},
                           {"LblCalibrated", "Kalibrierte Schaltpunkte"},
                           {"LblCurrent", "Aktuelle Schaltpunkte"},
                           {"btnNullabgleich", "Null&abgleich"},
                           {"BtnInitSeq", "&Init-Sequenz"},
                           {"GrpBxRestart", "System Initialisierung"},
                           {"BtnRestart", "&Neustart"},
                           {"GrpBxAnalog", "Kalibration Analogeingang AI"},
                           {"ChkBxShowSignal", "mA Signal anzeigen"},
                           {"Btn4mACalib", "&4 mA kalibrieren"},
                           {"Btn20mACalib", "&20 mA kalibrieren"},
                           {"LEDKalib_activ", "Kalibration aktiv"},
                           {"RGrpVerstellung", "Verstellung"},
                           {"RGrpVerstellung_0", "&Fein"},
                           {"RGrpVerstellung_1", "&Mittel"},
                           {"RGrpVerstellung_2", "&Grob"},
                           {"LblSchaltpunkt_0", "Unterer Schaltpunkt (ZU)"},
                           {"LblSchaltpunkt_1", "Oberer Schaltpunkt (AUF)"}};
// The page's analog calibration (on a window that has it here).
const QStringList AnalogNames{QStringLiteral("GrpBxAnalog"), QStringLiteral("ChkBxShowSignal"),
                              QStringLiteral("Btn4mACalib"), QStringLiteral("Btn20mACalib")};
// The zero steps by resolution (fine, medium, coarse): the calibration codes up and down.
constexpr int StepUpCodes[3] = {1, 3, 5};
// Indexed like StepUpCodes by the resolution's button id: medium is 1, so up sends code 3 and down
// sends code 4.
constexpr int StepDownCodes[3] = {2, 4, 6};
// Left to right as laid out. One index picks the name here, the face in StepTexts and the code in
// CalibStepCodes, so the three lists must keep the same order.
const char* const StepButtons[6] = {"btnMinus24Steps", "btnMinus8Steps", "btnMinus2Steps",
                                    "btnPlus2Steps",   "btnPlus8Steps",  "btnPlus24Steps"};
const char* const StepTexts[6] = {"<<<", "<<", "<", ">", ">>", ">>>"};
// Pixels between the restart and the analog calibration of a ZVN page.
constexpr int ZvnAnalogGap = 8;

// Creates a child widget that Follow and the language pass can find by name. The parent owns it,
// and a layout it is added to later may move it to another parent.
template <typename T>
T* Named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Copies the controller's whole state into the widgets and is run again on each Changed, so it
// must not depend on what was shown before. Names that this page did not build are skipped, which
// lets one function serve both kinds of zero steps and pages without analog calibration.
void Follow(TEepromWindow& w, const TCommissioning& c) {
  const TCommissionState& s = c.State();
  const bool online = w.Level() != TEepromWindow::LevelOffline;
  // A missing widget is normal here: a page with resolution steps has no btnMinus8Steps, and one
  // with six buttons has no SpinBtnUpDownUp.
  auto enable = [&w](const char* name, bool on) {
    if (auto* x = w.findChild<QWidget*>(QString::fromLatin1(name))) x->setEnabled(on);
  };
  // Gates the buttons that send a single command: they need a connection and no other command
  // under way. Cancel below is deliberately not gated by it, since it has to work while a
  // calibration runs.
  const bool free = online && !c.CommandBusy();
  enable("RGrpAntrieb", s.GroupEnabled);
  enable("btnCalib", online && s.CalibEnabled && !s.Busy);
  enable("BtnCancelCalib", online && s.CancelEnabled);
  // On a ZVN the surrounding calibration box is hidden, so the group stays out of sight there even
  // when the state makes it visible.
  if (auto* zero = w.findChild<QGroupBox*>(QStringLiteral("GrpBxNullPos"))) {
    zero->setVisible(s.ZeroGroupVisible);
    zero->setEnabled(online && s.ZeroGroupEnabled);
  }
  enable("BtnNullpos", online && s.ZeroGroupEnabled && s.TakeOverEnabled);
  // The 8- and 24-step buttons are made for the standard travel of 2400 steps.
  const bool standardTravel = StepsFor100(w) == DefaultStepsFor100;
  for (const char* name : {"btnMinus24Steps", "btnMinus8Steps", "btnPlus8Steps", "btnPlus24Steps"})
    enable(name, standardTravel);
  // These two send different codes according to the chosen resolution, so they follow the zero
  // group and not the travel check above.
  for (const char* name : {"SpinBtnUpDownUp", "SpinBtnUpDownDown"}) enable(name, online && s.ZeroGroupEnabled);
  for (const char* name : {"BtnReferenzschalterRead", "btnNullabgleich", "BtnInitSeq"}) enable(name, free);
  enable("BtnRestart", free && s.RestartEnabled);
  // A window whose analog calibration is elsewhere has widgets of these names on another page.
  if (c.Policy().AnalogOnPage) {
    enable("ChkBxShowSignal", online && s.AnalogEnabled);
    enable("Btn4mACalib", free && s.AnalogEnabled);
    enable("Btn20mACalib", free && s.AnalogEnabled);
  }
  if (auto* box = w.findChild<QCheckBox*>(QStringLiteral("ChkBxShowSignal"))) {
    // setChecked would emit toggled as if the user had acted; blocking keeps this copy from the
    // controller to the box one-way.
    const QSignalBlocker block(box);
    box->setChecked(s.ShowSignal);
  }
  if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("EGrpAnalogKalib"))) e->setText(s.MilliAmps);
  if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("CbBxInfo"))) e->setText(c.InfoText(s.Info));
  if (auto* e = w.findChild<QCheckBox*>(QStringLiteral("LEDKalib_activ"))) e->setChecked(s.CalibActive);
  // Index 0 is the lower switching point (ZU), 1 the upper (AUF), in the same order as the edits
  // were named when built.
  for (int i = 0; i < 2; ++i) {
    if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("EGrpCalibSchaltpunkt_%1").arg(i))) e->setText(s.Calibrated[i]);
    if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("EGrpAktualSchaltpunkt_%1").arg(i))) e->setText(s.Current[i]);
  }
}

}  // namespace

// Can be called again after a change of language, because it only sets texts on widgets that
// already exist. The controller is looked up among the window's children for its policy; a window
// without a commissioning page has none and is left alone.
void CommissioningLanguage(TEepromWindow& w) {
  const auto* c = w.findChild<TCommissioning*>();
  if (!c) return;
  for (const TText& t : Texts) {
    const QString name = QString::fromLatin1(t.Name);
    // Without this the texts would land on the widgets of the same names on another page.
    if (!c->Policy().AnalogOnPage && AnalogNames.contains(name)) continue;
    const QString text = LangText(c->Policy().FormName + QLatin1Char('.') + name, QString::fromUtf8(t.German));
    // The type decides which setter applies: QAbstractButton covers push buttons, radio buttons
    // and check boxes, while group boxes have a title. A name that matches none of the three is
    // not on this page and is passed over.
    if (auto* b = w.findChild<QAbstractButton*>(name)) {
      b->setText(text);
    } else if (auto* g = w.findChild<QGroupBox*>(name)) {
      g->setTitle(text);
    } else if (auto* l = w.findChild<QLabel*>(name)) {
      l->setText(text);
    }
  }
}

// Lays the page out from top to bottom, then connects it, and fills in texts and state last. The
// returned controller is also the context of the button connections, so these end with it.
TCommissioning* BuildCommissioningPage(TEepromWindow& w, const QString& page, const TCommissioningPolicy& policy) {
  QTabWidget* tabs = w.Pages();
  // Both refusals come before the controller is created, so a null result leaves no controller
  // that CommissioningLanguage could find.
  if (!tabs || !w.Engine()) return nullptr;
  // The layout names the page; its widgets are the commissioning's own.
  auto* sheet = tabs->findChild<QWidget*>(page);
  QBoxLayout* column = w.PageColumn(page);
  if (!sheet || !column) return nullptr;
  auto* c = new TCommissioning(w, policy);
  const bool zvn = w.Variant().Has(QStringLiteral("ZVN"));

  // The zero-position calibration: the drive's valve group, start and cancel, the zero steps.
  auto* calibration = Named<QWidget>(sheet, "GrpBxCalib1");
  auto* calibrationColumn = new QVBoxLayout(calibration);
  calibrationColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(calibration);
  // The ZVN has no zero-position calibration: nothing here may drive it.
  calibration->setVisible(!zvn);

  auto* group = Named<QGroupBox>(sheet, "RGrpAntrieb");
  auto* groupRows = new QVBoxLayout(group);
  auto* valves = new QButtonGroup(group);
  for (int i = 0; i < 2; ++i) {
    auto* r = Named<QRadioButton>(group, i == 0 ? "RGrpAntrieb_0" : "RGrpAntrieb_1");
    // The id given here is what idClicked passes to SelectValveGroup: 0 for the first valve group,
    // 1 for the second.
    valves->addButton(r, i);
    groupRows->addWidget(r);
  }
  // The group was created on the sheet; adding it to this column moves it into the calibration
  // container, and so it is hidden along with it. The same goes for the start row and the zero
  // group.
  calibrationColumn->addWidget(group);
  auto* calibRow = new QHBoxLayout;
  calibrationColumn->addLayout(calibRow);
  auto* start = Named<QPushButton>(sheet, "btnCalib");
  auto* cancel = Named<QPushButton>(sheet, "BtnCancelCalib");
  auto* info = Named<QLineEdit>(sheet, "CbBxInfo");
  info->setReadOnly(true);
  auto* active = Named<QCheckBox>(sheet, "LEDKalib_activ");
  // Serves as a lamp, not as an input: the user cannot click it, and Follow sets its check mark
  // from CalibActive.
  active->setEnabled(false);
  active->setVisible(policy.ActiveBit);
  calibRow->addWidget(start);
  calibRow->addWidget(cancel);
  calibRow->addWidget(info, 1);
  calibRow->addWidget(active);

  auto* zero = Named<QGroupBox>(sheet, "GrpBxNullPos");
  auto* zeroGrid = new QGridLayout(zero);
  // Two layouts for the same controller call: a resolution with an up and a down button, or six
  // buttons with a fixed step each. Rows 0 and 1 are used by either, so the take-over button can
  // sit in row 2 in both.
  if (policy.StepsWithResolution) {
    auto* resolution = Named<QGroupBox>(zero, "RGrpVerstellung");
    auto* resolutionRows = new QVBoxLayout(resolution);
    auto* steps = new QButtonGroup(resolution);
    for (int i = 0; i < 3; ++i) {
      auto* r = new QRadioButton(resolution);
      r->setObjectName(QStringLiteral("RGrpVerstellung_%1").arg(i));
      steps->addButton(r, i);
      resolutionRows->addWidget(r);
    }
    // Starts on medium, so a step button has a definite resolution from the first click.
    steps->button(1)->setChecked(true);
    zeroGrid->addWidget(resolution, 0, 0, 2, 1);
    auto* up = Named<QPushButton>(zero, "SpinBtnUpDownUp");
    auto* down = Named<QPushButton>(zero, "SpinBtnUpDownDown");
    up->setText(QStringLiteral("\u25B2"));
    down->setText(QStringLiteral("\u25BC"));
    zeroGrid->addWidget(up, 0, 1);
    zeroGrid->addWidget(down, 1, 1);
    // checkedId is -1 when nothing is checked; the bound turns that into 0 (fine), the smallest
    // step, and keeps the index inside the code arrays.
    auto resolutionOf = [steps] { return qBound(0, steps->checkedId(), 2); };
    QObject::connect(up, &QPushButton::clicked, c, [c, resolutionOf] { c->Step(StepUpCodes[resolutionOf()]); });
    QObject::connect(down, &QPushButton::clicked, c, [c, resolutionOf] { c->Step(StepDownCodes[resolutionOf()]); });
  } else {
    // Each label spans three of the six columns: ZU stands over the three minus buttons, AUF over
    // the three plus buttons.
    zeroGrid->addWidget(Named<QLabel>(zero, "LblZu"), 0, 0, 1, 3);
    zeroGrid->addWidget(Named<QLabel>(zero, "LblAuf"), 0, 3, 1, 3);
    for (int i = 0; i < 6; ++i) {
      auto* b = Named<QPushButton>(zero, StepButtons[i]);
      b->setText(QString::fromLatin1(StepTexts[i]));
      zeroGrid->addWidget(b, 1, i);
      QObject::connect(b, &QPushButton::clicked, c, [c, i] { c->Step(CalibStepCodes[i]); });
    }
  }
  auto* takeOver = Named<QPushButton>(zero, "BtnNullpos");
  zeroGrid->addWidget(takeOver, 2, 0, 1, 6);
  calibrationColumn->addWidget(zero);

  auto* reference = Named<QGroupBox>(sheet, "GrpBxReferenz");
  auto* refGrid = new QGridLayout(reference);
  // Calibrated and current points: a row each, or (with the resolution steps) a column each under the points' names.
  const bool columns = policy.StepsWithResolution;
  // As rows, the captions go to cells (0,0) and (1,0); as columns, to (0,1) and (0,2), which
  // leaves column 0 for the names of the points.
  refGrid->addWidget(Named<QLabel>(reference, "LblCalibrated"), 0, columns ? 1 : 0);
  refGrid->addWidget(Named<QLabel>(reference, "LblCurrent"), columns ? 0 : 1, columns ? 2 : 0);
  for (int i = 0; i < 2; ++i) {
    auto* cal = new QLineEdit(reference);
    cal->setObjectName(QStringLiteral("EGrpCalibSchaltpunkt_%1").arg(i));
    cal->setReadOnly(true);
    auto* cur = new QLineEdit(reference);
    cur->setObjectName(QStringLiteral("EGrpAktualSchaltpunkt_%1").arg(i));
    cur->setReadOnly(true);
    // For the upper point (i = 1) the column form uses row 2, cells 0 to 2; the row form puts the
    // calibrated value at (0,2) and the current one at (1,2).
    if (columns) {
      auto* name = new QLabel(reference);
      name->setObjectName(QStringLiteral("LblSchaltpunkt_%1").arg(i));
      refGrid->addWidget(name, i + 1, 0);
      refGrid->addWidget(cal, i + 1, 1);
      refGrid->addWidget(cur, i + 1, 2);
    } else {
      refGrid->addWidget(cal, 0, i + 1);
      refGrid->addWidget(cur, 1, i + 1);
    }
  }
  auto* refRead = Named<QPushButton>(reference, "BtnReferenzschalterRead");
  auto* nullAdjust = Named<QPushButton>(reference, "btnNullabgleich");
  auto* initSeq = Named<QPushButton>(reference, "BtnInitSeq");
  // Row 3 is below the last row of either form, so the buttons need no case of their own.
  refGrid->addWidget(refRead, 3, 0);
  refGrid->addWidget(nullAdjust, 3, 1);
  refGrid->addWidget(initSeq, 3, 2);
  column->addWidget(reference);
  // The ZVN has no reference switch.
  reference->setVisible(!zvn);

  auto* restartBox = Named<QGroupBox>(sheet, "GrpBxRestart");
  auto* restartRow = new QHBoxLayout(restartBox);
  auto* restart = Named<QPushButton>(restartBox, "BtnRestart");
  restartRow->addWidget(restart);
  column->addWidget(restartBox);
  // On the ZVN the restart heads the page and the analog calibration follows a little below it.
  if (zvn) column->addSpacing(ZvnAnalogGap);

  if (policy.AnalogOnPage) {
    auto* analog = Named<QGroupBox>(sheet, "GrpBxAnalog");
    auto* analogRow = new QHBoxLayout(analog);
    auto* show = Named<QCheckBox>(analog, "ChkBxShowSignal");
    auto* ma = Named<QLineEdit>(analog, "EGrpAnalogKalib");
    ma->setReadOnly(true);
    auto* at4 = Named<QPushButton>(analog, "Btn4mACalib");
    auto* at20 = Named<QPushButton>(analog, "Btn20mACalib");
    analogRow->addWidget(show);
    analogRow->addWidget(ma);
    analogRow->addWidget(new QLabel(QStringLiteral("[mA]"), analog));
    analogRow->addWidget(at4);
    analogRow->addWidget(at20);
    column->addWidget(analog);
    // The policy says whether the group is built here at all, the variant whether it is shown; a
    // hidden group still exists and is still updated by Follow.
    analog->setVisible(w.Variant().Has(QStringLiteral("analog")));
    // clicked comes from the user alone, whereas toggled would also report changes made by code.
    QObject::connect(show, &QCheckBox::clicked, c, [c](bool on) { c->SetShowSignal(on); });
    QObject::connect(at4, &QPushButton::clicked, c, [c] { c->CalibrateAnalog(false); });
    // The argument picks the calibration point: true for 20 mA, false for 4 mA.
    QObject::connect(at20, &QPushButton::clicked, c, [c] { c->CalibrateAnalog(true); });
  }
  column->addStretch(1);

  QObject::connect(valves, &QButtonGroup::idClicked, c, &TCommissioning::SelectValveGroup);
  QObject::connect(start, &QPushButton::clicked, c, &TCommissioning::StartCalibration);
  QObject::connect(cancel, &QPushButton::clicked, c, &TCommissioning::CancelCalibration);
  QObject::connect(takeOver, &QPushButton::clicked, c, &TCommissioning::TakeOverZero);
  QObject::connect(refRead, &QPushButton::clicked, c, &TCommissioning::ReadReferenceSwitch);
  QObject::connect(nullAdjust, &QPushButton::clicked, c, &TCommissioning::ZeroAdjust);
  QObject::connect(initSeq, &QPushButton::clicked, c, &TCommissioning::InitSequence);
  QObject::connect(restart, &QPushButton::clicked, c, &TCommissioning::Restart);
  // During the window's destruction its QPointer turns null before the connection is cut, so a
  // late Changed finds null and touches no widget.
  QPointer<TEepromWindow> alive(&w);
  QObject::connect(c, &TCommissioning::Changed, &w, [alive, c] {
    if (alive) Follow(*alive, *c);
  });
  // Both calls find widgets by name and therefore have to come after the last one is built. Follow
  // then sets the first enabled states without waiting for a Changed.
  CommissioningLanguage(w);
  Follow(w, *c);
  return c;
}

}  // namespace Rq
