#include "shell/accessleveldlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "core/accesscodes.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"

namespace {

constexpr quint8 Ack = 0x81;
constexpr quint8 Nak = 0x82;

const char* const DialogName = "frmAccessLevelVTK";

struct TItem {
  quint8 Level;
  const char* Caption;
};
constexpr TItem Levels[AccessLevelSession::ItemCount] = {
    {0x00, "User"},         {0x05, "Handbetrieb"}, {0x0A, "Service (Password)"}, {0x14, "Service (Level 20)"},
    {0x28, "Service K\" "}, {0x64, "Production"},  {0xFF, "Developement"},
};

// The dialog's six texts: key, English, German.
struct TText {
  const char* Key;
  const char* English;
  const char* German;
};
const TText Texts[] = {
    {"strcDifferentPasswords", "Different passwords!", "Different passwords!"},
    {"strcProtectionActivated", "Protection activated", "Protection activated"},
    {"strcCurrentPasswordInvalid", "Current password not valid!", "Das eingegebene Password ist ungültig!"},
    {"strcPasswordCRCInvalid", "Password-CRC invalid!", "Password-CRC invalid!"},
    {"strcDeviceHasNoPassword", "Device has no password!", "Device has no password!"},
    {"strcNoDeviceSelected", "No device selected!", "No device selected!"},
};

QByteArray Telegram(std::initializer_list<int> bytes) {
  QByteArray t;
  for (int b : bytes) t.append(char(quint8(b)));
  return t;
}

}  // namespace

bool ChipComProtocolOpen() {
  return ActiveProtocol && ActiveProtocol->Name.toUpper() == QLatin1String("CCOM") &&
         ActiveProtocol->IsOpen();
}

bool SendChipComTelegram(TXChgBytes_CCom* buffer, QByteArray telegram, int replyKind, int delayMs) {
  if (!buffer || !ChipComProtocolOpen()) return false;
  ChipComAppendCrc(ActiveProtocol, telegram);
  buffer->Request = telegram;
  buffer->ReplyKind = replyKind;
  buffer->Reply.clear();
  buffer->SetRange(0, 0);
  if (!buffer->Schedule(delayMs)) return false;
  return ActiveProtocol->Send(buffer);
}

QString DialogText(const QString& dialog, const QString& key, const QString& english, const QString& german) {
  const QString own = TLangTexts::Instance().Language() == LangGerman ? german : english;
  return LangText(dialog + QLatin1Char('.') + key, own);
}

QByteArray ReplyBody(const QByteArray& reply) {
  if (reply.size() > 1 && quint8(reply[0]) + 1 == reply.size()) return reply.left(reply.size() - 1);
  return reply;
}

bool PinKeyAccepted(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QChar(8); }

// ---------------------------------------------------------------------------
// AccessLevelSession

quint8 AccessLevelSession::LevelByte(int item) {
  return item >= 0 && item < ItemCount ? Levels[item].Level : 0;
}

int AccessLevelSession::ItemOfLevel(int level) {
  for (int i = 1; i < ItemCount; ++i)
    if (Levels[i].Level == level) return i;
  return 0;
}

QString AccessLevelSession::ItemCaption(int item) {
  return item >= 0 && item < ItemCount ? QString::fromUtf8(Levels[item].Caption) : QString();
}

AccessLevelSession::AccessLevelSession(const QString& formName, const QString& typeName, QObject* parent)
    : QObject(parent), m_formName(formName), m_typeName(typeName) {
  m_jnp = typeName == QLatin1String("JNP");
  m_fixedCodes = m_jnp || typeName == QLatin1String(" ") || typeName.isEmpty();
  m_buffer = std::make_unique<TXChgBytes_CCom>(this);
  m_buffer->InitRaw(this);
  UpdateStrings();
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { UpdateStrings(); });
}

AccessLevelSession::~AccessLevelSession() {
  m_buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(m_buffer.get());
}

void AccessLevelSession::UpdateStrings() {
  for (const TText& t : Texts)
    m_texts.insert(QString::fromLatin1(t.Key),
                   DialogText(QString::fromLatin1(DialogName), QString::fromLatin1(t.Key),
                              QString::fromUtf8(t.English), QString::fromUtf8(t.German)));
  emit Changed();
}

QString AccessLevelSession::Text(const QString& key) const { return m_texts.value(key); }

void AccessLevelSession::Start() {
  if (m_started || m_closed) return;
  m_started = true;
  m_granted = false;
  m_item = 0;
  // Without an open ChipCom protocol nothing is sent: item 0 stays, OK stays off.
  send(Telegram({0x02, 0x11}), 9, 100, Pending::Query);
  emit Changed();
}

bool AccessLevelSession::ItemEnabled(int item) const {
  const bool hld = m_formName.compare(QLatin1String("FRMHLD500"), Qt::CaseInsensitive) == 0;
  const bool jnp = m_formName.compare(QLatin1String("FRMJNP121"), Qt::CaseInsensitive) == 0;
  if (item == 1) return hld;
  if (item == 3) return hld || jnp;
  return item >= 0 && item < ItemCount;
}

void AccessLevelSession::SelectItem(int item) {
  if (!ItemEnabled(item) || item == m_item) return;
  m_item = item;
  emit Changed();
}

void AccessLevelSession::SetPinText(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < 4) digits += c;
  m_pin = digits;
}

bool AccessLevelSession::OkEnabled() const {
  return !m_closed && m_pending == Pending::None && ChipComProtocolOpen();
}

bool AccessLevelSession::send(const QByteArray& telegram, int replyKind, int delayMs, Pending pending) {
  if (!SendChipComTelegram(m_buffer.get(), telegram, replyKind, delayMs)) return false;
  m_pending = pending;
  return true;
}

void AccessLevelSession::ClickOk() {
  if (!OkEnabled()) return;
  const quint8 level = LevelByte(m_item);
  quint16 code = 0;
  int replyKind = -1;
  if (m_item == 2 && !m_jnp) {
    bool ok = false;
    const int pin = m_pin.toInt(&ok);
    if (!ok || pin < 0 || pin > 9999) {
      ShowMessage(Text(QStringLiteral("strcCurrentPasswordInvalid")));
      emit PinFocusWanted();
      return;
    }
    code = quint16(pin);
  }
  if (m_item == 1 || (m_item == 6 && m_fixedCodes)) {
    code = FixedAccessCode(5).value_or(0);
  } else if (m_item >= 2 && m_fixedCodes) {
    code = FixedAccessCode(level).value_or(0);
  } else if (m_item >= 3) {
    replyKind = 9;  // the device answers with a challenge
  }
  m_requestLevel = level;
  const QByteArray t = Telegram({0x06, 0x12, level, 0x00, code >> 8, code & 0xFF});
  if (!send(t, replyKind, 2, Pending::Request)) {
    ShowMessage(QStringLiteral("Not OK"));
    return;
  }
  emit Changed();
}

void AccessLevelSession::Close() {
  if (m_closed) return;
  m_closed = true;
  m_pending = Pending::None;
  m_buffer->Cancel();
  if (ActiveProtocol) ActiveProtocol->RemoveService(m_buffer.get());
  emit Changed();
  emit Finished(m_granted);
}

void AccessLevelSession::grant() {
  m_granted = true;
  emit Granted();
}

bool AccessLevelSession::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    if (m->LObject.data() != m_buffer.get() || m_closed) return true;
    if (m->Msg == WM_XCHG_DONE)
      onDone();
    else if (m->Msg == WM_XCHG_FAILED)
      onFailed();
    return true;
  }
  return QObject::event(e);
}

void AccessLevelSession::failed() {
  m_pending = Pending::None;
  emit Changed();
  ShowMessage(QStringLiteral("Not OK"));
}

void AccessLevelSession::onFailed() {
  if (m_pending == Pending::None) return;
  failed();
}

void AccessLevelSession::onDone() {
  const QByteArray r = ReplyBody(m_buffer->Reply);
  const Pending pending = m_pending;
  m_pending = Pending::None;
  switch (pending) {
    case Pending::None:
      return;
    case Pending::Query:
      m_item = r.size() >= 3 ? ItemOfLevel(quint8(r[2])) : 0;
      emit Changed();
      return;
    case Pending::Request:
      if (r.size() == 1 && quint8(r[0]) == Nak) {
        ShowMessage(QStringLiteral("PIN not OK"));
        Close();
      } else if (r.size() == 1 && quint8(r[0]) == Ack) {
        grant();
        Close();
      } else if (r.size() < 3) {
        // No challenge in it: a failed exchange, the user may choose again.
        failed();
      } else {
        const quint16 challenge = quint16(quint8(r[1]) << 8 | quint8(r[2]));
        const quint16 answer = AccessResponse(challenge, m_requestLevel);
        if (!send(Telegram({0x04, 0x13, answer >> 8, answer & 0xFF}), -1, 2, Pending::Challenge)) failed();
      }
      return;
    case Pending::Challenge:
      if (!r.isEmpty() && quint8(r[0]) == Ack) {
        ShowMessage(QStringLiteral("OK"));
        if (m_closed) return;
        grant();
      } else {
        ShowMessage(QStringLiteral("Calculated PW not OK"));
      }
      Close();
      return;
  }
}

// ---------------------------------------------------------------------------
// TfrmAccessLevelVTK

TfrmAccessLevelVTK::TfrmAccessLevelVTK(AccessLevelSession* session, QWidget* parent)
    : QDialog(parent), m_session(session) {
  session->setParent(this);
  setObjectName(QStringLiteral("frmAccessLevelVTK"));
  setWindowTitle(QStringLiteral("AccessLevel VTK/MRQ"));
  auto* layout = new QVBoxLayout(this);
  auto* levels = new QGroupBox(QStringLiteral("AccessLevel VTK/MRQ"), this);
  levels->setObjectName(QStringLiteral("RGrpLevel"));
  auto* levelLayout = new QVBoxLayout(levels);
  m_group = new QButtonGroup(this);
  for (int i = 0; i < AccessLevelSession::ItemCount; ++i) {
    Items[i] = new QRadioButton(AccessLevelSession::ItemCaption(i), levels);
    m_group->addButton(Items[i], i);
    levelLayout->addWidget(Items[i]);
  }
  layout->addWidget(levels);
  GrpBxPin = new QGroupBox(QStringLiteral("PIN eintragen"), this);
  GrpBxPin->setObjectName(QStringLiteral("GrpBxPin"));
  auto* pinLayout = new QHBoxLayout(GrpBxPin);
  pinLayout->addWidget(new QLabel(QStringLiteral("Aktuelle PIN"), GrpBxPin));
  EdtPW = new QLineEdit(GrpBxPin);
  EdtPW->setObjectName(QStringLiteral("EdtPW"));
  EdtPW->setMaxLength(4);
  EdtPW->setEchoMode(QLineEdit::Password);
  EdtPW->installEventFilter(this);
  pinLayout->addWidget(EdtPW);
  layout->addWidget(GrpBxPin);
  auto* buttons = new QHBoxLayout();
  btnOK = new QPushButton(QStringLiteral("&OK"), this);
  btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(m_group, &QButtonGroup::idClicked, session, &AccessLevelSession::SelectItem);
  connect(EdtPW, &QLineEdit::textEdited, session, &AccessLevelSession::SetPinText);
  connect(btnOK, &QPushButton::clicked, session, &AccessLevelSession::ClickOk);
  connect(btnCancel, &QPushButton::clicked, session, &AccessLevelSession::Close);
  connect(session, &AccessLevelSession::Changed, this, &TfrmAccessLevelVTK::refresh);
  connect(session, &AccessLevelSession::PinFocusWanted, this, [this] { EdtPW->setFocus(); });
  connect(session, &AccessLevelSession::Finished, this,
          [this](bool granted) { done(granted ? Accepted : Rejected); });
  refresh();
}

void TfrmAccessLevelVTK::refresh() {
  for (int i = 0; i < AccessLevelSession::ItemCount; ++i) Items[i]->setEnabled(m_session->ItemEnabled(i));
  Items[m_session->SelectedItem()]->setChecked(true);
  GrpBxPin->setVisible(m_session->PinGroupVisible());
  btnOK->setEnabled(m_session->OkEnabled());
}

void TfrmAccessLevelVTK::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    m_session->Close();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TfrmAccessLevelVTK::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EdtPW && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) {
      m_session->Close();
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (btnOK->isEnabled()) btnOK->click();
      return true;
    }
    const QString text = k->text();
    if (!text.isEmpty() && !PinKeyAccepted(text.at(0)) && k->key() != Qt::Key_Backspace) return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TfrmAccessLevelVTK::closeEvent(QCloseEvent* e) {
  m_session->Close();
  QDialog::closeEvent(e);
}

// ---------------------------------------------------------------------------
// PIN entry mode

bool PinEntrySession::Confirm(const QString& text) {
  QString candidate = text.size() < 4 ? NoPin() : text;
  for (QChar c : candidate)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  m_pinText = candidate;
  return true;
}

TfrmAccessLevel::TfrmAccessLevel(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAccessLevel"));
  setWindowTitle(QStringLiteral("Access Level"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  Label1 = new QLabel(QStringLiteral("Password:"), this);
  Label2 = new QLabel(QStringLiteral("PIN eingeben:"), this);
  Label2->hide();
  EdtPassword = new QLineEdit(this);
  EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
  EdtPassword->setEchoMode(QLineEdit::Password);
  EdtPassword->installEventFilter(this);
  row->addWidget(Label1);
  row->addWidget(Label2);
  row->addWidget(EdtPassword);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout();
  btnOk = new QPushButton(QStringLiteral("&OK"), this);
  BtnPWVTKOK = new QPushButton(QStringLiteral("&OK"), this);
  BtnPWVTKOK->hide();
  btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  buttons->addWidget(btnOk);
  buttons->addWidget(BtnPWVTKOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnPWVTKOK, &QPushButton::clicked, this, &TfrmAccessLevel::pinOk);
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    m_session.Cancel();
    reject();
  });
}

void TfrmAccessLevel::SetPinEntryMode() {
  m_session.SetPinEntryMode();
  setWindowTitle(QStringLiteral("PIN VTK"));
  Label1->hide();
  Label2->show();
  btnOk->hide();
  BtnPWVTKOK->show();
  EdtPassword->setMaxLength(4);
  EdtPassword->setFixedWidth(50);
  resize(260, height());
}

void TfrmAccessLevel::pinOk() {
  if (m_session.Confirm(EdtPassword->text())) {
    accept();
    return;
  }
  QApplication::beep();
  EdtPassword->clear();
}

bool TfrmAccessLevel::eventFilter(QObject* watched, QEvent* e) {
  if (watched == EdtPassword && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Escape) {
      reject();  // the result stays as it is
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      (BtnPWVTKOK->isVisible() || m_session.EntryMode() ? BtnPWVTKOK : btnOk)->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}
