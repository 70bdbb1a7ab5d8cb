// The MRQ 7xx window as the program opens it: the simulated MRQ 780 scanned over a pseudo-terminal, the
// window opened by the dispatch, the HW list read at once with the pages held until it ends, and the
// variant identity taken from it.

#include <QScopeGuard>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "devices/infonumber/mrq/mrqwindow.h"
#include "shell/devicetable.h"
#include "shell/dispatch.h"
#include "tests/shell/accessrig.h"
#include "tests/devices/infonumber/mrq/mrqrig.h"
#include "tests/devices/infonumber/openedwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

using mrqtest::Crc;
using mrqtest::WaitMs;
// Long enough for several polls to go out if the poll still ran.
constexpr int QuietMs = 400;

QList<quint16> Numbers(quint16 first, quint16 last) {
  QList<quint16> out;
  for (quint16 n = first; n <= last; ++n) out << n;
  return out;
}

// Opened on the simulated MRQ 780, the HW list read and the pages free.
struct TOpenedMrq : mrqtest::TMrqWindow {
  explicit TOpenedMrq(QList<QPair<quint16, quint16>> values = {}) : TMrqWindow(u"mrq780"_s, std::move(values)) {}
  TEditGroup* HWRows() const { return Group(u"EGrpHWParas"_s); }
};

}  // namespace

class TestMrqWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // The scan names the simulated devices by their identity and picks the window form of the entry.
  void scannedNames_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::addRow("MRQ 748") << u"mrq748"_s << u"MRQ 748 Fw 01"_s << u"frmVTK_MRQ700"_s;
    QTest::addRow("MRQ 760") << u"mrq760"_s << u"MRQ 760 Fw 01"_s << u"frmVTK_MRQ700"_s;
    QTest::addRow("MRQ 780") << u"mrq780"_s << u"MRQ 780 Fw 01"_s << u"frmVTK_MRQ700"_s;
    QTest::addRow("MRZ 700") << u"mrz700"_s << u"MRZ 700 Fw 01"_s << u"frmMRZ"_s;
    QTest::addRow("MRZ 710") << u"mrz710"_s << u"MRZ 710 Fw 01"_s << u"frmMRZ"_s;
    QTest::addRow("UKP 244") << u"ukp244"_s << u"UKP 244 Fw 01"_s << u"frmUKN2xx"_s;
    QTest::addRow("JNP 121") << u"jnp121"_s << u"JNP 121 Fw 01"_s << u"frmJNP121"_s;
  }
  void scannedNames() {
    QFETCH(QString, device);
    QFETCH(QString, name);
    QFETCH(QString, form);
    TOpenedInfoWindow w(device, -1, {});
    QString error;
    QVERIFY2(w.Rig->Start(&error), qPrintable(error));
    QVERIFY(w.Rig->Scan());
    QCOMPARE(DeviceTable().Current().Name, name);
    QCOMPARE(DeviceTable().Current().FormName, form);
  }

  void opensByDispatchAndReadsHW() {
    TOpenedInfoWindow w(u"mrq780"_s, 1, {});
    QVERIFY(w.Open());
    QVERIFY(qobject_cast<TfrmVTK_MRQ700*>(w.Form.data()));
    QCOMPARE(w.Form->objectName(), u"frmVTK_MRQ700"_s);
    QTabWidget* pages = w.Form->Pages();
    QVERIFY(pages);
    QCOMPARE(pages->objectName(), u"PgeCtrlZIR"_s);
    // The pages wait for the HW list.
    const bool reading = w.Form->Core().Running(infojob::HW);
    QVERIFY(!reading || !pages->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return !w.Form || (pages->isEnabled() && !w.Form->Core().Running(infojob::HW)); },
                            WaitMs));
    QVERIFY(w.Form);
    // The variant caption replaces the scan's name.
    QCOMPARE(w.Form->Caption(), u"MRQ 780 L Fw01"_s);

    // Fifteen numbers per telegram, the first due 2 ms after opening, the rest of the list 10 ms after each reply.
    const QList<TInfoStartRecord> hw = w.Starts(w.Role(inforole::HW));
    QCOMPARE(hw.size(), 2);
    QCOMPARE(hw[0].Telegram, CComRead(Numbers(3160, 3174)));
    QCOMPARE(hw[0].DelayMs, 2);
    QCOMPARE(hw[1].Telegram, CComRead(QList<quint16>{3176}));
    QCOMPARE(hw[1].DelayMs, 10);
    // The identity the variant check compares: 3162 = 1, 3165 = 1, 3167 = 81, each as the device sends it.
    QCOMPARE(w.Form->Core().VariantIdentity, QByteArray::fromHex("0001000000000001000000510000"));
    auto* rows = qobject_cast<TEditGroup*>(w.Form->Control(u"EGrpHWParas"_s));
    QVERIFY(rows);
    QCOMPARE(rows->GetEditText(0).trimmed(), u"81"_s);
    QCOMPARE(w.Form->Core().BusyCount(), 0);
  }

  // A HW write at level 0: the variant check passes, programming mode on is refused, the user gives the PIN,
  // the grant clicks the write again: the check, programming mode on after it, the write, the block CRC by
  // the family's code, its check value into 3175, programming mode off. The device holds the value and a
  // matching cell, and a new read shows it.
  void hwWriteThroughTheAccessRoad() {
    TOpenedMrq w;
    QVERIFY(w.Ready());
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    w.HWRows()->SetEditText(5, u"7"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click("BtnHWWrite");
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, WaitMs);
    QCOMPARE(finished.at(0).first().toBool(), false);  // the access road
    QCOMPARE(finished.at(1).first().toBool(), true);
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.Rig->Sim()->InfoValue(3172), quint16(7));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, mrq::HWCell);
    QVERIFY(cells.first().Matches);

    QCOMPARE(w.Requests(), mrqtest::AccessRoadWrite({Crc("06610C640007")}, "06843AC3", mrq::HWCell,
                                                     cells.first().Value));
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().BusyCount(), 0, WaitMs);

    w.HWRows()->SetEditText(5, u" "_s);
    w.Click("BtnHWRead");
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Core().Running(infojob::HW), WaitMs);
    QCOMPARE(w.HWRows()->GetEditText(5).trimmed(), u"7"_s);
  }

  // The market changed to "T" at level 0 on an MRQ 780 of type 80: the check, programming mode on refused,
  // the access road, the grant runs the write again from its button: the check, programming mode on, the
  // market alone, the block CRC, its check value into 3175, programming mode off. The device holds the market
  // and a matching cell; a new read shows "T", and the variant follows: " FM/CSA", one start attempt only.
  void marketWriteOnTheDevice() {
    TOpenedMrq w({{3167, 80}});
    QVERIFY(w.Ready());
    QCOMPARE(w.Form->windowTitle(), u"MRQ 780 L Fw01 K2"_s);
    for (int input : {9, 10}) QVERIFY(w.Form->Control(u"LEDGrpInlets"_s, input)->isHidden());
    QVERIFY(w.Form->Pages()->isEnabled());
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    auto* market = qobject_cast<QComboBox*>(w.Form->Control(u"CbBxMarkt"_s));
    QVERIFY(market);
    market->setCurrentIndex(2);
    QCOMPARE(market->currentText(), u"T"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click("BtnHWWrite");
    QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 2, WaitMs);
    QCOMPARE(finished.at(0).first().toBool(), false);
    QCOMPARE(finished.at(1).first().toBool(), true);
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.Rig->Sim()->InfoValue(3176), quint16(2));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, mrq::HWCell);
    QVERIFY(cells.first().Matches);
    QCOMPARE(w.Requests(), mrqtest::AccessRoadWrite({Crc("06610C680002")}, "06843AC3", mrq::HWCell,
                                                     cells.first().Value));
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().BusyCount(), 0, WaitMs);

    market->setCurrentIndex(-1);
    w.Click("BtnHWRead");
    QTRY_VERIFY_WITH_TIMEOUT(!w.Form->Core().Running(infojob::HW), WaitMs);
    QCOMPARE(market->currentText(), u"T"_s);
    QCOMPARE(w.Form->windowTitle(), u"MRQ 780 L Fw01 K2 FM/CSA"_s);
    for (const QString& attempts : {u"RGrpP10"_s, u"RGrpP11"_s}) {
      QVERIFY(!w.Form->Control(attempts, 0)->isHidden());
      for (int item : {1, 2, 3}) QVERIFY2(w.Form->Control(attempts, item)->isHidden(), qPrintable(attempts));
    }
  }

  // The HW write's own outcomes at level 10 (the device takes programming mode at once): another variant and
  // a short check reply end it before programming mode; a row out of its limits takes the focus and nothing
  // is sent; nothing changed asks, Yes writes every row, No nothing; a market without a selection is left out.
  void hwWriteRows_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("modeOn");
    QTest::addColumn<QList<QByteArray>>("writes");
    const QByteArray lock = Crc("06610C640007");
    QTest::addRow("another variant") << u"variant"_s << QStringList{u"Different device! Scan,please"_s} << false
                                     << false << QList<QByteArray>{};
    QTest::addRow("short check reply") << u"short"_s << QStringList{u"Error during data transfer!"_s} << false
                                       << false << QList<QByteArray>{};
    QTest::addRow("programming mode on unanswered") << u"silentOn"_s
                                                    << QStringList{u"Error during data transfer!"_s} << false
                                                    << true << QList<QByteArray>{};
    QTest::addRow("out of limits") << u"limits"_s << QStringList{u"48...81 Value out of limits!"_s} << false
                                   << false << QList<QByteArray>{};
    QTest::addRow("nothing changed, No") << u"no"_s << QStringList{u"No data changed. Transfer all data?"_s}
                                         << false << false << QList<QByteArray>{};
    QTest::addRow("nothing changed, Yes")
        << u"yes"_s << QStringList{u"No data changed. Transfer all data?"_s} << true << true
        << QList<QByteArray>{Crc("1E670C5800000C5900000C5A00010C5B00000C5C00000C5D00010C5E0000"),
                             Crc("1E670C5F00510C6000340C61002A0C6200340C63002A0C6400030C650005"),
                             Crc("0A620C66000A0C680000")};
    // The block CRC refused, and programming mode off unanswered: the write fails with its message after
    // the row went out; programming mode off is asked either way.
    QTest::addRow("block CRC refused") << u"crcNak"_s << QStringList{u"Error during data transfer!"_s} << false
                                       << true << QList<QByteArray>{lock};
    QTest::addRow("programming mode off unanswered") << u"silentOff"_s
                                                     << QStringList{u"Programming-Mode OFF Error!"_s} << false
                                                     << true << QList<QByteArray>{lock};
    QTest::addRow("market without a selection") << u"market"_s << QStringList{} << true << true
                                                << QList<QByteArray>{lock};
  }
  void hwWriteRows() {
    QFETCH(QString, setup);
    QFETCH(QStringList, messages);
    QFETCH(bool, ok);
    QFETCH(bool, modeOn);
    QFETCH(QList<QByteArray>, writes);
    TOpenedMrq w;
    QVERIFY(w.Ready());
    w.Form->Pages()->setCurrentIndex(6);  // the HW page, read once shown
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().State(infojob::HW) == TInfoJobState::Idle, WaitMs);
    w.Rig->Sim()->SetAccessLevel(10);
    if (setup == u"variant"_s) w.Rig->Sim()->SetInfoValue(3162, 0);
    if (setup == u"short"_s) QVERIFY(w.Rig->Sim()->InjectFault(u"short@10570C5A"_s));
    if (setup == u"silentOn"_s) QVERIFY(w.Rig->Sim()->InjectFault(u"silence:9@0310FF"_s));
    if (setup == u"crcNak"_s) QVERIFY(w.Rig->Sim()->InjectFault(u"nak@06843AC3"_s));
    if (setup == u"silentOff"_s) QVERIFY(w.Rig->Sim()->InjectFault(u"silence:9@031000"_s));
    const QString caption = w.Form->windowTitle();
    if (setup == u"variant"_s || setup == u"short"_s || setup == u"market"_s || setup == u"silentOn"_s ||
        setup == u"crcNak"_s || setup == u"silentOff"_s)
      w.HWRows()->SetEditText(5, u"7"_s);
    if (setup == u"market"_s) qobject_cast<QComboBox*>(w.Form->Control(u"CbBxMarkt"_s))->setCurrentIndex(-1);
    if (setup == u"limits"_s) w.HWRows()->SetEditText(0, u"90"_s);
    for (const QString& m : messages)
      w.Rig->Prompts.ExpectMessage(m, setup == u"yes"_s ? PbYes : setup == u"no"_s ? PbNo : PbOk);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click("BtnHWWrite");
    if (setup == u"limits"_s || setup == u"no"_s) {
      QVERIFY(w.Rig->Prompts.AllAnswered());
      QVERIFY(finished.isEmpty());
      QTest::qWait(200);  // anything still coming would go out now
      QVERIFY(w.Requests().isEmpty());
      if (setup == u"limits"_s) QCOMPARE(w.Form->window()->focusWidget(), static_cast<QWidget*>(w.HWRows()->GetEdit(0)));
      QCOMPARE(w.Form->Core().State(infojob::HW), TInfoJobState::Idle);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QCOMPARE(finished.first().first().toBool(), ok);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    const QList<QByteArray> all = w.Requests();
    QCOMPARE(all.first(), CComRead(mrq::VariantNumbers));
    QCOMPARE(all.contains(Crc("0310FF")), modeOn);
    QList<QByteArray> sent;
    for (const QByteArray& t : all)
      if (t.size() > 2 && (quint8(t[1]) & 0xF0) == 0x60 && !t.startsWith(QByteArray::fromHex("06610C67"))) sent << t;
    QCOMPARE(sent, writes);
    // Programming mode off follows whenever on was asked (a device that never heard it stays on).
    QCOMPARE(all.contains(Crc("031000")), modeOn);
    QCOMPARE(w.Rig->Sim()->ProgrammingMode(), setup == u"silentOff"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().BusyCount(), 0, WaitMs);
    QCOMPARE(w.Form->Core().State(infojob::HW), TInfoJobState::Idle);
    if (!ok) QCOMPARE(w.Form->windowTitle(), caption);
    // A block that was not confirmed gets no check value in its cell.
    if (!ok && setup != u"silentOff"_s) QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
  }

  // The process image is asked for again after every reply of at least 14 bytes; a 13-byte reply stops the
  // poll, and the watchdog then only blanks the display, asking nothing.
  void shortImageStopsThePoll() {
    TOpenedMrq w;
    QVERIFY(w.Ready());
    const int process = w.Role(inforole::Process);
    QTRY_VERIFY_WITH_TIMEOUT(w.Starts(process).size() >= 3, WaitMs);
    QCOMPARE(w.Starts(process).first().Telegram, Crc("04400100"));
    QCOMPARE(w.Starts(process).last().DelayMs, 50);
    w.Rig->Sim()->SetProcessImage(0x40, 1, 0, QByteArray(11, '\0'));
    const qsizetype before = w.Starts(process).size();
    // The next reply is the short one: the poll stops after at most the request already queued.
    QTest::qWait(QuietMs);
    const qsizetype stopped = w.Starts(process).size();
    QVERIFY(stopped <= before + 1);
    QTest::qWait(QuietMs);
    QCOMPARE(w.Starts(process).size(), stopped);
    int blanks = 0;
    w.Form->Core().BlankProcess = [&blanks] { ++blanks; };
    w.Form->Core().WatchdogFired();
    QCOMPARE(blanks, 1);
    QVERIFY(w.Form->Core().Watchdog().isActive());
    QTest::qWait(QuietMs);
    QCOMPARE(w.Starts(process).size(), stopped);
  }

  // Offline from the model menu: nothing asked, nothing sent, no device button; the HW list holds the
  // simulated hardware of the item (air valve, high temperature, the type by the item's name).
  void offlineWindows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QByteArray>("identity");
    QTest::addColumn<bool>("burner2");  // an MRQ 780: the burner-2 page, no multi-flame groups
    QTest::addRow("MRQ 760") << u"mnuMRQ760"_s << u"MRQ 760 L Fw01 K2"_s
                             << QByteArray::fromHex("00010000000000010000003C0000") << false;
    QTest::addRow("MRQ 780") << u"mnuMRQ780"_s << u"MRQ 780 L Fw01 K2"_s
                             << QByteArray::fromHex("0001000000000001000000500000") << true;
  }
  void offlineWindows() {
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QByteArray, identity);
    QFETCH(bool, burner2);
    TOpenedMrq w;
    QString error;
    QVERIFY(w.Rig->Start(&error));
    w.Rig->Prompts.ExpectMessage(u"No communication to device!"_s);
    w.Rig->Area().show();
    QVERIFY(TDeviceDispatch(&w.Rig->Area(), w.Rig->Registry, w.Rig->Services()).OpenOfflineItem(item));
    QVERIFY(w.Rig->Prompts.AllAnswered());
    auto* f = qobject_cast<TfrmVTK_MRQ700*>(w.Rig->Area().subWindowList().value(0)->widget());
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), caption);
    QVERIFY(f->Core().StartLog().isEmpty());
    for (const char* b : {"BtnHWRead", "BtnHWWrite", "BtnCalib", "BtnHistRead", "BtnStatisticPelmClear"})
      QVERIFY2(!f->Control(QLatin1String(b))->isEnabled(), b);
    QVERIFY(f->Control(u"BtnHWSave"_s)->isEnabled());
    QCOMPARE(f->Core().VariantIdentity, identity);
    const auto pageShown = [f](const char* name) {
      auto* tabs = qobject_cast<QTabWidget*>(f->Control(u"PgCtrlParas"_s));
      return tabs && tabs->isTabVisible(tabs->indexOf(f->Control(QLatin1String(name))));
    };
    QCOMPARE(pageShown("TbShtParaHB"), burner2);
    QVERIFY(pageShown("TbShtParaLuft"));
    for (const char* group : {"GrpBxErrorsMFUE", "GrpBxCustomMFUE"})
      QVERIFY2(f->Control(QLatin1String(group))->isHidden() == burner2, group);
    for (const char* group : {"GrpBxErrorsHB", "GrpBxCustomErrorsHB"})
      QVERIFY2(f->Control(QLatin1String(group))->isHidden() != burner2, group);
    // P46 follows P45, which the caption presets on all but an MRQ 760.
    auto* p45 = qobject_cast<QComboBox*>(f->Control(u"CbbxP45"_s));
    auto* p46 = qobject_cast<QComboBox*>(f->Control(u"cbbxP46"_s));
    QVERIFY(p45 && p46);
    if (burner2) QCOMPARE(p45->currentIndex(), 0);
    QCOMPARE(p46->currentIndex(), p45->currentIndex());
    QCOMPARE(f->windowTitle(), caption);
    QTest::qWait(QuietMs);
    QCOMPARE(w.Rig->Sim()->RequestCount(), 0);
  }

  // The process page's texts in the program's language as the window opens: German, English, and French,
  // which the window's tables lack, in English.
  void processPageLanguages_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");  // input 0, input 4, output 2, message 3
    QTest::addRow("German") << int(LangGerman)
                            << QStringList{u"Sicherheitskette"_s, u"Hochtemperatutbetrieb/DI"_s, u"Gasventil V2"_s,
                                           u"Störung"_s};
    QTest::addRow("English") << int(LangEnglish)
                             << QStringList{u"Interlock 1"_s, u"High temperature/DI"_s, u"Gas valvel V2"_s,
                                            u"Alarm"_s};
    QTest::addRow("French") << int(LangFrench)
                            << QStringList{u"Interlock 1"_s, u"High temperature/DI"_s, u"Gas valvel V2"_s,
                                           u"Alarm"_s};
  }
  void processPageLanguages() {
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    TOpenedMrq w;
    QString error;
    QVERIFY(w.Rig->Start(&error));
    w.Rig->Prompts.ExpectMessage(QString());
    w.Rig->Area().show();
    // The window follows the program's language while it is open: English again only once it is checked.
    TLangTexts::Instance().SetLanguage(TLanguage(language));
    const auto english = qScopeGuard([] { TLangTexts::Instance().SetLanguage(LangEnglish); });
    const bool opened = TDeviceDispatch(&w.Rig->Area(), w.Rig->Registry, w.Rig->Services()).OpenOfflineItem(u"mnuMRQ780"_s);
    QVERIFY(opened);
    auto* f = qobject_cast<TfrmVTK_MRQ700*>(w.Rig->Area().subWindowList().value(0)->widget());
    QVERIFY(f);
    const auto caption = [f](const char* group, int i) {
      auto* leds = qobject_cast<LedGroup*>(f->Control(QLatin1String(group)));
      return leds ? leds->Caption(i) : QString();
    };
    QCOMPARE(caption("LEDGrpInlets", 0), texts[0]);
    QCOMPARE(caption("LEDGrpInlets", 4), texts[1]);
    QCOMPARE(caption("LEDGrpOutlets", 2), texts[2]);
    QCOMPARE(caption("LEDGrpMessages", 3), texts[3]);
    QCOMPARE(f->windowTitle(), u"MRQ 780 L Fw01 K2"_s);
  }

  // A HW read that fails ends with the message: no job pending, the cursor back, no access asked.
  void hwReadFails_data() {
    QTest::addColumn<QString>("fault");
    QTest::addRow("silent") << u"silence:20@205F0C58"_s;
    QTest::addRow("short") << u"short@205F0C58"_s;
    QTest::addRow("inverted CRC") << u"invcrc:20@205F0C58"_s;
    QTest::addRow("disconnect") << u"disconnect=300@205F0C58"_s;
  }
  void hwReadFails() {
    QFETCH(QString, fault);
    TOpenedMrq w;
    QVERIFY(w.Ready());
    QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.Rig->Prompts.ExpectMessage(u"Error during data transfer!"_s);
    w.Click("BtnHWRead");
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().State(infojob::HW) == TInfoJobState::Idle, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().BusyCount(), 0, WaitMs);
    QCOMPARE(w.Rig->AccessDialogs, 0);
    QVERIFY(w.Form->Pages()->isEnabled());
  }

  // A HW read the device refuses waits for access; the grant reads again, and never writes.
  void hwReadRefusedWaitsForAccess() {
    TOpenedMrq w;
    QVERIFY(w.Ready());
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    QVERIFY(w.Rig->Sim()->InjectFault(u"nak@205F0C58"_s));
    const int before = int(w.Starts(w.Role(inforole::HW)).size());
    w.Click("BtnHWRead");
    QTRY_COMPARE_WITH_TIMEOUT(seen.Dialogs, 1, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(w.Form->Core().State(infojob::HW) == TInfoJobState::Idle, WaitMs);
    // The refused read and the whole repeated one.
    QCOMPARE(w.Starts(w.Role(inforole::HW)).size(), before + 3);
    QVERIFY(!w.Rig->Sim()->Requests().contains(Crc("0310FF")));
    QCOMPARE(w.HWRows()->GetEditText(0).trimmed(), u"81"_s);
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().BusyCount(), 0, WaitMs);
  }
};

QTEST_MAIN(TestMrqWindow)
#include "tst_mrqwindow.moc"
