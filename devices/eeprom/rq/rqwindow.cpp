/*
 * Carries values between an RQ family window's form and its byte images, and adds the position bar
 * and the step buttons to its pages. Addresses are looked up by symbol name; while a symbol or
 * byte is unknown, the form and the images stay as they were. Values to show come from
 * DeviceImage, values to write go into EditImage. The steps for 100 % are kept in a named child
 * object of the window. The bar and the buttons need the page to be built first.
 */
#include "devices/eeprom/rq/rqwindow.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QHash>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

#include "core/langtexts.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq {

namespace {

// The steps, kept on the window by name: the hooks that run while the window
// is being made reach them as well.
class TSteps : public QObject {
 public:
  explicit TSteps(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("rqSteps")); }
  int Steps = DefaultStepsFor100;
};

// The first access makes the object, even when it only reads, so StepsFor100 gives the default
// before anything was set. That is why the const is cast away. The window owns the object as its
// parent, and later calls find it by the name set in the constructor.
TSteps& WindowSteps(const TEepromWindow& w) {
  auto& window = const_cast<TEepromWindow&>(w);
  if (auto* s = window.findChild<TSteps*>(QStringLiteral("rqSteps"), Qt::FindDirectChildrenOnly)) return *s;
  return *new TSteps(&window);
}

}  // namespace

TVariant VariantOfCaption(const QString& caption) {
  TVariant v;
  if (IsAnalog(caption)) v.Flags.insert(QStringLiteral("analog"));
  v.Firmware = FwNumber(caption).value_or(0);
  return v;
}

int StepsFor100(const TEepromWindow& window) { return WindowSteps(window).Steps; }
void SetStepsFor100(TEepromWindow& window, int steps) { WindowSteps(window).Steps = steps; }

namespace {
const QString PositionBar = QStringLiteral("PrgBarStellung");
constexpr int FullPercent = 100;
}  // namespace

void BuildPositionBar(TEepromWindow& w, const QString& page) {
  QBoxLayout* column = w.PageColumn(page);
  QWidget* sheet = w.Pages() ? w.Pages()->findChild<QWidget*>(page) : nullptr;
  if (!column || !sheet) return;
  auto* bar = new QProgressBar(sheet);
  bar->setObjectName(PositionBar);
  bar->setRange(0, FullPercent);
  bar->setValue(0);
  column->addWidget(bar);
}

void ShowPositionBar(TEepromWindow& w, const QString& percentRow) {
  auto* bar = w.findChild<QProgressBar*>(PositionBar);
  const TFormControl* percent = w.Form().Control(percentRow);
  const std::optional<double> v = percent ? NumberOfText(percent->Text) : std::nullopt;
  // Ties round to even in the default rounding mode, then the value is clamped: 62.5 shows 62,
  // 63.5 shows 64 and 104.2 shows 100.
  if (bar && v) bar->setValue(qBound(0, int(std::nearbyint(v.value_or(0.0))), FullPercent));
}

namespace {

// The form layout under root that holds w, or null.
QFormLayout* FormHolding(QLayout* root, QWidget* w) {
  // Items that are widgets or spacers have no layout and come in here as null, which ends the
  // recursion. The search goes depth first and returns the innermost form that holds w directly.
  if (!root) return nullptr;
  if (auto* form = qobject_cast<QFormLayout*>(root); form && form->indexOf(w) >= 0) return form;
  for (int i = 0; i < root->count(); ++i)
    if (QFormLayout* inner = FormHolding(root->itemAt(i)->layout(), w)) return inner;
  return nullptr;
}

int RowOf(QFormLayout* form, QWidget* w) {
  // The row stays -1 when the form does not hold w; PlaceBeside relies on that to skip such a
  // button.
  int row = -1;
  QFormLayout::ItemRole role;
  form->getWidgetPosition(w, &row, &role);
  return row;
}

// Takes row out of form, leaving its widgets where they are.
void TakeRow(QFormLayout* form, int row) {
  // Unlike removeRow, takeRow does not delete the widgets. The two layout items now belong to the
  // caller and are deleted here; either may be null.
  const QFormLayout::TakeRowResult taken = form->takeRow(row);
  delete taken.labelItem;
  delete taken.fieldItem;
}

// The buttons on the row of the value group they step, right of it, in place of their own rows. Runs once the
// page is built: the group's row must be there to take.
void PlaceBeside(TEepromWindow& w, const QString& groupName, const QList<QPushButton*>& buttons) {
  auto* group = w.findChild<QWidget*>(groupName);
  QWidget* owner = group ? group->parentWidget() : nullptr;
  QFormLayout* form = owner ? FormHolding(owner->layout(), group) : nullptr;
  if (!form) return;
  // The buttons' rows go first, because each row taken moves the later ones up. With the buttons
  // in rows 3 and 4 and the group in row 5, the group stands in row 3 afterwards, so its row is
  // looked up only after this loop.
  for (QPushButton* b : buttons)
    if (const int row = RowOf(form, b); row >= 0) TakeRow(form, row);
  const int row = RowOf(form, group);
  if (row < 0) return;
  TakeRow(form, row);
  auto* holder = new QWidget(owner);
  holder->setObjectName(groupName + QStringLiteral("Steps"));
  auto* line = new QHBoxLayout(holder);
  line->setContentsMargins(0, 0, 0, 0);
  // The layout makes the group and the buttons children of holder. Lookups by name from the window
  // still find them, as findChild searches all levels.
  line->addWidget(group);
  // Level with the value's edit, which stands at the top of its group.
  for (QPushButton* b : buttons) line->addWidget(b, 0, Qt::AlignTop);
  line->addStretch(1);
  // The holder takes the row just freed, so the order of the form's other rows does not change.
  form->insertRow(row, holder);
}

}  // namespace

void ConnectAnalogSpins(TEepromWindow& w, const QString& prefix) {
  using TStep = std::optional<QString> (*)(const QString&, bool);
  struct TSpin {
    const char* Button;
    const char* Edit;
    TStep Step;
    bool Up;
  };
  static constexpr TSpin Spins[] = {{"FiltUp", "EdtFilt/0", FilterStep, true},
                                    {"FiltDown", "EdtFilt/0", FilterStep, false},
                                    {"HystUp", "EdtHyst/0", HysteresisStep, true},
                                    {"HystDown", "EdtHyst/0", HysteresisStep, false}};
  QPointer<TEepromWindow> alive(&w);
  // Collects the buttons by the edit group they step, in table order, so that a group is moved
  // once with all of its buttons.
  QHash<QString, QList<QPushButton*>> beside;
  for (const TSpin& spin : Spins) {
    const QString name = prefix + QLatin1String(spin.Button);
    auto* b = w.findChild<QPushButton*>(name);
    if (!b) continue;
    // "EdtFilt/0" gives "EdtFilt", the name of the group widget PlaceBeside looks for, without the
    // row number.
    beside[QString::fromLatin1(spin.Edit).section(QLatin1Char('/'), 0, 0)] << b;
    if (const TFormControl* c = w.Form().Control(name)) b->setText(LangText(c->CaptionKey, c->Name));
    // The control is looked up at each click, not captured, so the click works on the current text
    // and enabled state. The table entry is captured by value because the loop variable is gone by
    // then.
    QObject::connect(b, &QPushButton::clicked, &w, [alive, spin] {
      const QString edit = QString::fromLatin1(spin.Edit);
      const TFormControl* c = alive ? alive->Form().Control(edit) : nullptr;
      if (!c || !c->Enabled) return;
      if (const std::optional<QString> text = spin.Step(c->Text, spin.Up)) {
        alive->Form().SetText(edit, *text);
        alive->Binder().ShowAll();
      }
    });
  }
  // Runs after the loop, once each list is complete. The hash has no fixed order, which does no
  // harm: PlaceBeside looks up the rows anew for each group.
  for (auto it = beside.constBegin(); it != beside.constEnd(); ++it) PlaceBeside(w, it.key(), it.value());
}

std::optional<int> MirrorBase(const TEepromSymbols& s, const QString& mirror, const QString& eeprom, bool xram) {
  const std::optional<int> m = xram ? s.XramAddress(mirror) : s.RamAddress(mirror);
  const std::optional<int> e = s.EepromAddress(eeprom);
  if (!m || !e) return std::nullopt;
  return *m - *e;
}

std::optional<int> ParamsBase(const TEepromSymbols& s) {
  return MirrorBase(s, QStringLiteral("APPL_ANF"), QStringLiteral("EEAEPVANF"));
}

std::optional<int> ParamsIndex(const TEepromSymbols& s, const QString& ram) {
  const std::optional<int> base = ParamsBase(s);
  const std::optional<int> a = s.RamAddress(ram);
  if (!base || !a) return std::nullopt;
  // For example, a copy starting at RAM 300 of a block starting at EEPROM 20 has the base 280; a
  // variable at RAM 310 then has the EEPROM address 30. The images are indexed by that address.
  return *a - *base;
}

void ShowMode(TEepromWindow& w, const QString& box, const QList<TMode>& modes, int count) {
  const std::optional<int> at = ParamsIndex(w.Symbols(), QStringLiteral("RQP_MODE"));
  const std::optional<quint8> code = at ? w.Images().DeviceImage.At(*at) : std::nullopt;
  if (!code) return;
  const int index = ModeIndexOfCode(modes, *code);
  // A mode at index 9 in a combo of 5 items is shown as no selection, and ModeToImage then has to
  // leave its byte alone.
  w.Form().SetIndex(box, index < count ? index : -1, TChangeSource::Read);
}

void ModeToImage(TEepromWindow& w, const QString& box, const QList<TMode>& modes, int count) {
  const TFormControl* c = w.Form().Control(box);
  // The index is checked against the combo's own item count, since the mode table may hold more
  // modes than this window offers.
  const std::optional<int> code = c && c->Index < count ? ModeCodeOfIndex(modes, c->Index) : std::nullopt;
  const std::optional<int> at = ParamsIndex(w.Symbols(), QStringLiteral("RQP_MODE"));
  if (code && at) w.Images().EditImage.Set(*at, quint8(*code));
}

QList<std::optional<double>> CurveRowsOf(const TEepromWindow& w, const QString& group) {
  TCurveRows rows;
  for (int r = 0; r < CurveRowCount; ++r) {
    const TFormControl* c = w.Form().Control(group + QLatin1Char('/') + QString::number(r));
    // A missing or unreadable row still adds an entry, so the list has CurveRowCount entries and
    // its index remains the row number.
    rows << (c ? NumberOfText(c->Text) : std::nullopt);
  }
  return rows;
}

std::optional<TEepromBindings::TRefusal> ListToImage(TEepromWindow& w, const QString& list) {
  return w.Bindings().FormToImage(list, w.Form(), w.Images().EditImage, false);
}

void ShowParameterSet(TEepromWindow& w, const QString& row) {
  const std::optional<int> at = w.Symbols().EepromAddress(QStringLiteral("EEA_Fkt_Para"));
  if (!at) return;
  // Both bytes must be known; a number made from only one of them would name a wrong parameter
  // set.
  const std::optional<quint8> low = w.Images().DeviceImage.At(*at), high = w.Images().DeviceImage.At(*at + 1);
  if (low && high) w.Form().SetText(row, QString::number(ParameterSetNumber(*low, *high)));
}

void ApplyOutputView(TEepromWindow& w, const TOutputControls& o) {
  TEepromForm& form = w.Form();
  const TFormControl* f = form.Control(o.Function);
  if (!f) return;
  // The selected function alone decides the view; the other controls are only set from it, so
  // calling this again with the same function changes nothing further.
  const TOutputView view = OutputView(f->Index, o.FaultItem);
  for (int r = 0; r < 2; ++r)
    if (TFormControl* c = form.Control(o.MinMax + QLatin1Char('/') + QString::number(r))) c->Visible = view.MinMaxVisible;
  // Visibility and index are written straight into the control, without SetIndex. Nothing here
  // refreshes the widgets, so the caller has to run Binder().ShowAll() afterwards, as the RQ 40
  // window does after a read or a selection.
  if (TFormControl* c = form.Control(o.Compare)) {
    c->Visible = view.CompareVisible;
    if (view.CompareReset) c->Index = 0;
  }
  // An empty FaultBoxes name skips the loop. With "ChkGrpAnzeige" and a count of 2 it would set
  // ChkGrpAnzeige_0 and ChkGrpAnzeige_1.
  for (int b = 0; !o.FaultBoxes.isEmpty() && b < o.FaultBoxCount; ++b)
    if (TFormControl* c = form.Control(o.FaultBoxes + QLatin1Char('_') + QString::number(b)))
      c->Visible = view.FaultVisible;
}

}  // namespace Rq
