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
#include <QTimer>
#include <QVBoxLayout>

#include "bus/busprot.h"
#include "core/blockconfirm.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/windowhandles.h"
#include "shell/accessleveldlg.h"

namespace {

constexpr quint8 Ack = 0x81;
constexpr quint8 Nak = 0x82;
constexpr quint16 PinNumber = 3154;           // the PIN, unsigned 16 bits
constexpr quint16 ConfirmationNumber = 3153;  // the check cell of block 3, which holds the PIN
constexpr int EepromWaitMs = 10000;           // a queued EEPROM write that takes longer has failed

struct TText {
  const char* Key;
  const char* English;
};
const TText Texts[] = {
    {"strcDifferentPasswords", "Different PINs!"},
    {"strcProtectionActivated", "Protection activated"},
    {"strcCurrentPasswordInvalid", "Current PIN not valid!"},
    {"strcPasswordCRCInvalid", "PIN-CRC in VTK invalid!"},
    {"strcDeviceHasNoPassword", "Device has no PIN!"},
    {"strcNoDeviceSelected", "No device selected!"},
};

QByteArray Telegram(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(quint8(b)));
  return t;
}

quint8 At(const QByteArray& t, int i) { return i < t.size() ? quint8(t[i]) : 0; }
quint16 Word(const QByteArray& t, int i) { return quint16(At(t, i) << 8 | At(t, i + 1)); }
bool IsSingle(const QByteArray& r, quint8 b) { return r.size() == 1 && quint8(r[0]) == b; }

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
  m_buffer = std::make_unique<TXChgBytes_CCom>(this);
  m_buffer->InitRaw(this);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { UpdateStrings(); });
}

PinChangeSession::~PinChangeSession() {
  // Freed without a close (its dialog went): the same clean-up, no signals.
  if (m_open && !m_closed) release();
}

void PinChangeSession::release() {
  m_closed = true;
  m_inFlight = false;
  m_buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(m_buffer.get());
  if (CComWindowHandle == this) CComWindowHandle = m_savedHandle;
}

void PinChangeSession::UpdateStrings() {
  for (const TText& t : Texts) {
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
  m_replyKind = -1;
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
  if (m_inFlight) return;  // the sequence runs already
  m_pin = m_newText.toInt();
  m_failed = false;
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
  if (!SendChipComTelegram(m_buffer.get(), telegram, replyKind, delayMs)) {
    m_inFlight = false;
    m_failed = true;
    emit BusyChanged(false);
    ShowMessage(ErrorText());
    // Without a link nothing more can be sent; a device left in programming
    // mode falls back by itself, and the user learns of it here.
    if (m_programmingOn) Close();
    return false;
  }
  m_inFlight = true;
  emit BusyChanged(true);
  return true;
}

void PinChangeSession::RequestAccess() {
  m_inFlight = false;
  emit BusyChanged(false);
  QPointer<PinChangeSession> self(this);
  SendMessage(MainWindowHandle, WM_ACCESS_REQUEST, 0, this);
  // The access dialog ran in between: this session may be closed or gone.
  if (!self) return;
}

void PinChangeSession::ProgrammingModeOff(int delayMs) { Next(Telegram({0x03, 0x10, 0x00}), -1, delayMs); }

void PinChangeSession::ProgrammingModeOffReply(const QByteArray& reply) {
  m_inFlight = false;
  m_programmingOn = false;
  emit BusyChanged(false);
  QPointer<PinChangeSession> self(this);
  // After a failed step the error has been shown: a quiet close, never the
  // success text.
  if (!IsSingle(reply, Ack))
    ShowMessage(QStringLiteral("Programming-Mode OFF Error!"));
  else if (!m_failed)
    ShowMessage(Text(QStringLiteral("strcProtectionActivated")));
  if (self) Close();
}

void PinChangeSession::FailStep() {
  m_failed = true;
  m_inFlight = false;
  emit BusyChanged(false);
  QPointer<PinChangeSession> self(this);
  ShowMessage(ErrorText());
  if (!self || m_closed) return;
  if (m_programmingOn) ProgrammingModeOff(10);
}

void PinChangeSession::WritePin(int delayMs) {
  Next(Telegram({0x06, 0x61, PinNumber >> 8, PinNumber & 0xFF, m_pin >> 8, m_pin & 0xFF}), -1, delayMs);
}

void PinChangeSession::WriteConfirmation(quint16 value, int delayMs) {
  Next(Telegram({0x06, 0x61, ConfirmationNumber >> 8, ConfirmationNumber & 0xFF, value >> 8, value & 0xFF}),
       -1, delayMs);
}

bool PinChangeSession::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    if (m_closed) return true;
    switch (m->Msg) {
      case WM_XCHG_DONE:
        if (m->LObject.data() == m_buffer.get() && m_inFlight) {
          m_inFlight = false;
          OnReply(m_telegram, ReplyBody(m_buffer->Reply));
        }
        break;
      case WM_XCHG_FAILED:
        if (m->LObject.data() == m_buffer.get() && m_inFlight) onFailed();
        break;
      case WM_ACCESS_RESULT:
        if (m->WParam == 1) ClickOkCC();
        break;
      default:
        break;
    }
    return true;
  }
  return QObject::event(e);
}

void PinChangeSession::onFailed() {
  m_inFlight = false;
  // A refused write or a lost exchange: the error, and the device is not
  // left in programming mode.
  if (m_telegram == Telegram({0x03, 0x10, 0x00})) {
    ProgrammingModeOffReply(QByteArray());
    return;
  }
  FailStep();
}

// ---------------------------------------------------------------------------
// PinQuvellSession

PinQuvellSession::PinQuvellSession(QObject* parent)
    : PinChangeSession(QStringLiteral("frmPinQuvell"), parent) {}

QByteArray PinQuvellSession::FirstTelegram() const { return Telegram({0x02, 0x11}); }

QString PinQuvellSession::ErrorText() const { return Text(QStringLiteral("strcErrorDuringTranslation")); }

void PinQuvellSession::OnReply(const QByteArray& request, const QByteArray& r) {
  const quint8 service = At(request, 1);
  if (service == 0x11) {
    if (r.size() < 3) {
      FailStep();
      return;
    }
    const bool programming = At(r, 1) == 0xFF;
    const int level = At(r, 2);
    if (level < 10) {
      RequestAccess();
    } else if (programming) {
      m_programmingOn = true;
      WritePin(100);
    } else {
      Next(Telegram({0x03, 0x10, 0xFF}), -1, 100);
    }
  } else if (service == 0x10 && At(request, 2) == 0xFF) {
    if (!IsSingle(r, Ack)) {
      RequestAccess();
      return;
    }
    m_programmingOn = true;
    WritePin(2);
  } else if (service == 0x10) {
    ProgrammingModeOffReply(r);
  } else if (service == 0x61 && Word(request, 2) == PinNumber) {
    Next(Telegram({0x06, 0x84, 0x80, 0x04, 0x03, 0x00}), 9, 2);
  } else if (service == 0x84 && Word(request, 2) == 0x8004) {
    if (IsSingle(r, Nak)) {
      FailStep();
    } else if (r.size() < 3) {
      m_inFlight = false;
      m_failed = true;
      QPointer<PinQuvellSession> self(this);
      ShowMessage(QStringLiteral("Ungültige Slaveantwort auf Request 06 84 80 04 03 01"));
      if (self && !Closed()) ProgrammingModeOff(10);
    } else if (At(r, 1) == 1) {
      Next(Telegram({0x06, 0x84, 0x80, 0x04, 0x03, 0x01}), 3, 100);
    } else if (At(r, 1) == 0) {
      // Length byte 3: an 8-bit CRC; longer replies carry 16 bits.
      if (At(r, 0) == 3)
        WriteConfirmation(BlockConfirmValue(At(r, 2), TBlockCrcWidth::Bits8), 10);
      else if (r.size() >= 4)
        WriteConfirmation(BlockConfirmValue(Word(r, 2), TBlockCrcWidth::Bits16), 10);
      else
        FailStep();
    } else {
      FailStep();
    }
  } else if (service == 0x61 && Word(request, 2) == ConfirmationNumber) {
    Next(Telegram({0x06, 0x84, 0x80, 0x06, 0x03, 0x00}), -1, 10);
  } else if (service == 0x84 && Word(request, 2) == 0x8006) {
    if (r.size() >= 3 && At(r, 1) == 1)
      Next(Telegram({0x06, 0x84, 0x80, 0x06, 0x03, 0x01}), 3, 500);
    else if (r.size() >= 3 && At(r, 1) == 0)
      ProgrammingModeOff(10);
    else
      FailStep();
  }
}

// ---------------------------------------------------------------------------
// VTKPasswordSession

VTKPasswordSession::VTKPasswordSession(QObject* parent)
    : PinChangeSession(QStringLiteral("frmVTKPassword"), parent) {}

bool VTKPasswordSession::ShowsOkCC() {
  return ActiveProtocol && ActiveProtocol->Name.toUpper() == QLatin1String("CCOM");
}

QByteArray VTKPasswordSession::FirstTelegram() const { return Telegram({0x03, 0x10, 0xFF}); }

QString VTKPasswordSession::ErrorText() const { return QStringLiteral("Error during transfer!"); }

void VTKPasswordSession::OnReply(const QByteArray& request, const QByteArray& r) {
  const quint8 service = At(request, 1);
  if (service == 0x10 && At(request, 2) == 0xFF) {
    if (!IsSingle(r, Ack)) {
      RequestAccess();
      return;
    }
    m_programmingOn = true;
    WritePin(2);
  } else if (service == 0x10) {
    ProgrammingModeOffReply(r);
  } else if (service == 0x61 && Word(request, 2) == PinNumber) {
    Next(Telegram({0x06, 0x82, 0x36, 0x22, 0x00, 0x00}), 9, 2);
  } else if (service == 0x82) {
    if (IsSingle(r, Nak) || r.size() < 3)
      FailStep();
    else
      WriteConfirmation(BlockConfirmValue(Word(r, 1)), 2);  // the width follows from the value
  } else if (service == 0x61 && Word(request, 2) == ConfirmationNumber) {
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
