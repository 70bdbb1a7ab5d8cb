/*
 * Shows what a TFlameMonitorState holds in big digits, small minimum and maximum panels and a
 * trend. A window message passes through event and WMFlame into the state, and ShowState then
 * copies the state to the widgets. A menu toggle also runs Layout, which places the side panel and
 * ends in ScaleLeds; a resize needs just the panel's geometry and ScaleLeds. Visibility and sizes
 * are computed from the state, so a handler changes the state first and refreshes the widgets
 * afterwards.
 */
#include "logger/flamemonitor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/widgets/sevensegment.h"
#include "core/windowhandles.h"
#include "logger/minitrend.h"

namespace {

const QColor PilotColour(0, 255, 0);  // lime
const QColor MainColour(255, 0, 0);

// The small displays of PanelMinMax: bars 45 long and 5 thick, a square
// point, 5 pixels of margin and gap.
constexpr int SmallSegment = 45;
constexpr int SmallThickness = 5;
constexpr int SmallPoint = 6;
constexpr int SmallGap = 5;
// These sizes are computed at program start, each from the ones above it, so their order matters:
// SmallPanel would come out wrong if it stood before SmallWhole.
const QSize SmallWhole = SevenSegmentSize(2, SmallSegment, SmallSegment, SmallThickness);
const QSize SmallTenths = SevenSegmentSize(1, SmallSegment, SmallSegment, SmallThickness);
const QSize SmallPanel(SmallGap + SmallWhole.width() + SmallGap + SmallPoint + SmallGap +
                           SmallTenths.width() + SmallGap,
                       SmallGap + SmallWhole.height() + SmallGap);
constexpr int PanelMargin = 5;
const int PanelMinMaxWidth = PanelMargin + SmallPanel.width() + PanelMargin + 4;
constexpr int TrendHeight = 150;

// The German text is read as UTF-8 because it holds umlauts ("Zündbrenner"), which Latin-1 would
// garble; the keys are plain ASCII.
QString Text(const char* key, const char* german) {
  return LangText(QStringLiteral("frmFlameMonitor.") + QLatin1String(key), QString::fromUtf8(german));
}

void ShowDigits(TSevenSegmentDisplay* whole, TSevenSegmentDisplay* tenths, const TFlameReading& reading) {
  const TFlameDigits digits = FlameDigits(reading);
  whole->SetText(digits.Whole);
  tenths->SetText(digits.Tenths);
}

QFrame* MakePoint(QWidget* parent, const QString& name, const QColor& colour) {
  auto* point = new QFrame(parent);
  point->setObjectName(name);
  point->setAutoFillBackground(true);
  QPalette palette = point->palette();
  palette.setColor(QPalette::Window, colour);
  point->setPalette(palette);
  return point;
}

TSevenSegmentDisplay* MakeDisplay(QWidget* parent, const QString& name, int digits, const QColor& lit,
                                  const QColor& unlit) {
  auto* display = new TSevenSegmentDisplay(digits, parent);
  display->setObjectName(name);
  display->SetLitColour(lit);
  display->SetUnlitColour(unlit);
  display->SetText(QStringLiteral("0"));
  return display;
}

}  // namespace

// The order matters: PanelMinMax exists before the small panels and the trend that are its
// children, the menu actions before UpdateStrings names them, and all widgets before ShowState and
// Layout touch them. The handle is set last, so a message sent to it finds a complete window.
TfrmFlameMonitor::TfrmFlameMonitor(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmFlameMonitor"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);

  // Unlit bars of the big digits take the menu text colour.
  const QColor unlit = QApplication::palette("QMenu").color(QPalette::Active, QPalette::WindowText);
  LEDZBZehnerEiner = MakeDisplay(this, QStringLiteral("LEDZBZehnerEiner"), 2, PilotColour, unlit);
  lblZBDot = MakePoint(this, QStringLiteral("lblZBDot"), PilotColour);
  LEDZBFrac = MakeDisplay(this, QStringLiteral("LEDZBFrac"), 1, PilotColour, unlit);
  LEDHBZehnerEiner = MakeDisplay(this, QStringLiteral("LEDHBZehnerEiner"), 2, MainColour, unlit);
  lblHBDot = MakePoint(this, QStringLiteral("lblHBDot"), MainColour);
  LEDHBFrac = MakeDisplay(this, QStringLiteral("LEDHBFrac"), 1, MainColour, unlit);

  PanelMinMax = new QFrame(this);
  PanelMinMax->setObjectName(QStringLiteral("PanelMinMax"));
  PanelMinMax->setFrameShape(QFrame::Box);
  palette.setColor(QPalette::WindowText, Qt::darkGray);  // the border
  PanelMinMax->setPalette(palette);
  PanelMinMax->hide();
  const int left = PanelMargin;
  m_panelDesign.PilotMin = QRect(QPoint(left, PanelMargin), SmallPanel);
  m_panelDesign.PilotMax = m_panelDesign.PilotMin.translated(0, SmallPanel.height());
  // The main burner's panels start out on the pilot's places; FlameMonitorLayout moves them below
  // when the pilot is shown too.
  m_panelDesign.MainMin = m_panelDesign.PilotMin;
  m_panelDesign.MainMax = m_panelDesign.PilotMax;
  PanelZBMin = MakeSmallLeds(QStringLiteral("PanelZBMin"), m_panelDesign.PilotMin, PilotColour);
  PanelZBMax = MakeSmallLeds(QStringLiteral("PanelZBMax"), m_panelDesign.PilotMax, PilotColour);
  PanelHBMin = MakeSmallLeds(QStringLiteral("PanelHBMin"), m_panelDesign.MainMin, MainColour);
  PanelHBMax = MakeSmallLeds(QStringLiteral("PanelHBMax"), m_panelDesign.MainMax, MainColour);
  MiniTrend = new TMiniTrend(PanelMinMax);
  MiniTrend->setGeometry(left, PanelMargin, SmallPanel.width(), TrendHeight);
  MiniTrend->hide();

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // A click flips the action's own check mark and emits triggered; the handler flips the state,
  // and ShowState sets the mark from the state again. setChecked does not emit triggered, so this
  // cannot loop.
  auto addToggle = [this](const char* name, void (TfrmFlameMonitor::*handler)()) {
    QAction* action = PopupMenu1->addAction(QString());
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  mnuZB = addToggle("mnuZB", &TfrmFlameMonitor::mnuZBClick);
  mnuHB = addToggle("mnuHB", &TfrmFlameMonitor::mnuHBClick);
  mnuMinMax = addToggle("mnuMinMax", &TfrmFlameMonitor::mnuMinMaxClick);
  mnuTrend = addToggle("mnuTrend", &TfrmFlameMonitor::mnuTrendClick);

  TimeoutTimer = new QTimer(this);
  TimeoutTimer->setObjectName(QStringLiteral("TimeoutTimer"));
  TimeoutTimer->setSingleShot(true);
  TimeoutTimer->setInterval(TimeoutMs);
  connect(TimeoutTimer, &QTimer::timeout, this, &TfrmFlameMonitor::TimeoutTimerTimer);

  UpdateStrings();
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { UpdateStrings(); });

  resize(DesignWidth, DesignHeight);
  ShowState();
  Layout();
  FlameMonitorHandle = this;
}

// The handle is cleared just when it still points here: a newer window may have put itself there
// and must go on receiving values.
TfrmFlameMonitor::~TfrmFlameMonitor() {
  if (FlameMonitorHandle == this) FlameMonitorHandle = nullptr;
}

TfrmFlameMonitor::TSmallLeds TfrmFlameMonitor::MakeSmallLeds(const QString& name, const QRect& place,
                                                             const QColor& colour) {
  TSmallLeds leds;
  leds.Panel = new QFrame(PanelMinMax);
  leds.Panel->setObjectName(name);
  leds.Panel->setGeometry(place);
  leds.Panel->hide();
  // Cuts "Panel" off the name: "PanelZBMin" gives "ZBMin", and from it "LEDZBMinZehnerEiner",
  // "lblZBMinDot" and "LEDZBMinFrac".
  const QString stem = name.mid(int(qstrlen("Panel")));
  leds.Whole = MakeDisplay(leds.Panel, QStringLiteral("LED%1ZehnerEiner").arg(stem), 2, colour, Qt::black);
  leds.Whole->SetSegmentSizes(SmallSegment, SmallSegment, SmallThickness);
  leds.Whole->move(SmallGap, SmallGap);
  leds.Dot = MakePoint(leds.Panel, QStringLiteral("lbl%1Dot").arg(stem), colour);
  leds.Dot->setGeometry(SmallGap + SmallWhole.width() + SmallGap, SmallGap + SmallWhole.height() - SmallPoint,
                        SmallPoint, SmallPoint);
  leds.Tenths = MakeDisplay(leds.Panel, QStringLiteral("LED%1Frac").arg(stem), 1, colour, Qt::black);
  leds.Tenths->SetSegmentSizes(SmallSegment, SmallSegment, SmallThickness);
  leds.Tenths->move(leds.Dot->geometry().right() + 1 + SmallGap, SmallGap);
  return leds;
}

void TfrmFlameMonitor::UpdateStrings() {
  setWindowTitle(Text("Caption", "Monitor Flammensignal"));
  mnuZB->setText(Text("mnuZB", "Brenner/Zündbrenner"));
  mnuHB->setText(Text("mnuHB", "Hauptbrenner"));
  mnuMinMax->setText(Text("mnuMinMax", "Min/Max"));
  mnuTrend->setText(Text("mnuTrend", "Trend"));
}

// Window messages arrive as Qt events. One that AsWinMessage recognises counts as handled whatever
// its number and does not reach QWidget; every other event has to, or painting, resizing and
// closing would stop working.
bool TfrmFlameMonitor::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    switch (m->Msg) {
      case WM_FLAME_PILOT:
        WMFlame(TBurner::Pilot, *m);
        break;
      case WM_FLAME_MAIN:
        WMFlame(TBurner::Main, *m);
        break;
      default:
        break;
    }
    return true;
  }
  return QWidget::event(e);
}

void TfrmFlameMonitor::WMFlame(TBurner burner, const TWinMessage& message) {
  // A hidden burner's value changes nothing, the time-out included.
  if (!m_state.OnValue(burner, message.WParam, message.LParam)) return;
  // start() on a running timer begins the interval again, so the time-out counts from the last
  // accepted value of either burner.
  TimeoutTimer->start();
  ShowState();
}

void TfrmFlameMonitor::TimeoutTimerTimer() {
  m_state.OnTimeout();
  ShowState();
}

// State first, then ShowState for digits and check marks, then Layout, which decides from the new
// state what is visible. The other three toggles keep the same order.
void TfrmFlameMonitor::mnuZBClick() {
  m_state.TogglePilot();
  ShowState();
  Layout();
}

void TfrmFlameMonitor::mnuHBClick() {
  m_state.ToggleMain();
  ShowState();
  Layout();
}

void TfrmFlameMonitor::mnuMinMaxClick() {
  m_state.ToggleMinMax();
  ShowState();
  Layout();
}

void TfrmFlameMonitor::mnuTrendClick() {
  m_state.ToggleTrend();
  ShowState();
  Layout();
}

// Writes into hidden displays as well, so a display that Layout shows afterwards is already up to
// date. Visibility is left to Layout and ScaleLeds.
void TfrmFlameMonitor::ShowState() {
  const TBurnerState& pilot = m_state.Burner(TBurner::Pilot);
  const TBurnerState& main = m_state.Burner(TBurner::Main);
  ShowDigits(LEDZBZehnerEiner, LEDZBFrac, pilot.Value);
  ShowDigits(LEDHBZehnerEiner, LEDHBFrac, main.Value);
  ShowDigits(PanelZBMin.Whole, PanelZBMin.Tenths, pilot.MinShown);
  ShowDigits(PanelZBMax.Whole, PanelZBMax.Tenths, pilot.MaxShown);
  ShowDigits(PanelHBMin.Whole, PanelHBMin.Tenths, main.MinShown);
  ShowDigits(PanelHBMax.Whole, PanelHBMax.Tenths, main.MaxShown);
  MiniTrend->SetValue(1, pilot.Trend);
  MiniTrend->SetValue(2, main.Trend);
  mnuZB->setChecked(pilot.Shown);
  mnuHB->setChecked(main.Shown);
  mnuMinMax->setChecked(m_state.MinMax());
  mnuTrend->setChecked(m_state.Trend());
}

// Brings the widgets from what they show now to what FlameMonitorLayout asks for. The width
// changes just when the panel appears or goes: switching on the trend while Min/Max already holds
// the panel open leaves it alone.
void TfrmFlameMonitor::Layout() {
  const TFlameMonitorLayout l = FlameMonitorLayout(m_state, m_panelDesign);

  // The window grows or shrinks by the panel's width as the panel comes or
  // goes, so the big digits keep their size.
  const bool panelWas = !PanelMinMax->isHidden();
  if (l.PanelMinMax != panelWas) {
    const int change = l.PanelMinMax ? PanelMinMaxWidth : -PanelMinMaxWidth;
    // Inside an MDI area the frame around this widget sets its size, so the frame is the one to
    // resize.
    QWidget* outer = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!outer) outer = this;
    // Done before the resize, because the resize may run resizeEvent at once, and ScaleLeds reads
    // there whether the panel is hidden.
    PanelMinMax->setVisible(l.PanelMinMax);
    // A maximized or full-screen window keeps its size, and the digits give up or take back the
    // panel's room instead.
    if (!(outer->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
      outer->resize(std::max(outer->width() + change, PanelMinMaxWidth), outer->height());
  }
  PanelMinMax->setVisible(l.PanelMinMax);
  PanelMinMax->setGeometry(width() - PanelMinMaxWidth, 0, PanelMinMaxWidth, height());

  const std::pair<TSmallLeds*, std::pair<bool, QRect>> panels[] = {
      {&PanelZBMin, {l.PilotMin, l.PilotMinRect}},
      {&PanelZBMax, {l.PilotMax, l.PilotMaxRect}},
      {&PanelHBMin, {l.MainMin, l.MainMinRect}},
      {&PanelHBMax, {l.MainMax, l.MainMaxRect}},
  };
  for (const auto& [leds, shown] : panels) {
    leds->Panel->setGeometry(shown.second);
    leds->Panel->setVisible(shown.first);
  }
  MiniTrend->move(MiniTrend->x(), l.TrendTop);
  MiniTrend->setVisible(l.Trend);
  // Last, since it measures the panel's final visibility and size.
  ScaleLeds();
}

void TfrmFlameMonitor::ScaleLeds() {
  const QSize panel = PanelMinMax->isHidden() ? QSize() : PanelMinMax->size();
  m_scale = FlameMonitorSizeStep(m_state, size(), panel);
  const int t = m_scale.Thickness, s = m_scale.Segment;
  for (TSevenSegmentDisplay* display : {LEDZBZehnerEiner, LEDZBFrac, LEDHBZehnerEiner, LEDHBFrac})
    display->SetSegmentSizes(s, s, t);
  LEDZBZehnerEiner->setGeometry(m_scale.PilotWhole);
  lblZBDot->setGeometry(m_scale.PilotDot);
  LEDZBFrac->setGeometry(m_scale.PilotTenths);
  LEDHBZehnerEiner->setGeometry(m_scale.MainWhole);
  lblHBDot->setGeometry(m_scale.MainDot);
  LEDHBFrac->setGeometry(m_scale.MainTenths);
  const bool pilot = m_state.Burner(TBurner::Pilot).Shown;
  const bool main = m_state.Burner(TBurner::Main).Shown;
  for (QWidget* w : {static_cast<QWidget*>(LEDZBZehnerEiner), static_cast<QWidget*>(lblZBDot),
                     static_cast<QWidget*>(LEDZBFrac)})
    w->setVisible(pilot);
  for (QWidget* w : {static_cast<QWidget*>(LEDHBZehnerEiner), static_cast<QWidget*>(lblHBDot),
                     static_cast<QWidget*>(LEDHBFrac)})
    w->setVisible(main);
}

void TfrmFlameMonitor::resizeEvent(QResizeEvent* e) {
  // Any size is taken; the digits follow it.
  PanelMinMax->setGeometry(width() - PanelMinMaxWidth, 0, PanelMinMaxWidth, height());
  // Runs after the panel has its new height, because the digits are measured against that height
  // while the panel is shown.
  ScaleLeds();
  QWidget::resizeEvent(e);
}

// close() may just hide the window and leave the object alive, so the handle is cleared here as
// well as in the destructor.
void TfrmFlameMonitor::closeEvent(QCloseEvent* e) {
  TimeoutTimer->stop();
  if (FlameMonitorHandle == this) FlameMonitorHandle = nullptr;
  e->accept();
}

void TfrmFlameMonitor::contextMenuEvent(QContextMenuEvent* e) { PopupMenu1->popup(e->globalPos()); }
