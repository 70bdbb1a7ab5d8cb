// The EEPROM editor's frame without its window: the choice, the entry after
// the scanned devices, the pages built from the symbol file with their
// warnings in one box, the inert editor, and the first read of pages 0..2.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "core/workdir.h"
#include "shell/devicetable.h"
#include "sim/symbolfixtures.h"
#include "tests/tools/editorfixtures.h"
#include "tests/support/scriptedprompts.h"
#include "tools/editor/editorframe.h"

using namespace Qt::StringLiterals;

namespace {

// Counts the shown prompts whose record begins with "message". The question about loading the
// symbol file is scripted with ExpectMessage too, so a loaded file gives 2 in open(): the question
// and the single box of warnings.
int Messages(const ScriptedPrompts& prompts) {
  int n = 0;
  for (const QString& shown : prompts.Shown()) n += shown.startsWith(u"message"_s) ? 1 : 0;
  return n;
}

}  // namespace

class TstEditorFrame : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  // Written once for all tests. Both loaded rows of open() expect this path as the caption, so the
  // file found through the ident must be the same one.
  QString m_syc;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    WorkDir = m_dir.path();
    m_syc = WriteSymbolFixtureFile(m_dir.path(), EditorLabTable(), SimSymbolFormat::Syc);
    QVERIFY(!m_syc.isEmpty());
  }

  // Qt Test runs this before every data row as well, so a fourth entry added by one row does not
  // count in the next.
  void init() {
    DeviceTable().Reset();
    ResetBusDevices();
    // The name goes to Current(), which relies on AddDevice leaving the new entry current. open()
    // later looks the entries up by the same numbers, 1 to 3.
    for (int i = 1; i <= 3; ++i) {
      DeviceTable().AddDevice();
      DeviceTable().Current().Name = u"Gerät %1"_s.arg(i);
    }
    // The selection must return to entry 1 before the ident is set, as the loop leaves the last
    // entry current. The ident gives the file name in the question, "0312447.syc".
    DeviceTable().SelectDevice(1);
    DeviceTable().Current().Ident = u"0312447"_s;
  }
  void cleanupTestCase() {
    DeviceTable().Reset();
    ResetBusDevices();
  }

  void open_data() {
    QTest::addColumn<bool>("current");
    QTest::addColumn<QString>("question");  // answered No when empty ("<ident>.syc")
    QTest::addColumn<QString>("file");      // the dialog's answer
    QTest::addColumn<QString>("message");   // the box shown after the choice
    QTest::addColumn<bool>("inert");
    QTest::addColumn<int>("count");
    QTest::newRow("cancelled") << false << QString() << QString() << QString() << true << 3;
    QTest::newRow("file not valid") << false << QString() << u"gone.SYC"_s << u"File \""_s << true << 3;
    // Three scanned entries plus the one the editor adds for itself make 4; the inert rows stay at
    // 3.
    QTest::newRow("loaded") << false << u"Lade 0312447.syc"_s << QString() << u"NFS-Paras: Symbole fehlen"_s
                            << false << 4;
    QTest::newRow("current description, an entry of its own")
        << true << QString() << QString() << u"NFS-Paras: Symbole fehlen"_s << false << 4;
  }

  void open() {
    QFETCH(bool, current);
    QFETCH(QString, question);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(bool, inert);
    QFETCH(int, count);
    std::shared_ptr<TBusDevice> scanned;
    if (current) {
      scanned = TBusDevice::Create(u"scanned"_s, m_syc);
      DeviceTable().Current().BusDevice = scanned;
    }
    ScriptedPrompts prompts;
    if (!current) {
      prompts.ExpectMessage(u"Lade 0312447.syc"_s, question.isEmpty() ? PbNo : PbYes);
      // An empty path stands for a cancelled dialog. "gone.SYC" becomes a path in the temporary
      // directory where no such file was written, so the choice is made but loading fails.
      if (question.isEmpty()) prompts.ExpectOpenFile(file.isEmpty() ? QString() : m_dir.path() + u'/' + file);
    }
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    TEditorFrame frame(DeviceTable(), m_dir.path());
    QCOMPARE(frame.Open(scanned), !inert);
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'\n')));
    QCOMPARE(frame.Inert(), inert);
    QCOMPARE(DeviceTable().DeviceCount(), count);
    // The scanned entries keep their names in every row, even when the edited description belongs
    // to the current one.
    for (int i = 1; i <= 3; ++i) QCOMPARE(DeviceTable().Entry(i)->Name, u"Gerät %1"_s.arg(i));
    if (inert) {
      QVERIFY(frame.Caption().isEmpty() && frame.Pages().isEmpty());
      // Being online is not enough: an inert frame has no page to read.
      QVERIFY(!frame.TakeFirstRead(EpFS, true));
      return;
    }
    // The builders' warnings came in one box.
    QCOMPARE(Messages(prompts), current ? 1 : 2);
    QCOMPARE(frame.EntryIndex(), 4);
    QCOMPARE(frame.Caption(), DeviceTable().Entry(4)->Name);
    QCOMPARE(frame.Caption(), m_syc);
    QCOMPARE(DeviceTable().Entry(4)->FormName, u"frmEEPromDyn"_s);
    QCOMPARE(frame.Pages().size(), 4);
    // The pointer is tested before the rows are touched, as a failed QVERIFY leaves the function.
    const TBuiltPage* fs = frame.BuiltPage(EpFS);
    QVERIFY(fs && fs->Valid);
    QCOMPARE(fs->Rows.size(), 3);
    QCOMPARE(fs->Rows[1].Label, u"2B fsPara2"_s);
  }

  // Pages 0..2 read once each, only online, never the other pages.
  void firstRead() {
    ScriptedPrompts prompts;
    prompts.ExpectMessage(u"Lade 0312447.syc"_s, PbYes).ExpectMessage(u"Symbole fehlen"_s);
    TEditorFrame frame(DeviceTable(), m_dir.path());
    QVERIFY(frame.Open(nullptr));
    // Asked offline first: the refusal must not use up the page's one read, or the online request
    // on the next line would fail.
    QVERIFY(!frame.TakeFirstRead(EpFS, false));
    QVERIFY(frame.TakeFirstRead(EpFS, true));
    QVERIFY(!frame.TakeFirstRead(EpFS, true));
    // No bus read runs in this test, so taking the turn is by itself what marks the page as done.
    QVERIFY(frame.PageReadDone(EpFS));
    QVERIFY(!frame.TakeFirstRead(EpFunc, true));
    // The NFS block is missing from the symbols: its page is never read.
    QVERIFY(!frame.TakeFirstRead(EpNFS, true));
    QVERIFY(prompts.AllAnswered());
  }
};

QTEST_MAIN(TstEditorFrame)
#include "tst_editorframe.moc"
