// The fixed request telegrams of the VTK 570 and HLD 500 windows: each equals the bytes of the info numbers
// and services it names, and the first hardware read is the list's own first read telegram.
#include <QTest>

#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/vtk570hld500/infotelegrams.h"
#include "devices/infonumber/core/pagelayout.h"

using namespace Qt::StringLiterals;

// Looks up fixed request telegrams by model, role and generation and compares them with hex
// strings written out in the rows. Each row runs through telegrams(), which first settles whether
// a telegram should exist, then checks its bytes and its length byte. For the first hardware read
// it also builds the window's lists from their tables and demands the same bytes from there, so
// the two sources cannot drift apart. A separate test does one lookup at compile time. The
// metatype declarations let the two enums travel as test data columns.
Q_DECLARE_METATYPE(TInfoModel)
Q_DECLARE_METATYPE(TInfoTelegramRole)

class TestInfoTelegrams : public QObject {
  Q_OBJECT

 private slots:
  void telegrams_data() {
    QTest::addColumn<TInfoModel>("model");
    QTest::addColumn<TInfoTelegramRole>("role");
    QTest::addColumn<int>("gen");
    QTest::addColumn<QString>("hex");  // empty: the model has none
    using R = TInfoTelegramRole;
    const TInfoModel vtk = TInfoModel::VTK570, hld = TInfoModel::HLD500;
    for (int gen : {0, 2}) {
      QTest::addRow("VTK process %d", gen) << vtk << R::Process << gen << u"04 41 04 01"_s;
      QTest::addRow("VTK P40 %d", gen) << vtk << R::PollP40 << gen << u"04 51 0E E2"_s;
      // The null string makes the row expect no telegram at all: the lookup must return nullptr
      // here.
      QTest::addRow("VTK P20 %d", gen) << vtk << R::PollP20 << gen << QString();
      QTest::addRow("VTK warnings %d", gen) << vtk << R::WarningBlock << gen << u"04 90 00 03"_s;
      QTest::addRow("VTK network %d", gen) << vtk << R::NetworkBlock << gen << u"04 90 00 01"_s;
      QTest::addRow("VTK HW read %d", gen) << vtk << R::HWRead << gen << u"06 52 0C 5E 0E F3"_s;
      QTest::addRow("VTK identity %d", gen) << vtk << R::Identity << gen << u"06 52 0C 5E 0C 5F"_s;
    }
    for (int gen : {0, 1, 2, 3, 4}) {
      // Generations 0 and 1 share the ending 01, 2 has 02, and 3 and 4 share 03.
      const QString process = gen <= 1 ? u"04 41 03 01"_s : gen == 2 ? u"04 41 03 02"_s : u"04 41 03 03"_s;
      QTest::addRow("HLD process %d", gen) << hld << R::Process << gen << process;
      QTest::addRow("HLD P40 %d", gen) << hld << R::PollP40 << gen << u"04 51 0E E2"_s;
      QTest::addRow("HLD P20 %d", gen) << hld << R::PollP20 << gen << u"04 51 0E DB"_s;
      QTest::addRow("HLD P24 %d", gen) << hld << R::PollP24 << gen << u"04 51 10 02"_s;
      QTest::addRow("HLD P25 %d", gen) << hld << R::PollP25 << gen << u"04 51 10 01"_s;
      QTest::addRow("HLD warnings %d", gen) << hld << R::WarningBlock << gen << u"04 90 00 03"_s;
      QTest::addRow("HLD network %d", gen) << hld << R::NetworkBlock << gen << u"04 90 00 01"_s;
      // Here the first hardware read equals the identity request (3166 and 3167). The VTK 570
      // pairs 3166 with 3827 instead, 0C 5E and 0E F3.
      QTest::addRow("HLD HW read %d", gen) << hld << R::HWRead << gen << u"06 52 0C 5E 0C 5F"_s;
      QTest::addRow("HLD identity %d", gen) << hld << R::Identity << gen << u"06 52 0C 5E 0C 5F"_s;
    }
  }
  void telegrams() {
    QFETCH(TInfoModel, model);
    QFETCH(TInfoTelegramRole, role);
    QFETCH(int, gen);
    QFETCH(QString, hex);
    const TInfoTelegram* telegram = FindInfoTelegram(model, role, gen);
    // A mismatch ends the test here, so the return below is reached only when a missing telegram
    // was expected.
    QCOMPARE(telegram != nullptr, !hex.isEmpty());
    if (!telegram) return;
    QCOMPARE(QString::fromLatin1(telegram->ToBytes().toHex(' ')).toUpper(), hex);
    QCOMPARE(int(quint8(telegram->Bytes[0])), telegram->Size);  // the length byte counts the telegram

    if (role != TInfoTelegramRole::HWRead) return;
    // The first hardware read is the list's first read telegram.
    TInfoListTables tables;
    TPageLayout layout;
    QStringList errors;
    QVERIFY(tables.Load(model, &errors) && layout.Load(model, &errors));
    QWidget parent;
    const TControlSet controls = BuildControlSet(layout, &parent, gen, 0);
    TInfoLists lists;
    QVERIFY(tables.Build(lists, gen, controls.Lookup(), &errors));
    QCOMPARE(telegram->ToBytes(), lists.HWList.BuildReadTelegram(lists.HWList.FirstId()));
  }

  // The table is usable at compile time.
  void constant() {
    // A null result could not be dereferenced in a constant expression, so a missing entry stops
    // the build.
    constexpr int size = FindInfoTelegram(TInfoModel::HLD500, TInfoTelegramRole::PollP40, 3)->Size;
    static_assert(size == 4);
    QCOMPARE(size, 4);
  }
};

// The application object this macro creates must exist before telegrams() makes its QWidget.
QTEST_MAIN(TestInfoTelegrams)
#include "tst_infotelegrams.moc"
