#include "core/textfile.h"

#include <QFile>
#include <QFileInfo>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/regularfile.h"
#include "core/savefile.h"
#include "core/sinks.h"
#include "core/textcodec.h"
#include "core/waitcursor.h"

namespace {

// Lines of text split at CR LF, LF or CR; a line end at the very end adds no
// empty line.
QStringList splitTextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines.append(text.mid(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

QString fileText() { return LangText(QStringLiteral("strcFile"), QStringLiteral("File ")); }
QString errorOpeningText() {
  return LangText(QStringLiteral("strcErrorOpeningFile"), QStringLiteral("Error while opening file"));
}
QString errorCreatingText() {
  return LangText(QStringLiteral("strcErrorCreatingFile"), QStringLiteral("Error while creating file"));
}

// "*.EPK", ".EPK" or "EPK" -> "EPK"; nothing for a pattern without one.
QString bareExtension(const QString& defaultExt) {
  QString ext = defaultExt.trimmed();
  const qsizetype dot = ext.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) ext = ext.mid(dot + 1);
  if (ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?'))) return {};
  return ext;
}

}  // namespace

// ---- TextFile ---------------------------------------------------------------

TextFile::TextFile() = default;
TextFile::~TextFile() = default;

bool TextFile::OpenRead(const QString& fileName) {
  Discard();
  m_error.clear();
  QByteArray bytes;
  if (!ReadRegularFile(fileName, bytes, &m_error)) return false;
  if (bytes.size() >= BusyFileBytes) m_busy = std::make_unique<TWaitCursor>();
  m_lines = splitTextLines(DecodeFileText(bytes));
  m_next = 0;
  m_fileName = fileName;
  m_mode = Mode::Read;
  return true;
}

bool TextFile::OpenWrite(const QString& fileName) {
  Discard();
  m_error.clear();
  auto out = std::make_unique<TSaveFile>(fileName);
  if (!out->Open()) {
    m_error = out->Reason();
    return false;
  }
  m_out = std::move(out);
  m_text.clear();
  m_fileName = fileName;
  m_mode = Mode::Write;
  return true;
}

bool TextFile::AtEnd() const { return m_mode != Mode::Read || m_next >= m_lines.size(); }

bool TextFile::ReadLine(QString& line) {
  if (AtEnd()) {
    line.clear();
    return false;
  }
  line = m_lines.at(m_next++);
  return true;
}

QString TextFile::ReadLine() {
  QString line;
  ReadLine(line);
  return line;
}

bool TextFile::Write(const QString& text) {
  if (m_mode != Mode::Write) return false;
  m_text += text;
  return true;
}

bool TextFile::WriteLine(const QString& line) { return Write(line + QStringLiteral("\r\n")); }

bool TextFile::Close() {
  bool ok = true;
  if (m_mode == Mode::Write) {
    // Windows-1252 like the files of the other service tools; a text it
    // cannot hold (a Czech label, say) is written as UTF-8 rather than with
    // its characters lost, and is read back as UTF-8.
    const QByteArray bytes = FitsWindows1252(m_text) ? EncodeWindows1252(m_text) : m_text.toUtf8();
    if (!m_out->Commit(bytes)) {
      m_error = m_out->Reason();
      ok = false;
    }
  }
  Discard();  // an uncommitted temporary file is removed here
  return ok;
}

void TextFile::Discard() {
  m_out.reset();
  m_busy.reset();
  m_text.clear();
  m_lines.clear();
  m_next = 0;
  m_mode = Mode::Closed;
}

// ---- Appending -------------------------------------------------------------

bool AppendTextLines(const QString& fileName, const QStringList& lines, QString* reason) {
  auto fail = [reason](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  const QFileInfo info(fileName);
  if (info.exists() && !info.isFile()) return fail(QStringLiteral("Not a regular file"));
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += EncodeWindows1252(line);
    bytes += "\r\n";
  }
  QFile file(fileName);
  // Unbuffered: a full disk is seen at the write, with its reason.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    return fail(file.errorString());
  if (bytes.isEmpty()) return true;
  const qint64 before = file.size();
  QString why;
  if (!WriteAllBytes(file, bytes, &why)) {
    file.resize(before);
    return fail(why);
  }
  return true;
}

// ---- The shared text file ---------------------------------------------------

TextFile& SharedTextFile() {
  static TextFile file;
  return file;
}

bool OpenTextFileRead(const QString& fileName) {
  TextFile& file = SharedTextFile();
  if (file.IsOpen()) {
    // Another handler is still reading or writing a file through it, and
    // we were re-entered during a wait: taking the file over would lose it.
    qWarning("OpenTextFileRead refused: the shared text file is already open");
    ShowError(errorOpeningText() + QLatin1Char(' ') + fileName);
    return false;
  }
  const QFileInfo info(fileName);
  if (!info.exists()) {
    ShowInfo(fileText() + fileName +
             LangText(QStringLiteral("strcNotExists"), QStringLiteral("does not exist!")));
    return false;
  }
  StatusSink().SetPanelText(2, LangText(QStringLiteral("IDS_5"), QStringLiteral("Open file...")));
  // A folder, FIFO or device is refused there (never opened): a FIFO would
  // block the program for ever.
  if (!file.OpenRead(fileName)) {
    ShowError(errorOpeningText() + QLatin1Char(' ') + fileName + QStringLiteral("\r\n") + file.ErrorString());
    return false;
  }
  return true;
}

bool OpenTextFileWrite(const QString& fileName) {
  TextFile& file = SharedTextFile();
  const auto refuseNested = [&] {
    if (!file.IsOpen()) return false;
    qWarning("OpenTextFileWrite refused: the shared text file is already open");
    ShowError(errorCreatingText() + QLatin1Char(' ') + fileName);
    return true;
  };
  if (refuseNested()) return false;
  if (QFileInfo::exists(fileName)) {
    const QString question =
        fileText() + fileName +
        LangText(QStringLiteral("strcAlreadyExists"), QStringLiteral(" already exists!")) +
        QStringLiteral("\r\n") + LangText(QStringLiteral("strcOverwrite"), QStringLiteral("Overwrite?"));
    if (!AskYesNo(question)) return false;
    // The question ran an event loop: another handler may have opened the file meanwhile.
    if (refuseNested()) return false;
  }
  StatusSink().SetPanelText(3, QStringLiteral("save file..."));
  if (!file.OpenWrite(fileName)) {
    StatusSink().SetPanelText(3, QString());
    ShowError(SaveErrorText(fileName, file.ErrorString()));
    return false;
  }
  return true;
}

bool CloseTextFile() {
  TextFile& file = SharedTextFile();
  const bool writing = file.OpenMode() == TextFile::Mode::Write;
  const QString name = file.FileName();
  const bool ok = file.Close();
  StatusSink().SetPanelText(3, QString());
  if (writing && !ok) ShowError(SaveErrorText(name, file.ErrorString()));
  return ok;
}

bool ReadTextFileLines(const QString& fileName, QStringList& lines) {
  if (!OpenTextFileRead(fileName)) return false;
  QStringList read;
  QString line;
  while (SharedTextFile().ReadLine(line)) read << line;
  CloseTextFile();
  lines = std::move(read);
  return true;
}

bool ReadParamTextLines(const QString& fileName, QStringList& lines) {
  QStringList read;
  if (!ReadTextFileLines(fileName, read)) return false;
  if (const QString refused = OverlongLineText(read, QFileInfo(fileName).fileName()); !refused.isEmpty()) {
    ShowWarning(refused);
    return false;
  }
  lines = std::move(read);
  return true;
}

// ---- Dialogs ----------------------------------------------------------------

QString DialogFilterToQt(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& raw : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString p = raw.trimmed();
      if (p.isEmpty()) continue;
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");  // every file, with or without a dot
      // Files made on other systems come in any letter case.
      for (const QString& v : {p, p.toUpper(), p.toLower()})
        if (!patterns.contains(v)) patterns.append(v);
    }
    if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
    out.append(parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
               QLatin1Char(')'));
  }
  return out.join(QStringLiteral(";;"));
}

bool ExecuteOpenDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       QString& fileName) {
  FileDialogRequest request;
  request.Title = title;
  request.Filter = DialogFilterToQt(filter);
  request.DefaultExt = bareExtension(defaultExt);
  request.FileName = defaultExt;
  const QString chosen = Prompt().OpenFileName(request);
  if (chosen.isEmpty()) return false;
  fileName = chosen;
  return true;
}

bool ExecuteSaveDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       QString& fileName) {
  FileDialogRequest request;
  request.Title = title;
  request.Filter = DialogFilterToQt(filter);
  request.DefaultExt = bareExtension(defaultExt);
  QString chosen = Prompt().SaveFileName(request);
  if (chosen.isEmpty()) return false;
  if (!request.DefaultExt.isEmpty() && !QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
    chosen += QLatin1Char('.') + request.DefaultExt;
  fileName = chosen;
  return true;
}

// ---- Filters ----------------------------------------------------------------

QString FilterLineChars(const QString& text) {
  static const QString allowed = QStringLiteral(" *+-/:;\\_") + QChar(196) + QChar(214) + QChar(220) +
                                 QChar(223) + QChar(228) + QChar(246) + QChar(252);
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || allowed.contains(c))
      out += c;
  }
  return out;
}

// ---- Ini sections -----------------------------------------------------------

void ReadSectionKeys(const QString& iniFileName, const QString& section, QStringList& list) {
  list = TIniFile(iniFileName).ReadSection(section);
}

void ReadSectionPairs(const QString& iniFileName, const QString& section, QStringList& list) {
  list.clear();
  for (const auto& [key, value] : TIniFile(iniFileName).ReadSectionPairs(section))
    list.append(key + QLatin1Char('=') + value);
}
