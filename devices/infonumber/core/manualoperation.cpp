/*
 * Turns clicks on the manual controls into telegrams for the burner control and holds manual
 * operation until it is given back. The handlers read and set the controls through
 * IManualControls, and most end in send(), which numbers a telegram and starts the manual buffer.
 * Replies arrive in Reply(), which follows a manual telegram with a keep-alive and an access
 * request with its renewal. The tags and the enabled state of the function group record how far
 * the user has gone, so the handlers depend on the order of the clicks. On closing, BeginClose()
 * runs the deactivation and finishClose() calls the window back.
 */
#include "devices/infonumber/core/manualoperation.h"

#include "core/accesskeys.h"
#include "core/chipcomcodes.h"
#include "core/xchgbyte.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/infowindowcore.h"

namespace {

QString OperationText(const char* text) { return QString::fromLatin1(text); }

const QColor Lime(0, 255, 0);
const QColor Aqua(0, 255, 255);

// A refusal is exactly one NACK byte; a reply of another length, an empty one included, counts as
// accepted in Reply().
bool RefusedReply(const TXChgBytes_CCom& b) { return b.Reply.size() == 1 && quint8(b.Reply[0]) == CCOM_NACK; }

// Reads 0 past the end, so a short telegram simply fails the comparisons with non-zero bytes.
quint8 At(const QByteArray& t, int i) { return i < t.size() ? quint8(t[i]) : 0; }

}  // namespace

// The byte positions matter to Reply(): 6 is the client, 7 the sequence, 8 the request and 9 the
// data. Moving one means changing the offsets there too.
QByteArray ManualTelegram(quint8 device, quint8 client, quint8 sequence, quint8 request, quint8 data) {
  QByteArray t;
  for (quint8 b : {quint8(0x0A), quint8(0x8A), quint8(0x80), quint8(0x02), device, quint8(0x01), client, sequence,
                   request, data})
    t.append(char(b));
  return t;
}

// Byte 2 is the level that Reply() looks at to tell a request from a release. The code follows
// high byte first: 1000 is 0x03E8 and gives 06 12 05 00 03 E8.
QByteArray ManualAccessTelegram(quint16 code) {
  QByteArray t = QByteArray::fromHex("06120500");
  t.append(char(code >> 8));
  t.append(char(code & 0xFF));
  return t;
}

QByteArray ManualReleaseTelegram() { return QByteArray::fromHex("061200000000"); }

// The role indices are looked up once here, and Reply() compares against them to decide which
// chain a reply belongs to.
TManualOperation::TManualOperation(TInfoWindowCore& core, IManualControls& controls, TSetup setup, QObject* parent)
    : QObject(parent), m_core(core), m_controls(controls), m_setup(std::move(setup)) {
  const TInfoWindowConfig& c = core.Config();
  m_manual = c.RoleIndex(QLatin1String(inforole::Manual));
  m_access = c.RoleIndex(QLatin1String(inforole::ManualAccess));
  m_p40 = c.RoleIndex(QLatin1String(inforole::PollP40));
  m_closeTimer.setSingleShot(true);
  connect(&m_closeTimer, &QTimer::timeout, this, &TManualOperation::finishClose);
}

void TManualOperation::send(quint8 request, quint8 data, int delayMs, bool withdrawFirst) {
  if (withdrawFirst) m_core.Withdraw(m_manual);
  // The counter belongs to the window and is reached through a pointer, so Setup.Sequence must be
  // set. It advances even if the telegram is then dropped because the buffer is busy, which leaves
  // a gap in the numbers.
  quint8& sequence = *m_setup.Sequence;
  ++sequence;  // 255 is followed by 0
  TXChgBytes_CCom* b = m_core.Buffer(m_manual);
  // A telegram on its way is not changed under the protocol; the handler's request is then dropped.
  if (!b || b->State == xsBusy) return;
  m_core.SetTelegram(m_manual, ManualTelegram(m_setup.DeviceCode, m_setup.Client(), sequence, request, data),
                     ReplyKindAck);
  m_core.StartTransfer(m_manual, delayMs);
}

quint8 TManualOperation::inputs() const {
  if (ownBoxes()) {
    // The setup gives a bit position, not a mask: bit 3 sets 0x08. Positions above 7 would be lost
    // in the cast to one byte.
    quint8 mask = 0;
    for (const auto& [box, bit] : m_setup.SimulationBits)
      if (m_controls.Checked(box)) mask |= quint8(1u << bit);
    return mask;
  }
  // A box ticked in either view counts, and a null name stands for a view without that box. Start
  // and FE ticked give 0x01 | 0x04 = 0x05.
  const auto on = [this](const char* a, const char* b) {
    return (a && m_controls.Checked(OperationText(a))) || (b && m_controls.Checked(OperationText(b)));
  };
  quint8 data = 0;
  if (on("ChkBxStart", "ChkBxHbStart")) data |= 0x01;
  if (on("ChkbxVentilieren", "ChkBxHBVentilieren")) data |= 0x02;
  if (on("ChkBxFE", "ChkBxHBFE")) data |= 0x04;
  if (vtk()) {
    if (on("ChkBxOpen", "ChkBxHBOpen")) data |= 0x40;
    if (on("ChkBxClose", "ChkBxHBClose")) data |= 0x80;
  } else if (m_setup.Gen >= 3) {
    if (on(nullptr, "ChkBxHBOpen")) data |= 0x40;
    if (on(nullptr, "ChkBxHBClose")) data |= 0x80;
    if (on(nullptr, "ChkBxHBSPS")) data |= 0x08;
  }
  return data;
}

void TManualOperation::enableHldButtons(bool on) {
  // Both tags are cleared whether the buttons are being enabled or disabled, so no earlier choice
  // keeps another button locked in ManualControls().
  SimInputsTag = 0;
  OperationSimTag = 0;
  for (const char* b : {"BtnSimInputs", "BtnOperationSim", "BtnRQ20Flap"})
    m_controls.Enable(OperationText(b), on);
}

// ---- activation and deactivation --------------------------------------------------------------------

void TManualOperation::BtnActivateHBClick() {
  if (!vtk()) enableHldButtons(true);
  m_core.StartTransfer(m_p40, 200);
  m_core.Withdraw(m_access);
  m_core.SetTelegram(m_access, ManualAccessTelegram(TAccessKeys::Instance().ManualModeCode()), ReplyKindAck);
  // The access request is started with the shortest delay, 100 ms against 200 ms for On, so that
  // level 5 is asked for before the mode is switched.
  m_core.StartTransfer(m_access, 100);
  send(manualreq::On, 0, 200, false);
  // Set at once, without waiting for the reply, so a close right after the click still sends Off
  // and the release.
  m_held = true;
}

void TManualOperation::BtnDeactivateHBClick() {
  if (!vtk()) enableHldButtons(false);
  QStringList boxes{OperationText("ChkBxHbStart"), OperationText("ChkBxHBVentilieren"),
                    OperationText("ChkBxHBFE")};
  if (vtk() || m_setup.Gen >= 3) boxes << OperationText("ChkBxHBOpen") << OperationText("ChkBxHBClose");
  if (!vtk() && m_setup.Gen >= 3) boxes << OperationText("ChkBxHBSPS");
  for (const QString& box : boxes) m_controls.SetChecked(box, false);
  for (const char* led : {"LEDStart", "LEDVentilieren", "LEDReset"})
    m_controls.SetLedOnColour(OperationText(led), Lime);
  // A waiting keep-alive is withdrawn before Off takes over the buffer. Off is started with 100 ms
  // and the release with 200 ms, so the mode is ended before the access is returned. m_held stays
  // true until Reply() sees Off accepted.
  send(manualreq::Off, 0, 100, true);
  m_core.Withdraw(m_access);
  m_core.SetTelegram(m_access, ManualReleaseTelegram(), ReplyKindAck);
  m_core.StartTransfer(m_access, 200);
  if (vtk()) UpTag = DownTag = BackTag = 0;
}

// ---- the tool bar --------------------------------------------------------------------------------------

void TManualOperation::TbOKClick() {
  const QString function = OperationText("RGrpHBFunktion");
  const int item = m_controls.Selected(function);
  // An enabled function group means the choice is still open. The click then starts the chosen
  // function and disables the group, and later clicks take the path below, within the running
  // function.
  if (m_controls.Enabled(function)) {
    BackTag = 0;
    if (item < 0 || item > 2) return;
    m_controls.Enable(function, false);
    // The P40 poll rests while a function runs; TbBackClick() starts it again.
    m_core.Withdraw(m_p40);
    m_core.Withdraw(m_manual);
    const quint8 requests[3] = {manualreq::NextStep, manualreq::AdjustRQ20, manualreq::Simulate};
    send(requests[item], 0, 100, false);
    QStringList leds{OperationText("LEDStart"), OperationText("LEDVentilieren"), OperationText("LEDReset")};
    if (!vtk()) leds << OperationText("LEDBetriebBrenner");
    for (const QString& led : leds) m_controls.SetLedOnColour(led, item == 2 ? Aqua : Lime);
    m_controls.Enable(OperationText("TbBack"), true);
    if (!vtk()) {
      m_controls.Enable(OperationText("TbUp"), item == 1);
      m_controls.Enable(OperationText("TbDown"), item == 1);
    }
    return;
  }
  // With the next-step function running, each further OK moves the device on by one step.
  if (item == 0) {
    m_core.Withdraw(m_p40);
    m_core.Withdraw(m_manual);
    send(manualreq::NextStep, 0, 100, false);
  } else if (item == 1 && m_controls.Enabled(OperationText("CbBxKlappeJust"))) {
    // Marks that the user is inside a flap adjustment, so the next Back returns to the flap choice
    // and not to the function choice.
    BackTag = 1;
    const int choice = m_controls.Selected(OperationText("CbBxKlappeJust"));
    if (choice < 0 || choice > 3) return;
    m_controls.Enable(OperationText("CbBxKlappeJust"), false);
    m_core.Withdraw(m_manual);
    if (vtk()) UpTag = DownTag = 0;
    if (choice == 3) {
      // "Verfahren": the last telegram again as it was.
      m_core.StartTransfer(m_manual, 300);
      // With the flap available and the operating flag set, these tags make ManualControls()
      // enable both flap buttons. The resent telegram keeps its old sequence number, as send() is
      // not used.
      if (vtk()) UpTag = DownTag = 1;
      return;
    }
    // The order follows the list, not the codes: items 0, 1 and 2 send 10, 12 and 11.
    const quint8 requests[3] = {manualreq::FindOpen, manualreq::FindIgnition, manualreq::FindClosed};
    send(requests[choice], 0, 300, false);
  }
}

void TManualOperation::TbBackClick() {
  if (!vtk()) enableHldButtons(true);
  m_controls.Enable(OperationText("CbBxKlappeJust"), true);
  QStringList boxes{OperationText("ChkBxHbStart"), OperationText("ChkBxHBVentilieren"),
                    OperationText("ChkBxHBFE")};
  if (vtk() || m_setup.Gen >= 3) boxes << OperationText("ChkBxHBOpen") << OperationText("ChkBxHBClose");
  if (!vtk() && m_setup.Gen >= 3) boxes << OperationText("ChkBxHBSPS");
  for (const auto& [box, bit] : m_setup.SimulationBits) boxes << box;
  for (const QString& box : boxes) {
    m_controls.SetChecked(box, false);
    m_controls.Show(box, false);
  }
  m_core.Withdraw(m_manual);
  m_core.StartTransfer(m_p40, 100);
  const QString function = OperationText("RGrpHBFunktion");
  const int item = m_controls.Selected(function);
  // Must be read before the group is enabled again further down, because a disabled group is the
  // sign of a running function.
  const bool running = !m_controls.Enabled(function);
  quint8 request = manualreq::Standby;
  // Leaving a flap adjustment stops the flap. Leaving a simulation sends Off on the HLD 500; once
  // accepted, Reply() treats it like a deactivation, ending the keep-alive chain and clearing
  // m_held. Other cases send Standby.
  if (item == 1 && running && BackTag == 1)
    request = manualreq::FlapStop;
  else if (item == 2 && running)
    request = vtk() ? manualreq::Standby : manualreq::Off;
  // Back works in two stages. After OK on the adjustment and OK on a flap item, the first Back
  // sends FlapStop and leaves the function group disabled; the second sends Standby and opens the
  // function choice again.
  if (BackTag == 1) {
    BackTag = 0;  // back to the choice of the flap adjustment
  } else {
    m_controls.Enable(function, true);
    for (const char* b : {"TbBack", "TbUp", "TbDown"}) m_controls.Enable(OperationText(b), false);
  }
  if (vtk()) UpTag = DownTag = 0;
  send(request, 0, 200, false);
}

void TManualOperation::flapSearch(const QString& button, quint8 request) {
  m_core.Withdraw(m_manual);
  // The click that releases the button ends here, after the waiting manual telegram has been
  // withdrawn.
  if (!m_controls.Pressed(button)) return;
  send(manualreq::FlapStop, 0, 10, true);
  // The device needs a moment between stop and search; the window goes on meanwhile.
  QTimer::singleShot(FlapPauseMs, this, [this, button, request] {
    // Mode and step are read afresh, since the device may have moved on during the pause. A
    // missing function reads as -1, which fails the tests below, so no search is sent.
    const int mode = m_setup.Mode ? m_setup.Mode() : -1;
    const int step = m_setup.Step ? m_setup.Step() : -1;
    const bool adjusting = step >= 10 && step <= 23;
    if (m_closing || m_core.Closing() || mode <= 2 || !adjusting || !m_controls.Pressed(button)) return;
    send(request, 0, 10, true);
    // The button is released once the search is requested, so the next click presses it and can
    // start a new search.
    m_controls.SetPressed(button, false);
  });
}

void TManualOperation::TbUpClick() {
  const int item = m_controls.Selected(OperationText("RGrpHBFunktion"));
  const int choice = m_controls.Selected(OperationText("CbBxKlappeJust"));
  const bool pressed = m_controls.Pressed(OperationText("TbUp"));
  const bool flags = m_setup.FlapAvailable() && (vtk() ? m_setup.OperatingFlag24() : m_setup.OperatingFlag23());
  // Here the button works as a switch: pressed starts the movement, released stops it. This holds
  // in the next-step function with the flap flags set, and in the adjustment with item 3.
  if ((item == 0 && flags) || (item == 1 && choice == 3)) {
    send(pressed ? manualreq::FlapOpen : manualreq::FlapStop, 0, 10, true);
  } else if (item == 1 && choice == 0 && m_setup.Step() == 20) {
    flapSearch(OperationText("TbUp"), manualreq::FindOpen);
  }
}

void TManualOperation::TbDownClick() {
  const int item = m_controls.Selected(OperationText("RGrpHBFunktion"));
  const int choice = m_controls.Selected(OperationText("CbBxKlappeJust"));
  const bool pressed = m_controls.Pressed(OperationText("TbDown"));
  const bool flags = m_setup.FlapAvailable() && (vtk() ? m_setup.OperatingFlag24() : m_setup.OperatingFlag23());
  // Read on every click, unlike in TbUpClick(), so Setup.Step must be set even when the flap is
  // moved directly.
  const int step = m_setup.Step();
  if ((item == 0 && flags) || (item == 1 && choice == 3)) {
    send(pressed ? manualreq::FlapClose : manualreq::FlapStop, 0, 10, true);
  } else if (item == 1 && choice == 2 && (step == 21 || step == 22)) {
    // The closed position may be searched at step 21 or 22, the counterpart of step 20 for the
    // open one.
    flapSearch(OperationText("TbDown"), manualreq::FindClosed);
  }
}

void TManualOperation::tbResetClick() { send(manualreq::Unlock, 0, 100, false); }

void TManualOperation::ChkBxStartClick() {
  if (vtk() && !ownBoxes()) {
    const std::pair<const char*, const char*> pairs[] = {{"ChkBxStart", "ChkBxHbStart"},
                                                         {"ChkbxVentilieren", "ChkBxHBVentilieren"},
                                                         {"ChkBxFE", "ChkBxHBFE"},
                                                         {"ChkBxOpen", "ChkBxHBOpen"},
                                                         {"ChkBxClose", "ChkBxHBClose"}};
    // The view on screen is the source and its hidden twin is overwritten. Without this, unticking
    // a box would have no effect, because inputs() counts a box as set when either twin is ticked.
    const bool picture = m_controls.PictureShown();
    for (const auto& [ledView, pic] : pairs) {
      if (picture)
        m_controls.SetChecked(OperationText(ledView), m_controls.Checked(OperationText(pic)));
      else
        m_controls.SetChecked(OperationText(pic), m_controls.Checked(OperationText(ledView)));
    }
  }
  send(manualreq::Simulate, inputs(), 100, vtk());
}

// ---- the HLD 500's buttons ------------------------------------------------------------------------------

void TManualOperation::BtnStandbyHBClick() {
  enableHldButtons(true);
  send(manualreq::Standby, 0, 100, false);
}

void TManualOperation::BtnSimInputsClick() {
  SimInputsTag = 1;
  QStringList boxes{
      OperationText("ChkBxStart"),   OperationText("ChkbxVentilieren"),   OperationText("ChkBxFE"),
      OperationText("ChkBxHbStart"), OperationText("ChkBxHBVentilieren"), OperationText("ChkBxHBFE")};
  if (m_setup.Gen >= 3)
    boxes << OperationText("ChkBxHBOpen") << OperationText("ChkBxHBClose") << OperationText("ChkBxHBSPS");
  for (const QString& box : boxes) m_controls.Show(box, true);
  m_controls.Enable(OperationText("BtnOperationSim"), false);
  m_controls.Enable(OperationText("BtnRQ20Flap"), false);
  // Simulation starts with data 0, so no input is set until a box is clicked and ChkBxStartClick()
  // sends the real mask.
  send(manualreq::Simulate, 0, 100, false);
}

void TManualOperation::BtnOperationSimClick() {
  OperationSimTag = 1;
  m_controls.Enable(OperationText("BtnSimInputs"), false);
  m_controls.Enable(OperationText("BtnRQ20Flap"), false);
  send(manualreq::NextStep, 0, 100, false);
}

// Sends no telegram; it just locks the two other functions until enableHldButtons(true) frees
// them.
void TManualOperation::BtnRQ20FlapClick() {
  m_controls.Enable(OperationText("BtnSimInputs"), false);
  m_controls.Enable(OperationText("BtnOperationSim"), false);
}

void TManualOperation::BtnSendHandTel1Click() {
  const int item = m_controls.Selected(OperationText("CbBxHandTel1"));
  // The item's index is the request code itself: item 2 sends request 2, and no selection sends
  // 0xFF.
  send(item < 0 ? 0xFF : quint8(item), 0, 100, false);
}

void TManualOperation::Button1Click() {
  const int item = m_controls.Selected(OperationText("CbBxHandTel2"));
  send(item < 0 ? 0xFF : quint8(item), 0, 100, false);
}

// ---- replies ----------------------------------------------------------------------------------------------

bool TManualOperation::Reply(int role, TXChgBytes_CCom& b) {
  if (role == m_manual) {
    const bool refused = RefusedReply(b);
    const QByteArray r = b.Request;
    // Request 1 with data 0 ends the chain, known by the telegram itself (the client byte may have changed).
    const bool off = At(r, 1) == 0x8A && At(r, 2) == 0x80 && At(r, 3) == 0x02 && At(r, 8) == manualreq::Off &&
                     At(r, 9) == 0;
    // A refused Off counts as answered too, so closing does not wait longer for a device that
    // declines.
    if (off) m_offAnswered = true;
    if (off && !refused) {
      m_core.Withdraw(m_manual);
      m_held = false;
      if (m_closing && m_releaseAnswered) finishClose();
      return true;
    }
    if (refused) m_core.Withdraw(m_manual);
    if (m_closing && m_offAnswered && m_releaseAnswered) return finishClose(), true;
    // The keep-alive reuses bytes 0 to 6 of the answered telegram and its data byte. After request
    // 13 with data 0x05 and sequence 41, it sends sequence 42, request 0 and data 0x05, so the
    // simulated inputs are carried on.
    quint8& sequence = *m_setup.Sequence;
    ++sequence;
    QByteArray next = r.left(7);
    next.append(char(sequence));
    next.append(char(manualreq::Nothing));
    next.append(char(At(r, 9)));
    m_core.SetTelegram(m_manual, next, ReplyKindAck);
    m_core.StartTransfer(m_manual, KeepAliveMs);
    return true;
  }
  if (role == m_access) {
    // Request and release share one buffer, so the level in the sent telegram tells which of them
    // was answered.
    const bool level5 = At(b.Request, 2) == 5;
    if (!RefusedReply(b)) {
      if (level5) {
        // The buffer still holds the level 5 telegram, so starting it again is enough to renew.
        m_core.StartTransfer(m_access, RenewalMs);
      } else {
        m_releaseAnswered = true;
        if (m_closing && m_offAnswered) finishClose();
      }
    } else if (level5) {
      // After a refused request no renewal is started, so the access chain ends with this message.
      if (m_core.View()) m_core.View()->Message(OperationText("No Access for Manual-mode!"));
    } else {
      m_core.Withdraw(m_access);
      // A refused release is also an answer; closing goes on once Off has been answered as well.
      m_releaseAnswered = true;
      if (m_closing && m_offAnswered) finishClose();
    }
    return true;
  }
  return false;
}

// ---- closing -----------------------------------------------------------------------------------------------

bool TManualOperation::BeginClose(std::function<void()> closeNow) {
  // finishClose() empties m_closeNow, so a second call returns true while the device is awaited
  // and false once the close is under way.
  if (m_closing) return bool(m_closeNow);  // still waiting for the device, or done and closing now
  if (!m_held || !m_core.ProtocolReady() || m_core.Closing()) return false;
  m_closing = true;
  // Cleared before the deactivation, so answers from an earlier one cannot end this wait too soon.
  m_offAnswered = m_releaseAnswered = false;
  m_closeNow = std::move(closeNow);
  BtnDeactivateHBClick();
  m_closeTimer.start(CloseWaitMs);
  return true;
}

// Reached from the timer or from Reply(), whichever comes first. The empty m_closeNow makes a
// later call do nothing, so the window is called back once.
void TManualOperation::finishClose() {
  m_closeTimer.stop();
  if (!m_closeNow) return;
  // Not from inside the reply handler: closing frees the core that is handling it.
  QTimer::singleShot(0, this, [close = std::move(m_closeNow)] { close(); });
  // A moved-from std::function has an unspecified value, so it is emptied explicitly for the tests
  // here and in BeginClose().
  m_closeNow = nullptr;
}
