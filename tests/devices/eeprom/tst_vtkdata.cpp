// The data and rules of TfrmVTK as tables: every layout, binding and text row
// names an existing control, symbol and key; each caption shows and binds the
// rows its model has; the VTK 400 names; the older generation's status display.

#include <QLocale>
#include <QSet>
#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/vtk/vtk.h"
#include "devices/eeprom/vtk4/ordertype.h"
#include "devices/eeprom/vtk4/status.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Prefix of the window's text keys, as in frmVTK.IDS_44, and the name under which its data files
// are checked.
const QString Form = u"frmVTK"_s;

// Reads the window's texts from the Qt resources into a new table on each call, so a test never
// shares a table with another.
TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmVTK.txt"_s, table);
  return table;
}

// Builds the window's form as the given model shows it: the layout supplies the controls, then the
// rules of the variant hide, disable and relabel them. No selection handler is attached here, so
// tests of the selection rules have to call Vtk4::SelectionChanged themselves.
TEepromForm FormFor(const QString& caption, const QString& ident) {
  TEepromForm form;
  QString error;
  if (!form.LoadLayout(EepromDataFile(u"frmVTK.layout"_s), u"frmVTK.layout"_s, &error)) qWarning("%s", qPrintable(error));
  form.ApplyRules(Vtk::VariantOfCaption(caption, ident));
  return form;
}

// Returns the visible controls of one page in the form's own order. The expected lists are
// therefore sensitive to order as well as content: moving a row in the layout changes the result.
QStringList Shown(const TEepromForm& form, const QString& page) {
  QStringList rows;
  for (const TFormControl& c : form.Controls())
    if (c.Page == page && c.Visible) rows << c.Name;
  return rows;
}

}  // namespace

// The tests run against the window's real layout, binding and text files, not against a small form
// made up for the purpose. A change in one of these files can therefore fail a test without any
// change in the code.
class TestVtkData : public QObject {
  Q_OBJECT

 private slots:
  // Every row of the three files names something that exists, once.
  void tablesAgree() {
    const TLangTable table = Table();
    // DataFileFaults returns one list of complaints, so comparing it with an empty list prints
    // what is wrong when the check fails.
    QCOMPARE(DataFileFaults(Form, table), QStringList());
    TEepromBindings bindings;
    QString error;
    QVERIFY2(bindings.Load(EepromDataFile(u"frmVTK.bind"_s), u"b"_s, &error), qPrintable(error));
    // Several of these keys serve as replacement captions in the tables below, for example IDS_44
    // for a warning row of the 440 and IDS_22 for a recorder box. The key is also the failure
    // message, so a missing text is named directly.
    for (const char* key : {"IDS_2", "IDS_13", "IDS_14", "IDS_18", "IDS_19", "IDS_20", "IDS_21", "IDS_44", "btnCalib",
                            "btnSaveAll", "BtnServiceRead", "BtnServiceWrite", "BtnFSRead", "BtnFSWrite",
                            "BtnStatisticRead", "BtnStatisticClear", "IDS_22", "IDS_157", "IDS_163",
                            "BtnGraphicChose", "BtnGraphicStartStop", "BtnDataSave", "BtnGraphicSave"})
      QVERIFY2(table.Find(Form + u'.' + QLatin1String(key)), key);
    // the lists carry the window's own names
    QStringList lists;
    for (const TListSpec& l : bindings.Lists()) lists << l.Name;
    // The outer parentheses keep the commas inside the braces from being taken as separate macro
    // arguments. The order of the lists is checked too.
    QCOMPARE(lists, (QStringList{u"ServiceList"_s, u"ServiceValuesList"_s, u"FailsafeList"_s, u"StatisticList"_s,
                                 u"ProcessList"_s}));
  }

  // Every row a profile's caption binds resolves inside its block.
  void profilesBindEveryRow_data() {
    // The profile names a stored device and the caption decides which rows are bound to it, so the
    // two columns must describe the same model and firmware.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::newRow("vtk460-fw11") << u"vtk460-fw11"_s << u"VTK 460 -Fw11"_s;
    QTest::newRow("vtk460l-fw12") << u"vtk460l-fw12"_s << u"VTK 460L -Fw12"_s;
    QTest::newRow("vtk480-ktv-fw12") << u"vtk480-ktv-fw12"_s << u"VTK 480 KTV -Fw12"_s;
    QTest::newRow("vtk440-fw09") << u"vtk440-fw09"_s << u"VTK 440 -Fw09"_s;
    QTest::newRow("mrq798-fw12") << u"mrq798-fw12"_s << u"MRQ 798 -Fw12"_s;
    QTest::newRow("vtk460-z-pb-fw12") << u"vtk460-z-pb-fw12"_s << u"VTK 460L Pb Z0001 -Fw12"_s;
  }
  void profilesBindEveryRow() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    // The callback receives the ident and combines it with the row's caption, so the binding works
    // with the same kind of variant that FormFor uses.
    const TProfileBinding b = BindProfile(profile, u"frmVTK.bind"_s, [&caption](const QString& ident) {
      return Vtk::VariantOfCaption(caption, ident);
    });
    // The error comes first, because a failed check ends the test and the later results would say
    // little about a profile that did not bind.
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QCOMPARE(b.Missing, QStringList());
    QVERIFY(b.Resolved);
    // the fail-safe block: read from address 0, written and summed from 1
    const TBlockSpec& failsafe = b.Bindings.Blocks().at(b.Bindings.BlockIndex(u"failsafe"_s));
    QCOMPARE(failsafe.ReadFromAddr, 0);
    QCOMPARE(failsafe.FirstAddr, 1);
    QCOMPARE(failsafe.ChecksumFromAddr, 1);
    // Rows left out of the binding are joined into the message, one per line, so a failure lists
    // all of them at once.
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
  }

  // Caption -> the adjustable and fixed pages' rows shown (golden lists).
  void shownRows_data() {
    // Each row gives a caption and ident with the controls expected on the adjustable and the
    // fixed page. Neighbouring rows often differ in a single property, such as the firmware or one
    // suffix, so a failure points to the rule concerned.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QStringList>("service");
    QTest::addColumn<QStringList>("failsafe");
    // The fixed page of a single burner model. The other lists are derived from it where they
    // differ by a few rows.
    const QStringList fixedSingle{u"RGrpAnlaufZB"_s,    u"RGrpHTbetrieb"_s,   u"RGrpSZAZB"_s,
                                  u"RGrpSZB"_s,         u"EGrpZuendzeit/0"_s, u"EGrpZuendzeit/1"_s,
                                  u"EGrpZuendzeit/2"_s, u"EGrpZuendzeit/3"_s, u"chkBxOptEmergency"_s};
    QStringList fixedTwo = fixedSingle;
    // The two insertions depend on their order. Position 4 counts the row just added at 1, which
    // places RGrpSZAHB right after RGrpSZAZB; done first, it would land behind RGrpSZB.
    fixedTwo.insert(1, u"RGrpAnlaufHB"_s);
    fixedTwo.insert(4, u"RGrpSZAHB"_s);
    QStringList fixedZ = fixedSingle;
    // The additional row comes at the end because the layout places it there, and Shown keeps the
    // layout's order.
    fixedZ << u"ChkBxV2mTh2"_s;
    // The 440 lacks RGrpAnlaufZB and RGrpHTbetrieb, so its list is written out in full.
    const QStringList fixed440{u"RGrpSZAZB"_s,         u"RGrpSZB"_s,         u"EGrpZuendzeit/0"_s,
                               u"EGrpZuendzeit/1"_s,   u"EGrpZuendzeit/2"_s, u"EGrpZuendzeit/3"_s,
                               u"chkBxOptEmergency"_s};
    const QStringList p1x{u"EGrpP1x/0"_s, u"EGrpP1x/1"_s, u"EGrpP1x/2"_s, u"EGrpP1x/3"_s};
    // the headings above the threshold and the stabilisation rows
    const QString threshold = u"lblP4_5"_s, stabilisation = u"lblP23_25"_s;
    QTest::newRow("plain 460") << u"VTK 460 -Fw11"_s << u"0011460"_s
                               << QStringList{u"RGrpP12"_s, u"RGrpP15"_s, threshold, stabilisation, u"EGrpP1x/0"_s, u"EGrpP1x/2"_s}
                               << fixedSingle;
    QTest::newRow("460L") << u"VTK 460L -Fw11"_s << u"0011460"_s
                          << QStringList{u"RGrpP12"_s, u"RGrpP15"_s, u"RGrpP31"_s, u"RGrpP30"_s, u"RGrpP32"_s,
                                         threshold, stabilisation, u"EGrpP1x/0"_s, u"EGrpP1x/2"_s}
                          << fixedSingle;
    // Apart from the firmware this is the 460L above, and the single difference is RGrpP32, which
    // is missing at 09 and present at 11.
    QTest::newRow("460L of firmware 09: no P32") << u"VTK 460L -Fw09"_s << u"0009460"_s
                          << QStringList{u"RGrpP12"_s, u"RGrpP15"_s, u"RGrpP31"_s, u"RGrpP30"_s,
                                         threshold, stabilisation, u"EGrpP1x/0"_s, u"EGrpP1x/2"_s}
                          << fixedSingle;
    // The Z suffix brings RGrpPxx already at firmware 11, where the plain 460 does not have it,
    // and adds ChkBxV2mTh2 to the fixed page.
    QTest::newRow("460 Z") << u"VTK 460 Pb Z -Fw11"_s << u"0011460"_s
                           << QStringList{u"RGrpP12"_s, u"RGrpP15"_s, u"RGrpPxx"_s, threshold, stabilisation, u"EGrpP1x/0"_s,
                                          u"EGrpP1x/2"_s}
                           << fixedZ;
    // KTV removes EGrpP1x/0 and, with it, the threshold heading, since on a single burner model no
    // other row remains under that heading.
    QTest::newRow("460 KTV: no P04") << u"VTK 460 KTV -Fw11"_s << u"0011460"_s
                                     << QStringList{u"RGrpP12"_s, u"RGrpP15"_s, stabilisation, u"EGrpP1x/2"_s} << fixedSingle;
    // The plain 460 gains RGrpPxx with firmware 12; the first row shows the same model at 11
    // without it.
    QTest::newRow("460 firmware 12: P34") << u"VTK 460 -Fw12"_s << u"0012460"_s
                                          << QStringList{u"RGrpP12"_s, u"RGrpP15"_s, u"RGrpPxx"_s, threshold, stabilisation,
                                                         u"EGrpP1x/0"_s, u"EGrpP1x/2"_s}
                                          << fixedSingle;
    // With two burners KTV hides EGrpP1x/1 and leaves EGrpP1x/0, the reverse of the 460 KTV. One
    // threshold row remains, so the heading stays.
    QTest::newRow("480 KTV: no P05") << u"VTK 480 KTV -Fw12"_s << u"0012480"_s
                                     << QStringList{u"RGrpP16"_s, u"RGrpP12"_s, u"RGrpP13"_s, u"RGrpP15"_s,
                                                    u"RGrpP31"_s, u"RGrpP30"_s, u"RGrpP32"_s, u"RGrpPxx"_s,
                                                    threshold, stabilisation, u"EGrpP1x/0"_s, u"EGrpP1x/2"_s,
                                                    u"EGrpP1x/3"_s}
                                     << fixedTwo;
    // Firmware 12 does not bring RGrpPxx to the 440, so that rule depends on the model as well as
    // on the firmware.
    QTest::newRow("440: only P12 and P04") << u"VTK 440 -Fw12"_s << u"0012440"_s
                                           << QStringList{u"RGrpP12"_s, threshold, u"EGrpP1x/0"_s} << fixed440;
    // The plus sign binds tighter than the stream operator, so p1x is appended to the list first
    // and the result goes into the table as one value.
    QTest::newRow("MRQ 798") << u"MRQ 798 -Fw12"_s << u"0012798"_s
                             << QStringList{u"RGrpP16"_s, u"RGrpP12"_s, u"RGrpP13"_s, u"RGrpP15"_s, u"RGrpP31"_s,
                                            u"RGrpP30"_s, u"RGrpP32"_s, u"RGrpPxx"_s, threshold, stabilisation} + p1x
                             << fixedTwo;
    // The caption has no firmware suffix and the ident is empty. The rows tied to a firmware,
    // RGrpP32 and RGrpPxx, are shown nevertheless, so an unknown firmware must not be treated as
    // an old one.
    QTest::newRow("offline VTK 480 (P34 without a symbol file)")
        << u"VTK 480"_s << QString()
        << QStringList{u"RGrpP16"_s, u"RGrpP12"_s, u"RGrpP13"_s, u"RGrpP15"_s, u"RGrpP31"_s, u"RGrpP30"_s,
                       u"RGrpP32"_s, u"RGrpPxx"_s, threshold, stabilisation} + p1x
        << fixedTwo;
  }
  void shownRows() {
    QFETCH(QString, caption);
    QFETCH(QString, ident);
    QFETCH(QStringList, service);
    QFETCH(QStringList, failsafe);
    const TEepromForm form = FormFor(caption, ident);
    // The order counts in this comparison, and a control that is visible but not listed fails it
    // just as a missing one does.
    QCOMPARE(Shown(form, Vtk::ServicePage), service);
    QCOMPARE(Shown(form, Vtk::FailsafePage), failsafe);
  }

  // The statistics and process rows of the models that differ most.
  void statisticsAndProcessRows_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("captionKey");
    // The 440 and the 460 use the same control for their first warning row but with different
    // texts, so visibility alone would not show a wrong caption.
    QTest::newRow("440 warning row 0") << u"VTK 440 -Fw12"_s << u"EGrpStatF5x/0"_s << true << u"frmVTK.IDS_44"_s;
    QTest::newRow("460 warning row 0") << u"VTK 460 -Fw12"_s << u"EGrpStatF5x/0"_s << true << u"frmVTK.EGrpStatF5x.0"_s;
    QTest::newRow("460 Pb profibus row") << u"VTK 460 Pb -Fw11"_s << u"EGrpStatF5x/3"_s << true << u"frmVTK.EGrpStatF5x.3"_s;
    // The caption key is given for hidden rows too. It stays the control's own key, which shows
    // that the rule hides the row without relabelling it.
    QTest::newRow("460 no profibus row") << u"VTK 460 -Fw11"_s << u"EGrpStatF5x/3"_s << false << u"frmVTK.EGrpStatF5x.3"_s;
    // Firmware 12 alone does not bring this counter: the 460L of the next row has it and the plain
    // 460 does not.
    QTest::newRow("plain 460 Fw12 no AV counter") << u"VTK 460 -Fw12"_s << u"EGrpStatistic/5"_s << false
                                                  << u"frmVTK.EGrpStatistic.5"_s;
    QTest::newRow("460L Fw12 AV counter") << u"VTK 460L -Fw12"_s << u"EGrpStatistic/5"_s << true
                                          << u"frmVTK.EGrpStatistic.5"_s;
    QTest::newRow("460 Z step 2 input") << u"VTK 460L Z -Fw11"_s << u"ChkGrpInlets_9"_s << true << u"frmVTK.IDS_18"_s;
    QTest::newRow("plain 460 purge input") << u"VTK 460 -Fw11"_s << u"ChkGrpInlets_7"_s << false
                                           << u"frmVTK.ChkGrpInlets_7"_s;
    QTest::newRow("480 standby output") << u"VTK 480 -Fw11"_s << u"ChkGrpOutlets_7"_s << false
                                        << u"frmVTK.ChkGrpOutlets_7"_s;
    QTest::newRow("798 standby output") << u"MRQ 798 -Fw11"_s << u"ChkGrpOutlets_7"_s << true
                                        << u"frmVTK.ChkGrpOutlets_7"_s;
  }
  void statisticsAndProcessRows() {
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QFETCH(bool, shown);
    QFETCH(QString, captionKey);
    // The ident is made from the last two characters of the caption, so "VTK 440 -Fw12" gives
    // "0012". A caption in this table must therefore end in its firmware number.
    const TEepromForm form = FormFor(caption, u"00"_s + caption.right(2));  // the firmware of " -FwNN"
    const TFormControl* c = form.Control(control);
    // The check ends the test if the control is unknown, before the pointer is used below.
    QVERIFY(c);
    QCOMPARE(c->Visible, shown);
    QCOMPARE(c->CaptionKey, captionKey);
  }

  // The line recorder's channel boxes each model shows, and the ones it relabels.
  void recorderBoxes_data() {
    // The relabelled column holds entries of the form box=key for boxes whose caption key differs
    // from their own. It covers hidden boxes as well as visible ones.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QStringList>("relabelled");
    QTest::newRow("plain 460") << u"VTK 460 -Fw11"_s << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 12}
                               << QStringList{u"5=IDS_22"_s, u"6=IDS_14"_s, u"7=IDS_13"_s};
    // Compared with the plain 460, boxes 9, 10, 11, 14 and 15 are added, and box 6 takes IDS_19
    // instead of IDS_14. Boxes 13 and 16 stay hidden.
    QTest::newRow("460L Pb Z") << u"VTK 460L Pb Z0001 -Fw12"_s
                               << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}
                               << QStringList{u"5=IDS_22"_s, u"6=IDS_19"_s, u"7=IDS_13"_s, u"14=IDS_20"_s,
                                              u"15=IDS_18"_s};
    // Box 7 is hidden on the 440 but still appears among the relabelled ones, because its key is
    // changed regardless of visibility.
    QTest::newRow("440") << u"VTK 440 -Fw09"_s << QList<int>{0, 1, 2, 3, 4, 5, 6}
                         << QStringList{u"5=IDS_22"_s, u"6=IDS_14"_s, u"7=IDS_13"_s};
    // Box 16 is the one missing here, and a model with two burners keeps the original captions
    // throughout.
    QTest::newRow("480: no standby") << u"VTK 480 -Fw11"_s
                                     << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
                                     << QStringList();
    QTest::newRow("MRQ 798: every box") << u"MRQ 798 -Fw12"_s
                                        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}
                                        << QStringList();
  }
  void recorderBoxes() {
    QFETCH(QString, caption);
    QFETCH(QList<int>, shown);
    QFETCH(QStringList, relabelled);
    const TEepromForm form = FormFor(caption, u"00"_s + caption.right(2));
    QList<int> boxes;
    QStringList keys;
    // The boxes are numbered 0 to 16. The bound has to grow with the layout, or a new box would go
    // unchecked.
    for (int i = 0; i < 17; ++i) {
      const TFormControl* c = form.Control(u"ChkGrpData_%1"_s.arg(i));
      QVERIFY(c);
      if (c->Visible) boxes << i;
      // The part after the first dot is kept, so box 5 with the key frmVTK.IDS_22 is recorded as
      // "5=IDS_22".
      if (c->CaptionKey != u"frmVTK.ChkGrpData_%1"_s.arg(i))
        keys << u"%1=%2"_s.arg(i).arg(c->CaptionKey.section(u'.', 1));
    }
    QCOMPARE(boxes, shown);
    QCOMPARE(keys, relabelled);
  }

  // The radio items a variant hides or disables.
  void itemRules_data() {
    // Hidden and disabled items are separate sets on a control: a hidden item is not shown, while
    // a disabled one stays visible and cannot be chosen.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QList<int>>("disabled");
    // With items 1 to 3 hidden, item 0 is the single choice left. BeforeFailsafeWrite forces that
    // same item for a T model.
    QTest::newRow("T: one attempt") << u"VTK 460LT -Fw11"_s << u"RGrpAnlaufZB"_s << QList<int>{1, 2, 3} << QList<int>{};
    QTest::newRow("not T") << u"VTK 460L -Fw11"_s << u"RGrpAnlaufZB"_s << QList<int>{} << QList<int>{};
    QTest::newRow("VTK: no D1, D4") << u"VTK 480 -Fw11"_s << u"RGrpHTbetrieb"_s << QList<int>{1, 4} << QList<int>{};
    QTest::newRow("MRQ: every HT mode") << u"MRQ 798 -Fw11"_s << u"RGrpHTbetrieb"_s << QList<int>{} << QList<int>{};
    // This window disables item 3 of P30 for a single burner, whereas the newer-firmware window
    // lists the same item among its hidden ones.
    QTest::newRow("single burner P30") << u"VTK 460L -Fw11"_s << u"RGrpP30"_s << QList<int>{} << QList<int>{3};
    QTest::newRow("two burners P30") << u"VTK 480 -Fw11"_s << u"RGrpP30"_s << QList<int>{} << QList<int>{};
  }
  void itemRules() {
    QFETCH(QString, caption);
    QFETCH(QString, control);
    QFETCH(QList<int>, hidden);
    QFETCH(QList<int>, disabled);
    const TEepromForm form = FormFor(caption, u"0011"_s);
    const TFormControl* c = form.Control(control);
    QVERIFY(c);
    // The item numbers come from sets without a fixed order, so they are sorted before they are
    // compared with the table.
    QList<int> h = c->HiddenItems.values(), d = c->DisabledItems.values();
    std::sort(h.begin(), h.end());
    std::sort(d.begin(), d.end());
    QCOMPARE(h, hidden);
    QCOMPARE(d, disabled);
  }

  // The VTK 400 names become the model they stand for and lose their ident; TypeText keeps the name.
  void opening_data() {
    // The older names arrive in the form shown here, two of them with a trailing blank, and are
    // replaced by a current model name. A scanned VTK caption has to pass through unchanged
    // together with its ident.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("identKept");
    QTest::newRow("MRQ700 CCFF") << u"MRQ700 CCFF "_s << u"MRQ 798"_s << false;
    QTest::newRow("VTK400 CBFF") << u"VTK400 CBFF"_s << u"VTK 480"_s << false;
    // "VTK400 CBF" is also the beginning of "VTK400 CBFF", which stands for a different model. A
    // match on the start of the name has to try the longer one first or take the blank into
    // account.
    QTest::newRow("VTK400 CBF") << u"VTK400 CBF "_s << u"VTK 460"_s << false;
    QTest::newRow("a scanned VTK") << u"VTK 460L -Fw11"_s << u"VTK 460L -Fw11"_s << true;
  }
  void opening() {
    QFETCH(QString, caption);
    QFETCH(QString, opened);
    QFETCH(bool, identKept);
    QString c = caption, ident = u"0011460"_s;
    // Both arguments are changed in place, which is why the test works on local copies and
    // compares them afterwards.
    Vtk::Opening(c, ident);
    QCOMPARE(c, opened);
    QCOMPARE(ident.isEmpty(), !identKept);
  }

  // The variant flags of the captions the scan and the offline menus build.
  void variants_data() {
    // Flags that must be present and flags that must be absent are listed separately. A flag named
    // in neither column is not checked, so a new flag does not disturb the existing rows.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("460LT") << u"VTK 460LT -Fw11"_s << QStringList{u"T"_s, u"single"_s, u"airvalve"_s}
                           << QStringList{u"plain460"_s, u"two"_s};
    // The T in KTV must not count as the T suffix. The KTV flag is also refined by model: KTVpilot
    // here, KTVmain for the 798 in the next row.
    QTest::newRow("KTV is no T") << u"VTK 460 KTV -Fw11"_s << QStringList{u"KTV"_s, u"KTVpilot"_s, u"plain460"_s}
                                 << QStringList{u"T"_s, u"KTVmain"_s};
    QTest::newRow("798 KTV") << u"MRQ 798 KTV -Fw11"_s << QStringList{u"two"_s, u"KTVmain"_s, u"mrqmodel"_s, u"MRQ"_s}
                             << QStringList{u"KTVpilot"_s, u"single"_s};
    QTest::newRow("460L Pb Z") << u"VTK 460L Pb Z -Fw11"_s << QStringList{u"Z"_s, u"Pb"_s, u"PbAny"_s}
                               << QStringList{u"plain460"_s};
    // The 778 belongs to the MRQ models but has a single burner, so mrqmodel must not be taken to
    // mean two burners.
    QTest::newRow("778") << u"MRQ 778 -Fw11"_s << QStringList{u"single"_s, u"airvalve"_s, u"mrqmodel"_s}
                         << QStringList{u"plain460"_s, u"two"_s};
  }
  void variants() {
    QFETCH(QString, caption);
    QFETCH(QStringList, flags);
    QFETCH(QStringList, absent);
    const TVariant v = Vtk::VariantOfCaption(caption, u"0011"_s);
    QCOMPARE(v.Firmware, 11);
    // The flag itself is the failure message, because the row name does not tell which flag of the
    // list was wrong.
    for (const QString& f : flags) QVERIFY2(v.Has(f), qPrintable(f));
    for (const QString& f : absent) QVERIFY2(!v.Has(f), qPrintable(f));
  }

  // Before a fail-safe write: the hidden P26 unticked, KTV at "1 s", T at one attempt.
  void beforeFailsafeWrite_data() {
    // The columns give the state after the call. All rows start from P14 item 1, P10 item 2 and a
    // ticked P26, so a value that differs from these was changed by the call.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("p14");
    QTest::addColumn<int>("p10");
    QTest::addColumn<bool>("p26");
    QTest::newRow("plain 460") << u"VTK 460 -Fw11"_s << 1 << 2 << false;
    QTest::newRow("460 KTV") << u"VTK 460 KTV -Fw11"_s << 0 << 2 << false;
    QTest::newRow("460T") << u"VTK 460T -Fw11"_s << 1 << 0 << false;
    // On this model ChkBxV2mTh2 is visible, as the shown rows above list it for Z, and therefore
    // keeps the user's tick. On the others it is hidden and must not be written as ticked.
    QTest::newRow("460 Pb Z keeps P26") << u"VTK 460 Pb Z -Fw11"_s << 1 << 2 << true;
  }
  void beforeFailsafeWrite() {
    QFETCH(QString, caption);
    QFETCH(int, p14);
    QFETCH(int, p10);
    QFETCH(bool, p26);
    TEepromForm form = FormFor(caption, u"0011"_s);
    form.SetIndex(u"RGrpSZB"_s, 1, TChangeSource::User);
    form.SetIndex(u"RGrpAnlaufZB"_s, 2, TChangeSource::User);
    form.SetChecked(u"ChkBxV2mTh2"_s, true, TChangeSource::User);
    // The variant is built from the same caption and ident as the form. With another one the write
    // rules would not fit the rows that are shown.
    Vtk::BeforeFailsafeWrite(form, Vtk::VariantOfCaption(caption, u"0011"_s));
    QCOMPARE(form.Control(u"RGrpSZB"_s)->Index, p14);
    QCOMPARE(form.Control(u"RGrpAnlaufZB"_s)->Index, p10);
    QCOMPARE(form.Control(u"ChkBxV2mTh2"_s)->Checked, p26);
  }

  // The pilot-supervision and safety-time rules under this window's names.
  void rulesUnderOwnNames() {
    // A model with two burners is needed, because P13 and P16 are not among the rows shown for the
    // plain 460.
    TEepromForm form = FormFor(u"VTK 480 -Fw11"_s, u"0011"_s);
    // The rules are shared with the newer window, whose controls have other names. Passing this
    // table lets the same code find this window's controls.
    const Vtk4::TRuleNames& n = Vtk::RuleNames();
    form.SetIndex(n.P12, 1, TChangeSource::User);
    form.SetIndex(n.P16, 0, TChangeSource::User);
    // The form has no handler, so each selection that should trigger a rule is followed by an
    // explicit call with the name of the changed control.
    Vtk4::SelectionChanged(form, n.P16, n);
    QVERIFY(!form.Control(n.P13)->Enabled);
    // P13 was never set in this test, so item 1 can only have been copied from P12.
    QCOMPARE(form.Control(n.P13)->Index, 1);
    form.SetIndex(n.P12, 0, TChangeSource::User);
    Vtk4::SelectionChanged(form, n.P12, n);
    QCOMPARE(form.Control(n.P13)->Index, 0);
    form.SetIndex(n.P22, 2, TChangeSource::User);
    Vtk4::SelectionChanged(form, n.P22, n);
    // P22 item 2 means 10 s and so an ignition time of 6.0. Checking the first and last characters
    // skips the separator, which depends on the locale.
    QCOMPARE(form.Control(n.Ignition)->Text.left(1), u"6"_s);
    QCOMPARE(form.Control(n.Ignition)->Text.right(1), u"0"_s);
  }

  // The ignition time of P22 item 1 in the locale's decimal separator.
  void ignitionTimeByLocale_data() {
    // The locale is the one thing that varies. P22 item 1 is 5 s, which gives 3.0 in either
    // language, written with a comma or a dot.
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QString>("shown");
    QTest::newRow("German") << QLocale::German << u"3,0"_s;
    QTest::newRow("English") << QLocale::English << u"3.0"_s;
  }
  void ignitionTimeByLocale() {
    QFETCH(QLocale::Language, language);
    QFETCH(QString, shown);
    // A default-constructed QLocale holds the current default, so this keeps the setting that has
    // to be restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(language));
    TEepromForm form = FormFor(u"VTK 460 -Fw11"_s, u"0011"_s);
    form.SetIndex(Vtk::RuleNames().P22, 1, TChangeSource::Read);
    Vtk4::SelectionChanged(form, Vtk::RuleNames().P22, Vtk::RuleNames());
    // The default locale applies to the whole process. It is restored before the comparison,
    // because a failing QCOMPARE returns at once and would leave the changed locale to the tests
    // that follow.
    QLocale::setDefault(saved);
    QCOMPARE(form.Control(u"EGrpZuendzeit/0"_s)->Text, shown);
  }

  // The order type by caption, and the rows by their sources.
  void orderType_data() {
    // The expected number is the position in the list of order types, counted from 0, and -1 means
    // that the list has no matching entry.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("item");
    // The firmware suffix takes no part in the match: this caption finds its entry with the
    // suffix, and the offline 460 below finds one without.
    QTest::newRow("460L KTV with firmware") << u"VTK 460L KTV -Fw11"_s << 5;
    QTest::newRow("offline 460") << u"VTK 460"_s << 1;
    QTest::newRow("T: no item") << u"VTK 460T -Fw11"_s << -1;
    QTest::newRow("MRQ 798 Pb") << u"MRQ 798 Pb -Fw12"_s << 17;
  }
  void orderType() {
    QFETCH(QString, caption);
    QFETCH(int, item);
    const TLangTable table = Table();
    const TLangRow* items = table.Find(u"frmVTK.CBxVTKTyp.items"_s);
    // The entry is dereferenced in the comparison, so a missing text key must end the test here.
    QVERIFY(items);
    QCOMPARE(Vtk4::OrderTypeItem(ItemListToStrings(items->Texts[LangGerman]), Vtk4::OrderTypeText(caption)), item);
  }
  void orderRows_data() {
    // The value column holds the enumerator as an int, which is cast back when the row is built.
    // An index of -1 and a null text mean that the respective setting is skipped.
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("P22 10 s") << u"RGrpSZAZB"_s << 2 << QString() << int(Vtk4::TOrderValue::ItemText) << u"10 s"_s;
    // The same index 2 gives "3" here and "2" in the next row: ItemPlusOne counts from 1 and Item
    // prints the index itself.
    QTest::newRow("P10 item 2") << u"RGrpAnlaufZB"_s << 2 << QString() << int(Vtk4::TOrderValue::ItemPlusOne) << u"3"_s;
    QTest::newRow("P33 item 2") << u"RGrpHTbetrieb"_s << 2 << QString() << int(Vtk4::TOrderValue::Item) << u"2"_s;
    QTest::newRow("P33 unselected") << u"RGrpHTbetrieb"_s << -1 << QString() << int(Vtk4::TOrderValue::Item) << u"--"_s;
    // Four blanks count as no value and are shown as "--", just like an unselected radio group.
    QTest::newRow("P04 blank") << u"EGrpP1x/0"_s << -1 << u"    "_s << int(Vtk4::TOrderValue::EditText) << u"--"_s;
    QTest::newRow("P04 5.0") << u"EGrpP1x/0"_s << -1 << u"5.0"_s << int(Vtk4::TOrderValue::EditText) << u"5.0"_s;
    // An item is selected, yet the row shows "--", because a control hidden for this model has no
    // value to order.
    QTest::newRow("hidden P16") << u"RGrpP16"_s << 1 << QString() << int(Vtk4::TOrderValue::Item) << u"--"_s;
  }
  void orderRows() {
    QFETCH(QString, source);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, shown);
    TEepromForm form = FormFor(u"VTK 460 -Fw11"_s, u"0011"_s);  // P16 hidden: one burner
    if (index >= 0) form.SetIndex(source, index, TChangeSource::Read);
    // The test is for null and not for empty, so a row could also set an empty text; QString() in
    // the table leaves the control as it was.
    if (!text.isNull()) form.SetText(source, text);
    const TLangTable table = Table();
    // The order row is built from pointers into this byte array, so it has to be a local variable
    // that outlives the call below.
    const QByteArray name = source.toLatin1();
    const Vtk4::TOrderRow row{name.constData(), name.constData(), Vtk4::TOrderValue(value), true};
    // The callback supplies the German item texts of a control. It uses the result of Find
    // directly, so a control whose items are asked for needs an ".items" entry in the text table.
    const QString out = Vtk4::OrderRowText(form, row, [&table](const TFormControl& c) {
      return ItemListToStrings(table.Find(u"frmVTK."_s + c.Name + u".items"_s)->Texts[LangGerman]);
    });
    QCOMPARE(out, shown);
  }

  // The older generation's status display: step and fault code to the two boxes' items.
  void olderStatus_data() {
    // The older display has its own numbering of faults, and the expected fault item is often not
    // the fault code: 52 becomes 26, 31 becomes 23 and 70 becomes 19. Codes without an entry give
    // -1.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("purge");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("faultItem");
    QTest::newRow("S 4") << 4 << 0 << false << 4 << 0;
    // Step 66 is the third of the steps from 64 on, and these begin at item 9, so it gives item
    // 11. With purge the same step stands for the purge item instead.
    QTest::newRow("S 66 without purge") << 66 << 0 << false << 11 << 0;
    QTest::newRow("S 66 with purge") << 66 << 0 << true << int(Vtk4::ItemPurge) << 0;
    // An alarm step without a fault code yields a special value meaning that the program box keeps
    // what it shows, which differs from -1, no item.
    QTest::newRow("S 130 F 0 unchanged") << 130 << 0 << false << int(Vtk4::OlderUnchanged) << 0;
    QTest::newRow("S 130 F 52 warning") << 130 << 52 << false << int(Vtk4::ItemWarning) << 26;
    // Here fault 10 stands for switched off, whereas the newer window's display uses fault 20 for
    // it.
    QTest::newRow("S 130 F 10 switched off") << 130 << 10 << false << int(Vtk4::ItemSwitchedOff) << 10;
    QTest::newRow("S 130 F 31") << 130 << 31 << false << int(Vtk4::ItemAlarm) << 23;
    QTest::newRow("S 130 F 70") << 130 << 70 << false << int(Vtk4::ItemAlarm) << 19;
    QTest::newRow("S 130 F 60 no fault item") << 130 << 60 << false << int(Vtk4::ItemAlarm) << -1;
    QTest::newRow("S 130 F 33 no fault item") << 130 << 33 << false << int(Vtk4::ItemAlarm) << -1;
    // Step 20 lies between the two ranges of steps and step 100 above them; both give no item
    // instead of the nearest one.
    QTest::newRow("S 20 no item") << 20 << 0 << false << -1 << 0;
    QTest::newRow("S 100 no item") << 100 << 0 << false << -1 << 0;
  }
  void olderStatus() {
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(bool, purge);
    QFETCH(int, program);
    QFETCH(int, faultItem);
    QCOMPARE(Vtk4::OlderProgramItemOf(step, fault, purge), program);
    // The fault item depends on the fault code alone, so step and purge are not passed.
    QCOMPARE(Vtk4::OlderFaultItemOf(fault), faultItem);
  }
};

// The moc code for the test class is included after this line, since the class is defined in this
// source file and not in a header.
QTEST_MAIN(TestVtkData)
#include "tst_vtkdata.moc"
