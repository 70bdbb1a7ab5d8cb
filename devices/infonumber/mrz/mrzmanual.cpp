/*
 * Runs manual mode over two transfer buffers: one polls the state and the minutes left, the other
 * carries on, off and output telegrams one at a time. The constructor hooks into the window core's
 * done and failed callbacks and into the image callback of the process page, so each image can
 * restart the state poll. Clicks build a telegram and pass it to send; whatever finds the buffer
 * busy is kept and goes out from manualFree. State answers and accepted on or off requests both
 * end in ShowManualOutputs, which shows or hides the boxes.
 */
#include "devices/infonumber/mrz/mrzmanual.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <utility>

#include "core/chipcomcodes.h"
#include "core/langtexts.h"
#include "core/widgets/led.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/processpage.h"
#include "devices/infonumber/mrz/mrzfamily.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 kManualCode = 0x515B;
constexpr quint16 kOutputsCode = 0x5164;
// A minutes-left value that is shown as the "unlimited" text instead of a number.
constexpr quint16 kUnlimited = 0xFFFE;
// The answer of the device that took manual mode on or off.
const QByteArray kTaken = QByteArray::fromHex("030000");

// The first byte is the length of the whole telegram, itself included: four header bytes plus the
// data. The two data bytes of an off request give 06, the six of an output telegram give 0A. The
// code follows high byte first.
QByteArray K8(quint16 code, const QByteArray& data) {
  QByteArray t;
  t.append(char(4 + data.size()));
  t.append(char(K8_COMMAND));
  t.append(char(code >> 8));
  t.append(char(code & 0xFF));
  t.append(data);
  return t;
}

// Visible for the window's model: the unit-9 boxes on an MRZ 700, the second stage on an MRZ 710.
bool BoxOfModel(const QString& box, const TMrzModel& m) {
  // The model only decides visibility. A box hidden here keeps its place in the list, so the bits
  // of the other boxes are the same on both models.
  if (box.startsWith(u"ChkMRQ9_"_s)) return m.Is700;
  if (box.endsWith(u"_Th2"_s)) return m.Is710;
  return true;
}

}  // namespace

// A check box counts as an output only when its layout line has exactly one field, the LED name.
// The order of the lines becomes the bit order of the telegram, so moving, adding or removing such
// a line shifts the outputs of the boxes after it.
QList<TMrzOutputBox> MrzOutputBoxes(const TPageLayout& layout) {
  QList<TMrzOutputBox> boxes;
  for (const TLayoutLine& l : layout.Lines)
    if (l.Kind == QLatin1String("checkbox") && l.Fields.size() == 1) boxes.append({l.Control, l.Fields.first()});
  return boxes;
}

// Box 9 sets bit 1 of byte 1, which is 0x02 in the second byte. Boxes past the 32nd are ignored
// because the four bytes have no room for them.
std::array<quint8, 4> MrzOutputBytes(const QList<TMrzOutputBox>& boxes,
                                     const std::function<bool(const QString& box)>& ticked) {
  std::array<quint8, 4> out{};
  for (qsizetype i = 0; i < boxes.size() && i < 32; ++i)
    if (ticked(boxes[i].Box)) out[i / 8] |= quint8(1u << (i % 8));
  return out;
}

// The remaining time is shown as an upper bound, so r = 4 reads "< 5 min" and r = 0 reads "< 1
// min". The text is built for state 0 too, but RestVisible is false then.
TMrzManualState MrzManualStateOf(quint16 s, quint16 r, const QString& unlimited) {
  TMrzManualState v;
  v.State = s == 1 || s == 2 ? s : 0;
  v.ShowOutputs = v.State == 2;
  v.ManualButton = v.State != 1;
  v.RestVisible = v.State != 0;
  v.RestText = r == kUnlimited ? unlimited : u"< %1 min"_s.arg(int(r) + 1);
  return v;
}

// Byte 0 is skipped. Bytes 1 to 4 of 00 02 00 04 give state 2 and 4 minutes left.
std::optional<std::pair<quint16, quint16>> MrzManualStateReply(const QByteArray& reply) {
  if (reply.size() < 5 || (reply.size() == 1 && quint8(reply[0]) == CCOM_NACK)) return std::nullopt;
  const auto word = [&reply](int i) { return quint16(quint8(reply[i]) << 8 | quint8(reply[i + 1])); };
  return std::pair{word(1), word(3)};
}

QByteArray MrzManualOnTelegram(int minutes) { return K8(kManualCode, QByteArray::fromHex("01") + char(minutes)); }
QByteArray MrzManualOffTelegram() { return K8(kManualCode, QByteArray::fromHex("0000")); }
QByteArray MrzOutputsTelegram(const std::array<quint8, 4>& b) {
  QByteArray data = QByteArray::fromHex("0201");
  for (quint8 byte : b) data.append(char(byte));
  return K8(kOutputsCode, data);
}

TMrzManualMode::TMrzManualMode(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  QStringList errors;  // the window reports them when it builds its controls
  m_boxes = MrzOutputBoxes(LoadedOnce<TPageLayout>(form.Model(), &errors));
  TInfoWindowCore& core = form.Core();
  m_stateRole = core.Config().RoleIndex(QLatin1String(mrz::ManualStateRole));
  m_manualRole = core.Config().RoleIndex(QLatin1String(inforole::Manual));
  // The core has one callback of each kind, so the handler installed before is kept and called for
  // the roles that are not handled here. Without that, its owner would get no more answers or
  // failures.
  const auto previousDone = core.RoleDone;
  core.RoleDone = [this, previousDone](int role, TXChgBytes_CCom& buffer) {
    if (role == m_stateRole) return stateReply(buffer);
    if (role == m_manualRole) return manualReply(buffer);
    if (previousDone) previousDone(role, buffer);
  };
  const auto previousFailed = core.RoleFailed;
  core.RoleFailed = [this, previousFailed](int role, TInfoEvent event) {
    // A failed exchange changes nothing; the state poll resumes with the next image.
    if (role == m_manualRole) return manualFree();
    if (role == m_stateRole) return;
    if (previousFailed) previousFailed(role, event);
  };
  const auto previousImage = form.Process().ImageShown;
  form.Process().ImageShown = [this, previousImage](const TProcessImage& image) {
    if (previousImage) previousImage(image);
    TXChgBytes_CCom* state = m_form.Core().Buffer(m_stateRole);
    // Started only from idle, so a stream of images cannot keep pushing back a request that is
    // already queued.
    if (m_form.FirmwareGen >= 1 && state && state->State == xsIdle)
      m_form.Core().StartTransfer(m_stateRole, ImageDelayMs);
  };
  const auto click = [&form, this](const char* name, void (TMrzManualMode::*handler)()) {
    if (auto* b = qobject_cast<QPushButton*>(form.Control(QLatin1String(name))))
      connect(b, &QPushButton::clicked, this, handler);
  };
  click("BtnActivate", &TMrzManualMode::BtnActivateClick);
  click("BtnDeactivate", &TMrzManualMode::BtnDeactivateClick);
  if (auto* hb = qobject_cast<QPushButton*>(form.Control(u"BtnHB"_s)))
    connect(hb, &QPushButton::clicked, this, [this] {
      if (QWidget* box = m_form.Control(u"GrpBxHB"_s)) m_form.ShowControl(u"GrpBxHB"_s, box->isHidden());
    });
  for (const TMrzOutputBox& box : std::as_const(m_boxes))
    if (auto* check = qobject_cast<QCheckBox*>(form.Control(box.Box)))
      connect(check, &QCheckBox::toggled, this, [this] {
        // ShowManualOutputs unticks boxes in a loop and reports the result itself; reacting to
        // each toggle here would start a telegram from a half-cleared set.
        if (!m_showing) OutputsChanged();
      });
  if (QTabWidget* pages = form.Pages())
    connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
      if (index == 0) PageShown();
    });
  // "ShowRawData": the raw LED groups in place of the picture, and back.
  if (auto* raw = qobject_cast<QCheckBox*>(form.Control(u"chkbxShowRaw"_s))) {
    const auto swap = [this](bool rawView) {
      m_form.ShowControl(u"GrpBxBurner"_s, rawView);
      m_form.ShowControl(u"GrpBxProcess"_s, !rawView);
    };
    connect(raw, &QCheckBox::toggled, this, swap);
    // The toggled signal comes only with a change, so the groups are set once by hand to match the
    // box as it starts.
    swap(raw->isChecked());
  }
  // No time chosen at first: activation then takes the first item.
  if (auto* timeout = qobject_cast<QComboBox*>(form.Control(u"CbbxTimeout"_s))) timeout->setCurrentIndex(-1);
  m_form.ShowControl(u"GrpBxHB"_s, false);
  m_form.ShowControl(u"LblRestHB"_s, false);
  m_form.ShowControl(u"EdtRestHB"_s, false);
  ShowManualOutputs(false);
}

void TMrzManualMode::PageShown() {
  if (!m_form.Online() || m_form.FirmwareGen < 1) return;
  TXChgBytes_CCom* state = m_form.Core().Buffer(m_stateRole);
  if (state && state->State == xsIdle) m_form.Core().StartTransfer(m_stateRole, StatePollMs);
}

QString TMrzManualMode::unlimitedText() const {
  return LangText(u"strcUnlimited"_s, m_form.Language == LangGerman ? u"unbegrenzt"_s : u"unlimited"_s);
}

void TMrzManualMode::stateReply(const TXChgBytes_CCom& buffer) {
  if (const auto sr = MrzManualStateReply(buffer.Reply)) {
    const TMrzManualState v = MrzManualStateOf(sr->first, sr->second, unlimitedText());
    ShowManualOutputs(v.ShowOutputs);
    // Only opens the group. The other states leave it as it is, so a group the user opened with
    // BtnHB stays open while the poll runs.
    if (v.ShowOutputs) m_form.ShowControl(u"GrpBxHB"_s, true);
    m_form.EnableControl(u"BtnHB"_s, v.ManualButton);
    if (auto* rest = qobject_cast<QLineEdit*>(m_form.Control(u"EdtRestHB"_s))) rest->setText(v.RestText);
    m_form.ShowControl(u"EdtRestHB"_s, v.RestVisible);
    m_form.ShowControl(u"LblRestHB"_s, v.RestVisible);
  }
  // Outside the test above, so an answer that could not be read still keeps the poll going. On
  // another page the chain ends here, and PageShown or the next image starts it again.
  if (m_form.ActivePage() == 0) m_form.Core().StartTransfer(m_stateRole, RepeatMs);
}

void TMrzManualMode::BtnActivateClick() {
  if (m_form.Offline()) {
    // Hiding first clears ticks left from an earlier activation. The explicit OutputsChanged then
    // sets the LEDs from the cleared boxes even when no box was ticked and ShowManualOutputs had
    // nothing to report.
    ShowManualOutputs(false);
    OutputsChanged();
    ShowManualOutputs(true);
    return;
  }
  if (m_form.FirmwareGen < 1) return;
  int minutes = 5;
  if (auto* timeout = qobject_cast<QComboBox*>(m_form.Control(u"CbbxTimeout"_s))) {
    if (timeout->currentIndex() < 0 && timeout->count() > 0) timeout->setCurrentIndex(0);
    minutes = timeout->currentText().trimmed().toInt();
  }
  send(TKind::On, MrzManualOnTelegram(minutes));
}

void TMrzManualMode::BtnDeactivateClick() {
  if (m_form.Offline()) return ShowManualOutputs(false);
  if (m_form.FirmwareGen < 1) return;
  send(TKind::Off, MrzManualOffTelegram());
}

void TMrzManualMode::send(TKind kind, const QByteArray& telegram) {
  TInfoWindowCore& core = m_form.Core();
  TXChgBytes_CCom* b = core.Buffer(m_manualRole);
  if (!b) return;
  // A newer on or off replaces one still waiting. Output requests are not stored here, because
  // OutputsChanged tests the buffer itself and sets m_outputsPending.
  if (b->State != xsIdle) {
    // One manual request at a time: the user's last on or off goes once the buffer is free.
    if (kind != TKind::Outputs) m_command = {kind, telegram};
    return;
  }
  core.SetTelegram(m_manualRole, telegram, kind == TKind::Outputs ? ReplyKindAck : ReplyKindData);
  // m_onWire is set only when the transfer was accepted, since manualReply uses it to tell which
  // request an answer belongs to.
  if (core.StartTransfer(m_manualRole, SendDelayMs)) m_onWire = kind;
}

bool TMrzManualMode::boxTicked(const QString& box) const {
  auto* check = qobject_cast<QCheckBox*>(m_form.Control(box));
  return check && check->isChecked();
}

void TMrzManualMode::OutputsChanged() {
  if (m_form.Offline()) {
    for (const TMrzOutputBox& box : std::as_const(m_boxes))
      if (auto* led = qobject_cast<Led*>(m_form.Control(box.Led))) led->SetLit(boxTicked(box.Box));
    return;
  }
  if (!m_form.Online() || m_form.FirmwareGen < 1) return;
  TXChgBytes_CCom* b = m_form.Core().Buffer(m_manualRole);
  if (b && b->State != xsIdle) {
    m_outputsPending = true;  // the latest state goes once the buffer is free
    return;
  }
  sendOutputs();
}

// The ticks are read at the moment of sending, not at the click, so one pending flag is enough for
// any number of changes made while the buffer was busy.
bool TMrzManualMode::sendOutputs() {
  m_outputsPending = false;
  const std::array<quint8, 4> bytes = MrzOutputBytes(m_boxes, [this](const QString& box) { return boxTicked(box); });
  const int before = m_outputsSent;
  send(TKind::Outputs, MrzOutputsTelegram(bytes));
  if (m_onWire == TKind::Outputs) ++m_outputsSent;
  return m_outputsSent > before;
}

void TMrzManualMode::manualReply(const TXChgBytes_CCom& buffer) {
  const TKind kind = m_onWire;
  m_onWire = TKind::None;
  // An answer to an output telegram never switches the boxes, whatever bytes it holds; only an on
  // or off request may do that.
  if ((kind == TKind::On || kind == TKind::Off) && buffer.Reply.contains(kTaken)) {
    ShowManualOutputs(kind == TKind::On);
    m_form.EnableControl(u"BtnHB"_s, kind == TKind::Off);
  }
  manualFree();
}

// Reached after an answer and after a failure alike, so a failed request does not hold up what is
// waiting. The stored command is cleared before it is sent, because send may store it again if the
// buffer is still busy.
void TMrzManualMode::manualFree() {
  m_onWire = TKind::None;
  if (m_command.first != TKind::None) {
    const auto [kind, telegram] = std::exchange(m_command, {TKind::None, QByteArray()});
    return send(kind, telegram);  // the outputs follow when it is answered
  }
  if (m_outputsPending) sendOutputs();
}

// The model is worked out from the caption on each call, so a changed caption takes effect the
// next time the boxes are shown. Showing never changes a tick; hiding clears the boxes of both
// models.
void TMrzManualMode::ShowManualOutputs(bool show) {
  const TMrzModel model = MrzModelOf(m_form.Caption(), m_form.WindowIdent);
  bool changed = false;
  m_showing = true;
  for (const TMrzOutputBox& output : std::as_const(m_boxes)) {
    auto* box = qobject_cast<QCheckBox*>(m_form.Control(output.Box));
    if (!box) continue;
    box->setVisible(show && BoxOfModel(output.Box, model));
    if (!show && box->isChecked()) {
      box->setChecked(false);
      changed = true;
    }
  }
  m_showing = false;
  // Every box that changed counts as a click: the new state goes out once, as one telegram.
  if (changed) OutputsChanged();
}
