// The service report dialog: the report's text rules, the fields kept in
// Tyn.Ini, the key filters, saving (overwrite question, whole-file write, a
// failed write keeping the old file) and printing through the main window.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "shell/langtables.h"
#include "shell/reportdlg.h"
#include "shell/reportlines.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptedprompts.h"

using namespace Qt::StringLiterals;

namespace {

// The lines of a saved report (CR LF ends, every line ended).
QStringList SavedLines(const QString& path) {
  // Splitting text that ends in CR LF leaves one empty piece behind the last line end, and that
  // piece is dropped. An empty file splits into a single empty piece and so gives an empty list. A
  // file whose last CR LF is absent gives the same lines as a complete one, so a test that cares
  // about the final line end has to look at the raw bytes.
  const QString text = QString::fromLatin1(ReadBytes(path));
  QStringList lines = text.split(u"\r\n"_s);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// One line for each case of the body rules: a parameter number inside the label, a run of blanks
// before the equals sign, and a line without ' = ', which must come through unchanged.
const QStringList kBody = {
    u"Not-Halt (P10)   = 1"_s,
    u"Wiederanlauf     = 3"_s,
    u"Betriebsstunden"_s,
};
// What kBody must become. In "Wiederanlauf     = 3" five blanks stand before the equals sign; the
// first four turn into dots and the last stays. In the first line the six characters "(P10) " move
// to the front, which leaves three blanks, shown as two dots and one blank. Both lines keep their
// length.
const QStringList kConverted = {
    u"(P10) Not-Halt.. = 1"_s,
    u"Wiederanlauf.... = 3"_s,
    u"Betriebsstunden"_s,
};

// Stands in for the main window: prints (records) the list and removes the
// header as the main window does.
class FakeMainWindow : public QObject {
 public:
  // One copy of the whole list per print message, so a test can compare several prints.
  QList<QStringList> Printed;
  bool event(QEvent* e) override {
    // AsWinMessage yields a null pointer for events that are no window message, so the pointer is
    // tested before Msg is read. Everything but the print message goes on to QObject.
    if (auto* m = AsWinMessage(e); m && m->Msg == WM_PRINT_REPORT) {
      Printed << ReportLines();
      // The copy has to be taken before this call, because the header lines are gone from the
      // shared list afterwards. Without the removal a second print would carry two headers.
      RemoveLeadingLines(ReportLines(), ReportHeaderLineCount);
      return true;
    }
    return QObject::event(e);
  }
};

}  // namespace

// The dialog works on process-wide state: WorkDir, ReportLines(), the current language and
// MainWindowHandle. init() and cleanup() set these for every test function and data row, so no row
// depends on what an earlier one left behind.
class TestReportDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    LoadLangTables();
    m_workDir = WorkDir;
  }
  void init() {
    // Replacing the pointer deletes the previous directory with its files, so each row starts
    // without a Tyn.Ini or a report from the row before.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    WorkDir = m_dir->path();
    ReportLines().clear();
    TLangTexts::Instance().SetLanguage(LangEnglish);
    MainWindowHandle = nullptr;
  }
  void cleanup() {
    // printTwicePrintsTheSame() points the handle at an object on its own stack. Clearing it here
    // keeps later tests from sending to a destroyed window, also when a check fails and the test
    // returns early.
    MainWindowHandle = nullptr;
    ReportLines().clear();
    TLangTexts::Instance().SetLanguage(LangEnglish);
  }
  void cleanupTestCase() { WorkDir = m_workDir; }

  // ---- text rules ----------------------------------------------------------------

  void padCaption_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");
    // The caption is filled to one more than the width and then gets " = ". With width 20, the
    // four letters of "Date" take 17 blanks to reach 21 characters. A caption already longer than
    // that gets no filling, so "abcdef" at width 4 becomes "abcdef = ".
    QTest::newRow("Date, W 20") << u"Date"_s << 20 << u"Date"_s + QString(17, u' ') + u" = "_s;
    QTest::newRow("exactly W") << u"abcd"_s << 4 << u"abcd  = "_s;
    QTest::newRow("longer than W, not cut") << u"abcdef"_s << 4 << u"abcdef = "_s;
    QTest::newRow("W 0") << QString() << 0 << u"  = "_s;
  }
  void padCaption() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QCOMPARE(ReportFormatter::PadCaption(text, width), padded);
  }

  void convertLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("converted");
    // Six characters starting at "(P" go to the front, number and following blank together. Then a
    // blank followed by another blank becomes a dot, so the blank next to the equals sign or the
    // next word survives.
    QTest::newRow("parameter number to the front") << u"Not-Halt (P10)   = 1"_s << u"(P10) Not-Halt.. = 1"_s;
    QTest::newRow("blank run before =") << u"Wiederanlauf     = 3"_s << u"Wiederanlauf.... = 3"_s;
    QTest::newRow("double blank in the label") << u"Brenner  aus = 0"_s << u"Brenner. aus = 0"_s;
    // Dots are set only up to the first ' = ', which here lies inside the label at "P53 = 3". The
    // three blanks before the real value therefore stay, although the parameter number still
    // moves.
    QTest::newRow("label containing ' = '")
        << u"s Öffnungszeit Abblaseventil V3 (nur bei P53 = 3) (P55)   = 2,0"_s
        << u"(P55) s Öffnungszeit Abblaseventil V3 (nur bei P53 = 3)   = 2,0"_s;
    // Fewer than six characters remain after "(P", so just the three that exist are moved. The row
    // also shows that the move does not need a ' = ' in the line.
    QTest::newRow("(P near the line end") << u"Text (P1"_s << u"(P1Text "_s;
    QTest::newRow("no ' = ', blanks stay") << u"Status   aktiv"_s << u"Status   aktiv"_s;
    QTest::newRow("blanks after ' = ' stay") << u"a = b  c"_s << u"a = b  c"_s;
    QTest::newRow("empty") << QString() << QString();
  }
  void convertLine() {
    QFETCH(QString, line);
    QFETCH(QString, converted);
    QCOMPARE(ReportFormatter::ConvertLine(line), converted);
    // A converted line stays as it is: saving twice gives the same body.
    QCOMPARE(ReportFormatter::ConvertLine(converted), converted);
  }

  void headerLines() {
    ReportFormatter::Header header;
    header.Caption = u"Protocol file MRQ 760"_s;
    header.FileName = u"/tmp/r.TXT"_s;
    header.Date = u"14.12.26"_s;
    header.Time = u"09:05:07"_s;
    for (int i = 0; i < 14; ++i) header.Fields.append({u"Label  %1"_s.arg(i), u"v%1"_s.arg(i)});
    const QStringList lines = ReportFormatter::HeaderLines(header, 20);
    QCOMPARE(lines.size(), ReportHeaderLineCount);
    QCOMPARE(lines[0], u"Protocol file MRQ 760"_s);
    QCOMPARE(lines[1], u"File                  = /tmp/r.TXT"_s);
    QCOMPARE(lines[2], u"eMail                 = service@example.com"_s);
    QCOMPARE(lines[3], u"Date"_s + QString(17, u' ') + u" = 14.12.26"_s);
    QCOMPARE(lines[4], u"Time                  = 09:05:07"_s);
    // Header lines keep their blanks: only the body is converted.
    QCOMPARE(lines[5], u"Label  0              = v0"_s);
    QCOMPARE(lines[18], u"Label  13             = v13"_s);
  }

  void timeWithoutZone_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    // The locale decides the order of the date, the leading zero of the hour and the AM mark. Both
    // expected times carry seconds but no zone name.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"09:05:07"_s << u"14.12.26"_s;
    QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"9:05:07 AM"_s
                        << u"12/14/26"_s;
  }
  void timeWithoutZone() {
    QFETCH(QLocale, locale);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QCOMPARE(ReportFormatter::TimeText(QTime(9, 5, 7), locale), time);
    QCOMPARE(ReportFormatter::DateText(QDate(2026, 12, 14), locale), date);
  }

  void removeLeadingLines_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("removed");
    QTest::newRow("more than the header") << 25 << 19;
    QTest::newRow("fewer than the header") << 5 << 5;
    QTest::newRow("empty") << 0 << 0;
  }
  void removeLeadingLines() {
    QFETCH(int, held);
    QFETCH(int, removed);
    QStringList lines;
    for (int i = 0; i < held; ++i) lines << QString::number(i);
    // The result is the number of lines really removed, which is the smaller of the two counts: 19
    // of 25 held, but 5 of 5.
    QCOMPARE(RemoveLeadingLines(lines, ReportHeaderLineCount), removed);
    QCOMPARE(lines.size(), held - removed);
    // The lines are named by their old index, so after removing 19 of 25 the first one left must
    // read "19". This shows that the lines came off the front.
    if (!lines.isEmpty()) QCOMPARE(lines.first(), QString::number(removed));
  }

  // ---- the dialog -------------------------------------------------------------------

  void fieldsReadAndWrittenBack() {
    // The file has to exist before the dialog is built, because the constructor fills the fields
    // from it. Several keys are left out on purpose; the end of the test checks that closing adds
    // them.
    QVERIFY(WriteBytes(WorkDir + u"/Tyn.Ini"_s,
                       "[Statusbar]\r\nLogo=VK\r\n[ParaFile]\r\nServiceNo_Pelm=A-17\r\nBuilder=\r\n"
                       "IDNo=12345678\r\nConstStage=AB12\r\nSerialNo=99\r\nInfo2=Hallo Welt\r\n"));
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    {
      TfrmSaveVTKData dlg;
      QCOMPARE(dlg.edtKD_AuftragNr->text(), u"A-17"_s);
      QCOMPARE(dlg.EdtAuftraggeber->text(), QString());
      QCOMPARE(dlg.edtIdentNo->text(), u"12345678"_s);
      QCOMPARE(dlg.EdtBaustand->text(), u"AB12"_s);
      QCOMPARE(dlg.EdtSerNr->text(), u"99"_s);
      QCOMPARE(dlg.EdtInfo2->text(), u"Hallo Welt"_s);
      QVERIFY(!dlg.BtnPrint->isEnabled());  // print only after a save
      dlg.EdtAnlage->setText(u"Kessel 2"_s);
      dlg.edtKD_AuftragNr->clear();
      dlg.btnCancelClick();  // closing without saving keeps the fields all the same
    }
    // Closing the dialog also empties the shared report list.
    QVERIFY(ReportLines().isEmpty());
    const TIniFile ini(WorkDir + u"/Tyn.Ini"_s);
    QCOMPARE(ini.ReadString(u"ParaFile"_s, u"Plant_Customer"_s), u"Kessel 2"_s);
    // The default "x" tells an empty stored value from an absent key: a cleared field must be
    // written as an empty entry, and an absent key would return "x".
    QCOMPARE(ini.ReadString(u"ParaFile"_s, u"ServiceNo_Pelm"_s, u"x"_s), QString());
    QCOMPARE(ini.ReadString(u"ParaFile"_s, u"ConstStage"_s), u"AB12"_s);
    QCOMPARE(ini.ReadString(u"Statusbar"_s, u"Logo"_s), u"VK"_s);  // the rest of the file stays
    // These keys were not in the file and their fields stayed empty, yet closing must create an
    // entry for each. The key is passed as the failure text, so a failing run names it.
    for (const char* key : {"ServiceName_Pelm", "ServiceNo_Builder", "Contact_Builder", "Customer",
                            "ServiceNo_Customer", "Contact_Customer", "IDBurner", "TypeCode", "Info1"})
      QVERIFY2(ini.ValueExists(u"ParaFile"_s, QString::fromLatin1(key)), key);
    QVERIFY(prompts.AllAnswered());
  }

  // Values in Tyn.Ini longer than their fields' limits (users and other tools
  // edit the file) are shown whole, stay whole in the file however the dialog
  // closes, and stand whole in a saved report's header.
  void storedValuesLongerThanTheLimits_data() {
    QTest::addColumn<QString>("close");
    QTest::newRow("Cancel") << u"cancel"_s;
    QTest::newRow("Escape") << u"escape"_s;
    QTest::newRow("saved, then closed") << u"save"_s;
  }
  void storedValuesLongerThanTheLimits() {
    QFETCH(QString, close);
    // One text is six characters over the limit of forty and the other just one over. The size
    // checks below keep the test meaningful if someone edits the texts.
    const QString info2 = u"Kessel im Keller, Zugang ueber den Hof, Tor 3!"_s;  // 46
    const QString order = u"SA-2026-12-18-000000000000000000000000001"_s;       // 41
    QCOMPARE(info2.size(), 46);
    QCOMPARE(order.size(), 41);
    // All sixteen keys are present, in the order the unchanged file must keep. A key left out here
    // would be added on closing, and the byte comparison at the end would fail.
    const QByteArray ini = "[Statusbar]\r\nLogo=VK\r\n[ParaFile]\r\nServiceNo_Pelm=" + order.toLatin1() +
                           "\r\nServiceName_Pelm=Huber\r\nBuilder=\r\nServiceNo_Builder=\r\n"
                           "Contact_Builder=\r\nCustomer=\r\nServiceNo_Customer=\r\nContact_Customer=\r\n"
                           "Plant_Customer=\r\nIDBurner=\r\nTypeCode=\r\nIDNo=123456789\r\nConstStage=ABCDEFG\r\n"
                           "SerialNo=4711\r\nInfo1=\r\nInfo2=" + info2.toLatin1() + "\r\n";
    const QString iniPath = WorkDir + u"/Tyn.Ini"_s;
    QVERIFY(WriteBytes(iniPath, ini));
    const QString report = WorkDir + u"/report.TXT"_s;
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    if (close == u"save"_s) prompts.ExpectSaveFile(report);
    {
      TfrmSaveVTKData dlg;
      dlg.LabelWidth = 20;
      dlg.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dlg));
      QCOMPARE(dlg.edtKD_AuftragNr->text(), order);
      QCOMPARE(dlg.edtIdentNo->text(), u"123456789"_s);
      QCOMPARE(dlg.EdtBaustand->text(), u"ABCDEFG"_s);
      QCOMPARE(dlg.EdtInfo2->text(), info2);
      if (close == u"cancel"_s) {
        dlg.btnCancel->click();
      } else if (close == u"escape"_s) {
        QTest::keyClick(&dlg, Qt::Key_Escape);
      } else {
        dlg.btnSaveConfig->click();
        // value() returns an empty string for an index past the end, so a save that wrote nothing
        // shows up as a failed comparison and not as an out-of-range access.
        const QStringList lines = SavedLines(report);
        QCOMPARE(lines.value(5), ReportFormatter::PadCaption(dlg.lblKD_AuftragNr->text(), 20) + order);
        // Three fields share this header line, joined as ident/stage-serial. That is how sixteen
        // stored keys become fourteen header fields.
        QCOMPARE(lines.value(16),
                 ReportFormatter::PadCaption(dlg.LblTypschild->text(), 20) + u"123456789/ABCDEFG-4711"_s);
        QCOMPARE(lines.value(18), ReportFormatter::PadCaption(dlg.LblInfo2->text(), 20) + info2);
        dlg.btnCancel->click();
      }
      QVERIFY(!dlg.isVisible());
    }
    QVERIFY(prompts.AllAnswered());
    // Compared after the dialog has been destroyed, so anything written while closing or
    // destroying it is covered too.
    QCOMPARE(ReadBytes(iniPath), ini);
  }

  void escapeCloses() {
    TfrmSaveVTKData dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.EdtInfo1->setText(u"per Escape"_s);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(TIniFile(WorkDir + u"/Tyn.Ini"_s).ReadString(u"ParaFile"_s, u"Info1"_s), u"per Escape"_s);
  }

  // Typing into a field that holds what Tyn.Ini stored: the key filters and
  // the limits bound the typing; a stored value longer than its limit is
  // neither cut nor lengthened.
  void editFilters_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("stage: capitals, digits") << u"EdtBaustand"_s << QString() << u"ab.1Z-"_s << u"AB1Z"_s;
    QTest::newRow("stage: six at most") << u"EdtBaustand"_s << QString() << u"abcdefgh"_s << u"ABCDEF"_s;
    QTest::newRow("stage: blank and sign dropped") << u"EdtBaustand"_s << QString() << u" x+9"_s << u"X9"_s;
    QTest::newRow("ident: digits only") << u"edtIdentNo"_s << QString() << u"12a3.4 "_s << u"1234"_s;
    // Typing continues the stored "12": the digits 3 to 8 fill the field to eight characters, and
    // the 9 and the 0 are refused.
    QTest::newRow("ident: eight at most") << u"edtIdentNo"_s << u"12"_s << u"34567890"_s << u"12345678"_s;
    QTest::newRow("serial: digits only") << u"EdtSerNr"_s << QString() << u"0x77-1"_s << u"0771"_s;
    QTest::newRow("free text: forty at most") << u"EdtInfo1"_s << QString() << QString(45, u'a')
                                              << QString(40, u'a');
    QTest::newRow("free text stored longer") << u"EdtInfo2"_s << QString(45, u'i') << u"ab"_s << QString(45, u'i');
    QTest::newRow("stage stored longer") << u"EdtBaustand"_s << u"ABCDEFG"_s << u"h"_s << u"ABCDEFG"_s;
    QTest::newRow("ident stored longer") << u"edtIdentNo"_s << u"123456789"_s << u"0"_s << u"123456789"_s;
  }
  void editFilters() {
    QFETCH(QString, edit);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TfrmSaveVTKData dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* field = dlg.findChild<QLineEdit*>(edit);
    QVERIFY(field);
    // A fixed QLineEdit maxLength would cut text set by the program as well, so the rows with
    // longer stored values demand that the limit applies to typing alone. setText() leaves the
    // cursor at the end, so the keys that follow append.
    field->setText(stored);
    field->setFocus();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), shown);
    // Backspace has to get past the key filters, and it must shorten a value that is over its
    // limit by exactly one character, for example from 45 to 44.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), shown.chopped(1));
    dlg.reject();
  }

  void keyFilterDropsLettersOutsideAToZ() {
    // A null QChar means the key is dropped. Unicode counts ä and ß as letters and U+0661 as a
    // digit, so a filter built on QChar::isLetter() or isDigit() would let them through.
    QCOMPARE(TfrmSaveVTKData::BaustandKey(QChar(0xE4)), QChar());  // ä
    QCOMPARE(TfrmSaveVTKData::BaustandKey(QChar(0xDF)), QChar());  // ß
    QCOMPARE(TfrmSaveVTKData::DigitKey(QChar(0x0661)), QChar());   // an Arabic-Indic one
  }

  void saveWritesHeaderAndConvertedBody() {
    const QString path = WorkDir + u"/report.TXT"_s;
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    prompts.ExpectSaveFile(path);
    TfrmSaveVTKData dlg;
    dlg.LabelWidth = 20;
    // A fixed clock makes the date and time lines of the header predictable.
    dlg.Now = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); };
    dlg.SetDeviceCaption(u"MRQ 760"_s);
    QCOMPARE(dlg.windowTitle(), u"Protocol file MRQ 760"_s);
    dlg.EdtAnlage->setText(u"Kessel 2"_s);
    dlg.edtIdentNo->setText(u"123"_s);
    dlg.EdtBaustand->setText(u"AB"_s);
    dlg.EdtSerNr->setText(u"7"_s);
    dlg.btnSaveConfigClick();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.LastFileRequest().Title, u"Save protocol file"_s);

    const QStringList lines = SavedLines(path);
    QCOMPARE(lines.size(), ReportHeaderLineCount + kConverted.size());
    QCOMPARE(lines[0], u"Protocol file MRQ 760"_s);
    QCOMPARE(lines[1], ReportFormatter::PadCaption(u"File"_s, 20) + path);
    QCOMPARE(lines[3],
             ReportFormatter::PadCaption(u"Date"_s, 20) + ReportFormatter::DateText(QDate(2026, 12, 14)));
    QCOMPARE(lines[4],
             ReportFormatter::PadCaption(u"Time"_s, 20) + ReportFormatter::TimeText(QTime(9, 5, 7)));
    QCOMPARE(lines[13], ReportFormatter::PadCaption(u"Furnace"_s, 20) + u"Kessel 2"_s);
    QCOMPARE(lines[16], ReportFormatter::PadCaption(u"Type label"_s, 20) + u"123/AB-7"_s);
    // Everything behind the header must be the converted body.
    QCOMPARE(lines.mid(ReportHeaderLineCount), kConverted);
    // SavedLines() gives the same list with or without a final line end, so the last CR LF is
    // checked in the raw bytes.
    QVERIFY(ReadBytes(path).endsWith("Betriebsstunden\r\n"));
    // Saving leaves the converted body in the shared list, without the header that went into the
    // file.
    QCOMPARE(ReportLines(), kConverted);
    QVERIFY(dlg.BtnPrint->isEnabled());
    QCOMPARE(dlg.LastFileName(), path);
  }

  void saveTwiceSameBody() {
    const QString path = WorkDir + u"/report.TXT"_s;
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    // The overwrite question is expected once: the directory is fresh, so the file exists only at
    // the second save. That save starts from lines already converted, and the fixed clock allows a
    // comparison byte by byte.
    prompts.ExpectSaveFile(path).ExpectSaveFile(path).ExpectMessage(u"Overwrite?"_s, PbYes);
    TfrmSaveVTKData dlg;
    dlg.LabelWidth = 12;
    dlg.Now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };
    dlg.btnSaveConfigClick();
    const QByteArray first = ReadBytes(path);
    dlg.btnSaveConfigClick();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(ReadBytes(path), first);
  }

  // Cancelled dialog or refused overwrite: nothing written, the list as it was.
  void saveNotDone_data() {
    QTest::addColumn<bool>("cancelDialog");
    QTest::newRow("dialog cancelled") << true;
    QTest::newRow("overwrite refused") << false;
  }
  void saveNotDone() {
    QFETCH(bool, cancelDialog);
    const QString path = WorkDir + u"/report.TXT"_s;
    QVERIFY(WriteBytes(path, "old report\r\n"));
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    // An empty path plays the cancelled file dialog, and no overwrite question may follow it. In
    // the other row a path is chosen and the question is answered with No.
    if (cancelDialog)
      prompts.ExpectSaveFile(QString());
    else
      prompts.ExpectSaveFile(path).ExpectMessage(u"Overwrite?"_s, PbNo);
    TfrmSaveVTKData dlg;
    dlg.btnSaveConfigClick();
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(ReadBytes(path), QByteArray("old report\r\n"));
    // The lines must still be unconverted, so the conversion may not touch the shared list before
    // the user has agreed to the save.
    QCOMPARE(ReportLines(), kBody);
    QVERIFY(!dlg.BtnPrint->isEnabled());
  }

  // The new text could not be written: the error names the file, the old
  // file stays whole, the dialog stays open and print stays disabled.
  void failedWriteKeepsOldFile() {
    // A name so long that no temporary file can be made beside it.
    const QString path = WorkDir + u"/"_s + QString(246, u'r') + u".TXT"_s;
    // The name has 250 characters and still fits the usual limit of 255, so the old file can be
    // created. A temporary name made by adding a dot and six characters would need 257.
    QVERIFY(WriteBytes(path, "old report\r\n"));
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    prompts.ExpectSaveFile(path)
        .ExpectMessage(u"Overwrite?"_s, PbYes)
        .ExpectMessage(u"Error while creating file"_s);
    TfrmSaveVTKData dlg;
    dlg.show();
    dlg.btnSaveConfigClick();
    // On failure the messages really shown are printed, which tells a wrong text from an absent
    // one.
    QVERIFY2(prompts.AllAnswered(), qPrintable(prompts.Shown().join(u'\n')));
    QCOMPARE(ReadBytes(path), QByteArray("old report\r\n"));
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.BtnPrint->isEnabled());
    QVERIFY(dlg.LastFileName().isEmpty());
  }

  void printTwicePrintsTheSame() {
    // Declared before the dialog, so it outlives it while MainWindowHandle points here.
    FakeMainWindow main;
    MainWindowHandle = &main;
    const QString path = WorkDir + u"/report.TXT"_s;
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    prompts.ExpectSaveFile(path);
    TfrmSaveVTKData dlg;
    dlg.LabelWidth = 16;
    dlg.Now = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); };
    dlg.SetDeviceCaption(u"MRQ 760"_s);
    dlg.btnSaveConfigClick();
    dlg.BtnPrintClick();
    dlg.BtnPrintClick();
    // A failed QCOMPARE leaves the test function, so this check also guards the two index accesses
    // below.
    QCOMPARE(main.Printed.size(), 2);
    QCOMPARE(main.Printed[0], main.Printed[1]);
    QCOMPARE(main.Printed[0], SavedLines(path));  // the header names the file saved last
    QCOMPARE(ReportLines(), kConverted);
  }

  // init() has set the handle to null, so nobody takes the header off the list as the main window
  // would. The body must come out without it all the same.
  void printWithoutMainWindowLeavesBody() {
    ReportLines() = kBody;
    ScriptedPrompts prompts;
    prompts.ExpectSaveFile(WorkDir + u"/r.TXT"_s);
    TfrmSaveVTKData dlg;
    dlg.btnSaveConfigClick();
    dlg.BtnPrintClick();
    QCOMPARE(ReportLines(), kConverted);
  }

  void labelsFollowTheLanguage_data() {
    QTest::addColumn<int>("language");  // 1 to 8
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("button");
    QTest::newRow("German") << 1 << u"Protokolldatei"_s << u"Kundendiensttechniker"_s << u"&Speichern"_s;
    QTest::newRow("English") << 2 << u"Protocol file"_s << u"Technician"_s << u"&Save"_s;
    QTest::newRow("US English") << 3 << u"Protocol file"_s << u"Technician"_s << u"&Save"_s;
    QTest::newRow("French shows German")
        << 4 << u"Protokolldatei"_s << u"Kundendiensttechniker"_s << u"&Speichern"_s;
  }
  void labelsFollowTheLanguage() {
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, label);
    QFETCH(QString, button);
    TfrmSaveVTKData dlg;
    // The dialog is built in English and the language is switched afterwards, so its labels have
    // to change while it exists. The rows count from 1, while SetLanguage() counts from 0.
    TLangTexts::Instance().SetLanguage(language - 1);
    QCOMPARE(TfrmSaveVTKData::OwnCaption(), caption);
    QCOMPARE(dlg.lblKD_Techniker->text(), label);
    QCOMPARE(dlg.btnSaveConfig->text(), button);
  }

 private:
  // Owns the directory of the current row; init() replaces it, and the last one goes with the test
  // object.
  std::unique_ptr<QTemporaryDir> m_dir;
  // The working directory from before the first test, put back after the last.
  QString m_workDir;
};

QTEST_MAIN(TestReportDlg)
#include "tst_reportdlg.moc"
