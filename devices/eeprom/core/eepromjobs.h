#pragma once
// The job engine of an EEPROM-image window: it owns the window's exchange
// buffers (it is their Wnd), starts the jobs of its pages, takes the answers
// into the images, and ends every job - finished, refused or failed - with
// the buffer withdrawn and the page free again.
//
// A page names its read span, its write span and the sealed blocks inside.
// Jobs and their roads:
//   read    'R' over the read span (ReadDelayMs); the end checks each block's
//           checksum ("CRC-Error!" per bad block) and makes the blocks valid
//   write   identity items first, in a buffer of their own; then, when the
//           page has a hold, the engine waits for the window's answer
//           (Proceed or Halt: the motor of an actuator stopped or not);
//           then the body and tail of the composer (WriteDelayMs). A write item left
//           unanswered fails the job. An identity that does not fit the ident captured
//           at creation cancels it: both idents shown, no image change, no
//           verification, no closing item. A write over a block that is not
//           valid runs the copy re-read first (answers into both images),
//           then prepares the edit image again and writes
//   verify  after a write: 'D' of the RAM checksum of every changed block,
//           or of the page's own verified blocks in their order
//           (VerifyDelayMs); all equal: the page is read again; a difference:
//           the closing item once more and one more check; still different:
//           "Write not confirmed!" and the page is read again
//   stats   'R' of a span, or the identity items and 'W' 0 over the write
//           span (a clear)
//   items   the window's own items, any letters, as they are (no identity,
//           no images): each answer's byte reported; a write letter left
//           unanswered fails the job
// A block whose device keeps no checksum in RAM (no RamCrc) takes no part in
// the verification: such a window checks the echo of its write itself.
// A window whose bounds follow a choice (the redundant copy of a block) sets
// a page's span and blocks anew before each job (SetSpan).
// A refused Send ends the job with the window's failure text. A failed buffer
// ends its job with that text and makes the blocks of its span invalid.
// WM_XCHG_OTHER_PROTOCOL shows "Different protocol" and the different-device
// text. After Close nothing is sent and late answers are dropped.
//
// Everything runs in the user-interface thread.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/xchgbyte.h"
#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromsymbols.h"

struct TEepromPageSpec {
  QString Name;
  int ReadFirst = 0;
  int ReadLast = -1;
  int WriteFirst = 0;
  int WriteLast = -1;
  QList<int> Blocks;  // indexes into the engine's block list
  QList<std::pair<int, int>> MoreReads;  // further spans a read takes, after the first
  // Single bytes a read ends with: 'D' or 'X' and the address (ValueAnswered).
  QList<std::pair<char, int>> ReadTail{};
  // A write is confirmed by the RAM checksums and the page read again; a page
  // without it ends its write when every item was answered.
  bool Verify = true;
  // The blocks whose RAM checksums the verification reads, in this order,
  // whether the write changed them or not (a device that renews all its
  // checksums on the closing item); empty: the blocks the write changed, in
  // the order of Blocks.
  QList<int> VerifyBlocks{};
  // The delay of this page's jobs (ms); -1: the engine's delays.
  int DelayMs = -1;
  // Further spans a write takes after WriteFirst..WriteLast (which goes to
  // the policy's target), each to its own target.
  QList<TWriteSpan> MoreWrites{};
  // "Transfer all data" writes every span whole (else only the last one).
  bool AllSpansWhole = false;
  // Called once the identity of a write fitted, before its body; the write
  // waits until Proceed or Halt answers it.
  std::function<void(int page)> Hold{};
  // Called once the form is in the edit image, before it is compared with
  // the device's bytes (so before "No data changed"): false refuses the write
  // (the hook told the user why); nothing is sent and nothing asked.
  std::function<bool(int page)> Prepared{};
  // Called once a write is composed, before its first item goes out (a
  // device PIN asked last); false refuses the write: nothing is sent.
  std::function<bool(int page)> BeforeSend{};
  // A page with it answers a failed buffer itself (a retry from the item that
  // failed): the job ends failed without the failure text, and Failed gets
  // the index of the item that failed, -1 when no single item did.
  std::function<void(int page, int failedItem)> Failed{};
};

enum class TEepromJob { None, Read, Write, Verify, Closing, Copy, Statistics, Clear, Items };

enum class TWriteStart { Started, NothingChanged, Busy, Refused, Offline };

class TEepromJobEngine : public QObject {
  Q_OBJECT
 public:
  // Delays (ms); tests may shorten them.
  static inline int ReadDelayMs = 200;
  static inline int WriteDelayMs = 0;
  static inline int VerifyDelayMs = 250;
  static inline int ClosingDelayMs = 0;

  // blocks are the window's resolved blocks; both outlive the engine.
  TEepromJobEngine(TEepromImagePair& images, const QList<TBlockSpec>& blocks, QObject* parent = nullptr);
  ~TEepromJobEngine() override;

  // The ident the scan read, captured when the window was created: the full
  // ident (each identity item compared with the character at its address
  // - 239), or a short one holding exactly the characters the items read, in order.
  void SetExpectedIdent(const QString& ident) { m_expectedIdent = ident; }
  // The device's bus address record every item but the identity items links to.
  void SetLink(TBusAddrPtr link) { m_link = std::move(link); }
  // The device's bus address the items go to (a window's own polls use it too).
  TBusAddrPtr Link() const { return m_link; }
  // The window's failure text (default strcErrorDuringTranslation).
  void SetFailureText(const QString& text) { m_failureText = text; }
  // A window whose texts do not follow the language ("strcDifferentDevice",
  // "strcCRCError", "strcWriteNotConfirmed"): its own text for the key.
  void SetText(const QString& key, const QString& text) { m_texts.insert(key, text); }

  int AddPage(const TEepromPageSpec& page);
  // The RAM checksums the verification of the pages added so far would read
  // and the symbols lack (their names, each once): a window with any of
  // them cannot confirm its writes and stays offline.
  QStringList MissingChecksums() const;
  int PageCount() const { return int(m_pages.size()); }
  bool Busy(int page) const;
  TEepromJob Job(int page) const;

  // True when a protocol exists and is open.
  static bool ProtocolOpen();

  bool Read(int page);
  // Writes the page. prepare puts the form into the edit image and seals the
  // blocks; it runs now, and again after a copy re-read. False from prepare
  // refuses the write (the caller has told the user why).
  // readFirst: the copy write - the device's bytes are read first in any case
  // (a parameter set from a file goes into what this device holds now).
  TWriteStart Write(int page, bool all, const TComposerPolicy& policy, std::function<bool()> prepare,
                    bool readFirst = false);
  // Statistics: a read of first..last.
  bool ReadSpan(int page, int first, int last);
  // Clears the page's write span ('W' 0 over it), after the identity items
  // like every job that writes the EEPROM.
  bool Clear(int page, TIdentityItems identity);
  // The same with the window's own write items in place of 'W' 0 over the span.
  bool Clear(int page, TIdentityItems identity, const QList<TComposedItem>& items);
  // The page's read and write spans become first..last and its blocks these
  // (indexes into the block list, whose addresses the window may have set
  // anew). False, and nothing changed, while a job of the page runs or for a
  // span that is empty or outside the image.
  bool SetSpan(int page, int first, int last, const QList<int>& blocks);
  // Sends items as they are (the page's delay); ValueAnswered reports each
  // answer. False for no items, a running job or a closed engine; a refused
  // Send ends the job failed.
  bool Items(int page, const QList<TComposedItem>& items);
  // Ends a running job of the page (the user closed something): withdrawn, not failed.
  void Abort(int page);
  // The answers to a write's hold: send the body, or end the write failed
  // (message shown when not empty). False when no write of the page waits.
  bool Proceed(int page);
  bool Halt(int page, const QString& message);
  // A page's spec, to be completed by the window (further spans, hold); null for no page.
  TEepromPageSpec* Spec(int page) { return page >= 0 && page < PageCount() ? &m_pages[size_t(page)].Spec : nullptr; }
  // Withdraws every buffer; later answers are dropped and nothing is sent.
  void Close();
  bool Closed() const { return m_closed; }

  // The buffer of a page (tests).
  TXChgBytes* Buffer(int page) const;
  // Identity check text of the last refused write (tests): "<collected><><expected>".
  QString LastIdentityMismatch() const { return m_lastMismatch; }
  // Writes ended by an identity that did not fit, so far.
  int IdentityMismatches() const { return m_mismatches; }

 signals:
  // An answered item took its byte into the images ('R', 'W') - the window
  // shows it. Not for the copy re-read, whose bytes only reach the images.
  void ItemAnswered(int page, char cmd, int address);
  // A 'D' or 'X' item was answered (a command job's polls), or any item of
  // an items job: the byte answered.
  void ValueAnswered(int page, char cmd, int address, quint8 value);
  // A job ended; ok false for refused, failed and cancelled jobs.
  void JobEnded(int page, TEepromJob job, bool ok);
  // WM_XCHG_OTHER_PROTOCOL arrived for one of the buffers.
  void OtherProtocol();
  // A write that read the device's bytes first found nothing to send (its
  // copy job ended, ok); a write that finds it at once answers NothingChanged.
  void NothingChanged(int page);

 protected:
  bool event(QEvent* e) override;

 private:
  struct TPage {
    TEepromPageSpec Spec;
    std::unique_ptr<TXChgBytes> Buffer;
    TEepromJob Job = TEepromJob::None;
    QString Collected;
    QList<int> Changed;  // blocks the write changed
    QList<int> Checked;  // blocks whose RAM checksums the verification reads
    // A write runs as two buffers: the identity items alone first (a
    // protocol takes a buffer as all reads or all writes by its first item),
    // then these items, each of which must be answered.
    QList<TComposedItem> Body;
    int BodyWrites = 0;     // write items of the body sent
    int AnsweredWrites = 0; // of them answered
    int Check = 0;       // verification round
    bool Held = false;   // the hold was asked
    // the write waiting for the copy re-read
    bool PendingAll = false;
    TComposerPolicy PendingPolicy;
    std::function<bool()> PendingPrepare;
  };

  bool start(TPage& p, TEepromJob job, int delayMs);
  void end(int page, bool ok);
  void fail(int page, int failedItem = -1);
  TWriteStart compose(int page);
  void verify(int page);
  bool sendBody(int page, TEepromJob job);
  void onItem(int page, int i);
  void onDone(int page);
  int pageOf(const QObject* buffer) const;
  QString text(const char* key, const char* fallback) const;
  int delay(const TPage& p, int engineDelay) const { return p.Spec.DelayMs >= 0 ? p.Spec.DelayMs : engineDelay; }

  TEepromImagePair& m_images;
  const QList<TBlockSpec>& m_blocks;
  std::vector<TPage> m_pages;
  TBusAddrPtr m_link;
  QString m_expectedIdent;
  QString m_failureText;
  QString m_lastMismatch;
  int m_mismatches = 0;
  QHash<QString, QString> m_texts;
  bool m_closed = false;
};
