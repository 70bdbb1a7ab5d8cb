#include "shell/pindlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "bus/busprot.h"
#include "bus/chipcomchain.h"
#include "bus/chipcomservices.h"
#include "core/blockconfirm.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/windowhandles.h"
#include "shell/accessleveldlg.h"

namespace {

constexpr quint16 PinNumber = 3154;           // the PIN, unsigned 16 bits
constexpr quint16 ConfirmationNumber = 3153;  // the check cell of block 3, which holds the PIN
constexpr quint8 ParameterBlock = 3;          // the data block that holds the PIN
constexpr int EepromWaitMs = 10000;           // a queued EEPROM write that takes longer has failed

struct TPinText {
  const char* Key;
  const char* English;
};
const TPinText PinTexts[] = {
    {"strcDifferentPasswords", "Different PINs!"},
    {"strcProtectionActivated", "Protection activated"},
    {"strcCurrentPasswordInvalid", "Current PIN not valid!"},
    {"strcPasswordCRCInvalid", "PIN-CRC in VTK invalid!"},
    {"strcDeviceHasNoPassword", "Device has no PIN!"},
    {"strcNoDeviceSelected", "No device selected!"},
};

quint16 WordAt(const QByteArray& t, int i) {
  return i + 1 < t.size() ? quint16(quint8(t[i]) << 8 | quint8(t[i + 1])) : 0;
}
// A K6_WRITE of one number, number.
bool IsWriteOf(const QByteArray& request, quint16 number) {
  return CComService(request) == K6_WRITE + 1 && WordAt(request, 2) == number;
}
// A block service of code (start or poll).
bool IsBlockService(const QByteArray& request, quint16 code) {
  return CComService(request) == K8_SERVICE && WordAt(request, 2) == code;
}

QString Digits(const QString& text) {
  QString d;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && d.size() < 4) d += c;
  return d;
}

quint8 Bcd(int twoDigits) { return quint8((twoDigits / 10) << 4 | (twoDigits % 10)); }

}  // namespace

QByteArray encodePinCell(int pin) {
  pin = qBound(0, pin, 9999);
  quint8 cell[6];
  cell[0] = Bcd(pin % 100);
  cell[1] = Bcd(pin / 100);
  cell[2] = quint8(BlockChecksum(cell, 2, 0, 2, false));
  cell[3] = cell[0];
  cell[4] = cell[1];
  cell[5] = cell[2];
  return QByteArray(reinterpret_cast<const char*>(cell), 6);
}

// ---------------------------------------------------------------------------
// PinChangeSession

PinChangeSession::PinChangeSession(const QString& dialogName, QObject* parent)
    : QObject(parent), m_dialogName(dialogName) {
  m_chain = new TCComChain(this, true, this);
  connect(m_chain, &TCComChain::Ended, this, &PinChangeSession::onChainEnded);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { UpdateStrings(); });
}

PinChangeSession::~PinChangeSession() {
  // Freed without a close (its dialog went): the same clean-up, no signals.
  if (m_open && !m_closed) {
    QSignalBlocker quiet(this);
    release();
  }
}

TXChgBytes_CCom* PinChangeSession::Buffer() const { return m_chain->Buffer(); }

QByteArray PinChangeSession::HeldTelegram() const { return m_telegram.left(m_telegram.size() - 1); }

void PinChangeSession::release() {
  m_closed = true;
  m_chain->Abort();
  if (CComWindowHandle == this) CComWindowHandle = m_savedHandle;
}

void PinChangeSession::UpdateStrings() {
  for (const TPinText& t : PinTexts) {
    const QString key = QString::fromLatin1(t.Key);
    const QString english = QString::fromUtf8(t.English);
    m_texts.insert(key, DialogText(m_dialogName, key, english, english));
  }
  m_texts.insert(
      QStringLiteral("strcErrorDuringTranslation"),
      LangText(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!")));
}

void PinChangeSession::Open() {
  if (m_open || m_closed) return;
  UpdateStrings();
  m_open = true;
  m_savedHandle = CComWindowHandle;
  CComWindowHandle = this;
  m_telegram = FirstTelegram();
  m_replyKind = ReplyKindAck;
}

void PinChangeSession::Close() {
  if (!m_open || m_closed) return;
  release();
  emit BusyChanged(false);
  emit Finished();
}

void PinChangeSession::SetNewPin(const QString& text) { m_newText = Digits(text); }
void PinChangeSession::SetConfirmPin(const QString& text) { m_confirmText = Digits(text); }

void PinChangeSession::ClickOkCC() {
  if (!m_open || m_closed) return;
  if (m_newText.isEmpty() || m_confirmText.isEmpty()) {
    ShowMessage(Text(QStringLiteral("strcCurrentPasswordInvalid")));
    return;
  }
  if (m_newText != m_confirmText) {
    ShowMessage(Text(QStringLiteral("strcDifferentPasswords")));
    return;
  }
  if (m_chain->Running()) return;  // the sequence runs already
  m_pin = m_newText.toInt();
  if (!ChipComProtocolOpen()) {
    ShowMessage(LangText(QStringLiteral("IDS_4"), QStringLiteral("No communication to device!")));
    return;
  }
  Next(m_telegram, m_replyKind, 10);
}

bool PinChangeSession::Next(const QByteArray& telegram, int replyKind, int delayMs) {
  m_telegram = telegram;
  m_replyKind = replyKind;
  if (m_closed) return false;
  const bool queued =
      m_chain->Send(telegram, replyKind, delayMs,
                    [this](const QByteArray& request, const QByteArray& reply) { OnReply(request, reply); });
  if (queued) emit BusyChanged(true);
  return queued;
}

bool PinChangeSession::Poll(const QByteArray& telegram, int replyKind, int delayMs) {
  m_telegram = telegram;
  m_replyKind = replyKind;
  if (m_closed) return false;
  return m_chain->Poll(
      telegram, replyKind, delayMs,
      [this](const QByteArray& request, const QByteArray& reply) { OnReply(request, reply); });
}

void PinChangeSession::RequestAccess() { m_chain->RequestAccess(); }

void PinChangeSession::FailStep() { m_chain->Fail(ErrorText()); }

void PinChangeSession::onChainEnded(const TCComChainResult& result) {
  emit BusyChanged(false);
  if (m_closed) return;
  if (result.Error == TCComChainError::None || result.Error == TCComChainError::Aborted) return;
  if (result.Error == TCComChainError::AccessDenied) {
    // The grant runs the sequence again: from its start when programming mode
    // had to be switched off on the way out.
    if (result.OffNeeded) {
      m_telegram = FirstTelegram();
      m_replyKind = ReplyKindAck;
    }
    return;
  }
  QPointer<PinChangeSession> self(this);
  if (CComIsProgMode(result.Request, false)) {
    // Programming mode off itself went wrong.
    ShowMessage(QStringLiteral("Programming-Mode OFF Error!"));
    if (self) Close();
    return;
  }
  ShowMessage(result.Error == TCComChainError::Stopped ? result.Text : ErrorText());
  if (!self || m_closed || !result.OffNeeded) return;
  if (!result.OffAcked) ShowMessage(QStringLiteral("Programming-Mode OFF Error!"));
  if (self) Close();
}

void PinChangeSession::ProgrammingModeOff(int delayMs) { Next(CComProgMode(false), ReplyKindAck, delayMs); }

void PinChangeSession::ProgrammingModeOffReply(const QByteArray& reply) {
  emit BusyChanged(false);
  QPointer<PinChangeSession> self(this);
  if (ParseCComReply(reply).Kind != TCComReply::Ack)
    ShowMessage(QStringLiteral("Programming-Mode OFF Error!"));
  else
    ShowMessage(Text(QStringLiteral("strcProtectionActivated")));
  if (self) Close();
}

void PinChangeSession::WritePin(int delayMs) {
  const TCComInfoValue pin[] = {{PinNumber, quint16(m_pin)}};
  Next(CComWrite(pin), ReplyKindAck, delayMs);
}

void PinChangeSession::WriteConfirmation(quint16 value, int delayMs) {
  const TCComInfoValue cell[] = {{ConfirmationNumber, value}};
  Next(CComWrite(cell), ReplyKindAck, delayMs);
}

bool PinChangeSession::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    if (m_closed) return true;
    if (m->Msg == WM_ACCESS_RESULT && m->WParam == 1) ClickOkCC();
    return true;
  }
  return QObject::event(e);
}

// ---------------------------------------------------------------------------
// PinQuvellSession

PinQuvellSession::PinQuvellSession(QObject* parent)
    : PinChangeSession(QStringLiteral("frmPinQuvell"), parent) {}

QByteArray PinQuvellSession::FirstTelegram() const { return CComGetMode(); }

QString PinQuvellSession::ErrorText() const { return Text(QStringLiteral("strcErrorDuringTranslation")); }

void PinQuvellSession::OnReply(const QByteArray& request, const QByteArray& reply) {
  if (CComService(request) == K2_1_GET_MODE) {
    const TCComParsed<TCComMode> mode = ParseGetModeReply(reply);
    if (!mode.Ok()) {
      FailStep();
    } else if (mode.Value.Level < 10) {
      RequestAccess();
    } else if (mode.Value.ProgrammingMode) {
      Chain()->SetProgrammingOn(true);
      WritePin(100);
    } else {
      Next(CComProgMode(true), ReplyKindAck, 100);
    }
  } else if (CComIsProgMode(request, true)) {
    if (ParseCComReply(reply).Kind != TCComReply::Ack)
      RequestAccess();
    else
      WritePin(2);
  } else if (CComIsProgMode(request, false)) {
    ProgrammingModeOffReply(reply);
  } else if (IsWriteOf(request, PinNumber)) {
    Next(CComBlockService(CComBlockChecksum, ParameterBlock, false), ReplyKindData, 2);
  } else if (IsBlockService(request, CComBlockChecksum)) {
    const TCComParsed<TCComBlockState> state = ParseBlockServiceReply(reply, CComBlockChecksum);
    if (state.Fault == TCComFault::Short)
      Chain()->Fail(QStringLiteral("Ungültige Slaveantwort auf Request 06 84 80 04 03 01"));
    else if (!state.Ok())
      FailStep();
    else if (state.Value.Busy)
      Poll(CComBlockService(CComBlockChecksum, ParameterBlock, true), ReplyKindPoll, 100);
    else
      WriteConfirmation(CComBlockCheckValue(state.Value, false), 10);
  } else if (IsWriteOf(request, ConfirmationNumber)) {
    Next(CComBlockService(CComBlockCopy, ParameterBlock, false), ReplyKindAck, 10);
  } else if (IsBlockService(request, CComBlockCopy)) {
    const TCComParsed<TCComBlockState> state = ParseBlockServiceReply(reply, CComBlockCopy);
    if (!state.Ok())
      FailStep();
    else if (state.Value.Busy)
      Poll(CComBlockService(CComBlockCopy, ParameterBlock, true), ReplyKindPoll, 500);
    else
      ProgrammingModeOff(10);
  }
}

// ---------------------------------------------------------------------------
// VTKPasswordSession

VTKPasswordSession::VTKPasswordSession(QObject* parent)
    : PinChangeSession(QStringLiteral("frmVTKPassword"), parent) {}

bool VTKPasswordSession::ShowsOkCC() {
  return ActiveProtocol && ActiveProtocol->Name.toUpper() == QLatin1String("CCOM");
}

QByteArray VTKPasswordSession::FirstTelegram() const { return CComProgMode(true); }

QString VTKPasswordSession::ErrorText() const { return QStringLiteral("Error during transfer!"); }

void VTKPasswordSession::OnReply(const QByteArray& request, const QByteArray& reply) {
  if (CComIsProgMode(request, true)) {
    if (ParseCComReply(reply).Kind != TCComReply::Ack)
      RequestAccess();
    else
      WritePin(2);
  } else if (CComIsProgMode(request, false)) {
    ProgrammingModeOffReply(reply);
  } else if (IsWriteOf(request, PinNumber)) {
    Next(CComK8(K8_SERVICE_82, CComParameterChecksum, QByteArray(2, '\0')), ReplyKindData, 2);
  } else if (CComService(request) == K8_SERVICE_82) {
    const TCComParsed<quint16> checksum = ParseK8Result(reply);
    if (!checksum.Ok())
      FailStep();
    else
      WriteConfirmation(BlockConfirmValue(checksum.Value), 2);  // the width follows from the value
  } else if (IsWriteOf(request, ConfirmationNumber)) {
    // Programming mode off answers with a single acknowledge.
    ProgrammingModeOff(2);
  }
}

bool VTKPasswordSession::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    if (m_eeprom && m->LObject.data() == m_eeprom.get()) {
      if (m->Msg == WM_XCHG_DONE) m_eepromResult = 1;
      if (m->Msg == WM_XCHG_FAILED) m_eepromResult = -1;
      return true;
    }
    return PinChangeSession::event(m);
  }
  return PinChangeSession::event(e);
}

int VTKPasswordSession::readByte(quint16 addr) {
  if (!ActiveProtocol || !CurrentBusDevice) return -1;
  m_eeprom = std::make_unique<TXChgBytes>(this);
  m_eeprom->Wnd = this;
  m_eeprom->Add(xcReadEeprom, addr, 0, CurrentBusDevice->BusAddr);
  m_eeprom->SetRange(0, 0);
  const qint32 v = ActiveProtocol->TelXchg(xcReadEeprom, addr, m_eeprom.get(), 0);
  return v < 0 || v > 0xFF ? -1 : int(v);
}

bool VTKPasswordSession::writeCell(quint16 addr, const QByteArray& cell) {
  if (!ActiveProtocol || !CurrentBusDevice) return false;
  QPointer<VTKPasswordSession> self(this);
  if (ActiveProtocol->Name.toUpper() == QLatin1String("EBUS")) {
    // The eBUS blocking exchange only reads: the six bytes travel as one
    // queued buffer of writes and the result is waited for.
    m_eeprom = std::make_unique<TXChgBytes>(this);
    m_eeprom->Wnd = this;
    for (int i = 0; i < cell.size(); ++i)
      m_eeprom->Add(xcWriteEeprom, quint16(addr + i), quint8(cell[i]), CurrentBusDevice->BusAddr);
    m_eeprom->SetRange(0, 0);
    m_eepromResult = 0;
    if (!m_eeprom->Schedule(0) || !ActiveProtocol->Send(m_eeprom.get())) return false;
    QEventLoop loop;
    QTimer poll;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!self || m_eepromResult != 0) loop.quit();
    });
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.start(EepromWaitMs);
    loop.exec();
    if (!self) return false;
    if (m_eepromResult == 0 && ActiveProtocol) {
      m_eeprom->Cancel();
      ActiveProtocol->RemoveService(m_eeprom.get());
    }
    return m_eepromResult == 1;
  }
  for (int i = 0; i < cell.size(); ++i) {
    const quint16 a = quint16(addr + i);
    m_eeprom = std::make_unique<TXChgBytes>(this);
    m_eeprom->Wnd = this;
    m_eeprom->Add(xcWriteEeprom, a, quint8(cell[i]), CurrentBusDevice->BusAddr);
    m_eeprom->SetRange(0, 0);
    const qint32 v = ActiveProtocol->TelXchg(xcWriteEeprom, a, m_eeprom.get(), quint8(cell[i]));
    if (!self || !ActiveProtocol) return false;
    if (v < 0) return false;
  }
  return true;
}

bool VTKPasswordSession::ClickOk() {
  if (!IsOpen() || Closed()) return false;
  if (!CurrentBusDevice) {
    ShowMessage(Text(QStringLiteral("strcNoDeviceSelected")));
    return false;
  }
  const quint16 a = CurrentBusDevice->ConstList.Find(QStringLiteral("EEA_Password"));
  if (a == 0) {
    ShowMessage(Text(QStringLiteral("strcDeviceHasNoPassword")));
    return false;
  }
  if (NewPinText().isEmpty() || ConfirmPinText().isEmpty()) {
    ShowMessage(Text(QStringLiteral("strcCurrentPasswordInvalid")));
    return false;
  }
  if (NewPinText() != ConfirmPinText()) {
    ShowMessage(Text(QStringLiteral("strcDifferentPasswords")));
    return false;
  }
  if (!ActiveProtocol || !ActiveProtocol->IsOpen()) {
    ShowMessage(LangText(QStringLiteral("IDS_4"), QStringLiteral("No communication to device!")));
    return false;
  }
  QPointer<VTKPasswordSession> self(this);
  // The stored cell: a bad checksum is reported, the change goes on.
  quint8 stored[3];
  for (int i = 0; i < 3; ++i) {
    const int v = readByte(quint16(a + i));
    if (!self) return false;
    stored[i] = v < 0 ? 0xFF : quint8(v);
  }
  if (BlockChecksum(stored, 3, 0, 2, false) != stored[2]) {
    ShowMessage(Text(QStringLiteral("strcPasswordCRCInvalid")));
    if (!self || Closed()) return false;
  }
  const QByteArray cell = encodePinCell(NewPinText().toInt());
  bool ok = writeCell(a, cell);
  if (!self) return false;
  // Read back: the change counts only when the device holds the new cell.
  for (int i = 0; ok && i < cell.size(); ++i) {
    const int v = readByte(quint16(a + i));
    if (!self) return false;
    ok = v == quint8(cell[i]);
  }
  if (!ok) {
    ShowMessage(ErrorText());
    return false;
  }
  ShowMessage(Text(QStringLiteral("strcProtectionActivated")));
  if (self) Close();
  return true;
}

// ---------------------------------------------------------------------------
// Dialogs

TPinDialogBase::TPinDialogBase(PinChangeSession* session, const QString& caption, QWidget* parent)
    : QDialog(parent), m_session(session) {
  session->setParent(this);
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("PIN ändern"), this);
  group->setObjectName(QStringLiteral("GrpBxChangePE"));
  auto* grid = new QGridLayout(group);
  EdtPWNew = new QLineEdit(group);
  EdtPWNew2 = new QLineEdit(group);
  for (QLineEdit* e : {EdtPWNew, EdtPWNew2}) {
    e->setMaxLength(4);
    e->setEchoMode(QLineEdit::Password);
    e->installEventFilter(this);
  }
  EdtPWNew->setObjectName(QStringLiteral("EdtPWNew"));
  EdtPWNew2->setObjectName(QStringLiteral("EdtPWNew2"));
  grid->addWidget(new QLabel(QStringLiteral("Neue PIN"), group), 0, 0);
  grid->addWidget(EdtPWNew, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("PIN Bestätigung"), group), 1, 0);
  grid->addWidget(EdtPWNew2, 1, 1);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout();
  BtnOKCC = new QPushButton(QStringLiteral("&OK"), this);
  BtnOKCC->setObjectName(QStringLiteral("BtnOKCC"));
  btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  buttons->addWidget(BtnOKCC);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(EdtPWNew, &QLineEdit::textChanged, session, &PinChangeSession::SetNewPin);
  connect(EdtPWNew2, &QLineEdit::textChanged, session, &PinChangeSession::SetConfirmPin);
  connect(BtnOKCC, &QPushButton::clicked, session, &PinChangeSession::ClickOkCC);
  connect(btnCancel, &QPushButton::clicked, session, &PinChangeSession::Close);
  connect(session, &PinChangeSession::Finished, this, &QDialog::accept);
  connect(session, &PinChangeSession::BusyChanged, this, [this](bool busy) {
    if (busy)
      setCursor(Qt::WaitCursor);
    else
      unsetCursor();
  });
  session->Open();
}

bool TPinDialogBase::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == EdtPWNew || watched == EdtPWNew2) && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) {
      m_session->Close();
      return true;
    }
    const QString text = k->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !PinKeyAccepted(text.at(0))) return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TPinDialogBase::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    m_session->Close();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TPinDialogBase::closeEvent(QCloseEvent* e) {
  m_session->Close();
  QDialog::closeEvent(e);
}

TfrmPinQuvell::TfrmPinQuvell(QWidget* parent)
    : TPinDialogBase(new PinQuvellSession(), QStringLiteral("PIN"), parent) {
  setObjectName(QStringLiteral("frmPinQuvell"));
}

TfrmVTKPassword::TfrmVTKPassword(QWidget* parent)
    : TPinDialogBase(new VTKPasswordSession(), QStringLiteral("PIN VTK"), parent) {
  setObjectName(QStringLiteral("frmVTKPassword"));
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  layout()->addWidget(btnOK);
  auto* s = static_cast<VTKPasswordSession*>(m_session);
  connect(btnOK, &QPushButton::clicked, s, [s] { s->ClickOk(); });
  const bool cc = VTKPasswordSession::ShowsOkCC();
  btnOK->setVisible(!cc);
  BtnOKCC->setVisible(cc);
}
