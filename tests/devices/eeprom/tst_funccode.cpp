// The RQ function-code pair: every code with its check byte, the pair and the calibration byte as items of
// a command buffer, and the pair as the tail of a composed write, resolved through the symbol file of the
// simulated RQ 40.

#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "core/workdir.h"
#include "core/xchgbyte.h"
#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/rq/funccode.h"
#include "sim/eepromdevice.h"

class TestFuncCode : public QObject {
  Q_OBJECT

  // The symbol file of a simulated device profile, loaded as a window loads it.
  bool LoadProfile(const char* profile) {
    QString error;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(QString::fromLatin1(profile), &error);
    if (!p) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    WorkDir = m_dir.path();
    if (WriteEepromSymbolFile(m_dir.path(), *p).isEmpty()) return false;
    m_symbols.Load(QStringLiteral("RQ"), p->Table.Ident);
    return m_symbols.Loaded();
  }

  static QStringList Items(const TXChgBytes& b) {
    QStringList out;
    for (int i = 0; i < b.Count(); ++i)
      out << QStringLiteral("%1%2=%3").arg(QChar(b.GetCmd(i))).arg(b.GetAddr(i), 0, 16).arg(b.GetValue(i));
    return out;
  }

 private slots:
  void cleanup() {
    WorkDir = m_savedWorkDir;
    CurrentBusDevice.reset();
  }

  void checkBytes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("check");
    // Written out, not computed: the device's rule as the firmware states it.
    const QList<QPair<TFunctionCode, int>> rows{
        {TFunctionCode::TakeOver, 0xFE},           {TFunctionCode::Restart, 0xFD},
        {TFunctionCode::CalibrateGroup1, 0xFC},    {TFunctionCode::ZeroAdjust, 0xFB},
        {TFunctionCode::ResetFault, 0xFA},         {TFunctionCode::Calibrate4mA, 0xF9},
        {TFunctionCode::Calibrate20mA, 0xF8},      {TFunctionCode::CalibrateGroup2, 0xF7},
        {TFunctionCode::ManualPositions, 0xF6},    {TFunctionCode::ManualInputs, 0xF5},
        {TFunctionCode::LeaveManual, 0xF4},        {TFunctionCode::StopMotor, 0xF3},
        {TFunctionCode::ResetCustomerStats, 0xF1}, {TFunctionCode::InitSequence, 0xF0},
    };
    for (const auto& [code, check] : rows) QTest::addRow("code %d", int(code)) << int(code) << check;
  }
  void checkBytes() {
    QFETCH(int, code);
    QFETCH(int, check);
    QCOMPARE(int(FunctionCodeCheckByte(quint8(code))), check);
    QCOMPARE(CheckedFunctionCode(quint8(code), quint8(check)), std::optional<quint8>(quint8(code)));
    QCOMPARE(CheckedFunctionCode(quint8(code), quint8(check ^ 0x01)), std::nullopt);
    QCOMPARE(CheckedFunctionCode(quint8(code), quint8(~check)), std::nullopt);  // the code itself
  }

  void appendsThePairAndTheCalibrationByte() {
    QVERIFY(LoadProfile("rq40-fw02"));
    TXChgBytes b;
    QVERIFY(AppendCalibrationCode(b, m_symbols, TCalibrationCode::Start));
    QVERIFY(AppendFunctionCode(b, m_symbols, TFunctionCode::CalibrateGroup2));
    // USER_Kali in external RAM; USR_Func and USR_FuncINV in data RAM, not side by side.
    QCOMPARE(Items(b), (QStringList{"Yfb15=0", "S31=8", "S33=247"}));
    for (int i = 0; i < b.Count(); ++i) QCOMPARE(b.Items(i)->Link, m_symbols.Device()->BusAddr);
  }

  void missingSymbolsAppendNothing() {
    QVERIFY(LoadProfile("vtk460-fw13"));  // no function codes in this firmware
    TXChgBytes b;
    QVERIFY(!AppendFunctionCode(b, m_symbols, TFunctionCode::Restart));
    QVERIFY(!AppendCalibrationCode(b, m_symbols, TCalibrationCode::Cancel));
    QCOMPARE(b.Count(), 0);
    TComposerPolicy policy;
    QVERIFY(!SetFunctionCodeTail(policy, m_symbols, TFunctionCode::TakeOver));
    QCOMPARE(policy.Tail, TWriteTail::Closing);
  }

  void writeEndsWithThePair() {
    QVERIFY(LoadProfile("rq40-fw02"));
    const int first = *m_symbols.EepromAddress(QStringLiteral("EEAEPVANF"));
    const int appl = *m_symbols.RamAddress(QStringLiteral("APPL_ANF"));
    TEepromImagePair images;
    for (int a = first; a < first + 4; ++a) {
      images.DeviceImage.Set(a, 1);
      images.EditImage.Set(a, 1);
    }
    images.EditImage.Set(first + 2, 9);
    TComposerPolicy policy;
    policy.Identity = TIdentityItems::Partial;
    policy.Target = TWriteTarget::RamCopy;
    policy.TargetOffset = appl - first;
    QVERIFY(SetFunctionCodeTail(policy, m_symbols, TFunctionCode::TakeOver));
    const TComposedWrite w = ComposeWrite(images, first, first + 3, false, policy);
    QCOMPARE(w.IdentityCount, 7);
    QCOMPARE(w.BodyCount, 1);
    const QList<TComposedItem> tail = w.Items.mid(7);
    const QList<TComposedItem> expected{
        {'S', quint16(appl + 2), 9, true}, {'S', 0x31, 1, true}, {'S', 0x33, 0xFE, true}};
    QCOMPARE(tail, expected);
    // Nothing changed: no command either.
    QVERIFY(ComposeWrite(images, first, first + 1, false, policy).Items.isEmpty());
  }

 private:
  QTemporaryDir m_dir;
  QString m_savedWorkDir = WorkDir;
  TEepromSymbols m_symbols;
};

QTEST_MAIN(TestFuncCode)
#include "tst_funccode.moc"
