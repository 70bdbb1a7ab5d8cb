/*
 * Adds a curve chart, linearize buttons and a 4/20 mA calibration to the analog page of an EEPROM
 * window. BuildAnalogAids wires everything once; the chart is then redrawn from the edits on
 * certain keys and after linearizing. A calibration runs from CalibrateAnalog through the job
 * engine and back through the two handlers connected in BuildAnalogAids, which end with a message.
 * Its state lives in a TCalibration child of the window, which ApplyAnalogAids reads to enable or
 * disable the calibration buttons.
 */
#include "devices/eeprom/rqx/rqxanalog.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "devices/eeprom/rq/funccode.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/rqx/rqxrules.h"
#include "devices/eeprom/ui/curvechart.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rqx {

namespace {

const QString Curve1 = QStringLiteral("EGrpAnalog");
const QString Curve2 = QStringLiteral("EGrpAnalog2");
const QString ChartName = QStringLiteral("ChartPos");

// Row 0 of the first curve gives "EGrpAnalog/0", the control name used for both focusing and
// setting text.
QString AnalogRow(const QString& group, int row) { return group + QLatin1Char('/') + QString::number(row); }

Rq::TCurveRows RowsOf(const TEepromWindow& w, const QString& group) { return Rq::CurveRowsOf(w, group); }

// The curve's points; empty (the first row outside 0..100 focused) when a row is outside.
QList<QPointF> CheckedCurve(TEepromWindow& w, const QString& group) {
  const Rq::TCurveRows rows = RowsOf(w, group);
  // A row without a value counts as outside; testing that first keeps the empty optional from
  // being dereferenced.
  for (int r = 0; r < rows.size(); ++r)
    if (!rows.at(r) || *rows.at(r) < 0.0 || *rows.at(r) > 100.0) {
      w.Binder().Focus(AnalogRow(group, r));
      return {};
    }
  return Rq::CurvePoints(rows);
}

// The running 4/20 mA calibration.
class TCalibration : public QObject {
 public:
  // CalibrationOf finds the object by this name among the window's direct children, so the name
  // and the parent must both stay as they are.
  explicit TCalibration(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("rqxAnalogCalibration")); }
  int Page = -1;
  // Stays -1 when the symbol is not found, and CalibrateAnalog then returns before asking
  // anything.
  int Info = -1;  // the external-RAM address of Info_Kali
  bool Running = false;
  std::optional<quint8> Result;
};

TCalibration* CalibrationOf(const TEepromWindow& w) {
  return w.findChild<TCalibration*>(QStringLiteral("rqxAnalogCalibration"), Qt::FindDirectChildrenOnly);
}

// The data-RAM byte the calibration reads along (its answer is not used).
constexpr quint16 CalibrationDataByte = 100;

// Space or Enter pressed, or Tab released, in an edit of the page redraws the curves.
class TRedrawKeys : public QObject {
 public:
  explicit TRedrawKeys(TEepromWindow& window) : QObject(&window), m_window(window) {}
  // Returns false throughout, so the edit still handles the key itself. Tab counts on release
  // because its press already moves the focus; the release reaches the newly focused widget.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool press = e->type() == QEvent::KeyPress;
    if ((press && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) ||
        (!press && key == Qt::Key_Tab))
      DrawCharacteristics(m_window);
    return false;
  }

 private:
  TEepromWindow& m_window;
};

}  // namespace

void BuildAnalogAids(TEepromWindow& w) {
  QBoxLayout* column = w.PageColumn(AnalogPage);
  if (!column) return;
  // Without an engine no TCalibration is created, and ApplyAnalogAids then keeps both calibration
  // buttons disabled.
  if (TEepromJobEngine* engine = w.Engine()) {
    auto* c = new TCalibration(&w);
    // The calibration gets an engine page of its own, so its answers, its busy state and its job
    // end can be told apart from those of other pages.
    TEepromPageSpec spec;
    spec.Name = QStringLiteral("analog calibration");
    spec.Verify = false;
    c->Page = engine->AddPage(spec);
    c->Info = w.Symbols().XramAddress(QStringLiteral("Info_Kali")).value_or(-1);
    QObject::connect(engine, &TEepromJobEngine::ValueAnswered, c, [c](int page, char cmd, int address, quint8 value) {
      if (page == c->Page && cmd == 'X' && address == c->Info) c->Result = value;
    });
    QPointer<TEepromWindow> alive(&w);
    QObject::connect(engine, &TEepromJobEngine::JobEnded, c, [c, alive](int page, TEepromJob, bool ok) {
      if (page != c->Page || !alive) return;
      if (!ok) {
        // Told by the engine; the pages are free again.
        c->Running = false;
        ApplyAnalogAids(*alive);
        return;
      }
      // The device takes a moment to settle its result; the window keeps working meanwhile.
      QTimer::singleShot(TAnalogTimings::CalibrationWaitMs, c, [c, alive] {
        if (!alive) return;
        // If Info_Kali was never answered, 0xFF is looked up in place of a result.
        const QString key = Rq::AnalogCalibrationResultKey(c->Result.value_or(0xFF), Rq::RqxAnalogResults());
        c->Running = false;
        ApplyAnalogAids(*alive);
        ShowMessage(LangText(FormName + QLatin1Char('.') + key, key));
      });
    });
  }
  auto* keys = new TRedrawKeys(w);
  for (const TFormControl& c : w.Form().Controls())
    if (c.Page == AnalogPage)
      if (auto* edit = qobject_cast<QLineEdit*>(w.Binder().Widget(c.Name))) edit->installEventFilter(keys);
  auto* chart = new TCurveChart(column->parentWidget());
  chart->setObjectName(ChartName);
  chart->setMinimumHeight(220);
  column->addWidget(chart);
  const std::pair<const char*, std::function<void()>> buttons[] = {
      {"btnLinear1", [&w] { LinearizeCurve(w, Curve1); }},
      {"BtnLinear2", [&w] { LinearizeCurve(w, Curve2); }},
      {"Btn4mACalib", [&w] { CalibrateAnalog(w, false); }},
      {"Btn20mACalib", [&w] { CalibrateAnalog(w, true); }}};
  Rq::ConnectAnalogSpins(w, QStringLiteral("SpnBtn"));
  for (const auto& [name, action] : buttons)
    if (auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name))) {
      // The actions hold the window by reference; naming it as context ends the connection when
      // the window is destroyed.
      QObject::connect(b, &QPushButton::clicked, &w, action);
      if (const TFormControl* c = w.Form().Control(QString::fromLatin1(name)))
        b->setText(LangText(c->CaptionKey, c->Name));
    }
}

void ApplyAnalogAids(TEepromWindow& w) {
  const TCalibration* c = CalibrationOf(w);
  const bool free = c && c->Page >= 0 && !c->Running && w.Level() == TEepromWindow::LevelOnline;
  for (const char* name : {"Btn4mACalib", "Btn20mACalib"})
    if (TFormControl* b = w.Form().Control(QString::fromLatin1(name))) b->Enabled = free;
  w.Binder().ShowAll();
}

// True from the accepted job until it fails or, after success, until the settling wait is over.
bool AnalogCalibrating(const TEepromWindow& w) {
  const TCalibration* c = CalibrationOf(w);
  return c && c->Running;
}

void CalibrateAnalog(TEepromWindow& w, bool at20mA) {
  TCalibration* c = CalibrationOf(w);
  TEepromJobEngine* engine = w.Engine();
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(w.Symbols());
  if (!c || c->Running || c->Page < 0 || c->Info < 0 || !engine || engine->Busy(c->Page) || !fc) return;
  QPointer<TEepromWindow> alive(&w);
  const bool ok = AskOkCancel(at20mA ? LangText(FormName + QStringLiteral(".IDS_14"),
                                                QStringLiteral("Bitte legen Sie  20 mA als Analogsignal an."))
                                     : LangText(FormName + QStringLiteral(".IDS_13"),
                                                QStringLiteral("Bitte legen Sie  4 mA als Analogsignal an.")));
  // Events can run while the prompt is open, so the earlier conditions are tested again. The
  // window comes first, since c is its child and is gone with it.
  if (!alive || !ok || engine->Closed() || c->Running || engine->Busy(c->Page)) return;
  const quint8 code = quint8(at20mA ? TFunctionCode::Calibrate20mA : TFunctionCode::Calibrate4mA);
  // Cleared before the new job so that an earlier run's result cannot be reported for this one.
  c->Result.reset();
  // The function code and its check byte go out ahead of the Info_Kali read that yields the
  // result. Running takes the engine's answer, so a refused job leaves the buttons enabled.
  c->Running = engine->Items(c->Page, {{'S', quint16(fc->Code), code, true},
                                       {'S', quint16(fc->Check), FunctionCodeCheckByte(code), true},
                                       {'D', CalibrationDataByte, 0, true},
                                       {'X', quint16(c->Info), 0, true}});
  ApplyAnalogAids(w);
}

void DrawCharacteristics(TEepromWindow& w) {
  auto* chart = w.findChild<TCurveChart*>(ChartName);
  if (!chart) return;
  // An invalid first curve leaves the chart as it was, with the focus on the offending row.
  const QList<QPointF> first = CheckedCurve(w, Curve1);
  if (first.isEmpty()) return;
  const auto* line2 = w.findChild<QGroupBox*>(QStringLiteral("GrpBxLine2"));
  // isHidden looks at the group's own hidden state, so a group on a page not currently shown still
  // counts. An invalid second curve is passed on empty while the first is still drawn.
  const QList<QPointF> second = line2 && !line2->isHidden() ? CheckedCurve(w, Curve2) : QList<QPointF>{};
  chart->SetCurves(first, second);
}

// Computes the rows from the two ends and writes back only those between them; with five rows that
// would be rows 1 to 3. If LinearizeEnds fails, no text changes and the row it names gets the
// focus. True means the rows were written, even if the redraw then stops at an invalid row.
bool LinearizeCurve(TEepromWindow& w, const QString& group) {
  const Rq::TLinearized line = LinearizeEnds(RowsOf(w, group));
  if (!line.Ok) {
    w.Binder().Focus(AnalogRow(group, line.FocusRow));
    return false;
  }
  // The end rows stay as typed.
  for (int r = 1; r + 1 < Rq::CurveRowCount && r < line.Rows.size(); ++r)
    w.Form().SetText(AnalogRow(group, r), line.Rows.at(r));
  w.Binder().ShowAll();
  DrawCharacteristics(w);
  return true;
}


}  // namespace Rqx
