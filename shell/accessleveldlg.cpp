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
#include "bus/chipcomservices.h"
#include "core/accesscodes.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"

namespace {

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
struct TAccessText {
  const char* Key;
  const char* English;
  const char* German;
};
const TAccessText AccessTexts[] = {
    {"strcDifferentPasswords", "Different passwords!", "Different passwords!"},
    {"strcProtectionActivated", "Protection activated", "Protection activated"},
    {"strcCurrentPasswordInvalid", "Current password not valid!", "Das eingegebene Password ist ungültig!"},
    {"strcPasswordCRCInvalid", "Password-CRC invalid!", "Password-CRC invalid!"},
    {"strcDeviceHasNoPassword", "Device has no password!", "Device has no password!"},
    {"strcNoDeviceSelected", "No device selected!", "No device selected!"},
};

}  // namespace

QString DialogText(const QString& dialog, const QString& key, const QString& english, const QString& german) {
  const QString own = TLangTexts::Instance().Language() == LangGerman ? german : english;
  return LangText(dialog + QLatin1Char('.') + key, own);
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
  m_chain = new TCComChain(this, false, this);
  connect(m_chain, &TCComChain::Ended, this, &AccessLevelSession::onEnded);
  UpdateStrings();
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { UpdateStrings(); });
}

AccessLevelSession::~AccessLevelSession() { m_chain->disconnect(this); }

void AccessLevelSession::UpdateStrings() {
  for (const TAccessText& t : AccessTexts)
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
  send(CComGetMode(), ReplyKindData, 100, Pending::Query);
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

void AccessLevelSession::send(const QByteArray& telegram, int replyKind, int delayMs, Pending pending) {
  // A telegram that cannot be queued ends the chain at once (onEnded).
  m_pending = pending;
  m_chain->Send(telegram, replyKind, delayMs,
                [this](const QByteArray&, const QByteArray& reply) { onReply(reply); });
}

void AccessLevelSession::ClickOk() {
  if (!OkEnabled()) return;
  const quint8 level = LevelByte(m_item);
  quint16 code = 0;
  int replyKind = ReplyKindAck;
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
    replyKind = ReplyKindData;  // the device answers with a challenge
  }
  m_requestLevel = level;
  send(CComRequestAccess(level, code), replyKind, 2, Pending::Request);
  emit Changed();
}

void AccessLevelSession::Close() {
  if (m_closed) return;
  m_closed = true;
  m_pending = Pending::None;
  m_chain->Abort();
  emit Changed();
  emit Finished(m_granted);
}

void AccessLevelSession::grant() {
  m_granted = true;
  emit Granted();
}

void AccessLevelSession::failed() {
  m_pending = Pending::None;
  emit Changed();
  ShowMessage(QStringLiteral("Not OK"));
}

void AccessLevelSession::onEnded(const TCComChainResult& result) {
  if (m_closed || result.Ok() || result.Error == TCComChainError::Aborted) return;
  const Pending pending = m_pending;
  m_pending = Pending::None;
  if (pending == Pending::None) return;
  // Without a link the level query goes unsent, quietly: item 0 stays.
  if (pending == Pending::Query && result.Error == TCComChainError::Refused) {
    emit Changed();
    return;
  }
  failed();
}

void AccessLevelSession::onReply(const QByteArray& reply) {
  if (m_closed) return;
  const TCComReply r = ParseCComReply(reply);
  const Pending pending = m_pending;
  m_pending = Pending::None;
  switch (pending) {
    case Pending::None:
      return;
    case Pending::Query: {
      const TCComParsed<TCComMode> mode = ParseGetModeReply(reply);
      m_item = mode.Ok() ? ItemOfLevel(mode.Value.Level) : 0;
      emit Changed();
      return;
    }
    case Pending::Request:
      if (r.Kind == TCComReply::Nak) {
        ShowMessage(QStringLiteral("PIN not OK"));
        Close();
      } else if (r.Kind == TCComReply::Ack) {
        grant();
        Close();
      } else if (const TCComParsed<quint16> challenge = ParseChallengeReply(reply); !challenge.Ok()) {
        // No challenge in it: a failed exchange, the user may choose again.
        failed();
      } else {
        const quint16 answer = AccessResponse(challenge.Value, m_requestLevel);
        send(CComAccessResponse(answer), ReplyKindAck, 2, Pending::Challenge);
      }
      return;
    case Pending::Challenge:
      if (r.Kind == TCComReply::Ack) {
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
