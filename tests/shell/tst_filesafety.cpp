// Files on a full disk and files that are not files. Every writer of the
// program, with an old file present, meets a disk that takes nothing, 4 KB,
// or all but the last byte of the new file, and a small tmpfs filled to the
// brim: the old file stays byte for byte, the call answers failure and the
// message gives the system's reason. A FIFO, a folder and /dev/zero where the
// key file, Tyn.Ini or a symbol file is expected are refused with a warning
// naming them, without hanging, and the program goes on as without the file.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>

#include "bus/terminal.h"
#include "core/accesskeys.h"
#include "core/busdevice.h"
#include "core/inifile.h"
#include "core/regularfile.h"
#include "core/savefile.h"
#include "core/textfile.h"
#include "core/workdir.h"
#include "shell/toolmenus.h"
#include "shell/tynini.h"
#include "tests/support/filebytes.h"
#include "tests/support/fulldisk.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// A reader that blocks on a FIFO or never ends on /dev/zero ends the test
// process here instead of hanging the run.
constexpr unsigned kReadBoundSeconds = 60;

// Text of a few lines; count lines make it bigger than 4 KB when count > 150.
QStringList SomeLines(int count, const QString& what) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << u"%1 line %2 = 0123456789 abcdefghij"_s.arg(what).arg(i);
  return lines;
}

// What a writer answered: success, and the message the user would see.
struct TOutcome {
  bool Ok = false;
  QString Message;
};

// One writer of the program: the file it replaces in dir, how the old file is
// laid out, and the call (made with the scripted prompts installed; failing
// says whether the failure message is to be expected).
struct TWriter {
  const char* Name;
  QString File;
  std::function<void(const QString& dir)> Prepare;
  std::function<TOutcome(const QString& dir, ScriptedPrompts& prompts, bool failing)> Write;
};

QString LastShown(const ScriptedPrompts& prompts) {
  return prompts.Shown().isEmpty() ? QString() : prompts.Shown().last();
}

QList<TWriter> Writers() {
  QList<TWriter> writers;
  // Tyn.Ini through its own class (the settings of the program).
  writers.append({"Tyn.Ini", u"Tyn.Ini"_s,
                  [](const QString& dir) { WriteBytes(dir + u"/Tyn.Ini"_s, "[Interface]\r\nPort=3\r\n"); },
                  [](const QString& dir, ScriptedPrompts&, bool failing) {
                    TTynIni tyn(dir);
                    tyn.Ini().WriteString(u"Report"_s, u"Notes"_s, SomeLines(200, u"note"_s).join(u' '));
                    if (failing) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not write"_s));
                    const bool ok = tyn.Save();
                    return TOutcome{ok, tyn.ErrorString()};
                  }});
  // Any other ini file (DL.INI and the like).
  writers.append({"ini file", u"DL.INI"_s,
                  [](const QString& dir) { WriteBytes(dir + u"/DL.INI"_s, "[Logger]\r\nRate=5\r\n"); },
                  [](const QString& dir, ScriptedPrompts&, bool) {
                    TIniFile ini(dir + u"/DL.INI"_s);
                    for (int i = 0; i < 300; ++i)
                      ini.WriteString(u"Logger"_s, u"Channel%1"_s.arg(i), u"0123456789abcdef"_s);
                    const bool ok = ini.Save();
                    return TOutcome{ok, ini.ErrorString()};
                  }});
  // Parameter and report files through the shared text file: the user is
  // asked before overwriting, then told why the write failed.
  writers.append({"parameter file", u"params.EPK"_s,
                  [](const QString& dir) { WriteBytes(dir + u"/params.EPK"_s, "Fuel = Gas\r\n"); },
                  [](const QString& dir, ScriptedPrompts& prompts, bool failing) {
                    const QString name = dir + u"/params.EPK"_s;
                    prompts.ExpectMessage(u"already exists!"_s, PbYes);
                    if (failing) prompts.ExpectMessage(u"Error while creating file "_s + name);
                    if (!OpenTextFileWrite(name)) return TOutcome{false, LastShown(prompts)};
                    for (const QString& line : SomeLines(200, u"param"_s)) SharedTextFile().WriteLine(line);
                    const bool ok = CloseTextFile();
                    return TOutcome{ok, LastShown(prompts)};
                  }});
  // The terminal's rolling log, made anew at the start of logging.
  writers.append({"rolling log start", u"terminal.tmp"_s,
                  [](const QString& dir) { WriteBytes(dir + u"/terminal.tmp"_s, "Terminal file old\r\n"); },
                  [](const QString& dir, ScriptedPrompts&, bool) {
                    TRollingLog log(dir);
                    const bool ok = log.Start(SomeLines(200, u"Tx="_s));
                    return TOutcome{ok, log.ErrorString()};
                  }});
  // ... and appended to every minute: a failed append takes back what went
  // out, and the memo gets the reason once.
  auto log = std::make_shared<std::unique_ptr<TRollingLog>>();
  writers.append({"rolling log minute", u"terminal.tmp"_s,
                  [log](const QString& dir) {
                    *log = std::make_unique<TRollingLog>(dir);
                    (*log)->Start({u"Tx= 01"_s});
                  },
                  [log](const QString&, ScriptedPrompts&, bool) {
                    const TRollingLog::TTick tick = (*log)->Tick(SomeLines(200, u"Rx="_s));
                    return TOutcome{tick.Written, tick.Notes.join(u'\n')};
                  }});
  // The window image (F8), encoded in memory and then written whole.
  writers.append({"window bitmap", u"Burner_10_00_00.bmp"_s,
                  [](const QString& dir) { WriteBytes(dir + u"/Burner_10_00_00.bmp"_s, "old image"); },
                  [](const QString& dir, ScriptedPrompts& prompts, bool failing) {
                    if (failing) prompts.ExpectMessage(u"Error while creating file "_s + dir + u"/Burner_10_00_00.bmp"_s);
                    QWidget window;
                    window.setWindowTitle(u"Burner"_s);
                    window.resize(120, 80);
                    const bool ok = !SaveWindowBitmap(&window, dir, QTime(10, 0, 0)).isEmpty();
                    return TOutcome{ok, LastShown(prompts)};
                  }});
  return writers;
}

enum Limit : qint64 { JustBelow = -1, FullTmpfsRow = -2 };

// Collects warnings from every thread while installed.
class WarningLog {
 public:
  WarningLog() {
    s_self = this;
    m_previous = qInstallMessageHandler(&WarningLog::handler);
  }
  ~WarningLog() {
    qInstallMessageHandler(m_previous);
    s_self = nullptr;
  }
  QStringList Lines() const {
    QMutexLocker lock(&m_lock);
    return m_lines;
  }

 private:
  static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtWarningMsg || !s_self) return;
    QMutexLocker lock(&s_self->m_lock);
    s_self->m_lines.append(text);
  }
  static inline WarningLog* s_self = nullptr;
  QtMessageHandler m_previous = nullptr;
  mutable QMutex m_lock;
  QStringList m_lines;
};

enum class Odd { Fifo, Folder, DevZero };

// Puts a FIFO, a folder or a link to /dev/zero at path.
bool MakeOdd(const QString& path, Odd kind) {
  const QByteArray name = QFile::encodeName(path);
  switch (kind) {
    case Odd::Fifo:
      return ::mkfifo(name.constData(), 0600) == 0;
    case Odd::Folder:
      return QDir().mkpath(path);
    case Odd::DevZero:
      return ::symlink("/dev/zero", name.constData()) == 0;
  }
  return false;
}

// Ends the process when a read does not come back in time.
class ReadBound {
 public:
  ReadBound() { ::alarm(kReadBoundSeconds); }
  ~ReadBound() { ::alarm(0); }
};

}  // namespace

class TestFileSafety : public QObject {
  Q_OBJECT
 private slots:
  void init() { TAccessKeys::Instance().Reset(); }
  void cleanup() {
    SharedTextFile().Discard();
    TAccessKeys::Instance().SetFilePath(QString());
    TAccessKeys::Instance().Reset();
  }

  void fullDiskKeepsOldFile_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<qint64>("limit");
    const QList<TWriter> writers = Writers();
    for (int i = 0; i < writers.size(); ++i) {
      const char* name = writers[i].Name;
      QTest::addRow("%s, nothing fits", name) << i << qint64(0);
      QTest::addRow("%s, 4 KB fit", name) << i << qint64(4096);
      QTest::addRow("%s, all but the last byte fit", name) << i << qint64(JustBelow);
      QTest::addRow("%s, tmpfs filled to the brim", name) << i << qint64(FullTmpfsRow);
    }
  }
  void fullDiskKeepsOldFile() {
    QFETCH(int, writer);
    QFETCH(qint64, limit);
    const TWriter w = Writers().at(writer);

    // The size the new file has when there is room: the limit just below it.
    qint64 newSize = 0;
    {
      QTemporaryDir room;
      ScriptedPrompts prompts;
      w.Prepare(room.path());
      const TOutcome outcome = w.Write(room.path(), prompts, false);
      QVERIFY2(outcome.Ok, qPrintable(outcome.Message));
      newSize = QFileInfo(room.path() + u'/' + w.File).size();
      QVERIFY2(newSize > 4096, qPrintable(QString::number(newSize)));
    }

    std::unique_ptr<QTemporaryDir> plain;
    std::unique_ptr<FullTmpfs> tmpfs;
    QString dir;
    if (limit == FullTmpfsRow) {
      tmpfs = std::make_unique<FullTmpfs>();
      if (!tmpfs->IsMounted()) QSKIP(qPrintable(u"no tmpfs to fill: "_s + tmpfs->Error()));
      dir = tmpfs->Path();
    } else {
      plain = std::make_unique<QTemporaryDir>();
      dir = plain->path();
    }
    w.Prepare(dir);
    const QString path = dir + u'/' + w.File;
    const QByteArray old = ReadBytes(path);
    QVERIFY(!old.isEmpty());
    const QStringList before = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);

    ScriptedPrompts prompts;
    TOutcome outcome;
    QString reason;
    if (limit == FullTmpfsRow) {
      QVERIFY(tmpfs->Fill());
      outcome = w.Write(dir, prompts, true);
      reason = u"No space left on device"_s;
    } else {
      const FileSizeLimit fileLimit(rlim_t(limit == JustBelow ? newSize - 1 : limit));
      QVERIFY(fileLimit.IsSet());
      outcome = w.Write(dir, prompts, true);
      reason = u"File too large"_s;
    }
    QVERIFY(!outcome.Ok);
    QVERIFY2(outcome.Message.contains(reason), qPrintable(outcome.Message));
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u" | "_s)));
    QCOMPARE(ReadBytes(path), old);
    // No temporary file is left behind (the filler of the tmpfs aside).
    QStringList after = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    after.removeAll(u".filler"_s);
    QCOMPARE(after, before);
  }

  // A name that is a FIFO, device or folder is never replaced: the node
  // stays what it is (a link to it is not followed into /dev either).
  void onlyRegularFilesAreReplaced() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo"_s);
    QVERIFY(MakeOdd(fifo, Odd::Fifo));
    const QString link = dir.filePath(u"Tyn.Ini"_s);
    QVERIFY(QFile::link(fifo, link));
    QString reason;
    QVERIFY(!SaveFileWhole(link, "[Interface]\r\n", &reason));
    QCOMPARE(reason, u"not a regular file (FIFO)"_s);
    QVERIFY(!SaveFileWhole(dir.path(), "x", &reason));
    QCOMPARE(reason, u"not a regular file (directory)"_s);
    QCOMPARE(FileKindOf(fifo), TFileKind::Fifo);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
  }

  void oddFilesAreNotRead_data() {
    QTest::addColumn<int>("odd");
    QTest::newRow("FIFO") << int(Odd::Fifo);
    QTest::newRow("folder") << int(Odd::Folder);
    QTest::newRow("/dev/zero") << int(Odd::DevZero);
  }
  // Where the key file, Tyn.Ini and a symbol file are looked for, a FIFO,
  // a folder or /dev/zero: a warning names each, nothing blocks, and the
  // program goes on exactly as it does without the file.
  void oddFilesAreNotRead() {
    QFETCH(int, odd);
    QTemporaryDir missing;
    QTemporaryDir work;
    QTemporaryDir program;
    SetProgramDir(program.path());

    // As without the files: the oracle.
    WorkDir = missing.path();
    TAccessKeys& keys = TAccessKeys::Instance();
    keys.Reset();
    const QStringList keyNames{u"ManualModeCode"_s, u"WirelessIdent"_s, TAccessKeys::LevelKeyName(20, 1),
                               TAccessKeys::LevelKeyName(255, 2)};
    QStringList expectedKeys;
    for (const QString& name : keyNames) expectedKeys << keys.Value(name);
    QStringList expectedTyn;
    {
      const TTynIni tyn(missing.path());
      for (const TTynIni::KeyInfo& info : TTynIni::Keys()) expectedTyn << tyn.ValueText(info.Key);
    }
    ResetBusDevices();
    std::shared_ptr<TBusDevice> expectedDevice;
    {
      ScriptedPrompts prompts;
      expectedDevice = TBusDevice::Create(u"Dev"_s, u"0001521.SYC"_s);
      QVERIFY(prompts.Shown().isEmpty());
    }

    WorkDir = work.path();
    const QString keyFile = work.filePath(u"VarnikKeys.ini"_s);
    const QString tynFile = work.filePath(u"Tyn.Ini"_s);
    const QString symbolFile = work.filePath(u"0001521.SYC"_s);
    for (const QString& path : {keyFile, tynFile, symbolFile}) QVERIFY(MakeOdd(path, Odd(odd)));

    WarningLog warnings;
    QStringList gotKeys;
    QStringList gotTyn;
    std::shared_ptr<TBusDevice> device;
    bool tynSaved = true;
    {
      const ReadBound bound;
      keys.Reset();
      for (const QString& name : keyNames) gotKeys << keys.Value(name);
      TTynIni tyn(work.path());
      for (const TTynIni::KeyInfo& info : TTynIni::Keys()) gotTyn << tyn.ValueText(info.Key);
      tynSaved = tyn.Save();
      ScriptedPrompts prompts;  // nothing to tell the user beyond the log
      device = TBusDevice::Create(u"Dev"_s, u"0001521.SYC"_s);
      QVERIFY2(prompts.Shown().isEmpty(), qPrintable(prompts.Shown().join(u" | "_s)));
    }
    QCOMPARE(gotKeys, expectedKeys);
    QCOMPARE(gotTyn, expectedTyn);
    QVERIFY(!tynSaved);  // and the node is left as it was
    QCOMPARE(device->Ident, expectedDevice->Ident);
    QCOMPARE(device->Found, expectedDevice->Found);
    QCOMPARE(device->RamList.Count(), expectedDevice->RamList.Count());

    const QStringList log = warnings.Lines();
    for (const QString& path : {keyFile, tynFile, symbolFile}) {
      bool named = false;
      for (const QString& line : log) named = named || (line.contains(path) && line.contains(u"not a regular file"_s));
      QVERIFY2(named, qPrintable(path + u" not named in: "_s + log.join(u" | "_s)));
    }
    QCOMPARE(FileKindOf(tynFile), odd == int(Odd::Fifo) ? TFileKind::Fifo
                                  : odd == int(Odd::Folder) ? TFileKind::Directory
                                                            : TFileKind::Device);
    ResetBusDevices();
    SetProgramDir(QString());
  }

  void oversizedFilesAreRefused_data() {
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("limit");
    QTest::newRow("EEPROM-image file") << u"text"_s << u"RQ40.EPC"_s << MaxUserFileBytes;
    QTest::newRow("DL.INI") << u"ini"_s << u"DL.INI"_s << MaxUserFileBytes;
    QTest::newRow("linker map") << u"symbols"_s << u"BIG.MAP"_s << MaxSymbolFileBytes;
  }
  // A file one byte over its limit (sparse: it takes no disk) is refused
  // with one message naming it, before a byte is read; an ini file so
  // refused is never written over.
  void oversizedFilesAreRefused() {
    QFETCH(QString, reader);
    QFETCH(QString, file);
    QFETCH(qint64, limit);
    QTemporaryDir work;
    WorkDir = work.path();
    const QString path = work.filePath(file);
    {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QVERIFY(f.resize(limit + 1));
    }
    const QString why = u"larger than %1 MB"_s.arg(limit >> 20);
    ScriptedPrompts prompts;
    if (reader == u"text"_s) {
      prompts.ExpectMessage(path + u"\r\n"_s + why);
      QVERIFY(!OpenTextFileRead(path));
      QVERIFY(!SharedTextFile().IsOpen());
    } else if (reader == u"ini"_s) {
      TIniFile ini(path);
      QVERIFY(ini.ReadFailed());
      QCOMPARE(ini.ErrorString(), path + u": "_s + TooLargeText(limit));
      ini.WriteInteger(u"DataLogger"_s, u"LineWidth"_s, 2);
      QVERIFY(!ini.Save());
    } else {
      ResetBusDevices();
      prompts.ExpectMessage(path + u"\": "_s + why);
      const auto device = TBusDevice::Create(u"Dev"_s, file);
      QVERIFY(!device->Found);
      ResetBusDevices();
    }
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u" | "_s)));
    QCOMPARE(prompts.Shown().size(), reader == u"ini"_s ? 0 : 1);
    QCOMPARE(QFileInfo(path).size(), limit + 1);
  }
};

QTEST_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
