// The MRZ 700/710 service report body from a fixture of what the window shows: an empty line first, the
// manual-parameter page with the shown model's combo and P34, the HW page, the history with its heading line and
// each row's hours after a ";", then the maker and operator statistics with their shown error rows and all
// counters; the width counts the error, counter and HW labels only.

#include <QTest>

#include "core/paramlines.h"
#include "devices/infonumber/mrz/mrzreport.h"
#include "tests/support/fakereportsource.h"

using namespace Qt::StringLiterals;

namespace {

using TFixture = TFakeReportSource;
TFixture Window() {
  TFixture f(TInfoModel::MRZ);
  AddHoursHistoryAndMaker(f);
  f.Edits = {u"bare"_s};
  f.Captions.insert(u"TbShtHandbetrieb"_s, u"Handbetrieb"_s);
  f.Captions.insert(u"TbShtHWParas"_s, u"HW-Parameter"_s);
  f.Captions.insert(u"TbShtStatKunde"_s, u"Statistik Kunde"_s);
  f.Captions.insert(u"GrpBxCustomErrors"_s, u"Fehler"_s);
  f.Captions.insert(u"GrpBxCustomCounter"_s, u"Zähler"_s);
  f.Groups.insert(u"EGrpHWParas"_s, ReportRows({{"Geräteausführung", "0 "}, {"Busadresse", "4711 "}}));
  f.Groups.insert(u"EGrpCustomErrors"_s,
                  ReportRows({{"01: Fremdlicht", "1"}, {"99: eine sehr lange Fehlerbezeichnung", "0"}}, 1));
  f.Groups.insert(u"EGrpCustomCounter"_s, ReportRows({{"Netz ein", "5"}}));
  return f;
}

QString L(const char* label, int width, const char* value) {
  return LabelValueLine(QString::fromUtf8(label), width, QString::fromUtf8(value));
}

}  // namespace

class TestMrzReport : public QObject {
  Q_OBJECT

 private slots:
  void body_data() {
    QTest::addColumn<QString>("combo");
    QTest::newRow("700") << u"CBBxHandbetrieb700"_s;
    QTest::newRow("710") << u"CBBxHandbetrieb710"_s;
  }
  void body() {
    QFETCH(QString, combo);
    TFixture f = Window();
    f.Hidden << (combo == u"CBBxHandbetrieb700"_s ? u"CBBxHandbetrieb710"_s : u"CBBxHandbetrieb700"_s);
    const TReportInput in = MrzReportInput(f, {});
    // The longest label is the hidden maker error row's: hidden rows still count for the width.
    const int w = int(QStringLiteral("99: eine sehr lange Fehlerbezeichnung").size()) + 1;
    QCOMPARE(ReportWidth(in), w);
    QStringList golden{QString(),
                       u"Handbetrieb"_s,
                       LabelValueLine(u"lblHBBetriebsart"_s, w, combo),
                       LabelValueLine(u"RGrpHandbetrieb"_s, w, u"RGrpHandbetrieb"_s),
                       QString(),
                       u"HW-Parameter"_s,
                       L("Geräteausführung", w, "0 "),
                       L("Busadresse", w, "4711 ")};
    golden << HoursHistoryAndMakerLines(w);
    golden << QStringList{QString(),
                          u"Statistik Kunde"_s,
                          u"Fehler"_s,
                          L("01: Fremdlicht", w, "1"),
                          u"Zähler"_s,
                          L("Netz ein", w, "5")};
    QCOMPARE(ReportBody(in), golden);
  }

  // A window without the manual-parameter controls reports the page's caption alone.
  void noManualControls() {
    TFixture f = Window();
    f.Hidden << u"CBBxHandbetrieb700"_s << u"CBBxHandbetrieb710"_s << u"RGrpHandbetrieb"_s;
    const QStringList body = ReportBody(MrzReportInput(f, {}));
    QCOMPARE(body.mid(0, 4), (QStringList{QString(), u"Handbetrieb"_s, QString(), u"HW-Parameter"_s}));
  }
};

QTEST_MAIN(TestMrzReport)
#include "tst_mrzreport.moc"
