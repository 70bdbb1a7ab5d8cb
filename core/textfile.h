#pragma once
// Line-oriented text files for parameter, report and list files, the one
// shared text file through which windows write and read them, the open and
// save dialogs, and small ini-file and line filters.
//
// Reading takes UTF-8 when the bytes are valid UTF-8, else Windows-1252.
// Writing produces Windows-1252 with CR LF line ends, like the files the
// devices' service tools exchange (UTF-8 only when the text holds characters
// Windows-1252 has not, rather than lose them). The text goes out through
// TSaveFile (core/savefile.h) and replaces the old file only when Close()
// succeeds: a failed or abandoned write never leaves a truncated file behind.
// Only regular files are read (core/regularfile.h).

#include <QString>
#include <QStringList>
#include <memory>

class TSaveFile;
class TWaitCursor;

class TextFile {
 public:
  enum class Mode { Closed, Read, Write };

  TextFile();
  ~TextFile();  // an open write is discarded, the old file stays as it was
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Reads the whole file (lines split at CR LF, LF or CR). False when it
  // cannot be opened or is larger than MaxUserFileBytes (core/regularfile.h);
  // nothing is open then. A file of BusyFileBytes or more keeps the hourglass
  // up until it is closed, while its reader takes its lines apart.
  bool OpenRead(const QString& fileName);
  // Starts writing fileName through a temporary file in the same folder.
  // False when that cannot be created; nothing is open then.
  bool OpenWrite(const QString& fileName);

  Mode OpenMode() const { return m_mode; }
  bool IsOpen() const { return m_mode != Mode::Closed; }
  QString FileName() const { return m_fileName; }
  // Why the last open, write or close failed.
  QString ErrorString() const { return m_error; }

  // Reading: true at the end of the lines (also when not open for reading).
  bool AtEnd() const;
  // The next line without its line end; false (and an empty line) at the end.
  bool ReadLine(QString& line);
  QString ReadLine();

  // Writing: text as it stands, or text followed by CR LF. The text is kept
  // until Close(). False when not open for writing.
  bool Write(const QString& text);
  bool WriteLine(const QString& line = QString());

  // Closes the file. A write is committed here: true when the new file is
  // complete and has replaced the old one; false leaves the old file whole.
  // Closing a file opened for reading, or one not open, answers true.
  bool Close();
  // Abandons a write (the old file stays) or closes a read.
  void Discard();

 private:
  Mode m_mode = Mode::Closed;
  QString m_fileName;
  QString m_error;
  QStringList m_lines;
  qsizetype m_next = 0;
  std::unique_ptr<TSaveFile> m_out;
  std::unique_ptr<TWaitCursor> m_busy;  // a large file is read under the hourglass until closed
  QString m_text;  // written out whole at the close
};

// Appends lines, each followed by CR LF, to the end of fileName in one
// unbuffered write (Windows-1252, as the rest of such a file). A missing file
// is created; a name that is not a regular file is refused. When the write
// fails the file is cut back to its old length, so that it always ends with
// a whole line and no line is in it twice when the caller tries again. False
// with the system's reason in *reason.
bool AppendTextLines(const QString& fileName, const QStringList& lines, QString* reason = nullptr);

// The one text file shared by the windows that write and read parameter,
// report and list files. Open it with OpenTextFileRead/OpenTextFileWrite, read
// or write it line by line, close it with CloseTextFile, all within one
// handler. Only one file can be open through it at a time: an open while it is
// open is refused (a handler re-entered during a wait must not take it over).
TextFile& SharedTextFile();

// A missing file shows "File <name>does not exist!" and answers false; a
// failed open (also of a folder, FIFO or device, which are never opened)
// shows "Error while opening file" with the name and the reason. True when SharedTextFile is
// open for reading. Status panel 2 shows "Open file...".
bool OpenTextFileRead(const QString& fileName);
// An existing file is overwritten only when the user answers Yes to
// "File <name> already exists!\r\nOverwrite?". A failed create shows "Error
// while creating file" with the name and the reason. True when SharedTextFile is open for writing. Status
// panel 3 shows "save file...".
bool OpenTextFileWrite(const QString& fileName);
// Closes SharedTextFile and empties status panel 3. A write that could not be
// completed shows "Error while creating file" with the name and the system's
// reason ("No space left on device") and answers false;
// the old file then stays whole.
bool CloseTextFile();
// The whole file, a line an entry, read through SharedTextFile with the
// messages of OpenTextFileRead: false (lines untouched) when it could not be
// opened.
bool ReadTextFileLines(const QString& fileName, QStringList& lines);
// The same for a parameter, statistics or report file of a window: a line
// longer than any line of such a file (MaxFileLineLength, core/paramlines.h)
// refuses the file before it is parsed, with a warning "name:line: ..."; false
// (lines untouched) then.
bool ReadParamTextLines(const QString& fileName, QStringList& lines);

// The open and save dialogs through the prompt service. filter is in the
// "text|pattern|text|pattern" form (patterns separated by ";", letter case
// ignored); defaultExt is a pattern such as "*.EPK" or a bare extension. The
// open dialog shows defaultExt in its file-name field, the save dialog starts
// empty and adds the default extension to a name that has none. True and the
// chosen name in fileName when the user confirms; false when cancelled.
bool ExecuteOpenDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       QString& fileName);
bool ExecuteSaveDialog(const QString& title, const QString& filter, const QString& defaultExt,
                       QString& fileName);
// "Parameter files|*.EPK|All|*.*" -> "Parameter files (*.EPK *.epk);;All (*)".
QString DialogFilterToQt(const QString& filter);

// The text with only A-Z, a-z, 0-9, blank, * + - / : ; \ _ and the German
// umlauts and sharp s kept, in order.
QString FilterLineChars(const QString& text);

// The list is replaced by the key names of the section, in file order; a
// missing file or section gives an empty list.
void ReadSectionKeys(const QString& iniFileName, const QString& section, QStringList& list);
// The list is replaced by one "key=value" line per key of the section.
void ReadSectionPairs(const QString& iniFileName, const QString& section, QStringList& list);
