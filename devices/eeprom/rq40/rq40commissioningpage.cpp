/*
 * Puts the commissioning controls on their tab page and ties them both ways to a
 * TRq40Commissioning: clicks call its methods, and its Changed signal brings the controller's
 * state back into the widgets. BuildCommissioningPage creates the widgets and connections, then
 * sets the texts and shows the first state. The functions share no widget pointers but find the
 * widgets again by object name, so a name must be the same where it is created, translated and
 * followed.
 */
#include "devices/eeprom/rq40/rq40commissioningpage.h"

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
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40commissioning.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq40 {

namespace {

const QString Page = QStringLiteral("TbShtInbetrieb");

// Name is both the widget's object name and the last part of its language key. German goes along
// as the default text and is decoded as UTF-8 because of the umlauts.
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
                           {"LEDKalib_activ", "Kalibration aktiv"}};
// Index i ties three lists together: the button named here, its face in StepTexts and the code
// Rq::CalibStepCodes[i] that a click sends. Reordering one list alone would give a button the step
// of another.
const char* const StepButtons[6] = {"btnMinus24Steps", "btnMinus8Steps", "btnMinus2Steps",
                                    "btnPlus2Steps",   "btnPlus8Steps",  "btnPlus24Steps"};
const char* const StepTexts[6] = {"<<<", "<<", "<", ">", ">>", ">>>"};

// The parent owns the new widget. The object name is set at once because Follow and
// CommissioningLanguage reach the widget only through it.
template <typename T>
T* Named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Writes the whole controller state into the widgets without remembering what was shown before. A
// widget that is not found is passed over.
void Follow(TEepromWindow& w, const TRq40Commissioning& c) {
  const TCommissionState& s = c.State();
  const bool online = w.Level() != TEepromWindow::LevelOffline;
  auto enable = [&w](const char* name, bool on) {
    if (auto* x = w.findChild<QWidget*>(QString::fromLatin1(name))) x->setEnabled(on);
  };
  // Stricter than online: a running command also locks the buttons that use this. BtnCancelCalib
  // leaves the busy test out and so stays usable while a command runs.
  const bool free = online && !c.CommandBusy();
  enable("RGrpAntrieb", s.GroupEnabled);
  enable("btnCalib", online && s.CalibEnabled && !s.Busy);
  enable("BtnCancelCalib", online && s.CancelEnabled);
  if (auto* zero = w.findChild<QGroupBox*>(QStringLiteral("GrpBxNullPos"))) {
    zero->setVisible(s.ZeroGroupVisible);
    zero->setEnabled(online && s.ZeroGroupEnabled);
  }
  // Needs no online test of its own: the button sits in GrpBxNullPos, and Qt keeps the children of
  // a disabled group box disabled whatever their own setting. The step buttons are locked through
  // the group in the same way.
  enable("BtnNullpos", s.TakeOverEnabled);
  for (const char* name : {"BtnReferenzschalterRead", "btnNullabgleich", "BtnInitSeq"}) enable(name, free);
  enable("BtnRestart", free && s.RestartEnabled);
  enable("ChkBxShowSignal", online && s.AnalogEnabled);
  enable("Btn4mACalib", free && s.AnalogEnabled);
  enable("Btn20mACalib", free && s.AnalogEnabled);
  if (auto* box = w.findChild<QCheckBox*>(QStringLiteral("ChkBxShowSignal"))) {
    // setChecked emits toggled when the state changes; the blocker keeps this display update from
    // passing for an input. The page itself listens to clicked, which setChecked does not emit.
    const QSignalBlocker block(box);
    box->setChecked(s.ShowSignal);
  }
  if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("EGrpAnalogKalib"))) e->setText(s.MilliAmps);
  if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("CbBxInfo"))) e->setText(TRq40Commissioning::InfoText(s.Info));
  if (auto* e = w.findChild<QCheckBox*>(QStringLiteral("LEDKalib_activ"))) e->setChecked(s.CalibActive);
  for (int i = 0; i < 2; ++i) {
    if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("EGrpCalibSchaltpunkt_%1").arg(i))) e->setText(s.Calibrated[i]);
    if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("EGrpAktualSchaltpunkt_%1").arg(i))) e->setText(s.Current[i]);
  }
}

}  // namespace

// Can be called again after a language change, as it only overwrites texts. The kind of widget
// found under a name decides between text and title; check boxes and radio buttons count as
// QAbstractButton. The step arrows and the [mA] label are not in the table and keep the text given
// at creation.
void CommissioningLanguage(TEepromWindow& w) {
  for (const TText& t : Texts) {
    const QString name = QString::fromLatin1(t.Name);
    const QString text = LangText(FormName + QLatin1Char('.') + name, QString::fromUtf8(t.German));
    if (auto* b = w.findChild<QAbstractButton*>(name)) {
      b->setText(text);
    } else if (auto* g = w.findChild<QGroupBox*>(name)) {
      g->setTitle(text);
    } else if (auto* l = w.findChild<QLabel*>(name)) {
      l->setText(text);
    }
  }
}

// Returns null and creates nothing when the tabs, the engine, the sheet or its column are missing,
// which is why these tests come before the first new. It expects one call per window: a second
// would add widgets under the same names, and findChild returns just one of them.
TRq40Commissioning* BuildCommissioningPage(TEepromWindow& w) {
  QTabWidget* tabs = w.Pages();
  if (!tabs || !w.Engine()) return nullptr;
  // The layout names the page; its widgets are the commissioning's own.
  auto* sheet = tabs->findChild<QWidget*>(Page);
  QBoxLayout* column = w.PageColumn(Page);
  if (!sheet || !column) return nullptr;
  auto* c = new TRq40Commissioning(w);

  auto* group = Named<QGroupBox>(sheet, "RGrpAntrieb");
  auto* groupRows = new QVBoxLayout(group);
  // The ids 0 and 1 given to addButton are what idClicked later passes to SelectValveGroup.
  auto* valves = new QButtonGroup(group);
  for (int i = 0; i < 2; ++i) {
    auto* r = Named<QRadioButton>(group, i == 0 ? "RGrpAntrieb_0" : "RGrpAntrieb_1");
    valves->addButton(r, i);
    groupRows->addWidget(r);
  }
  column->addWidget(group);
  auto* calibRow = new QHBoxLayout;
  column->addLayout(calibRow);
  auto* start = Named<QPushButton>(sheet, "btnCalib");
  auto* cancel = Named<QPushButton>(sheet, "BtnCancelCalib");
  auto* info = Named<QLineEdit>(sheet, "CbBxInfo");
  info->setReadOnly(true);
  auto* active = Named<QCheckBox>(sheet, "LEDKalib_activ");
  active->setEnabled(false);
  calibRow->addWidget(start);
  calibRow->addWidget(cancel);
  calibRow->addWidget(info, 1);
  calibRow->addWidget(active);

  auto* zero = Named<QGroupBox>(sheet, "GrpBxNullPos");
  auto* zeroGrid = new QGridLayout(zero);
  // The grid has six columns, one per step button. The direction labels span three each, so the
  // minus steps stand under LblZu and the plus steps under LblAuf.
  zeroGrid->addWidget(Named<QLabel>(zero, "LblZu"), 0, 0, 1, 3);
  zeroGrid->addWidget(Named<QLabel>(zero, "LblAuf"), 0, 3, 1, 3);
  for (int i = 0; i < 6; ++i) {
    auto* b = Named<QPushButton>(zero, StepButtons[i]);
    b->setText(QString::fromLatin1(StepTexts[i]));
    zeroGrid->addWidget(b, 1, i);
    // The index is captured by value, as the loop variable is gone when the click comes. With c as
    // context the connection ends with the controller.
    QObject::connect(b, &QPushButton::clicked, c, [c, i] { c->Step(Rq::CalibStepCodes[i]); });
  }
  auto* takeOver = Named<QPushButton>(zero, "BtnNullpos");
  zeroGrid->addWidget(takeOver, 2, 0, 1, 6);
  column->addWidget(zero);

  auto* reference = Named<QGroupBox>(sheet, "GrpBxReferenz");
  auto* refGrid = new QGridLayout(reference);
  refGrid->addWidget(Named<QLabel>(reference, "LblCalibrated"), 0, 0);
  refGrid->addWidget(Named<QLabel>(reference, "LblCurrent"), 1, 0);
  for (int i = 0; i < 2; ++i) {
    auto* cal = new QLineEdit(reference);
    cal->setObjectName(QStringLiteral("EGrpCalibSchaltpunkt_%1").arg(i));
    cal->setReadOnly(true);
    auto* cur = new QLineEdit(reference);
    cur->setObjectName(QStringLiteral("EGrpAktualSchaltpunkt_%1").arg(i));
    cur->setReadOnly(true);
    refGrid->addWidget(cal, 0, i + 1);
    refGrid->addWidget(cur, 1, i + 1);
  }
  auto* refRead = Named<QPushButton>(reference, "BtnReferenzschalterRead");
  auto* nullAdjust = Named<QPushButton>(reference, "btnNullabgleich");
  auto* initSeq = Named<QPushButton>(reference, "BtnInitSeq");
  refGrid->addWidget(refRead, 2, 0);
  refGrid->addWidget(nullAdjust, 2, 1);
  refGrid->addWidget(initSeq, 2, 2);
  column->addWidget(reference);
  // The ZVN has no reference switch.
  reference->setVisible(!w.Variant().Has(QStringLiteral("ZVN")));

  auto* restartBox = Named<QGroupBox>(sheet, "GrpBxRestart");
  auto* restartRow = new QHBoxLayout(restartBox);
  auto* restart = Named<QPushButton>(restartBox, "BtnRestart");
  restartRow->addWidget(restart);
  column->addWidget(restartBox);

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
  // The group is built for the other variants too and merely hidden, so the connections and Follow
  // need no special case.
  analog->setVisible(w.Variant().Has(QStringLiteral("analog")));
  column->addStretch(1);

  QObject::connect(valves, &QButtonGroup::idClicked, c, &TRq40Commissioning::SelectValveGroup);
  QObject::connect(start, &QPushButton::clicked, c, &TRq40Commissioning::StartCalibration);
  QObject::connect(cancel, &QPushButton::clicked, c, &TRq40Commissioning::CancelCalibration);
  QObject::connect(takeOver, &QPushButton::clicked, c, &TRq40Commissioning::TakeOverZero);
  QObject::connect(refRead, &QPushButton::clicked, c, &TRq40Commissioning::ReadReferenceSwitch);
  QObject::connect(nullAdjust, &QPushButton::clicked, c, &TRq40Commissioning::ZeroAdjust);
  QObject::connect(initSeq, &QPushButton::clicked, c, &TRq40Commissioning::InitSequence);
  QObject::connect(restart, &QPushButton::clicked, c, &TRq40Commissioning::Restart);
  QObject::connect(show, &QCheckBox::clicked, c, [c](bool on) { c->SetShowSignal(on); });
  QObject::connect(at4, &QPushButton::clicked, c, [c] { c->CalibrateAnalog(false); });
  QObject::connect(at20, &QPushButton::clicked, c, [c] { c->CalibrateAnalog(true); });
  // The guard turns null when the window is destroyed, so a late Changed touches no dead widget. c
  // needs none, being the sender.
  QPointer<TEepromWindow> alive(&w);
  QObject::connect(c, &TRq40Commissioning::Changed, &w, [alive, c] {
    if (alive) Follow(*alive, *c);
  });
  CommissioningLanguage(w);
  // The connection has delivered nothing yet, so the first state is fetched by hand; otherwise the
  // widgets would show Qt's defaults until the next Changed.
  Follow(w, *c);
  return c;
}

}  // namespace Rq40
