// The data files of TfrmRQX as tables: every layout, binding and text row
// names an existing control, symbol and key; both simulated RQX bind every
// row inside its block; the lists the window offers.

#include <QTest>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/rq/rqwindow.h"
#include "devices/eeprom/rqx/rqx.h"
#include "shell/langtables.h"
#include "tests/devices/eeprom/datafilecheck.h"
#include "tests/devices/eeprom/eepromfixture.h"

using namespace Qt::StringLiterals;

namespace {

TLangTable Table() {
  TLangTable table;
  ReadLangTable(u":/lang/eeprom/frmRQX.txt"_s, table);
  return table;
}

QStringList Items(const QString& control, int language) {
  static const TLangTable table = Table();
  const TLangRow* row = table.Find(Rqx::FormName + u'.' + control + u".items"_s);
  return row ? ItemListToStrings(row->Texts[language]) : QStringList();
}

}  // namespace

class TestRqxData : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTexts::Instance().SetLanguage(LangEnglish);
    AddLangTable(Table());
  }

  // Every row of the three files names something that exists, once; the
  // texts live under the form's prefix only.
  void tablesAgree() {
    const TLangTable table = Table();
    QCOMPARE(DataFileFaults(Rqx::FormName, table, {u"EdtDriveCode"_s, u"EdtLogic"_s, u"EdtOpenpos"_s}), QStringList());
    for (const TLangRow& row : table.Rows)
      QVERIFY2(row.Key.startsWith(Rqx::FormName + u'.'), qPrintable(row.Key));
  }

  // The item lists: count, and the texts the window relies on.
  void itemLists_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("modes, German") << u"CbBxOpMode"_s << int(LangGerman) << 16 << 10 << u"Betriebsart 21"_s;
    QTest::newRow("modes, English") << u"CbBxOpMode"_s << int(LangEnglish) << 16 << 15 << u"Operating mode 26"_s;
    QTest::newRow("status modes") << u"cbBxBetriebsart"_s << int(LangGerman) << 26 << 25 << u"Betriebsart 26"_s;
    QTest::newRow("faults") << u"CbBxFCode"_s << int(LangGerman) << 34 << 33 << u"33: CRC-Fehler Analoge Parameter"_s;
    QTest::newRow("fault 0 empty") << u"CbBxFCode"_s << int(LangEnglish) << 34 << 0 << QString();
    QTest::newRow("output A1") << u"CbBxA1out"_s << int(LangGerman) << 7 << 6 << u"Störmeldung "_s;
    QTest::newRow("output A2") << u"CbBxA2out"_s << int(LangGerman) << 7 << 5 << u"Freie Schaltposition "_s;
    QTest::newRow("comparison") << u"CbBxA1Comp"_s << int(LangGerman) << 3 << 1 << u"größer/gleich >= "_s;
    QTest::newRow("position state") << u"CbBxStep"_s << int(LangGerman) << 7 << 6 << u"Stillstand/Stop"_s;
    QTest::newRow("logic") << u"RGrpLogE2"_s << int(LangGerman) << 2 << 1 << u"negative Logik (high=0)"_s;
  }
  void itemLists() {
    QFETCH(QString, control);
    QFETCH(int, language);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, text);
    const QStringList items = Items(control, language);
    QCOMPARE(items.size(), count);
    QCOMPARE(items.at(index), text);
  }

  // Both profiles bind every row inside its block.
  void profilesBindEveryRow_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << u"rqx-fw01"_s << u"RQ40 -Fw01"_s;
    QTest::newRow("4-20 mA") << u"rqxa-fw01"_s << u"RQ40 4-20mA -Fw01"_s;
  }
  void profilesBindEveryRow() {
    QFETCH(QString, profile);
    QFETCH(QString, caption);
    const TProfileBinding b = BindProfile(profile, u"frmRQX.bind"_s, [&caption](const QString& ident) {
      Q_UNUSED(ident);
      return Rq::VariantOfCaption(caption);
    });
    QVERIFY2(b.Error.isEmpty(), qPrintable(b.Error));
    QCOMPARE(b.Missing, QStringList());
    QVERIFY(b.Resolved);
    QVERIFY2(b.LeftOut.isEmpty(), qPrintable(b.LeftOut.join(u'\n')));
  }
};

QTEST_MAIN(TestRqxData)
#include "tst_rqxdata.moc"
