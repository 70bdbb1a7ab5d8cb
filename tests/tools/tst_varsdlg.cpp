// The controller-variables dialog in the real main window over a
// pseudo-terminal against the simulated laboratory device: the lists of the
// description the SPI test window made current, reads of each width and bit
// form (a low-byte-first device too), writes with the variable's own letter
// in the byte order the read takes back, and the values its width refuses, the ROM ident block, constlist.txt, the
// order toggle, one dialog per menu item, and the failures of the line.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include "core/busdevice.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/workdir.h"
#include "shell/windowregistry.h"
#include "tests/tools/varslabrig.h"
#include "tools/spi/spiwindow.h"
#include "tools/toolwindows.h"
#include "tools/vars/varsdlg.h"

using namespace Qt::StringLiterals;

namespace {
const QString FormName = u"frmVarsDlg"_s;

// The dialog after a scan: the SPI test window took the entry's description (the scan loaded the
// symbol file from the working directory) and made it the current one.
TVarsDlg* OpenDialog(TVarsLabRig& lab, const QString& profile = u"editor-lab"_s) {
  if (!lab.Start(profile)) return nullptr;
  if (!lab.Open<TfrmSPI>(u"frmSPI"_s) || !CurrentBusDevice) {
    qWarning("no current description after the scan");
    return nullptr;
  }
  return lab.Open<TVarsDlg>(FormName);
}

bool WaitIdle(TVarsDlg* w) {
  const bool idle = QTest::qWaitFor([&] { return !w->Core().Busy(); }, TVarsLabRig::WaitMs);
  QCoreApplication::sendPostedEvents();
  return idle;
}

void ShowPage(TVarsDlg* w, int page) {
  w->PageControl1->setCurrentIndex(page);
  QCOMPARE(w->Core().Page(), page);
}

// The name typed and Space in the page's list: the read; the value edit's text once it ended.
QString Read(TVarsDlg* w, int page, const QString& name) {
  const auto& c = w->Controls(page);
  c.NameEdit->setText(name);
  QTest::keyClick(c.List, Qt::Key_Space);
  if (!WaitIdle(w)) return u"<busy>"_s;
  return c.ValueEdit->text();
}

// The name typed and a click in the value edit: the write (the box answered by script).
void Write(TVarsDlg* w, int page, const QString& name) {
  const auto& c = w->Controls(page);
  c.NameEdit->setText(name);
  QTest::mouseClick(c.ValueEdit, Qt::LeftButton);
  QVERIFY(WaitIdle(w));
}
}  // namespace

class TstVarsDlg : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { RegisterToolWindows(TWindowRegistry::Instance()); }
  void init() { ResetBusDevices(); }
  void cleanup() { ResetBusDevices(); }

  void readsAndWrites() {
    TVarsLabRig lab;
    TVarsDlg* w = OpenDialog(lab);
    QVERIFY(w);
    // The lists of the description, the XRAM and bit pages enabled.
    QVERIFY(w->Controls(VpRam).List->findItems(u"labLevel_u8/106"_s, Qt::MatchExactly).size() == 1);
    QVERIFY(w->Controls(VpXram).List->findItems(u"bus_err_u8/64306"_s, Qt::MatchExactly).size() == 1);
    QVERIFY(w->PageControl1->isTabEnabled(VpXram));
    QVERIFY(w->PageControl1->isTabEnabled(VpBits));
    QCOMPARE(w->Controls(VpRam).NameEdit->text(), CurrentBusDevice->RamList.At(0).Name);
    QVERIFY(!w->RGrpAdr->isVisible() && !w->Core().AddressShown());  // RAdi2
    // Every control the dialog's table names stands in the window under its name.
    for (const TVarsPageRow& row : VarsTables().Pages)
      for (const QString& name : {row.ListBox, row.NameEdit, row.ValueEdit, row.DisplayGroup, row.AutoTypeBox})
        if (!name.isEmpty()) QVERIFY2(w->findChild<QWidget*>(name), qPrintable(name));

    // A signed word: two bytes, high byte first.
    ShowPage(w, VpXram);
    lab.Sim().ClearRadi2Items();
    QCOMPARE(Read(w, VpXram, u"labTemp_s16"_s), u"-300"_s);
    QCOMPARE(lab.Wire().size(), 2);
    QCOMPARE(w->Controls(VpXram).Display->ItemIndex(), 5);  // "Stat-2"
    // A 32-bit value: four bytes read, the last two shown.
    lab.Sim().ClearRadi2Items();
    QCOMPARE(Read(w, VpXram, u"labHours_u32"_s), u"772"_s);
    QCOMPARE(lab.Wire().size(), 4);
    QCOMPARE(w->Controls(VpXram).Display->ItemIndex(), 7);  // "UI32"

    // Bit names: bit 3 of the byte (the device toggles it on each read), bit 2 of a "_b.2" byte.
    ShowPage(w, VpRam);
    const QString first = Read(w, VpRam, u"labBits_un8_b3"_s);
    const bool set = lab.Memory().SymbolByte(u"labBits_un8_b3"_s) & 0x08;
    QCOMPARE(first, set ? u"1"_s : u"0"_s);
    QCOMPARE(Read(w, VpRam, u"labBits_un8_b3"_s), set ? u"0"_s : u"1"_s);
    QCOMPARE(Read(w, VpRam, u"labState_b.2"_s), u"1"_s);

    // "$1F" into a byte: written with the RAM letter, read back.
    lab.Sim().ClearRadi2Items();
    lab.Prompts.ExpectInput(u"neuen Wert eingeben"_s, u"$1F"_s);
    Write(w, VpRam, u"labLevel_u8"_s);
    QCOMPARE(lab.Memory().SymbolByte(u"labLevel_u8"_s), 0x1F);
    QCOMPARE(lab.Wire(), QStringList{u"S106=31"_s});
    QCOMPARE(lab.Prompts.LastInputTitle(), u"Wert von labLevel_u8 ändern"_s);
    QCOMPARE(Read(w, VpRam, u"labLevel_u8"_s), u"31"_s);

    // What the width cannot hold, a fraction, a cancelled box and an unknown name send nothing.
    lab.Sim().ClearRadi2Items();
    lab.Prompts.ExpectInput(u"neuen Wert eingeben"_s, u"300"_s).ExpectMessage(u"300"_s);
    Write(w, VpRam, u"labLevel_u8"_s);
    lab.Prompts.ExpectInput(u"neuen Wert eingeben"_s, u"1.5"_s);
    Write(w, VpRam, u"labLevel_u8"_s);
    lab.Prompts.ExpectInput(u"neuen Wert eingeben"_s, QString(), false);
    Write(w, VpRam, u"labLevel_u8"_s);
    lab.Prompts.ExpectMessage(u"Variable nosuch_u8 unknown"_s);
    QCOMPARE(Read(w, VpRam, u"nosuch_u8"_s), QString());
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    QTest::qWait(100);
    QCOMPARE(lab.Wire(), QStringList());
    QCOMPARE(lab.Memory().SymbolByte(u"labLevel_u8"_s), 0x1F);
    QCOMPARE(w->Controls(VpRam).ValueEdit->text(), QString());

    // An EEPROM constant: written with 'W', its replies show nothing; a double click there reads nothing.
    ShowPage(w, VpConst);
    lab.Prompts.ExpectInput(u"neuen Wert eingeben"_s, u"7"_s);
    Write(w, VpConst, u"EEA_ION_KALIB"_s);
    QCOMPARE(lab.Memory().Byte(SimRadi2Memory::Eeprom, 0x90), 7);
    QCOMPARE(w->Controls(VpConst).ValueEdit->text(), QString());
    lab.Sim().ClearRadi2Items();
    QTest::keyClick(w->Controls(VpConst).List, Qt::Key_Space);
    QTest::qWait(50);
    QCOMPARE(lab.Wire(), QStringList());

    // SFR: a key in the value edit writes with the SFR letter; the hex representation shows it back.
    ShowPage(w, VpSfr);
    QVERIFY(w->Controls(VpSfr).NameEdit->isReadOnly());
    w->Controls(VpSfr).NameEdit->setText(u"P1"_s);
    lab.Sim().ClearRadi2Items();
    lab.Prompts.ExpectInput(u"neuen Wert eingeben"_s, u"$A5"_s);
    QTest::keyClick(w->Controls(VpSfr).ValueEdit, Qt::Key_A);
    QVERIFY(WaitIdle(w));
    QCOMPARE(lab.Wire(), QStringList{u"P144=165"_s});
    w->Controls(VpSfr).Display->SetItemIndex(2);
    QCOMPARE(Read(w, VpSfr, u"P1"_s), u"$A5"_s);

    // Bits: the bit address of the clicked symbol; Enter writes nothing there.
    ShowPage(w, VpBits);
    QListWidget* bits = w->Controls(VpBits).List;
    const auto rows = bits->findItems(u"optFlStBy/9"_s, Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    QTest::mouseClick(bits->viewport(), Qt::LeftButton, {}, bits->visualItemRect(rows[0]).center());
    QCOMPARE(w->Controls(VpBits).NameEdit->text(), u"optFlStBy"_s);
    QCOMPARE(w->lblAdrBit->text(), u"33.1"_s);
    // The arrow keys choose as a click does: the next symbol's name and bit address.
    const int clicked = bits->row(rows[0]);
    QVERIFY(clicked + 1 < bits->count());
    QTest::keyClick(bits, Qt::Key_Down);
    QCOMPARE(bits->currentRow(), clicked + 1);
    QCOMPARE(w->Controls(VpBits).NameEdit->text(), bits->item(clicked + 1)->text().section(u'/', 0, 0));
    QVERIFY(w->lblAdrBit->text() != u"33.1"_s);
    QTest::keyClick(bits, Qt::Key_Up);
    QCOMPARE(w->Controls(VpBits).NameEdit->text(), u"optFlStBy"_s);
    QCOMPARE(w->lblAdrBit->text(), u"33.1"_s);
    QTest::keyClick(bits, Qt::Key_Return);
    QVERIFY(lab.Prompts.AllAnswered());
  }

  void romIdentConstListAndOrder() {
    TVarsLabRig lab;
    TVarsDlg* w = OpenDialog(lab);
    QVERIFY(w);
    ShowPage(w, VpRom);
    QCOMPARE(w->Core().BoundPage(), VpRam);  // "ROM" keeps the page before
    lab.Sim().ClearRadi2Items();
    w->BtnReadROM->click();
    QVERIFY(WaitIdle(w));
    QCOMPARE(lab.Wire().size(), 17);
    QCOMPARE(lab.Wire().constFirst(), u"C239"_s);
    QCOMPARE(w->LblFw->text(), u"0001AA999A"_s);
    QCOMPARE(w->LblDate->text(), u"09.05.12"_s);
    QCOMPARE(w->LblCRC->text(), u"0AF3"_s);
    QCOMPARE(w->EGrpROM->GetEditText(11), u"9"_s);

    // constlist.txt: the list as shown, CR LF, an old file replaced without a question.
    const QString path = QDir(WorkDir).filePath(u"constlist.txt"_s);
    QVERIFY(WriteText(path, "old"));
    ShowPage(w, VpConst);
    w->BtnSave->click();
    QStringList shown;
    for (int i = 0; i < w->Controls(VpConst).List->count(); ++i) shown << w->Controls(VpConst).List->item(i)->text();
    QCOMPARE(ReadText(path), (shown.join(u"\r\n"_s) + u"\r\n"_s).toLocal8Bit());

    // A right click toggles the order; a second one restores it.
    QListWidget* list = w->Controls(VpConst).List;
    QTest::mouseClick(list->viewport(), Qt::RightButton);
    QStringList toggled;
    for (int i = 0; i < list->count(); ++i) toggled << list->item(i)->text();
    QVERIFY(toggled != shown);
    QTest::mouseClick(list->viewport(), Qt::RightButton);
    QStringList back;
    for (int i = 0; i < list->count(); ++i) back << list->item(i)->text();
    QCOMPARE(back.size(), shown.size());
    QTest::mouseClick(list->viewport(), Qt::RightButton);
    QTest::mouseClick(list->viewport(), Qt::RightButton);
    QStringList again;
    for (int i = 0; i < list->count(); ++i) again << list->item(i)->text();
    QCOMPARE(again, back);

    // A second menu click brings the same dialog forward.
    QCOMPARE(lab.Open<TVarsDlg>(FormName), w);
    QCOMPARE(ToolFrames(*lab.Form, FormName).size(), 1);
  }

  void lowByteFirstDevice() {
    TVarsLabRig lab;
    TVarsDlg* w = OpenDialog(lab, u"editor-lab-nec"_s);
    QVERIFY(w);
    ShowPage(w, VpXram);
    QCOMPARE(Read(w, VpXram, u"labTemp_s16"_s), u"-300"_s);
    QCOMPARE(Read(w, VpXram, u"labHours_u32"_s), u"1027"_s);
  }

  void typedValueReadsBack_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("held");  // the variable's bytes in the device afterwards
    QTest::addColumn<QString>("shown");    // what the read back shows
    // "Stat-2" says two bytes; they lie high byte first as the read takes them...
    QTest::newRow("s16") << u"editor-lab"_s << u"labTemp_s16"_s << u"5"_s << QByteArray("\x00\x05", 2) << u"5"_s;
    QTest::newRow("s16 negative") << u"editor-lab"_s << u"labTemp_s16"_s << u"-2"_s << QByteArray("\xFF\xFE", 2)
                                  << u"-2"_s;
    // ...or low byte first on a device whose "NEC" is 78.
    QTest::newRow("s16 NEC") << u"editor-lab-nec"_s << u"labTemp_s16"_s << u"5"_s << QByteArray("\x05\x00", 2) << u"5"_s;
    QTest::newRow("s16 NEC negative") << u"editor-lab-nec"_s << u"labTemp_s16"_s << u"-2"_s
                                      << QByteArray("\xFE\xFF", 2) << u"-2"_s;
    // Four bytes ("UI32") high byte first: the last two, read back, show the value.
    QTest::newRow("u32") << u"editor-lab"_s << u"labHours_u32"_s << u"$0102"_s << QByteArray("\x00\x00\x01\x02", 4)
                         << u"258"_s;
  }
  // With the automatic type, a typed value lands in the byte order the read
  // takes it back in: the dialog's own read shows what was typed.
  void typedValueReadsBack() {
    QFETCH(QString, profile);
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QByteArray, held);
    QFETCH(QString, shown);
    TVarsLabRig lab;
    TVarsDlg* w = OpenDialog(lab, profile);
    QVERIFY(w);
    ShowPage(w, VpXram);
    QVERIFY(w->Controls(VpXram).AutoType->isChecked());
    QVERIFY(Read(w, VpXram, name) != shown);
    lab.Prompts.ExpectInput(u"neuen Wert eingeben"_s, typed);
    Write(w, VpXram, name);
    QVERIFY2(lab.Prompts.AllAnswered(), qPrintable(lab.Prompts.Shown().join(u'\n')));
    QCOMPARE(w->Controls(VpXram).Display->ItemIndex(), held.size() == 2 ? 5 : 7);
    QCOMPARE(lab.Memory().SymbolBytes(name, int(held.size())).toHex(' '), held.toHex(' '));
    QCOMPARE(Read(w, VpXram, name), shown);
  }

  void withoutDescription() {
    TVarsLabRig lab;
    QVERIFY(lab.Start());
    lab.Prompts.ExpectMessage(u"kann nicht visualsiert werden!"_s);
    auto* w = lab.Open<TVarsDlg>(FormName);
    QVERIFY(w);
    QVERIFY(lab.Prompts.AllAnswered());
    QVERIFY(w->Core().Inert());
    lab.Sim().ClearRadi2Items();
    QVERIFY(!w->Core().Read());
    QVERIFY(!w->Core().ReadRom());
    QCOMPARE(lab.Wire(), QStringList());
  }

  // A read the line fails: the failure told, the value edit left empty, the dialog idle; once the
  // device answers again the next read works.
  void lineFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("recovers");
    // Silent for longer than the protocol repeats an item.
    QTest::newRow("silence") << u"silence:20"_s << QStringList{u"Error during data transfer!"_s} << true;
    QTest::newRow("other") << u"other"_s << QStringList{u"Error during data transfer!"_s, u"Different protocol"_s, u"Different device"_s} << true;
    QTest::newRow("disconnect") << u"disconnect=2000"_s << QStringList{u""_s} << false;
  }
  void lineFailures() {
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);
    QFETCH(bool, recovers);
    TVarsLabRig lab;
    TVarsDlg* w = OpenDialog(lab);
    QVERIFY(w);
    ShowPage(w, VpRam);
    QCOMPARE(Read(w, VpRam, u"labLevel_u8"_s), u"5"_s);
    QVERIFY(lab.Sim().InjectFault(fault));
    for (const QString& m : messages) lab.Prompts.ExpectMessage(m);
    QCOMPARE(Read(w, VpRam, u"labLevel_u8"_s), QString());
    QVERIFY(QTest::qWaitFor([&] { return lab.Prompts.AllAnswered(); }, TVarsLabRig::WaitMs));
    QVERIFY(!w->Core().Busy());
    if (!recovers) return;
    lab.Sim().ClearFaults();
    QTest::qWait(TEditorLabRig::HandshakeQuietMs + 200);  // the device back in idle
    QCOMPARE(Read(w, VpRam, u"labLevel_u8"_s), u"5"_s);
  }
};

QTEST_MAIN(TstVarsDlg)
#include "tst_varsdlg.moc"
