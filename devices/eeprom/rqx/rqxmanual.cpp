/*
 * Operates the device by hand in two modes, one driving to a position and one simulating the
 * inputs. Checking a mode box sends a function code as a job; the mode's controls become usable
 * when that job has ended well and the box is still checked. Set-point commands test this flag and
 * are not sent while their page is busy. If a mode command fails, its box is corrected from the
 * device's state at the next process answer. Apply derives what is enabled and shown from the
 * boxes and flags, and it has to run after each change of them.
 */
#include "devices/eeprom/rqx/rqxmanual.h"

#include <QLocale>
#include <QPushButton>

#include "core/langtexts.h"
#include "devices/eeprom/rq/funccode.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/rqx/rqxrules.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rqx {

namespace {

// The constructor sets this name and Of searches by it, so both have to use the same constant.
const char* const ObjectName = "rqxManual";
// These names are lookup keys, so their uneven spelling ("ChkBx", "chkBx", "CHkBx") has to be
// kept.
const QString PositionBox = QStringLiteral("ChkBxActivatePos");
const QString InputsBox = QStringLiteral("chkBxActivateInlets");
const QString PositionEdit = QStringLiteral("Edit1");
const QString AnalogEdit = QStringLiteral("edtAnaSoll");
const QString DeviceManual = QStringLiteral("ChkBxHB");
const QStringList PositionControls{PositionEdit, QStringLiteral("RGrpAufloesung"),
                                   QStringLiteral("SpnBtnHandbetriebUp"), QStringLiteral("SpnBtnHandbetriebDown"),
                                   QStringLiteral("btnPosSoll")};
const QStringList InputControls{QStringLiteral("CHkBxE1Hand"),     QStringLiteral("chkBxE2Hand"), AnalogEdit,
                                QStringLiteral("SpnBtnAnaSollUp"), QStringLiteral("SpnBtnAnaSollDown"),
                                QStringLiteral("BtnAnaSoll")};
// The push buttons that get a click handler and a translated text. A new button needs an entry
// here and a branch in the constructor's handler.
const QStringList Buttons{QStringLiteral("SpnBtnHandbetriebUp"), QStringLiteral("SpnBtnHandbetriebDown"),
                          QStringLiteral("btnPosSoll"),          QStringLiteral("SpnBtnAnaSollUp"),
                          QStringLiteral("SpnBtnAnaSollDown"),   QStringLiteral("BtnAnaSoll"),
                          QStringLiteral("BtnResetFCode")};
// The codes are narrowed to one byte because each goes out as a single byte, followed by a check
// byte derived from it. Both modes are left with the same code.
constexpr quint8 PositionMode = quint8(TFunctionCode::ManualPositions);
constexpr quint8 InputsMode = quint8(TFunctionCode::ManualInputs);
constexpr quint8 LeaveManual = quint8(TFunctionCode::LeaveManual);
// The fault items of a maintenance notice and the date each resets.
struct TNotice {
  // An index into the items of "CbBxFCode"; moving items in that choice would require changing
  // these numbers too.
  int Item;
  const char* Date;
};
constexpr TNotice Notices[] = {{21, "EEA_CYCLE_DATE"}, {22, "EEA_OPEN_DATE"}, {23, "EEA_SWR_DATE"}};

}  // namespace

// The window is the parent, so it destroys this object and Of can find it as a direct child. Each
// mode has its own job page, which lets the end of a job be assigned to its mode by page number.
TRqxManual::TRqxManual(TEepromWindow& w) : QObject(&w), m_window(w) {
  setObjectName(QString::fromLatin1(ObjectName));
  TEepromJobEngine* engine = w.Engine();
  if (engine) {
    TEepromPageSpec spec;
    spec.Verify = false;
    spec.Name = QStringLiteral("manual position");
    m_positionPage = engine->AddPage(spec);
    spec.Name = QStringLiteral("manual inputs");
    m_inputsPage = engine->AddPage(spec);
    // The signal carries the page number, and jobEnded passes over pages other than these two.
    connect(engine, &TEepromJobEngine::JobEnded, this,
            [this](int page, TEepromJob job, bool ok) { jobEnded(page, job, ok); });
  }
  // The resolution starts at "medium", the edits at 0.
  TEepromForm& form = w.Form();
  // Index 1 is the one StepPosition reads as medium, so the two must stay in step.
  form.SetIndex(QStringLiteral("RGrpAufloesung"), 1, TChangeSource::Read);
  form.SetText(PositionEdit, QStringLiteral("0"));
  form.SetText(AnalogEdit, QStringLiteral("0"));
  for (const QString& name : Buttons)
    if (auto* b = w.findChild<QPushButton*>(name)) {
      // The handler holds its own copy of the name, since the loop variable is gone by the time of
      // a click.
      connect(b, &QPushButton::clicked, this, [this, name] {
        if (name == QLatin1String("SpnBtnHandbetriebUp")) StepPosition(true);
        if (name == QLatin1String("SpnBtnHandbetriebDown")) StepPosition(false);
        if (name == QLatin1String("btnPosSoll")) DriveToPosition();
        if (name == QLatin1String("SpnBtnAnaSollUp")) StepAnalog(true);
        if (name == QLatin1String("SpnBtnAnaSollDown")) StepAnalog(false);
        if (name == QLatin1String("BtnAnaSoll")) SendAnalog();
        if (name == QLatin1String("BtnResetFCode")) ResetFault();
      });
    }
  Apply();
}

// Null when the window has no such object, so callers have to test the result.
TRqxManual* TRqxManual::Of(TEepromWindow& w) {
  return w.findChild<TRqxManual*>(QString::fromLatin1(ObjectName), Qt::FindDirectChildrenOnly);
}

std::optional<int> TRqxManual::ram(const char* symbol) const {
  return m_window.Symbols().RamAddress(QString::fromLatin1(symbol));
}

// False when there is no engine, when the page was not added or when the engine does not accept
// the items; callers use this to undo what they prepared.
bool TRqxManual::send(int page, const QList<TComposedItem>& items) {
  TEepromJobEngine* engine = m_window.Engine();
  return engine && page >= 0 && engine->Items(page, items);
}

// Code, check byte and extra items go out as one job in this order, so they share one result in
// jobEnded. If the symbols give no function code addresses, nothing is sent and the result is
// false.
bool TRqxManual::functionCode(int page, quint8 code, QList<TComposedItem> extra) {
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(m_window.Symbols());
  if (!fc) return false;
  QList<TComposedItem> items{{'S', quint16(fc->Code), code, true},
                             {'S', quint16(fc->Check), FunctionCodeCheckByte(code), true}};
  return send(page, items + extra);
}

// Called after the click has changed the box, so its state is the wish, not yet the fact. The mode
// counts as usable only when jobEnded confirms it; whenever the command cannot be sent, the box is
// turned back.
void TRqxManual::PositionModeClicked() {
  TEepromForm& form = m_window.Form();
  const TFormControl* box = form.Control(PositionBox);
  TEepromJobEngine* engine = m_window.Engine();
  if (!box) return;
  const bool on = box->Checked;
  if (!engine || engine->Busy(m_positionPage)) {
    // Nothing goes out while the page's command is under way: the box stays as it was.
    form.SetChecked(PositionBox, !on, TChangeSource::Read);
    Apply();
    return;
  }
  // Cleared before sending, so the set-point controls stay disabled until the new command has
  // ended. A correction still pending from an earlier failure is dropped as well.
  m_positionUsable = false;
  m_followPosition = false;
  QList<TComposedItem> reads;
  // The full travel the device drives to (its answer is not used).
  if (const std::optional<int> open = ram("Openpos"); on && open)
    reads << TComposedItem{'D', quint16(*open), 0, true} << TComposedItem{'D', quint16(*open + 1), 0, true};
  // Remembers which mode command is under way for jobEnded. It is set before sending, so it is in
  // place when the end is reported, and goes back to -1 if nothing was sent.
  m_positionCode = on ? PositionMode : LeaveManual;
  if (!functionCode(m_positionPage, quint8(m_positionCode), reads)) {
    m_positionCode = -1;
    form.SetChecked(PositionBox, !on, TChangeSource::Read);
  }
  Apply();
}

// Follows the same course as PositionModeClicked, but on the inputs page and without extra reads.
void TRqxManual::InputsModeClicked() {
  TEepromForm& form = m_window.Form();
  const TFormControl* box = form.Control(InputsBox);
  TEepromJobEngine* engine = m_window.Engine();
  if (!box) return;
  const bool on = box->Checked;
  if (!engine || engine->Busy(m_inputsPage)) {
    form.SetChecked(InputsBox, !on, TChangeSource::Read);
    Apply();
    return;
  }
  m_inputsUsable = false;
  m_followInputs = false;
  m_inputsCode = on ? InputsMode : LeaveManual;
  if (!functionCode(m_inputsPage, quint8(m_inputsCode))) {
    m_inputsCode = -1;
    form.SetChecked(InputsBox, !on, TChangeSource::Read);
  }
  Apply();
}

void TRqxManual::InputBoxClicked() {
  const TEepromForm& form = m_window.Form();
  const TFormControl* e1 = form.Control(QStringLiteral("CHkBxE1Hand"));
  const TFormControl* e2 = form.Control(QStringLiteral("chkBxE2Hand"));
  const std::optional<int> at = ram("EB_0000");
  TEepromJobEngine* engine = m_window.Engine();
  if (!m_inputsUsable || !e1 || !e2 || !at || !engine || engine->Busy(m_inputsPage)) return;
  // Both inputs share one byte, so a click on either box sends the state of both: E1 alone gives
  // 0x01, E2 alone 0x02, both together 0x03.
  const quint8 bits = quint8((e1->Checked ? 0x01 : 0) | (e2->Checked ? 0x02 : 0));
  send(m_inputsPage, {{'S', quint16(*at), bits, true}});
}

// Changes only the edit; the device moves when DriveToPosition is called.
void TRqxManual::StepPosition(bool up) {
  TEepromForm& form = m_window.Form();
  const TFormControl* edit = form.Control(PositionEdit);
  const TFormControl* resolution = form.Control(QStringLiteral("RGrpAufloesung"));
  if (!edit || !m_positionUsable) return;
  // Index 1 or a missing control means medium and index 2 coarse; the rest, including index 0 and
  // no selection, means fine.
  const TResolution r = !resolution || resolution->Index == 1 ? TResolution::Medium
                        : resolution->Index == 2               ? TResolution::Coarse
                                                               : TResolution::Fine;
  // Without a result the edit keeps its text.
  if (const std::optional<QString> text = StepPercentText(edit->Text, r, up, Rq::StepsFor100(m_window))) {
    form.SetText(PositionEdit, *text);
    m_window.Binder().ShowAll();
  }
}

// Sends the set point only in a confirmed position mode. The remembered mode code is set to -1
// first, so jobEnded does not take the end of this job for a mode change.
void TRqxManual::DriveToPosition() {
  TEepromForm& form = m_window.Form();
  const TFormControl* edit = form.Control(PositionEdit);
  const std::optional<int> xext = ram("XEXT");
  TEepromJobEngine* engine = m_window.Engine();
  if (!edit || !xext || !m_positionUsable || !engine || engine->Busy(m_positionPage)) return;
  const std::optional<TPositionCommand> command = PositionCommand(edit->Text, Rq::StepsFor100(m_window));
  if (!command) return;
  // The edit takes the text belonging to the command, so it shows the position that is sent.
  form.SetText(PositionEdit, command->Text);
  m_window.Binder().ShowAll();
  // The low byte first: the flagged high byte starts the drive.
  m_positionCode = -1;
  // The low byte belongs at the higher address, so the order of the list is the reverse of the
  // order in memory. Sorting the items by address would start the drive before the low byte has
  // arrived.
  send(m_positionPage, {{'S', quint16(*xext + 1), command->Bytes.Low, true},
                        {'S', quint16(*xext), command->Bytes.FlaggedHigh, true}});
}

void TRqxManual::StepAnalog(bool up) {
  TEepromForm& form = m_window.Form();
  const TFormControl* edit = form.Control(AnalogEdit);
  if (!edit || !m_inputsUsable) return;
  // The locale's decimal point is passed along for the new text, and as in StepPosition only the
  // edit changes.
  if (const std::optional<QString> text = AnalogSetPointStep(edit->Text, up, QLocale().decimalPoint().at(0))) {
    form.SetText(AnalogEdit, *text);
    m_window.Binder().ShowAll();
  }
}

void TRqxManual::SendAnalog() {
  TEepromForm& form = m_window.Form();
  const TFormControl* edit = form.Control(AnalogEdit);
  const std::optional<int> at = m_window.Symbols().XramAddress(QStringLiteral("AnaVarnik"));
  TEepromJobEngine* engine = m_window.Engine();
  if (!edit || edit->Text.trimmed().isEmpty() || !at || !m_inputsUsable || !engine || engine->Busy(m_inputsPage))
    return;
  // The value goes out in tenths as one byte: for 120 the edit is rewritten as 12 with one decimal
  // place and the byte is 120. A byte ends at 255, so 25.5 is the most it can carry.
  const std::optional<int> tenths = AnalogSetPointTenths(edit->Text);
  if (!tenths) return;
  form.SetText(AnalogEdit, Rq::NumberText(*tenths / 10.0, 1));
  m_window.Binder().ShowAll();
  send(m_inputsPage, {{'Y', quint16(*at), quint8(*tenths), true}});
}

// Shares the position page and therefore waits for no command but gives up while that page is
// busy. A maintenance notice also gets today's date written; other faults need the function code
// alone.
void TRqxManual::ResetFault() {
  TEepromJobEngine* engine = m_window.Engine();
  if (!engine || engine->Busy(m_positionPage)) return;
  const TFormControl* fault = m_window.Form().Control(QStringLiteral("CbBxFCode"));
  QList<TComposedItem> date;
  for (const TNotice& n : Notices) {
    // Compares the selected fault with the table: item 22 picks "EEA_OPEN_DATE", while an item
    // outside 21 to 23 leaves the date list empty.
    if (!fault || fault->Index != n.Item) continue;
    const std::optional<int> at = m_window.Symbols().EepromAddress(QString::fromLatin1(n.Date));
    // Without an address for the date the list stays empty, and the plain reset below is sent
    // instead.
    if (!at) continue;
    const QList<quint8> bytes = Rq::DeviceDateBytes(Rq::TClock::Today());
    for (int i = 0; i < bytes.size(); ++i) date << TComposedItem{'W', quint16(*at + i), bytes.at(i), true};
  }
  // Marks the job as no mode command, so its end, good or bad, leaves the position mode and its
  // box alone.
  m_positionCode = -1;
  if (date.isEmpty()) {
    functionCode(m_positionPage, quint8(TFunctionCode::ResetFault));
    return;
  }
  // A date goes into the EEPROM: only into the device the window was opened for.
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(m_window.Symbols());
  if (!fc) return;
  const quint8 code = quint8(TFunctionCode::ResetFault);
  engine->Clear(m_positionPage, TIdentityItems::Partial,
                QList<TComposedItem>{{'S', quint16(fc->Code), code, true},
                                     {'S', quint16(fc->Check), FunctionCodeCheckByte(code), true}} +
                    date);
}

// Reports for commands other than a mode change arrive with a code of -1 and change no flag. A
// successful leave changes none either, because the usable flag was already cleared at the click.
void TRqxManual::jobEnded(int page, TEepromJob, bool ok) {
  const TEepromForm& form = m_window.Form();
  auto checked = [&form](const QString& name) {
    const TFormControl* c = form.Control(name);
    return c && c->Checked;
  };
  if (page == m_positionPage) {
    // Reading and resetting in one step keeps a result from being counted again at the end of a
    // later job on the same page.
    const int code = std::exchange(m_positionCode, -1);
    // The box is tested once more because it may have changed while the job was running.
    if (code == PositionMode && ok && checked(PositionBox)) m_positionUsable = true;
    if (!ok && code >= 0) m_followPosition = true;
  } else if (page == m_inputsPage) {
    const int code = std::exchange(m_inputsCode, -1);
    if (code == InputsMode && ok && checked(InputsBox)) m_inputsUsable = true;
    if (!ok && code >= 0) m_followInputs = true;
  } else {
    return;
  }
  Apply();
}

// Brings the boxes in line with the device's state as the form holds it, so the form must already
// have the new answer when this is called.
void TRqxManual::ProcessAnswered() {
  TEepromForm& form = m_window.Form();
  const TFormControl* manual = form.Control(DeviceManual);
  const bool deviceManual = manual && manual->Checked;
  // After a failed command the box shows what the device does.
  if (m_followPosition) {
    // The correction is made once per failure; later answers leave the box to the user again.
    m_followPosition = false;
    form.SetChecked(PositionBox, deviceManual, TChangeSource::Read);
  }
  if (m_followInputs) {
    m_followInputs = false;
    form.SetChecked(InputsBox, deviceManual, TChangeSource::Read);
  }
  // Without the simulation the input boxes show the device's inputs.
  const TFormControl* inputs = form.Control(InputsBox);
  if (!inputs || !inputs->Checked) {
    // Index 0 belongs to E1 and index 1 to E2. While the simulation box is checked this is
    // skipped, as the two boxes then hold the user's values and would be overwritten.
    for (int i = 0; i < 2; ++i)
      if (const TFormControl* in = form.Control(QStringLiteral("ChkGrpInlets_%1").arg(i)))
        form.SetChecked(i == 0 ? QStringLiteral("CHkBxE1Hand") : QStringLiteral("chkBxE2Hand"), in->Checked,
                        TChangeSource::Read);
  }
  Apply();
}

// Works from the current state alone and sends nothing, so it can be repeated without changing the
// outcome. Each event that touches a mode box or a usable flag ends with a call of it.
void TRqxManual::Apply() {
  TEepromForm& form = m_window.Form();
  const bool online = m_window.Level() != TEepromWindow::LevelOffline && m_window.Engine();
  auto checked = [&form](const QString& name) {
    const TFormControl* c = form.Control(name);
    return c && c->Checked;
  };
  const bool position = checked(PositionBox), inputs = checked(InputsBox);
  // The modes exclude each other: while one box is checked the other is disabled, so a mode has to
  // be left before the other can be entered.
  if (TFormControl* c = form.Control(PositionBox)) c->Enabled = online && !inputs;
  if (TFormControl* c = form.Control(InputsBox)) c->Enabled = online && !position;
  // Two conditions, because a checked box is only a request: between the click and the end of the
  // job the controls stay disabled.
  for (const QString& name : PositionControls)
    if (TFormControl* c = form.Control(name)) c->Enabled = position && m_positionUsable;
  for (const QString& name : InputControls)
    if (TFormControl* c = form.Control(name)) c->Enabled = inputs && m_inputsUsable;
  const QString note = LangText(FormName + QStringLiteral(".lblActivatePos"), QStringLiteral("Externe Eingänge sind deaktiviert!"));
  // Both labels carry the same note, each shown only while its own mode is confirmed.
  for (const auto& [label, shown] : {std::pair{QStringLiteral("lblActivatePos"), position && m_positionUsable},
                                     {QStringLiteral("lblActivateInlets"), inputs && m_inputsUsable}}) {
    if (TFormControl* c = form.Control(label)) {
      c->Visible = shown;
      c->Text = note;
    }
  }
  if (TFormControl* c = form.Control(QStringLiteral("BtnResetFCode"))) c->Enabled = online;
  // The texts are fetched again on each call, so the buttons follow a changed language at the next
  // update.
  for (const QString& name : Buttons)
    if (auto* b = m_window.findChild<QPushButton*>(name))
      if (const TFormControl* c = form.Control(name)) b->setText(LangText(c->CaptionKey, name));
  // The lines above change the form's data only; this call brings the states to the widgets and
  // therefore comes last.
  m_window.Binder().ShowAll();
}

}  // namespace Rqx
