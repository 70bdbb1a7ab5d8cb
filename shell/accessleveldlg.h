#pragma once
// The device access-level dialog and the PIN entry dialog.
//
// AccessLevelSession is everything the access-level dialog does, without
// widgets: it asks the device for its level, builds the level request from
// the chosen item, answers a challenge and reports the outcome. Its telegrams
// run as a chain (bus/chipcomchain.h) that never asks for access itself.
// TfrmAccessLevelVTK is the thin dialog around it. The outcome is not sent
// by the session: Granted() fires at the grant (inside the reply handling)
// and Closed() once at the close; the access road (shell/accessroad.h)
// turns them into WM_ACCESS_RESULT for the windows that asked.
//
// PinEntrySession / TfrmAccessLevel: the PIN entry mode a device window uses
// to ask the user for a four-digit PIN that it checks itself.

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "bus/chipcomchain.h"
#include "core/xchgbyte.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBusProtocol;

// A dialog text: the language table's entry "<dialog>.<key>" when it has one,
// else the dialog's own text (German for the German language, else English).
QString DialogText(const QString& dialog, const QString& key, const QString& english, const QString& german);

// True for the characters a PIN edit takes: the digits and backspace.
bool PinKeyAccepted(QChar c);

class AccessLevelSession : public QObject {
  Q_OBJECT
 public:
  static constexpr int ItemCount = 7;
  // The level byte of item 0..6 (0x00 0x05 0x0A 0x14 0x28 0x64 0xFF).
  static quint8 LevelByte(int item);
  // The item showing level (unknown levels: item 0).
  static int ItemOfLevel(int level);
  // The caption of item.
  static QString ItemCaption(int item);

  // formName and typeName are those of the device table's first entry.
  AccessLevelSession(const QString& formName, const QString& typeName, QObject* parent = nullptr);
  ~AccessLevelSession() override;

  // Opening: texts, enabled items, and the level query 100 ms ahead.
  void Start();

  bool ItemEnabled(int item) const;
  bool PinGroupVisible() const { return !m_jnp; }
  int SelectedItem() const { return m_item; }
  void SelectItem(int item);
  QString PinText() const { return m_pin; }
  // The PIN edit's text; characters other than digits are dropped, at most 4 kept.
  void SetPinText(const QString& text);
  // OK may be clicked: an open ChipCom protocol and no request in flight.
  bool OkEnabled() const;
  bool Closed() const { return m_closed; }
  bool IsGranted() const { return m_granted; }
  // The six texts (UpdateStrings); shown: only CurrentPasswordInvalid.
  QString Text(const QString& key) const;
  void UpdateStrings();

  // btnOK: sends the chosen item's request.
  void ClickOk();
  // btnCancel, Escape, the window's close box: closes as not granted unless
  // granted already. Closes once.
  void Close();

  TXChgBytes_CCom* Buffer() const { return m_chain->Buffer(); }

 signals:
  // The device granted the level; emitted inside the reply handling, before the close.
  void Granted();
  // Emitted once when the dialog closes.
  void Finished(bool granted);
  // Selection, enabled state or OK changed: the dialog refreshes.
  void Changed();
  // The PIN is not a number: the dialog puts the focus on the PIN edit.
  void PinFocusWanted();

 private:
  enum class Pending { None, Query, Request, Challenge };
  void onReply(const QByteArray& reply);
  void onEnded(const TCComChainResult& result);
  void failed();
  void send(const QByteArray& telegram, int replyKind, int delayMs, Pending pending);
  void grant();

  QString m_formName;
  QString m_typeName;
  bool m_jnp = false;         // type "JNP": the PIN group is hidden
  bool m_fixedCodes = false;  // type "JNP", " " or "": fixed level codes
  int m_item = 0;
  QString m_pin;
  bool m_granted = false;
  bool m_closed = false;
  bool m_started = false;
  Pending m_pending = Pending::None;
  quint8 m_requestLevel = 0;
  QHash<QString, QString> m_texts;
  TCComChain* m_chain = nullptr;
};

class TfrmAccessLevelVTK : public QDialog {
  Q_OBJECT
 public:
  // The dialog takes session over (as its child); the opener starts the session.
  explicit TfrmAccessLevelVTK(AccessLevelSession* session, QWidget* parent = nullptr);
  AccessLevelSession* Session() const { return m_session; }

  QGroupBox* GrpBxPin = nullptr;
  QLineEdit* EdtPW = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QRadioButton* Items[AccessLevelSession::ItemCount] = {};

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void refresh();
  AccessLevelSession* m_session;
  QButtonGroup* m_group = nullptr;
};

// The PIN entry mode without widgets.
class PinEntrySession {
 public:
  static QString NoPin() { return QStringLiteral("****"); }
  // SetPinEntryMode: the result becomes "****".
  void SetPinEntryMode() {
    m_pinText = NoPin();
    m_entryMode = true;
  }
  bool EntryMode() const { return m_entryMode; }
  // The result: "****" or the four digits of the accepted entry.
  QString PinText() const { return m_pinText; }
  // BtnPWVTKOK with the edit's text: true when accepted (the dialog closes);
  // false: beep, the edit is emptied, the dialog stays and PinText is unchanged.
  bool Confirm(const QString& text);
  // btnCancel: the result becomes "****".
  void Cancel() { m_pinText = NoPin(); }

 private:
  QString m_pinText = NoPin();
  bool m_entryMode = false;
};

class TfrmAccessLevel : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAccessLevel(QWidget* parent = nullptr);
  void SetPinEntryMode();
  QString PinText() const { return m_session.PinText(); }
  PinEntrySession& Session() { return m_session; }

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EdtPassword = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* BtnPWVTKOK = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void pinOk();
  PinEntrySession m_session;
};
