#include "logger/datalogger.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "logger/dataselect.h"
#include "logger/dlini.h"
#include "logger/legends.h"
#include "logger/loggerchart.h"
#include "logger/loggerengine.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "shell/windowregistry.h"

using namespace Qt::StringLiterals;

TfrmDataLogger::TfrmDataLogger(TDeviceTable& table, QWidget* parent)
    : QWidget(parent), m_engine(new TLoggerEngine(table, this)), m_table(table) {
  setObjectName(u"frmDataLogger"_s);
  LoadLoggerTexts();
  ToolBar = new QToolBar(this);
  auto action = [this](const QString& name, bool checkable) {
    QAction* a = ToolBar->addAction(name);
    a->setObjectName(name);
    a->setCheckable(checkable);
    return a;
  };
  tbDatenAuswahl = action(u"tbDatenAuswahl"_s, true);
  tbStart = action(u"tbStart"_s, false);
  tbStop = action(u"tbStop"_s, false);
  tbPause = action(u"tbPause"_s, true);
  tbAbtastrate = action(u"tbAbtastrate"_s, true);
  tbFlameMonitor = action(u"tbFlameMonitor"_s, false);
  Chart1 = new TLoggerChart(this);
  clbAbtastrate = new QListWidget(this);
  clbAbtastrate->setObjectName(u"clbAbtastrate"_s);
  clbAbtastrate->hide();
  for (const TRateSetting& r : RateSettings) {
    auto* item = new QListWidgetItem(QString::fromUtf8(r.Name), clbAbtastrate);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  clbAbtastrate->setMaximumHeight(250);
  stbDataLogger = new QStatusBar(this);
  const int widths[4] = {150, 150, 100, 50};
  for (int i = 0; i < 4; ++i) {
    Panels[i] = new QLabel(this);
    Panels[i]->setMinimumWidth(widths[i]);
    stbDataLogger->addWidget(Panels[i], i == 3 ? 1 : 0);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ToolBar);
  layout->addWidget(clbAbtastrate);
  layout->addWidget(Chart1, 1);
  layout->addWidget(stbDataLogger);

  connect(tbDatenAuswahl, &QAction::triggered, this, &TfrmDataLogger::tbDatenAuswahlClick);
  connect(tbStart, &QAction::triggered, this, &TfrmDataLogger::tbStartClick);
  connect(tbStop, &QAction::triggered, this, &TfrmDataLogger::tbStopClick);
  connect(tbPause, &QAction::triggered, this, &TfrmDataLogger::tbPauseClick);
  connect(tbAbtastrate, &QAction::triggered, this, &TfrmDataLogger::tbAbtastrateClick);
  connect(tbFlameMonitor, &QAction::triggered, this, &TfrmDataLogger::tbFlameMonitorClick);
  connect(clbAbtastrate, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { clbAbtastrateClickCheck(clbAbtastrate->row(item)); });
  connect(m_engine, &TLoggerEngine::StatusPanel, this, [this](int panel, const QString& text) {
    if (panel >= 0 && panel < 4) Panels[panel]->setText(text);
  });
  connect(m_engine, &TLoggerEngine::LinesReset, this, [this] { Chart1->Rebuild(); });
  connect(m_engine, &TLoggerEngine::StateChanged, this, &TfrmDataLogger::EnableButtons);
  // The engine's timer ticks the watchdog; the window's part is the chart.
  disconnect(m_engine->SampleTimer(), nullptr, m_engine, nullptr);
  connect(m_engine->SampleTimer(), &QTimer::timeout, this, &TfrmDataLogger::SampleTimerTick);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, &TfrmDataLogger::UpdateStrings);

  UpdateStrings();
  m_engine->Open();
  {
    TIniFile ini(DlIniPath());
    if (ReadDataLoggerSettings(ini).Icons) LoadIcons();
  }
  clbAbtastrate->blockSignals(true);
  clbAbtastrate->item(m_engine->RateIndex)->setCheckState(Qt::Checked);
  clbAbtastrate->blockSignals(false);
  Chart1->SetModel(&m_engine->Lines());
  ShowAxes();
  Chart1->SetRange(m_engine->StartTime, m_engine->StartTime + m_engine->DisplayRangeMs());
  tbStart->setEnabled(false);
  tbStop->setEnabled(false);
  tbPause->setEnabled(false);
  tbDatenAuswahl->setEnabled(TLoggerEngine::ProtocolOpen());
  resize(800, 500);
}

TfrmDataLogger::~TfrmDataLogger() = default;

void TfrmDataLogger::UpdateStrings() {
  setWindowTitle(DataLoggerText(u"Caption"_s, u"Datalogger"_s));
  for (QAction* a : {tbDatenAuswahl, tbStart, tbStop, tbPause, tbAbtastrate, tbFlameMonitor}) {
    a->setText(DataLoggerText(a->objectName(), a->objectName()));
    a->setToolTip(a->text());
  }
}

// The tool-bar images from "dl.bmp" in WorkDir: one square image per button
// from the left, silver transparent.
void TfrmDataLogger::LoadIcons() {
  QImage image(QDir(WorkDir).filePath(u"dl.bmp"_s));
  if (image.isNull() || image.height() <= 0) {
    ShowError(DataLoggerText(u"IDS_3"_s, u"Load images failed!"_s));
    return;
  }
  QPixmap strip = QPixmap::fromImage(image);
  strip.setMask(strip.createMaskFromColor(QColor(192, 192, 192)));
  const int side = image.height();
  const QList<QAction*> actions = ToolBar->actions();
  for (int i = 0; i < actions.size() && (i + 1) * side <= image.width(); ++i)
    actions[i]->setIcon(QIcon(strip.copy(i * side, 0, side, side)));
}

void TfrmDataLogger::ShowAxes() {
  const TLoggerEngine::TAxes& a = m_engine->Axes;
  Chart1->SetAxisTitles(a.LeftTitle, a.RightTitle);
  Chart1->SetLeftRange(a.LeftMin, a.LeftMax);
  Chart1->SetRightVisible(a.RightVisible);
  Chart1->SetLeftLabels(a.LeftLabels);
}

void TfrmDataLogger::EnableButtons() {
  const int state = m_engine->LoggerState;
  const bool open = TLoggerEngine::ProtocolOpen();
  const bool running = state == TLoggerEngine::Running || state == TLoggerEngine::Paused;
  tbStart->setEnabled(!running && open && state != TLoggerEngine::Selecting);
  tbStop->setEnabled(running);
  tbPause->setEnabled(running);
  tbPause->setChecked(state == TLoggerEngine::Paused);
  tbDatenAuswahl->setEnabled(!running && open);
}

void TfrmDataLogger::tbDatenAuswahlClick() {
  if (!tbDatenAuswahl->isChecked()) return;
  m_engine->BeginSelection();
  tbStart->setEnabled(false);
  tbStop->setEnabled(false);
  tbPause->setEnabled(false);
  {
    TfrmDataSelect dialog(m_table, this);
    TfrmDataSelect::Run(dialog);
  }
  tbDatenAuswahl->setChecked(false);
  m_engine->EndSelection();
  // The dialog may have run long: the protocol is asked now.
  tbStart->setEnabled(TLoggerEngine::ProtocolOpen());
  tbDatenAuswahl->setEnabled(TLoggerEngine::ProtocolOpen());
}

void TfrmDataLogger::tbStartClick() {
  if (!TLoggerEngine::ProtocolOpen()) return;
  tbStart->setEnabled(false);
  const bool started = m_engine->Start();
  Chart1->SetTitle(m_engine->ChartTitle);
  ShowAxes();
  Chart1->Rebuild();
  Chart1->SetRange(m_engine->Axes.BottomMin, m_engine->Axes.BottomMax);
  Q_UNUSED(started);
  EnableButtons();
}

void TfrmDataLogger::tbStopClick() {
  m_engine->Stop();
  Chart1->Redraw();
}

void TfrmDataLogger::tbPauseClick() {
  m_engine->Pause();
  Chart1->Redraw();
}

void TfrmDataLogger::tbAbtastrateClick() { clbAbtastrate->setVisible(tbAbtastrate->isChecked()); }

void TfrmDataLogger::clbAbtastrateClickCheck(int row) {
  clbAbtastrate->blockSignals(true);
  // Clicking the checked item keeps it checked; another takes its place.
  for (int i = 0; i < clbAbtastrate->count(); ++i)
    clbAbtastrate->item(i)->setCheckState(
        i == (row == m_engine->RateIndex ? m_engine->RateIndex : row) ? Qt::Checked : Qt::Unchecked);
  clbAbtastrate->blockSignals(false);
  m_engine->SetRate(row);
}

void TfrmDataLogger::tbFlameMonitorClick() {
  SendMessage(MainWindowHandle.data(), WM_OPEN_FLAME_MONITOR, qintptr(1), qintptr(0));
}

void TfrmDataLogger::SampleTimerTick() {
  qint64 from = 0, to = 0;
  if (FollowRange(Chart1->RangeTo(), m_engine->Now(), m_engine->SampleTimer()->interval(),
                  m_engine->DisplayRangeMs(), &from, &to))
    Chart1->SetRange(from, to);
  else
    Chart1->Redraw();
  m_engine->TimerTick();
}

void TfrmDataLogger::closeEvent(QCloseEvent* e) {
  if (!m_closed) {
    m_closed = true;
    m_engine->Close();
  }
  QWidget::closeEvent(e);
}

void RegisterDataLogger(TWindowRegistry& registry) {
  registry.Register(u"frmDataLogger"_s, [](const TWindowContext& context) {
    TDeviceTable& table = context.Table() ? *context.Table() : DeviceTable();
    return new TfrmDataLogger(table);
  });
}
