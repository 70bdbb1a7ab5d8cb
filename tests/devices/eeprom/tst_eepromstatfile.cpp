// The file groups of the EEPROM-image window: a test window whose layout
// names a statistics file group, on the simulated VTK 460 found by the real
// scan. Its buttons save the counters the device answered through the save
// dialog and load them back through the open dialog; a file of another
// device is refused by its header and changes nothing.

#include <QDir>
#include <QPushButton>
#include <QTest>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "devices/eeprom/core/eepromfiles.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "shell/windowcontext.h"
#include "tests/devices/eeprom/windowrighelpers.h"

using namespace Qt::StringLiterals;
using namespace eepromwindowtest;

namespace {

const QString Page = u"TbShtStatistik"_s;

QStringList ReadLines(const QString& fileName) {
  TextFile file;
  QStringList lines;
  if (!file.OpenRead(fileName)) return lines;
  for (QString line; file.ReadLine(line);) lines << line;
  file.Close();
  return lines;
}

bool WriteLines(const QString& fileName, const QStringList& lines) {
  TextFile file;
  bool ok = file.OpenWrite(fileName);
  for (const QString& line : lines) ok = ok && file.WriteLine(line);
  return file.Close() && ok;
}

}  // namespace

class TestEepromStatFile : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    TEepromJobEngine::ReadDelayMs = 0;
  }

  void statisticsFileButtons() {
    auto rig = StartedRig();
    QVERIFY(rig);
    QVERIFY(rig->Scan());
    rig->Area().show();
    TEepromWindow* window = WindowOf(rig->Registry.Create(
        &rig->Area(), TWindowContext::ForDevice(DeviceTable(), DeviceTable().CurrentDevice(),
                                                u"frmStatFileTest"_s, rig->Services())));
    QVERIFY(window);
    QCOMPARE(window->Level(), TEepromWindow::LevelOnline);
    auto* save = window->Button(u"BtnStatisticSave"_s);
    auto* load = window->Button(u"BtnStatisticLoad"_s);
    QVERIFY(save && load && save->isVisible() && load->isVisible());
    QCOMPARE(save->text(), u"Save"_s);
    QVERIFY(window->ReadPage(Page));
    QTRY_VERIFY_WITH_TIMEOUT(!window->PageBusy(Page), JobWaitMs);
    TEepromForm& form = window->Form();
    const QString f01 = form.Control(u"EGrpStat/0"_s)->Text, power = form.Control(u"EGrpStat/2"_s)->Text;
    QVERIFY(!f01.isEmpty() && !power.isEmpty());

    const QString sta = QDir(rig->WorkDirectory()).filePath(u"counters.STA"_s);
    rig->Prompts.ExpectSaveFile(sta);
    save->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(rig->Prompts.LastFileRequest().Title, u"Save statistic file"_s);
    const QStringList lines = ReadLines(sta);
    QVERIFY(lines.value(0).startsWith(u"Statistic Data "_s + window->Caption() + u' '));
    QCOMPARE(lines.mid(1),
             (QStringList{QString(), StatisticsLine(f01, u"01: Flame simulation"_s),
                          StatisticsLine(form.Control(u"EGrpStat/1"_s)->Text, u"02: No flame at start-up"_s),
                          StatisticsLine(power, u"Amount Power On"_s)}));
    // a second save asks before it replaces the file; No keeps it as it was
    form.SetText(u"EGrpStat/0"_s, u"999"_s);
    rig->Prompts.ExpectSaveFile(sta).ExpectMessage(u"already exists"_s, PbNo);
    save->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(ReadLines(sta), lines);

    // loaded back: the enabled rows take the file's values, the disabled one keeps its own
    form.SetText(u"EGrpStat/2"_s, u"7"_s);
    rig->Prompts.ExpectOpenFile(sta);
    load->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(form.Control(u"EGrpStat/0"_s)->Text.trimmed(), f01);
    QCOMPARE(form.Control(u"EGrpStat/2"_s)->Text, u"7"_s);

    // another device's file: refused at line 1, nothing changed
    QStringList other = lines;
    other[0] = u"Statistic Data VTK 480 -Fw16 14.12.2026 21:30"_s;
    other[2] = StatisticsLine(u"12345"_s, u"01: Flame simulation"_s);
    const QString foreign = QDir(rig->WorkDirectory()).filePath(u"other.STA"_s);
    QVERIFY(WriteLines(foreign, other));
    rig->Prompts.ExpectOpenFile(foreign).ExpectMessage(u"other.STA:1: Different device! Scan,please"_s);
    load->click();
    QVERIFY(rig->Prompts.AllAnswered());
    QCOMPARE(form.Control(u"EGrpStat/0"_s)->Text.trimmed(), f01);
  }
};

QTEST_MAIN(TestEepromStatFile)
#include "tst_eepromstatfile.moc"
