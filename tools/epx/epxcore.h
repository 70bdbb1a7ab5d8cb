#pragma once
// The EEPROM image file tool without widgets: it reads a range of a device's
// EEPROM byte by byte into an image text (each byte named by the firmware
// symbols), writes an edited image text back, builds KPX texts and transfers
// them (the test-bench block's checksum checked in the device first and
// rewritten when asked), loads and saves both as text files, and switches a
// ChipCom device's programming mode.
//
// Every transfer is an items job of the tool's engine. A telegram the device
// refuses asks for access; the access outcome asks whether to go on, which
// starts the transfer again from its first item. A failed item asks
// "Error during data transfer!" with Retry, which sends the items from the
// failed one on again, and Cancel. The texts are checked whole before
// anything is sent; the device's bytes a KPX transfer needs are read into a
// buffer of the core's own, and an unanswered byte ends the transfer with
// nothing written.
//
// The window shows Lines(), passes the user's edits in with SetLines before
// every action, and follows Changed, LinesReset and LineAdded.
// Everything runs in the user-interface thread.

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "bus/ccomjob.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "tools/epx/epxrules.h"

class IAccessRequests;
class TBusDevice;
class TToolCore;

class TEpxCore : public QObject {
  Q_OBJECT
 public:
  // The delay of a write's items and of the programming-mode telegram (ms); tests may shorten them.
  static inline int WriteDelayMs = 300;
  static inline int ProgModeDelayMs = 100;

  // requester: the window that asks for access and gets WM_ACCESS_RESULT; access may be null.
  TEpxCore(TToolCore& tool, QObject* requester, IAccessRequests* access, QObject* parent = nullptr);
  ~TEpxCore() override;

  // Opening for the entry named name on device (null: no symbol file). False
  // when the window must close (the message shown): no description and not a JNP device.
  bool Open(const QString& name, std::shared_ptr<TBusDevice> device);

  void SetLines(const QStringList& lines) { m_lines = lines; }
  const QStringList& Lines() const { return m_lines; }

  void Read();
  // An EPX write, or the KPX transfer when the caption names a KPX file.
  void Write();
  void CreateKpx();
  bool Load();
  bool Save();
  void Cancel();
  void ProgMode(bool on);
  // WM_ACCESS_RESULT.
  void AccessResult(bool granted);
  // The window closes: nothing more is sent.
  void Close();

  // What the window shows.
  const QString& Caption() const { return m_caption; }
  const QString& RangeText() const { return m_range; }
  const std::array<QString, EpxCrcRowCount>& CrcRows() const { return m_crc; }
  bool Busy() const { return m_busy; }
  bool KpxMode() const { return m_kpx; }
  bool CancelEnabled() const { return m_cancelEnabled; }
  bool WriteEnabled() const { return m_writeEnabled; }
  bool SaveEnabled() const { return m_saveEnabled; }
  int Progress() const { return m_progress; }
  int ProgressMax() const { return m_progressMax; }
  // The items of the running (or last) transfer, and the index the current send started from (tests).
  const QList<TComposedItem>& Items() const { return m_items; }
  int SentFrom() const { return m_offset; }
  TCComJob* ProgModeJob() const { return m_prog.get(); }

  TEpxTexts Texts() const;
  // A text of the window's language table ("frmEPXFile." + key).
  static QString Text(const char* key, const char* german);

 signals:
  void Changed();
  void LinesReset();
  void LineAdded(const QString& line);
  // A transfer ended (ok: all items answered).
  void TransferEnded(bool ok);

 protected:
  // The engine's messages seen first: a telegram the device refused (inverted checksum) asks for access.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  enum class TStage { Idle, Read, Write, KpxDevice, KpxWrite };
  // The range question (caption, the range text as default): the range, or
  // nullopt when cancelled or refused (its message shown).
  std::optional<std::pair<int, int>> askRange(const QString& caption);
  // True, with the offline text shown, when no protocol exists.
  bool refuseOffline();
  void setLines(const QStringList& lines);
  void dropStatusLine();
  void restoreMemo();
  void showFailedWrite();
  bool send(TStage stage, const QList<TComposedItem>& items, int delayMs);
  void transferKpx();
  void onValue(int page, char cmd, int address, quint8 value);
  void onEnded(int page, TEepromJob job, bool ok);
  void onFailed(int failedItem);
  void finish();
  void onProgMode(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);
  void askAccess();
  TBusDevice* device() const;

  TToolCore& m_tool;
  QPointer<QObject> m_requester;
  IAccessRequests* m_access = nullptr;
  std::unique_ptr<TCComJob> m_prog;
  int m_page = -1;
  QStringList m_lines;
  QStringList m_backup;
  bool m_hasBackup = false;
  QString m_caption;
  QString m_range;
  std::array<QString, EpxCrcRowCount> m_crc;
  bool m_busy = false;
  bool m_kpx = false;
  bool m_cancelEnabled = false;
  bool m_writeEnabled = false;
  bool m_saveEnabled = true;
  bool m_closed = false;
  int m_progress = 0;
  int m_progressMax = 0;
  QElapsedTimer m_start;
  TStage m_stage = TStage::Idle;
  QList<TComposedItem> m_items;
  int m_offset = 0;
  int m_answered = 0;
  TKpxPlan m_plan;
  std::array<quint8, EpxImageSize> m_device{};  // the device's bytes a KPX transfer read
};
