#include "devices/infonumber/core/infonumberform.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "bus/chipcomservices.h"
#include "core/formatfixed.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/formpage.h"
#include "core/widgets/typinglimit.h"
#include "core/windowhandles.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/modulepageview.h"
#include "devices/infonumber/core/processpage.h"
#include "devices/infonumber/core/ruleapply.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/core/parampage.h"
#include "devices/infonumber/core/servicegroup.h"
#include "devices/infonumber/core/statisticspage.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"

namespace {

// The ident of the window: the entry's ident without its fifth and sixth
// characters, cut to seven.
QString WindowIdentOf(const QString& ident) {
  if (ident == QLatin1String("Sim")) return ident;
  QString id = ident;
  id.remove(4, 2);
  return id.left(7);
}

// The firmware generation: characters three and four as a decimal number, 0
// when they are not two digits.
int GenerationOf(const QString& ident) {
  static const QRegularExpression digits(QStringLiteral("^\\d\\d$"));
  const QString two = ident.mid(2, 2);
  return digits.match(two).hasMatch() ? two.toInt() : 0;
}

// The five combos whose items the variant refreshes, with their language keys.
const std::pair<const char*, const char*> kVariantCombos[] = {
    {"CbbxP32", "cbbxP32.items"}, {"CbbxP38", "cbbxP38.items"}, {"CbbxP40", "cbbxP40.items"},
    {"CbbxP69", "cbbxP69.items"}, {"CbbxP70", "cbbxP70.items"},
};

// The statistics tab's rows and code texts as the jobs see them.
class TStatisticsView final : public IStatisticsView {
 public:
  explicit TStatisticsView(TInfoNumberForm* form) : m_form(form) {}
  void SetRowsText(const QString& group, const QString& text) override {
    if (TEditGroup* g = Group(group)) g->SetAllEditTexts(text);
  }
  void SetRowText(const QString& group, int row, const QString& text) override {
    TEditGroup* g = Group(group);
    if (!g) return;
    g->SetEditText(row, text);
    // A read value is shown whole: the group's edits grow to the longest text they have shown.
    WidenToFit(*g, {text});
  }
  void SetRowLabel(const QString& group, int row, const QString& label) override {
    // As SetRows writes a label.
    if (TEditGroup* g = Group(group)) g->SetLabelText(row, QString(label).replace(QLatin1Char('#'), QLatin1Char(' ')));
  }
  QString RowText(const QString& group, int row) const override {
    TEditGroup* g = Group(group);
    return g ? g->GetEditText(row) : QString();
  }
  int RowCount(const QString& group) const override {
    TEditGroup* g = Group(group);
    return g ? g->RowCount() : 0;
  }
  QList<QWidget*> SetRows(const QString& group, const QList<QPair<QString, QString>>& rows, int columns) override {
    QList<QWidget*> edits;
    TEditGroup* g = Group(group);
    if (!g) return edits;
    QStringList items;
    // A label or unit never splits the item line.
    for (const auto& [label, unit] : rows)
      items << EditGroupItemLine({.Label = QString(label).replace(QLatin1Char('#'), QLatin1Char(' ')),
                                  .Unit = QString(unit).replace(QLatin1Char('#'), QLatin1Char(' '))});
    if (columns > 0) g->SetColumns(columns);
    g->SetItems(items);
    for (int i = 0; i < g->RowCount(); ++i) edits << g->GetEdit(i);
    return edits;
  }
  QString WarningText(quint32 code) const override {
    const auto& text = m_form->Family().WarningText;
    return text ? text(code, m_form->Language) : QString::number(code);
  }
  QString FaultText(quint32 code) const override {
    if (m_form->FaultTextOf) return m_form->FaultTextOf(code);
    const auto& text = m_form->Family().FaultText;
    return text ? text(code, m_form->Language) : QString::number(code);
  }

 private:
  TEditGroup* Group(const QString& name) const { return qobject_cast<TEditGroup*>(m_form->Control(name)); }
  TInfoNumberForm* m_form;
};

// The statistics sub-pages by their page's name, in TStatPage order.
const char* const kStatPages[StatPageCount] = {"TbShtStatCustom", "TbShtStatAll", "TbShtStatHist", "TbShtStatPower"};

}  // namespace

TInfoNumberForm::TInfoNumberForm(const TInfoFamily& family, const TWindowContext& context, QWidget* parent)
    : QWidget(parent), m_model(family.Model), m_family(family) {
  const TInfoModel model = m_model;
  setObjectName(m_family.FormName);
  Language = windowLanguage(TLangTexts::Instance().Language());

  // Caption, ident and generation from the entry.
  TDeviceEntry* entry = context.Device();
  const QString name = entry ? entry->Name : context.DeviceName();
  WindowIdent = WindowIdentOf(entry ? entry->Ident : QStringLiteral("Sim"));
  if (WindowIdent.isEmpty()) WindowIdent = QStringLiteral("Sim");
  setWindowTitle(name);
  if (!Offline()) FirmwareGen = GenerationOf(entry->Ident);
  if (Offline() && !m_family.OfflineFirmwareCaption.isEmpty()) {
    QString text = QStringLiteral("01");
    if (!Prompt().InputText(QStringLiteral("Firmware"), QStringLiteral("Choose Fw:"), text)) text = QStringLiteral("01");
    bool ok = false;
    FirmwareGen = text.trimmed().toInt(&ok);
    if (!ok) {
      FirmwareGen = 1;
      text = QStringLiteral("01");
    }
    setWindowTitle(m_family.OfflineFirmwareCaption + text);
    if (entry) entry->Name = windowTitle();
  }

  // The controls, the lists and the core.
  QStringList errors;
  m_layout = LoadedOnce<TPageLayout>(model, &errors);
  m_controls = BuildControlSet(m_layout, this, FirmwareGen, Language);
  arrange();
  m_statistics = new TStatisticsPage(*this, context.Reports());
  bool tablesOk = false;
  const TInfoListTables& tables = LoadedOnce<TInfoListTables>(model, &errors, &tablesOk);
  if (tablesOk) tables.Build(m_lists, FirmwareGen, m_controls.Lookup(), &errors);
  fitValueBoxes();
  if (m_family.FixedClientSize.isValid()) setFixedSize(m_family.FixedClientSize);
  for (const QString& e : errors) qWarning("%s", qPrintable(e));

  m_core = std::make_unique<TInfoWindowCore>(
      m_family.IdentConfig ? m_family.IdentConfig(FirmwareGen, WindowIdent) : m_family.Config(FirmwareGen), this,
      &context.Access());
  for (int i = 0; i < InfoListCount; ++i) m_core->SetList(i, &m_lists[TInfoList(i)]);
  m_core->Buttons = [this] { SetButtonsForAccessLevel(Online() ? OnlineButtons : OfflineButtons); };
  m_core->JobEnded = [this](int job, TInfoAction action, bool ok) { jobEnded(job, action, ok); };
  m_core->ListReadComplete = [this](int job) { listReadComplete(job); };
  m_core->Resume = [this](int job, TInfoAction action) {
    const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
    if (!spec) return;
    clickEntry(action == TInfoAction::Read ? spec->ReadEntry
               : action == TInfoAction::Write ? spec->WriteEntry
                                              : spec->ClearEntry);
  };
  m_core->CloseWindow = [this] { closeWindow(); };
  CComWindowHandle = m_core.get();
  // After the window's own hooks: the sequence runs them on.
  m_writes = std::make_unique<TWriteSequence>(m_core.get(), m_family.WriteSpec(FirmwareGen));
  m_moduleView = std::make_unique<TModulePageView>([this](const QString& name) { return Control(name); });
  m_modules = std::make_unique<ModuleJobs>(model, m_core.get(), m_writes.get(), m_moduleView.get());
  m_process = new TProcessPage(this);
  if (m_family.ManualPage) m_family.ManualPage(*this);
  m_service = std::make_unique<TServiceCommands>(m_core.get(), [this](const QString& text) { Message(text); });
  m_service->AccessHeld = [this] { return m_writes->Active(); };
  if (!m_family.ServiceRows.empty()) m_service->SetRows(m_family.ServiceRows);
  BindServiceGroup(m_controls, model, FirmwareGen, *m_service);
  connect(m_writes.get(), &TWriteSequence::Finished, this, [this] { EnableControl(QStringLiteral("GrpBxK8"), true); });

  // The read buttons of the list jobs start their jobs.
  for (const TInfoJobSpec& spec : m_core->Config().Jobs) {
    auto* button = qobject_cast<QPushButton*>(Control(spec.ReadEntry));
    if (!button) continue;
    const int job = spec.Job;
    if (job == infojob::Parameters) continue;  // the parameter page's own
    if (ModuleJobs::Handles(job))
      connect(button, &QPushButton::clicked, this, [this, job] { m_modules->Read(job); });
    else if (job == infojob::MakerStatistics || job == infojob::OperatorStatistics || job == infojob::History ||
             job == infojob::PowerModCounter ||
             std::any_of(m_family.Statistics.Pages.begin(), m_family.Statistics.Pages.end(),
                         [job](const TStatPageSpec& page) { return page.Job == job; }))
      continue;  // the statistics tab's own
    else if (job == infojob::HW)
      connect(button, &QPushButton::clicked, this, &TInfoNumberForm::BtnHWReadClick);
    else
      connect(button, &QPushButton::clicked, this, [this, job] {
        if (m_core->StartListRead(job, m_family.ListReadStartMs >= 0 ? m_family.ListReadStartMs : GatedReadDelayMs) &&
            ListReadStarted)
          ListReadStarted(job);
      });
  }
  for (const TInfoJobSpec& spec : m_core->Config().Jobs) bindWrite(spec);
  InitModulePages();
  initStatistics();
  if (auto* pages = Pages()) connect(pages, &QTabWidget::currentChanged, this, &TInfoNumberForm::PageControlChange);
  m_params = std::make_unique<TParameterPage>(*this);

  if (Offline()) {
    SimHardwareText = m_family.OfflineAsksHardware ? m_family.OfflineHardware : windowTitle();
    QString text = SimHardwareText;
    if (m_family.OfflineAsksHardware &&
        Prompt().InputText(QStringLiteral("Hardware"), QStringLiteral("Insert Type:"), text))
      SimHardwareText = text;
    SetButtonsForAccessLevel(OfflineButtons);
  }
  if (!m_core->ProtocolReady()) SetButtonsForAccessLevel(OfflineButtons);
  ShowControl(QStringLiteral("TbShtBusmodul"), false);

  if (Online() && !m_family.OwnOpeningReads) {
    // The hardware list fixes the variant: the pages wait for it.
    EnableControl(m_family.PageControl, false);
    const int due = m_family.OpeningHWReadMs >= 0 ? m_family.OpeningHWReadMs : HWReadDelayMs;
    if (!m_core->StartListRead(infojob::HW, due, false))
      EnableControl(m_family.PageControl, true);
    if (FirmwareGen >= m_family.WarningBlockFrom) m_stats->StartWarningList(WarningBlockDelayMs);
  }
  // The window follows the program's language while it is open.
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, &TInfoNumberForm::LanguageChanged);
  // Offline the standard parameters come one tick after opening.
  if (Offline()) {
    m_timerTest.setInterval(TStatisticsJobs::OfflineTimerMs);
    m_timerTest.start();
  }
}

TInfoNumberForm::~TInfoNumberForm() {
  FormClose();
  m_core.reset();
}

void TInfoNumberForm::arrange() {
  ArrangeControls(m_layout, m_controls, this, Language);
  // A value box shows the digits of its info number's value: a byte three, a 16-bit value five, a 32-bit one
  // ten, a sign and decimals beside them.
  for (QWidget* w : findChildren<TEditGroup*>()) static_cast<TEditGroup*>(w)->SetFitDigits(5);
}

namespace {

// The most characters an item shows in its edit: every raw value of its kind
// (so a device value beyond the limits is whole), scaled, in the precision and
// decimals an edit shows; the byte texts of the text kinds; a substitute text.
int ItemTextLength(const TViewItemCCom& item) {
  double lo = 0, hi = 255;
  switch (item.ValueKind) {
    case cvSChar: lo = -128; hi = 127; break;
    case cvUInt: case cvWord: hi = 65535; break;
    case cvSInt: lo = -32768; hi = 32767; break;
    case cvLongHigh: hi = 4294967295.0; break;
    case cvBit0: return 1;
    case cvDateDot: case cvDateSlash: case cvTime: return 7;  // "255.255": a byte beyond a date's shown as read
    case cvHighByteDigits: return 3;
    default: break;
  }
  const int precision = qMax(4, item.Precision);  // as the edit shows it
  int length = FixedTextLength(lo * item.Factor + item.Offset, hi * item.Factor + item.Offset, precision, item.Decimals);
  if (item.SubstituteText != QLatin1String("#")) length = qMax(length, int(item.SubstituteText.size()));
  return length;
}

}  // namespace

void TInfoNumberForm::fitValueBoxes() {
  QHash<TEditGroup*, int> digits;
  for (int i = 0; i < InfoListCount; ++i) {
    const TViewListCCom& list = m_lists[TInfoList(i)];
    for (int n = 0; n < list.Count(); ++n) {
      const TViewItemCCom* item = list[n];
      TEditGroup* group = nullptr;
      for (QWidget* p = item && item->Control ? item->Control->parentWidget() : nullptr; p && !group;
           p = p->parentWidget())
        group = qobject_cast<TEditGroup*>(p);
      if (!group) continue;
      const int length = ItemTextLength(*item);
      digits[group] = qMax(digits.value(group), length);
      // A row whose item needs more than the group's length takes its own. Rows
      // are not made shorter: windows put texts of their own into rows (derived
      // values, markers), which a shorter row would cut.
      if (item->DisplayKind == ckEdit && group->MaxLength() > 0 && length > group->MaxLength())
        for (int row = 0; row < group->RowCount(); ++row)
          if (group->GetEdit(row) == item->Control) group->SetRowMaxLength(row, qMax(length, group->RowMaxLength(row)));
    }
  }
  for (auto it = digits.constBegin(); it != digits.constEnd(); ++it) it.key()->SetFitDigits(it.value());
}

QWidget* TInfoNumberForm::Control(const QString& name, int part) const { return m_controls.Find(name, part); }

QTabWidget* TInfoNumberForm::Pages() const { return qobject_cast<QTabWidget*>(Control(m_family.PageControl)); }

// A page is a tab of its page control: it is shown, hidden and enabled as a tab.
static QTabWidget* TabOwner(QWidget* page, int* index) {
  for (QWidget* p = page ? page->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
      *index = tabs->indexOf(page);
      if (*index >= 0) return tabs;
    }
  return nullptr;
}

void TInfoNumberForm::EnableControl(const QString& name, bool enabled) {
  QWidget* w = Control(name);
  if (!w) return;
  int index = -1;
  if (QTabWidget* tabs = TabOwner(w, &index))
    tabs->setTabEnabled(index, enabled);
  else
    w->setEnabled(enabled);
}

void TInfoNumberForm::ShowControl(const QString& name, bool visible) {
  QWidget* w = Control(name);
  if (!w) return;
  int index = -1;
  if (QTabWidget* tabs = TabOwner(w, &index)) {
    tabs->setTabVisible(index, visible);
    return;
  }
  w->setVisible(visible);
  // A caption goes and comes with the control it captions.
  for (QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == w) label->setVisible(visible);
}

void TInfoNumberForm::Message(const QString& text) { ShowMessage(text); }

int TInfoNumberForm::ActivePage() const {
  QTabWidget* pages = Pages();
  return pages ? pages->currentIndex() : -1;
}

// ---- events ---------------------------------------------------------------------------------------

void TInfoNumberForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (m_shown) return;
  m_shown = true;
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (sub && m_family.FixedClientSize.isValid()) sub->move(0, 0);
  // Coming to the front makes the window's device the current one.
  if (sub)
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
      if (!(before & Qt::WindowActive) && (now & Qt::WindowActive) && !m_closed) FormActivate();
    });
  FormShow();
}

void TInfoNumberForm::closeEvent(QCloseEvent* e) {
  if (!m_closed && CloseGuard && CloseGuard()) {
    e->ignore();
    return;
  }
  FormClose();
  QWidget::closeEvent(e);
}

void TInfoNumberForm::FormShow() {
  FormActivate();
  PageControlChange();
}

void TInfoNumberForm::FormActivate() {
  SelectActiveWindowDevice();
  SetButtonsForAccessLevel(OnlineButtons);
  if (!m_core->ProtocolReady()) SetButtonsForAccessLevel(OfflineButtons);
}

void TInfoNumberForm::FormPaint() {
  if (Online()) SetButtonsForAccessLevel(OnlineButtons);
}

void TInfoNumberForm::FormClose() {
  if (m_closed) return;
  m_closed = true;
  m_timerTest.stop();
  if (m_core) m_core->Close();
}

void TInfoNumberForm::closeWindow() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TInfoNumberForm::PageControlChange() {
  QTabWidget* pages = Pages();
  if (Offline() || !pages || pages->currentIndex() < 0 || !m_core->ProtocolReady() || m_closed) return;
  int index = pages->currentIndex();
  if (index < 0 || index > 8) index = 0;
  if (!m_family.PageReads.isEmpty()) {
    familyPageChange(index);
    return;
  }
  if (index == 0) {
    // The process page reads itself.
    m_core->StartPoll(PollStartDelayMs);
  } else if (index < 5 && !PageRead[index]) {
    // Each page is read once; its entry is set when the read succeeded.
    switch (index) {
      case 1:
        clickEntry(QStringLiteral("BtnParasRead"));
        clickEntry(QStringLiteral("BtnReadKundeName"));
        break;
      case 3:
        BtnHWReadClick();
        break;
      case 4:
        clickEntry(QStringLiteral("BtnPruefRead"));
        break;
      default:
        break;
    }
  }
  // The statistics tab reads its sub-page at every showing (the VTK 570 each one once).
  if (index == 2) PgeCtrlStatChange();
  for (int i = 1; i < pages->count() && i < 5; ++i)
    if (!pages->isTabVisible(i)) PageRead[i] = true;
  updateProtocolSave();
}

void TInfoNumberForm::familyPageChange(int index) {
  QTabWidget* pages = Pages();
  if (index == 0) {
    const TInfoPollSpec& poll = m_core->Config().Poll;
    m_core->StartPoll(poll.StartMs >= 0 ? poll.StartMs : PollStartDelayMs, poll.ValueStartMs);
  }
  const bool again = index >= m_family.ReadAgainFrom && index <= m_family.ReadAgainTo;
  if (index > 0 && index < m_family.PageReads.size() && (!PageRead[index] || again)) {
    PageRead[index] = true;
    for (const QString& entry : m_family.PageReads.at(index)) clickEntry(entry);
  }
  for (int i = 1; i < pages->count() && i < m_family.PageReads.size(); ++i)
    if (!pages->isTabVisible(i)) PageRead[i] = true;
  if (m_statistics) {
    bool all = true;
    const int last = m_family.ReportReadTo >= 0 ? m_family.ReportReadTo : int(m_family.PageReads.size()) - 1;
    for (int i = 1; i <= last && i < m_family.PageReads.size(); ++i) all = all && PageRead[i];
    m_statistics->SetReportReady(all);
  }
}

void TInfoNumberForm::updateProtocolSave() {
  if (!m_family.PageReads.isEmpty()) return;
  // The report shows every page: each must have been read since the window
  // opened, and every statistics sub-page read must have succeeded (or the
  // sub-page be hidden), so that the report never shows blanks as values.
  const bool all = PageRead[1] && PageRead[3] && PageRead[4] && m_stats && m_stats->AllReadsSucceeded();
  if (m_statistics) m_statistics->SetReportReady(all);
}

// ---- the statistics tab --------------------------------------------------------------------------

void TInfoNumberForm::initStatistics() {
  m_statView = std::make_unique<TStatisticsView>(this);
  m_stats = std::make_unique<TStatisticsJobs>(m_model, FirmwareGen, m_core.get(), m_statView.get(),
                                              m_controls.Lookup());
  m_stats->ReadsChanged = [this] { updateProtocolSave(); };
  // The diagnosis records go to the display as they are read.
  TDiagnosisDisplay& display = m_statistics->Diagnosis();
  m_stats->DiagnosisRecordRead = [this, &display](int index) {
    if (const auto& record = m_stats->Diagnosis()[size_t(index)]) display.SetRecord(index, *record);
  };
  m_stats->DiagnosisReadDone = [&display] { display.ReadDone(); };
  m_stats->DiagnosisCleared = [&display] { display.ClearDiagnosisDisplay(); };
  m_stats->AccessHeld = [this] { return m_writes->Active(); };
  // The history texts are the device's, not the user's, and whole code texts:
  // the edit group's default of ten characters would cut them in the window
  // and in the report.
  if (auto* texts = qobject_cast<TEditGroup*>(Control(QStringLiteral("EGrpHistStr")))) {
    texts->SetMaxLength(0);
    texts->SetpReadOnly(true);
  }
  m_stats->DefaultParams = [this] { if (m_params) m_params->BtnDefaultParasClick(); };
  for (int p = 0; p < StatPageCount; ++p) {
    const TStatPage page = TStatPage(p);
    if (auto* b = qobject_cast<QPushButton*>(Control(m_stats->ReadButton(page))))
      connect(b, &QPushButton::clicked, this, [this, page] { if (Online()) m_stats->Read(page); });
    if (auto* b = qobject_cast<QPushButton*>(Control(m_stats->ClearButtonOf(page))))
      connect(b, &QPushButton::clicked, this, [this, page] { if (Online()) m_stats->Clear(page); });
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(Control(QStringLiteral("PgeCtrlStat"))))
    connect(tabs, &QTabWidget::currentChanged, this, &TInfoNumberForm::PgeCtrlStatChange);
  if (auto* box = qobject_cast<QCheckBox*>(Control(QStringLiteral("ChkBxAutoRefresh"))))
    connect(box, &QCheckBox::clicked, this, &TInfoNumberForm::ChkBxAutoRefreshClick);
  connect(&m_timerTest, &QTimer::timeout, this, &TInfoNumberForm::TimerTestTimer);
}

int TInfoNumberForm::StatisticsSubPage() const {
  auto* tabs = qobject_cast<QTabWidget*>(Control(QStringLiteral("PgeCtrlStat")));
  QWidget* shown = tabs ? tabs->currentWidget() : nullptr;
  for (int p = 0; shown && p < StatPageCount; ++p)
    if (shown == Control(QString::fromLatin1(kStatPages[p]))) return p;
  return -1;
}

void TInfoNumberForm::PgeCtrlStatChange() {
  auto* tabs = qobject_cast<QTabWidget*>(Control(QStringLiteral("PgeCtrlStat")));
  if (m_closed || !tabs || !m_stats) return;
  std::array<bool, StatPageCount> visible{};
  for (int p = 0; p < StatPageCount; ++p) {
    QWidget* page = Control(QString::fromLatin1(kStatPages[p]));
    const int at = page ? tabs->indexOf(page) : -1;
    visible[size_t(p)] = at >= 0 && tabs->isTabVisible(at);
  }
  const int shown = StatisticsSubPage();
  m_stats->SubPageShown(shown < 0 ? 0 : shown, visible, Online() && tabs->currentIndex() >= 0);
  updateProtocolSave();
}

void TInfoNumberForm::ChkBxAutoRefreshClick() {
  auto* box = qobject_cast<QCheckBox*>(Control(QStringLiteral("ChkBxAutoRefresh")));
  m_timerTest.setInterval(TStatisticsJobs::AutoRefreshMs);
  if (box && box->isChecked() && !m_closed)
    m_timerTest.start();
  else
    m_timerTest.stop();
}

void TInfoNumberForm::TimerTestTimer() {
  if (m_closed) return m_timerTest.stop();
  if (!m_stats->TimerTick(Online(), ActivePage() == 2, StatisticsSubPage())) m_timerTest.stop();
}

void TInfoNumberForm::clickEntry(const QString& name) {
  if (auto* button = qobject_cast<QPushButton*>(Control(name)); button && button->isEnabled()) button->click();
}

// ---- the module pages ----------------------------------------------------------------------------

void TInfoNumberForm::InitModulePages() {
  if (auto* name = qobject_cast<QLineEdit*>(Control(QStringLiteral("EdtKundeName"))))
    LimitTyping(name, DeviceNameMaxLength);
  for (const char* edit : {"EdtNetzwerkname", "EdtSwitchAdr"})
    if (auto* e = qobject_cast<QLineEdit*>(Control(QString::fromLatin1(edit)))) e->setReadOnly(true);
  if (auto* e = qobject_cast<QLineEdit*>(Control(QStringLiteral("EdtNetzwerkname")))) LimitTyping(e, 20);
  if (auto* b = qobject_cast<QPushButton*>(Control(QStringLiteral("BtnReadNetworkSettings"))))
    connect(b, &QPushButton::clicked, this, [this] { BtnReadNetworkSettingsClick(); });
  const std::pair<const char*, void (TInfoNumberForm::*)()> files[] = {
      {"BtnParasSave", &TInfoNumberForm::BtnParasSaveClick},
      {"BtnParasLoad", &TInfoNumberForm::BtnParasLoadClick},
      {"BtnHWSave", &TInfoNumberForm::BtnHWSaveClick},
      {"BtnHWLoad", &TInfoNumberForm::BtnHWLoadClick},
  };
  for (const auto& [name, handler] : files)
    if (m_family.OwnFileButtons) break;
    else if (auto* b = qobject_cast<QPushButton*>(Control(QString::fromLatin1(name))))
      connect(b, &QPushButton::clicked, this, handler);
}

void TInfoNumberForm::BtnReadNetworkSettingsClick() {
  if (Online()) m_modules->ReadNetwork();
}

// ---- the HW read ----------------------------------------------------------------------------------

void TInfoNumberForm::BtnHWReadClick() {
  if (m_core->State(infojob::HW) != TInfoJobState::Idle) return;
  EnableControl(QStringLiteral("BtnHWWrite"), false);
  if (auto* boxes = qobject_cast<TCheckGroup*>(Control(QStringLiteral("ChkGrpMB0003")))) boxes->ClearAll();
  if (auto* rows = qobject_cast<TEditGroup*>(Control(QStringLiteral("EGrpHWParas"))))
    for (int i = 0; i < rows->RowCount(); ++i) rows->SetEditText(i, QStringLiteral(" "));
  for (const char* combo : {"CbBxMarkt", "CbbxKlappe", "CbbxNetzspg", "CbbxFlaVerst"})
    if (auto* c = qobject_cast<QComboBox*>(Control(QString::fromLatin1(combo)))) c->setCurrentIndex(-1);
  m_core->StartListRead(infojob::HW, m_family.ListReadStartMs >= 0 ? m_family.ListReadStartMs : GatedReadDelayMs);
}

void TInfoNumberForm::bindWrite(const TInfoJobSpec& spec) {
  auto* button = qobject_cast<QPushButton*>(Control(spec.WriteEntry));
  if (!button || !m_core->List(spec.List) || spec.Job == infojob::Parameters || m_boundWrites.contains(spec.Job))
    return;
  m_boundWrites.insert(spec.Job);
  const int job = spec.Job;
  if (ModuleJobs::Handles(job))
    connect(button, &QPushButton::clicked, this, [this, job] { if (Online()) m_modules->Write(job); });
  else
    connect(button, &QPushButton::clicked, this, [this, job] { WriteClick(job); });
}

void TInfoNumberForm::SetJobList(int list, TViewListCCom* view) {
  m_core->SetList(list, view);
  for (const TInfoJobSpec& spec : m_core->Config().Jobs)
    if (spec.List == list) bindWrite(spec);
}

void TInfoNumberForm::WriteClick(int job) {
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  TViewListCCom* list = spec ? m_core->List(spec->List) : nullptr;
  if (!list || m_core->State(job) != TInfoJobState::Idle || !Online()) return;
  if (WriteChecks && !WriteChecks(job)) return;
  list->ReadControls();
  if (ControlsRead) ControlsRead(job, *list);
  // Nothing goes out unless every value is within its limits.
  for (int i = 0; i < list->Count(); ++i) {
    const TViewItemCCom* item = (*list)[i];
    if (!item || item->CheckLimits()) continue;
    if (m_family.ListWrites.FocusOutOfLimits) {
      QWidget* control = item->Control;
      if (control && control->isEnabled() && control->isVisibleTo(this))
        control->setFocus();
      else
        Message(LangText(QStringLiteral("strcDisabledParameterOutOfLimits"),
                         QStringLiteral("Disabled parameter out of limits!")));
    }
    return;
  }
  if (!list->HasChanges()) {
    if (!m_family.ListWrites.AskWhenUnchanged ||
        !AskYesNo(LangText(QStringLiteral("strcDatenAendern"), QStringLiteral("No data changed. Transfer all data?"))))
      return;
    list->MarkAllChanged();
  }
  if (m_family.ListWrites.SkipUnselectedCombos)
    for (int i = 0; i < list->Count(); ++i) {
      const TViewItemCCom* item = (*list)[i];
      if (auto* combo = qobject_cast<QComboBox*>(item ? item->Control : nullptr); combo && combo->currentIndex() < 0)
        list->SetChanged(item->InfoNr, false);
    }
  if (!list->HasChanges()) return;
  if (WriteRules && !WriteRules(job)) return;
  // The K8 group keeps off the access road while the write runs.
  if (m_writes->Start(job)) EnableControl(QStringLiteral("GrpBxK8"), false);
}

void TInfoNumberForm::listReadComplete(int job) {
  if (job == infojob::HW) hwReadComplete();
}

void TInfoNumberForm::hwReadComplete() {
  const bool busModule = m_lists.HWList.GetValue(3957) > 0;
  BuildVariantCaption();
  if (m_closed) return;
  EnableControl(m_family.PageControl, true);
  if (FirmwareGen >= m_family.WarningBlockFrom) ShowControl(QStringLiteral("TbShtBusmodul"), busModule);
}

void TInfoNumberForm::jobEnded(int job, TInfoAction action, bool ok) {
  // However the HW read ends, the pages are free again.
  if (job == infojob::HW) EnableControl(m_family.PageControl, true);
  // A confirmed hardware write changes the variant.
  if (ok && action == TInfoAction::Write && job == infojob::HW) BuildVariantCaption();
  // A family that names its pages' reads counts a page read when it is first shown.
  if (!ok || action != TInfoAction::Read || !m_family.PageReads.isEmpty()) return;
  if (job == infojob::Parameters) PageRead[1] = true;
  if (job == infojob::HW) PageRead[3] = true;
  if (job == infojob::TestBench) PageRead[4] = true;
  updateProtocolSave();
}

// ---- variant and buttons --------------------------------------------------------------------------

void TInfoNumberForm::fillVariantCombos() {
  const TLangTable& table = InfoLangTable(m_model);
  const int language = InfoItemListLanguage(Language);
  for (const auto& [name, key] : kVariantCombos) {
    auto* combo = qobject_cast<QComboBox*>(Control(QString::fromLatin1(name)));
    if (!combo) continue;
    const int kept = combo->currentIndex();
    const QStringList items = InfoItems(table, QString::fromLatin1(key), language, true);
    if (items.isEmpty() && m_family.KeepsComboItems) continue;
    // Filled again after it was first shown (a language switch): it fits its items then too.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(kept < combo->count() ? kept : -1);
  }
}

QStringList TInfoNumberForm::ControlItems(const QString& control, int language) const {
  const int itemLanguage = InfoItemListLanguage(language);
  for (const auto& [name, key] : kVariantCombos)
    if (control == QLatin1String(name)) {
      const QStringList items = InfoItems(InfoLangTable(m_model), QString::fromLatin1(key), itemLanguage, true);
      if (!items.isEmpty() || !m_family.KeepsComboItems) return items;
    }
  return LayoutItems(m_layout, control, FirmwareGen, itemLanguage);
}

void TInfoNumberForm::BuildVariantCaption() { buildVariantCaption(true); }

void TInfoNumberForm::buildVariantCaption(bool warn) {
  DeviceTypeName.clear();
  m_core->VariantIdentity.clear();
  // Offline the window stands for the simulated hardware, ident included: a caption built from "Sim" would lose
  // its firmware, and the window would refuse the files it saved itself as another device's.
  const QString ident = Offline() ? m_family.SimulatedIdent(FirmwareGen) : WindowIdent;
  const TInfoVariant v = m_family.Variant([this](int number) { return m_lists.HWList.GetValue(number); }, ident);
  if (v.Refused) {
    Message(QStringLiteral("Customer specific device detected!\r\nSupported only by Varnik4."));
    // The window goes once this handler has returned.
    FormClose();
    QMetaObject::invokeMethod(this, [this] { closeWindow(); }, Qt::QueuedConnection);
    return;
  }
  m_core->VariantIdentity = v.Identity;
  DeviceTypeName = v.DeviceTypeName;
  // Unchecked (the family's box ticked) the variant neither warns nor renames the window.
  auto* noCheck = m_family.VariantCheckBox.isEmpty() ? nullptr
                                                     : qobject_cast<QCheckBox*>(Control(m_family.VariantCheckBox));
  const bool variantChecked = !(noCheck && noCheck->isChecked());
  if (variantChecked && warn && !v.Warning.isEmpty()) {
    Message(v.Warning);
    if (m_closed) return;
  }
  // A family whose variant names no caption keeps the scan's name.
  if (variantChecked && !v.Caption.isEmpty()) setWindowTitle(v.Caption);
  if (m_family.CaptionIdentity) m_core->VariantIdentity = m_family.CaptionIdentity(windowTitle());
  fillVariantCombos();
  applyRules(QStringLiteral("variant"), Online());
  if (VariantChangeHandlers) VariantChangeHandlers();
}

int TInfoNumberForm::windowLanguage(int language) const {
  if (m_family.JapaneseShowsEnglish) return language == LangGerman ? LangGerman : LangEnglish;
  return InfoWindowLanguage(language);
}

void TInfoNumberForm::LanguageChanged(int language) {
  const int before = Language;
  Language = windowLanguage(language);
  if (Language != before) {
    RetranslateControls(m_layout, m_controls, FirmwareGen, before, Language);
    // A device value a combo does not list shows as an item of its own, marked in the window's language.
    for (QComboBox* combo : findChildren<QComboBox*>())
      for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, TParamControls::UnlistedRole).toBool()) {
          combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
          combo->setItemText(i, TParamControls::UnlistedText(combo->itemData(i).toInt(), Language));
        }
    if (m_stats) m_stats->RelabelWarningRows();
    emit LanguageSwitched(before);
  }
  buildVariantCaption(false);
  if (!m_closed) SetButtonsForAccessLevel(OnlineButtons);
}

void TInfoNumberForm::applyRules(const QString& set, bool online) {
  TRuleState state{online, FirmwareGen, windowTitle(),
                   [this](int number) { return m_lists.HWList.GetValue(number); }};
  state.Variant = Variant;
  if (m_family.RuleFlags) state.Flags = m_family.RuleFlags(FirmwareGen);
  TRuleTarget target;
  target.Controls = &m_controls;
  target.Model = m_model;
  target.Language = Language;
  target.Enable = [this](const QString& name, bool enabled) { EnableControl(name, enabled); };
  target.Show = [this](const QString& name, bool visible) { ShowControl(name, visible); };
  ApplyControlRules(InfoControlRules(m_model).Applying(set, state), target);
}

void TInfoNumberForm::SetButtonsForAccessLevel(int mode) {
  if (m_closed) return;
  bool online = mode != OfflineButtons;
  if (Offline()) {
    // The offline window simulates the identity of the hardware asked for.
    for (const auto& [number, value] : m_family.SimulatedHardware(SimHardwareText))
      m_lists.HWList.SetValue(number, value);
    const QString ident = WindowIdent;
    WindowIdent = m_family.SimulatedIdent(FirmwareGen);
    buildVariantCaption(false);
    WindowIdent = ident;
    online = false;
  }
  applyRules(QStringLiteral("buttons"), online);
  if (WarningRows) WarningRows(online);
  if (auto* raw = Control(QStringLiteral("ChkBxRawData"))) {
    const bool rawView = raw->property("checked").toBool();
    ShowControl(m_family.RawDataCovers, !rawView);
    ShowControl(m_family.RawDataView, rawView);
  }
}
