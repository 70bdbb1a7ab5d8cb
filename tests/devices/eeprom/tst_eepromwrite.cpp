// Reads and block writes of the EEPROM-image machine over a pseudo-terminal
// against the simulated VTK 460 of firmware 13, with the device's faults.

#include <QTest>

#include "tests/devices/eeprom/eepromrig.h"
#include "tests/support/scriptedprompts.h"

// Lets the enum be a column of the test table: addColumn and QFETCH find a column's type by its
// meta-type.
Q_DECLARE_METATYPE(TIdentityItems)

class TestEepromWrite : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and each data row. The delays are static, so the
  // 200 ms that closedEngineSendsNothing sets would otherwise carry over into the tests after it.
  void init() {
    TEepromJobEngine::ReadDelayMs = 0;
    TEepromJobEngine::VerifyDelayMs = 0;
  }
  void readFillsImagesAndForm();
  void writeOneValue_data();
  void writeOneValue();
  void nothingChangedSendsNothing();
  void refusedLetterEndsTheRead();
  void otherIdentRefusesTheWrite();
  void staleChecksum_data();
  void staleChecksum();
  void badBlockReportsCrcError();
  void writeBeforeReadReadsFirst();
  void closedEngineSendsNothing();
  void spanSetAnew();
  void itemsJobReportsEachAnswer();
  void blockWithoutRamChecksumIsNotVerified();
};

// Reads the page once and follows the bytes to both images, the block flags and the form. The
// device's byte at EEA_CONST_ANF + 1 is 50, so both images must hold 50 there and the form must
// show index 1.
void TestEepromWrite::readFillsImagesAndForm() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  QVERIFY(rig.Engine->Read(rig.Burner));
  QVERIFY(rig.WaitIdle(rig.Burner));
  QCOMPARE(*rig.Images.DeviceImage.At(rig.Ee("EEA_CONST_ANF") + 1), quint8(50));
  QCOMPARE(*rig.Images.EditImage.At(rig.Ee("EEA_CONST_ANF") + 1), quint8(50));
  QVERIFY(rig.Images.IsBlockValid(0) && rig.Images.IsBlockValid(1));
  QCOMPARE(rig.Form.Control(QStringLiteral("RGrpP22ZB"))->Index, 1);              // 50 = 1.0 s
  QCOMPARE(rig.Form.Control(QStringLiteral("RGrpP12ZB"))->Index, 1);              // restart on
  QCOMPARE(rig.Form.Control(QStringLiteral("EGrpFlParasZB/0"))->Text, QStringLiteral("5.0"));
  // One item per byte and nothing else: both ends of the span belong to it, hence the + 1, and a
  // plain read sends no identity items.
  QCOMPARE(rig.Wire().size(), rig.Ee("EEAEPVCRC") - rig.Ee("EEA_CONST_ANF") + 1);
}

// The identity items each compared with the scan's ident at their own
// position: the partial form skips two characters and still passes.
void TestEepromWrite::writeOneValue_data() {
  QTest::addColumn<TIdentityItems>("identity");
  QTest::newRow("full identity") << TIdentityItems::Full;
  QTest::newRow("partial identity") << TIdentityItems::Partial;
}

// Changes one value of block 1 and checks the whole exchange in order: identity, changed byte, new
// checksum byte, closing item, RAM checksum, then a fresh read of the page. The bytes in the
// device are checked separately, since a correct item list alone would not prove they were stored.
void TestEepromWrite::writeOneValue() {
  QFETCH(TIdentityItems, identity);
  TComposerPolicy policy;
  policy.Identity = identity;
  TEepromRig rig;
  QVERIFY(rig.Start());
  QVERIFY(rig.Engine->Read(rig.Burner));
  QVERIFY(rig.WaitIdle(rig.Burner));
  // Drops the items of the first read, so that the list checked below begins with the write.
  rig.Sim->ClearRadi2Items();
  rig.Form.SetText(QStringLiteral("EGrpFlParasZB/0"), QStringLiteral("6.0"));  // P04, service block
  // Created after the first read has ended, so entry 0 belongs to the write and not to that read.
  QSignalSpy ended(rig.Engine.get(), &TEepromJobEngine::JobEnded);
  QCOMPARE(rig.Engine->Write(rig.Burner, false, policy, rig.Prepare()), TWriteStart::Started);
  // Two ends are awaited, the verification's and that of the read that follows it. Waiting for the
  // page to be free is not enough, as it could be seen free before the second job has begun.
  QVERIFY(QTest::qWaitFor([&] { return ended.size() >= 2 && !rig.Engine->Busy(rig.Burner); }, TEepromRig::JobWaitMs));

  const int p04 = rig.Ee("EEAEPVANF") + 2, crc = rig.Ee("EEAEPVCRC");
  SimEepromDevice* dev = rig.Sim->Eeprom();
  // Taken after the write, so it covers the new value. The same number must turn up as the
  // checksum byte sent, the one stored and the one in RAM.
  const int sealed = dev->ComputedChecksum(1);
  const QStringList wire = rig.Wire();
  QStringList expected;
  for (quint16 a : IdentityAddresses(identity)) expected << QStringLiteral("C%1").arg(a);
  // The form's 6.0 goes out as 60, in tenths. The checksum byte follows the value it covers, S0=0
  // closes the write, and D97 asks for the RAM checksum of block 1.
  expected << QStringLiteral("W%1=60").arg(p04) << QStringLiteral("W%1=%2").arg(crc).arg(sealed)
           << QStringLiteral("S0=0") << QStringLiteral("D97");
  QCOMPARE(wire.mid(0, expected.size()), expected);
  // Then the page is read again.
  QCOMPARE(wire.size(), expected.size() + crc - rig.Ee("EEA_CONST_ANF") + 1);
  QCOMPARE(wire.at(expected.size()), QStringLiteral("R%1").arg(rig.Ee("EEA_CONST_ANF")));

  QCOMPARE(rig.Sim->Radi2Memory().Read('R', p04), 60);
  QCOMPARE(dev->StoredChecksum(1), sealed);
  QCOMPARE(dev->RamChecksum(1), sealed);  // EPBVARCRC
  // Block 0 was not edited, so no byte of it was sent and its checksum must still match.
  QCOMPARE(dev->StoredChecksum(0), dev->ComputedChecksum(0));
  QCOMPARE(ended.at(0).at(1).value<TEepromJob>(), TEepromJob::Verify);
  QVERIFY(ended.at(0).at(2).toBool());
  QCOMPARE(rig.Form.Control(QStringLiteral("EGrpFlParasZB/0"))->Text, QStringLiteral("6.0"));
}

// With the form as the read left it, Write answers NothingChanged at once: no job starts, so there
// is no end to wait for.
void TestEepromWrite::nothingChangedSendsNothing() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  QVERIFY(rig.Engine->Read(rig.Burner));
  QVERIFY(rig.WaitIdle(rig.Burner));
  rig.Sim->ClearRadi2Items();
  QCOMPARE(rig.Engine->Write(rig.Burner, false, TComposerPolicy{}, rig.Prepare()), TWriteStart::NothingChanged);
  QVERIFY(!rig.Engine->Busy(rig.Burner));
  // Gives an item sent by mistake time to reach the simulator before the list is checked.
  QTest::qWait(50);
  QVERIFY(rig.Wire().isEmpty());
}

void TestEepromWrite::refusedLetterEndsTheRead() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  ScriptedPrompts& prompts = rig.Prompts;
  // The expected text has to be in place before the read starts, because the message comes up
  // while the job runs.
  prompts.ExpectMessage(QStringLiteral("Error during data transfer!"));
  QVERIFY(rig.Sim->InjectFault(QStringLiteral("refuse:20")));
  QVERIFY(rig.Engine->Read(rig.Burner));
  QVERIFY(rig.WaitIdle(rig.Burner));
  QVERIFY(prompts.AllAnswered());
  // A read that broke off must not leave the block marked as read, although some of its bytes may
  // have arrived.
  QVERIFY(!rig.Images.IsBlockValid(0));
  rig.Sim->ClearFaults();
}

// A write to a device whose ident differs from the scan's must end at the identity items, with
// memory, closing count and device image as they were.
void TestEepromWrite::otherIdentRefusesTheWrite() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  QVERIFY(rig.Engine->Read(rig.Burner));
  QVERIFY(rig.WaitIdle(rig.Burner));
  QVERIFY(rig.Sim->InjectFault(QStringLiteral("otherident")));
  rig.Sim->ClearRadi2Items();
  // Copy of 256 EEPROM bytes, compared after the attempt, so that a change outside the edited
  // address would show too.
  const QByteArray before = rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, 0, 256);
  ScriptedPrompts& prompts = rig.Prompts;
  // The two idents differ in the ninth character, 1 against 0.
  prompts.ExpectMessage(QStringLiteral("0013AA461<>0013AA460A\nDifferent device! Scan,please"));
  rig.Form.SetIndex(QStringLiteral("RGrpP22ZB"), 2, TChangeSource::User);
  // Still Started: the mismatch only shows once the device has answered the identity items, so the
  // refusal comes later as a message.
  QCOMPARE(rig.Engine->Write(rig.Burner, false, TComposerPolicy{}, rig.Prepare()), TWriteStart::Started);
  QVERIFY(rig.WaitIdle(rig.Burner));
  QTest::qWait(100);
  QVERIFY(prompts.AllAnswered());
  QCOMPARE(rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, 0, 256), before);
  for (const QString& item : rig.Wire()) QVERIFY2(item.startsWith(QLatin1Char('C')), qPrintable(item));
  QCOMPARE(rig.Sim->Eeprom()->ClosingItems(), 0);
  // The form already shows index 2, but the device image keeps the 50 that was read, since nothing
  // was written.
  QCOMPARE(*rig.Images.DeviceImage.At(rig.Ee("EEA_CONST_ANF") + 1), quint8(50));
}

void TestEepromWrite::staleChecksum_data() {
  QTest::addColumn<int>("stale");
  QTest::addColumn<bool>("message");
  QTest::newRow("once: the second closing item takes") << 1 << false;
  QTest::newRow("twice: not confirmed") << 2 << true;
}

// A checksum that does not match after the closing item gets one more closing item and one more
// check. With stale = 1 the second check passes and the job succeeds; with stale = 2 it fails as
// well, the message appears and there is no third try. Both rows therefore count two closing items
// and two D96.
void TestEepromWrite::staleChecksum() {
  QFETCH(int, stale);
  QFETCH(bool, message);
  TEepromRig rig;
  QVERIFY(rig.Start());
  QVERIFY(rig.Engine->Read(rig.Burner));
  QVERIFY(rig.WaitIdle(rig.Burner));
  QVERIFY(rig.Sim->InjectFault(QStringLiteral("stalecrc:%1").arg(stale)));
  rig.Sim->ClearRadi2Items();
  ScriptedPrompts& prompts = rig.Prompts;
  if (message) prompts.ExpectMessage(QStringLiteral("Write not confirmed!"));
  // This choice lies at EEA_CONST_ANF + 1, in block 0, so the check asks for D96 and not for the
  // D97 of block 1.
  rig.Form.SetIndex(QStringLiteral("RGrpP22ZB"), 2, TChangeSource::User);
  QSignalSpy ended(rig.Engine.get(), &TEepromJobEngine::JobEnded);
  QCOMPARE(rig.Engine->Write(rig.Burner, false, TComposerPolicy{}, rig.Prepare()), TWriteStart::Started);
  QVERIFY(QTest::qWaitFor([&] { return ended.size() >= 2 && !rig.Engine->Busy(rig.Burner); }, TEepromRig::JobWaitMs));
  QVERIFY(prompts.AllAnswered());
  QCOMPARE(rig.Sim->Eeprom()->ClosingItems(), 2);
  const QStringList wire = rig.Wire();
  QCOMPARE(wire.count(QStringLiteral("D96")), 2);  // EE_CONST_CRC checked twice
  // The page is read again even when the write was not confirmed; the read runs up to EEAEPVCRC,
  // so that address comes last.
  QCOMPARE(wire.last(), QStringLiteral("R%1").arg(rig.Ee("EEAEPVCRC")));  // and the page read again
  QCOMPARE(ended.at(0).at(2).toBool(), !message);
}

// A wrong checksum in the device is reported but does not make the read fail: all bytes arrived,
// so the block counts as valid.
void TestEepromWrite::badBlockReportsCrcError() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  QVERIFY(rig.Sim->InjectFault(QStringLiteral("badblock=EEAEPVANF")));
  ScriptedPrompts& prompts = rig.Prompts;
  prompts.ExpectMessage(QStringLiteral("CRC-Error!"));
  QVERIFY(rig.Engine->Read(rig.Burner));
  QVERIFY(rig.WaitIdle(rig.Burner));
  QVERIFY(prompts.AllAnswered());
  QVERIFY(rig.Images.IsBlockValid(1));  // read whole: still writable
}

void TestEepromWrite::writeBeforeReadReadsFirst() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  // A parameter set as a file brings it, before the page was ever read: the
  // device's own values but P04.
  TEepromImage file;
  const QByteArray device = rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, 0, 256);
  // QByteArray holds char, which may be signed; the cast keeps bytes above 127 as they are.
  for (int a = 0; a < device.size(); ++a) file.Set(a, quint8(device.at(a)));
  rig.Bindings.ShowAll(file, rig.Form, TChangeSource::File);
  rig.Form.SetText(QStringLiteral("EGrpFlParasZB/0"), QStringLiteral("6.0"));
  // Showing the file fills the form only. The device image is still zero, so a comparison against
  // it would be against values the device does not have.
  QCOMPARE(*rig.Images.DeviceImage.At(rig.Ee("EEA_CONST_ANF") + 1), quint8(0));
  QSignalSpy ended(rig.Engine.get(), &TEepromJobEngine::JobEnded);
  QCOMPARE(rig.Engine->Write(rig.Burner, false, TComposerPolicy{}, rig.Prepare()), TWriteStart::Started);
  QVERIFY(QTest::qWaitFor([&] { return ended.size() >= 2 && !rig.Engine->Busy(rig.Burner); }, TEepromRig::JobWaitMs));
  // The read that comes before the write reports no end of its own here; the first end is already
  // the verification's.
  QCOMPARE(ended.at(0).at(1).value<TEepromJob>(), TEepromJob::Verify);
  SimEepromDevice* dev = rig.Sim->Eeprom();
  // The form was only partly set: every other byte keeps what the device had, and both seals are right.
  QCOMPARE(rig.Sim->Radi2Memory().Read('R', rig.Ee("EEAEPVANF") + 2), 60);
  QCOMPARE(dev->StoredChecksum(0), dev->ComputedChecksum(0));
  QCOMPARE(dev->StoredChecksum(1), dev->ComputedChecksum(1));
  QCOMPARE(rig.Sim->Radi2Memory().Read('R', rig.Ee("EEA_CONST_ANF") + 1), 50);
}

// Closing must cancel a read that was accepted but is still waiting out its delay, and must refuse
// later ones.
void TestEepromWrite::closedEngineSendsNothing() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  TEepromJobEngine::ReadDelayMs = 200;
  QVERIFY(rig.Engine->Read(rig.Burner));
  // Runs before control returns to the event loop, so the 200 ms delay cannot have passed yet.
  rig.Engine->Close();
  QVERIFY(!rig.Engine->Busy(rig.Burner));
  // Twice the read delay: a timer left running would have fired by then.
  QTest::qWait(400);
  QVERIFY(rig.Wire().isEmpty());
  QVERIFY(!rig.Engine->Read(rig.Burner));
}

// A page whose bounds follow a choice: the span and blocks set before a job
// are what the job reads; refused while a job runs.
void TestEepromWrite::spanSetAnew() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  const int first = rig.Ee("EEAEPVANF"), crc = rig.Ee("EEAEPVCRC");
  QVERIFY(rig.Engine->SetSpan(rig.Burner, first, crc, {1}));
  // Bounds in reverse order and a block number that does not exist are refused. Neither call may
  // disturb the span set before, which the item count and first address below confirm.
  QVERIFY(!rig.Engine->SetSpan(rig.Burner, crc, first, {1}));
  QVERIFY(!rig.Engine->SetSpan(rig.Burner, first, crc, {7}));
  QVERIFY(rig.Engine->Read(rig.Burner));
  // The bounds are in order here; it is the running read that makes the call fail.
  QVERIFY(!rig.Engine->SetSpan(rig.Burner, 0, 3, {}));
  QVERIFY(rig.WaitIdle(rig.Burner));
  const QStringList wire = rig.Wire();
  QCOMPARE(wire.size(), crc - first + 1);
  QCOMPARE(wire.first(), QStringLiteral("R%1").arg(first));
  QVERIFY(rig.Images.IsBlockValid(1));
  QVERIFY(!rig.Images.IsBlockValid(0));  // no longer on the page: untouched
}

// Items of any letters go out as they are, without identity items; each
// answer is reported and the images stay as they were.
void TestEepromWrite::itemsJobReportsEachAnswer() {
  TEepromRig rig;
  QVERIFY(rig.Start());
  const quint16 p04 = quint16(rig.Ee("EEAEPVANF") + 2);
  const quint16 inputs = quint16(*rig.Symbols.RamAddress(QStringLiteral("Inputs")));
  QSignalSpy values(rig.Engine.get(), &TEepromJobEngine::ValueAnswered);
  QSignalSpy ended(rig.Engine.get(), &TEepromJobEngine::JobEnded);
  // An empty list starts no job, so no end is reported for it and the count of one below still
  // holds.
  QVERIFY(!rig.Engine->Items(rig.Burner, {}));
  QVERIFY(rig.Engine->Items(rig.Burner, {{'W', p04, 61, false}, {'D', inputs, 0, false}}));
  QVERIFY(rig.WaitIdle(rig.Burner));
  QCOMPARE(rig.Wire(), QStringList({QStringLiteral("W%1=61").arg(p04), QStringLiteral("D%1").arg(inputs)}));
  QCOMPARE(values.size(), 2);
  QCOMPARE(values.at(0).at(1).value<char>(), 'W');
  QCOMPARE(values.at(0).at(3).value<quint8>(), quint8(61));
  QCOMPARE(values.at(1).at(3).value<quint8>(), quint8(5));
  QCOMPARE(ended.size(), 1);
  QCOMPARE(ended.at(0).at(1).value<TEepromJob>(), TEepromJob::Items);
  QVERIFY(ended.at(0).at(2).toBool());
  QCOMPARE(rig.Sim->Radi2Memory().Read('R', p04), 61);
  // The device now holds 61 at this address, but the image keeps its initial zero: an items job
  // does not update it, and the page was never read.
  QCOMPARE(*rig.Images.DeviceImage.At(p04), quint8(0));

  // A write item the device leaves unanswered fails the job.
  QVERIFY(rig.Sim->InjectFault(QStringLiteral("refuse:1")));
  rig.Prompts.ExpectMessage(QStringLiteral("Error during data transfer!"));
  QVERIFY(rig.Engine->Items(rig.Burner, {{'W', p04, 62, false}}));
  QVERIFY(rig.WaitIdle(rig.Burner));
  QVERIFY(rig.Prompts.AllAnswered());
  QVERIFY(!ended.last().at(2).toBool());
  rig.Sim->ClearFaults();
}

// A block without a RAM checksum: its write ends when the echo is in, no
// checksum is asked for.
void TestEepromWrite::blockWithoutRamChecksumIsNotVerified() {
  // Builds an engine of its own beside the rig's, with a single block that names no RAM checksum.
  TEepromRig rig;
  QVERIFY(rig.Start());
  TBlockSpec service;
  service.Name = QStringLiteral("service");
  service.First = QStringLiteral("EEAEPVANF");
  service.Crc = QStringLiteral("EEAEPVCRC");
  // Turns the symbol names into FirstAddr and CrcAddr, which the page and the edit below rely on,
  // so it has to come before both.
  QVERIFY(service.Resolve(rig.Symbols));
  const QList<TBlockSpec> blocks{service};
  TEepromImagePair images;
  // These images know one block, so index 0 here is the block that the simulator counts as 1.
  images.SetBlockCount(1);
  TEepromJobEngine engine(images, blocks);
  engine.SetExpectedIdent(QString::fromLatin1(TEepromRig::Ident));
  engine.SetLink(rig.Symbols.Device()->BusAddr);
  const int page = engine.AddPage({QStringLiteral("service"), service.FirstAddr, service.CrcAddr, service.FirstAddr,
                                   service.CrcAddr, {0}, {}});
  QVERIFY(engine.Read(page));
  QVERIFY(QTest::qWaitFor([&] { return !engine.Busy(page); }, TEepromRig::JobWaitMs));
  rig.Sim->ClearRadi2Items();
  const int p04 = service.FirstAddr + 2;
  QSignalSpy ended(&engine, &TEepromJobEngine::JobEnded);
  const auto prepare = [&] {
    // Stands in for the form: the value is set first and the block sealed after it, as a checksum
    // made earlier would cover the old byte.
    images.EditImage.Set(p04, 63);
    service.Seal(images.EditImage);
    return true;
  };
  QCOMPARE(engine.Write(page, false, TComposerPolicy{}, prepare), TWriteStart::Started);
  // The first end is the write's own. The list is checked for 'D' items from here on, while the
  // page may already be being read again.
  QVERIFY(QTest::qWaitFor([&] { return !ended.isEmpty(); }, TEepromRig::JobWaitMs));
  QVERIFY(ended.first().at(2).toBool());
  for (const QString& item : rig.Wire()) QVERIFY2(!item.startsWith(QLatin1Char('D')), qPrintable(item));
  QCOMPARE(rig.Sim->Radi2Memory().Read('R', p04), 63);
  QCOMPARE(rig.Sim->Eeprom()->StoredChecksum(1), rig.Sim->Eeprom()->ComputedChecksum(1));
  // Lets the read after the write finish before the local engine and its images are destroyed.
  QVERIFY(QTest::qWaitFor([&] { return !engine.Busy(page); }, TEepromRig::JobWaitMs));
}

QTEST_MAIN(TestEepromWrite)
#include "tst_eepromwrite.moc"
