/*
 * Turns a range of device EEPROM into editable text and such a text back into bytes on the device.
 * Read, Write and transferKpx build a list of items and pass it to send; answers come back through
 * onValue, the end of a job through onEnded and a failure through onFailed. m_stage tells these
 * callbacks which transfer is running, and at Idle they drop what still arrives. m_offset and
 * m_answered together place an answer within m_items, also after a retry. A KPX transfer with a
 * checksum runs two jobs in a row, the second started from onEnded.
 */
#include "tools/epx/epxcore.h"

#include <QTime>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "shell/windowcontext.h"
#include "tools/common/toolcore.h"

using namespace Qt::StringLiterals;

namespace {
QString MainText(const char* key, const char* german) {
  return LangText(QString::fromLatin1(key), QString::fromUtf8(german));
}
QString TransferError() { return MainText("strcErrorDuringTranslation", "Error during data transfer!"); }
constexpr const char* OutOfLimits = " Value out of limits!";
}  // namespace

QString TEpxCore::Text(const char* key, const char* german) {
  return LangText(u"frmEPXFile."_s + QString::fromLatin1(key), QString::fromUtf8(german));
}

TEpxTexts TEpxCore::Texts() const {
  // The values are all strings filled in by position, so a swapped order would still compile and
  // show the wrong messages.
  return {Text("IDS_0", "Format von folgendem Parameter fehlerhaft : "),
          Text("IDS_1", "Folgender Parameter außerhalb des gültigen Bereichs : "),
          Text("strcDatenWurdenUebetragen", "Daten wurden übertragen!"),
          Text("KpxHint", "Diese Zeile wird automatisch entfernt beim Speichern!"), TransferError()};
}

TEpxCore::TEpxCore(TToolCore& tool, QObject* requester, IAccessRequests* access, QObject* parent)
    : QObject(parent), m_tool(tool), m_requester(requester), m_access(access),
      m_prog(std::make_unique<TCComJob>(requester)) {
  TEepromPageSpec spec;
  spec.Name = u"EPX"_s;
  spec.Verify = false;
  spec.Failed = [this](int, int failedItem) { onFailed(failedItem); };
  m_page = m_tool.Engine.AddPage(spec);
  connect(&m_tool.Engine, &TEepromJobEngine::ValueAnswered, this, &TEpxCore::onValue);
  connect(&m_tool.Engine, &TEepromJobEngine::JobEnded, this, &TEpxCore::onEnded);
  connect(m_prog.get(), &TCComJob::Finished, this, &TEpxCore::onProgMode);
  m_tool.Engine.installEventFilter(this);
}

// Only watches: the engine still gets the message. The buffer comparison leaves out refusals that
// belong to other pages of the engine.
bool TEpxCore::eventFilter(QObject* watched, QEvent* e) {
  if (watched == &m_tool.Engine && !m_closed && m_stage != TStage::Idle)
    if (const TWinMessage* m = AsWinMessage(e))
      if (m->Msg == WM_XCHG_REJECTED && m->LObject.data() == m_tool.Engine.Buffer(m_page)) askAccess();
  return QObject::eventFilter(watched, e);
}

TEpxCore::~TEpxCore() { Close(); }

TBusDevice* TEpxCore::device() const { return m_tool.Device().get(); }

bool TEpxCore::Open(const QString& name, std::shared_ptr<TBusDevice> device) {
  m_caption = name;
  if (device) m_tool.Adopt(std::move(device));
  m_range = EpxDefaultRange(this->device());
  if (!this->device() && !name.contains(u"JNP"_s)) {
    ShowMessage(Text("IDS_36", "An den Busteilnehmer können keine Daten übertragen werden! ") + name);
    return false;
  }
  emit Changed();
  return true;
}

// Unlike the public SetLines this emits LinesReset, so the window reloads its memo. SetLines stays
// silent because its text has just come from there.
void TEpxCore::setLines(const QStringList& lines) {
  m_lines = lines;
  emit LinesReset();
}

void TEpxCore::dropStatusLine() {
  if (!m_lines.isEmpty() && IsEpxStatusLine(m_lines.last(), Texts())) {
    m_lines.removeLast();
    emit LinesReset();
  }
}

void TEpxCore::restoreMemo() { setLines(m_backup); }

void TEpxCore::showFailedWrite() {
  // Not every byte reached the device: the text it was sent from comes back without the status line of
  // an earlier transfer, which would claim the bytes written, and says the write failed.
  QStringList lines = m_backup;
  if (!lines.isEmpty() && IsEpxStatusLine(lines.last(), Texts())) lines.removeLast();
  lines << Texts().Failed;
  setLines(lines);
}

// The state is set before the engine gets the items, because a refusal reaches onFailed from
// inside that call, and onFailed reads m_stage, m_items and m_offset.
bool TEpxCore::send(TStage stage, const QList<TComposedItem>& items, int delayMs) {
  m_stage = stage;
  m_items = items;
  m_offset = 0;
  m_answered = 0;
  m_progress = 0;
  // This is the index of the last item, matching what onValue reports: 256 items give a maximum of
  // 255, reached with the last answer.
  m_progressMax = int(items.size()) - 1;
  m_tool.Engine.Spec(m_page)->DelayMs = delayMs;
  m_busy = true;
  m_cancelEnabled = true;
  if (!m_tool.Engine.Items(m_page, items)) {
    // A refused send has ended the job through the failure road already.
    emit Changed();
    return false;
  }
  emit Changed();
  return true;
}

void TEpxCore::Read() {
  if (m_busy || m_closed) return;
  m_kpx = false;
  const QString symbolLine = EpxSymbolLine(device());
  if (device() && symbolLine.contains(u"351"_s))
    ShowMessage(u"WW-Fühler/Turbine entfernen und Master-Reset durchführen,um neue Epx-Datei zu erzeugen"_s);
  const auto r = askRange(Text("IDS_17", "EEProm-Daten einlesen"));
  if (!r || refuseOffline()) return;
  QList<TComposedItem> items;
  for (int a = r->first; a <= r->second; ++a) items << TComposedItem{'R', quint16(a), 0, device() != nullptr};
  m_caption = Text("IDS_20", "EEProm auslesen...");
  setLines({symbolLine});
  m_start.start();
  send(TStage::Read, items, 0);
}

void TEpxCore::Write() {
  if (m_busy || m_closed) return;
  // After Load the caption is the file name, so its extension picks the kind of transfer, in upper
  // or lower case.
  if (m_caption.toUpper().contains(u".KPX"_s)) {
    m_kpx = true;
    transferKpx();
    return;
  }
  m_kpx = false;
  // Taken before the status line is dropped, so the backup may still hold one; showFailedWrite
  // removes it.
  m_backup = m_lines;
  m_hasBackup = true;
  dropStatusLine();
  const auto r = askRange(Text("IDS_7", "EEProm-Daten eintragen"));
  if (!r) return;
  // The text is checked before the protocol, so errors in it show up offline too. It must also be
  // read before setLines below replaces m_lines.
  const TEpxWrites plan = EpxWritePlan(m_lines, r->first, r->second, Texts());
  if (!plan.Error.isEmpty()) {
    ShowMessage(plan.Error);
    emit Changed();
    return;
  }
  if (refuseOffline()) return;
  QList<TComposedItem> items;
  for (const auto& [address, value] : plan.Items)
    items << TComposedItem{'W', quint16(address), quint8(value), device() != nullptr};
  m_caption = Text("IDS_7", "EEProm-Daten eintragen");
  setLines({m_backup.value(0)});
  m_writeEnabled = false;
  m_saveEnabled = false;
  m_start.start();
  send(TStage::Write, items, WriteDelayMs);
}

std::optional<std::pair<int, int>> TEpxCore::askRange(const QString& caption) {
  QString range = m_range;
  if (!Prompt().InputText(caption, Text("IDS_8", "Start;Ziel:"), range)) return std::nullopt;
  m_range = range;
  const auto r = ParseEpxRange(range);
  if (!r) {
    ShowMessage(QString::fromLatin1(OutOfLimits));
    emit Changed();
  }
  return r;
}

bool TEpxCore::refuseOffline() {
  if (ActiveProtocol) return false;
  ShowMessage(Text("IDS_13", ToolOfflineText));
  emit Changed();
  return true;
}

// Runs as one or two jobs. With a plan Crc above zero the block from Start to End is read into
// m_device first and onEnded goes on with the write; otherwise the plan's items are sent right
// away.
void TEpxCore::transferKpx() {
  if (refuseOffline()) return;
  dropStatusLine();
  m_plan = CheckKpx(m_lines, Texts());
  if (!m_plan.Error.isEmpty()) {
    ShowMessage(m_plan.Error);
    return;
  }
  if (m_plan.FileCrcError) {
    ShowMessage(u"CRC-error in file"_s);
    return;
  }
  // Switched off only after the checks have passed, since the returns above do not switch the
  // buttons on again.
  m_writeEnabled = false;
  m_saveEnabled = false;
  m_start.start();
  if (m_plan.Crc > 0) {
    // The device's block first: its checksum must be right before the file's bytes go in.
    m_device.fill(0);
    QList<TComposedItem> reads;
    for (int a = m_plan.Start; a <= m_plan.End; ++a) reads << TComposedItem{'R', quint16(a), 0, device() != nullptr};
    send(TStage::KpxDevice, reads, 0);
    return;
  }
  QList<TComposedItem> items;
  for (const auto& [address, value] : m_plan.Items)
    items << TComposedItem{'W', quint16(address), quint8(value), device() != nullptr};
  send(TStage::KpxWrite, items, 0);
}

// The status line goes before the backup is taken, the reverse of Write, so BuildKpx and a
// restored memo get the text without it.
void TEpxCore::CreateKpx() {
  if (m_busy || m_closed) return;
  dropStatusLine();
  m_backup = m_lines;
  m_hasBackup = true;
  QString start = u"0"_s, end = u"0"_s, crc = u"0"_s;
  if (!Prompt().InputText(u"Eingabe"_s, u"Start-Adresse Datenübertragung"_s, start) ||
      !Prompt().InputText(u"Eingabe"_s, u"End-Adresse Datenübertragung"_s, end) ||
      !Prompt().InputText(u"Eingabe"_s, u"CRC-Berechnung notwendig? 0= nein/1= ja"_s, crc)) {
    restoreMemo();
    return;
  }
  const TKpxBuild build = BuildKpx(m_backup, start, end, crc, Texts());
  if (!build.Error.isEmpty()) {
    ShowMessage(build.Error);
    restoreMemo();
    return;
  }
  setLines(build.Lines);
}

bool TEpxCore::Load() {
  if (m_busy || m_closed) return false;
  QString name;
  if (!ExecuteOpenDialog(MainText("strcEpxDateiOeffnen", "Epx-Parameter-Datei öffnen"),
                         u"Epx-Parameter (*.EPX;*.KPX)|*.EPX;*.KPX"_s, u"*.EPX;*.KPX"_s, name))
    return false;
  QStringList lines;
  // The file is read before any member changes, so a failed read leaves the present text and
  // caption as they were.
  if (!ReadTextFileLines(name, lines)) return false;
  m_caption = name;
  m_writeEnabled = true;
  setLines(lines);
  const QHash<int, QString> rows = EpxLoadCrcRows(lines);
  for (auto it = rows.cbegin(); it != rows.cend(); ++it) m_crc[size_t(it.key())] = it.value();
  emit Changed();
  return true;
}

bool TEpxCore::Save() {
  QString name;
  if (!ExecuteSaveDialog(MainText("strcEpxDateiSpeichern", "Epx-Parameter-Datei speichern"),
                         MainText("strcFilterEPX", "Epx-Parameter (*.EPX)|*.EPX"),
                         MainText("strcDefaultExtEPX", "*.EPX"), name))
    return false;
  if (!OpenTextFileWrite(name)) return false;
  for (const QString& line : EpxSaveLines(m_lines, Texts())) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

void TEpxCore::Cancel() {
  m_cancelEnabled = false;
  if (!ActiveProtocol) {
    emit Changed();
    return;
  }
  m_tool.Engine.Abort(m_page);
  const bool writing = m_stage == TStage::Write;
  m_stage = TStage::Idle;
  m_busy = false;
  m_writeEnabled = true;
  m_progress = 0;
  // A KPX transfer adds no lines: the loaded KPX text stays as it is, not an older backup.
  if (writing && m_hasBackup) showFailedWrite();
  else if (!m_kpx) setLines(m_hasBackup ? m_backup : QStringList());
  emit Changed();
}

void TEpxCore::onValue(int page, char cmd, int address, quint8 value) {
  if (page != m_page || m_stage == TStage::Idle) return;
  // Taken before counting, so the first answer gives m_offset itself: after a retry from item 40
  // the progress goes on at 40.
  m_progress = m_offset + m_answered;
  ++m_answered;
  if (m_stage == TStage::KpxDevice) {
    if (address >= 0 && address < EpxImageSize) m_device[size_t(address)] = value;
    emit Changed();
    return;
  }
  if (m_kpx) {
    emit Changed();
    return;
  }
  QString name;
  if (cmd == 'W') {
    name = EpxWriteName(device(), address);
  } else {
    const TEpxName n = EpxReadName(device(), address);
    name = n.Name;
    if (n.CrcRow >= 0) m_crc[size_t(n.CrcRow)] = QString::number(value);
  }
  const QString line = EpxDataLine(address, value, name);
  m_lines << line;
  emit LineAdded(line);
  emit Changed();
}

void TEpxCore::onEnded(int page, TEepromJob, bool ok) {
  // A failed job goes on in onFailed, a cancelled one has ended in Cancel.
  if (page != m_page || !ok || m_stage == TStage::Idle) return;
  if (m_stage == TStage::KpxDevice) {
    // m_offset covers the items before the latest retry. With 16 reads, 16 answers in one go pass,
    // and so do 5 + 11 after a retry from item 5; 15 answers do not.
    if (m_offset + m_answered < m_items.size()) {
      // A byte the device did not answer: its checksum cannot be known.
      m_stage = TStage::Idle;
      m_busy = false;
      m_cancelEnabled = false;
      m_writeEnabled = true;
      ShowMessage(TransferError());
      emit Changed();
      emit TransferEnded(false);
      return;
    }
    const int start = m_plan.Start, end = m_plan.End;
    if (BlockChecksum(m_device.data(), EpxImageSize, start, end, true) != m_device[size_t(end)]) {
      m_stage = TStage::Idle;
      m_busy = false;
      m_cancelEnabled = false;
      m_writeEnabled = true;
      ShowMessage(u"CRC-error in device"_s);
      emit Changed();
      emit TransferEnded(false);
      return;
    }
    QList<TComposedItem> items;
    for (const auto& [address, value] : m_plan.Items) {
      // The file's bytes are laid over the bytes read, so the new checksum is worked out from the
      // block as it will be after the write.
      m_device[size_t(address)] = quint8(value);
      items << TComposedItem{'W', quint16(address), quint8(value), device() != nullptr};
    }
    const int sum = BlockChecksum(m_device.data(), EpxImageSize, start, end, false);
    m_device[size_t(end)] = quint8(sum);
    // Queued last, so this value stands at End even if the plan writes that address too.
    items << TComposedItem{'W', quint16(end), quint8(sum), device() != nullptr};
    // This resets the counters for the second job but leaves m_start alone, so the time shown at
    // the end covers reading and writing.
    send(TStage::KpxWrite, items, 0);
    return;
  }
  finish();
}

void TEpxCore::finish() {
  m_stage = TStage::Idle;
  m_busy = false;
  m_cancelEnabled = false;
  m_saveEnabled = true;
  m_writeEnabled = true;
  m_progress = 0;
  // The elapsed milliseconds become a time counted from midnight: 65000 gives 00:01:05. Time spent
  // on an open retry question is included.
  const QString line = Texts().Status + u' ' + TimeText(QTime(0, 0).addMSecs(int(m_start.elapsed())));
  m_lines << line;
  emit LineAdded(line);
  emit Changed();
  emit TransferEnded(true);
}

// failedItem counts from the start of the latest send, not of m_items, so the retry range is
// relative too and is added to m_offset. With 100 items and an offset of 40, 60 were sent; a retry
// from relative item 10 moves the offset to 50 and sends the last 50.
void TEpxCore::onFailed(int failedItem) {
  if (m_closed || m_stage == TStage::Idle) return;
  m_busy = false;
  m_writeEnabled = true;
  m_cancelEnabled = false;
  emit Changed();
  const int sent = int(m_items.size()) - m_offset;
  const auto [from, to] = EpxRetryRange(failedItem, sent);
  const int retry =
      Prompt().MessageBox(PromptIcon::Question, QString(), TransferError(), PbRetry | PbCancel);
  // The window can close while the question is open; after that neither the text nor the engine
  // may be touched.
  if (m_closed) return;
  if (retry != PbRetry || to < from) {
    // A write given up: the edited image it was sent from comes back, as "&Abbrechen" brings it.
    if (m_stage == TStage::Write && m_hasBackup) showFailedWrite();
    m_stage = TStage::Idle;
    m_progress = 0;
    emit Changed();
    emit TransferEnded(false);
    return;
  }
  m_offset += from;
  m_answered = 0;
  m_busy = true;
  m_writeEnabled = false;
  m_cancelEnabled = true;
  if (!m_tool.Engine.Items(m_page, m_items.mid(m_offset))) m_busy = false;
  emit Changed();
}

// onProgMode recognises a switch-on request by the second and third byte of this telegram, so the
// layout and the check there must change together.
void TEpxCore::ProgMode(bool on) {
  if (m_closed) return;
  QByteArray telegram("\x03\x10", 2);
  telegram.append(on ? char(0xFF) : char(0x00));
  ChipComAppendCrc(ActiveProtocol, telegram);
  if (!refuseOffline()) m_prog->Start(telegram, -1, ProgModeDelayMs);
}

void TEpxCore::onProgMode(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply) {
  if (m_closed) return;
  if (outcome == TCComOutcome::Rejected || outcome == TCComOutcome::AccessDenied) {
    askAccess();
    return;
  }
  if (CComOutcomeFailed(outcome) && outcome != TCComOutcome::Refused) {
    // The programming-mode telegram has no items to send again.
    ShowMessage(TransferError());
    return;
  }
  // Switching on counts as done only with a reply of exactly one byte 0x81; anything else, an
  // empty reply included, asks for access. The reply to switching off is not looked at.
  const bool switchOn = request.size() >= 3 && quint8(request[1]) == 0x10 && quint8(request[2]) == 0xFF;
  if (switchOn && reply != QByteArray(1, char(0x81))) askAccess();
}

// m_requester turns null by itself when that object is destroyed, and then nothing is asked.
void TEpxCore::askAccess() {
  if (m_access && m_requester) m_access->RequestAccess(m_requester);
}

void TEpxCore::AccessResult(bool) {
  if (m_closed) return;
  if (!m_tool.Engine.Busy(m_page) && m_stage == TStage::Idle) {
    m_writeEnabled = true;
    m_busy = false;
    emit Changed();
    return;
  }
  if (!AskYesNo(Text("strcDatenWeiterUebertragen", "Mit Übertragung fortfahren?"))) return;
  // The transfer starts again from its first item after the failure question.
  m_tool.Engine.Abort(m_page);
  m_offset = 0;
  // -1 names no particular item; with the offset at 0 the retry question is about the full list.
  onFailed(-1);
}

// Can be called repeatedly, as the window does on closing and again on destruction. m_closed is
// set first, so a failure or programming-mode callback made while the jobs stop returns at once.
void TEpxCore::Close() {
  if (m_closed) return;
  m_closed = true;
  m_writeEnabled = false;
  m_tool.Engine.Close();
  m_prog->Cancel();
  m_busy = false;
  m_stage = TStage::Idle;
}
