#include "logger/datalogger.h"

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QProgressBar>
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
#include "shell/linechart.h"
#include "logger/loggerengine.h"
#include "logger/loggerfiles.h"
#include "logger/loggerview.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "shell/windowregistry.h"

using namespace Qt::StringLiterals;

TfrmDataLogger::TfrmDataLogger(TDeviceTable& table, QWidget* parent)
    : QWidget(parent),
      m_engine(new TLoggerEngine(table, this)),
      m_files(new TLoggerFiles(*m_engine, this)),
      m_view(new TLoggerView(*m_engine, this)),
      m_table(table) {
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
  ToolBar->addSeparator();
  tbPreview = action(u"tbPreview"_s, false);
  tbFirstPage = action(u"tbFirstPage"_s, false);
  tbPrevPage = action(u"tbPrevPage"_s, false);
  tbNextPage = action(u"tbNextPage"_s, false);
  tbLastPage = action(u"tbLastPage"_s, false);
  tbBereich = action(u"tbBereich"_s, true);
  tbStartStop = action(u"tbStartStop"_s, false);
  tbMinMax = action(u"tbMinMax"_s, false);
  tbVisibleLines = action(u"tbVisibleLines"_s, true);
  tbBrush = action(u"tbBrush"_s, false);
  tbSaveChart = action(u"tbSaveChart"_s, false);
  tbSaveLogFile = action(u"tbSaveLogFile"_s, false);
  TBOpenGraphic = action(u"TBOpenGraphic"_s, false);
  tbVideo = action(u"tbVideo"_s, false);
  tbBrush->setVisible(false);
  tbSaveChart->setVisible(false);
  Chart1 = new TLineChart(this);
  Chart1->viewport()->installEventFilter(this);
  Chart1->viewport()->setMouseTracking(true);
  Chart1->installEventFilter(this);
  clbAbtastrate = new QListWidget(this);
  clbAbtastrate->setObjectName(u"clbAbtastrate"_s);
  clbAbtastrate->hide();
  for (const TRateSetting& r : RateSettings) {
    auto* item = new QListWidgetItem(QString::fromUtf8(r.Name), clbAbtastrate);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  clbBereich = new QListWidget(this);
  clbBereich->setObjectName(u"clbBereich"_s);
  for (const TPlotSetting& r : PlotSettings) {
    auto* item = new QListWidgetItem(QString::fromUtf8(r.Item), clbBereich);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  clbVisibleLines = new QListWidget(this);
  clbVisibleLines->setObjectName(u"clbVisibleLines"_s);
  clbVisibleLines->setToolTip(
      u"Close: <Back>\r\nVisible/unvisible: <Space>\r\nColor: <Enter>\r\nLinewidth:<+/->\r\nLinestyle:<Strg>"_s);
  clbVisibleLines->installEventFilter(this);
  for (QListWidget* list : {clbAbtastrate, clbBereich, clbVisibleLines}) {
    list->hide();
    list->setCursor(Qt::ArrowCursor);
  }
  lblCrossHair = new QLabel(Chart1);
  lblCrossHair->setObjectName(u"lblCrossHair"_s);
  lblCrossHair->setStyleSheet(u"background: yellow;"_s);
  lblCrossHair->hide();
  stbDataLogger = new QStatusBar(this);
  const int widths[4] = {150, 150, 100, 50};
  for (int i = 0; i < 4; ++i) {
    Panels[i] = new QLabel(this);
    Panels[i]->setMinimumWidth(widths[i]);
    stbDataLogger->addWidget(Panels[i], i == 3 ? 1 : 0);
  }
  PrgBarDL = new QProgressBar(this);
  PrgBarDL->setObjectName(u"PrgBarDL"_s);
  PrgBarDL->hide();
  stbDataLogger->addPermanentWidget(PrgBarDL);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ToolBar);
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
  auto panelText = [this](int panel, const QString& text) {
    if (panel >= 0 && panel < 4) Panels[panel]->setText(text);
  };
  connect(m_engine, &TLoggerEngine::StatusPanel, this, panelText);
  connect(m_view, &TLoggerView::StatusPanel, this, panelText);
  connect(tbPreview, &QAction::triggered, this, &TfrmDataLogger::tbPreviewClick);
  connect(tbFirstPage, &QAction::triggered, this, [this] { Page(-TLoggerView::BigPage); });
  connect(tbPrevPage, &QAction::triggered, this, [this] { Page(-1); });
  connect(tbNextPage, &QAction::triggered, this, [this] { Page(1); });
  connect(tbLastPage, &QAction::triggered, this, [this] { Page(TLoggerView::BigPage); });
  connect(tbBereich, &QAction::triggered, this, &TfrmDataLogger::tbBereichClick);
  connect(tbStartStop, &QAction::triggered, this, &TfrmDataLogger::tbStartStopClick);
  connect(tbMinMax, &QAction::triggered, this, &TfrmDataLogger::tbMinMaxClick);
  connect(tbVisibleLines, &QAction::triggered, this, &TfrmDataLogger::tbVisibleLinesClick);
  connect(tbBrush, &QAction::triggered, m_view, &TLoggerView::ToggleLineWidth);
  connect(tbSaveLogFile, &QAction::triggered, this, &TfrmDataLogger::tbSaveLogFileClick);
  connect(TBOpenGraphic, &QAction::triggered, this, &TfrmDataLogger::TBOpenGraphicClick);
  connect(tbVideo, &QAction::triggered, this, &TfrmDataLogger::tbVideoClick);
  connect(clbBereich, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { clbBereichClickCheck(clbBereich->row(item)); });
  connect(clbVisibleLines, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    m_view->SetLineVisible(item->text(), item->checkState() == Qt::Checked);
  });
  connect(clbVisibleLines, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { m_view->ChooseColour(item->text()); });
  connect(m_view, &TLoggerView::RangeChanged, this, [this] { Chart1->SetRange(m_view->From, m_view->To); });
  connect(m_view, &TLoggerView::AxesChanged, this, &TfrmDataLogger::ShowAxes);
  connect(m_view, &TLoggerView::LinesChanged, this, [this] { Chart1->Rebuild(); });
  connect(m_files, &TLoggerFiles::Progress, this, [this](int value, int maximum) {
    PrgBarDL->setVisible(maximum > 0);
    PrgBarDL->setMaximum(qMax(1, maximum));
    PrgBarDL->setValue(value);
  });
  connect(m_files, &TLoggerFiles::Warning, this, [this](const QString& text) { Panels[3]->setText(text); });
  connect(m_files, &TLoggerFiles::LinesReplaced, this, [this] {
    Chart1->SetTitle(m_engine->ChartTitle);
    Chart1->UseLocaleTimeFormat();
    Chart1->Rebuild();
  });
  connect(m_files, &TLoggerFiles::ReplayStepped, this, [this] {
    Chart1->SetRange(m_engine->StartTime, m_engine->StartTime + m_engine->DisplayRangeMs());
  });
  connect(m_files, &TLoggerFiles::ReplayFinished, this, &TfrmDataLogger::FileRead);
  m_files->ChartPicture = [this] {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !Chart1->grab().save(&buffer, "PNG")) return QByteArray();
    return bytes;
  };
  connect(m_engine, &TLoggerEngine::LinesReset, this, [this] { Chart1->Rebuild(); });
  connect(m_engine, &TLoggerEngine::StateChanged, this, &TfrmDataLogger::EnableButtons);
  // The engine's timer ticks the watchdog; the window's part is the chart.
  disconnect(m_engine->SampleTimer(), nullptr, m_engine, nullptr);
  connect(m_engine->SampleTimer(), &QTimer::timeout, this, &TfrmDataLogger::SampleTimerTick);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, &TfrmDataLogger::ChangeLanguage);

  UpdateStrings();
  m_engine->Open();
  // Twice, so that the width read from DL.INI stands.
  m_view->ToggleLineWidth();
  m_view->ToggleLineWidth();
  {
    TIniFile ini(DlIniPath());
    if (ReadDataLoggerSettings(ini).Icons) LoadIcons();
  }
  clbAbtastrate->blockSignals(true);
  clbAbtastrate->item(m_engine->RateIndex)->setCheckState(Qt::Checked);
  clbAbtastrate->blockSignals(false);
  clbBereich->blockSignals(true);
  clbBereich->item(m_engine->RangeIndex)->setCheckState(Qt::Checked);
  clbBereich->blockSignals(false);
  {
    TIniFile ini(DlIniPath());
    tbVideo->setVisible(ReadDataLoggerSettings(ini).Video);
  }
  Chart1->SetModel(&m_engine->Lines());
  ShowAxes();
  Chart1->SetRange(m_engine->StartTime, m_engine->StartTime + m_engine->DisplayRangeMs());
  tbStart->setEnabled(false);
  tbStop->setEnabled(false);
  tbPause->setEnabled(false);
  tbDatenAuswahl->setEnabled(TLoggerEngine::ProtocolOpen());
  for (QAction* a : {tbPreview, tbSaveLogFile, tbStartStop}) a->setEnabled(false);
  resize(DesignWidth, DesignHeight);
}

TfrmDataLogger::~TfrmDataLogger() {
  // The files hook into the engine: they go first.
  delete m_files;
  m_files = nullptr;
}

void TfrmDataLogger::UpdateStrings() {
  setWindowTitle(DataLoggerText(u"Caption"_s, u"Datalogger"_s));
  for (QAction* a : ToolBar->actions()) {
    if (a->isSeparator()) continue;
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
  m_view->LeftMin = a.LeftMin;
  m_view->LeftMax = a.LeftMax;
  m_view->RightVisible = a.RightVisible;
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
  const bool replaying = m_files && m_files->Replaying();
  TBOpenGraphic->setEnabled(!running && !replaying);
  tbVideo->setEnabled(!running && !replaying);
  if (state == TLoggerEngine::Stopped && !replaying) {
    tbStartStop->setEnabled(true);
    tbSaveLogFile->setEnabled(true);
  }
  if (running) tbSaveLogFile->setEnabled(false);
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
  if (TLoggerEngine::ProtocolOpen()) tbPreview->setEnabled(true);
  tbDatenAuswahl->setEnabled(TLoggerEngine::ProtocolOpen());
}

void TfrmDataLogger::tbStartClick() {
  if (!TLoggerEngine::ProtocolOpen()) return;
  // A replay still running would put its rows into the new recording's lines.
  m_files->StopReplay();
  tbStart->setEnabled(false);
  const bool started = m_engine->Start();
  Chart1->SetTitle(m_engine->ChartTitle);
  if (started) Chart1->UseLocaleTimeFormat();
  ShowAxes();
  Chart1->Rebuild();
  Chart1->SetRange(m_engine->Axes.BottomMin, m_engine->Axes.BottomMax);
  if (started) tbPreview->setEnabled(true);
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

void TfrmDataLogger::tbAbtastrateClick() {
  if (tbAbtastrate->isChecked())
    PlaceList(clbAbtastrate, tbAbtastrate);
  else
    clbAbtastrate->hide();
}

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
    m_files->StopReplay();
    m_engine->Stop();
    // Lines of a recording (not of a file read back, whose second line is
    // Series2) are offered for saving.
    const TLineModel& lines = m_engine->Lines();
    if (lines.Count() > 1 && !(lines.Line(1).Tag == LineTagDesign && lines.Line(1).RightAxis)) m_files->SaveLogFile();
    m_engine->Close();
  }
  QWidget::closeEvent(e);
}

// ---- view controls and files ---------------------------------------------------------

void TfrmDataLogger::ChangeLanguage() {
  UpdateStrings();
  m_view->ChangeLanguage();
  Chart1->SetTitle(m_engine->ChartTitle);
}

void TfrmDataLogger::PlaceList(QListWidget* list, QAction* button) {
  QStringList titles;
  for (int i = 0; i < list->count(); ++i) titles << list->item(i)->text();
  const QSize size = TLoggerView::ListSize(titles);
  list->setFixedSize(qMax(size.width(), list->sizeHintForColumn(0) + 28), size.height());
  QWidget* w = ToolBar->widgetForAction(button);
  const int x = w ? w->mapTo(this, QPoint(0, 0)).x() : 0;
  list->move(x, Chart1->geometry().top());
  list->raise();
  list->show();
}

void TfrmDataLogger::CloseLists() {
  const std::pair<QListWidget*, QAction*> lists[] = {
      {clbAbtastrate, tbAbtastrate}, {clbBereich, tbBereich}, {clbVisibleLines, tbVisibleLines}};
  for (const auto& [list, button] : lists)
    if (list->isVisible()) {
      list->hide();
      button->setChecked(false);
    }
}

void TfrmDataLogger::tbPreviewClick() {
  // A failing preview is not the user's concern; it is only logged.
  Prompt().PrintPreview([this](QPrinter* printer) {
    QPainter painter;
    if (!painter.begin(printer)) {
      qWarning("Data logger print preview: the printer could not be painted on");
      return;
    }
    Chart1->render(&painter, QRectF(printer->pageLayout().paintRectPixels(printer->resolution())));
  });
}

void TfrmDataLogger::tbBereichClick() {
  if (tbBereich->isChecked())
    PlaceList(clbBereich, tbBereich);
  else
    clbBereich->hide();
}

void TfrmDataLogger::clbBereichClickCheck(int row) {
  // Clicking the checked item keeps it checked; another takes its place.
  const int chosen = row == m_engine->RangeIndex ? m_engine->RangeIndex : row;
  clbBereich->blockSignals(true);
  for (int i = 0; i < clbBereich->count(); ++i)
    clbBereich->item(i)->setCheckState(i == chosen ? Qt::Checked : Qt::Unchecked);
  clbBereich->blockSignals(false);
  m_view->SelectRange(row);
}

void TfrmDataLogger::Page(int pages) {
  m_view->From = Chart1->RangeFrom();
  m_view->To = Chart1->RangeTo();
  m_view->Page(pages);
}

void TfrmDataLogger::tbStartStopClick() { m_view->WholeRecording(); }

void TfrmDataLogger::tbMinMaxClick() { m_view->AskMinMax(); }

void TfrmDataLogger::tbVisibleLinesClick() {
  if (!tbVisibleLines->isChecked()) {
    clbVisibleLines->hide();
    return;
  }
  const QList<TLoggerView::TListItem> items = m_view->VisibleLineItems();
  if (items.isEmpty()) {
    tbVisibleLines->setChecked(false);
    return;
  }
  clbVisibleLines->blockSignals(true);
  clbVisibleLines->clear();
  for (const TLoggerView::TListItem& i : items) {
    auto* item = new QListWidgetItem(i.Title, clbVisibleLines);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(i.Checked ? Qt::Checked : Qt::Unchecked);
  }
  clbVisibleLines->setCurrentRow(0);
  clbVisibleLines->blockSignals(false);
  PlaceList(clbVisibleLines, tbVisibleLines);
  clbVisibleLines->setFocus();
}

bool TfrmDataLogger::VisibleLinesKey(QKeyEvent* e) {
  QListWidgetItem* item = clbVisibleLines->currentItem();
  switch (TLoggerView::ListKey(e->key())) {
    case TLoggerView::TListKey::None: return false;
    case TLoggerView::TListKey::Close:
      clbVisibleLines->hide();
      tbVisibleLines->setChecked(false);
      return true;
    case TLoggerView::TListKey::Toggle:
      if (item) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      return true;
    case TLoggerView::TListKey::Colour:
      if (item) m_view->ChooseColour(item->text());
      return true;
    case TLoggerView::TListKey::Style:
      if (item) m_view->NextStyle(item->text());
      return true;
    case TLoggerView::TListKey::Wider:
      if (item) m_view->ChangeWidth(item->text(), 1);
      return true;
    case TLoggerView::TListKey::Narrower:
      if (item) m_view->ChangeWidth(item->text(), -1);
      return true;
  }
  return false;
}

void TfrmDataLogger::tbSaveLogFileClick() { m_files->SaveLogFile(); }

// After a file was read or its replay ended.
void TfrmDataLogger::FileRead() {
  tbPreview->setEnabled(true);
  tbSaveLogFile->setEnabled(true);
  tbStartStop->setEnabled(true);
  tbStart->setEnabled(false);
  tbStop->setEnabled(false);
  tbPause->setEnabled(false);
  TBOpenGraphic->setEnabled(true);
  tbVideo->setEnabled(true);
  Chart1->unsetCursor();
}

void TfrmDataLogger::TBOpenGraphicClick() {
  if (!m_files->OpenGraphic()) return;
  m_view->WholeRecording();
  FileRead();
}

void TfrmDataLogger::tbVideoClick() {
  tbStart->setEnabled(false);
  tbStop->setEnabled(false);
  tbPause->setEnabled(false);
  if (!m_files->Video()) {
    EnableButtons();
    return;
  }
  // The window stays usable; a new read or closing ends the replay.
  TBOpenGraphic->setEnabled(true);
  tbVideo->setEnabled(true);
}

void TfrmDataLogger::ChartMouse(QEvent* e) {
  auto* me = static_cast<QMouseEvent*>(e);
  // Read through the left axis, the axis of line 0, by the mapping the lines are painted with.
  const bool inPlot = Chart1->InPlot(me->position());
  const QPointF value = Chart1->ValueAt(me->position());
  TLoggerView::TReadout r;
  if (e->type() == QEvent::MouseMove) {
    r = m_view->MouseMove(inPlot, qint64(value.x()), value.y());
    if (!r.Panel3.isEmpty()) Panels[3]->setText(r.Panel3);
  } else if (e->type() == QEvent::MouseButtonPress) {
    r = m_view->MouseDown(inPlot, qint64(value.x()), value.y());
  } else {  // release: the label goes, the chart is repainted; a click closes the lists
    lblCrossHair->hide();
    Chart1->viewport()->update();
    CloseLists();
    return;
  }
  if (r.Cross)
    Chart1->viewport()->setCursor(Qt::CrossCursor);
  else
    Chart1->viewport()->unsetCursor();
  if (r.ShowLabel) {
    lblCrossHair->setText(r.Label);
    lblCrossHair->adjustSize();
    lblCrossHair->move(me->position().toPoint() + QPoint(5, 5));
    lblCrossHair->show();
    lblCrossHair->raise();
  } else if (e->type() == QEvent::MouseMove && (!inPlot || m_engine->LoggerState != TLoggerEngine::Paused)) {
    lblCrossHair->hide();
  }
}

bool TfrmDataLogger::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Chart1->viewport() && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress ||
                                        e->type() == QEvent::MouseButtonRelease)) {
    ChartMouse(e);
    return false;
  }
  if (e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    if (watched == clbVisibleLines) return VisibleLinesKey(ke);
    if (watched == Chart1 && TLoggerView::PagesForKey(ke->key()) != 0) {
      Page(TLoggerView::PagesForKey(ke->key()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TfrmDataLogger::keyPressEvent(QKeyEvent* e) {
  const int pages = TLoggerView::PagesForKey(e->key());
  if (pages != 0) {
    Page(pages);
    return;
  }
  QWidget::keyPressEvent(e);
}

void RegisterDataLogger(TWindowRegistry& registry) {
  registry.Register(u"frmDataLogger"_s, [](const TWindowContext& context) {
    TDeviceTable& table = context.Table() ? *context.Table() : DeviceTable();
    return new TfrmDataLogger(table);
  });
}
