// The UKN 110 and UKP 45x flame-unit windows: their rules on the form model
// alone (tables of cases under both decimal separators), their data files,
// and end to end the real scan of the simulated devices ("ukn110",
// "ukp45x") over RAdi2, the dispatch to the registered windows, and what
// the devices hold after the windows' writes and calibrations.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/paramlines.h"
#include "core/ticks.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/compact/flameunitrules.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/devices/eeprom/flameunitrig.h"

using namespace Qt::StringLiterals;

using namespace flametest;

class TestFlameUnits : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpFlameUnitTests(); }
  void init() { TProcessPoller::PeriodMs = 500; }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // Safety time x reaction option x restart: the three rows and EdtSZA
  // after the write's preparation (UKN's question answered Yes), under a
  // "," and a "." locale.
  void times_data() {
    QTest::addColumn<bool>("ukp");
    QTest::addColumn<int>("sza");
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("restart");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("edtSza");
    QTest::addColumn<QStringList>("rows");
    for (const QString& loc : {u"de_DE"_s, u"en_US"_s}) {
      auto t = [&](const QString& s) { return loc == u"de_DE"_s ? QString(s).replace(u'.', u',') : s; };
      auto rows = [&](const char* a, const char* b, const char* c) {
        return QStringList{t(QString::fromLatin1(a)), t(QString::fromLatin1(b)), t(QString::fromLatin1(c))};
      };
      for (bool ukp : {false, true}) {
        const QString w = ukp ? u"UKP "_s : u"UKN "_s;
        QTest::addRow("%s2 s on restart %s", qPrintable(w), qPrintable(loc)) << ukp << 0 << 1 << 1 << loc << u"20"_s << rows("1.1", "1.2", "1.0");
        QTest::addRow("%s3 s on stop %s", qPrintable(w), qPrintable(loc)) << ukp << 1 << 1 << 0 << loc << u"30"_s << rows("1.8", "1.4", "0.8");
        QTest::addRow("%s5 s off restart %s", qPrintable(w), qPrintable(loc)) << ukp << 2 << 0 << 1 << loc << u"50"_s << rows("3.0", "1.0", "1.0");
        QTest::addRow("%s10 s on restart %s", qPrintable(w), qPrintable(loc)) << ukp << 3 << 1 << 1 << loc << u"100"_s << rows("7.0", "3.5", "2.2");
        QTest::addRow("%s10 s off stop %s", qPrintable(w), qPrintable(loc)) << ukp << 3 << 0 << 0 << loc << u"100"_s << rows("7.0", "1.0", "1.0");
        QTest::addRow("%snone chosen, none option %s", qPrintable(w), qPrintable(loc)) << ukp << -1 << -1 << 0 << loc << u"20"_s << rows("1.1", "1.0", "0.8");
      }
    }
  }
  void times() {
    QFETCH(bool, ukp);
    QFETCH(int, sza);
    QFETCH(int, option);
    QFETCH(int, restart);
    QFETCH(QString, locale);
    QFETCH(QString, edtSza);
    QFETCH(QStringList, rows);
    QLocale::setDefault(QLocale(locale));
    TRulesForm f(ukp);
    f.Form.SetIndex(u"RGrpOptVerlRZ"_s, option, TChangeSource::User);
    f.Form.SetIndex(u"RGrpOptRestart"_s, restart, TChangeSource::User);
    f.Form.SetIndex(u"RGrpSZA"_s, sza, TChangeSource::User);
    int asked = 0;
    QVERIFY(f.Rules.PrepareWrite(f.Form, [&](const QString& q) { ++asked; return q == Question; }, Question));
    QCOMPARE(asked, ukp ? 0 : 1);
    QCOMPARE(f.Form.Control(u"RGrpSZA"_s)->Index, qMax(sza, 0));
    QCOMPARE(f.Text(u"EdtSZA"_s), edtSza);
    QCOMPARE((QStringList{f.Text(u"EGrpPRestFS/0"_s), f.Text(u"EGrpPRestFS/1"_s), f.Text(u"EGrpPRestFS/2"_s)}), rows);
    // UKP: the reaction-time row closes once "(0) Aus" is chosen.
    QCOMPARE(f.Form.Control(u"EGrpPRestFS/1"_s)->Enabled, !ukp || option != 0);
  }

  // The rows follow the groups at once: UKP's restart option rewrites row 2,
  // UKN's does not (only its write, asked Yes); UKN's question answered No
  // keeps row 2 as typed.
  void rowsFollowGroups() {
    for (bool ukp : {false, true}) {
      TRulesForm f(ukp);
      f.Form.SetIndex(u"RGrpSZA"_s, 3, TChangeSource::User);
      f.Form.SetText(u"EGrpPRestFS/2"_s, u"1.5"_s);
      f.Form.SetIndex(u"RGrpOptRestart"_s, 1, TChangeSource::Read);
      QCOMPARE(f.Text(u"EGrpPRestFS/2"_s), ukp ? u"2.2"_s : u"1.5"_s);
      f.Form.SetIndex(u"RGrpOptVerlRZ"_s, 1, TChangeSource::File);
      QCOMPARE(f.Text(u"EGrpPRestFS/1"_s), u"3.5"_s);
      f.Form.SetIndex(u"RGrpOptVerlRZ"_s, 0, TChangeSource::User);
      QCOMPARE(f.Text(u"EGrpPRestFS/1"_s), u"1.0"_s);
      f.Form.SetText(u"EGrpPRestFS/2"_s, u"1.5"_s);
      QVERIFY(f.Rules.PrepareWrite(f.Form, [](const QString&) { return false; }, Question));
      QCOMPARE(f.Text(u"EGrpPRestFS/2"_s), ukp ? u"2.2"_s : u"1.5"_s);
    }
  }

  // EpSZA's value after a read chooses the safety time.
  void safetyItem_data() {
    QTest::addColumn<double>("epSza");
    QTest::addColumn<int>("item");
    QTest::newRow("20") << 20.0 << 0;
    QTest::newRow("25") << 25.0 << 0;
    QTest::newRow("30") << 30.0 << 1;
    QTest::newRow("50") << 50.0 << 2;
    QTest::newRow("100") << 100.0 << 3;
    QTest::newRow("255") << 255.0 << 0;
  }
  void safetyItem() {
    QFETCH(double, epSza);
    QFETCH(int, item);
    QCOMPARE(TFlameUnitRules::SafetyItemOf(epSza), item);
  }

  // epszb: raw 8 is "1 s", raw 18 "2 s", both ways.
  void safetyInOperation_data() {
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("item");
    QTest::newRow("1 s") << 8 << 0;
    QTest::newRow("2 s") << 18 << 1;
  }
  void safetyInOperation() {
    QFETCH(int, raw);
    QFETCH(int, item);
    TCompactKind kind;
    QVERIFY(kind.LoadResources(u"frmUKN110"_s));
    TEepromBindings b;
    QString error;
    QVERIFY2(b.Load(kind.Bindings, kind.FormName, &error), qPrintable(error));
    const auto row = std::find_if(b.Rows().begin(), b.Rows().end(), [](const TBindingRow& r) { return r.Symbol == u"epszb"_s; });
    QVERIFY(row != b.Rows().end());
    TFormControl c;
    c.Kind = TFormKind::Radio;
    c.Items = 2;
    ShowValueInControl(c, raw * row->Factor + row->Offset, row->Precision, row->Decimals);
    QCOMPARE(c.Index, item);
    const TFormValue v = ValueOfControl(c, *row);
    QVERIFY(v.Ok);
    QCOMPARE(int(std::lround((v.Value - row->Offset) / row->Factor)), raw);
  }

  // The status: "Störung" while a fault code above 0 shows, else the step.
  void status_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("item");
    QTest::newRow("no fault, step 2") << 0 << u"2"_s << 2;
    QTest::newRow("fault 2, step 4") << 2 << u"4"_s << 5;
    QTest::newRow("fault beyond the list: the step") << -1 << u"4"_s << 4;
    QTest::newRow("step beyond the items") << 0 << u"9"_s << -1;
  }
  void status() {
    QFETCH(int, fault);
    QFETCH(QString, step);
    QFETCH(int, item);
    TRulesForm f(false);
    f.Form.SetIndex(u"CbBxFCode"_s, fault, TChangeSource::Read);
    f.Form.SetText(u"EdtS5Step"_s, step);
    TFlameUnitRules::EvaluateProcess(f.Form);
    QCOMPARE(f.Form.Control(u"cbBxStatus"_s)->Index, item);
  }

  // The data files: every binding names a control of the window and a
  // symbol of the device's table, once; the item lists are complete.
  void dataFiles_data() {
    QTest::addColumn<bool>("ukp");
    QTest::addColumn<int>("faults");
    QTest::newRow("UKN 110") << false << 6;
    QTest::newRow("UKP 45x") << true << 53;
  }
  void dataFiles() {
    QFETCH(bool, ukp);
    QFETCH(int, faults);
    QVERIFY(CompactFormNames().contains(FormOf(ukp)));
    TCompactKind kind;
    QVERIFY(kind.LoadResources(FormOf(ukp)));
    QVERIFY(kind.Hooks.PrepareWrite && kind.Hooks.SelectionChanged && kind.Hooks.ButtonClicked);
    QString error;
    TEepromForm form;
    TEepromBindings b;
    QVERIFY2(form.LoadLayout(kind.Layout, kind.FormName, &error), qPrintable(error));
    form.ApplyRules(TVariant{});
    QVERIFY2(b.Load(kind.Bindings, kind.FormName, &error), qPrintable(error));
    const std::optional<TCompactDescription> description = TCompactDescription::Parse(kind.Description, kind.FormName, &error);
    QVERIFY2(description, qPrintable(error));
    const std::optional<SimEepromProfile> profile = SimEepromProfile::Named(ProfileOf(ukp), &error);
    QVERIFY2(profile, qPrintable(error));
    QSet<QString> seen;
    for (const TBindingRow& r : b.Rows()) {
      const QString where = u"%1.bind:%2"_s.arg(kind.FormName).arg(r.Line);
      QVERIFY2(form.Has(r.Control), qPrintable(where + u" control "_s + r.Control));
      QVERIFY2(profile->Table.PlaceOf(r.Symbol), qPrintable(where + u" symbol "_s + r.Symbol));
      QVERIFY2(form.Control(r.Control)->Kind == r.Kind, qPrintable(where + u" kind"_s));
      const QString key = r.List + u'/' + r.Control;
      QVERIFY2(!seen.contains(key), qPrintable(where + u" twice: "_s + key));
      seen.insert(key);
    }
    for (const QString& name : {u"Z_Ion"_s, u"Ion_Tst_0"_s, u"EEA_FCODE_NOT"_s, u"MB_0003"_s, u"MB_0004"_s})
      QVERIFY2(profile->Table.PlaceOf(name), qPrintable(name));
    const TCompactTexts texts(description->Texts);
    for (const TFormControl& c : form.Controls()) {
      if (c.Kind == TFormKind::Radio || c.Kind == TFormKind::Combo)
        QCOMPARE(ItemListToStrings(texts.Text(c.Name + u".items"_s)).size(), c.Items);
      if (!c.CaptionKey.isEmpty()) QVERIFY2(texts.Has(c.CaptionKey), qPrintable(c.CaptionKey));
    }
    QCOMPARE(form.Control(u"CbBxFCode"_s)->Items, faults);
    const QStringList items = ItemListToStrings(texts.Text(u"CbBxFCode.items"_s));
    QCOMPARE(items.value(0), QString());
    if (ukp) {
      QCOMPARE(items.value(52), u"52: Permanente Fernentriegelung"_s);
      QCOMPARE(items.value(11), u"11"_s);
    }
    for (const QString& c : description->FileOrder) QVERIFY2(form.Has(c), qPrintable(c));
    QCOMPARE(form.Control(u"ChkGrpOutlets.4"_s) != nullptr, ukp);
    QVERIFY(!form.Control(u"EdtSZA"_s)->Visible);
  }

  // The group frames: each window's frames, their captions, whether they
  // are enabled, and a control standing in each.
  void frames_data() {
    QTest::addColumn<bool>("ukp");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("member");
    for (const bool ukp : {false, true}) {
      const char* w = ukp ? "UKP 45x" : "UKN 110";
      QTest::addRow("%s process", w) << ukp << u"GrpBxBurner"_s << QString() << false << u"ChkGrpInlets.0"_s;
      QTest::addRow("%s start-up and operation", w)
          << ukp << u"GrpBxPRestFS"_s << u"Verhalten im Anlauf/Betrieb"_s << true << u"RGrpSZA"_s;
      QTest::addRow("%s flame amplifier", w)
          << ukp << u"GrpBxFlParas"_s << u"Flammenverstärker"_s << true << u"EGrpFlParas/1"_s;
    }
  }
  void frames() {
    QFETCH(bool, ukp);
    QFETCH(QString, frame);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(QString, member);
    TCompactKind kind;
    QVERIFY(kind.LoadResources(FormOf(ukp)));
    QString error;
    TEepromForm form;
    QVERIFY2(form.LoadLayout(kind.Layout, kind.FormName, &error), qPrintable(error));
    const std::optional<TCompactDescription> description = TCompactDescription::Parse(kind.Description, kind.FormName, &error);
    QVERIFY2(description, qPrintable(error));
    const TFormFrame* f = form.Frame(frame);
    QVERIFY(f);
    QCOMPARE(f->Enabled, enabled);
    QCOMPARE(f->CaptionKey.isEmpty() ? QString() : TCompactTexts(description->Texts).Text(f->CaptionKey), caption);
    QCOMPARE(form.Control(member)->Frame, frame);
    // Every control of a frame's page stands in one of the page's frames.
    for (const TFormControl& c : form.Controls())
      if (c.Page == f->Page && c.Page != u"TbShtStatistik"_s) QVERIFY2(!c.Frame.isEmpty(), qPrintable(c.Name));
    // The flame current's unit keeps its two blanks.
    QCOMPARE(TCompactTexts(description->Texts).Text(u"EGrpValues.0"_s), u"µA  "_s);
  }

  // A frame is declared on a page before the controls that name it.
  void frameLayoutErrors_data() {
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QString>("error");
    const QByteArray head = "page P P\npage Q Q\n";
    QTest::newRow("undeclared") << head + "control A edit P frame=F\n" << u"unknown frame \"F\""_s;
    QTest::newRow("another page") << head + "frame F Q\ncontrol A edit P frame=F\n"
                                  << u"frame \"F\" is on another page"_s;
    QTest::newRow("unknown page") << head + "frame F R\n" << u"unknown page \"R\""_s;
    QTest::newRow("unknown field") << head + "frame F P hidden\n" << u"unknown field \"hidden\""_s;
    QTest::newRow("a control's name") << head + "control F edit P\nframe F P\n" << u"\"F\" twice"_s;
  }
  void frameLayoutErrors() {
    QFETCH(QByteArray, layout);
    QFETCH(QString, error);
    TEepromForm form;
    QString why;
    QVERIFY(!form.LoadLayout(layout, u"t.layout"_s, &why));
    QVERIFY2(why.endsWith(error), qPrintable(why));
    QVERIFY(form.Frames().isEmpty());
  }

  // A button of the device's own names its frame in the description; the
  // frame must be one of the layout's, on the button's page.
  void buttonFrameErrors_data() {
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("error");
    const QByteArray head = "device D\npage P params 0\npage Q stats 1\nparams r b l\n";
    QTest::newRow("unknown field") << head + "button B P frm=F\n" << u"unknown button field \"frm=F\""_s;
    QTest::newRow("unknown frame") << head + "button B P frame=G\n" << u"button B: unknown frame \"G\""_s;
    QTest::newRow("another page") << head + "button B P frame=F\n" << u"button B: frame \"F\" is on another page"_s;
  }
  void buttonFrameErrors() {
    QFETCH(QByteArray, description);
    QFETCH(QString, error);
    TEepromForm form;
    QString why;
    QVERIFY2(form.LoadLayout("page P P\npage Q Q\nframe F Q\n", u"t.layout"_s, &why), qPrintable(why));
    const std::optional<TCompactDescription> d = TCompactDescription::Parse(description, u"t.txt"_s, &why);
    if (d) why = d->CheckLayout(form);
    QVERIFY2(why.endsWith(error), qPrintable(why));
  }

  // UKP's reaction-time row follows the option as it stands, with no change
  // of selection (the form just built, or a read or file that left the
  // option as it was): enabled with "(1) Ein" only, else disabled at 1,0.
  // UKN's row has no such rule.
  void reactionRowSettles_data() {
    QTest::addColumn<bool>("ukp");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::newRow("UKP none") << true << -1 << false << u"1,0"_s;
    QTest::newRow("UKP (0) Aus") << true << 0 << false << u"1,0"_s;
    QTest::newRow("UKP (1) Ein") << true << 1 << true << u"2,5"_s;
    QTest::newRow("UKN (0) Aus") << false << 0 << true << u"2,5"_s;
  }
  void reactionRowSettles() {
    QFETCH(bool, ukp);
    QFETCH(int, option);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(u"de_DE"_s));
    TRulesForm f(ukp);
    f.Form.Control(u"RGrpOptVerlRZ"_s)->Index = option;
    f.Form.SetText(u"EGrpPRestFS/1"_s, u"2,5"_s);
    int changes = 0;
    f.Form.SelectionChanged = [&](const QString&, TChangeSource) { ++changes; };
    f.Rules.Settle(f.Form);
    QCOMPARE(f.Form.Control(u"EGrpPRestFS/1"_s)->Enabled, enabled);
    QCOMPARE(f.Text(u"EGrpPRestFS/1"_s), text);
    // Nothing else moves: no selection, no other row.
    QCOMPARE(changes, 0);
    QCOMPARE(f.Form.Control(u"RGrpOptVerlRZ"_s)->Index, option);
    QCOMPARE(f.Text(u"EGrpPRestFS/0"_s), QString());
  }

  // The windows as opened, before any read: BtnCalib in the flame-amplifier
  // frame, the inlets and outlets as check groups with their own captions
  // in the process frame, and UKP's reaction-time row disabled at 1,0.
  void openedWindow_data() {
    QTest::addColumn<bool>("ukp");
    QTest::newRow("UKN 110") << false;
    QTest::newRow("UKP 45x") << true;
  }
  void openedWindow() {
    QFETCH(bool, ukp);
    TFlameRig r = Open(ukp, false);
    QVERIFY(r.Window);
    auto* flame = r.Window->findChild<QGroupBox*>(u"GrpBxFlParas"_s);
    QVERIFY(flame && flame->isAncestorOf(Button(r.Window, u"BtnCalib"_s)));
    QCOMPARE(Button(r.Window, u"BtnCalib"_s)->text(), u"&Kalibrieren"_s);
    QVERIFY(Button(r.Window, u"BtnCalib"_s)->isEnabled());
    auto* burner = r.Window->findChild<QGroupBox*>(u"GrpBxBurner"_s);
    QVERIFY(burner);
    const QList<std::tuple<QString, QString, QStringList>> groups{
        {u"ChkGrpInlets"_s, u" Eingangssignale "_s, {u"Thermostat"_s, u"Fernentriegelung"_s, u"Reset-Taste"_s, u"Fremdlichtbrücke"_s}},
        {u"ChkGrpOutlets"_s, u" Ausgangssignale "_s,
         QStringList{u"Ventil 1"_s, u"Ventil 2"_s, u"Zündung"_s, u"Störung"_s} + (ukp ? QStringList{u"Betriebsmeldung"_s} : QStringList{})}};
    for (const auto& [name, caption, boxes] : groups) {
      auto* group = r.Window->findChild<TCheckGroup*>(name);
      QVERIFY2(group, qPrintable(name));
      QVERIFY(burner->isAncestorOf(group));
      QCOMPARE(group->Caption(), caption);
      QCOMPARE(group->Items(), boxes);
      QCOMPARE(group->GetBox(0)->objectName(), name + u".0"_s);
    }
    QLineEdit* reaction = Row(r.Window, "EGrpPRestFS", 1);
    QCOMPARE(reaction->isEnabled(), !ukp);
    QCOMPARE(reaction->text(), ukp ? u"1.0"_s : QString());
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 0)->text(), QString());
    QVERIFY(r.Rig->Prompts.Shown().isEmpty());
  }

  // UKN 110 end to end: the process page polls and shows; the first
  // parameter visit reads both blocks with the gap once; "10 s" with the
  // option on and restart, question Yes; then No keeps row 2 as typed.
  void ukn110EndToEnd() {
    TFlameRig r = Open(false, false);
    QVERIFY(r.Window);
    const TDeviceEntry& entry = *DeviceTable().Entry(1);
    QCOMPARE(entry.Name, u"UKN 110IM -Fw03"_s);
    QCOMPARE(r.Window->objectName(), u"frmUKN110"_s);
    QCOMPARE(r.Window->Pages()->tabText(0), u"Prozesswerte"_s);

    // Process page: inlets, outlets, flame current x 0.1, "Störung" for fault 2.
    QTRY_VERIFY_WITH_TIMEOUT(r.Window->findChild<QComboBox*>(u"cbBxStatus"_s)->currentIndex() == 5, JobWaitMs);
    QCOMPARE(r.Window->findChild<QComboBox*>(u"cbBxStatus"_s)->currentText(), u"Störung"_s);
    QCOMPARE(r.Window->findChild<QComboBox*>(u"CbBxFCode"_s)->currentText(), u"02: Flammenausfall in der Sicherheitszeit"_s);
    QCOMPARE(Row(r.Window, "EGrpValues", 0)->text(), u"12.3"_s);
    QCOMPARE(r.Window->findChild<TEditGroup*>(u"EGrpValues"_s)->GetLabelText(0), u"µA  "_s);
    // The process values stand in a disabled frame: a display only.
    auto* burner = r.Window->findChild<QGroupBox*>(u"GrpBxBurner"_s);
    QVERIFY(burner && !burner->isEnabled());
    QVERIFY(burner->isAncestorOf(r.Window->findChild<QComboBox*>(u"cbBxStatus"_s)));
    auto* flame = r.Window->findChild<QGroupBox*>(u"GrpBxFlParas"_s);
    QVERIFY(flame && flame->isEnabled());
    QCOMPARE(flame->title(), u"Flammenverstärker"_s);
    QVERIFY(flame->isAncestorOf(r.Window->findChild<TEditGroup*>(u"EGrpFlParas"_s)));
    QVERIFY(r.Window->findChild<QCheckBox*>(u"ChkGrpInlets.0"_s)->isChecked());
    QVERIFY(!r.Window->findChild<QCheckBox*>(u"ChkGrpInlets.1"_s)->isChecked());
    QVERIFY(r.Window->findChild<QCheckBox*>(u"ChkGrpInlets.3"_s)->isChecked());
    QVERIFY(r.Window->findChild<QCheckBox*>(u"ChkBxFLSignal"_s)->isChecked());
    QVERIFY(r.Window->findChild<QCheckBox*>(u"ChkGrpOutlets.1"_s)->isChecked());
    QVERIFY(!r.Window->findChild<QCheckBox*>(u"ChkGrpOutlets.3"_s)->isChecked());
    // The next poll is due 500 ms after a reply.
    TProcessPoller* poller = r.Core().Poller(u"Process"_s);
    QVERIFY(poller);
    QSignalSpy refreshed(poller, &TProcessPoller::Refreshed);
    const qint64 before = TickCount();
    QVERIFY(refreshed.wait(JobWaitMs));
    const qint64 after = TickCount();
    QVERIFY(poller->Queued());
    QVERIFY(poller->Buffer().DueTick >= before + 500 && poller->Buffer().DueTick <= after + 500);
    // The fault goes: the program step shows.
    r.Rig->Memory().SetSymbol(u"F_Code"_s, QByteArray(1, 0));
    QTRY_VERIFY_WITH_TIMEOUT(r.Window->findChild<QComboBox*>(u"cbBxStatus"_s)->currentText() == u"04: Betrieb"_s, JobWaitMs);

    // First parameter visit: the whole stretch with the gap, once.
    QVERIFY(Quiet(r.Sim()));
    r.Window->Pages()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(r.Core().PageReadOnce(1) && !r.Core().ParamBusy(), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(r.Sim().Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(Jobs(r.Sim()), Range('R', First, Last));
    QCOMPARE(Radio(r.Window, u"RGrpSZA"_s)->ItemIndex(), 2);  // EpSZA 50
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 0)->text(), u"3.0"_s);  // the device's, not the table's
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 1)->text(), u"1.0"_s);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 2)->text(), u"0.8"_s);
    QCOMPARE(Radio(r.Window, u"RGrpSZB"_s)->ItemIndex(), 0);
    QCOMPARE(Row(r.Window, "EGrpFlParas", 0)->text(), u"1.5"_s);
    QVERIFY(r.Rig->Prompts.Shown().isEmpty());

    // "10 s", option on, restart; question Yes.
    Radio(r.Window, u"RGrpOptVerlRZ"_s)->SetItemIndex(1);
    Radio(r.Window, u"RGrpOptRestart"_s)->SetItemIndex(1);
    Radio(r.Window, u"RGrpSZA"_s)->SetItemIndex(3);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 0)->text(), u"7.0"_s);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 2)->text(), u"0.8"_s);  // UKN: only the write sets it
    r.Sim().ClearRadi2Items();
    r.Rig->Prompts.ExpectMessage(Question, PbYes);
    QTest::mouseClick(Button(r.Window, CompactFSWrite), Qt::LeftButton);
    QVERIFY(Idle(r.Window));
    QTRY_VERIFY_WITH_TIMEOUT(Jobs(r.Sim()).contains(u"S0=0"_s), JobWaitMs);
    QCOMPARE(r.Eeprom(AdrSza), 100);
    QCOMPARE(r.Eeprom(AdrZuend), 70);
    QCOMPARE(r.Eeprom(AdrVerlRZ), 35);
    QCOMPARE(r.Eeprom(AdrWarteZ), 22);
    SimEepromDevice& dev = *r.Rig->Eeprom();
    QCOMPARE(dev.StoredChecksum(0), dev.ComputedChecksum(0));
    QCOMPARE(dev.StoredChecksum(1), dev.ComputedChecksum(1));
    QCOMPARE(Jobs(r.Sim()).mid(0, 10), Identity());

    // Question No: row 2 as typed.
    Row(r.Window, "EGrpPRestFS", 2)->setText(u"1.5"_s);
    r.Rig->Prompts.ExpectMessage(Question, PbNo);
    QCOMPARE(r.Core().WriteParameters(), TWriteStart::Started);
    QVERIFY(Idle(r.Window));
    QTRY_COMPARE_WITH_TIMEOUT(r.Eeprom(AdrWarteZ), 15, JobWaitMs);
    QVERIFY(r.Rig->Prompts.AllAnswered());
  }

  // Calibration: the message, Z_Ion and Ion_Tst_0 read by 'D', the rows,
  // the write (UKN with its question).
  void calibration_data() {
    QTest::addColumn<bool>("ukp");
    QTest::newRow("UKN 110") << false;
    QTest::newRow("UKP 45x") << true;
  }
  void calibration() {
    QFETCH(bool, ukp);
    TFlameRig r = Open(ukp);
    QVERIFY(r.Window);
    QVERIFY(Quiet(r.Sim()));
    r.Rig->Prompts.ExpectMessage(Calibrate);
    if (!ukp) r.Rig->Prompts.ExpectMessage(Question, PbNo);
    QTest::mouseClick(Button(r.Window, u"BtnCalib"_s), Qt::LeftButton);
    QCOMPARE(Row(r.Window, "EGrpFlParas", 1)->text(), u"57"_s);
    QCOMPARE(Row(r.Window, "EGrpFlParas", 2)->text(), u"12"_s);
    QVERIFY(Idle(r.Window));
    QTRY_COMPARE_WITH_TIMEOUT(r.Eeprom(AdrIonTst), 12, JobWaitMs);
    QCOMPARE(r.Eeprom(AdrIonNull), 57);
    QVERIFY(r.Rig->Prompts.AllAnswered());
  }


  // UKP 45x end to end: no question, row 2 follows the restart option, row
  // 1 disabled with "(0) Aus", "Betriebsmeldung" as "Ventil 2", fault 52;
  // "10 s" with the option on writes the reaction time 3,5 (raw 35).
  void ukp45xEndToEnd() {
    TFlameRig r = Open(true, false);
    QVERIFY(r.Window);
    QCOMPARE(DeviceTable().Entry(1)->Name, u"UKP 45x -Fw03"_s);
    QCOMPARE(r.Window->objectName(), u"frmUKP45x"_s);
    QTRY_VERIFY_WITH_TIMEOUT(r.Window->findChild<QComboBox*>(u"cbBxStatus"_s)->currentIndex() == 5, JobWaitMs);
    QCOMPARE(r.Window->findChild<QComboBox*>(u"CbBxFCode"_s)->currentText(), u"52: Permanente Fernentriegelung"_s);
    QVERIFY(r.Window->findChild<QCheckBox*>(u"ChkGrpOutlets.4"_s)->isChecked());
    r.Rig->Memory().SetSymbol(u"Outlets"_s, QByteArray(1, 0x01));
    QTRY_VERIFY_WITH_TIMEOUT(!r.Window->findChild<QCheckBox*>(u"ChkGrpOutlets.1"_s)->isChecked(), JobWaitMs);
    QVERIFY(!r.Window->findChild<QCheckBox*>(u"ChkGrpOutlets.4"_s)->isChecked());

    r.Window->Pages()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(r.Core().PageReadOnce(1) && !r.Core().ParamBusy(), JobWaitMs);
    QCOMPARE(Radio(r.Window, u"RGrpSZA"_s)->ItemIndex(), 2);
    QVERIFY(!Row(r.Window, "EGrpPRestFS", 1)->isEnabled());
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 1)->text(), u"1.0"_s);
    Radio(r.Window, u"RGrpOptRestart"_s)->SetItemIndex(1);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 2)->text(), u"1.0"_s);
    Radio(r.Window, u"RGrpSZA"_s)->SetItemIndex(3);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 2)->text(), u"2.2"_s);
    Radio(r.Window, u"RGrpOptVerlRZ"_s)->SetItemIndex(1);
    QVERIFY(Row(r.Window, "EGrpPRestFS", 1)->isEnabled());
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 1)->text(), u"3.5"_s);
    QTest::mouseClick(Button(r.Window, CompactFSWrite), Qt::LeftButton);
    QVERIFY(Idle(r.Window));
    QTRY_COMPARE_WITH_TIMEOUT(r.Eeprom(AdrVerlRZ), 35, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(r.Rig->Eeprom()->ClosingItems(), 1, JobWaitMs);
    QCOMPARE(r.Eeprom(AdrSza), 100);
    QCOMPARE(r.Eeprom(AdrZuend), 70);
    QCOMPARE(r.Eeprom(AdrWarteZ), 22);
    QCOMPARE(r.Eeprom(AdrSzb), 8);
    QVERIFY(r.Rig->Prompts.Shown().isEmpty());
  }

  // The parameter file: rows in their order, labels padded to two more than
  // the longest of the rows and the two option captions; loaded back it
  // restores the rows; the other window's file is "Different device".
  void parameterFile() {
    TFlameRig r = Open(false);
    QVERIFY(r.Window);
    Radio(r.Window, u"RGrpSZA"_s)->SetItemIndex(1);
    Radio(r.Window, u"RGrpOptRestart"_s)->SetItemIndex(1);
    const QStringList lines = r.Core().ParameterFileLines();
    QCOMPARE(lines.value(0), u"Parameter UKN 110IM -Fw03"_s);
    QCOMPARE(lines.size(), 2 + 10);
    const QStringList labels{u"Sicherheitszeit im Anlauf"_s, u"Sicherheitszeit im Betrieb"_s, u"s Zündzeit"_s,
                             u"s verlängerte Reaktionszeit"_s, u"s verlängerte Wartezeit (NFS)"_s,
                             u"Verhalten bei Flammenausfall (NFS)"_s, u"Option verlängerte Reaktionszeit"_s,
                             u"µA  Abschaltschwelle (NFS)"_s, u"Offset"_s, u"Testwert"_s};
    const int width = int(u"Verhalten bei Flammenausfall (NFS)"_s.size()) + 2;
    for (int i = 0; i < labels.size(); ++i) {
      const QString& line = lines.at(2 + i);
      QVERIFY2(line.startsWith(labels.at(i).leftJustified(width) + u" = "_s), qPrintable(line));
    }
    QVERIFY(lines.at(2).endsWith(u"= 3 s"_s));
    QVERIFY(lines.at(7).endsWith(u"= (1) Wiederanlauf"_s));
    QVERIFY(lines.at(4).contains(u"= 1.8   "_s));

    const QString file = r.Rig->WorkDirectory() + u"/ukn.EPB"_s;
    QVERIFY(r.Core().SaveParameters(file));
    Radio(r.Window, u"RGrpSZA"_s)->SetItemIndex(0);
    Radio(r.Window, u"RGrpOptRestart"_s)->SetItemIndex(0);
    Row(r.Window, "EGrpFlParas", 2)->setText(u"99"_s);
    QVERIFY(r.Core().LoadParameters(file));
    QCOMPARE(Radio(r.Window, u"RGrpSZA"_s)->ItemIndex(), 1);
    QCOMPARE(Radio(r.Window, u"RGrpOptRestart"_s)->ItemIndex(), 1);
    QCOMPARE(Row(r.Window, "EGrpPRestFS", 0)->text(), u"1.8"_s);
    QCOMPARE(Row(r.Window, "EGrpFlParas", 2)->text(), u"9"_s);

    // The UKP window's file: refused, nothing changed.
    QStringList other = lines;
    other[0] = u"Parameter UKP 45x -Fw03"_s;
    const QString otherFile = r.Rig->WorkDirectory() + u"/ukp.EPB"_s;
    QFile f(otherFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(other.join(u'\n').toUtf8());
    f.close();
    Radio(r.Window, u"RGrpSZA"_s)->SetItemIndex(2);
    r.Rig->Prompts.ExpectMessage(u"Different device"_s);
    QVERIFY(!r.Core().LoadParameters(otherFile));
    QCOMPARE(Radio(r.Window, u"RGrpSZA"_s)->ItemIndex(), 2);
    QVERIFY(r.Rig->Prompts.AllAnswered());
  }

  // The statistics page at its first visit: the counters' stretch read once,
  // fault and operating counters in their rows; the clear zeroes the fault
  // counters only.
  void statistics_data() {
    QTest::addColumn<bool>("ukp");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("clearLast");
    QTest::newRow("UKN 110") << false << 0x11D + 2 << 0x10B;
    QTest::newRow("UKP 45x") << true << 0x11F + 2 << 0x10D;
  }
  void statistics() {
    QFETCH(bool, ukp);
    QFETCH(int, last);
    QFETCH(int, clearLast);
    TFlameRig r = Open(ukp, false);
    QVERIFY(r.Window);
    QVERIFY(Quiet(r.Sim()));
    r.Window->Pages()->setCurrentIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(r.Core().PageReadOnce(2) && !r.Core().StatisticsBusy(), JobWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(r.Sim().Radi2LineQuiet(), JobWaitMs);
    QCOMPARE(Jobs(r.Sim()), Range('R', 0x102, last - 2));
    QCOMPARE(Row(r.Window, "EGrpStatBrenner", 0)->text(), u"1"_s);
    QCOMPARE(Row(r.Window, "EGrpStatBrenner", 1)->text(), u"3"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 0)->text(), u"1000"_s);
    QCOMPARE(Row(r.Window, "EGrpCounter", 1)->text(), u"12345"_s);
    r.Sim().ClearRadi2Items();
    QVERIFY(r.Core().ClearStatistics());
    QVERIFY(Idle(r.Window));
    QTRY_COMPARE_WITH_TIMEOUT(r.Eeprom(0x102), 0, JobWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(r.Eeprom(clearLast - 1), 0, JobWaitMs);
    QCOMPARE(r.Eeprom(clearLast + 1), 0xE8);  // power-ons kept
  }
};

QTEST_MAIN(TestFlameUnits)
#include "tst_flameunits.moc"
