/*
 * Runs the recorder page: clicks, form state and mouse moves become calls on the TLineRecorder,
 * and the outcome goes to the chart and the buttons. ChooseData shows the channel boxes; StartStop
 * checks the sample time, sets up the ticked channels and starts polling; the run ends by the same
 * button or through the recorder's Stopped signal. The choice group and the chart take turns being
 * visible, and m_dataSaveAllowed keeps the export's state across level changes. UseRecorderPage
 * ties this to a window kind with hooks that look the page up at each call, as some run before it
 * exists.
 */
#include "devices/eeprom/recorder/recorderpage.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>

#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/textcodec.h"
#include "core/textfile.h"
#include "core/workdir.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "shell/linechart.h"

namespace {

const QString SampleRow = QStringLiteral("EGrpSampleRate/0");
const QString SelectAllBox = QStringLiteral("ChckBxSelectAll");
const QString TempFileBox = QStringLiteral("ChkBxTempFile");
const QString DataGroup = QStringLiteral("GrpBxData");
const QString ValuesGroup = QStringLiteral("GrpBxValues");
// The sample time's row: seconds from 0.5 to 60.
const QString SampleRange = QStringLiteral(" 0.5...60 ");

// An overload beside the policy's RecorderText, for texts whose key does not depend on the window;
// the argument types tell the two apart.
QString RecorderText(const char* key, const char* fallback) {
  return LangText(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// A file that exists is replaced only after Yes.
bool MayWrite(const QString& file) {
  return !QFileInfo::exists(file) ||
         AskYesNo(RecorderText("strcFile", "File ") + file +
                  RecorderText("strcAlreadyExists", " already exists!") + QStringLiteral("\r\n") +
                  RecorderText("strcOverwrite", "Overwrite?"));
}

}  // namespace

// The window is the QObject parent, which both owns the page and lets RecorderOf find it. The page
// column and the buttons have to be there already, since they are looked up here once.
TRecorderPage::TRecorderPage(TEepromWindow& window, const TRecorderPolicy& policy)
    : QObject(&window), m_window(window), m_recorder(policy, this) {
  setObjectName(QStringLiteral("RecorderPage"));
  QBoxLayout* column = window.PageColumn(Page);
  m_chart = new TLineChart(column ? column->parentWidget() : &window);
  m_chart->setObjectName(QStringLiteral("Chart1"));
  m_chart->SetBackground(Qt::black);
  m_chart->SetRightVisible(false);
  m_chart->setMinimumHeight(300);
  m_chart->hide();  // until the first start
  // The column's last item is the button row, so the chart goes in just before it and takes the
  // spare height. qMax keeps the index at 0 for an empty column.
  if (column) column->insertWidget(qMax(0, column->count() - 1), m_chart, 1);
  m_chart->SetModel(&m_recorder.Model());
  m_crosshair = new QLabel(m_chart->viewport());
  m_crosshair->setObjectName(QStringLiteral("lblCrosshair"));
  m_crosshair->setStyleSheet(QStringLiteral("color: yellow"));
  m_crosshair->hide();
  // Without tracking, Qt reports moves only while a mouse button is held, and the crosshair
  // follows a free pointer.
  m_chart->viewport()->setMouseTracking(true);
  // Kept as a bare pointer for eventFilter, which compares it without having to ask the chart.
  m_viewport = m_chart->viewport();
  m_viewport->installEventFilter(this);
  m_axis = new QTimer(this);
  m_axis->setObjectName(QStringLiteral("TimerGraphic"));
  connect(m_axis, &QTimer::timeout, this, &TRecorderPage::axisTimer);

  // A callback instead of ready lists, so the texts are looked up when the recorder asks for them
  // and not in the language of the window's start.
  m_recorder.StopMessages = [](bool otherProtocol) {
    if (otherProtocol)
      return QStringList{QStringLiteral("Different protocol"),
                         RecorderText("strcDifferentDevice", "Different device! Scan,please")};
    return QStringList{RecorderText("strcErrorDuringTranslation", "Error during data transfer!")};
  };
  connect(&m_recorder, &TLineRecorder::Sampled, m_chart, &TLineChart::Redraw);
  connect(&m_recorder, &TLineRecorder::Stopped, this, &TRecorderPage::stopped);

  // A button the window does not have is passed over and the others still get their handlers.
  auto onClick = [this](const char* name, auto handler) {
    if (QPushButton* b = button(name)) connect(b, &QPushButton::clicked, this, handler);
  };
  onClick("BtnGraphicChose", [this] { ChooseData(); });
  onClick("BtnGraphicStartStop", [this] { StartStop(); });
  onClick("BtnDataSave", [this] { SaveData(); });
  onClick("BtnGraphicSave", [this] { SavePicture(); });
  // The first captions and axis titles take the same path as a later language switch.
  LanguageSwitched();
}

TRecorderPage::~TRecorderPage() = default;

QPushButton* TRecorderPage::button(const char* name) const { return m_window.Button(QString::fromLatin1(name)); }

// A box the form does not know gives its own name; otherwise a fixed caption goes before a keyed
// one. value() reads a default channel when the index is out of range.
QString TRecorderPage::boxCaption(int channel) const {
  const QString box = m_recorder.Channels().value(channel).Box;
  const TFormControl* c = m_window.Form().Control(box);
  if (!c) return box;
  if (!c->CaptionText.isEmpty()) return c->CaptionText;
  return LangText(c->CaptionKey, box);
}

// Swaps the channel boxes for the chart and back. A window without the group still has its chart
// shown or hidden.
void TRecorderPage::setChoiceShown(bool shown) {
  if (QWidget* group = m_window.findChild<QWidget*>(DataGroup)) group->setVisible(shown);
  m_chart->setVisible(!shown);
}

// Opens the channel choice and locks choosing and both saves, leaving start as the way on. The
// save flag is cleared along with its button, or the next LevelApplied would enable the export
// again.
void TRecorderPage::ChooseData() {
  m_choiceShownOnce = true;
  for (const char* name : {"BtnGraphicChose", "BtnDataSave", "BtnGraphicSave"})
    if (QPushButton* b = button(name)) b->setEnabled(false);
  m_dataSaveAllowed = false;
  setChoiceShown(true);
  // The row is refilled from the recorder, which drops an entry that StartStop had refused.
  m_window.Form().SetText(SampleRow, m_recorder.PeriodText());
  m_window.Binder().Show(SampleRow);
  m_window.Binder().Focus(SelectAllBox);
}

// Ticking passes over hidden boxes, which StartStop would ignore anyway; unticking clears hidden
// ones too, so none comes back ticked when it is shown again.
void TRecorderPage::SelectAll(bool on) {
  QStringList boxes;
  for (const TRecorderChannel& c : m_recorder.Channels()) {
    const TFormControl* box = m_window.Form().Control(c.Box);
    if (!box || (on && !box->Visible)) continue;
    // Marked as Read, not User: the selection hook in UseRecorderPage takes just a user's change
    // as a click on "all".
    m_window.Form().SetChecked(c.Box, on, TChangeSource::Read);
    boxes << c.Box;
  }
  m_window.Binder().Show(boxes);
}

void TRecorderPage::showStartButton(bool start) {
  const TRecorderPolicy& p = m_recorder.Policy();
  if (QPushButton* b = button("BtnGraphicStartStop")) b->setText(RecorderText(p, start ? p.StartText : p.StopText));
}

// One button for both directions. A start can break off at a bad sample time, at an empty choice
// or at a failed StartPoll; the buttons and the visible panel change after polling has begun, so
// until then the page stays as it was.
void TRecorderPage::StartStop() {
  if (m_recorder.Recording()) {
    // Stopped before the messages and the question below, so the axis does not move on while they
    // wait for an answer.
    m_axis->stop();
    QString why;
    if (!m_recorder.End(&why)) ShowError(SaveErrorText(m_recorder.BackupFile(), why));
    // The samples are still in the recorder after End, so the export is allowed even when the
    // backup failed or the question is answered with No.
    m_dataSaveAllowed = true;
    if (QPushButton* b = button("BtnDataSave")) b->setEnabled(true);
    if (AskYesNo(RecorderText("strcDatenSpeichern", "Save data now?"))) SaveData();
    showStartButton(true);
    if (QPushButton* b = button("BtnGraphicChose")) b->setEnabled(true);
    return;
  }
  TEepromForm& form = m_window.Form();
  const TFormControl* row = form.Control(SampleRow);
  const std::optional<int> period = TLineRecorder::ParsePeriod(row ? row->Text : QString(), m_recorder.Period());
  if (!period) {
    // A refused entry sets the period to BadTextPeriodMs when that is above 0; with -1 the earlier
    // period stays. The start breaks off in both cases.
    if (m_recorder.Policy().BadTextPeriodMs > 0) m_recorder.SetPeriod(m_recorder.Policy().BadTextPeriodMs);
    ShowWarning(SampleRange + RecorderText("IDS_7", " Value out of limits!"));
    m_window.Binder().Focus(SampleRow);
    return;
  }
  QList<int> ticked;
  // Positions in Channels() are collected, since Setup and boxCaption work with channel indexes. A
  // box that is ticked but hidden does not count.
  for (int i = 0; i < m_recorder.Channels().size(); ++i) {
    const TFormControl* box = form.Control(m_recorder.Channels()[i].Box);
    if (box && box->Visible && box->Checked) ticked << i;
  }
  // Nothing ticked: nothing is recorded and the button stays as it is.
  if (!m_recorder.Setup(ticked, m_window.Caption(), [this](int c) { return boxCaption(c); })) return;
  // Passed on after Setup has agreed, so a start with nothing ticked leaves the old period alone.
  m_recorder.SetPeriod(*period);
  m_chart->Rebuild();
  // The left axis holds every trace's band below zero and the currents above it.
  double low = 0, high = 1;
  // A byte reaches 255 at most, so a factor of 0.1 asks for ceil(25.5) = 26 at the top; a bit with
  // offset -3 asks for -4 at the bottom. Starting from 0 and 1 keeps the range from being empty
  // when just bits are ticked.
  for (const TLineRecorder::TItem& item : m_recorder.Items()) {
    const TRecorderChannel& c = m_recorder.Channels().at(item.Channel);
    if (c.Bit)
      low = qMin(low, c.Offset - 1);
    else
      high = qMax(high, std::ceil(255 * c.Factor));
  }
  m_chart->SetLeftRange(low, high);
  const QString backup = form.Control(TempFileBox) && form.Control(TempFileBox)->Checked
                             ? QDir(WorkDir).filePath(m_recorder.Policy().BackupName)
                             : QString();
  const std::shared_ptr<TBusDevice> device = m_window.Symbols().Device();
  QString why;
  // One clock reading serves the recorder's start and the chart's title, so both name the same
  // moment.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (!m_recorder.StartPoll(device, device ? device->BusAddr : TBusAddrPtr(), now, backup, &why)) {
    ShowError(why);
    return;
  }
  m_chart->SetTitle(QDateTime::fromMSecsSinceEpoch(now).toString(LogDatePattern() + QStringLiteral(" hh:mm:ss")));
  m_chart->SetRange(m_recorder.AxisFrom(), m_recorder.AxisTo());
  m_axis->start(TLineRecorder::AxisTimerMs);
  setChoiceShown(false);
  for (const char* name : {"BtnGraphicChose", "BtnDataSave"})
    if (QPushButton* b = button(name)) b->setEnabled(false);
  m_dataSaveAllowed = false;
  if (QPushButton* b = button("BtnGraphicSave")) b->setEnabled(true);
  showStartButton(false);
}

// Restores the buttons as the stop branch of StartStop does, but does not ask about saving. This
// is finished before the first message, so the page is already in its stopped state while one is
// open.
void TRecorderPage::stopped(const QStringList& messages) {
  m_axis->stop();
  m_chart->Redraw();
  showStartButton(true);
  m_dataSaveAllowed = true;
  for (const char* name : {"BtnGraphicChose", "BtnDataSave"})
    if (QPushButton* b = button(name)) b->setEnabled(true);
  for (const QString& message : messages) ShowError(message);
}

// The chart gets a new range just when AxisTick reports that the recorder's axis has changed.
void TRecorderPage::axisTimer() {
  if (m_recorder.AxisTick(QDateTime::currentMSecsSinceEpoch()))
    m_chart->SetRange(m_recorder.AxisFrom(), m_recorder.AxisTo());
}

// False stands for a cancelled dialog, a refused overwrite and a failed write alike; the failed
// write is the one that shows an error.
bool TRecorderPage::SaveData() {
  QString name;
  if (!ExecuteSaveDialog(RecorderText("strcProtDateiSpeichern", "Save protocol file"),
                         RecorderText("strcFilterTXT", "Protokol (*.TXT)|*.TXT"),
                         RecorderText("strcDefaultExtTXT", "*.TXT"), name))
    return false;
  if (!MayWrite(name)) return false;
  // The chart's title is the start time set by StartStop, which is how that time reaches the
  // export.
  const QStringList lines = m_recorder.ExportLines(m_chart->chart()->title());
  QString why;
  if (!SaveFileWhole(name, EncodeWindows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), &why)) {
    ShowError(SaveErrorText(name, why));
    return false;
  }
  return true;
}

bool TRecorderPage::SavePicture() {
  QString name;
  // The dialog offers what is written: a bitmap, or a PNG in place of the metafile.
  if (!ExecuteSaveDialog(RecorderText("strcGraphikDateiSpeichern", "Save graphic file"),
                         RecorderText("strcFilterBMP_PNG", "Graphic (*.BMP;*.PNG)|*.BMP;*.PNG"),
                         RecorderText("strcDefaultExtBMP", "*.BMP"), name))
    return false;
  // The suffix decides: "trace.bmp" is written as named, while "trace.emf" or a bare "trace"
  // becomes "trace.png" in the same folder. MayWrite then asks about this final name, not the
  // typed one.
  const bool bitmap = QFileInfo(name).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0;
  // No metafile here: any other name is saved as a PNG beside it.
  const QString file =
      bitmap ? name : QDir(QFileInfo(name).path()).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".png"));
  if (!MayWrite(file)) return false;
  // The bitmap on a white background, as printed.
  if (bitmap) m_chart->SetBackground(Qt::white);
  // grab() paints the widget at once, so the background can go back to black straight after it and
  // before any return below.
  const QImage image = m_chart->grab().toImage();
  if (bitmap) m_chart->SetBackground(Qt::black);
  // Encoded in memory first: if that fails, nothing is written and an existing file keeps its
  // contents. An empty reason means no failure so far.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QString why;
  if (!image.save(&buffer, bitmap ? "BMP" : "PNG")) why = QStringLiteral("the picture could not be made");
  if (why.isEmpty() && SaveFileWhole(file, bytes, &why)) {
    if (!bitmap) ShowInfo(RecorderText(m_recorder.Policy(), m_recorder.Policy().SavedAsText) + file);
    return true;
  }
  ShowError(SaveErrorText(file, why));
  return false;
}

// The position goes from viewport to scene to chart coordinates, because plotArea is given in the
// last of these.
void TRecorderPage::MouseMoved(const QPoint& at) {
  QChart* chart = m_chart->chart();
  const QPointF p = chart->mapFromScene(m_chart->mapToScene(at));
  const QRectF plot = chart->plotArea();
  // Leaves before the divisions below when the pointer is off the plot or the plot has no size
  // yet.
  if (!plot.contains(p) || plot.width() <= 0 || plot.height() <= 0) {
    m_crosshair->hide();
    m_chart->viewport()->unsetCursor();
    return;
  }
  const QValueAxis* left = m_chart->LeftAxis();
  // Screen y grows downwards, so the height is measured from the plot's bottom. With an axis from
  // -4 to 26 and a plot 200 high, a pointer 50 above the bottom reads -4 + 50 / 200 * 30 = 3.5.
  const double value = left->min() + (plot.bottom() - p.y()) / plot.height() * (left->max() - left->min());
  const qint64 ms = m_chart->RangeFrom() + qint64((p.x() - plot.left()) / plot.width() *
                                                  double(m_chart->RangeTo() - m_chart->RangeFrom()));
  m_chart->viewport()->setCursor(Qt::CrossCursor);
  m_crosshair->setText(m_recorder.CrosshairText(ms, value, [this](int c) { return boxCaption(c); }));
  m_crosshair->adjustSize();
  // The label is a child of the viewport, so the mouse position can be used directly; the shift of
  // 5 keeps the text clear of the pointer.
  m_crosshair->move(at + QPoint(5, 5));
  m_crosshair->show();
  m_crosshair->raise();
}

// Watches without consuming: the base class returns false, so the viewport still gets the move
// itself.
bool TRecorderPage::eventFilter(QObject* watched, QEvent* e) {
  // Only the type and the pointer first: the chart may be going (its viewport's last events).
  if (e->type() == QEvent::MouseMove && watched == m_viewport)
    MouseMoved(static_cast<QMouseEvent*>(e)->position().toPoint());
  return QObject::eventFilter(watched, e);
}

// The start button is captioned before the policy is asked, so it follows the language even where
// the series keep their titles.
void TRecorderPage::LanguageSwitched() {
  const TRecorderPolicy& p = m_recorder.Policy();
  showStartButton(!m_recorder.Recording());
  if (!p.SwitchesLanguage) return;
  const TFormFrame* values = m_window.Form().Frame(ValuesGroup);
  const QString group = values ? LangText(values->CaptionKey, ValuesGroup) : QString();
  m_chart->SetAxisTitles(group + QStringLiteral(" [µA]"), QString());
  // A chart that is hidden with no recording running needs no new titles, as the next Setup asks
  // for the captions again.
  if (m_chart->isVisible() || m_recorder.Recording()) {
    m_recorder.Retitle([this](int c) { return boxCaption(c); });
    m_chart->Rebuild();
  }
}

// A visit without a device does not use up the one automatic opening, because ChooseData sets the
// flag, not this method.
void TRecorderPage::Shown() {
  if (m_window.Level() != TEepromWindow::LevelOnline || m_choiceShownOnce || m_recorder.Recording()) return;
  ChooseData();
}

// The level is combined with the remembered permission, so losing and regaining the device does
// not enable the export in the middle of a choice or a recording.
void TRecorderPage::LevelApplied(bool online) {
  if (QPushButton* b = button("BtnGraphicStartStop")) b->setEnabled(online);
  if (QPushButton* b = button("BtnDataSave")) b->setEnabled(online && m_dataSaveAllowed);
}

// Ends a run without the question and the error message that StartStop would show.
void TRecorderPage::Close() {
  m_axis->stop();
  if (m_recorder.Recording()) m_recorder.End();
}

TRecorderPage* RecorderOf(TEepromWindow& window) { return window.findChild<TRecorderPage*>(); }

namespace {

// The line recorder's buttons, in its page's button row, captioned by their keys.
constexpr const char* RecorderButtons[] = {"BtnGraphicChose", "BtnGraphicStartStop", "BtnDataSave", "BtnGraphicSave"};

// Takes the last item of the page column as the button row and adds nothing when it is no box
// layout. Has to run before the TRecorderPage is made, whose constructor connects these buttons by
// name.
void AddRecorderButtons(TEepromWindow& w) {
  QBoxLayout* column = w.PageColumn(TRecorderPage::Page);
  QLayoutItem* last = column && column->count() ? column->itemAt(column->count() - 1) : nullptr;
  auto* row = last ? qobject_cast<QBoxLayout*>(last->layout()) : nullptr;
  if (!row) return;
  for (const char* name : RecorderButtons) {
    const QString key = QString::fromLatin1(name);
    auto* button = new QPushButton(column->parentWidget());
    button->setObjectName(key);
    button->setText(LangText(w.Kind().FormName + QLatin1Char('.') + key, key));
    row->addWidget(button);
    w.AddButton(key, button);
  }
  // No recording yet: nothing to save as a picture.
  w.Button(QStringLiteral("BtnGraphicSave"))->setEnabled(false);
}

}  // namespace

// Each hook is replaced by one that holds a copy of the former hook and calls it after the
// recorder's share. To be applied once per kind: a second call would nest the share again and add
// the buttons twice.
void UseRecorderPage(TEepromWindowKind& kind) {
  kind.Built = [own = kind.Built](TEepromWindow& w) {
    AddRecorderButtons(w);
    if (own) own(w);
  };
  kind.PageShown = [own = kind.PageShown](TEepromWindow& w, const QString& page) {
    if (page == TRecorderPage::Page)
      if (TRecorderPage* r = RecorderOf(w)) r->Shown();
    if (own) own(w, page);
  };
  kind.SelectionChanged = [own = kind.SelectionChanged](TEepromWindow& w, const QString& control,
                                                         TChangeSource source) {
    // A user's click on "all" ends here and is not passed to the former hook; a change of the same
    // box from any other source is.
    if (control == SelectAllBox && source == TChangeSource::User) {
      if (TRecorderPage* r = RecorderOf(w)) r->SelectAll(w.Form().Control(control)->Checked);
      return;
    }
    if (own) own(w, control, source);
  };
  kind.LanguageSwitched = [own = kind.LanguageSwitched](TEepromWindow& w) {
    if (TRecorderPage* r = RecorderOf(w)) r->LanguageSwitched();
    if (own) own(w);
  };
  // Before the page is made (while the window builds) the buttons follow the level alone.
  kind.LevelApplied = [own = kind.LevelApplied](TEepromWindow& w) {
    const bool online = w.Level() == TEepromWindow::LevelOnline;
    if (TRecorderPage* r = RecorderOf(w)) {
      // Once the page exists it decides, since it knows whether there may be an export.
      r->LevelApplied(online);
    } else {
      for (const char* name : {"BtnGraphicStartStop", "BtnDataSave"})
        if (QPushButton* b = w.Button(QString::fromLatin1(name))) b->setEnabled(online);
    }
    if (own) own(w);
  };
}
