/*
 * Builds the manual-operation window in code, turns its clicks into calls of TRq40Manual and shows
 * what that object's signals bring back. The set point has no number of its own: it lives in the
 * texts of the edits, read by readSetPoint and written by showSetPoint. Three members steer what
 * can be clicked: m_fullTravel (0 when unknown), m_operating and m_transferring. The constructor's
 * order matters, because the widgets, their texts and the connections must exist before Open talks
 * to the device and opened shows what it found.
 */
#include "devices/eeprom/rq40/rq40manualwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/radiogroup.h"
#include "core/windowhandles.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqmanual.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "shell/windowcontext.h"

namespace Rq40 {

namespace {

constexpr int ManualPositionRows = 3;
constexpr int PositionDigits = 6;  // "100.00"
// The index of "°" in the item list given to m_unit; percent is item 0.
constexpr int DegreesItem = 1;
// The rows after an invalid check: open 100, intermediate and low 0.
const QStringList ResetRows{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0")};

// The RQ 40 window open now, whose device the manual operation works on.
TEepromWindow* Rq40Window() { return qobject_cast<TEepromWindow*>(RQ40WindowHandle.data()); }

// Returns an object in either case, so the window needs no null tests. With empty symbols its Open
// returns false and opened takes the offline branch.
std::unique_ptr<TRq40Manual> ManualOf(QObject* parent) {
  if (TEepromWindow* rq = Rq40Window(); rq && rq->Symbols().Device())
    return std::make_unique<TRq40Manual>(rq->Symbols(), rq->ExpectedIdent(), rq->Symbols().Device()->BusAddr, parent);
  return std::make_unique<TRq40Manual>(TEepromSymbols(), QString(), nullptr, parent);
}

// For the buttons that retranslate goes through, the object name is also the key of their text, so
// renaming one loses its translation.
QPushButton* Button(const QString& name, QWidget* parent, QString caption = QString()) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

// The signals are connected before Open because Open starts the position read and the status poll,
// whose answers arrive through them. Open blocks while it reads and the window may be destroyed
// meanwhile; then opened must not run.
TFrmRQ40HB::TFrmRQ40HB(const TWindowContext&, QWidget* parent) : QWidget(parent), m_manual(ManualOf(this)) {
  setObjectName(ManualFormName);
  build();
  retranslate();
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, &TFrmRQ40HB::retranslate);
  connect(m_manual.get(), &TRq40Manual::PositionRead, this, &TFrmRQ40HB::showSetPoint);
  connect(m_manual.get(), &TRq40Manual::StatusRead, this, &TFrmRQ40HB::statusRead);
  connect(m_manual.get(), &TRq40Manual::JobEnded, this, &TFrmRQ40HB::jobEnded);
  connect(m_manual.get(), &TRq40Manual::PositionsRead, this,
          [this](const QString& open, const QString& intermediate, const QString& low) {
            m_rows->SetEditText(0, open);
            m_rows->SetEditText(1, intermediate);
            m_rows->SetEditText(2, low);
            // Takes back the wait cursor a transfer has set.
            unsetCursor();
          });
  QPointer<TFrmRQ40HB> alive(this);
  const bool online = m_manual->Open();
  if (alive) opened(online);
}

TFrmRQ40HB::~TFrmRQ40HB() = default;

// Keys are looked up under the form's name and a dot; the fallback is the text for a key that is
// not found.
QString TFrmRQ40HB::text(const QString& key, const QString& fallback) const {
  return LangText(ManualFormName + QLatin1Char('.') + key, fallback);
}

// Creates the widgets with fixed names and mostly without captions, which retranslate fills in.
// Widgets to be switched with the manual operation are collected in m_operatingControls on the
// way.
void TFrmRQ40HB::build() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top);
  m_activate = Button(QStringLiteral("BtnActivate"), this);
  m_deactivate = Button(QStringLiteral("BtnDeactivate"), this);
  // Only one of the two shows at a time, in the same place.
  top->addWidget(m_activate);
  top->addWidget(m_deactivate);
  m_led = new Led(this);
  m_led->setObjectName(QStringLiteral("LEDHB"));
  m_led->SetColour(Qt::red);
  m_ledLabel = new QLabel(this);
  m_ledLabel->setObjectName(QStringLiteral("LblHB"));
  top->addWidget(m_led);
  top->addWidget(m_ledLabel);
  top->addStretch(1);

  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PgCtrl"));
  layout->addWidget(m_pages);
  m_positions = new QWidget(m_pages);
  m_positions->setObjectName(QStringLiteral("TbShtPos"));
  m_inputs = new QWidget(m_pages);
  m_inputs->setObjectName(QStringLiteral("TbShtInputs"));
  m_pages->addTab(m_positions, QString());
  m_pages->addTab(m_inputs, QString());

  // Positions: the set point and its drive, the three stored positions.
  auto* posLayout = new QVBoxLayout(m_positions);
  m_dirPos = new QGroupBox(m_positions);
  m_dirPos->setObjectName(QStringLiteral("GrpBxDirPos"));
  posLayout->addWidget(m_dirPos);
  auto* dir = new QGridLayout(m_dirPos);
  m_unit = new RadioGroup(QString(), {QStringLiteral("%"), QStringLiteral("°")}, m_dirPos);
  m_unit->setObjectName(QStringLiteral("RGrpEinheit"));
  m_unit->SetItemIndex(0);
  dir->addWidget(m_unit, 0, 0, 2, 1);
  // Hidden and disabled: it just receives the step count from showSetPoint.
  m_maxStep = new QLineEdit(QString::number(Rq::DefaultStepsFor100), m_dirPos);
  m_maxStep->setObjectName(QStringLiteral("EdtMaxStep"));
  m_maxStep->setEnabled(false);
  m_maxStep->hide();
  m_percent = new QLineEdit(m_dirPos);
  m_percent->setObjectName(QStringLiteral("EdtProzent"));
  m_percentLabel = new QLabel(QStringLiteral("%"), m_dirPos);
  m_percentLabel->setObjectName(QStringLiteral("LblPerCent"));
  m_degrees = new QLineEdit(m_dirPos);
  m_degrees->setObjectName(QStringLiteral("EdtGrad"));
  m_degreesLabel = new QLabel(QStringLiteral("°"), m_dirPos);
  m_degreesLabel->setObjectName(QStringLiteral("LblGrad"));
  // Percent and degrees share the same grid cells; unitClicked shows one pair and hides the other.
  dir->addWidget(m_percent, 0, 1);
  dir->addWidget(m_percentLabel, 0, 2);
  dir->addWidget(m_degrees, 0, 1);
  dir->addWidget(m_degreesLabel, 0, 2);
  m_drive = Button(QStringLiteral("btnPosSoll"), m_dirPos);
  dir->addWidget(m_drive, 0, 3);
  auto* steps = new QHBoxLayout;
  dir->addLayout(steps, 1, 1, 1, 3);
  const struct {
    const char* Name;
    const char* Caption;
    int Steps;
  } stepButtons[] = {{"btnMinus40Steps", "<<<", -40}, {"btnMinus10Steps", "<<", -10}, {"btnMinus1Steps", "<", -1},
                     {"btnPlus1Steps", ">", 1},       {"btnPlus10Steps", ">>", 10},  {"btnPlus40Steps", ">>>", 40}};
  // The sign picks the direction and the methods get a positive count: -40 calls StepDown(40).
  for (const auto& s : stepButtons) {
    QPushButton* b = Button(QString::fromLatin1(s.Name), m_dirPos, QString::fromLatin1(s.Caption));
    steps->addWidget(b);
    // Copied for the lambda, because the table and the loop reference are gone when the button is
    // clicked.
    const int n = s.Steps;
    connect(b, &QPushButton::clicked, this, [this, n] { n > 0 ? StepUp(n) : StepDown(-n); });
    m_operatingControls << b;
  }

  m_paraPos = new QGroupBox(m_positions);
  m_paraPos->setObjectName(QStringLiteral("GrpBxParaPos"));
  posLayout->addWidget(m_paraPos);
  auto* para = new QGridLayout(m_paraPos);
  m_rows = new TEditGroup(m_paraPos);
  m_rows->setObjectName(QStringLiteral("EGrpParas"));
  // Wide enough for its labels and "100.00", as high as its rows.
  m_rows->SetFitDigits(PositionDigits);
  // Enough for "100.00", the longest percentage a row has to take.
  m_rows->SetMaxLength(PositionDigits);
  m_rows->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Filled by the buttons and by reading the device only.
  m_rows->setEnabled(false);
  para->addWidget(m_rows, 0, 0, ManualPositionRows, 1);
  // In row order open, intermediate, low, the order TransferPositions reads them in.
  const char* rowButtons[] = {"BtnHigh", "BtnMiddle", "BtnLow"};
  for (int row = 0; row < ManualPositionRows; ++row) {
    QPushButton* b = Button(QString::fromLatin1(rowButtons[row]), m_paraPos, QStringLiteral(">>"));
    para->addWidget(b, row, 1);
    connect(b, &QPushButton::clicked, this, [this, row] { TakeSetPoint(row); });
    m_operatingControls << b;
  }
  m_transfer = Button(QStringLiteral("BtnTransferParas"), m_paraPos);
  para->addWidget(m_transfer, ManualPositionRows, 0, 1, 2);
  posLayout->addStretch(1);

  // Simulated inputs: DI1, DI2 and the analog input.
  auto* inLayout = new QVBoxLayout(m_inputs);
  m_diSim = new QGroupBox(m_inputs);
  m_diSim->setObjectName(QStringLiteral("GrpBxDIsim"));
  inLayout->addWidget(m_diSim);
  auto* di = new QHBoxLayout(m_diSim);
  m_di1 = new QCheckBox(m_diSim);
  m_di1->setObjectName(QStringLiteral("CHkBxE1Hand"));
  m_di2 = new QCheckBox(m_diSim);
  m_di2->setObjectName(QStringLiteral("chkBxE2Hand"));
  di->addWidget(m_di1);
  di->addWidget(m_di2);
  m_analog = new QGroupBox(m_inputs);
  m_analog->setObjectName(QStringLiteral("GrpBxAnalog"));
  inLayout->addWidget(m_analog);
  auto* ana = new QHBoxLayout(m_analog);
  // The milliampere buttons, down left of the edit, up right of it.
  const struct {
    const char* Name;
    const char* Caption;
    Rq::TAnalogButton Step;
  } mA[] = {{"BtnMinus1mA", "<<", Rq::TAnalogButton::Down1},
            {"BtnMinus01mA", "<", Rq::TAnalogButton::Down01},
            {"BtnPlus01mA", ">", Rq::TAnalogButton::Up01},
            {"BtnPlus1mA", ">>", Rq::TAnalogButton::Up1}};
  // Starts at 4 mA; nothing is sent until the drive button is clicked.
  m_analogEdit = new QLineEdit(QStringLiteral("4"), m_analog);
  m_analogEdit->setObjectName(QStringLiteral("edtAnaSoll"));
  // The edit and its unit go in just before the first "up" button, which gives the row <<, <,
  // edit, mA, >, >>.
  for (const auto& m : mA) {
    if (m.Step == Rq::TAnalogButton::Up01) {
      ana->addWidget(m_analogEdit);
      ana->addWidget(new QLabel(QStringLiteral("mA"), m_analog));
    }
    QPushButton* b = Button(QString::fromLatin1(m.Name), m_analog, QString::fromLatin1(m.Caption));
    ana->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, step = m.Step] { AnalogStep(step); });
    m_operatingControls << b;
  }
  m_analogDrive = Button(QStringLiteral("BtnAnaSoll"), m_analog);
  ana->addWidget(m_analogDrive);
  inLayout->addStretch(1);

  // The percent edit is not listed but follows its group box m_dirPos, as a Qt child does. The
  // rows stay disabled even when m_paraPos is enabled, since they were disabled explicitly.
  // Activate and deactivate are left out because they must work outside manual operation.
  m_operatingControls << m_dirPos << m_paraPos << m_diSim << m_analog << m_di1 << m_di2 << m_analogEdit
                      << m_analogDrive << m_unit << m_degrees << m_drive << m_transfer;

  connect(m_activate, &QPushButton::clicked, this, &TFrmRQ40HB::Activate);
  connect(m_deactivate, &QPushButton::clicked, this, &TFrmRQ40HB::Deactivate);
  connect(m_drive, &QPushButton::clicked, this, &TFrmRQ40HB::DriveToSetPoint);
  connect(m_transfer, &QPushButton::clicked, this, &TFrmRQ40HB::TransferPositions);
  // Connected to clicked, which setChecked does not emit, so statusRead and InputsClicked can set
  // the boxes without starting another write.
  connect(m_di1, &QCheckBox::clicked, this, &TFrmRQ40HB::InputsClicked);
  connect(m_di2, &QCheckBox::clicked, this, &TFrmRQ40HB::InputsClicked);
  connect(m_analogDrive, &QPushButton::clicked, this, &TFrmRQ40HB::DriveAnalog);
  connect(m_unit, &RadioGroup::Click, this, &TFrmRQ40HB::unitClicked);
  // Called once by hand, since item 0 was selected before the connection existed; it hides the
  // degrees.
  unitClicked();
}

// Runs once from the constructor and again at each language change, so it may touch texts but no
// state of the operation.
void TFrmRQ40HB::retranslate() {
  setWindowTitle(text(QStringLiteral("Caption"), QStringLiteral("Manual operation RQ40")));
  m_pages->setTabText(m_pages->indexOf(m_positions), text(QStringLiteral("TbShtPos"), QStringLiteral("Positions")));
  m_pages->setTabText(m_pages->indexOf(m_inputs), text(QStringLiteral("TbShtInputs"), QStringLiteral("Simulate inputs")));
  // A button without a translation shows its object name, while a group box without one gets an
  // empty title.
  for (QPushButton* b : {m_activate, m_deactivate, m_drive, m_transfer, m_analogDrive})
    b->setText(text(b->objectName(), b->objectName()));
  for (QGroupBox* g : {m_dirPos, m_paraPos, m_diSim, m_analog}) g->setTitle(text(g->objectName(), QString()));
  m_unit->SetCaption(text(QStringLiteral("RGrpEinheit"), QString()));
  m_di1->setText(text(m_di1->objectName(), QStringLiteral("DI&1")));
  m_di2->setText(text(m_di2->objectName(), QStringLiteral("DI&2")));
  m_ledLabel->setText(text(QStringLiteral("LEDHB"), QString()));
  // The rows keep what they show.
  QStringList shown, items;
  // The shown texts are collected before SetItems gives the group its new labels and are put back
  // afterwards.
  for (int row = 0; row < ManualPositionRows; ++row) {
    shown << m_rows->GetEditText(row);
    items << EditGroupItemLine({.Label = text(QStringLiteral("EGrpParas.%1").arg(row), QString())});
  }
  m_rows->SetItems(items);
  for (int row = 0; row < ManualPositionRows; ++row) m_rows->SetEditText(row, shown.at(row));
}

// Sets the first state from what Open has read. m_fullTravel comes before setOperating and
// showSetPoint because both work with it.
void TFrmRQ40HB::opened(bool online) {
  m_analog->setVisible(m_manual->Analog());
  const std::optional<int> full = m_manual->FullTravel();
  // An unknown travel becomes 0, which keeps the operating controls disabled in setOperating.
  m_fullTravel = full.value_or(0);
  if (!m_manual->HasSymbols()) {
    // No device to talk to: the positions page, the usual full travel.
    m_activate->setEnabled(false);
    m_deactivate->setEnabled(false);
    showManual(false);
    m_pages->setCurrentWidget(m_positions);
    setOperating(false);
    showSetPoint(m_fullTravel);
    return;
  }
  // State 1 hides the inputs page and state 2 the positions page, so the page of the running mode
  // is the one left. With 0 or -1 both stay visible, and the user picks the mode by the page shown
  // when activating.
  const int state = m_manual->ManualState();
  showManual(state >= 1);
  if (state > 1) {
    m_pages->setTabVisible(m_pages->indexOf(m_positions), false);
    m_pages->setCurrentWidget(m_inputs);
  } else {
    m_pages->setCurrentWidget(m_positions);
    if (state == 1) m_pages->setTabVisible(m_pages->indexOf(m_inputs), false);
  }
  setOperating(online && state >= 1);
  // A position that was not read is shown as step 0.
  showSetPoint(m_manual->Position().value_or(0));
}

// Changes the display alone; whether the controls can be used is decided by setOperating.
void TFrmRQ40HB::showManual(bool manual) {
  m_led->SetLit(manual);
  m_led->setVisible(manual);
  m_ledLabel->setVisible(manual);
  m_activate->setVisible(!manual);
  m_deactivate->setVisible(manual);
}

void TFrmRQ40HB::setOperating(bool enabled) {
  // Keeps the wish, not the outcome: with an unknown travel the controls stay off, yet statusRead
  // sees no difference and does not switch them again at each poll.
  m_operating = enabled;
  // Without a full travel nothing can be driven or stored.
  const bool on = enabled && m_fullTravel > 0;
  for (QWidget* w : m_operatingControls) w->setEnabled(on);
  // A transfer in progress keeps its drive button off.
  if (m_transferring) m_drive->setEnabled(false);
}

// Writes steps, percent and degrees from one step count, so the edits agree whichever unit is
// visible. It is also the slot for a position read back from the device, which then replaces the
// set point.
void TFrmRQ40HB::showSetPoint(int steps) {
  const Rq::TSetPointTexts t = Rq::SetPointTexts(steps, m_fullTravel);
  m_maxStep->setText(t.Steps);
  m_percent->setText(t.Percent);
  m_degrees->setText(t.Degrees);
}

// Reads the visible edit and writes the result back, so a typed value turns into that of a whole
// step. An unusable text gives nullopt and leaves the edits as they are; the callers then do
// nothing.
std::optional<int> TFrmRQ40HB::readSetPoint() {
  const bool degrees = m_unit->ItemIndex() == DegreesItem;
  const std::optional<int> steps = Rq::SetPointSteps(degrees ? m_degrees->text() : m_percent->text(), degrees, m_fullTravel);
  if (steps) showSetPoint(*steps);
  return steps;
}

// Switches visibility and converts nothing.
void TFrmRQ40HB::unitClicked() {
  const bool degrees = m_unit->ItemIndex() == DegreesItem;
  m_percent->setVisible(!degrees);
  m_percentLabel->setVisible(!degrees);
  m_degrees->setVisible(degrees);
  m_degreesLabel->setVisible(degrees);
}

// Starts from the text in the edit, so a typed value counts, and changes the set point on screen
// alone; the drive is moved by DriveToSetPoint. Without a next value the set point stays.
void TFrmRQ40HB::StepUp(int n) {
  const std::optional<int> s = readSetPoint();
  if (!s) return;
  if (const std::optional<int> next = Rq::StepUp(*s, n, m_fullTravel)) showSetPoint(*next);
}

void TFrmRQ40HB::StepDown(int n) {
  const std::optional<int> s = readSetPoint();
  if (!s) return;
  if (const std::optional<int> next = Rq::StepDown(*s, n)) showSetPoint(*next);
}

// readSetPoint has to come first: when degrees were typed, it is what brings the hidden percent
// edit up to date.
void TFrmRQ40HB::TakeSetPoint(int row) {
  if (!readSetPoint()) return;
  // Always the percent, also while degrees are shown.
  m_rows->SetEditText(row, m_percent->text());
}

// The page in front picks the mode. The other page is hidden once the job was accepted, so a
// refused command leaves both. The LED and the two buttons change later, when a status poll
// reports manual operation.
void TFrmRQ40HB::Activate() {
  if (m_manual->CommandBusy()) return;
  const bool positions = m_pages->currentWidget() == m_positions;
  if (!m_manual->Activate(positions)) return;
  m_pages->setTabVisible(m_pages->indexOf(positions ? m_inputs : m_positions), false);
}

// The busy test comes first, so a click during a command leaves the pages as they are; otherwise
// both come back without waiting for the job's result.
void TFrmRQ40HB::Deactivate() {
  if (m_manual->CommandBusy()) return;
  m_pages->setTabVisible(m_pages->indexOf(m_positions), true);
  m_pages->setTabVisible(m_pages->indexOf(m_inputs), true);
  m_manual->Deactivate();
}

// Tested before the set point is read, so that a click during a command does not rewrite the edits
// either.
void TFrmRQ40HB::DriveToSetPoint() {
  if (m_manual->CommandBusy()) return;
  if (const std::optional<int> s = readSetPoint()) m_manual->Drive(*s);
}

// The texts are taken at the start, so what is checked, confirmed and sent is the same even if the
// rows change while the question is open.
void TFrmRQ40HB::TransferPositions() {
  const QString open = m_rows->GetEditText(0), intermediate = m_rows->GetEditText(1), low = m_rows->GetEditText(2);
  // A click while the positions are read or written is ignored.
  if (m_manual->Busy()) return;
  if (!Rq::PositionsValid(open, intermediate, low)) {
    for (int row = 0; row < ManualPositionRows; ++row) m_rows->SetEditText(row, ResetRows.at(row));
    ShowMessage(text(QStringLiteral("strcUngueltigePositionen"), QStringLiteral("Invalid positions!")));
    return;
  }
  // The question lets events run, so the window may be gone when it returns; then no member may be
  // touched.
  QPointer<TFrmRQ40HB> alive(this);
  const bool yes = AskYesNo(text(QStringLiteral("strcPositionenUebernehmen"), QStringLiteral("Assign positions?")));
  if (!alive || !yes) return;
  // Can still refuse here, because a job may have started while the question was open; the wait
  // cursor is set just for an accepted transfer.
  if (!m_manual->TransferPositions(open, intermediate, low)) return;
  // Makes setOperating keep the drive button off if a status poll switches the controls during the
  // transfer; jobEnded clears it.
  m_transferring = true;
  m_drive->setEnabled(false);
  setCursor(Qt::WaitCursor);
}

// Sends both boxes as one value whichever was clicked.
void TFrmRQ40HB::InputsClicked() {
  if (m_manual->CommandBusy()) {
    // The inputs being written win over the click; another command keeps it, unsent.
    if (const std::optional<quint8> running = m_manual->RunningInputs()) {
      // The bits are those SimulateInputs packs: a running value of 2 shows DI1 off and DI2 on.
      m_di1->setChecked(*running & 1);
      m_di2->setChecked(*running & 2);
    }
    return;
  }
  m_manual->SimulateInputs(m_di1->isChecked(), m_di2->isChecked());
}

// Works on the text in tenths of a milliampere and writes it back without sending. A text that is
// no number is reported and left for the user to correct.
void TFrmRQ40HB::AnalogStep(Rq::TAnalogButton button) {
  const std::optional<int> t = Rq::AnalogTenths(m_analogEdit->text());
  if (!t) {
    ShowError(text(QStringLiteral("strcKeineZahl"), QStringLiteral("'%1' is not a valid floating point value"))
                  .arg(m_analogEdit->text()));
    return;
  }
  m_analogEdit->setText(Rq::AnalogText(Rq::AnalogStep(*t, button)));
}

// An empty edit is ignored without a message, unlike other text that cannot be read.
void TFrmRQ40HB::DriveAnalog() {
  if (m_manual->CommandBusy() || m_analogEdit->text().isEmpty()) return;
  const std::optional<int> t = Rq::AnalogTenths(m_analogEdit->text());
  if (!t) {
    ShowError(text(QStringLiteral("strcKeineZahl"), QStringLiteral("'%1' is not a valid floating point value"))
                  .arg(m_analogEdit->text()));
    return;
  }
  // The parsed number is written back, so the edit shows the tenths handed to SetAnalogInput.
  m_analogEdit->setText(Rq::AnalogText(*t));
  m_manual->SetAnalogInput(*t);
}

// Brings the window in line with the device at each answered poll, also when manual operation was
// switched on or off elsewhere.
void TFrmRQ40HB::statusRead(bool manual, bool di1, bool di2) {
  showManual(manual);
  // Switches the controls on a change alone, not at every poll.
  if (manual != m_operating) setOperating(manual);
  // Compared before the boxes are set, since afterwards they would equal the device's values. With
  // DI1 checked and the device reporting both off, the box is cleared and the inputs are written
  // as 0.
  const bool changed = m_di1->isChecked() != di1 || m_di2->isChecked() != di2;
  m_di1->setChecked(di1);
  m_di2->setChecked(di2);
  // A box the device changed counts as a click: the inputs are written back.
  if (changed) InputsClicked();
}

// While a job still runs on either page nothing is released; the end of that job calls this again.
void TFrmRQ40HB::jobEnded(bool) {
  // Whatever ended, the buttons and the cursor come back (a failure was told once).
  if (m_manual->Busy()) return;
  unsetCursor();
  m_transferring = false;
  // The same condition as in setOperating, so a job ending outside manual operation does not
  // enable the button.
  m_drive->setEnabled(m_operating && m_fullTravel > 0);
}

}  // namespace Rq40
