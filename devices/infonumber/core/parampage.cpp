/*
 * Ties the parameter tab's controls to the rules and the parameter job, and hooks into the window
 * core's callbacks. A read runs from BtnParasReadClick through the core's list read to
 * readComplete; a write passes PrepareWrite before the form's write job starts. TParamControls
 * keeps its own copy of caption, firmware generation and language, so the entry points that run
 * rules call sync() first. Sub-page changes only start or stop the core's time-out timer, whose
 * ticks then reach the rules.
 */
#include "devices/infonumber/core/parampage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/infonumberform.h"

namespace {
const QString Validate = QStringLiteral("chkbxDefaultparas");
const QString SubPages = QStringLiteral("PgCtrlParas");
}  // namespace

// The build order matters: the rules refer to the control wrapper, and the jobs refer to both. The
// form is the QObject parent, and its lists and core must exist before this runs.
TParameterPage::TParameterPage(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  // A family may name its parameter buttons otherwise.
  if (const TInfoJobSpec* spec = form.Core().Config().JobSpec(infojob::Parameters)) {
    // An empty entry keeps the default button name set in the header.
    if (!spec->ReadEntry.isEmpty()) m_readEntry = spec->ReadEntry;
    if (!spec->WriteEntry.isEmpty()) m_writeEntry = spec->WriteEntry;
  }
  m_paramForm = std::make_unique<TParamControls>(&form.Controls(), form.Caption(), form.FirmwareGen, form.Language);
  m_paramForm->List = &form.Lists().ParameterList;
  m_rules = MakeParamRules(form.Model(), *m_paramForm);
  m_jobs = std::make_unique<ParameterJobs>(form.Model(), *m_paramForm, *m_rules, form.Lists().ParameterList,
                                           ParameterBindings(form.Model(), form.FirmwareGen));

  // The carriers are hidden: the user chooses in their combos.
  for (const TCarrier& c : m_jobs->Carriers().Rows)
    if (c.Row < 0) {
      // Only carriers with a negative Row are touched here; the others keep their state.
      m_paramForm->SetEnabled(c.Carrier, false);
      m_paramForm->SetVisible(c.Carrier, false);
    }
  if (auto* box = qobject_cast<QCheckBox*>(form.Control(Validate))) box->setChecked(true);
  m_paramForm->SetVisible(QStringLiteral("grpBxP59Hint"), false);  // until a tick finds a long opening time
  // Nothing is chosen until the device's values are read.
  m_jobs->ClearParameterControls();

  // A name that is absent or is no QPushButton is skipped, so a window may lack one of these
  // buttons.
  const auto button = [&](const QString& name, void (TParameterPage::*handler)()) {
    if (auto* b = qobject_cast<QPushButton*>(form.Control(name))) connect(b, &QPushButton::clicked, this, handler);
  };
  button(m_readEntry, &TParameterPage::BtnParasReadClick);
  button(m_writeEntry, &TParameterPage::BtnParasWriteClick);
  button(QStringLiteral("BtnDefaultParas"), &TParameterPage::BtnDefaultParasClick);
  button(QStringLiteral("BtnValidateParas"), &TParameterPage::BtnValidateParasClick);
  for (const QString& name : m_rules->HandledCombos()) {
    // The name is captured by value because the loop variable is gone by the time the signal
    // fires.
    const auto changed = [this, name] {
      sync();
      m_rules->Changed(name);
    };
    if (auto* combo = qobject_cast<QComboBox*>(form.Control(name)))
      connect(combo, &QComboBox::activated, this, changed);
    // A radio group's handler follows the user's click, after the group has taken the item (a selection
    // made by program runs no handler).
    if (auto* radio = qobject_cast<RadioGroup*>(form.Control(name)))
      if (auto* buttons = radio->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly))
        connect(buttons, &QButtonGroup::idClicked, this, changed);
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(form.Control(SubPages)))
    connect(tabs, &QTabWidget::currentChanged, this, &TParameterPage::SubPageChanged);

  TInfoWindowCore& core = form.Core();
  connect(&core.TimeoutProcess, &QTimer::timeout, this, &TParameterPage::TimeoutProcessTick);
  // The earlier callback is kept and wrapped: the parameter job ends here, and other jobs are
  // passed on to it.
  auto read = std::move(core.ListReadComplete);
  core.ListReadComplete = [this, read](int job) {
    if (job == infojob::Parameters) return readComplete();
    if (read) read(job);
  };
  // Unlike the read hook, the earlier callback runs for the parameter job too, and before the
  // mirrors are refreshed.
  auto ended = std::move(core.JobEnded);
  core.JobEnded = [this, ended](int job, TInfoAction action, bool ok) {
    if (ended) ended(job, action, ok);
    // The burner page shows the terminal functions as written.
    if (job == infojob::Parameters && action == TInfoAction::Write) m_jobs->RefreshMirrors();
  };
  form.WriteRules = [this](int job) { return HWWriteRules(job); };
  // The caption has changed, so sync() must come first or the rules would still test the old
  // variant. VariantBuilt runs last, after any read-end handlers.
  form.VariantChangeHandlers = [this] {
    sync();
    if (m_form.Family().Parameters.VariantRunsReadEndHandlers) m_rules->ReadEndHandlers();
    m_rules->VariantBuilt();
  };
}

TParameterPage::~TParameterPage() = default;

// Copies the window state that can change after construction into the wrapper the rules read.
void TParameterPage::sync() {
  m_paramForm->WindowCaption = m_form.Caption();
  m_paramForm->Gen = m_form.FirmwareGen;
  m_paramForm->Lang = m_form.Language;
}

// A window without the box counts as not validating.
bool TParameterPage::Validation() const {
  auto* box = qobject_cast<QCheckBox*>(m_form.Control(Validate));
  return box && box->isChecked();
}

void TParameterPage::BtnParasReadClick() {
  TInfoWindowCore& core = m_form.Core();
  // A click while the job is not idle is dropped before any control is cleared.
  if (core.State(infojob::Parameters) != TInfoJobState::Idle) return;
  m_jobs->EnableParameterControls();
  m_jobs->ClearParameterControls();
  m_form.BuildVariantCaption();
  // Checked after the caption rebuild, so that no read starts on a closing window.
  if (core.Closing()) return;
  sync();
  if (m_form.Family().Parameters.ReadShowsP01) m_paramForm->SetVisible(QStringLiteral("EgrpP01"), true);
  // The write button is locked before the start and released again below if the read could not
  // start.
  m_form.EnableControl(m_writeEntry, false);
  if (!core.StartListRead(infojob::Parameters, TInfoNumberForm::GatedReadDelayMs))
    m_form.EnableControl(m_writeEntry, true);
}

void TParameterPage::readComplete() {
  sync();
  m_jobs->ReadComplete();
}

void TParameterPage::BtnParasWriteClick() {
  if (!m_form.Online()) return;
  sync();
  // A false result ends the click here, before anything is queued and with the read button still
  // enabled.
  if (!m_jobs->PrepareWrite(Validation())) return;
  if (m_form.Writes().Start(infojob::Parameters)) m_form.EnableControl(m_readEntry, false);
}

void TParameterPage::BtnDefaultParasClick() {
  sync();
  m_rules->BtnDefaultParasClick();
}

void TParameterPage::BtnValidateParasClick() {
  sync();
  m_rules->BtnValidateParasClick();
}

void TParameterPage::SubPageChanged() {
  auto* tabs = qobject_cast<QTabWidget*>(m_form.Control(SubPages));
  if (!tabs) return;
  QTimer& timer = m_form.Core().TimeoutProcess;
  // A timer already running is left alone, so moving between two ticking sub-pages does not
  // restart its interval.
  if (m_rules->TickPage(tabs->currentIndex())) {
    if (!timer.isActive() && !m_form.Core().Closing()) timer.start();
  } else {
    timer.stop();
  }
}

void TParameterPage::TimeoutProcessTick() {
  auto* tabs = qobject_cast<QTabWidget*>(m_form.Control(SubPages));
  // The timer keeps running on these conditions; only this tick is skipped.
  if (!tabs || m_form.ActivePage() == 0 || m_form.Core().Closing()) return;
  sync();
  m_rules->Tick(tabs->currentIndex());
}

bool TParameterPage::HWWriteRules(int job) {
  // True lets the write go on: other jobs, families without this check and an unticked box all
  // pass straight through.
  if (job != infojob::HW || !m_form.Family().Parameters.HWWriteChecksParameters || !Validation()) return true;
  sync();
  // Defaults go in before the check, so its missing-value rows see the filled controls.
  m_rules->FillMissingParameters();
  return m_rules->CheckParameterPlausibility();
}
