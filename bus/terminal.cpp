#include "bus/terminal.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "bus/busprot.h"
#include "bus/protscom.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/strtools.h"
#include "core/textcodec.h"
#include "core/textfile.h"
#include "core/ticks.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "core/xchgbyte.h"

qint32 StreamValueCount = 2;

namespace {

constexpr int SaveIntervalMs = 60000;
constexpr int XChgDelayMs = 50;
constexpr int MinLines = 4;
constexpr int MaxLinesLimit = 1024;
constexpr int AddressWrap = 128;

// The terminal's own texts, by their number in its language table.
struct TIdsText {
  int Number;
  const char* German;
};
constexpr TIdsText IdsTexts[] = {
    {0, "&Löschen"},
    {1, "SCom"},
    {2, "S&tart"},
    {3, "S&top"},
    {4, "SCom-Monitor - stopped"},
    {5, "SCom-Monitor activated"},
    {6, "maximale Anzahl Zeilen"},
    {7, "Anzahl Zeilen = [4..1024]"},
    {15, "Suchen der unbkannten SCom-Adresse"},
    {16, "SCom-Adresse [1..127]"},
    {17, "Absetzen eines SCom-Telegramms"},
    {18, "SCom-Kommando [D R X .. ] ="},
    {21, "SCom-Adresse: "},
    {22, " von Adr="},
};

QString Ids(int n) {
  QString german;
  for (const TIdsText& t : IdsTexts)
    if (t.Number == n) german = QString::fromUtf8(t.German);
  return LangText(QStringLiteral("frmSComTerminal.IDS_") + QString::number(n), german);
}

QString CaptionText() {
  return LangText(QStringLiteral("frmSComTerminal.Caption"), QStringLiteral("Terminal"));
}

// The letters a one-item exchange from the terminal may carry: reads only,
// because no value is asked for.
bool IsTerminalReadLetter(QChar c) { return QStringLiteral("CDGRX").contains(c); }

QByteArray FileLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += EncodeWindows1252(line);
    bytes += "\r\n";
  }
  return bytes;
}

QStringList KeptLines(const QStringList& lines) {
  QStringList kept;
  for (const QString& line : lines)
    if (TRollingLog::Keep(line)) kept.append(line);
  return kept;
}

}  // namespace

// ---- the RAdi2 protocol ------------------------------------------------------------

namespace {

// The protocol name is compared as such, never with a translated text.
bool RAdi2Active() { return ActiveProtocol && ActiveProtocol->Name.toUpper() == QLatin1String("SCOM"); }

TSComProtocol* RAdi2() { return RAdi2Active() ? qobject_cast<TSComProtocol*>(ActiveProtocol) : nullptr; }

// The transfer state shown behind each byte; none while another protocol is active.
std::optional<QString> RAdi2StateName() {
  if (TSComProtocol* p = RAdi2()) return SComStateName(p->TxState);
  return std::nullopt;
}

// Typed bytes go out without a reply time-out: the user is the handshake.
void RAdi2SendByte(quint8 byte) {
  if (TSComProtocol* p = RAdi2()) p->SendByte(byte, false);
}

}  // namespace

// ---- TTerminalLines ------------------------------------------------------------------

QString TTerminalLines::ByteText(quint8 byte, int displayMode) {
  switch (displayMode) {
    case dmHex:
      return QStringLiteral("$") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    case dmDecimal:
      return QLatin1Char('<') + QString::number(byte) + QLatin1Char('>');
    default:
      return ByteToPrintable(byte);
  }
}

QString TTerminalLines::Entry(const QString& text, char direction, qint64 now,
                              const std::optional<QString>& stateName) {
  QString entry = text;
  if (DirectionFlag) entry = QStringLiteral(" ") + QLatin1Char(direction) + entry;
  if (TimeFlag) entry = QLatin1Char('[') + QString::number(now - LastTick) + QLatin1Char(']') + entry;
  LastTick = now;
  if (StateFlag && stateName) entry += QLatin1Char('[') + *stateName + QLatin1Char(']');
  return entry;
}

TTerminalLines::TAdded TTerminalLines::AddText(const QString& text, int wrapColumn) {
  TAdded added;
  if (Stopped) return added;
  added.Added = true;
  added.Text = text;
  if (!Lines.isEmpty() && Lines.last().size() < wrapColumn) {
    Lines.last() += text;
    added.Appended = true;
    return added;
  }
  if (!Lines.isEmpty() && Lines.size() >= MaxLines) {
    Lines.removeFirst();
    added.FirstDropped = true;
  }
  Lines.append(text);
  return added;
}

TTerminalLines::TAdded TTerminalLines::AddByte(quint8 byte, char direction, int wrapColumn, qint64 now,
                                               const std::optional<QString>& stateName, bool masked) {
  if (Stopped) return {};
  const QString text = masked ? QStringLiteral("**") : ByteText(byte, DisplayMode);
  return AddText(Entry(text, direction, now, stateName), wrapColumn);
}

bool TTerminalLines::AddLine(const QString& line) {
  if (Stopped) return false;
  Lines.append(line);
  return true;
}

// ---- TStreamDecoder --------------------------------------------------------------------

std::optional<TStreamDecoder::TValue> TStreamDecoder::Feed(quint8 byte, int valueCount) {
  std::optional<TValue> out;
  switch (State) {
    case 0:
      if (byte == 0xFE) {
        Count = 0;
        State = 1;
      }
      break;
    case 1:
      State = byte == 0xFE ? 2 : 0;
      Count = 0;
      Value = 0;
      break;
    case 2:
      ++Count;
      if (Count % 2 == 1) {
        Value = byte;
      } else {
        out = TValue{byte * 256 + Value, Count / 2};
        Value = 0;
      }
      if (Count >= 2 * valueCount) State = 0;
      break;
    default:
      State = 0;
      Count = 0;
  }
  return out;
}

void TStreamDecoder::Reset() {
  State = 0;
  Count = 0;
  Value = 0;
}

// ---- TRollingLog ---------------------------------------------------------------------------

TRollingLog::TRollingLog(const QString& dir) : m_dir(dir) {}

bool TRollingLog::Keep(const QString& line) {
  return !line.contains(QLatin1String("Rx from S8")) && !line.contains(QLatin1String("AA From Fenk")) &&
         line != QLatin1String("#");
}

QString TRollingLog::HeaderLine(const QDateTime& when) {
  return QStringLiteral("Terminal file ") + when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString TRollingLog::FilePath() const { return QDir(m_dir).filePath(QStringLiteral("terminal.tmp")); }

QString TRollingLog::MovedPath(int number) const {
  return QDir(m_dir).filePath(QStringLiteral("Telegrams_") + QString::number(number) +
                              QStringLiteral(".tmp"));
}

bool TRollingLog::createFile(const QStringList& lines) {
  const QByteArray bytes =
      FileLines(QStringList{HeaderLine(QDateTime::currentDateTime())} + KeptLines(lines));
  QString reason;
  return SaveFileWhole(FilePath(), bytes, &reason) || failed(reason);
}

bool TRollingLog::append(const QStringList& lines) {
  if (!QFileInfo::exists(FilePath())) return createFile(lines);  // gone meanwhile: begin again with the first line
  // The lines stay in the memo for the next minute when this fails: the
  // append leaves no part of them in the file.
  QString reason;
  return AppendTextLines(FilePath(), KeptLines(lines), &reason) || failed(reason);
}

bool TRollingLog::failed(const QString& reason) {
  m_error = QStringLiteral("Logfile ") + FilePath() + QStringLiteral(" could not be written: ") + reason;
  return false;
}

bool TRollingLog::Start(const QStringList& lines) {
  m_active = true;
  m_minutes = 0;
  m_number = 0;
  m_error.clear();
  m_failing = false;
  const bool written = createFile(lines);
  m_failing = !written;
  return written;
}

TRollingLog::TTick TRollingLog::Tick(const QStringList& lines) {
  TTick tick;
  if (!m_active) return tick;
  if (m_minutes >= MinutesPerFile) {
    while (QFileInfo::exists(MovedPath(m_number))) ++m_number;
    QFile file(FilePath());
    if (file.rename(MovedPath(m_number))) {
      createFile({});
      ++m_number;
      m_minutes = 0;
    } else {
      tick.Notes.append(QStringLiteral("Logfile ") + FilePath() + QStringLiteral(" could not be moved to ") +
                        MovedPath(m_number) + QStringLiteral(": ") + file.errorString());
    }
  }
  ++m_minutes;
  tick.Written = append(lines);
  // Said once when writing starts to fail, not every minute it goes on.
  if (!tick.Written && !m_failing) tick.Notes.append(m_error);
  m_failing = !tick.Written;
  return tick;
}

// ---- TSComTerminal -------------------------------------------------------------------------

TSComTerminal::TSComTerminal(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmSComTerminal"));
  setWindowTitle(CaptionText());
  setAttribute(Qt::WA_DeleteOnClose);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setUndoRedoEnabled(false);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  Memo1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);

  buildMenu();
  connect(Memo1, &QPlainTextEdit::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(Memo1->mapToGlobal(pos)); });

  SaveTimer = new QTimer(this);
  SaveTimer->setInterval(SaveIntervalMs);
  connect(SaveTimer, &QTimer::timeout, this, &TSComTerminal::SaveTimerTimer);

  m_log = std::make_unique<TRollingLog>(WorkDir.isEmpty() ? QDir::currentPath() : WorkDir);
  m_buffer = std::make_unique<TXChgBytes>(this);
  m_buffer->Wnd = this;
  m_buffer->Add(xcReadRam, 0, 0, CurrentBusDevice ? CurrentBusDevice->BusAddr : nullptr);

  TerminalWindowHandle = this;
  m_decoder.Reset();
  SetTerminalLog(this);
}

TSComTerminal::~TSComTerminal() { FormClose(); }

void TSComTerminal::buildMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  auto item = [this](const char* name, const QString& caption, void (TSComTerminal::*handler)(),
                     bool checkable) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(checkable);
    // The handler decides the tick; PopupMenu1Popup shows it.
    connect(a, &QAction::triggered, this, [this, a, handler](bool checked) {
      if (a->isCheckable()) a->setChecked(!checked);  // undo the action's own toggle
      (this->*handler)();
      PopupMenu1Popup();
    });
    PopupMenu1->addAction(a);
    addAction(a);  // shortcuts work while the window has the focus
    return a;
  };
  miHex = item("miHex", QStringLiteral("&Hexadezimal"), &TSComTerminal::miHexClick, true);
  miDezimal = item("miDezimal", QStringLiteral("&Dezimal"), &TSComTerminal::miDezimalClick, true);
  miMixed = item("miMixed", QStringLiteral("&Mixed"), &TSComTerminal::miMixedClick, true);
  N1 = PopupMenu1->addSeparator();
  miZeit = item("miZeit", QStringLiteral("&Zeit [ms]"), &TSComTerminal::miZeitClick, true);
  miSComState = item("miSComState", QStringLiteral("&SCom-State"), &TSComTerminal::miSComStateClick, true);
  miDirection =
      item("miDirection", QStringLiteral("Daten-&Richtung"), &TSComTerminal::miDirectionClick, true);
  SComAdresse1 =
      item("SComAdresse1", QStringLiteral("SCom-Adresse"), &TSComTerminal::SComAdresse1Click, false);
  XChgByte1 = item("XChgByte1", QStringLiteral("XChgByte"), &TSComTerminal::XChgByte1Click, false);
  N2 = PopupMenu1->addSeparator();
  miStartStop = item("miStartStop", QStringLiteral("&Stop"), &TSComTerminal::miStartStopClick, false);
  miStartStop->setShortcut(QKeySequence(Qt::Key_F9));
  miStartStop->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  miLoeschen = item("miLoeschen", QStringLiteral("&Löschen"), &TSComTerminal::miLoeschenClick, false);
  mnuSave = item("mnuSave", QStringLiteral("Speichern"), &TSComTerminal::mnuSaveClick, false);
  mnuLogFile = item("mnuLogFile", QStringLiteral("Start L&ogfile"), &TSComTerminal::mnuLogFileClick, false);
  miAnzahlZeilen =
      item("miAnzahlZeilen", QStringLiteral("A&nzahl Zeilen"), &TSComTerminal::miAnzahlZeilenClick, false);
  mnuErrorLogging =
      item("mnuErrorLogging", QStringLiteral("Error logging"), &TSComTerminal::mnuErrorLoggingClick, true);
  mnuOvrex = item("mnuOvrex", QStringLiteral("Ov-rex"), &TSComTerminal::mnuOvrexClick, true);
  connect(PopupMenu1, &QMenu::aboutToShow, this, &TSComTerminal::PopupMenu1Popup);
  miMixed->setChecked(true);
}

void TSComTerminal::AttachProtocol(TBusProtocol* protocol) {
  if (m_closed) return;
  if (protocol) protocol->TerminalHandle = this;
  SetTerminalLog(this);
  // The menu set belongs to the protocol: fit it on every attach.
  PrepareMenus(m_level);
}

void TSComTerminal::PrepareMenus(int level) {
  m_level = level;
  const bool chipCom = ActiveProtocol && ActiveProtocol->Name.toUpper() == QLatin1String("CCOM");
  for (QAction* a : {miHex, miMixed, miDezimal, N1, N2, miSComState, miDirection, miAnzahlZeilen, mnuLogFile,
                     mnuErrorLogging, XChgByte1, SComAdresse1})
    a->setVisible(!chipCom);
  miLoeschen->setText(Ids(0));
}

// ---- showing -------------------------------------------------------------------------------

int TSComTerminal::WrapColumn() const { return Memo1->width() / 7; }

void TSComTerminal::show(const TTerminalLines::TAdded& added) {
  if (!added.Added) return;
  QTextCursor cursor(Memo1->document());
  if (added.Appended) {
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(added.Text);
    return;
  }
  if (added.FirstDropped) {
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  Memo1->appendPlainText(added.Text);
}

void TSComTerminal::showText(const QString& text) {
  show(m_lines.AddText(m_lines.Entry(text, 'r', TickCount(), RAdi2StateName()), WrapColumn()));
}

void TSComTerminal::clearMemo() {
  m_lines.Clear();
  Memo1->clear();
}

void TSComTerminal::AddByte(quint8 byte, char direction, bool masked) {
  if (m_closed) return;
  show(m_lines.AddByte(byte, direction, WrapColumn(), TickCount(), RAdi2StateName(), masked));
}

void TSComTerminal::LogLine(const QString& line) {
  if (m_closed || !m_lines.AddLine(line)) return;
  Memo1->appendPlainText(line);
}

bool TSComTerminal::IsLogging() const { return !m_closed && !m_lines.Stopped; }

void TSComTerminal::received(qintptr wParam, bool masked) {
  if (wParam == -2) {
    // A blocking read that timed out: no byte came, so none is shown or decoded.
    if (!m_lines.Stopped) showText(QStringLiteral("<timeout>"));
    return;
  }
  const quint8 byte = quint8(wParam & 0xFF);
  AddByte(byte, 'r', masked);
  if (mnuOvrex->isChecked() && !masked) {
    if (const auto value = m_decoder.Feed(byte, StreamValueCount))
      PostMessage(StreamWindowHandle, WM_STREAM_VALUE, value->Value, value->Number);
  }
}

bool TSComTerminal::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    if (m_closed) return true;  // closed while the message was on its way
    switch (m->Msg) {
      case WM_TERMINAL_TX:
        AddByte(quint8(m->WParam & 0xFF), 't', !m->CarriesObject && m->LParam == 1);
        break;
      case WM_TERMINAL_RX:
        received(m->WParam, !m->CarriesObject && m->LParam == 1);
        break;
      default:
        break;  // the exchange buffer's results: the traffic shows them already
    }
    return true;
  }
  return QWidget::event(e);
}

bool TSComTerminal::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Memo1 && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) return false;
    if (key->text().isEmpty()) return false;  // moving about the memo
    for (const QChar c : key->text()) Memo1KeyPress(c);
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void TSComTerminal::Memo1KeyPress(QChar key) {
  if (key.unicode() > 0xFF) return;  // no byte for it
  RAdi2SendByte(quint8(key.unicode()));
}

// ---- menu ------------------------------------------------------------------------------------

void TSComTerminal::PopupMenu1Popup() {
  miHex->setChecked(m_lines.DisplayMode == TTerminalLines::dmHex);
  miDezimal->setChecked(m_lines.DisplayMode == TTerminalLines::dmDecimal);
  miMixed->setChecked(m_lines.DisplayMode == TTerminalLines::dmMixed);
  miZeit->setChecked(m_lines.TimeFlag);
  miSComState->setChecked(m_lines.StateFlag);
  miDirection->setChecked(m_lines.DirectionFlag);
  miStartStop->setText(m_lines.Stopped ? Ids(2) : Ids(3));
}

void TSComTerminal::miHexClick() { m_lines.DisplayMode = TTerminalLines::dmHex; }
void TSComTerminal::miDezimalClick() { m_lines.DisplayMode = TTerminalLines::dmDecimal; }
void TSComTerminal::miMixedClick() { m_lines.DisplayMode = TTerminalLines::dmMixed; }

void TSComTerminal::miZeitClick() {
  m_lines.TimeFlag = !m_lines.TimeFlag;
  if (ActiveProtocol) ActiveProtocol->LogTimes = m_lines.TimeFlag;
}

void TSComTerminal::miSComStateClick() { m_lines.StateFlag = !m_lines.StateFlag; }
void TSComTerminal::miDirectionClick() { m_lines.DirectionFlag = !m_lines.DirectionFlag; }

void TSComTerminal::miStartStopClick() {
  m_lines.Stopped = !m_lines.Stopped;
  setWindowTitle(m_lines.Stopped ? Ids(4) : Ids(5));
}

void TSComTerminal::miLoeschenClick() { clearMemo(); }

void TSComTerminal::miAnzahlZeilenClick() {
  while (true) {
    QString value = QString::number(m_lines.MaxLines);
    if (!Prompt().InputText(Ids(6), Ids(7), value)) return;
    int n = 0;
    if (!StrToIntOk(value, n)) return;  // not a number: ignored
    if (n >= MinLines && n <= MaxLinesLimit) {
      m_lines.MaxLines = n;
      return;
    }
  }
}

void TSComTerminal::mnuSaveClick() {
  QString name;
  if (!ExecuteSaveDialog(
          LangText(QStringLiteral("strcProtDateiSpeichern"), QStringLiteral("Save protocol file")),
          LangText(QStringLiteral("strcFilterTXT"), QStringLiteral("Protocol (*.TXT)|*.TXT")),
          LangText(QStringLiteral("strcDefaultExtTXT"), QStringLiteral("*.TXT")), name))
    return;
  TextFile file;
  if (!file.OpenWrite(name)) {
    ShowError(SaveErrorText(name, file.ErrorString()));
    return;
  }
  for (const QString& line : std::as_const(m_lines.Lines)) file.WriteLine(line);
  if (!file.Close()) ShowError(SaveErrorText(name, file.ErrorString()));
}

void TSComTerminal::SComAdresse1Click() {
  if (m_addressCounter >= AddressWrap) m_addressCounter = 0;
  ++m_addressCounter;
  QString value = QString::number(m_addressCounter);
  if (!Prompt().InputText(Ids(15), Ids(16), value)) return;
  int n = 0;
  if (!StrToIntOk(value, n) || n < 0 || n > 0xFF) return;  // not an address: ignored
  m_addressCounter = n & 127;
  Memo1KeyPress(QChar((n & 127) | 0x80));
}

void TSComTerminal::XChgByte1Click() {
  QString letter = QStringLiteral("D");
  if (!Prompt().InputText(Ids(17), Ids(18), letter)) return;
  letter = letter.trimmed().toUpper();
  if (letter.size() != 1) return;
  if (!IsTerminalReadLetter(letter.at(0))) {
    ShowMessage(QStringLiteral("Only the read commands C, D, G, R and X can be sent from the terminal."));
    return;
  }
  QString address = QStringLiteral("128");
  if (!Prompt().InputText(Ids(17), Ids(21) + letter + Ids(22), address)) return;
  int addr = 0;
  if (!StrToIntOk(address, addr) || addr < 0 || addr > 0xFFFF) return;
  if (!ActiveProtocol || !m_buffer || m_buffer->State != xsIdle) return;
  TXChgByte* item = m_buffer->Items(0);
  item->Cmd = letter.at(0).toLatin1();
  item->Addr = quint16(addr);
  item->Value = 0;
  if (CurrentBusDevice) item->Link = CurrentBusDevice->BusAddr;
  m_buffer->SetRange(1, 1);
  if (m_buffer->Schedule(XChgDelayMs)) ActiveProtocol->Send(m_buffer.get());
}

void TSComTerminal::mnuLogFileClick() {
  if (!m_log->Active()) {
    if (m_log->Start(m_lines.Lines)) {
      clearMemo();
    } else {
      // The lines stay in the memo and go out with the next minute that
      // can write them.
      m_lines.Lines.append(m_log->ErrorString());
      Memo1->appendPlainText(m_log->ErrorString());
    }
    SaveTimer->start();
    mnuLogFile->setText(QStringLiteral("Stop L&ogfile"));
  } else {
    m_log->Stop();
    SaveTimer->stop();
    mnuLogFile->setText(QStringLiteral("Start L&ogfile"));
  }
}

void TSComTerminal::SaveTimerTimer() {
  if (m_closed || !m_log->Active()) return;
  const TRollingLog::TTick tick = m_log->Tick(m_lines.Lines);
  if (tick.Written) clearMemo();
  // Notes about the files show even while the display is stopped.
  for (const QString& note : tick.Notes) {
    m_lines.Lines.append(note);
    Memo1->appendPlainText(note);
  }
}

void TSComTerminal::mnuErrorLoggingClick() { mnuErrorLogging->setChecked(!mnuErrorLogging->isChecked()); }

void TSComTerminal::mnuOvrexClick() { mnuOvrex->setChecked(!mnuOvrex->isChecked()); }

// ---- closing ---------------------------------------------------------------------------------

void TSComTerminal::closeEvent(QCloseEvent* e) {
  FormClose();
  QWidget::closeEvent(e);
}

void TSComTerminal::FormClose() {
  if (m_closed) return;
  // What the memo shows since the last minute belongs in the log file too.
  if (m_log && m_log->Active()) {
    m_log->Tick(m_lines.Lines);
    m_log->Stop();
  }
  m_closed = true;
  SaveTimer->stop();
  if (ActiveProtocol) {
    if (ActiveProtocol->TerminalHandle == this) ActiveProtocol->TerminalHandle = nullptr;
    if (m_buffer) ActiveProtocol->RemoveService(m_buffer.get());
  }
  m_buffer.reset();
  if (&TerminalLog() == static_cast<ITerminalLog*>(this)) SetTerminalLog(nullptr);
  if (TerminalWindowHandle == this) TerminalWindowHandle = nullptr;
}
