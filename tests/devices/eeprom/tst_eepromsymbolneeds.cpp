// Every EEPROM-image window against a firmware whose symbol file holds no
// more than the window's own description names (namedsymbols/<device>.txt):
// the window opens online. One symbol it truly needs, missing: it stays
// offline, says so naming that symbol, and sends nothing. Each window is
// opened as the program opens it: the simulated device over a
// pseudo-terminal, the real scan, the dispatch through the registry.

#include <QFile>
#include <QMdiSubWindow>
#include <QTest>

#include "devices/eeprom/compact/compactcore.h"
#include "devices/eeprom/ui/compactwindow.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "tests/devices/eeprom/windowrighelpers.h"

using namespace Qt::StringLiterals;

namespace {

// The names of a device's list ('#' comments and empty lines left out).
QStringList NamedSymbols(const QString& device) {
  QFile f(QStringLiteral(VARNIK_NAMED_SYMBOLS "/") + device + u".txt"_s);
  QStringList names;
  if (!f.open(QIODevice::ReadOnly)) return names;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (const QString name = QString::fromLatin1(line).trimmed(); !name.isEmpty() && !name.startsWith(u'#'))
      names << name;
  return names;
}

}  // namespace

class TestEepromSymbolNeeds : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { eepromwindowtest::SetUpEepromWindowTests(); }

  void namedSymbolsSuffice_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("missing");  // the needed symbol left out; empty: none
    const QString none;
    QTest::newRow("UKN 110") << u"ukn110"_s << u"frmUKN110"_s << none;
    QTest::newRow("UKN 110 without a list's base") << u"ukn110"_s << u"frmUKN110"_s << u"MB_0004"_s;
    QTest::newRow("UKP 45x") << u"ukp45x"_s << u"frmUKP45x"_s << none;
    QTest::newRow("UKP 45x without a block's checksum") << u"ukp45x"_s << u"frmUKP45x"_s << u"EEAEPVCRC"_s;
    QTest::newRow("RQ 20") << u"rq20"_s << u"frmRQ20"_s << none;
    QTest::newRow("RQ 20 without the block's checksum") << u"rq20"_s << u"frmRQ20"_s << u"EEA_CONST_CRC"_s;
    QTest::newRow("Ovrex") << u"ovrex"_s << u"frmOvrex"_s << none;
    QTest::newRow("Ovrex without the list's base") << u"ovrex"_s << u"frmOvrex"_s << u"MB_0003"_s;
    QTest::newRow("RQ 40") << u"rq40-fw02"_s << u"frmRQ40_neu"_s << none;
    QTest::newRow("RQX") << u"rqx-fw01"_s << u"frmRQX"_s << none;
    QTest::newRow("older VTK 4xx") << u"vtk460l-fw12"_s << u"frmVTK"_s << none;
    QTest::newRow("VTK 440/460 of the earliest firmware") << u"vtk2460"_s << u"frmVTK2460"_s << none;
    QTest::newRow("VTK 4xx of firmware 12 and later") << u"vtk460-fw13"_s << u"frmVTKFW12"_s << none;
    QTest::newRow("VTK 465 firmware 01") << u"vtk465-fw01"_s << u"frmVTK465"_s << none;
    QTest::newRow("VTK 465 newer firmware") << u"vtk465-fw03"_s << u"frmVTK465_FW2"_s << none;
    // Its writes are confirmed by the checksum the device keeps in RAM.
    QTest::newRow("VTK 465 newer firmware without a RAM checksum")
        << u"vtk465-fw03"_s << u"frmVTK465_FW2"_s << u"EPBVARCRC"_s;
    QTest::newRow("VTK 300") << u"vtk300-fw04"_s << u"frmVTK300"_s << none;
    QTest::newRow("VTK 370") << u"vtk370-fw03"_s << u"frmVTK300KS"_s << none;
  }
  void namedSymbolsSuffice() {
    QFETCH(QString, device);
    QFETCH(QString, form);
    QFETCH(QString, missing);
    QStringList names = NamedSymbols(device);
    QVERIFY(!names.isEmpty());
    QVERIFY(missing.isEmpty() || names.removeAll(missing) == 1);

    const auto started = eepromwindowtest::StartedEepromRig(device, {}, GenerousHandshakeQuietMs, names);
    QVERIFY(started);
    DeviceWindowRig& rig = *started;
    QVERIFY(rig.Scan());
    rig.Sim()->ClearRadi2Items();
    if (!missing.isEmpty()) rig.Prompts.ExpectMessage(missing);
    QMdiSubWindow* sub = rig.OpenDeviceWindow();
    QVERIFY(sub && sub->widget());
    QCOMPARE(sub->widget()->objectName(), form);
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u" | "_s)));
    QCOMPARE(rig.Prompts.Shown().size(), missing.isEmpty() ? 0 : 1);

    const QStringList expected = missing.isEmpty() ? QStringList() : QStringList{missing};
    if (auto* compact = qobject_cast<TCompactWindow*>(sub->widget())) {
      QCOMPARE(compact->Core().MissingSymbols(), expected);
      QCOMPARE(compact->Core().Online(), missing.isEmpty());
      QCOMPARE(compact->Core().ButtonEnabled(CompactFSRead), missing.isEmpty());
      if (!missing.isEmpty()) QVERIFY(!compact->Core().ReadParameters());
    } else {
      auto* window = qobject_cast<TEepromWindow*>(sub->widget());
      QVERIFY(window);
      QCOMPARE(window->MissingSymbols(), expected);
      window->ApplyLevel();
      QCOMPARE(window->Level() == TEepromWindow::LevelOffline, !missing.isEmpty());
      QCOMPARE(window->Engine() != nullptr, missing.isEmpty());
    }
    if (!missing.isEmpty()) {
      QTest::qWait(100);
      QVERIFY(rig.Sim()->Radi2Items().isEmpty());
    }
  }
};

QTEST_MAIN(TestEepromSymbolNeeds)
#include "tst_eepromsymbolneeds.moc"
