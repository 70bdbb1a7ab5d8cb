// The data of TfrmVTK300KS as tables: every layout, binding and text row
// names an existing control, symbol and key; the simulated devices bind every
// row; the fault and step texts are the device's.

#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/vtk370/vtk370.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Parses the form's text resource anew on each call, so no test relies on another having loaded it
// first.
TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmVTK300KS.txt"_s, table);
  return table;
}

// The key is form name, dot, control name and ".items", and the list comes from the German column
// whatever language is set.
QStringList Items(const TLangTable& table, const char* control) {
  const TLangRow* row = table.Find(Vtk370::FormName + u'.' + QLatin1String(control) + u".items"_s);
  // Without such a row the list is empty, so callers fail on a comparison instead of dereferencing
  // a null row.
  return row ? ItemListToStrings(row->Texts[LangGerman]) : QStringList();
}

}  // namespace

// Qt Test fills the rows of a test from the slot of the same name plus "_data", so the two names
// of a pair must change together.
class TestVtk370Data : public QObject {
  Q_OBJECT

 private slots:
  void tablesAgree() {
    const TLangTable table = Table();
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // faults that were found.
    QCOMPARE(DataFileFaults(Vtk370::FormName, table, {u"S5Step"_s, u"LED_Zehner"_s, u"LED_Einer"_s}), QStringList());
    for (const char* key : {"strcGeraetAusschalten", "strcPasswordCRCInvalid", "strcKalibrieren", "strcFCode86",
                            "BtnStatisticSave"})
      QVERIFY2(table.Find(Vtk370::FormName + u'.' + QLatin1String(key)), key);
  }

  // The texts the device's codes index.
  void faultAndStepTexts_data() {
    // The index is the item's position, not the number in its text: item 60 reads "30:" and item
    // 85 reads "55:".
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("no fault") << u"CbBxFCode"_s << 0 << QString();
    // A code without a text of its own still keeps its place, with the bare number as its item, so
    // that later codes stay aligned.
    QTest::newRow("unlisted code") << u"CbBxFCode"_s << 43 << u"43"_s;
    QTest::newRow("d5") << u"CbBxFCode"_s << 15 << u"d5: Störung Luft während Programmschritt 05"_s;
    QTest::newRow("u1") << u"CbBxFCode"_s << 21 << u"u1: Störung DGmin während Programmschritt 01/A1/P1"_s;
    QTest::newRow("o9") << u"CbBxFCode"_s << 39 << u"o9: Störung DGmax während Programmschritt P9"_s;
    QTest::newRow("CRC fixed") << u"CbBxFCode"_s << 60 << u"30: CRC- Festeingestellte Parameter"_s;
    QTest::newRow("last") << u"CbBxFCode"_s << 85 << u"55: DGmin oszilliert"_s;
    QTest::newRow("purge") << u"cbBxStatus"_s << 4 << u"P1: Vorspülzeit"_s;
    QTest::newRow("ventilating") << u"cbBxStatus"_s << 15 << u"C1: Ventilieren"_s;
    QTest::newRow("switched off") << u"cbBxStatus"_s << 18 << u"-- : Gerät ausgeschaltet"_s;
  }
  void faultAndStepTexts() {
    QFETCH(QString, control);
    QFETCH(int, index);
    const QStringList items = Items(Table(), control.toLatin1().constData());
    // The size must be checked first: value() yields an empty string beyond the end, which the "no
    // fault" row would accept from an empty list. 87 items cover codes 0 to 86, 19 items cover
    // steps 0 to 18.
    QCOMPARE(items.size(), control == u"CbBxFCode"_s ? 87 : 19);
    QTEST(items.value(index), "text");
  }

  // The one fault text with quotation marks comes whole.
  void quotedFaultText() {
    // Table and language go into state shared by the whole process and are not reset, so tests
    // added after this one run with German selected.
    AddLangTable(Table());
    TLangTexts::Instance().SetLanguage(LangGerman);
    const QStringList items = Vtk370::FaultItems(Items(Table(), "CbBxFCode"));
    QCOMPARE(items.value(86), u"56: \"Auf\" und \"Zu\" gleichzeitig gesetzt"_s);
  }

  void profilesBindEveryRow_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    // The captions differ in their suffixes (all three, TC alone, TC with Pb), so the variant
    // conditions are tried in several combinations.
    QTest::newRow("fw03") << u"vtk370-fw03"_s << u"VTK 370 -Fw03 TC Pb FM/CSA"_s;
    QTest::newRow("fw01") << u"vtk370-fw01"_s << u"VTK 370 -Fw01 TC"_s;
    QTest::newRow("fw99") << u"vtk370-fw99"_s << u"VTK 370 -Fw99 TC Pb"_s;
  }
  void profilesBindEveryRow() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    // The caption stands in for a connected device: the callback answers each variant identifier
    // from its text.
    const TProfileBinding b = BindProfile(profile, u"frmVTK300KS.bind"_s, [&caption](const QString& ident) {
      return Vtk370::VariantOfCaption(caption, ident);
    });
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QVERIFY(b.Missing.isEmpty());
    QVERIFY(b.Resolved);
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
  }
};

QTEST_MAIN(TestVtk370Data)
#include "tst_vtk370data.moc"
