// The telegram terminal: the line model, the stream decoder, the rolling
// log files, the menu commands, and the terminal attached to the ChipCom and
// the RAdi2 protocol talking to the simulator.

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "bus/devicesymbols.h"
#include "bus/terminal.h"
#include "core/langtexts.h"
#include "core/strtools.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "tests/bus/chipcomrig.h"
#include "tests/bus/scomrig.h"
#include "tests/support/scriptedprompts.h"

using TOptName = std::optional<QString>;
// The data tables carry TOptName as a column type, so QTest must be able to store it in a
// QVariant. The declaration has to stand at global scope, ahead of the first addColumn<TOptName>.
Q_DECLARE_METATYPE(TOptName)

namespace {

// The terminal window; it frees itself when closed.
class TTerm {
 public:
  TTerm() : W(new TSComTerminal) {
    W->Memo1->resize(7000, 300);  // wide lines: one line unless a test wraps
  }
  // A window that has already freed itself leaves W null, and deleting null does nothing. This
  // lets closeDetaches run the window's own deletion without a second one here.
  ~TTerm() { delete W.data(); }
  TSComTerminal* operator->() const { return W; }
  QString Text() const { return W->Memo1->toPlainText(); }
  // Guarded pointer: it turns null when the window is destroyed, which closeDetaches uses as proof
  // that the window is gone.
  QPointer<TSComTerminal> W;
};

// Hands one received byte to the terminal as the protocol's message would. A mark of 1 flags the
// byte as secret. The tests read the memo directly after this call, so they rely on SendMessage
// delivering before it returns.
void Rx(QObject* terminal, qintptr byte, qintptr mark = 0) {
  SendMessage(terminal, WM_TERMINAL_RX, byte, mark);
}

// Opens without the text flag, so CR LF pairs reach the comparison unchanged, and Latin-1 maps
// each byte to one character. A file that cannot be opened gives an empty string, just like an
// empty file.
QString ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromLatin1(f.readAll());
}

// The terminator of the last line leaves an empty tail after the split: "a\r\nb\r\n" gives "a",
// "b" and "", and the tail is dropped. A missing or empty file therefore yields no lines, not one
// empty line.
QStringList FileLines(const QString& path) {
  QStringList lines = ReadAll(path).split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The developer EEPROM editor: keeps the stream values as "value/number".
class TStreamEditor : public QObject {
 public:
  QStringList Values;
  // Window messages are consumed here whatever their number, but only stream values are recorded.
  // Value 261 sent as number 1 becomes "261/1", so one string comparison checks both the value and
  // its place in the block.
  bool event(QEvent* e) override {
    if (TWinMessage* m = AsWinMessage(e)) {
      if (m->Msg == WM_STREAM_VALUE) Values.append(QStringLiteral("%1/%2").arg(m->WParam).arg(m->LParam));
      return true;
    }
    return QObject::event(e);
  }
};

// The header carries the moment of writing, so the tests can check only its shape. The anchors
// make sure that nothing else shares the line.
const QRegularExpression HeaderPattern(
    QStringLiteral("^Terminal file \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"));

}  // namespace

// Each slot builds its own terminal, because constructing one also registers it as the global log
// and window handle. Settings shared through globals (work directory, stream target, port map,
// device symbols) are put back around each test by init and cleanup, so no slot depends on the one
// before it.
class TestTerminal : public QObject {
  Q_OBJECT

 private:
  // Owns the directory that WorkDir names; resetting the pointer deletes the directory with all
  // log files in it.
  std::unique_ptr<QTemporaryDir> m_dir;
  // Resolves against WorkDir, not m_dir, so the tests look exactly where the terminal writes.
  QString path(const QString& name) const { return QDir(WorkDir).filePath(name); }

 private slots:
  // The language is fixed because several expected texts are German, such as "&Löschen" and
  // "Anzahl Zeilen". The filter silences the bus warnings that the tests would otherwise print.
  void initTestCase() {
    QLoggingCategory::setFilterRules(QStringLiteral("varnik.bus.warning=false"));
    TLangTexts::Instance().SetLanguage(LangGerman);
  }
  // Runs before each data row as well as each plain slot, so every row starts with an empty
  // directory. Rolling log tests need that, since file numbers depend on which files already
  // exist.
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    WorkDir = m_dir->path();
    StreamValueCount = 2;
    StreamWindowHandle = nullptr;
    TPortMap::Clear();
  }
  // QTest calls this even after a failed check has left the slot early, so device symbols set by
  // one test cannot mask bytes in the next.
  void cleanup() {
    SetCurrentDeviceSymbolsForTest(std::nullopt);
    TPortMap::Clear();
    m_dir.reset();
  }

  // ---- the line model ------------------------------------------------------------------------

  void addByte_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("direction");
    QTest::addColumn<bool>("time");
    QTest::addColumn<bool>("state");
    QTest::addColumn<TOptName>("stateName");  // nullopt: RAdi2 is not the active protocol
    QTest::addColumn<int>("byte");
    QTest::addColumn<char>("dir");
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("text");
    const TOptName none;
    const TOptName cmd = QStringLiteral("tsCmd");
    // Mixed mode shows a byte as its character or as a decimal number in angle brackets. These
    // rows mark the borders: 13 and 200 become numbers, while 0x41 and even 127 stay characters.
    QTest::newRow("mixed letter") << 2 << false << false << false << none << 0x41 << 'r' << false << "A";
    QTest::newRow("mixed 13") << 2 << false << false << false << none << 0x0D << 'r' << false << "<13>";
    QTest::newRow("mixed 200") << 2 << false << false << false << none << 0xC8 << 'r' << false << "<200>";
    QTest::newRow("mixed 127") << 2 << false << false << false << none << 0x7F << 'r' << false << "\x7F";
    QTest::newRow("hex") << 0 << false << false << false << none << 0x0D << 'r' << false << "$0D";
    QTest::newRow("hex upper case") << 0 << false << false << false << none << 0xAB << 'r' << false << "$AB";
    QTest::newRow("decimal") << 1 << false << false << false << none << 0x41 << 'r' << false << "<65>";
    // The time is the distance to the previous tick: 1012 - 1000 = 12, hence "[12]". The direction
    // follows as a blank and its letter, then the byte 0x23 as "#".
    QTest::newRow("direction and time")
        << 2 << true << true << false << none << 0x23 << 't' << false << "[12] t#";
    QTest::newRow("state under RAdi2")
        << 2 << true << false << true << cmd << 0x41 << 'r' << false << " rA[tsCmd]";
    // The state flag alone is not enough: without a state name no bracket is added, not even an
    // empty one.
    QTest::newRow("no state under another protocol")
        << 2 << false << false << true << none << 0x41 << 'r' << false << "A";
    // Masking replaces only the byte's text. The direction stays visible, and 0x35 shows as "**"
    // instead of "5".
    QTest::newRow("secret byte") << 0 << true << false << false << none << 0x35 << 't' << true << " t**";
  }
  void addByte() {
    QFETCH(int, mode);
    QFETCH(bool, direction);
    QFETCH(bool, time);
    QFETCH(bool, state);
    QFETCH(TOptName, stateName);
    QFETCH(int, byte);
    QFETCH(char, dir);
    QFETCH(bool, masked);
    QFETCH(QString, text);
    TTerminalLines lines;
    lines.DisplayMode = mode;
    lines.DirectionFlag = direction;
    lines.TimeFlag = time;
    lines.StateFlag = state;
    // A known previous tick makes the time difference predictable; AddByte is given 1012 below.
    lines.LastTick = 1000;
    // The wrap column of 100 is far beyond any expected text, so each row yields exactly one line.
    const auto added = lines.AddByte(quint8(byte), dir, 100, 1012, stateName, masked);
    QVERIFY(added.Added);
    QCOMPARE(lines.Lines, QStringList{text});
    // The tick moves on even in rows that do not show the time, so switching the display on later
    // measures from the last byte and not from an old one.
    QCOMPARE(lines.LastTick, 1012);
  }

  void wrapAndMaxLines_data() {
    QTest::addColumn<int>("wrap");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("lines");
    // With wrap column 3 a line takes bytes until it holds three characters; the next byte opens a
    // new line. Seven bytes give 3 + 3 + 1.
    QTest::newRow("appended until the wrap column")
        << 3 << 128 << "ABCDEFG" << QStringList{"ABC", "DEF", "G"};
    QTest::newRow("MaxLines 4: a fifth line removes the first")
        << 1 << 4 << "ABCDE" << QStringList{"B", "C", "D", "E"};
    // Ten bytes at two per line make five lines, AB to IJ. The limit of 4 drops AB, so the limit
    // counts wrapped lines and not bytes.
    QTest::newRow("MaxLines 4 with wrapped lines")
        << 2 << 4 << "ABCDEFGHIJ" << QStringList{"CD", "EF", "GH", "IJ"};
  }
  void wrapAndMaxLines() {
    QFETCH(int, wrap);
    QFETCH(int, maxLines);
    QFETCH(QString, bytes);
    QFETCH(QStringList, lines);
    TTerminalLines model;
    model.MaxLines = maxLines;
    // Feeds the bare model first, without a window, so a failure here points to the line logic and
    // a failure further down to the memo.
    for (const QChar c : bytes) model.AddByte(quint8(c.unicode()), 'r', wrap, 0, std::nullopt);
    QCOMPARE(model.Lines, lines);

    // The window shows exactly the model's lines.
    TTerm term;
    term->Lines().MaxLines = maxLines;
    // The wrap column follows from the memo's width at 7 pixels per character: 21 pixels give
    // column 3. The check below confirms this premise before any byte is sent.
    term->Memo1->resize(7 * wrap, 300);
    QCOMPARE(term->WrapColumn(), wrap);
    for (const QChar c : bytes) Rx(term.W, c.unicode());
    QCOMPARE(term->Lines().Lines, lines);
    QCOMPARE(term.Text(), lines.join(QLatin1Char('\n')));
  }

  void logLinesAndStop() {
    TTerm term;
    // Constructing the window is enough to make it the global log and the registered terminal
    // window; no attach call is needed for that.
    QVERIFY(&TerminalLog() == static_cast<ITerminalLog*>(term.W.data()));
    QCOMPARE(TerminalWindowHandle.data(), static_cast<QObject*>(term.W.data()));
    QVERIFY(TerminalLog().IsLogging());
    TerminalLog().LogLine(QStringLiteral("Tx= 02 11 "));
    Rx(term.W, 'A');  // a short last line takes the byte
    // LogLine always opens a new line, unlike a received byte, which was added to the end of the
    // previous one.
    TerminalLog().LogLine(QStringLiteral("Rx= 81 "));
    QCOMPARE(term->Lines().Lines, (QStringList{"Tx= 02 11 A", "Rx= 81 "}));
    QCOMPARE(term.Text(), QStringLiteral("Tx= 02 11 A\nRx= 81 "));

    term->miStartStopClick();
    QCOMPARE(term->windowTitle(), QStringLiteral("SCom-Monitor - stopped"));
    QVERIFY(!TerminalLog().IsLogging());
    // While stopped, both ways in are closed: the log line and the received byte leave the two
    // existing lines as they are.
    TerminalLog().LogLine(QStringLiteral("Tx= 03 "));
    Rx(term.W, 'B');
    QCOMPARE(term->Lines().Lines.size(), 2);
    // The menu text is brought up to date when the menu pops up, so the test has to simulate that
    // before it reads the text.
    term->PopupMenu1Popup();
    QCOMPARE(term->miStartStop->text(), QStringLiteral("S&tart"));

    term->miStartStopClick();
    QCOMPARE(term->windowTitle(), QStringLiteral("SCom-Monitor activated"));
    QVERIFY(TerminalLog().IsLogging());
    term->PopupMenu1Popup();
    QCOMPARE(term->miStartStop->text(), QStringLiteral("S&top"));
    QCOMPARE(term->miStartStop->shortcut(), QKeySequence(Qt::Key_F9));

    // Clearing must empty the model and the memo together, because the memo is meant to mirror the
    // model's lines.
    term->miLoeschenClick();
    QVERIFY(term->Lines().Lines.isEmpty());
    QVERIFY(term.Text().isEmpty());
  }

  void menuTicks() {
    TTerm term;
    QCOMPARE(term->objectName(), QStringLiteral("frmSComTerminal"));
    QCOMPARE(term->windowTitle(), QStringLiteral("Terminal"));
    // The ticks are set when the menu opens. A new terminal starts in mixed mode with the time
    // display off.
    term->PopupMenu1Popup();
    QVERIFY(term->miMixed->isChecked() && !term->miHex->isChecked() && !term->miZeit->isChecked());
    // trigger() goes through the action and its connection, whereas calling a click handler
    // directly would skip both. Choosing hex must also take the tick away from mixed.
    term->miHex->trigger();  // as the user picks it
    term->miDirection->trigger();
    QVERIFY(term->miHex->isChecked() && !term->miMixed->isChecked() && term->miDirection->isChecked());
    QCOMPARE(term->Lines().DisplayMode, 0);
    QVERIFY(term->Lines().DirectionFlag);
    Rx(term.W, 0x0D);
    QCOMPARE(term.Text(), QStringLiteral(" r$0D"));

    // One trigger must toggle exactly once. If the action and its handler both flipped the state,
    // the tick would be gone again here. The direct call to the handler then flips it back.
    term->mnuErrorLogging->trigger();
    QVERIFY(term->mnuErrorLogging->isChecked());
    term->mnuErrorLoggingClick();
    QVERIFY(!term->mnuErrorLogging->isChecked());
    term->mnuOvrexClick();
    QVERIFY(term->mnuOvrex->isChecked());
  }

  void maxLinesInput_data() {
    QTest::addColumn<QStringList>("answers");  // "!" cancels
    QTest::addColumn<int>("maxLines");
    QTest::newRow("taken") << QStringList{"256"} << 256;
    // 2 lies below the lower limit of 4 and 2000 above the upper limit of 1024, so each brings the
    // prompt back; 64 is the first answer accepted.
    QTest::newRow("asked again until in range") << QStringList{"2", "2000", "64"} << 64;
    QTest::newRow("limits") << QStringList{"1024"} << 1024;
    // Text that is no number ends the dialog at once, without asking again, and the default of 128
    // stays.
    QTest::newRow("not a number") << QStringList{"many"} << 128;
    QTest::newRow("cancelled") << QStringList{"!"} << 128;
    QTest::newRow("out of range, then cancelled") << QStringList{"3", "!"} << 128;
  }
  void maxLinesInput() {
    QFETCH(QStringList, answers);
    QFETCH(int, maxLines);
    ScriptedPrompts prompts;
    // Queues one expected prompt per answer, in order. The last argument tells whether the user
    // confirms, so "!" plays a cancelled dialog.
    for (const QString& a : answers)
      prompts.ExpectInput(QStringLiteral("Anzahl Zeilen = [4..1024]"), a, a != QLatin1String("!"));
    TTerm term;
    term->miAnzahlZeilenClick();
    // Proves that the terminal asked as often as scripted; a loop that gave up too early would
    // leave answers over.
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(term->Lines().MaxLines, maxLines);
  }

  // ---- the value stream ------------------------------------------------------------------------

  void streamDecoder_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ovrex");
    QTest::addColumn<QList<qintptr>>("bytes");
    QTest::addColumn<QStringList>("values");  // "value/number"
    // Two 0xFE bytes open a block, then each value comes low byte first: 0x05 + 0x01 * 256 = 261,
    // and 0x0A + 0 = 10. Values are numbered from 1.
    QTest::newRow("two values") << 2 << true << QList<qintptr>{0xFE, 0xFE, 0x05, 0x01, 0x0A, 0x00}
                                << QStringList{"261/1", "10/2"};
    // After the expected two values the decoder waits for a new start, so 0x00 0x07 does not
    // become a third value.
    QTest::newRow("a trailing byte is ignored")
        << 2 << true << QList<qintptr>{0xFE, 0xFE, 0x05, 0x01, 0x0A, 0x00, 0x00, 0x07}
        << QStringList{"261/1", "10/2"};
    // With one value per block, 0x01 0x02 gives 1 + 2 * 256 = 513. The second start resets the
    // numbering, so the next value is number 1 again.
    QTest::newRow("two blocks") << 1 << true << QList<qintptr>{0xFE, 0xFE, 0x01, 0x02, 0xFE, 0xFE, 0x03, 0x00}
                                << QStringList{"513/1", "3/1"};
    // A timed-out read arrives as -2, whose low eight bits are also 0xFE. The row fails if the
    // decoder compares only the low byte.
    QTest::newRow("timed-out reads start no block")
        << 2 << true << QList<qintptr>{-2, -2, 0x05, 0x01, 0x0A, 0x00} << QStringList{};
    QTest::newRow("a single 0xFE is no start")
        << 2 << true << QList<qintptr>{0xFE, 0x05, 0x01, 0x0A, 0x00} << QStringList{};
    QTest::newRow("decoder off") << 2 << false << QList<qintptr>{0xFE, 0xFE, 0x05, 0x01, 0x0A, 0x00}
                                 << QStringList{};
    // Bytes marked secret (-1000 - byte here) are never decoded.
    QTest::newRow("secret bytes") << 2 << true << QList<qintptr>{0xFE, 0xFE, -1005, -1001, -1010, -1000}
                                  << QStringList{};
  }
  void streamDecoder() {
    QFETCH(int, count);
    QFETCH(bool, ovrex);
    QFETCH(QList<qintptr>, bytes);
    QFETCH(QStringList, values);
    // Declared before the terminal and so destroyed after it; the receiver of the values outlives
    // their sender.
    TStreamEditor editor;
    StreamWindowHandle = &editor;
    StreamValueCount = count;
    TTerm term;
    // The decoder is off in a new terminal, so one click switches it on; the "decoder off" row
    // leaves it alone.
    if (ovrex) term->mnuOvrexClick();
    for (qintptr b : bytes) {
      // Undoes the table's coding: -1005 becomes byte 5 with the secret mark. The timeout value -2
      // is above the limit and passes unchanged.
      if (b <= -1000)
        Rx(term.W, -1000 - b, 1);
      else
        Rx(term.W, b);
    }
    // Delivers whatever is still queued before comparing. Without it, rows that expect no values
    // could pass merely because a message had not arrived yet.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(editor.Values, values);
    // Though they start no block, timeouts still have to appear in the memo.
    if (bytes.first() == -2) QVERIFY(term.Text().startsWith(QStringLiteral("<timeout><timeout>")));
  }

  // ---- rolling log files ----------------------------------------------------------------------

  void rollingLogFilter_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("kept");
    QTest::newRow("telegram") << "Tx= 02 11 " << true;
    QTest::newRow("RAdi2 bytes") << "AB<13>" << true;
    // The foreign text is found inside the line, here behind a time, and not only at its start.
    QTest::newRow("foreign sync") << "12:00:01 Rx from S8 AA" << false;
    QTest::newRow("Fenk chatter") << "AA From Fenk: 3" << false;
    // The sync character is dropped only when it is the whole line; "#?" in the next row stays
    // because it carries more.
    QTest::newRow("lone sync character") << "#" << false;
    QTest::newRow("sync character among bytes") << "#?" << true;
  }
  void rollingLogFilter() {
    QFETCH(QString, line);
    QFETCH(bool, kept);
    QCOMPARE(TRollingLog::Keep(line), kept);
  }

  void rollingLog() {
    TTerm term;
    const QStringList chatter{"Tx= 01 ", "Rx from S8 AA", "AA From Fenk", "#", "Rx= 02 "};
    for (const QString& l : chatter) TerminalLog().LogLine(l);
    // Occupies number 0, so the first move has to pass it by and take number 1. The content is
    // checked later to show that it was not overwritten.
    QFile older(path(QStringLiteral("Telegrams_0.tmp")));
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("kept as it is\r\n");
    older.close();

    // Starting the log writes the memo's lines at once and clears the memo instead of waiting for
    // the first minute.
    term->mnuLogFileClick();
    QCOMPARE(term->mnuLogFile->text(), QStringLiteral("Stop L&ogfile"));
    QVERIFY(term->SaveTimer->isActive());
    QCOMPARE(term->SaveTimer->interval(), 60000);
    QVERIFY(term->Lines().Lines.isEmpty());
    QStringList file = FileLines(path(QStringLiteral("terminal.tmp")));
    // One header plus the two telegram lines; the three chatter lines were filtered out.
    QCOMPARE(file.size(), 3);
    QVERIFY2(HeaderPattern.match(file.first()).hasMatch(), qPrintable(file.first()));
    QCOMPARE(file.mid(1), (QStringList{"Tx= 01 ", "Rx= 02 "}));

    // Each minute appends what the memo shows and clears it.
    for (int minute = 1; minute <= TRollingLog::MinutesPerFile; ++minute) {
      TerminalLog().LogLine(QStringLiteral("minute %1").arg(minute));
      term->SaveTimerTimer();
      QVERIFY(term->Lines().Lines.isEmpty());
    }
    file = FileLines(path(QStringLiteral("terminal.tmp")));
    // Three lines from the start plus one for each of the 60 ticks make 63. The sixtieth tick
    // still belongs to the old file, so nothing has moved yet.
    QCOMPARE(file.size(), 3 + TRollingLog::MinutesPerFile);
    QCOMPARE(file.last(), QStringLiteral("minute 60"));
    QVERIFY(!QFile::exists(path(QStringLiteral("Telegrams_1.tmp"))));

    // After sixty minutes the file moves to the next free number.
    TerminalLog().LogLine(QStringLiteral("minute 61"));
    // The move comes before the write: the old file leaves with its 63 lines, and "minute 61" goes
    // under a fresh header in the new terminal.tmp.
    term->SaveTimerTimer();
    QCOMPARE(ReadAll(path(QStringLiteral("Telegrams_0.tmp"))), QStringLiteral("kept as it is\r\n"));
    QCOMPARE(FileLines(path(QStringLiteral("Telegrams_1.tmp"))).size(), 3 + TRollingLog::MinutesPerFile);
    file = FileLines(path(QStringLiteral("terminal.tmp")));
    QCOMPARE(file.size(), 2);
    QVERIFY(HeaderPattern.match(file.first()).hasMatch());
    QCOMPARE(file.last(), QStringLiteral("minute 61"));
    // Number 0 was taken and 1 has just been used, so the next candidate is 2.
    QCOMPARE(term->RollingLog().FileNumber(), 2);

    term->mnuLogFileClick();
    QCOMPARE(term->mnuLogFile->text(), QStringLiteral("Start L&ogfile"));
    QVERIFY(!term->SaveTimer->isActive());
    TerminalLog().LogLine(QStringLiteral("not logged"));
    // A tick that comes after logging was stopped must neither clear the memo nor touch the file.
    term->SaveTimerTimer();
    QCOMPARE(term->Lines().Lines, QStringList{"not logged"});
    QCOMPARE(FileLines(path(QStringLiteral("terminal.tmp"))).size(), 2);
  }

  // A file that cannot be written keeps the lines in the memo; a move that
  // fails is noted and tried again at the next minute.
  void rollingLogFileErrors() {
    TTerm term;
    term->mnuLogFileClick();
    const QString log = path(QStringLiteral("terminal.tmp"));
    QVERIFY(QFile::remove(log));
    // A directory with the log's name makes opening the file for writing fail, without depending
    // on file permissions.
    QVERIFY(QDir(WorkDir).mkdir(QStringLiteral("terminal.tmp")));  // in the way
    TerminalLog().LogLine(QStringLiteral("first"));
    term->SaveTimerTimer();
    // The memo keeps the line and says why, once while the failure lasts.
    const QString note = QStringLiteral("Logfile ") + log + QStringLiteral(" could not be written: ");
    QCOMPARE(term->Lines().Lines.size(), 2);
    QCOMPARE(term->Lines().Lines.first(), QStringLiteral("first"));
    QVERIFY2(term->Lines().Lines.last().startsWith(note), qPrintable(term->Lines().Lines.last()));
    // The second failing tick must not add the note again, or the memo would fill up during a long
    // failure.
    term->SaveTimerTimer();
    QCOMPARE(term->Lines().Lines.size(), 2);
    QVERIFY(QDir(WorkDir).rmdir(QStringLiteral("terminal.tmp")));
    TerminalLog().LogLine(QStringLiteral("second"));
    term->SaveTimerTimer();
    QVERIFY(term->Lines().Lines.isEmpty());
    QStringList file = FileLines(log);
    QVERIFY(HeaderPattern.match(file.value(0)).hasMatch());
    // The file is made anew, so it begins with a header; then come "first", the failure note and
    // "second". Nothing noted during the failure is lost, and the order is kept.
    QCOMPARE(file.size(), 4);
    QCOMPARE(file.at(1), QStringLiteral("first"));
    QVERIFY(file.at(2).startsWith(note));
    QCOMPARE(file.at(3), QStringLiteral("second"));

    while (term->RollingLog().Minutes() < TRollingLog::MinutesPerFile) term->SaveTimerTimer();
    QVERIFY(QFile::remove(log));  // gone when it is due to move
    // The move has no source and fails. This tick still creates a new file holding only its
    // header, while the note about the failure waits in the memo.
    term->SaveTimerTimer();
    QCOMPARE(term->Lines().Lines.size(), 1);
    QVERIFY(term->Lines().Lines.first().contains(QStringLiteral("could not be moved")));
    QVERIFY(!QFile::exists(path(QStringLiteral("Telegrams_0.tmp"))));
    // The retry moves that header-only file to Telegrams_0.tmp, then writes the waiting note into
    // a fresh log. The minute count starts again and stands at 1 after this tick.
    term->SaveTimerTimer();
    QVERIFY(QFile::exists(path(QStringLiteral("Telegrams_0.tmp"))));
    QCOMPARE(FileLines(path(QStringLiteral("Telegrams_0.tmp"))).size(), 1);  // its header
    QVERIFY(FileLines(log).last().contains(QStringLiteral("could not be moved")));
    QCOMPARE(term->RollingLog().Minutes(), 1);
  }

  // A log file that cannot be made at the start keeps the memo's lines and
  // shows why in the memo; the next minute that can write takes them.
  void rollingLogStartFailureIsShown() {
    TTerm term;
    TerminalLog().LogLine(QStringLiteral("Tx= 01 "));
    QVERIFY(QDir(WorkDir).mkdir(QStringLiteral("terminal.tmp")));  // in the way
    term->mnuLogFileClick();
    // Logging counts as started despite the failure; otherwise the following ticks would not try
    // again.
    QVERIFY(term->RollingLog().Active());
    // Keeps a copy, because the memo is emptied as soon as the write succeeds and the file is
    // compared with these lines.
    const QStringList lines = term->Lines().Lines;
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("Tx= 01 "));
    QVERIFY2(lines.last().startsWith(QStringLiteral("Logfile ") + path(QStringLiteral("terminal.tmp")) +
                                     QStringLiteral(" could not be written: ")),
             qPrintable(lines.last()));
    QVERIFY(term.Text().contains(lines.last()));
    QVERIFY(QDir(WorkDir).rmdir(QStringLiteral("terminal.tmp")));
    term->SaveTimerTimer();
    QVERIFY(term->Lines().Lines.isEmpty());
    // Skips the header; the telegram and the failure note must both have reached the file, in memo
    // order.
    QCOMPARE(FileLines(path(QStringLiteral("terminal.tmp"))).mid(1), lines);
  }

  // ---- saving --------------------------------------------------------------------------------

  void save_data() {
    QTest::addColumn<QString>("name");  // empty: cancelled
    QTest::addColumn<QString>("written");
    // The default extension is added only to a name without one; "traffic.log" in the next row
    // keeps its own.
    QTest::newRow("default extension") << "traffic"
                                       << "traffic.TXT";
    QTest::newRow("own extension") << "traffic.log"
                                   << "traffic.log";
    QTest::newRow("cancelled") << ""
                               << "";
  }
  void save() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    ScriptedPrompts prompts;
    // An empty path stands for a dialog the user cancelled.
    prompts.ExpectSaveFile(name.isEmpty() ? QString() : path(name));
    TTerm term;
    TerminalLog().LogLine(QStringLiteral("Tx= 02 11 "));
    TerminalLog().LogLine(QStringLiteral("Rx= 03 00 0A 55 "));
    term->mnuSaveClick();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.LastFileRequest().Title, QStringLiteral("Save protocol file"));
    QCOMPARE(prompts.LastFileRequest().DefaultExt, QStringLiteral("TXT"));
    if (written.isEmpty()) {
      // Cancelling must leave no file at all, not even an empty one.
      QCOMPARE(QDir(WorkDir).entryList(QDir::Files), QStringList{});
      return;
    }
    // Every line ends with CR LF, the last one included, and the trailing blanks of the telegram
    // lines are kept.
    QCOMPARE(ReadAll(path(written)), QStringLiteral("Tx= 02 11 \r\nRx= 03 00 0A 55 \r\n"));
  }

  // ---- attaching and closing -------------------------------------------------------------------

  void menusFollowTheProtocol() {
    TChipComProtocol chipCom;
    TSComProtocol radi2;
    TTerm term;
    // Menu entries that must disappear under the ChipCom protocol and come back under RAdi2; the
    // same list serves both checks.
    const QList<QAction*> hidden{
        term->miHex,      term->miMixed,         term->miDezimal,   term->N1,
        term->N2,         term->miSComState,     term->miDirection, term->miAnzahlZeilen,
        term->mnuLogFile, term->mnuErrorLogging, term->XChgByte1,   term->SComAdresse1};
    // Set before attaching, in step with the protocol that is attached, so both name the same one
    // when the menus are adjusted.
    ActiveProtocol = &chipCom;
    term->AttachProtocol(&chipCom);
    QCOMPARE(chipCom.TerminalHandle.data(), static_cast<QObject*>(term.W.data()));
    for (QAction* a : hidden) QVERIFY2(!a->isVisible(), qPrintable(a->objectName()));
    QVERIFY(term->miZeit->isVisible() && term->miLoeschen->isVisible() && term->mnuSave->isVisible());
    QCOMPARE(term->miLoeschen->text(), QStringLiteral("&Löschen"));

    // The protocol changed: the menus change with it.
    ActiveProtocol = &radi2;
    term->AttachProtocol(&radi2);
    for (QAction* a : hidden) QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
    // The protocols are locals of this test, so the global must not keep pointing at them after it
    // ends.
    ActiveProtocol = nullptr;
  }

  void closeDetaches() {
    TChipComProtocol chipCom;
    ActiveProtocol = &chipCom;
    TTerm term;
    term->AttachProtocol(&chipCom);
    TerminalLog().LogLine(QStringLiteral("before"));
    // Closing detaches immediately, but the object lives until its deferred deletion is processed.
    // That is why the checks below may still use the window.
    term->close();  // freed soon after
    QVERIFY(chipCom.TerminalHandle.isNull());
    QVERIFY(TerminalWindowHandle.isNull());
    // TerminalLog() must still return a usable log after the window has gone; it is a different
    // one that reports no logging.
    QVERIFY(&TerminalLog() != static_cast<ITerminalLog*>(term.W.data()));
    QVERIFY(!TerminalLog().IsLogging());
    QVERIFY(term->ExchangeBuffer() == nullptr);
    // Messages still on their way are ignored.
    Rx(term.W, 'A');
    // Sent directly and posted, a message can reach the window between closing and deletion, so
    // both ways are tried.
    PostMessage(term.W, WM_TERMINAL_TX, 'B');
    QCoreApplication::sendPostedEvents();
    // Sending posted events outside an event loop leaves deferred deletions waiting, so they have
    // to be asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(term.W.isNull());
    ActiveProtocol = nullptr;
  }

  // ---- with the ChipCom protocol -----------------------------------------------------------------

  // Access telegrams show masked, response times show, typing sends nothing;
  // neither the rolling log nor a saved file holds the PIN.
  void chipCom() {
    TChipComRig rig({true, 0, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TTerm term;
    term->AttachProtocol(rig.Prot);
    // Started before the traffic, so the access telegram goes through the rolling log and the file
    // can be searched for the PIN.
    term->mnuLogFileClick();
    term->miZeitClick();
    // The time switch reaches into the attached protocol, which supplies the response times looked
    // for below.
    QVERIFY(rig.Prot->LogTimes);

    const quint16 pin = rig.Sim().Pin();
    // Spells the PIN the way the terminal would print it, as two hex bytes, high byte first. The
    // trailing blank is trimmed so that a match at a line end is found too.
    const QString pinHex = BytesToHex(Bytes({pin >> 8, pin & 0xFF})).trimmed();
    auto access = rig.Raw(Tel({0x06, 0x12, 0x0A, 0x00, pin >> 8, pin & 0xFF}), -1);
    QVERIFY(rig.Run(access.get()));
    QCOMPARE(access->Reply, Bytes({0x81}));
    // The four leading bytes stay readable; the two PIN bytes and one more place after them are
    // masked.
    QVERIFY(term.Text().contains(QStringLiteral("06 12 0A 00 ** ** ** ")));
    QVERIFY(term.Text().contains(QStringLiteral("Responsetime: ")));
    QVERIFY(!term.Text().contains(pinHex));

    // Empties the simulator's record, so the comparison further down sees only what was sent after
    // the typing.
    rig.Sim().ClearReceivedBytes();
    const QString before = term.Text();
    QTest::keyClicks(term->Memo1, QStringLiteral("a#"));
    QCOMPARE(term.Text(), before);
    auto query = rig.Raw(Tel({0x02, 0x11}), 9);
    QVERIFY(rig.Run(query.get()));
    // A typed character would have gone out before the query and would stand in front of it, so an
    // exact match shows that nothing was sent.
    QCOMPARE(rig.Sim().ReceivedBytes(), Tel({0x02, 0x11}));  // nothing typed went out

    // Moves the masked traffic from the memo to the log file; the line logged next gives the saved
    // file some content of its own.
    term->SaveTimerTimer();
    ScriptedPrompts prompts;
    prompts.ExpectSaveFile(path(QStringLiteral("saved.txt")));
    TerminalLog().LogLine(QStringLiteral("after the minute"));
    term->mnuSaveClick();
    const QString logged = ReadAll(path(QStringLiteral("terminal.tmp")));
    QVERIFY(logged.contains(QStringLiteral("** ** **")));
    QVERIFY(!logged.contains(pinHex));
    QVERIFY(!ReadAll(path(QStringLiteral("saved.txt"))).contains(pinHex));
  }

  // ---- with the RAdi2 protocol -------------------------------------------------------------------

  void radi2Traffic_data() { AddWiredLinkRows(); }
  void radi2Traffic() {
    QFETCH(TSComLink, link);
    TSComRig rig(link);
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    // 0x41 is the letter A in mixed mode, so the value read back can be recognised in the memo as
    // "rA".
    rig.Memory().Write('D', 0x30, 0x41);
    TTerm term;
    term->AttachProtocol(rig.Prot);
    // These handlers toggle, so one call each switches the display on; the second calls below
    // switch it off again.
    term->miDirectionClick();
    term->miSComStateClick();
    term->miZeitClick();

    auto read = SComBuffer(&rig.Wnd, {"D0030"});
    QVERIFY(rig.Run(read.get()));
    QCOMPARE(read->GetValue(0), 0x41);
    // Lets terminal messages still in the queue arrive before the memo is read.
    QCoreApplication::sendPostedEvents();
    // Every byte with its time, direction and the transfer state.
    static const QRegularExpression entry(QStringLiteral("\\[\\d+\\] ([tr])(.+?)\\[(ts\\w+)\\]"));
    QStringList seen;
    for (auto it = entry.globalMatch(term.Text()); it.hasNext();) {
      const auto m = it.next();
      seen.append(m.captured(1) + m.captured(2));
    }
    // The first entry must be the sent command letter D, which shows that the log starts with the
    // request and not with the answer.
    QVERIFY2(seen.value(0) == QLatin1String("tD"), qPrintable(term.Text()));
    QVERIFY2(seen.contains(QStringLiteral("rA")), qPrintable(term.Text()));  // the value 0x41 read

    // A typed key goes to the bus as it is.
    rig.Sim().ClearReceivedBytes();
    // With an empty memo and all additions off, the memo must begin with the bare "#", without
    // time or direction in front.
    term->miLoeschenClick();
    term->miSComStateClick();
    term->miZeitClick();
    term->miDirectionClick();
    QTest::keyClick(term->Memo1, '#');
    // The simulator's answer to the typed key contains a question mark. Waiting for it shows that
    // the key made the full round trip.
    QVERIFY(QTest::qWaitFor([&] { return term.Text().contains(QStringLiteral("?")); }, 5000));
    QVERIFY(rig.Sim().ReceivedBytes().startsWith("#"));
    QVERIFY2(term.Text().startsWith(QStringLiteral("#")), qPrintable(term.Text()));
  }

  void addressEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("sent");  // -1: nothing
    // The address goes out with bit 7 set: 5 + 0x80 = 0x85.
    QTest::newRow("5") << "5" << 0x85;
    QTest::newRow("127") << "127" << 0xFF;
    QTest::newRow("hexadecimal") << "$0A" << 0x8A;
    // 133 is 0x85. Cut to seven bits it is 5, and with bit 7 set again it is sent as 0x85, the
    // same byte as for the entry 5.
    QTest::newRow("masked to seven bits") << "133" << 0x85;
    QTest::newRow("not a number") << "five" << -1;
    // A negative entry is refused outright and not cut to seven bits.
    QTest::newRow("negative") << "-1" << -1;
  }
  void addressEntry() {
    QFETCH(QString, entry);
    QFETCH(int, sent);
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TTerm term;
    term->AttachProtocol(rig.Prot);
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("SCom-Adresse [1..127]"), entry);
    rig.Sim().ClearReceivedBytes();
    term->SComAdresse1Click();
    QVERIFY(prompts.AllAnswered());
    QCoreApplication::sendPostedEvents();
    if (sent < 0) {
      QVERIFY(term.Text().isEmpty());
      // The counter stands at 1 after a refused first entry: opening the prompt set it, and the
      // bad text did not change it.
      QCOMPARE(term->AddressCounter(), 1);
      return;
    }
    // With bit 7 set the byte is at least 128, so it shows as a three-digit number and the
    // brackets bring it to five characters, as in "<133>".
    QCOMPARE(term.Text().left(5), QLatin1Char('<') + QString::number(sent) + QLatin1Char('>'));
    QVERIFY(QTest::qWaitFor([&] { return !rig.Sim().ReceivedBytes().isEmpty(); }, 5000));
    QCOMPARE(rig.Sim().ReceivedBytes().left(1), Bytes({sent}));
    // The counter keeps the address without bit 7: 0x85 leaves 5.
    QCOMPARE(term->AddressCounter(), sent & 127);
  }

  void addressCounterOffersTheNext() {
    TTerm term;
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("SCom-Adresse"), QString(), false);
    // Opening the prompt already advances the counter, even if it is then cancelled. The sequence
    // here is 1, then 127 as entered, then 128 on the next opening, and 1 again after that.
    term->SComAdresse1Click();
    QCOMPARE(term->AddressCounter(), 1);
    prompts.ExpectInput(QStringLiteral("SCom-Adresse"), QStringLiteral("127"));
    term->SComAdresse1Click();  // no RAdi2 protocol: nothing is sent
    QCOMPARE(term->AddressCounter(), 127);
    prompts.ExpectInput(QStringLiteral("SCom-Adresse"), QString(), false);
    term->SComAdresse1Click();
    QCOMPARE(term->AddressCounter(), 128);
    prompts.ExpectInput(QStringLiteral("SCom-Adresse"), QString(), false);
    term->SComAdresse1Click();
    QCOMPARE(term->AddressCounter(), 1);  // wrapped
    QVERIFY(prompts.AllAnswered());
  }

  // The entered letter and address are queued; write letters are refused.
  void xchgByte_data() {
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("queued");
    QTest::newRow("RAM read") << "D"
                              << "48" << true;
    // The lower-case letter is turned into its capital before it is shown in the address prompt
    // and queued; $10 is hexadecimal for 16.
    QTest::newRow("lower-case EEPROM read") << "r"
                                            << "$10" << true;
    // The address is empty because the refusal comes before the address prompt would appear.
    QTest::newRow("write letter refused") << "S"
                                          << "" << false;
    QTest::newRow("address not a number") << "X"
                                          << "abc" << false;
  }
  void xchgByte() {
    QFETCH(QString, letter);
    QFETCH(QString, address);
    QFETCH(bool, queued);
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    rig.Memory().Write('D', 48, 0x5C);
    TTerm term;
    term->AttachProtocol(rig.Prot);
    ScriptedPrompts prompts;
    prompts.ExpectInput(QStringLiteral("SCom-Kommando [D R X .. ] ="), letter);
    // The letter decides what comes second: a message for the write letter, otherwise the address
    // prompt, which names the capital letter.
    const bool write = letter == QLatin1String("S");
    if (write)
      prompts.ExpectMessage(QStringLiteral("Only the read commands"));
    else
      prompts.ExpectInput(QStringLiteral("SCom-Adresse: ") + letter.toUpper() + QStringLiteral(" von Adr="),
                          address);
    // Forgets items from the rig's start, so the first one seen afterwards belongs to this
    // command.
    rig.Sim().ClearRadi2Items();
    term->XChgByte1Click();
    QVERIFY(prompts.AllAnswered());
    if (!queued) {
      // After a refusal the terminal's own buffer must still be idle and the queue empty;
      // otherwise the next request would find it occupied.
      QCOMPARE(term->ExchangeBuffer()->State, xsIdle);
      QCOMPARE(QueueLength(), 0);
      return;
    }
    QVERIFY(QTest::qWaitFor([&] { return !rig.Sim().Radi2Items().isEmpty(); }, 5000));
    const SimRadi2Item item = rig.Sim().Radi2Items().first();
    QCOMPARE(item.Memory, letter.toUpper().at(0).toLatin1());
    // The bus must carry the parsed number: "48" is decimal, while "$10" arrives as 16.
    QCOMPARE(int(item.FullAddress), address == QLatin1String("48") ? 48 : 16);
    QVERIFY(!item.Write);
    // Waits for the transfer to end, so the buffer is free again before the terminal that owns it
    // goes away.
    QVERIFY(QTest::qWaitFor([&] { return term->ExchangeBuffer()->State == xsIdle; }, 5000));
  }

  void streamFromTheDevice() {
    TSComRig rig({false, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    TStreamEditor editor;
    StreamWindowHandle = &editor;
    StreamValueCount = 2;
    TTerm term;
    term->AttachProtocol(rig.Prot);
    term->mnuOvrexClick();
    rig.Sim().SetStream(200, {261, 10});
    // Four values make two full blocks of two. More may arrive before the wait ends, so the
    // comparison below takes only the first four.
    QVERIFY(QTest::qWaitFor([&] { return editor.Values.size() >= 4; }, 5000));
    rig.Sim().SetStream(0, {});
    QCOMPARE(editor.Values.mid(0, 4), (QStringList{"261/1", "10/2", "261/1", "10/2"}));
  }

  // The PIN cell's bytes never show: not in the memo, the rolling log or a saved file.
  void radi2PinNeverShown() {
    TSComRig rig({true, false, 0});
    QString error;
    QVERIFY2(rig.Start(&error), qPrintable(error));
    // Places the password cell at 0x140, where the items below write; this is what makes the
    // terminal treat these addresses as secret.
    SetCurrentDeviceSymbolsForTest(QHash<QString, int>{{QStringLiteral("EEA_Password"), 0x140}});
    TTerm term;
    term->AttachProtocol(rig.Prot);
    term->mnuLogFileClick();
    // All six values are above 127, so unmasked they would appear as numbers in brackets, 0xB7 as
    // "<183>". The search at the end looks for exactly this form.
    const QList<int> pin{0xB7, 0xC9, 0xDB, 0xE4, 0xF1, 0xA3};
    QStringList items;
    // Builds one write item per byte at consecutive addresses, from "W0140=b7" to "W0145=a3".
    for (int i = 0; i < pin.size(); ++i)
      items.append(QStringLiteral("W%1=%2").arg(0x140 + i, 4, 16, QLatin1Char('0')).arg(pin[i], 2, 16));
    auto write = SComBuffer(&rig.Wnd, items);
    QVERIFY(rig.Run(write.get()));
    QCOMPARE(rig.Wnd.Count(WM_XCHG_DONE, write.get()), 1);
    // Reading the cell back covers the other direction, where the secret comes from the device.
    auto read = SComBuffer(&rig.Wnd, {"R0140", "R0141"});
    QVERIFY(rig.Run(read.get()));
    // Masking affects the display only; the requester still receives the real value.
    QCOMPARE(read->GetValue(0), pin[0]);
    QCoreApplication::sendPostedEvents();

    QVERIFY(term.Text().contains(QStringLiteral("**")));
    term->SaveTimerTimer();
    ScriptedPrompts prompts;
    prompts.ExpectSaveFile(path(QStringLiteral("saved.txt")));
    TerminalLog().LogLine(QStringLiteral("after the minute"));
    term->mnuSaveClick();
    const QString texts[] = {ReadAll(path(QStringLiteral("terminal.tmp"))), term.Text(),
                             ReadAll(path(QStringLiteral("saved.txt")))};
    // Shows that the file holds the masked traffic, so the search below cannot succeed merely
    // because nothing was logged.
    QVERIFY(texts[0].contains(QStringLiteral("**")));
    for (const QString& text : texts)
      for (int b : pin)
        QVERIFY2(!text.contains(QLatin1Char('<') + QString::number(b) + QLatin1Char('>')), qPrintable(text));
  }
};

// The test class with its Q_OBJECT lives in this source file, so the generated moc code has to be
// included below it.
QTEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
