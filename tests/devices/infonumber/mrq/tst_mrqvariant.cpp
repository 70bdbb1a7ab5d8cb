// The MRQ 7xx's variant caption and fault-code texts: the caption and the identity from the HW values, the
// caption without its firmware, the code byte's text in both languages; and the window on the simulated
// MRQ 748, 760 and 780, whose pages, groups and counter rows follow the variant once the HW list is read.

#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/core/ruleapply.h"
#include "devices/infonumber/mrq/mrqcodes.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "devices/infonumber/mrq/mrqvariant.h"
#include "devices/infonumber/mrq/mrqwindow.h"
#include "shell/dispatch.h"
#include "tests/devices/infonumber/openedwindowrig.h"

using namespace Qt::StringLiterals;

namespace {

// Upper bound in milliseconds for the window's HW read. The wait ends as soon as its condition
// holds, so the long value costs time only when a test fails.
constexpr int WaitMs = 20000;

using TValues = QMap<int, int>;

// A page's tab is shown.
bool TabShown(TInfoNumberForm& f, const QString& page) {
  // Climbs the parents because a QTabWidget keeps its pages in an inner stack, so a page's direct
  // parent is not the tab widget. The indexOf test skips an outer tab widget that holds the page
  // only indirectly. The tab's visibility is asked, not the page's, since a page behind another
  // tab is not visible although its tab is there.
  QWidget* p = f.Control(page);
  for (QWidget* up = p ? p->parentWidget() : nullptr; up; up = up->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(up); tabs && tabs->indexOf(p) >= 0)
      return tabs->isTabVisible(tabs->indexOf(p));
  // A name without a control, or a control that is no tab page, gives false just as a hidden tab
  // does.
  return false;
}

// The variant's rule rows applied to a bare control set for the HW values, as a window does after building
// its caption; the caption.
QString ApplyVariant(const TControlSet& set, const TValues& values) {
  // A number absent from the map reads as 0, so a data row lists only what differs from zero. The
  // same lookup feeds the caption and the rules, which keeps both on one set of HW values.
  const auto value = [&values](int number) { return double(values.value(number, 0)); };
  const QString caption = MrqVariant(value, u"KS01"_s).Caption;
  TRuleTarget target;
  target.Controls = &set;
  target.Model = TInfoModel::MRQ700;
  target.Language = LangGerman;
  // The rules change the controls of the set in place. A second call on the same set therefore
  // starts from the state the first one left, which secondBuildKeepsHiddenRows depends on.
  ApplyControlRules(InfoControlRules(TInfoModel::MRQ700).Applying(u"variant"_s, {true, 1, caption, value}), target);
  return caption;
}

// "enabled:C", "disabled:C", "shown:C", "hidden:C", "item:C=N", "text:C=T" of a control C ("name" or
// "name:part") in the set, through the parameter rules' view of it where it has one.
bool Holds(const TControlSet& set, const QString& check, QString* why) {
  // Only the first colon ends the keyword, and the expected value is cut off at '=' before the
  // rest is split at colons. "text:LEDGrpMessages:2=Betrieb Stufe 2" gives the keyword "text", the
  // control LEDGrpMessages, part 2 and the expected text "Betrieb Stufe 2".
  const qsizetype colon = check.indexOf(u':');
  const QString what = check.left(colon);
  QString control = check.mid(colon + 1), expected;
  if (const qsizetype eq = control.indexOf(u'='); eq >= 0) {
    expected = control.mid(eq + 1);
    control = control.left(eq);
  }
  const QStringList p = control.split(u':');
  // Part -1 stands for the control as a whole.
  const int part = p.size() > 1 ? p[1].toInt() : -1;
  QWidget* w = set.Find(p[0], part);
  TParamControls params(&set, QString(), 1, LangGerman);
  QString actual;
  if (!w) {
    // This matches no expected value, so a control that cannot be found fails a "hidden" or
    // "disabled" check too instead of passing it by its absence.
    actual = u"no control"_s;
  } else if (what == u"enabled"_s || what == u"disabled"_s) {
    actual = params.Enabled(p[0], part) ? u"enabled"_s : u"disabled"_s;
    expected = what;
  } else if (what == u"shown"_s || what == u"hidden"_s) {
    // The bare sets hang under a parent that is never shown, where isVisible would be false for
    // all controls. isHidden reports the control's own state.
    actual = w->isHidden() ? u"hidden"_s : u"shown"_s;
    expected = what;
  } else if (what == u"item"_s) {
    // Compared as decimal text, so "item:RGrpP42=1" needs index 1 exactly; a part in the check is
    // not used here.
    actual = QString::number(params.Index(p[0]));
  } else if (auto* leds = qobject_cast<LedGroup*>(set.Control(p[0]))) {
    // The lamp's text is read whether or not the lamp is shown. If the control is no LedGroup, the
    // actual value stays empty and a check that expects a text fails.
    actual = leds->Caption(part);
  }
  *why = check + u" is "_s + actual;
  return actual == expected;
}

}  // namespace

// The tests climb from plain functions over a bare control set to the opened window. Each data row
// builds its own set or rig, because some variant rules only hide or disable and would otherwise
// carry over into the next row.
class TestMrqVariant : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  void caption_data() {
    // The identity joins these seven numbers in this order, two bytes each, high byte first. With
    // 3162 = 1, 3165 = 1 and 3167 = 80 that is 0001 0000 0000 0001 0000 0050 0000, 14 bytes in
    // all.
    QTest::addColumn<TValues>("values");  // 3162, 3163, 3164, 3165, 3166, 3167, 3176 over zeros
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("withoutFw");
    QTest::addColumn<QByteArray>("identity");
    // Cutting "Fw01" out leaves the spaces on both sides of it: two in a row before "K2", and one
    // at the end where nothing follows, as in the type 81 row.
    QTest::addRow("MRQ 780 with air and high temperature")
        << TValues{{3162, 1}, {3165, 1}, {3167, 80}} << u"MRQ 780 L Fw01 K2"_s << u"MRQ 780 L  K2"_s
        << QByteArray::fromHex("0001000000000001000000500000");
    // Types 80 and 81 both read "MRQ 780", but only 80 carries "K2"; 60 and 61 split in the same
    // way for "MRQ 760".
    QTest::addRow("type 81") << TValues{{3162, 1}, {3165, 1}, {3167, 81}} << u"MRQ 780 L Fw01"_s
                             << u"MRQ 780 L "_s << QByteArray::fromHex("0001000000000001000000510000");
    QTest::addRow("customer-specific type 61") << TValues{{3166, 1}, {3167, 61}} << u"MRQ 760 Fw01 Z0001"_s
                                               << u"MRQ 760  Z0001"_s
                                               << QByteArray::fromHex("00000000000000000001003D0000");
    QTest::addRow("replacement on type 48") << TValues{{3163, 1}, {3167, 48}} << u"MRQ 748 Fw01 K1"_s
                                            << u"MRQ 748  K1"_s << QByteArray::fromHex("0000000100000000000000300000");
    QTest::addRow("market T") << TValues{{3167, 60}, {3176, 2}} << u"MRQ 760 Fw01 K2 FM/CSA"_s
                              << u"MRQ 760  K2 FM/CSA"_s << QByteArray::fromHex("00000000000000000000003C0002");
    // Type 55 becomes 755 and gets no K suffix.
    QTest::addRow("another type") << TValues{{3167, 55}} << u"MRQ 755 Fw01"_s << u"MRQ 755 "_s
                                  << QByteArray::fromHex("0000000000000000000000370000");
  }
  // The second argument here differs in form from the one ApplyVariant passes, yet both lead to
  // "Fw01" in the expected captions.
  void caption() {
    QFETCH(TValues, values);
    QFETCH(QString, caption);
    QFETCH(QString, withoutFw);
    QFETCH(QByteArray, identity);
    const auto value = [&values](int number) { return double(values.value(number, 0)); };
    const TInfoVariant v = MrqVariant(value, u"0101700"_s);
    QCOMPARE(v.Caption, caption);
    QCOMPARE(v.Identity, identity);
    QCOMPARE(MrqCaptionWithoutFw(v.Caption), withoutFw);
  }

  // FCodeToError: 0 "--", a code without an item an empty text, every listed code its item in the language
  // (the German text where the table has no English one).
  void faultCodeTexts_data() {
    // In the lettered rows the digit is what remains above 100, 110 or 120: 108 is A8, 114 is F4,
    // 121 is P1 and 125 is P5. Code 82 gives its own number as text, which is not the same as the
    // empty text of a code without an item.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addRow("0") << 0 << int(LangGerman) << u"--"_s;
    QTest::addRow("9 has no item") << 9 << int(LangEnglish) << QString();
    QTest::addRow("200 has no item") << 200 << int(LangGerman) << QString();
    QTest::addRow("1 German") << 1 << int(LangGerman) << u"01: Fremdlicht Brenner 1"_s;
    QTest::addRow("1 English") << 1 << int(LangEnglish) << u"01: Flame simulation burner 1"_s;
    QTest::addRow("51 warning") << 51 << int(LangGerman) << u"51: Sicherheitsabschaltung (51)"_s;
    QTest::addRow("82 bare key") << 82 << int(LangGerman) << u"82"_s;
    QTest::addRow("A8") << 108 << int(LangGerman) << u"A8: Flammenausfall im Betrieb 2"_s;
    QTest::addRow("F4") << 114 << int(LangGerman) << u"F4: Mehrflammenfehler im Betrieb"_s;
    QTest::addRow("P1") << 121 << int(LangGerman) << u"P1: Fremdlicht beim Spülen"_s;
    QTest::addRow("P5 English") << 125 << int(LangEnglish) << u"P5: Flame simulation burner 2 during purge"_s;
    QTest::addRow("2 English falls back") << 2 << int(LangEnglish) << u"02: Flammenausfall in der Sicherheitszeit 1"_s;
  }
  void faultCodeTexts() {
    QFETCH(int, code);
    QFETCH(int, language);
    QFETCH(QString, text);
    QCOMPARE(MrqFCodeToError(quint32(code), language), text);
    // The same text must come through the family entry as from the direct call, so the two cannot
    // drift apart.
    QCOMPARE(InfoFamily(TInfoModel::MRQ700).FaultText(quint32(code), language), text);
  }

  // The caption's rules on a bare control set: the controls each variant enables, shows and presets.
  void captionRules_data() {
    // The values go through ApplyVariant, and each check is a string in the form Holds parses. A
    // row lists only the controls that matter for its variant, not the whole page.
    QTest::addColumn<TValues>("values");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("checks");
    QTest::addRow("MRQ 780 example")
        << TValues{{3162, 1}, {3165, 1}, {3167, 80}} << u"MRQ 780 L Fw01 K2"_s
        << QStringList{u"shown:TbShtParaLuft"_s, u"shown:TbShtParaHB"_s, u"enabled:RGrpP33"_s,
                       u"disabled:RGrpP26"_s, u"item:RGrpP26=0"_s, u"enabled:RGrpP35"_s, u"enabled:RGrpP42"_s,
                       u"enabled:RGrpP30:3"_s, u"shown:RGrpP16"_s, u"disabled:CbbxP45"_s, u"item:CbbxP45=0"_s,
                       u"hidden:LEDGrpInlets:9"_s, u"shown:LEDGrpMessages:2"_s, u"shown:EgrpCounter:9"_s,
                       u"shown:EgrpCounter:12"_s, u"shown:RGrpP10:3"_s};
    // Type 61 with 3166 set shows message lamp 2 as "Betrieb Stufe 2" and counter row 10. The type
    // 60 row below hides both and expects "Betrieb Brenner 2" on the hidden lamp.
    QTest::addRow("customer-specific type 61")
        << TValues{{3166, 1}, {3167, 61}} << u"MRQ 760 Fw01 Z0001"_s
        << QStringList{u"disabled:RGrpP26"_s, u"item:RGrpP26=0"_s, u"shown:LEDGrpMessages:2"_s,
                       u"text:LEDGrpMessages:2=Betrieb Stufe 2"_s, u"enabled:CbbxP45"_s, u"shown:GrpBxMFUE"_s,
                       u"hidden:TbShtParaLuft"_s, u"hidden:TbShtParaHB"_s, u"disabled:RGrpP30:3"_s,
                       u"disabled:RGrpP33"_s, u"hidden:EgrpCounter:9"_s, u"shown:EgrpCounter:10"_s,
                       u"hidden:EgrpCounter:11"_s, u"hidden:LEDFlameHB"_s};
    QTest::addRow("MRQ 760 without the option")
        << TValues{{3167, 60}} << u"MRQ 760 Fw01 K2"_s
        << QStringList{u"enabled:RGrpP26"_s, u"hidden:LEDGrpMessages:2"_s, u"hidden:LEDGrpInlets:5"_s,
                       u"text:LEDGrpMessages:2=Betrieb Brenner 2"_s, u"hidden:EgrpCounter:10"_s};
    QTest::addRow("market T")
        << TValues{{3167, 80}, {3176, 2}} << u"MRQ 780 Fw01 K2 FM/CSA"_s
        << QStringList{u"shown:RGrpP10:0"_s, u"hidden:RGrpP10:1"_s, u"hidden:RGrpP10:2"_s, u"hidden:RGrpP10:3"_s,
                       u"shown:RGrpP11:0"_s, u"hidden:RGrpP11:3"_s};
    // 3165 is set here as in the MRQ 780 example, yet P33 stays disabled and counter row 9 hidden:
    // on type 48 high temperature brings no controls.
    QTest::addRow("replacement on type 48")
        << TValues{{3163, 1}, {3165, 1}, {3167, 48}} << u"MRQ 748 Fw01 K1"_s
        << QStringList{u"disabled:RGrpP33"_s, u"disabled:RGrpP42"_s, u"item:RGrpP42=1"_s,
                       u"hidden:EgrpCounter:9"_s, u"hidden:LEDGrpInlets:5"_s, u"hidden:LEDGrpOutlets:4"_s,
                       u"hidden:EGrpValues:1"_s};
    // UV monitoring disables P05 on both types below, but P04 only on the MRQ 760, so the two rows
    // must be kept together.
    QTest::addRow("UV monitoring on an MRQ 780")
        << TValues{{3164, 1}, {3167, 80}} << u"MRQ 780 Fw01 K2"_s
        << QStringList{u"disabled:RGrpP35"_s, u"disabled:EGrpP05:0"_s, u"enabled:EGrpP04:0"_s};
    QTest::addRow("UV monitoring on an MRQ 760")
        << TValues{{3164, 1}, {3167, 60}} << u"MRQ 760 Fw01 K2"_s
        << QStringList{u"disabled:EGrpP05:0"_s, u"disabled:EGrpP04:0"_s};
    QTest::addRow("type 55") << TValues{{3167, 55}} << u"MRQ 755 Fw01"_s
                             << QStringList{u"disabled:RGrpP26"_s, u"hidden:TbShtParaHB"_s};
  }
  void captionRules() {
    QFETCH(TValues, values);
    QFETCH(QString, caption);
    QFETCH(QStringList, checks);
    TPageLayout layout;
    QStringList errors;
    QVERIFY(layout.Load(TInfoModel::MRQ700, &errors));
    QWidget parent;
    const TControlSet set = BuildControlSet(layout, &parent, 1, LangGerman);
    // The caption is checked before the controls because the rules get it as part of their input;
    // a wrong one would make the later failures misleading.
    QCOMPARE(ApplyVariant(set, values), caption);
    QString why;
    for (const QString& check : checks) QVERIFY2(Holds(set, check, &why), qPrintable(why));
  }

  // The rows of high temperature (P33's counter) and UV monitoring (P04, P05) only ever hide or disable: a
  // second caption of a variant without them leaves them as the first made them.
  void secondBuildKeepsHiddenRows() {
    TPageLayout layout;
    QVERIFY(layout.Load(TInfoModel::MRQ700, nullptr));
    QWidget parent;
    const TControlSet set = BuildControlSet(layout, &parent, 1, LangGerman);
    // The first variant has UV monitoring and no high temperature, so P04, P05 and counter row 9
    // are switched off here.
    ApplyVariant(set, {{3164, 1}, {3167, 60}});
    // The second variant is the reverse, 3165 set and 3164 zero, but does not bring those back.
    // P33 and P35 are expected enabled after it, so the sticking holds for single controls and not
    // for the whole set.
    ApplyVariant(set, {{3165, 1}, {3167, 80}});
    QString why;
    for (const char* check : {"hidden:EgrpCounter:9", "hidden:EGrpCustomCounter:9", "disabled:EGrpP04:0",
                              "disabled:EGrpP05:0", "enabled:RGrpP33", "enabled:RGrpP35"})
      QVERIFY2(Holds(set, QLatin1String(check), &why), qPrintable(why));
  }

  // The window after its HW read: the caption, and the pages, groups and counter rows of the variant.
  void windowFollowsTheVariant_data() {
    // The captions tell the simulated types apart: the MRQ 780 has no "K2" and is thus of type 81,
    // while the MRQ 760 has it and is of type 60. That fits valveV2, which is true for the first
    // and false for the second.
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("air");
    QTest::addColumn<bool>("burner2");
    QTest::addColumn<bool>("multiFlame");
    QTest::addColumn<bool>("highTemperature");  // counter row 9
    QTest::addColumn<bool>("valveV2");          // counter row 10
    QTest::addRow("MRQ 748") << u"mrq748"_s << u"MRQ 748 Fw01"_s << false << false << false << false << false;
    QTest::addRow("MRQ 760") << u"mrq760"_s << u"MRQ 760 L Fw01 K2"_s << true << false << true << false << false;
    QTest::addRow("MRQ 780") << u"mrq780"_s << u"MRQ 780 L Fw01"_s << true << true << false << true << true;
  }
  void windowFollowsTheVariant() {
    QFETCH(QString, device);
    QFETCH(QString, caption);
    QFETCH(bool, air);
    QFETCH(bool, burner2);
    QFETCH(bool, multiFlame);
    QFETCH(bool, highTemperature);
    QFETCH(bool, valveV2);
    TOpenedInfoWindow w(device, 1, {});
    QVERIFY(w.Open());
    // The window opens before its HW list is read, so the caption must be waited for. A form that
    // has gone also ends the wait, which avoids a null access in the condition and lets the next
    // check fail at once.
    QVERIFY(QTest::qWaitFor([&] { return !w.Form || w.Form->Caption() == caption; }, WaitMs));
    QVERIFY(w.Form);
    auto* f = qobject_cast<TfrmVTK_MRQ700*>(w.Form.data());
    QVERIFY(f);
    QCOMPARE(MrqCaptionWithoutFw(f->Caption()), MrqCaptionWithoutFw(caption));
    QCOMPARE(TabShown(*f, u"TbShtParaLuft"_s), air);
    QCOMPARE(TabShown(*f, u"TbShtParaHB"_s), burner2);
    // These groups can lie on a page that is not in front, so isHidden is asked here as well;
    // isVisible would depend on the current tab.
    for (const char* group : {"GrpBxErrorsHB", "GrpBxCustomErrorsHB"})
      QCOMPARE(!f->Control(QLatin1String(group))->isHidden(), burner2);
    for (const char* group : {"GrpBxErrorsMFUE", "GrpBxCustomMFUE"})
      QCOMPARE(!f->Control(QLatin1String(group))->isHidden(), multiFlame);
    for (const char* name : {"EgrpCounter", "EGrpCustomCounter"}) {
      auto* rows = qobject_cast<TEditGroup*>(f->Control(QLatin1String(name)));
      QVERIFY(rows);
      QCOMPARE(rows->IsRowVisible(9), highTemperature);
      QCOMPARE(rows->IsRowVisible(10), valveV2);
      // Rows 11 to 13 belong to burner 2 and appear together. Row 0 is shown on all three devices,
      // which proves that a false for the other rows does not come from a group with every row
      // hidden.
      for (int row = 11; row < 14; ++row) QCOMPARE(rows->IsRowVisible(row), burner2);
      QVERIFY(rows->IsRowVisible(0));
    }
  }

  // Offline the variant's rules for the HW option boxes stand: the caption of the simulated hardware, boxes 2
  // and 3 not on type 60, 4 and 5 without K1, 6 only on type 61; the pages as online.
  void offlineBoxes_data() {
    // The position in the list is the box's part number in ChkGrpMB0003. The MRQ 780 item stands
    // for type 80, so box 6 is off there too.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<bool>>("boxes");
    QTest::addRow("MRQ 760") << u"mnuMRQ760"_s << u"MRQ 760 L Fw01 K2"_s
                             << QList<bool>{true, true, false, false, true, true, false};
    QTest::addRow("MRQ 780") << u"mnuMRQ780"_s << u"MRQ 780 L Fw01 K2"_s
                             << QList<bool>{true, true, true, true, true, true, false};
  }
  void offlineBoxes() {
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QList<bool>, boxes);
    // Both rows start the MRQ 780 simulator; the variant comes from the menu item alone, so the
    // MRQ 760 row also shows that the simulated device has no say offline.
    TOpenedInfoWindow w(u"mrq780"_s, 1, {});
    QString error;
    QVERIFY(w.Rig->Start(&error));
    // The message comes up while the item is being opened, so it has to be expected before the
    // dispatch call.
    w.Rig->Prompts.ExpectMessage(u"No communication to device!"_s);
    w.Rig->Area().show();
    QVERIFY(TDeviceDispatch(&w.Rig->Area(), w.Rig->Registry, w.Rig->Services()).OpenOfflineItem(item));
    auto* f = qobject_cast<TfrmVTK_MRQ700*>(w.Rig->Area().subWindowList().value(0)->widget());
    QVERIFY(f);
    QCOMPARE(f->Caption(), caption);
    // Qt sets WA_ForceDisabled on a widget that was disabled itself. isEnabled would also be false
    // for a box under a disabled parent and could not show the rule's effect on the single box.
    for (int box = 0; box < boxes.size(); ++box)
      QVERIFY2(!f->Control(u"ChkGrpMB0003"_s, box)->testAttribute(Qt::WA_ForceDisabled) == boxes[box], qPrintable(QString::number(box)));
    QVERIFY(TabShown(*f, u"TbShtParaLuft"_s));
    // The expectation is derived from the caption: a "780" has the burner-2 page and a "760" the
    // multi-flame group, never both in these rows.
    QCOMPARE(TabShown(*f, u"TbShtParaHB"_s), caption.contains(u"780"_s));
    QCOMPARE(!f->Control(u"GrpBxErrorsMFUE"_s)->isHidden(), caption.contains(u"760"_s));
  }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestMrqVariant)
#include "tst_mrqvariant.moc"
