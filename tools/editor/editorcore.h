#pragma once
// The EEPROM editor's jobs without widgets: its buffers as pages of the
// tool's job engine, the reads of the FS, NFS and statistics pages with their
// busy flags, the rows' texts as the answers come in, and the first read of
// pages 0..2 when they are first shown.
//
// Reads: the block's bounds follow the page's "Redund" box and the bounds
// table; the edits show a single space from the start of a read until their
// bytes are answered; the end checks the block's checksum ("CRC-Error!") and
// keeps the computed one in the image. Statistics answers stay out of the
// image. A failed read clears the busy flag and leaves the rows as they are;
// after a failed write the page can be read again (its write waits for a
// sound read).
// Offline (no protocol) a read says so and sends nothing.
//
// Writes of the FS, NFS, master-reset and KLS-ID pages: every row (and bit
// box) into the edit image at the block the page works on, the block sealed,
// then one 'W' per byte from its first address to its checksum byte, the
// whole block. An edit that is no number or lies outside its row's limits
// says "Parameter out of limits!" and nothing is sent or changed. A block not
// validly read is read into the images first (the rows keep the user's
// values), so no byte the rows do not bind is sealed unseen. The end checks
// the echoed block ("CRC-Error!"); the FS page then asks for a restart. After
// the primary copy of the master-reset or HW block, or of the KLS-ID bytes,
// the device is asked to bring its copy up to date ('Y' to em_ee_redund); an
// erased identity (0, 0, 255) also clears EEA_STATUS_KLS. The KLS-ID page
// does nothing offline, without a word.
//
// Statistics: the fault-code and counter resets write 0 over ranges bound by
// present symbols or by the rows (editorstats.h); a range neither bounds is
// refused with the symbols it lacks and nothing is sent. The system
// statistics read the bytes from EEA_LOCKOUT_SYSTEM on into their rows and
// decode them at the end; their reset clears the lockout words (inverted
// copies set) and zeroes the ring, its pointer and the reset counter.
// Developer files and the statistics file go through the shared dialogs and
// the shared text file, written whole.
//
// The process poll (ProcessXChg): a TProcessPoller over the P-variables'
// items, sent while "Prozesswerte" shows or the logger runs; a failed poll goes out again after
// the variant's failure delay (5,000 ms for the editor), and an access answer
// while "Prozesswerte" or "Logger" shows sends it again after the access
// delay (1,000 ms; a poll in transfer first ends). The poll holds no items until P-variables are
// visualised; without items nothing is sent.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "tools/editor/editorbounds.h"
#include "tools/editor/editorframe.h"
#include "tools/editor/editorvariant.h"

class TProcessPoller;
class TToolCore;

// The editor's buffers, in the order of its engine pages.
enum class TEditorBuffer { FS, NFS, Stat, Send, MR, Id, Sys, Mem, TestCmd, Ion };
inline constexpr int EditorBufferCount = 10;

class TEditorCore : public QObject {
  Q_OBJECT
 public:
  TEditorCore(TToolCore& tool, TEditorFrame& frame, const TEditorVariant& variant = EepromEditorVariant(),
              QObject* parent = nullptr);
  ~TEditorCore() override;

  // The read button of page index (EpFS, EpNFS, EpStat). False when nothing
  // was started (busy, offline, no valid block).
  bool Read(int pageIndex);
  bool FSBusy() const { return m_busy[0]; }
  bool NFSBusy() const { return m_busy[1]; }
  bool StatBusy() const { return m_busy[2]; }
  bool Busy(int pageIndex) const;

  // The write button of the FS, NFS, MR or KLS-ID page.
  TWriteStart Write(int pageIndex);
  // The user's edit of a row and click of a box of a page's bit groups
  // (second: ChkGrpFS2); a click refreshes the group's byte row.
  void SetRowText(int pageIndex, int row, const QString& text);
  void SetBox(int pageIndex, int box, bool checked, bool second = false);
  // The byte row of a page's first bit group from its text (a loaded file):
  // the boxes follow its low 8 bits.
  void SetByteText(int pageIndex, const QString& text);
  // "Num." checked: every NFS row shows its own row number.
  void NumberRows();
  quint8 BitMask2() const { return m_mask2; }
  const QString& ByteText2() const { return m_byteText2; }
  // The row whose edit refused the last write (-1: none).
  int RefusedRow() const { return m_refusedRow; }
  // The KLS-ID rows' captions.
  static QStringList KlsIdLabels();
  // The rows' labels as shown ("2B " and "UI " prefixes included).
  QStringList RowLabels(int pageIndex) const;
  // The page's developer file (FS *.EBP, NFS *.EKP, MR *.EMR): saved after
  // the save dialog under the window's caption, or loaded after the open
  // dialog into the rows and the bit group only. A refused file says
  // "<file>:<line>: Wrong format of file" and changes nothing; lines of
  // parameters no row carries are skipped and named in one notice
  // ("<file>: " SkippedLabelsText " <labels>").
  static constexpr const char* SkippedLabelsText = "Ohne passende Zeile der Seite, nicht geladen:";
  bool SaveFile(int pageIndex, const QString& caption);
  bool LoadFile(int pageIndex);

  // Statistics: "FCode_Not && Wrong_adr löschen"; "&Reset Statistik" and
  // "Reset &Counter" ('W' 0 over their range; a range that cannot be bound
  // is refused with the symbols it lacks, nothing sent); the statistics file
  // after the save dialog (spreadsheet: "Excel-Format").
  void SetFCodeNot(bool checked) { m_fcodeNot = checked; }
  bool ResetStatistics();
  bool ResetCounters();
  bool SaveStatistics(const QString& caption, bool spreadsheet);
  // The system statistics of the KLS-ID page: read (decoded at its end) and
  // reset; both do nothing offline. Rows by offset from EEA_LOCKOUT_SYSTEM.
  bool ReadSystem();
  // The reduced editor's first system statistics byte (its rows: addresses 2..38).
  static constexpr int FixedSysFirst = 2;
  bool ResetSystem();
  const QStringList& SysTexts() const { return m_sysTexts; }
  const QStringList& SysResults() const { return m_sysResults; }
  const QStringList& SysMemo() const { return m_sysMemo; }

  // A page came to the front: its first read, when due.
  void PageShown(int pageIndex);
  // The "Redund" box of the FS, NFS or MR page.
  void SetRedund(int pageIndex, bool checked);
  bool Redund(int pageIndex) const;

  // The edits of a page's rows (statistics: the fault rows) and the counters.
  const QStringList& RowTexts(int pageIndex) const;
  const QStringList& CounterTexts() const { return m_counterTexts; }
  // The checked boxes of a page's first bit group, as a mask; and the byte row beside it.
  quint8 BitMask(int pageIndex) const;
  const QString& ByteText(int pageIndex) const;
  // Whether a page's read button and its write buttons (statistics: the
  // reset buttons) are enabled. A page without a valid block has neither; a
  // read disables the write until it ends well.
  bool ReadEnabled(int pageIndex) const;
  // Shown by a write whose edit does not pass its limits; after an FS write.
  static constexpr const char* OutOfLimitsText = "Parameter out of limits!";
  static constexpr const char* RestartText = "Neustart ausführen!";
  // The redundancy requests to em_ee_redund.
  static constexpr quint8 RedundMR = 16, RedundKlsId = 32, RedundHW = 64;
  bool WriteEnabled(int pageIndex) const;

  // The process poll's delays (ms); -1: the variant's. Tests shorten them.
  static inline int ProcessRetryMs = -1;
  static inline int AccessRetryMs = -1;
  TProcessPoller& ProcessPoller() { return *m_poller; }
  // The page shown now: the process poll runs while it is "Prozesswerte".
  void SetShownPage(int pageIndex);
  int ShownPage() const { return m_shownPage; }
  // The logger runs: the process poll goes on whatever page shows; stopped,
  // it ends unless "Prozesswerte" shows: at once, or (a pause) after the
  // poll under way.
  void SetLoggerRunning(bool running, bool atOnce = true);
  bool LoggerRunning() const { return m_loggerRunning; }

  // An answer to an access request while activePage shows: a pending read of
  // that page (FS, NFS, statistics) dropped, or on "Prozesswerte" and
  // "Logger" the process poll withdrawn and sent again after the access delay.
  void AccessResult(int activePage);
  // Closing: every buffer withdrawn; nothing is sent afterwards.
  void Close();

  const TEditorVariant& Variant() const { return m_variant; }
  // The engine page of a buffer (tests).
  int EnginePage(TEditorBuffer buffer) const { return int(buffer); }

 signals:
  // Texts, boxes or buttons of a page changed.
  void PageChanged(int pageIndex);

 private:
  struct TReadPage {
    int Delta = 0;  // the block read minus the block the rows were built over
    int Block = -1;
    QStringList Texts;
    quint8 Mask = 0;
    QString ByteText;
    bool Valid = false;
    bool WriteEnabled = false;
    bool Redund = false;
    bool ReadEnabled = true;
    bool Copy = false;  // the last job's block is the redundant copy
  };
  TReadPage* readPage(int pageIndex);
  // Offline: the variant's text shown, true.
  bool refuseOffline() const;
  const TReadPage* readPage(int pageIndex) const;
  bool readBlock(int pageIndex);
  bool readStatistics();
  bool resetStatistics(bool counters);
  std::optional<int> sysAddress(const char* name, QStringList& missing) const;
  void writeEnded(int pageIndex, TEepromJob job, bool ok);
  void redundancyRequest(int pageIndex);
  std::optional<TBlockBounds> bounds(int pageIndex) const;
  bool setSpan(int pageIndex);
  const QList<TBuiltRow>& rows(int pageIndex) const;
  void onItem(int enginePage, char cmd, int address);
  void onValue(int enginePage, char cmd, int address, quint8 value);
  void onEnded(int enginePage, TEepromJob job, bool ok);
  void showAnswer(int pageIndex, int address, const TEepromImage& image);

  TToolCore& m_tool;
  TEditorFrame& m_frame;
  const TEditorVariant& m_variant;
  std::array<TReadPage, 5> m_pages;  // FS, NFS, statistics, MR, KLS-ID
  QList<TBuiltRow> m_klsRows;
  quint8 m_mask2 = 0;
  QString m_byteText2;
  int m_refusedRow = -1;
  QList<quint8> m_klsWritten;  // the first bytes of the last KLS-ID write
  bool m_fcodeNot = false;
  QStringList m_sysTexts, m_sysResults, m_sysMemo;
  QList<quint8> m_sysBytes;
  int m_sysFirst = -1;  // EEA_LOCKOUT_SYSTEM of the last system job
  bool m_sysRead = false;
  std::array<bool, 3> m_busy{};
  QStringList m_counterTexts;
  TEepromImage m_statBytes;  // the statistics answers: not part of the device image
  TProcessPoller* m_poller = nullptr;
  int m_shownPage = EditorStartPage;
  bool m_loggerRunning = false;
  bool m_closed = false;
};
