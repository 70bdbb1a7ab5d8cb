#pragma once
// The two PIN-change dialogs.
//
// TfrmVTKPassword changes the PIN of the VTK 300M, MRQ 7xx and MRZ: over
// RAdi2 or eBUS by writing the six-byte PIN cell into the device EEPROM
// (btnOK), over ChipCom by writing the PIN info number and confirming the
// block checksum (BtnOKCC). TfrmPinQuvell changes the PIN of the HLD 500 and
// VTK 570 over ChipCom, checking the device's access level first.
//
// The sequences live in widget-free sessions that run them as a telegram
// chain (bus/chipcomchain.h). While a session is open it is CComWindowHandle,
// so the result of an access request its chain makes (WM_ACCESS_REQUEST sent
// to MainWindowHandle, the session as the requester) comes back to it as
// WM_ACCESS_RESULT; a grant sends the telegram the buffer holds again (the
// sequence's first one when programming mode had to be switched off).

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/xchgbyte.h"

class QLineEdit;
class TCComChain;
struct TCComChainResult;
class QPushButton;

// The six EEPROM bytes of a PIN (0..9999): the lower two digits as BCD, the
// upper two as BCD, the checksum of those two bytes, then a copy of the three.
QByteArray encodePinCell(int pin);

class PinChangeSession : public QObject {
  Q_OBJECT
 public:
  ~PinChangeSession() override;

  // FormCreate: takes CComWindowHandle over and prepares the first telegram
  // (nothing is sent yet).
  void Open();
  // FormClose: the chain is aborted (programming mode off when it was on),
  // CComWindowHandle restored. Once.
  void Close();
  bool IsOpen() const { return m_open; }
  bool Closed() const { return m_closed; }

  // The edits; characters other than digits are dropped, at most 4 kept.
  void SetNewPin(const QString& text);
  void SetConfirmPin(const QString& text);
  QString NewPinText() const { return m_newText; }
  QString ConfirmPinText() const { return m_confirmText; }
  int NewPin() const { return m_pin; }

  // BtnOKCC: checks the edits and sends the telegram the buffer holds.
  void ClickOkCC();

  QString Text(const QString& key) const { return m_texts.value(key); }
  void UpdateStrings();
  TXChgBytes_CCom* Buffer() const;
  TCComChain* Chain() const { return m_chain; }
  // The telegram the buffer holds, without its CRC.
  QByteArray HeldTelegram() const;

 signals:
  void Finished();
  // A telegram was queued (true) or the sequence rests (false): busy cursor.
  void BusyChanged(bool busy);

 protected:
  PinChangeSession(const QString& dialogName, QObject* parent);
  bool event(QEvent* e) override;

  // The sequence's first telegram (complete, CRC included).
  virtual QByteArray FirstTelegram() const = 0;
  // The reply to request as the buffer holds it (see bus/chipcomservices.h).
  virtual void OnReply(const QByteArray& request, const QByteArray& reply) = 0;
  // The text shown when a step fails.
  virtual QString ErrorText() const = 0;

  // Queues telegram delayMs ahead as the chain's next step; false when it
  // could not be queued (the chain has ended: programming mode off when it
  // was on, then the error).
  bool Next(const QByteArray& telegram, int replyKind, int delayMs);
  // The same as a poll of a service that answered "busy" (bounded by the chain).
  bool Poll(const QByteArray& telegram, int replyKind, int delayMs);
  // The device's level does not do: WM_ACCESS_REQUEST to the main window,
  // this session asking (programming mode off first when it was on).
  void RequestAccess();
  // The step failed: programming mode off when it was on, then the error.
  void FailStep();
  void ProgrammingModeOff(int delayMs);
  // The reply to programming mode off.
  void ProgrammingModeOffReply(const QByteArray& reply);
  void WritePin(int delayMs);
  // The block's check value (BlockConfirmValue) into its check cell.
  void WriteConfirmation(quint16 value, int delayMs);

 private:
  void onChainEnded(const TCComChainResult& result);
  void release();

  QString m_dialogName;
  QHash<QString, QString> m_texts;
  TCComChain* m_chain = nullptr;
  QByteArray m_telegram;
  int m_replyKind = -1;
  QPointer<QObject> m_savedHandle;
  QString m_newText;
  QString m_confirmText;
  int m_pin = 0;
  bool m_open = false;
  bool m_closed = false;
};

class PinQuvellSession : public PinChangeSession {
  Q_OBJECT
 public:
  explicit PinQuvellSession(QObject* parent = nullptr);

 protected:
  QByteArray FirstTelegram() const override;
  void OnReply(const QByteArray& request, const QByteArray& reply) override;
  QString ErrorText() const override;
};

class VTKPasswordSession : public PinChangeSession {
  Q_OBJECT
 public:
  explicit VTKPasswordSession(QObject* parent = nullptr);

  // True when the info-number path (BtnOKCC) is shown: the active protocol is ChipCom.
  static bool ShowsOkCC();
  // btnOK: the EEPROM path over RAdi2 or eBUS. Blocks (pumping messages)
  // until done; true when the new cell was written and read back.
  bool ClickOk();

 protected:
  QByteArray FirstTelegram() const override;
  void OnReply(const QByteArray& request, const QByteArray& reply) override;
  QString ErrorText() const override;
  bool event(QEvent* e) override;

 private:
  int readByte(quint16 addr);
  bool writeCell(quint16 addr, const QByteArray& cell);

  std::unique_ptr<TXChgBytes> m_eeprom;  // reads and the queued eBUS write
  int m_eepromResult = 0;                // 0 running, 1 done, -1 failed
};

// The thin dialogs around the sessions. They take the session over (as its
// child) and open it; the session's close closes the dialog.
class TPinDialogBase : public QDialog {
  Q_OBJECT
 public:
  PinChangeSession* Session() const { return m_session; }
  QLineEdit* EdtPWNew = nullptr;
  QLineEdit* EdtPWNew2 = nullptr;
  QPushButton* BtnOKCC = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  TPinDialogBase(PinChangeSession* session, const QString& caption, QWidget* parent);
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  PinChangeSession* m_session;
};

class TfrmPinQuvell : public TPinDialogBase {
  Q_OBJECT
 public:
  explicit TfrmPinQuvell(QWidget* parent = nullptr);
};

class TfrmVTKPassword : public TPinDialogBase {
  Q_OBJECT
 public:
  explicit TfrmVTKPassword(QWidget* parent = nullptr);
  QPushButton* btnOK = nullptr;
};
