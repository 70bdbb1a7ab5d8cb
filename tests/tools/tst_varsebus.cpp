// The controller-variables dialog's core over the simulated eBUS with the
// program's own eBUS driver: the bus address choice shown, a read answered by
// the laboratory device, and after "13H" the next read going to slave 0x18.

#include <QTest>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "sim/eepromdevice.h"
#include "tests/devices/eeprom/windowrighelpers.h"
#include "tests/support/scriptedprompts.h"
#include "tests/tools/editorfixtures.h"
#include "tools/vars/varscore.h"

using namespace Qt::StringLiterals;

using eepromwindowtest::WaitInLoop;

class TstVarsEBus : public QObject {
  Q_OBJECT

 private slots:
#ifdef VARNIK_EBUS32_DIR
  void addressChoiceOverEBus() {
    TRigProfile profile;
    profile.Device = TRigDevice::EBus;
    profile.EepromDevice = u"editor-lab"_s;
    profile.EBusDriverDir = QStringLiteral(VARNIK_EBUS32_DIR);
    DeviceWindowRig rig(profile);
    QString error;
    const QString file = WriteEditorLabSymbols(rig.WorkDirectory());
    QVERIFY(!file.isEmpty());
    QVERIFY2(rig.Start(&error), qPrintable(error));
    CurrentBusDevice = TBusDevice::Create(u"Entwicklung"_s, file);
    TVarsCore core(TWindowContext::ForTool(u"frmVarsDlg"_s, QString(), {}));
    QVERIFY(core.AddressShown());
    QCOMPARE(core.AddressItem(), 0);  // master 03

    core.SetName(VpRam, u"labLevel_u8"_s);
    QVERIFY(core.Read());
    QVERIFY(WaitInLoop([&] { return !core.Busy(); }));
    QCOMPARE(core.Value(VpRam), u"5"_s);

    // "13H": master 0x13, slave 0x18; the next read goes there.
    core.SetAddressItem(1);
    QCOMPARE(CurrentBusDevice->BusAddr->Bytes[1], quint8(0x13));
    QCOMPARE(CurrentBusDevice->BusAddr->Bytes[2], quint8(0x18));
    rig.EBus()->SetSlaveAddress(0x18);
    rig.EBus()->ClearTelegrams();
    QVERIFY(core.Read());
    QVERIFY(WaitInLoop([&] { return !core.Busy(); }));
    QCOMPARE(core.Value(VpRam), u"5"_s);
    const QList<SimEBusTelegram> sent = rig.EBus()->Telegrams();
    QVERIFY(!sent.isEmpty());
    for (const SimEBusTelegram& t : sent)
      if (t.FromPc) QCOMPARE(t.Target(), quint8(0x18));
    core.Close();
    CurrentBusDevice.reset();
  }
#endif
};

QTEST_MAIN(TstVarsEBus)
#include "tst_varsebus.moc"
