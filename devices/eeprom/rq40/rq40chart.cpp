/*
 * Adds a curve chart to the mode page of the analog variant and lets it take turns with the mode
 * picture. BuildChart creates the controls once; the other functions find them again by object
 * name, so the widgets themselves hold the state. Entering a curve row brings up the chart, while
 * entering one of the picture controls returns to the view the check box asks for. The curves are
 * read from the rows at each drawing, and Linearize rewrites those rows before it shows the chart.
 */
#include "devices/eeprom/rq40/rq40chart.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "core/langtexts.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40presets.h"
#include "devices/eeprom/ui/curvechart.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq40 {

namespace {

const QString ChartModePage = QStringLiteral("TbShtMode");
const QString Chart = QStringLiteral("ChartPos");
const QString ShowBox = QStringLiteral("ChkBxShowdiagram");
const QString Curve1 = QStringLiteral("EgrpAnalog");
const QString Curve2 = QStringLiteral("EgrpAnalog2");
// The controls whose entry brings the picture back.
const QStringList PictureControls{QStringLiteral("EGrpNFS"), QStringLiteral("CbBxOpMode"), QStringLiteral("RgrpPrio"),
                                  QStringLiteral("EgrpAnalogTime")};

// Row 3 of "EgrpAnalog" gives "EgrpAnalog/3", the name under which the binder and the form know a
// single edit.
QString ChartRow(const QString& group, int row) { return group + QLatin1Char('/') + QString::number(row); }

// The window while it is whole: focus and edit signals still come while its widgets are torn down.
TEepromWindow* Whole(const QPointer<QWidget>& window) { return qobject_cast<TEepromWindow*>(window.data()); }

Rq::TCurveRows RowsOf(const TEepromWindow& w, const QString& group) { return Rq::CurveRowsOf(w, group); }

// Entering or clicking a control of the mode page switches the view.
class TViewFilter : public QObject {
 public:
  TViewFilter(TEepromWindow& w, bool curve) : QObject(&w), m_window(&w), m_curve(curve) {}
  // The base class's result is passed on, so the control still gets its event. The mouse press is
  // needed too: a click into a control that already has the focus brings no new FocusIn.
  bool eventFilter(QObject* watched, QEvent* e) override {
    TEepromWindow* w = Whole(m_window);
    if (w && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress)) {
      if (m_curve)
        ShowCurve(*w);
      else
        CurveView(*w);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  // Held as a QWidget: while the window is being destroyed the pointer may still be set although
  // its TEepromWindow part is gone, and then the cast in Whole gives null.
  QPointer<QWidget> m_window;
  bool m_curve;
};

// The widgets the binder made for a control name (a group's edits, or the control itself).
QList<QWidget*> WidgetsOf(TEepromWindow& w, const QString& name) {
  QList<QWidget*> out;
  // Tries rows 0 to 9 and skips missing ones; a row numbered 10 or higher would get no filter.
  for (int r = 0; r < 10; ++r)
    if (QWidget* x = w.Binder().Widget(ChartRow(name, r))) out << x;
  if (QWidget* x = w.Binder().Widget(name)) out << x;
  return out;
}

}  // namespace

// Must run after the binder has made the page's edits, since the filters go only onto widgets that
// exist by then.
void BuildChart(TEepromWindow& w) {
  if (!w.Variant().Has(QStringLiteral("analog"))) return;
  QBoxLayout* column = w.PageColumn(ChartModePage);
  QWidget* sheet = w.Pages() ? w.Pages()->findChild<QWidget*>(ChartModePage) : nullptr;
  if (!column || !sheet) return;
  auto* box = new QCheckBox(sheet);
  box->setObjectName(ShowBox);
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  QPointer<TEepromWindow> alive(&w);
  for (const QString& group : {Curve1, Curve2}) {
    auto* b = new QPushButton(sheet);
    b->setObjectName(group == Curve1 ? QStringLiteral("BtnLinear1") : QStringLiteral("BtnLinear2"));
    row->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, &w, [alive, group] {
      if (alive) Linearize(*alive, group);
    });
  }
  row->addStretch(1);
  column->addLayout(row);
  auto* chart = new TCurveChart(sheet);
  chart->setObjectName(Chart);
  chart->setMinimumHeight(200);
  chart->hide();
  column->addWidget(chart);
  // The signal clicked comes from the user only, so a setChecked from code does not switch the
  // view.
  QObject::connect(box, &QCheckBox::clicked, &w, [alive](bool on) {
    if (!alive) return;
    if (on)
      ShowCurve(*alive);
    else
      CurveView(*alive);
  });
  auto* toCurve = new TViewFilter(w, true);
  auto* toPicture = new TViewFilter(w, false);
  for (const QString& group : {Curve1, Curve2})
    for (QWidget* x : WidgetsOf(w, group)) {
      x->installEventFilter(toCurve);
      // Space, Enter and Tab end an edit: the chart follows it.
      if (auto* edit = qobject_cast<QLineEdit*>(x))
        QObject::connect(edit, &QLineEdit::editingFinished, &w, [whole = QPointer<QWidget>(&w)] {
          if (TEepromWindow* w = Whole(whole)) DrawCharacteristics(*w);
        });
    }
  for (const QString& name : PictureControls)
    for (QWidget* x : WidgetsOf(w, name)) x->installEventFilter(toPicture);
  ChartLanguage(w);
}

void ChartLanguage(TEepromWindow& w) {
  auto set = [&w](const QString& name, const QString& german) {
    // Buttons that do not exist are skipped, so a variant without the chart can call this too.
    if (auto* b = w.findChild<QAbstractButton*>(name)) b->setText(LangText(FormName + QLatin1Char('.') + name, german));
  };
  set(ShowBox, QStringLiteral("Diagramm anzeigen"));
  set(QStringLiteral("BtnLinear1"), QStringLiteral("Kennlinie &1 linearisieren"));
  set(QStringLiteral("BtnLinear2"), QStringLiteral("Kennlinie &2 linearisieren"));
}

void DrawCharacteristics(TEepromWindow& w) {
  auto* chart = w.findChild<TCurveChart*>(Chart);
  if (!chart) return;
  const QList<QPointF> first = Rq::CurvePoints(RowsOf(w, Curve1));
  // With no points for the first curve the chart keeps what it showed before.
  if (first.isEmpty()) return;
  const auto* frame2 = w.findChild<QGroupBox*>(QStringLiteral("GrpBxKennlinie2"));
  // isHidden looks at the frame's own state. isVisible would also be false while another tab is in
  // front, and the second curve would be lost.
  const bool second = frame2 && !frame2->isHidden();
  chart->SetCurves(first, second ? Rq::CurvePoints(RowsOf(w, Curve2)) : QList<QPointF>{});
}

// Leaves the check box as it is, so with the box unticked the chart stays only until CurveView
// runs.
void ShowCurve(TEepromWindow& w) {
  auto* chart = w.findChild<TCurveChart*>(Chart);
  if (!chart) return;
  if (auto* picture = w.findChild<QLabel*>(ModePicture)) picture->hide();
  chart->show();
  DrawCharacteristics(w);
}

// Only switches visibility and does not redraw; the chart appears with the curves it was last
// given.
void CurveView(TEepromWindow& w) {
  auto* chart = w.findChild<TCurveChart*>(Chart);
  auto* box = w.findChild<QCheckBox*>(ShowBox);
  if (!chart || !box) return;
  if (auto* picture = w.findChild<QLabel*>(ModePicture)) picture->setVisible(!box->isChecked());
  chart->setVisible(box->isChecked());
}

// Goes by the check box, not by visibility: a chart shown merely by entering a row is not redrawn
// here.
void RedrawShownChart(TEepromWindow& w) {
  const auto* box = w.findChild<QCheckBox*>(ShowBox);
  if (box && box->isChecked()) DrawCharacteristics(w);
}

bool Linearize(TEepromWindow& w, const QString& group) {
  const Rq::TLinearized l = Rq::LinearizeCurve(RowsOf(w, group));
  // On failure no row has been changed yet; the focus goes to the row the calculation names.
  if (!l.Ok) {
    w.Binder().Focus(ChartRow(group, l.FocusRow));
    return false;
  }
  const int steps = Rq::StepsFor100(w);
  for (int r = 0; r < l.Rows.size(); ++r) {
    const QString rounded = Rq::RoundPercentToSteps(l.Rows.at(r), steps);
    // An empty rounding result keeps the unrounded value, so the row is not blanked.
    w.Form().SetText(ChartRow(group, r), rounded.isEmpty() ? l.Rows.at(r) : rounded);
  }
  // The new texts went into the form; they are shown in the controls before the chart is drawn
  // from the rows.
  w.Binder().ShowAll();
  ShowCurve(w);
  return true;
}

}  // namespace Rq40
