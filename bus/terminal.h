#pragma once
// The telegram terminal: a child window that shows the traffic of the active
// protocol - the bytes the protocols report with WM_TERMINAL_TX/RX and the
// log lines they write while the terminal logs - sends bytes typed by the
// user (RAdi2), an RAdi2 address byte or a one-item read, writes the traffic
// into rolling log files and decodes the value stream of the valve
// controller for the developer EEPROM editor.
//
// The window is a plain QWidget; the main window wraps it in its MDI area,
// creates it at most once and attaches it to each protocol that opens
// (AttachProtocol). It is the terminal log sink (core/sinks.h) from creation
// until it closes; closing frees it.
//
// Bytes the protocols mark as secret (LParam 1: the PIN cell) show as "**"
// and are never decoded; the log lines arrive masked already. Files hold
// only what the memo shows.
//
// The logic lives in three plain classes that need no window: the line
// model, the stream decoder and the rolling log.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/sinks.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QTimer;
class TBusProtocol;
class TXChgBytes;

// Pairs in one block of the valve controller's value stream; the developer
// EEPROM editor sets it (with StreamWindowHandle, which receives the values).
extern qint32 StreamValueCount;

// ---- the lines the memo shows ---------------------------------------------------

class TTerminalLines {
 public:
  enum : int { dmHex = 0, dmDecimal = 1, dmMixed = 2 };

  // What AddText did, for the view to follow.
  struct TAdded {
    bool Added = false;         // false while stopped
    bool Appended = false;      // true: behind the last line; false: a new line
    bool FirstDropped = false;  // the first line was deleted before
    QString Text;
  };

  // One byte as DisplayMode shows it: "$0D", "<13>", or in mixed mode the
  // character itself for 32..127.
  static QString ByteText(quint8 byte, int displayMode);

  // The entry for one byte: direction (" r"/" t") and time ("[12]") in front,
  // the RAdi2 transfer state ("[tsCmd]") behind when stateName is given (it is
  // only while RAdi2 is active). Text stands for the byte's own text ("**" for
  // a secret byte, "<timeout>"). Sets LastTick := now when the time is shown.
  QString Entry(const QString& text, char direction, qint64 now, const std::optional<QString>& stateName);

  // Places text: behind the last line while that is shorter than wrapColumn
  // characters, else as a new line, the first line deleted first when
  // MaxLines lines are held. Nothing while stopped.
  TAdded AddText(const QString& text, int wrapColumn);
  // Shows a byte (Entry, then AddText); masked shows "**".
  TAdded AddByte(quint8 byte, char direction, int wrapColumn, qint64 now,
                 const std::optional<QString>& stateName, bool masked = false);
  // A log line of a protocol: always a line of its own. Nothing while stopped.
  bool AddLine(const QString& line);
  void Clear() { Lines.clear(); }

  QStringList Lines;
  int DisplayMode = dmMixed;
  bool TimeFlag = false;
  bool StateFlag = false;
  bool DirectionFlag = false;
  bool Stopped = false;
  qint64 LastTick = 0;
  qint32 MaxLines = 128;
};

// ---- the valve controller's value stream ------------------------------------------

// A block is 0xFE, 0xFE and then valueCount pairs of low and high byte.
class TStreamDecoder {
 public:
  struct TValue {
    int Value = 0;
    int Number = 0;  // the value's number in its block, from 1
  };
  // One received byte; the value it completes, if any.
  std::optional<TValue> Feed(quint8 byte, int valueCount);
  void Reset();

  int State = 0;
  int Count = 0;
  int Value = 0;
};

// ---- rolling log files -------------------------------------------------------------

// The traffic goes minute by minute into dir/"terminal.tmp"; every hour that
// file moves to dir/"Telegrams_<n>.tmp" with the next free n and a new one
// starts. Each file begins with "Terminal file " + date and time.
class TRollingLog {
 public:
  static constexpr int MinutesPerFile = 60;

  explicit TRollingLog(const QString& dir);

  // True when the line goes into the file (the memo's own chatter does not).
  static bool Keep(const QString& line);
  static QString HeaderLine(const QDateTime& when);

  // Starts logging: the log file is made anew with its first line and the
  // kept lines. False when it could not be written (the caller keeps them;
  // ErrorString says why).
  bool Start(const QStringList& lines);
  // One minute passed. When the file is due it moves first; a move that
  // fails adds a note and is tried again at the next tick. Then the kept
  // lines are appended. Written is false when they could not be (the caller
  // keeps them); Notes are lines for the memo, among them the reason when
  // writing starts to fail (once, not every minute it goes on failing).
  struct TTick {
    bool Written = false;
    QStringList Notes;
  };
  TTick Tick(const QStringList& lines);
  void Stop() { m_active = false; }

  bool Active() const { return m_active; }
  QString FilePath() const;
  QString MovedPath(int number) const;
  int Minutes() const { return m_minutes; }
  int FileNumber() const { return m_number; }
  // "Logfile <path> could not be written: <reason>" for the last failure.
  QString ErrorString() const { return m_error; }

 private:
  bool createFile(const QStringList& lines);
  bool append(const QStringList& lines);
  bool failed(const QString& reason);  // records the reason, answers false

  QString m_dir;
  bool m_active = false;
  int m_minutes = 0;
  int m_number = 0;
  QString m_error;
  bool m_failing = false;
};

// ---- the window ------------------------------------------------------------------------

class TSComTerminal : public QWidget, public ITerminalLog {
  Q_OBJECT
 public:
  explicit TSComTerminal(QWidget* parent = nullptr);
  ~TSComTerminal() override;

  // Attaches the terminal to protocol (it receives the protocol's bytes) and
  // fits the menus to it. The main window calls it for each protocol that
  // opens while the terminal exists.
  void AttachProtocol(TBusProtocol* protocol);
  // While ChipCom is active only the items that mean something there show.
  void PrepareMenus(int level);

  // ITerminalLog: the protocols' log lines, while the terminal runs.
  void LogLine(const QString& line) override;
  bool IsLogging() const override;

  // Shows a byte ('r' received, 't' sent); masked shows "**".
  void AddByte(quint8 byte, char direction, bool masked = false);
  // The typed character goes to an RAdi2 bus as one byte; never to the memo.
  void Memo1KeyPress(QChar key);

  void PopupMenu1Popup();
  void miHexClick();
  void miDezimalClick();
  void miMixedClick();
  void miZeitClick();
  void miSComStateClick();
  void miDirectionClick();
  void SComAdresse1Click();
  void miStartStopClick();
  void miLoeschenClick();
  void mnuSaveClick();
  void mnuLogFileClick();
  void miAnzahlZeilenClick();
  void XChgByte1Click();
  void mnuErrorLoggingClick();
  void mnuOvrexClick();
  // The rolling log's minute.
  void SaveTimerTimer();

  // The memo's wrap column: its width in pixels / 7.
  int WrapColumn() const;

  const TTerminalLines& Lines() const { return m_lines; }
  TTerminalLines& Lines() { return m_lines; }
  const TStreamDecoder& Decoder() const { return m_decoder; }
  const TRollingLog& RollingLog() const { return *m_log; }
  TXChgBytes* ExchangeBuffer() const { return m_buffer.get(); }
  int AddressCounter() const { return m_addressCounter; }

  QPlainTextEdit* Memo1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* miHex = nullptr;
  QAction* miDezimal = nullptr;
  QAction* miMixed = nullptr;
  QAction* N1 = nullptr;  // separators
  QAction* N2 = nullptr;
  QAction* miZeit = nullptr;
  QAction* miSComState = nullptr;
  QAction* miDirection = nullptr;
  QAction* SComAdresse1 = nullptr;
  QAction* miStartStop = nullptr;
  QAction* miLoeschen = nullptr;
  QAction* mnuSave = nullptr;
  QAction* mnuLogFile = nullptr;
  QAction* miAnzahlZeilen = nullptr;
  QAction* XChgByte1 = nullptr;
  QAction* mnuErrorLogging = nullptr;
  QAction* mnuOvrex = nullptr;
  QTimer* SaveTimer = nullptr;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildMenu();
  void FormClose();
  void show(const TTerminalLines::TAdded& added);
  void showText(const QString& text);
  void clearMemo();
  void received(qintptr wParam, bool masked);

  TTerminalLines m_lines;
  TStreamDecoder m_decoder;
  std::unique_ptr<TRollingLog> m_log;
  std::unique_ptr<TXChgBytes> m_buffer;
  int m_addressCounter = 0;
  int m_level = 4;
  bool m_closed = false;
};
