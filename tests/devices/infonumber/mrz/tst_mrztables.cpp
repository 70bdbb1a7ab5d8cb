// The MRZ 700/710's tables and pure rules: the model, firmware and expected variant by caption and ident, the
// fault-code texts, the data files and the core's config.

#include <QTest>

#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/mrz/mrzcodes.h"
#include "devices/infonumber/mrz/mrzfamily.h"

using namespace Qt::StringLiterals;

class TestMrzTables : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitInfoNumberResources(); }

  void model_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<bool>("is700");
    QTest::addColumn<int>("firmware");
    QTest::addColumn<QByteArray>("variant");
    QTest::addColumn<QString>("picture");
    QTest::addRow("offline 700") << u"MRZ 700 -Fw01"_s << u"Sim"_s << true << 0 << QByteArray::fromHex("0000")
                                 << u"MRZ700.jpg"_s;
    QTest::addRow("offline 710") << u"MRZ 710 -Fw01"_s << u"Sim"_s << false << 0 << QByteArray::fromHex("000A")
                                 << u"MRZ710.jpg"_s;
    QTest::addRow("scanned 700") << u"MRZ 700 Fw 01"_s << u"0101AA710A"_s << true << 1
                                 << QByteArray::fromHex("0000") << u"MRZ700.jpg"_s;
    QTest::addRow("firmware 12") << u"MRZ 710 Fw 12"_s << u"0112AA710A"_s << false << 12
                                 << QByteArray::fromHex("000A") << u"MRZ710.jpg"_s;
    QTest::addRow("firmware zeros") << u"MRZ 700 Fw 00"_s << u"0100AA710A"_s << true << 0
                                    << QByteArray::fromHex("0000") << u"MRZ700.jpg"_s;
    QTest::addRow("no digits") << u"MRZ 700"_s << u"01xxAA"_s << true << 0 << QByteArray::fromHex("0000")
                               << u"MRZ700.jpg"_s;
    // Without the model in the caption the check has nothing to compare: every gated job ends there.
    QTest::addRow("no model") << u"Coordinator"_s << u"0101AA"_s << false << 1 << QByteArray() << u"MRZ710.jpg"_s;
  }
  void model() {
    QFETCH(QString, caption);
    QFETCH(QString, ident);
    QFETCH(bool, is700);
    QFETCH(int, firmware);
    QFETCH(QByteArray, variant);
    QFETCH(QString, picture);
    const TMrzModel m = MrzModelOf(caption, ident);
    QCOMPARE(m.Is700, is700);
    QCOMPARE(m.Firmware, firmware);
    QCOMPARE(m.ExpectedVariant, variant);
    QCOMPARE(m.Picture, picture);
  }

  // FCodeToError: 0 "--", a code with a text of its own, a code with its two digits only, above 99 nothing.
  void faultTexts_data() {
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("text");
    QTest::addRow("0") << 0u << u"--"_s;
    QTest::addRow("1") << 1u << u"01: Fremdlicht Brenner 1"_s;
    QTest::addRow("3") << 3u << u"03"_s;
    QTest::addRow("20") << 20u << u"Standby Profibus"_s;
    QTest::addRow("99") << 99u << u"99: Fehler Betriebssystem"_s;
    QTest::addRow("100") << 100u << QString();
    QTest::addRow("255") << 255u << QString();
  }
  void faultTexts() {
    QFETCH(quint32, code);
    QFETCH(QString, text);
    QCOMPARE(MrzFCodeToError(code, LangGerman), text);
    QCOMPARE(MrzFCodeToError(code, LangEnglish), text);
  }

  // The data files load without a complaint, and the lists hold what the pages show.
  void dataFiles() {
    QStringList errors;
    const TPageLayout& layout = LoadedOnce<TPageLayout>(TInfoModel::MRZ, &errors);
    const TInfoListTables& lists = LoadedOnce<TInfoListTables>(TInfoModel::MRZ, &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    Q_UNUSED(layout);
    Q_UNUSED(lists);
    const TInfoFamily* f = InfoFamilies().Find(TInfoModel::MRZ);
    QVERIFY(f);
    QCOMPARE(f->FormName, u"frmMRZ"_s);
  }

  // The buffers' fixed telegrams, fifteen numbers per read and seven per write, any protocol, the resume order.
  void config() {
    const TInfoWindowConfig c = MrzWindowConfig();
    const auto telegram = [&c](const char* role) { return c.Roles.value(c.RoleIndex(QLatin1String(role))).Telegram; };
    QCOMPARE(telegram(inforole::Process), QByteArray::fromHex("04410201"));
    QCOMPARE(telegram(mrz::ShutOffRole), QByteArray::fromHex("04510FBE"));
    QCOMPARE(telegram(mrz::ManualStateRole), QByteArray::fromHex("06520ED40ED5"));
    QCOMPARE(c.IdsPerRead, 15);
    QCOMPARE(c.IdsPerWrite, 7);
    QCOMPARE(c.ProtocolTest, TInfoProtocolTest::None);
    QCOMPARE(c.Gate.Steps, QList<QList<quint16>>{{mrz::VariantNumber}});
    QCOMPARE(c.Poll.MinLength, 21);
    QCOMPARE(c.Poll.WatchdogMs, 2000);
    QCOMPARE(c.Poll.FailureRestartMs, 200);
    const QList<int> order{infojob::Parameters, infojob::OperatorStatistics, infojob::History,
                           infojob::MakerStatistics, infojob::HW};
    QCOMPARE(c.ResumeOrder, order);
  }
};

QTEST_MAIN(TestMrzTables)
#include "tst_mrztables.moc"
