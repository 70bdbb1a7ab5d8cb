// The image file tool end to end: the real main window on RAdi2 over a
// pseudo-terminal to the simulated laboratory device, scanned, the window
// opened from Extras > "&Sonderzugriff". A read names the bytes and fills the
// checksum rows, an image goes to a file and back into a fresh window, an
// edited value reaches the device's EEPROM; KPX texts are built, saved,
// loaded and transferred with the device's block checksum checked and
// rewritten; failures ask Retry or Cancel, and nothing is sent for a text
// that does not pass its checks.
#include <QFile>
#include <QGroupBox>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>

#include "core/func.h"
#include "core/widgets/editgroup.h"
#include "shell/printing.h"
#include "shell/windowregistry.h"
#include "tests/support/pdfpages.h"
#include "tests/tools/epx/epxlabrig.h"
#include "tools/epx/epxrules.h"
#include "tools/toolwindows.h"

using namespace Qt::StringLiterals;

namespace {
const QString Status = u"Daten wurden übertragen!"_s;

QStringList Writes(const Simulator& sim) {
  QStringList out;
  for (const QString& item : Radi2Wire(sim))
    if (item.startsWith(u'W')) out << item;
  return out;
}

// The image a write was sent from, after the write failed: its status line gives way to the failure's.
QStringList FailedWrite(QStringList image) {
  if (!image.isEmpty() && image.last().startsWith(Status)) image.removeLast();
  return image << u"Error during data transfer!"_s;
}

QStringList FileLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}
}  // namespace

class TstEpxFile : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() { ResetBusDevices(); }
  void cleanup() { ResetBusDevices(); }

  void readSaveLoadWrite() {
    TEpxLab lab;
    QVERIFY(lab.Scan());
    TfrmEPXFile* w = lab.Open();
    QVERIFY(w);
    QVERIFY(w->BtnEpxRead->isVisibleTo(w) && w->GrpBxCRCs->isVisibleTo(w));
    QVERIFY(!w->BtnProgModeON->isVisibleTo(w));  // not on ChipCom
    QVERIFY(!w->BtnEpxWrite->isEnabled() && !w->BtnEpxcancel->isEnabled());
    QCOMPARE(w->Core().RangeText(), u"0;511"_s);  // the test-bench checksum at 503

    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"0;511"_s);
    QVERIFY(lab.Run(w, w->BtnEpxRead));
    QStringList memo = lab.Memo(w);
    QCOMPARE(memo.size(), 1 + 512 + 1);
    QCOMPARE(memo[0].toUpper(), QFileInfo(lab.SymbolPath).fileName().toUpper());
    QVERIFY(memo.last().startsWith(Status));
    for (int a = 0; a < 512; ++a) QCOMPARE(EpxInteger(EpxLineValue(memo[a + 1])), lab.Eeprom(a));
    // Names by the RAM mirrors of the blocks, by the constants from EEA_WRONG_ADR on.
    const int fs = lab.Const("EEA_CONST_ANF"), nfs = lab.Const("EEAEPKANF");
    QCOMPARE(memo[fs + 1], EpxDataLine(fs, lab.Eeprom(fs), u"MB_0003"_s));
    QCOMPARE(memo[nfs + 2], EpxDataLine(nfs + 1, lab.Eeprom(nfs + 1), u"nfsMode"_s));
    const int pruef = lab.Const("EEA_PRUEF_CRC");
    QCOMPARE(memo[pruef + 1], EpxDataLine(pruef, lab.Eeprom(pruef), u"EEA_PRUEF_CRC"_s));
    const QStringList rows{QString::number(lab.Eeprom(lab.Const("EEA_CONST_CRC"))),
                           QString::number(lab.Eeprom(lab.Const("EEAEPKCRC"))), u"90"_s,
                           QString::number(lab.Eeprom(pruef)), u"107"_s, u"124"_s};
    for (int r = 0; r < EpxCrcRowCount; ++r) QCOMPARE(w->EGrpCRCs->GetEditText(r), rows[r]);
    QVERIFY(w->BtnEpxWrite->isEnabled() && !w->BtnEpxcancel->isEnabled());

    // File > Print (Ctrl+P): the listing, over several pages.
    const QString pdf = lab.Rig.Dir() + u"/listing.pdf"_s;
    lab.Form->Printing->Printer()->setOutputFormat(QPrinter::PdfFormat);
    lab.Form->Printing->Printer()->setOutputFileName(pdf);
    lab.Form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    lab.Prompts.ExpectPrint(true).ExpectMessage(u"Printing"_s);
    lab.Form->Item(u"mnuPrint"_s)->trigger();
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    QVERIFY2(PdfPageCount(pdf) > 1, qPrintable(QString::number(PdfPageCount(pdf))));  // two columns a page

    // Saved without the status line.
    const QString epx = lab.Rig.Dir() + u"/lab.EPX"_s;
    lab.Prompts.ExpectSaveFile(epx);
    w->BtnEpxSave->click();
    QVERIFY(lab.Prompts.AllAnswered());
    QCOMPARE(FileLines(epx), memo.mid(0, memo.size() - 1));
    lab.Close(w);

    // Loaded into a fresh window: the text, the caption, the rows.
    w = lab.Open();
    QVERIFY(w);
    lab.Prompts.ExpectOpenFile(epx);
    w->BtnEpxLoad->click();
    QVERIFY(lab.Prompts.AllAnswered());
    QCOMPARE(lab.Memo(w), memo.mid(0, memo.size() - 1));
    QCOMPARE(w->windowTitle(), epx);
    // Rows from the lines that name a checksum: the FS checksum's line names none here.
    QCOMPARE(w->EGrpCRCs->GetEditText(0), QString());
    for (int r = 3; r < EpxCrcRowCount; ++r) QCOMPARE(w->EGrpCRCs->GetEditText(r), rows[r]);

    // One value changed and written: the device holds it, and a new read shows it.
    const int address = pruef - 3;
    const int value = (lab.Eeprom(address) + 17) % 256;
    QStringList edited = lab.Memo(w);
    edited[address + 1] = EpxDataLine(address, value, u"x"_s);
    w->memoEpxFile->setPlainText(edited.join(u'\n'));
    lab.Rig.Sim->ClearRadi2Items();
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%2"_s.arg(address - 1).arg(address + 1));
    QVERIFY(lab.Run(w, w->BtnEpxWrite));
    QCOMPARE(lab.Eeprom(address), value);
    QCOMPARE(Writes(*lab.Rig.Sim), (QStringList{u"W%1=%2"_s.arg(address - 1).arg(lab.Eeprom(address - 1)),
                                                u"W%1=%2"_s.arg(address).arg(value),
                                                u"W%1=%2"_s.arg(address + 1).arg(lab.Eeprom(address + 1))}));
    QVERIFY(lab.Memo(w).last().startsWith(Status));
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%1"_s.arg(address));
    QVERIFY(lab.Run(w, w->BtnEpxRead));
    QCOMPARE(EpxInteger(EpxLineValue(lab.Memo(w).value(1))), value);
  }

  // A KPX over the test-bench block: built from a read, saved, loaded, transferred.
  void kpxTransfer_data() {
    QTest::addColumn<QString>("crc");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("fileSumBroken");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("checksum rewritten") << u"1"_s << QString() << false << QStringList{};
    QTest::newRow("data lines only") << u"0"_s << QString() << false << QStringList{};
    QTest::newRow("file checksum wrong") << u"1"_s << QString() << true << QStringList{u"CRC-error in file"_s};
    QTest::newRow("device block bad") << u"1"_s << u"badblock=EEA_PRUEF_ANF"_s << false
                                      << QStringList{u"CRC-Error!"_s, u"CRC-error in device"_s};
  }
  void kpxTransfer() {
    QFETCH(QString, crc);
    QFETCH(QString, fault);
    QFETCH(bool, fileSumBroken);
    QFETCH(QStringList, messages);
    TEpxLab lab;
    // Two bytes of the block, changed in the image.
    TfrmEPXFile* w = lab.ReadTestBench(2, 3);
    QVERIFY(w);
    const int first = lab.Const("EEA_PRUEF_ANF"), end = lab.Const("EEA_PRUEF_CRC");
    QStringList image = lab.Memo(w);
    image[1] = EpxDataLine(first + 2, 200, QString());
    image[2] = EpxDataLine(first + 3, 201, QString());
    w->memoEpxFile->setPlainText(image.join(u'\n'));

    lab.Prompts.ExpectInput(u"Start-Adresse"_s, QString::number(first))
        .ExpectInput(u"End-Adresse"_s, QString::number(end))
        .ExpectInput(u"CRC-Berechnung"_s, crc);
    w->BtnCreateKPX->click();
    QVERIFY(lab.Prompts.AllAnswered());
    QStringList kpx = lab.Memo(w);
    QCOMPARE(kpx.mid(1, 3), (QStringList{u"StartAdr=%1"_s.arg(first), u"EndAdr=%1"_s.arg(end), u"CRC="_s + crc}));
    QCOMPARE(kpx.size(), 4 + 2 + 2);
    const QString path = lab.Rig.Dir() + u"/block.KPX"_s;
    lab.Prompts.ExpectSaveFile(path);
    w->BtnEpxSave->click();
    QStringList saved = FileLines(path);
    QCOMPARE(saved, kpx.mid(0, kpx.size() - 1));  // the hint line goes
    if (fileSumBroken) {
      saved[4] = EpxDataLine(first + 2, 199, QString());
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write((saved.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    }

    lab.Prompts.ExpectOpenFile(path);
    w->BtnEpxLoad->click();
    QCOMPARE(w->windowTitle(), path);
    if (!fault.isEmpty()) QVERIFY(lab.Rig.Sim->InjectFault(fault));
    const QByteArray before = QByteArray::number(lab.Eeprom(first + 2));
    lab.Rig.Sim->ClearRadi2Items();
    for (const QString& m : messages) lab.Prompts.ExpectMessage(m);
    QVERIFY(lab.Run(w, w->BtnEpxWrite));
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    if (!messages.isEmpty()) {
      QCOMPARE(Writes(*lab.Rig.Sim), QStringList{});
      QCOMPARE(QByteArray::number(lab.Eeprom(first + 2)), before);
      return;
    }
    QCOMPARE(lab.Eeprom(first + 2), 200);
    QCOMPARE(lab.Eeprom(first + 3), 201);
    QStringList expected{u"W%1=200"_s.arg(first + 2), u"W%1=201"_s.arg(first + 3)};
    if (crc == u"1"_s) {
      quint8 block[EepromImageSize]{};
      for (int a = first; a <= end; ++a) block[a] = quint8(lab.Eeprom(a));
      const int sum = BlockChecksum(block, EepromImageSize, first, end, false);
      QCOMPARE(lab.Eeprom(end), sum);
      expected << u"W%1=%2"_s.arg(end).arg(sum);
      // The device's block was read first.
      QCOMPARE(Radi2Wire(*lab.Rig.Sim).first(), u"R%1"_s.arg(first));
    }
    QCOMPARE(Writes(*lab.Rig.Sim), expected);
    QVERIFY(lab.Memo(w).last().startsWith(Status));
  }

  // A failure at item 5 of 10 asks; Retry sends items 5..9 again, Cancel ends.
  void retryFromTheFailedItem_data() {
    QTest::addColumn<bool>("retry");
    QTest::newRow("retry") << true;
    QTest::newRow("cancel") << false;
  }
  void retryFromTheFailedItem() {
    QFETCH(bool, retry);
    TEpxLab lab;
    TPromptHook hook(lab.Prompts);
    TfrmEPXFile* w = lab.ReadTestBench(0, 9);
    QVERIFY(w);
    const int first = lab.Const("EEA_PRUEF_ANF");
    QStringList image = lab.Memo(w);
    for (int i = 1; i <= 10; ++i) image[i] = EpxDataLine(first + i - 1, 100 + i, QString());
    w->memoEpxFile->setPlainText(image.join(u'\n'));
    lab.Rig.Sim->ClearRadi2Items();
    // Five items pass (a fault the RAdi2 line does not know), the sixth is never answered.
    QVERIFY(lab.Rig.Sim->InjectFault(u"nak:5"_s));
    QVERIFY(lab.Rig.Sim->InjectFault(u"silence:1000"_s));
    hook.Before(u"Error during data transfer!"_s, [&] {
      lab.Rig.Sim->ClearFaults();
      QVERIFY(QTest::qWaitFor([&] { return lab.Rig.Sim->Radi2LineQuiet(); }, 10000));
      lab.Rig.Sim->ClearRadi2Items();
    });
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%2"_s.arg(first).arg(first + 9))
        .ExpectMessage(u"Error during data transfer!"_s, retry ? PbRetry : PbCancel);
    QVERIFY(lab.Run(w, w->BtnEpxWrite));
    QVERIFY(WaitUntil([&] { return !w->Core().Busy(); }, TEpxLab::JobWaitMs));
    QCOMPARE(w->Core().SentFrom(), retry ? 5 : 0);
    QStringList expected;
    if (retry)
      for (int i = 5; i < 10; ++i) expected << u"W%1=%2"_s.arg(first + i).arg(101 + i);
    QCOMPARE(Writes(*lab.Rig.Sim), expected);
    for (int i = 0; i < 5; ++i) QCOMPARE(lab.Eeprom(first + i), 101 + i);
    if (retry) {
      for (int i = 5; i < 10; ++i) QCOMPARE(lab.Eeprom(first + i), 101 + i);
      QVERIFY(lab.Memo(w).last().startsWith(Status));
    } else {
      // Given up: the edited image the write was sent from shows again, as after "&Abbrechen", without the
      // read's status line (half of it never reached the device) and saying the write failed.
      QCOMPARE(lab.Memo(w), FailedWrite(image));
      QVERIFY(w->BtnEpxWrite->isEnabled());
      // The next write takes the text as it is, the failure's line left out.
      lab.Rig.Sim->ClearRadi2Items();
      lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%2"_s.arg(first).arg(first + 9));
      QVERIFY(lab.Run(w, w->BtnEpxWrite));
      for (int i = 0; i < 10; ++i) QCOMPARE(lab.Eeprom(first + i), 101 + i);
      QCOMPARE(lab.Memo(w).size(), image.size());
      QVERIFY(lab.Memo(w).last().startsWith(Status));
    }
  }

  // The device falls silent in the middle of a write that follows a read; the user gives up. No line
  // claims the bytes written: neither the read's status line nor a new one.
  void silenceMidWrite_data() {
    QTest::addColumn<bool>("button");  // given up with "&Abbrechen" while waiting, else at the question
    QTest::newRow("cancel at the question") << false;
    QTest::newRow("abbrechen while waiting") << true;
  }
  void silenceMidWrite() {
    QFETCH(bool, button);
    TEpxLab lab;
    TfrmEPXFile* w = lab.ReadTestBench(0, 4);
    QVERIFY(w);
    const int first = lab.Const("EEA_PRUEF_ANF");
    QStringList image = lab.Memo(w);
    QVERIFY(image.last().startsWith(Status));
    QList<int> before;
    for (int i = 0; i < 5; ++i) before << lab.Eeprom(first + i);
    for (int i = 1; i <= 5; ++i) image[i] = EpxDataLine(first + i - 1, (before[i - 1] + 50) % 256, QString());
    w->memoEpxFile->setPlainText(image.join(u'\n'));
    lab.Rig.Sim->ClearRadi2Items();
    // Two bytes pass, the third is never answered.
    QVERIFY(lab.Rig.Sim->InjectFault(u"nak:2"_s));
    QVERIFY(lab.Rig.Sim->InjectFault(u"silence:1000"_s));
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%2"_s.arg(first).arg(first + 4));
    if (!button) lab.Prompts.ExpectMessage(u"Error during data transfer!"_s, PbCancel);
    w->BtnEpxWrite->click();
    if (button) {
      QVERIFY(WaitUntil([&] { return w->Core().Items().size() == 5 && Writes(*lab.Rig.Sim).size() >= 2; },
                        TEpxLab::JobWaitMs));
      w->BtnEpxcancel->click();
    }
    QVERIFY(WaitUntil([&] { return !w->Core().Busy() && lab.Prompts.AllAnswered(); }, TEpxLab::JobWaitMs));
    lab.Rig.Sim->ClearFaults();
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    QCOMPARE(lab.Memo(w), FailedWrite(image));
    for (const QString& line : lab.Memo(w)) QVERIFY2(!line.contains(Status), qPrintable(line));
    for (int i = 2; i < 5; ++i) QCOMPARE(lab.Eeprom(first + i), before[i]);
    QVERIFY(!w->Core().Busy() && w->BtnEpxWrite->isEnabled() && !w->BtnEpxcancel->isEnabled());
  }

  // A read the line lets down asks Retry or Cancel; Cancel leaves the window idle without a status line.
  void lineFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("after");  // boxes after the question
    QTest::newRow("no answer") << u"silence:100000"_s << QStringList{};
    QTest::newRow("other protocol") << u"other"_s << QStringList{u"Different protocol"_s, u"Different device"_s};
    QTest::newRow("line gone") << u"disconnect=2000"_s << QStringList{};
  }
  void lineFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, after);
    TEpxLab lab;
    QVERIFY(lab.Scan());
    TfrmEPXFile* w = lab.Open();
    QVERIFY(w);
    QVERIFY(lab.Rig.Sim->InjectFault(fault));
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"0;9"_s).ExpectMessage(u"Error during data transfer!"_s, PbCancel);
    for (const QString& m : after) lab.Prompts.ExpectMessage(m);
    QVERIFY(lab.Run(w, w->BtnEpxRead));
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    lab.Rig.Sim->ClearFaults();
    QVERIFY(!w->Core().Busy() && w->BtnEpxWrite->isEnabled() && !w->BtnEpxcancel->isEnabled());
    QVERIFY(!lab.Memo(w).last().startsWith(Status));
  }

  void cancelBringsTheImageBack() {
    TEpxLab lab;
    TfrmEPXFile* w = lab.ReadTestBench(0, 9);
    QVERIFY(w);
    const int first = lab.Const("EEA_PRUEF_ANF");
    const QStringList image = lab.Memo(w);
    QVERIFY(lab.Rig.Sim->InjectFault(u"silence:1000"_s));
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%2"_s.arg(first).arg(first + 9));
    w->BtnEpxWrite->click();
    QVERIFY(w->Core().Busy() && w->BtnEpxcancel->isEnabled());
    QCOMPARE(lab.Memo(w), QStringList{image[0]});
    w->BtnEpxcancel->click();
    QVERIFY(!w->Core().Busy() && !w->BtnEpxcancel->isEnabled() && w->BtnEpxWrite->isEnabled());
    QCOMPARE(lab.Memo(w), FailedWrite(image));  // the read's status line replaced: the write did not go through
    lab.Rig.Sim->ClearFaults();
  }

  // Cancelling a KPX transfer leaves the loaded KPX text in view, not the
  // image the KPX was built from.
  void cancelKeepsTheKpx() {
    TEpxLab lab;
    TfrmEPXFile* w = lab.ReadTestBench(0, 3);
    QVERIFY(w);
    const int first = lab.Const("EEA_PRUEF_ANF");
    lab.Prompts.ExpectInput(u"Start-Adresse"_s, QString::number(first))
        .ExpectInput(u"End-Adresse"_s, QString::number(first + 3))
        .ExpectInput(u"CRC-Berechnung"_s, u"0"_s);
    w->BtnCreateKPX->click();
    const QString path = lab.Rig.Dir() + u"/cancel.KPX"_s;
    lab.Prompts.ExpectSaveFile(path);
    w->BtnEpxSave->click();
    lab.Prompts.ExpectOpenFile(path);
    w->BtnEpxLoad->click();
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    const QStringList loaded = lab.Memo(w);
    QVERIFY(loaded.value(1).startsWith(u"StartAdr="_s));
    QVERIFY(lab.Rig.Sim->InjectFault(u"silence:1000"_s));
    w->BtnEpxWrite->click();
    QVERIFY(w->Core().Busy() && w->BtnEpxcancel->isEnabled());
    w->BtnEpxcancel->click();
    QVERIFY(!w->Core().Busy() && w->BtnEpxWrite->isEnabled());
    QCOMPARE(lab.Memo(w), loaded);
    lab.Rig.Sim->ClearFaults();
  }

  // A KPX the transfer would refuse is not built: the offered window 0..0
  // holds none of the image's addresses, a header with letters is no number;
  // the message says which line, and the image stays in view.
  void kpxBuildChecksTheHeader_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::newRow("offered defaults") << u"0"_s << u"0"_s
                                      << u"Folgender Parameter außerhalb des gültigen Bereichs : 4 : "_s;
    QTest::newRow("letters in the start") << u"4a"_s << u"490"_s
                                          << u"Format von folgendem Parameter fehlerhaft : 1 : StartAdr= 4a"_s;
  }
  void kpxBuildChecksTheHeader() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    TEpxLab lab;
    TfrmEPXFile* w = lab.ReadTestBench(0, 3);
    QVERIFY(w);
    const QStringList image = lab.Memo(w);
    lab.Prompts.ExpectInput(u"Start-Adresse"_s, start)
        .ExpectInput(u"End-Adresse"_s, end)
        .ExpectInput(u"CRC-Berechnung"_s, u"0"_s)
        .ExpectMessage(message);
    w->BtnCreateKPX->click();
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    QCOMPARE(lab.Memo(w), image.mid(0, image.size() - 1));  // without the read's status line
  }

  void refusedBeforeAnythingIsSent_data() {
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("edit");  // "line=text" into the image
    QTest::addColumn<QString>("message");
    QTest::newRow("range not two numbers") << u"5"_s << QString() << u" Value out of limits!"_s;
    QTest::newRow("range past the device") << u"0;16384"_s << QString() << u" Value out of limits!"_s;
    QTest::newRow("value not a number") << u"480;483"_s << u"2=481   1x"_s
                                        << u"Format von folgendem Parameter fehlerhaft : 1 : 1x"_s;
    QTest::newRow("value above 255") << u"480;483"_s << u"3= 482   256"_s
                                     << u"Folgender Parameter außerhalb des gültigen Bereichs : 2 : 256"_s;
    QTest::newRow("a line deleted") << u"480;482"_s << u"2="_s
                                    << u"Format von folgendem Parameter fehlerhaft : 1 : 482"_s;
  }
  void refusedBeforeAnythingIsSent() {
    QFETCH(QString, range);
    QFETCH(QString, edit);
    QFETCH(QString, message);
    TEpxLab lab;
    TfrmEPXFile* w = lab.ReadTestBench(0, 3);  // 480..483
    QVERIFY(w);
    QStringList image = lab.Memo(w);
    image.removeLast();
    if (!edit.isEmpty()) {
      const int line = edit.section(u'=', 0, 0).toInt();
      const QString text = edit.section(u'=', 1);
      if (text.isEmpty())
        image.removeAt(line);
      else
        image[line] = text;
    }
    w->memoEpxFile->setPlainText(image.join(u'\n'));
    lab.Rig.Sim->ClearRadi2Items();
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, range).ExpectMessage(message);
    w->BtnEpxWrite->click();
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    QVERIFY(!w->Core().Busy());
    QTest::qWait(200);
    QCOMPARE(Radi2Wire(*lab.Rig.Sim), QStringList{});
  }

  void hintBeforeAReadOf351() {
    TEpxLab lab;
    QVERIFY(lab.Scan(u"editor-lab-351"_s));
    TfrmEPXFile* w = lab.Open();
    QVERIFY(w);
    lab.Prompts.ExpectMessage(u"WW-Fühler/Turbine entfernen und Master-Reset"_s)
        .ExpectInput(u"Start;Ziel:"_s, u"0;0"_s);
    QVERIFY(lab.Run(w, w->BtnEpxRead));
    const QStringList memo = lab.Memo(w);
    QCOMPARE(memo.size(), 3);  // the symbol line, one data line, the status line
    QVERIFY(memo[0].contains(u"351"_s));
    QCOMPARE(EpxInteger(EpxLineAddress(memo[1])), 0);
  }

  void offline_data() {
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
  }
  void offline() {
    QFETCH(bool, write);
    TEpxLab lab;
    TfrmEPXFile* w = lab.ReadTestBench(0, 1);
    QVERIFY(w);
    const int first = lab.Const("EEA_PRUEF_ANF");
    lab.Rig.Sim->ClearRadi2Items();
    TBusProtocol* const line = std::exchange(ActiveProtocol, nullptr);
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%2"_s.arg(first).arg(first + 1))
        .ExpectMessage(u"Service kann wegen Offline-Mode nicht ausgeführt werden!"_s);
    (write ? w->BtnEpxWrite : w->BtnEpxRead)->click();
    ActiveProtocol = line;
    QVERIFY(lab.Prompts.AllAnswered());
    QVERIFY(!w->Core().Busy());
    QTest::qWait(100);
    QCOMPARE(Radi2Wire(*lab.Rig.Sim), QStringList{});
  }

  void closedMidWrite() {
    TEpxLab lab;
    TfrmEPXFile* w = lab.ReadTestBench(0, 99);
    QVERIFY(w);
    const int first = lab.Const("EEA_PRUEF_ANF");
    lab.Prompts.ExpectInput(u"Start;Ziel:"_s, u"%1;%2"_s.arg(first).arg(first + 99));
    lab.Rig.Sim->ClearRadi2Items();
    w->BtnEpxWrite->click();
    QVERIFY(WaitUntil([&] { return !Writes(*lab.Rig.Sim).isEmpty(); }, TEpxLab::JobWaitMs));
    lab.Close(w);
    QTest::qWait(300);
    const int sent = int(Writes(*lab.Rig.Sim).size());
    QTest::qWait(500);
    QCOMPARE(int(Writes(*lab.Rig.Sim).size()), sent);
    QVERIFY(sent < 100);
    QVERIFY(ToolFrames(*lab.Form, u"frmEPXFile"_s).isEmpty());
  }
};

QTEST_MAIN(TstEpxFile)
#include "tst_epxfile.moc"
