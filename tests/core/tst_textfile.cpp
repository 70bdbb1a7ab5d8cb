// Text files: encodings and line ends, the shared text file with its prompts
// and status panels, failed writes, the file dialogs, line filters and ini
// sections.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/langtexts.h"
#include "core/sinks.h"
#include "core/textfile.h"
#include "tests/support/fulldisk.h"
#include "tests/support/scriptedprompts.h"

namespace {

class RecordingStatus final : public IStatusSink {
 public:
  RecordingStatus() { SetStatusSink(this); }
  ~RecordingStatus() override { SetStatusSink(nullptr); }
  void SetStatusText(const QString&) override {}
  void SetPanelText(int panel, const QString& text) override { panels[panel] = text; }
  QHash<int, QString> panels;
};

QByteArray readBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(bytes), bytes.size());
}

QStringList readAllLines(TextFile& file) {
  QStringList lines;
  QString line;
  while (file.ReadLine(line)) lines.append(line);
  return lines;
}

// Answers the first box Yes after opening the shared file for writing, as
// a handler run during the box's event loop would; later boxes are recorded.
class ReentrantPrompts final : public IPromptService {
 public:
  explicit ReentrantPrompts(const QString& otherFile) : m_other(otherFile) {
    m_previous = SetPromptService(this);
  }
  ~ReentrantPrompts() override { SetPromptService(m_previous); }
  int MessageBox(PromptIcon, const QString&, const QString& text, int) override {
    texts.append(text);
    if (texts.size() == 1) {
      if (!OpenTextFileWrite(m_other)) QTest::qFail("re-entered open failed", __FILE__, __LINE__);
      return PbYes;
    }
    return PbOk;
  }
  bool InputText(const QString&, const QString&, QString&) override { return false; }
  QString OpenFileName(const FileDialogRequest&) override { return {}; }
  QString SaveFileName(const FileDialogRequest&) override { return {}; }
  bool PrintDialog(QPrinter*) override { return false; }
  QStringList texts;

 private:
  QString m_other;
  IPromptService* m_previous = nullptr;
};

const QString kUmlauts =
    QStringLiteral("Gr\u00FC\u00DFe \u00C4\u00D6\u00DC\u00E4\u00F6\u00FC 5\u00B0C 3\u20AC");
const QByteArray kUmlautsCp1252 = QByteArray(
    "Gr\xFC\xDF"
    "e \xC4\xD6\xDC\xE4\xF6\xFC 5\xB0"
    "C 3\x80");

}  // namespace

class TestTextFile : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QCOMPARE(SharedTextFile().IsOpen(), false);
  }
  void cleanup() { SharedTextFile().Discard(); }

  // Written with CR LF, Windows-1252 unless the text holds characters it has
  // not; read back unchanged either way.
  void writeReadRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("umlauts in Windows-1252") << kUmlauts << kUmlautsCp1252;
    const QString czech = QStringLiteral("Teplota \u010D \u00E4");
    QTest::newRow("Czech in UTF-8") << czech << czech.toUtf8();
  }
  void writeReadRoundTrip() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QString name = path(QStringLiteral("params.EPK"));
    TextFile out;
    QVERIFY(out.OpenWrite(name));
    QVERIFY(out.WriteLine(QStringLiteral("Fuel   = Gas")));
    QVERIFY(out.WriteLine(text));
    QVERIFY(out.WriteLine());
    QVERIFY(out.Close());
    QCOMPARE(readBytes(name), QByteArray("Fuel   = Gas\r\n") + bytes + "\r\n\r\n");

    TextFile in;
    QVERIFY(in.OpenRead(name));
    QCOMPARE(readAllLines(in), (QStringList{QStringLiteral("Fuel   = Gas"), text, QString()}));
    QVERIFY(in.AtEnd());
    QCOMPARE(in.ReadLine(), QString());
  }

  // An abandoned write leaves no trace.
  void discardedWrite() {
    const QString name = path(QStringLiteral("gone.txt"));
    {
      TextFile out;
      QVERIFY(out.OpenWrite(name));
      QVERIFY(out.WriteLine(QStringLiteral("never")));
    }
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
  }

  void readEncodingsAndLineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("UTF-8") << QByteArray("A = 1\r\n") + kUmlauts.toUtf8() + "\r\n"
                           << QStringList{QStringLiteral("A = 1"), kUmlauts};
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF") + kUmlauts.toUtf8() << QStringList{kUmlauts};
    QTest::newRow("Windows-1252") << kUmlautsCp1252 + "\r\nB = 2"
                                  << QStringList{kUmlauts, QStringLiteral("B = 2")};
    QTest::newRow("LF and CR line ends")
        << QByteArray("a\nb\rc\r\n\nd") << QStringList{"a", "b", "c", "", "d"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
  }
  void readEncodingsAndLineEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString name = path(QStringLiteral("in.txt"));
    writeBytes(name, bytes);
    ScriptedPrompts prompts;
    QVERIFY(OpenTextFileRead(name));
    QCOMPARE(readAllLines(SharedTextFile()), lines);
    QVERIFY(CloseTextFile());
  }

  void sharedFileStatusPanels() {
    RecordingStatus status;
    ScriptedPrompts prompts;
    const QString name = path(QStringLiteral("report.txt"));
    QVERIFY(OpenTextFileWrite(name));
    QCOMPARE(status.panels.value(3), QStringLiteral("save file..."));
    QVERIFY(SharedTextFile().WriteLine(QStringLiteral("x")));
    QVERIFY(CloseTextFile());
    QCOMPARE(status.panels.value(3), QString());

    QVERIFY(OpenTextFileRead(name));
    QCOMPARE(status.panels.value(2), QStringLiteral("Open file..."));
    QCOMPARE(SharedTextFile().ReadLine(), QStringLiteral("x"));
    QVERIFY(CloseTextFile());
    QVERIFY(prompts.Shown().isEmpty());
  }

  void missingFile() {
    ScriptedPrompts prompts;
    const QString name = path(QStringLiteral("nothing.EPK"));
    prompts.ExpectMessage(QStringLiteral("File ") + name + QStringLiteral("does not exist!"));
    QVERIFY(!OpenTextFileRead(name));
    QVERIFY(!SharedTextFile().IsOpen());
    QVERIFY(prompts.AllAnswered());
  }

  // The texts follow the current language.
  void missingFileInGerman() {
    TLangTexts& texts = TLangTexts::Instance();
    const int language = texts.Language();
    texts.AddText(LangGerman, QStringLiteral("strcNotExists"), QStringLiteral("existiert nicht!"));
    texts.SetLanguage(LangGerman);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("existiert nicht!"));
    const bool opened = OpenTextFileRead(path(QStringLiteral("fehlt.EPK")));
    texts.SetLanguage(language);
    QVERIFY(!opened);
    QVERIFY(prompts.AllAnswered());
  }

  void overwriteQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("No keeps the file") << int(PbNo) << false;
    QTest::newRow("Yes replaces it") << int(PbYes) << true;
  }
  void overwriteQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, opened);
    const QString name = path(QStringLiteral("old.EPK"));
    const QByteArray old("old contents\r\n");
    writeBytes(name, old);
    RecordingStatus status;
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("File ") + name + QStringLiteral(" already exists!\r\nOverwrite?"),
                          answer);
    QCOMPARE(OpenTextFileWrite(name), opened);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(SharedTextFile().IsOpen(), opened);
    if (opened) {
      QVERIFY(SharedTextFile().WriteLine(QStringLiteral("new")));
      QCOMPARE(readBytes(name), old);  // nothing changes before the close
      QVERIFY(CloseTextFile());
      QCOMPARE(readBytes(name), QByteArray("new\r\n"));
    } else {
      QCOMPARE(readBytes(name), old);
      QVERIFY(!status.panels.contains(3));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("old.EPK")});
  }

  // A write that fails on the way (here: the disk is full) is reported at
  // the close, and the old file stays whole with no temporary file left.
  // Appending: a missing file is made; whole CR LF lines in Windows-1252; a
  // write that fails leaves the file at its old length; a folder is refused.
  void appendLines() {
    const QString name = path(QStringLiteral("DL.tmp"));
    QVERIFY(AppendTextLines(name, {QStringLiteral("a"), kUmlauts}));
    QCOMPARE(readBytes(name), QByteArray("a\r\n") + kUmlautsCp1252 + "\r\n");
    const QByteArray before = readBytes(name);
    QString reason;
    {
      FileSizeLimit limit(rlim_t(before.size() + 10));
      QVERIFY(limit.IsSet());
      QVERIFY(!AppendTextLines(name, {QStringLiteral("0123456789"), QStringLiteral("0123456789")}, &reason));
    }
    QCOMPARE(reason, QStringLiteral("File too large"));
    QCOMPARE(readBytes(name), before);
    QVERIFY(AppendTextLines(name, {QStringLiteral("b")}));
    QCOMPARE(readBytes(name), before + "b\r\n");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
    QVERIFY(!AppendTextLines(path(QStringLiteral("folder")), {QStringLiteral("x")}, &reason));
    QVERIFY(!reason.isEmpty());
  }

  void failedWriteKeepsOldFile() {
    const QString name = path(QStringLiteral("full.EPK"));
    const QByteArray old("old contents that must survive\r\n");
    writeBytes(name, old);
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("already exists!"), PbYes);
    prompts.ExpectMessage(QStringLiteral("Error while creating file ") + name + QStringLiteral("\r\nFile too large"));
    QVERIFY(OpenTextFileWrite(name));
    bool closed = true;
    {
      FileSizeLimit limit(64);
      for (int i = 0; i < 200; ++i) SharedTextFile().WriteLine(QStringLiteral("Line %1 = 0123456789").arg(i));
      closed = CloseTextFile();
    }
    QVERIFY(!closed);
    QVERIFY(!SharedTextFile().IsOpen());
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(readBytes(name), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("full.EPK")});
  }

  void failedOpen_data() {
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("write into a missing folder") << true << "no/such/folder/x.EPK"
                                                 << "Error while creating file";
    QTest::newRow("read a folder") << false << "."
                                   << "Error while opening file";
  }
  void failedOpen() {
    QFETCH(bool, write);
    QFETCH(QString, name);
    QFETCH(QString, message);
    RecordingStatus status;
    ScriptedPrompts prompts;
    prompts.ExpectMessage(message);
    const QString full = path(name);
    QVERIFY(!(write ? OpenTextFileWrite(full) : OpenTextFileRead(full)));
    QVERIFY(!SharedTextFile().IsOpen());
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(status.panels.value(3), QString());
  }

  // A second open while the shared file is open (a handler re-entered
  // during a wait) is refused; the first file goes on undisturbed.
  void nestedOpenRefused() {
    const QString first = path(QStringLiteral("first.txt"));
    const QString other = path(QStringLiteral("other.txt"));
    writeBytes(other, "other\r\n");
    ScriptedPrompts prompts;
    QVERIFY(OpenTextFileWrite(first));
    QVERIFY(SharedTextFile().WriteLine(QStringLiteral("one")));

    prompts.ExpectMessage(QStringLiteral("Error while opening file"));
    QTest::ignoreMessage(QtWarningMsg, "OpenTextFileRead refused: the shared text file is already open");
    QVERIFY(!OpenTextFileRead(other));
    prompts.ExpectMessage(QStringLiteral("Error while creating file"));
    QTest::ignoreMessage(QtWarningMsg, "OpenTextFileWrite refused: the shared text file is already open");
    QVERIFY(!OpenTextFileWrite(path(QStringLiteral("third.txt"))));
    QVERIFY(prompts.AllAnswered());

    QCOMPARE(SharedTextFile().FileName(), first);
    QVERIFY(SharedTextFile().WriteLine(QStringLiteral("two")));
    QVERIFY(CloseTextFile());
    QCOMPARE(readBytes(first), QByteArray("one\r\ntwo\r\n"));
    QVERIFY(!QFile::exists(path(QStringLiteral("third.txt"))));
  }

  // While the overwrite question is open, another handler takes the shared
  // file; the answer Yes must not take it back from that handler.
  void openDuringOverwriteQuestion() {
    const QString asked = path(QStringLiteral("asked.txt"));
    const QString other = path(QStringLiteral("other.txt"));
    writeBytes(asked, "keep\r\n");
    ReentrantPrompts prompts(other);
    QTest::ignoreMessage(QtWarningMsg, "OpenTextFileWrite refused: the shared text file is already open");
    QVERIFY(!OpenTextFileWrite(asked));
    QCOMPARE(prompts.texts.size(), 2);
    QVERIFY(prompts.texts[1].contains(QStringLiteral("Error while creating file")));
    QCOMPARE(SharedTextFile().FileName(), other);
    QVERIFY(SharedTextFile().WriteLine(QStringLiteral("other")));
    QVERIFY(CloseTextFile());
    QCOMPARE(readBytes(asked), QByteArray("keep\r\n"));
    QCOMPARE(readBytes(other), QByteArray("other\r\n"));
  }

  void dialogFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::newRow("two entries") << "Parameter files|*.EPK|All files|*.*"
                                 << "Parameter files (*.EPK *.epk);;All files (*)";
    QTest::newRow("several patterns") << "Lists|*.lst;*.Map"
                                      << "Lists (*.lst *.LST *.Map *.MAP *.map)";
    QTest::newRow("empty") << ""
                           << "";
  }
  void dialogFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(DialogFilterToQt(filter), qt);
  }

  void openDialog() {
    ScriptedPrompts prompts;
    prompts.ExpectOpenFile(path(QStringLiteral("a.EPK")));
    QString name = QStringLiteral("unchanged");
    QVERIFY(ExecuteOpenDialog(QStringLiteral("Load parameters"), QStringLiteral("Parameter files|*.EPK"),
                              QStringLiteral("*.EPK"), name));
    QCOMPARE(name, path(QStringLiteral("a.EPK")));
    const FileDialogRequest r = prompts.LastFileRequest();
    QCOMPARE(r.Title, QStringLiteral("Load parameters"));
    QCOMPARE(r.Filter, QStringLiteral("Parameter files (*.EPK *.epk)"));
    QCOMPARE(r.FileName, QStringLiteral("*.EPK"));
    QCOMPARE(r.DefaultExt, QStringLiteral("EPK"));

    prompts.ExpectOpenFile(QString());  // cancelled
    name = QStringLiteral("unchanged");
    QVERIFY(!ExecuteOpenDialog(QStringLiteral("Load"), QString(), QStringLiteral("*.EPK"), name));
    QCOMPARE(name, QStringLiteral("unchanged"));
  }

  void saveDialog_data() {
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("result");
    QTest::newRow("extension added") << "*.EPK"
                                     << "/tmp/x/report"
                                     << "/tmp/x/report.EPK";
    QTest::newRow("own extension kept") << "*.EPK"
                                        << "/tmp/x/report.txt"
                                        << "/tmp/x/report.txt";
    QTest::newRow("bare default") << "EPB"
                                  << "/tmp/x.y/report"
                                  << "/tmp/x.y/report.EPB";
    QTest::newRow("no default") << "*.*"
                                << "/tmp/x/report"
                                << "/tmp/x/report";
  }
  void saveDialog() {
    QFETCH(QString, defaultExt);
    QFETCH(QString, chosen);
    QFETCH(QString, result);
    ScriptedPrompts prompts;
    prompts.ExpectSaveFile(chosen);
    QString name;
    QVERIFY(ExecuteSaveDialog(QStringLiteral("Save parameters"), QStringLiteral("Parameter files|*.EPK"),
                              defaultExt, name));
    QCOMPARE(name, result);
    QCOMPARE(prompts.LastFileRequest().FileName, QString());

    prompts.ExpectSaveFile(QString());
    QVERIFY(!ExecuteSaveDialog(QStringLiteral("Save"), QString(), defaultExt, name));
    QCOMPARE(name, result);
  }

  void filterLineChars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filtered");
    QTest::newRow("allowed kept") << "Az 09 *+-/:;\\_"
                                  << "Az 09 *+-/:;\\_";
    QTest::newRow("umlauts kept") << "\u00C4\u00D6\u00DC\u00DF\u00E4\u00F6\u00FC"
                                  << "\u00C4\u00D6\u00DC\u00DF\u00E4\u00F6\u00FC";
    QTest::newRow("others dropped") << "a=b,\"c\"\t\r\n.\u00E9\u20AC(d)"
                                    << "abcd";
  }
  void filterLineChars() {
    QFETCH(QString, text);
    QFETCH(QString, filtered);
    QCOMPARE(FilterLineChars(text), filtered);
  }

  void iniSections_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("pairs");
    QTest::newRow("keys in file order") << "list.ini"
                                        << "rom-konstanten" << QStringList{"ZULUFT", "abluft", "Leer"}
                                        << QStringList{"ZULUFT=$12", "abluft=7", "Leer="};
    QTest::newRow("missing section") << "list.ini"
                                     << "NONE" << QStringList{} << QStringList{};
    QTest::newRow("missing file") << "missing.ini"
                                  << "ROM-KONSTANTEN" << QStringList{} << QStringList{};
  }
  void iniSections() {
    QFETCH(QString, file);
    QFETCH(QString, section);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, pairs);
    writeBytes(
        path(QStringLiteral("list.ini")),
        "; comment\r\n[OTHER]\r\nX=1\r\n[ROM-KONSTANTEN]\r\nZULUFT = $12\r\n; note\r\nabluft=7\r\nLeer=\r\n");
    QStringList list{QStringLiteral("stale")};
    ReadSectionKeys(path(file), section, list);
    QCOMPARE(list, keys);
    list = QStringList{QStringLiteral("stale")};
    ReadSectionPairs(path(file), section, list);
    QCOMPARE(list, pairs);
  }

 private:
  QString path(const QString& name) const { return m_dir->filePath(name); }
  std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestTextFile)
#include "tst_textfile.moc"
