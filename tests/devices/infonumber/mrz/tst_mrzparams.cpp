// The MRZ 700/710 manual-mode parameters as the program reads and writes them: the simulated coordinator
// scanned over a pseudo-terminal, the page read when first shown (through the variant check), P43 in the
// combo of the caption's model with its wiring picture, P34 in its radio group; a write through the
// protected sequence with the block CRC into 3153, its failures; a P43 the combo has no item for kept as read.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include "bus/chipcomservices.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/mrz/mrzfamily.h"
#include "devices/infonumber/mrz/mrzparams.h"
#include "devices/infonumber/mrz/mrzwindow.h"
#include "tests/devices/infonumber/mrz/mrzrig.h"

using namespace Qt::StringLiterals;
using namespace mrztest;

namespace {

constexpr quint16 kP43 = 3149;
constexpr quint16 kP34 = 3140;

const QByteArray VariantCheck = CComRead(QList<quint16>{mrz::VariantNumber});

QComboBox* Combo(TMrzWindow& w, const QString& name) { return qobject_cast<QComboBox*>(w.Form->Control(name)); }

// Small wiring pictures of our own, one per file name, told apart by their width.
void LayWiringPictures(const QString& dir) {
  int width = 20;
  for (const bool is700 : {true, false})
    for (int item = 0; item < (is700 ? 4 : 3); ++item) {
      QPixmap picture(width++, 10);
      picture.fill(Qt::darkBlue);
      QVERIFY(picture.save(QDir(dir).filePath(MrzWiringPicture(is700, item)), "JPG"));
    }
}

// The opened window's manual-parameter page shown and read.
bool ReadPage(TMrzWindow& w) {
  w.Form->Pages()->setCurrentIndex(ManualPage);
  return w.Idle() && !w.Form->Core().Running(infojob::Parameters);
}

}  // namespace

class TestMrzParams : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // P43 read into the combo of the caption's model by its table (none for a value without an item), the other
  // model's combo hidden and without an item; P34 in its radio group; the read asks the variant first.
  void readShowsTheModelsItem_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("p43");
    QTest::addColumn<int>("item");
    QTest::addRow("MRZ 700, 1") << u"mrz700"_s << 1 << 0;
    QTest::addRow("MRZ 700, 2") << u"mrz700"_s << 2 << 1;
    QTest::addRow("MRZ 700, 4") << u"mrz700"_s << 4 << 3;
    QTest::addRow("MRZ 700, 0") << u"mrz700"_s << 0 << -1;
    QTest::addRow("MRZ 710, 2") << u"mrz710"_s << 2 << -1;
    QTest::addRow("MRZ 710, 3") << u"mrz710"_s << 3 << 1;
    QTest::addRow("MRZ 710, 4") << u"mrz710"_s << 4 << 2;
  }
  void readShowsTheModelsItem() {
    QFETCH(QString, device);
    QFETCH(int, p43);
    QFETCH(int, item);
    TMrzWindow w(device, {{kP43, quint16(p43)}, {kP34, 1}});
    LayWiringPictures(w.Rig->WorkDirectory());
    QVERIFY(w.Ready());
    w.Rig->Sim()->ClearRequests();
    QVERIFY(ReadPage(w));
    const QList<QByteArray> requests = w.Requests();
    QCOMPARE(requests.value(0), VariantCheck);
    QCOMPARE(requests.value(1), CComRead(QList<quint16>{kP43, kP34}));
    const bool is700 = device == u"mrz700"_s;
    const QString shown = is700 ? u"CBBxHandbetrieb700"_s : u"CBBxHandbetrieb710"_s;
    const QString other = is700 ? u"CBBxHandbetrieb710"_s : u"CBBxHandbetrieb700"_s;
    QVERIFY(!Combo(w, shown)->isHidden());
    QVERIFY(Combo(w, other)->isHidden());
    QCOMPARE(Combo(w, shown)->currentIndex(), item);
    QCOMPARE(Combo(w, other)->currentIndex(), -1);
    QCOMPARE(qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpHandbetrieb"_s))->ItemIndex(), 1);
    // The wiring picture of the item, stretched into its box; none without an item.
    auto* image = qobject_cast<QLabel*>(w.Form->Control(u"ImageHB"_s));
    QVERIFY(image);
    QCOMPARE(!image->isHidden(), item >= 0);
    if (item >= 0) {
      QCOMPARE(image->property("picture").toString(), MrzWiringPicture(is700, item));
      QVERIFY(image->hasScaledContents());
    }
    QVERIFY(w.Rig->Prompts.AllAnswered());
  }

  // Item 3 on an MRZ 700 at level 10: the variant check, programming mode on, P43 = 4 alone, the block CRC by
  // [06][82][36][22], its check value into 3153, programming mode off; the device holds 4 and a matching cell,
  // the picture follows the item, and a new read selects it again.
  void writeItemThreeOnAnMrz700() {
    TMrzWindow w(u"mrz700"_s);
    LayWiringPictures(w.Rig->WorkDirectory());
    QVERIFY(w.Ready());
    QVERIFY(ReadPage(w));
    QCOMPARE(Combo(w, u"CBBxHandbetrieb700"_s)->currentIndex(), 0);
    w.Rig->Sim()->SetAccessLevel(10);
    Combo(w, u"CBBxHandbetrieb700"_s)->setCurrentIndex(3);
    QCOMPARE(w.Form->Control(u"ImageHB"_s)->property("picture").toString(), u"MM_700_HI_LOW_PURGE.jpg"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnWriteHBParas"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(w.Idle());
    QCOMPARE(w.Rig->Sim()->InfoValue(kP43), quint16(4));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, mrz::ParameterCell);
    QVERIFY(cells.first().Matches);
    const TCComInfoValue value[] = {{kP43, 4}};
    const TCComInfoValue cell[] = {{mrz::ParameterCell, cells.first().Value}};
    const QList<QByteArray> expected{VariantCheck,     Crc("0310FF"),    CComWrite(value),
                                     Crc("068236220000"), CComWrite(cell), Crc("031000")};
    QCOMPARE(w.Requests(), expected);

    Combo(w, u"CBBxHandbetrieb700"_s)->setCurrentIndex(-1);
    w.Click(u"BtnReadHBParas"_s);
    QVERIFY(w.Idle());
    QCOMPARE(Combo(w, u"CBBxHandbetrieb700"_s)->currentIndex(), 3);
  }

  // The write's failures at level 10, each with its message, programming mode off, the block never sealed and
  // no job pending: another model's device (nothing switched on, the job then blocked), a refused block-CRC
  // request (the value is on the device, unconfirmed).
  void writeFailures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("modeOn");
    QTest::addRow("MRZ 710 device under an MRZ 700 caption") << u"variant"_s << u"Different device! Scan,please"_s
                                                             << false;
    QTest::addRow("confirmation refused") << u"nak@06823622"_s << u"Error during data transfer!"_s << true;
  }
  void writeFailures() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    QFETCH(bool, modeOn);
    TMrzWindow w(u"mrz700"_s);
    QVERIFY(w.Ready());
    QVERIFY(ReadPage(w));
    w.Rig->Sim()->SetAccessLevel(10);
    if (fault == u"variant"_s)
      w.Rig->Sim()->SetInfoValue(mrz::VariantNumber, 10);
    else
      QVERIFY(w.Rig->Sim()->InjectFault(fault));
    w.Rig->Prompts.ExpectMessage(message);
    Combo(w, u"CBBxHandbetrieb700"_s)->setCurrentIndex(3);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Rig->Sim()->ClearRequests();
    w.Click(u"BtnWriteHBParas"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
    QVERIFY(w.Idle());
    const QList<QByteArray> all = w.Requests();
    QCOMPARE(all.value(0), VariantCheck);
    QCOMPARE(all.contains(Crc("0310FF")), modeOn);
    QCOMPARE(all.contains(Crc("031000")), modeOn);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
    QCOMPARE(w.Rig->Sim()->InfoValue(kP43), quint16(modeOn ? 4 : 1));
    QCOMPARE(w.Form->Core().Blocked(infojob::Parameters), fault == u"variant"_s);
  }

  // An MRZ 710 holding P43 = 2 (an item only the MRZ 700 has): the combo shows none, and a write of P34 leaves
  // P43 as the device holds it.
  void unlistedP43IsKept() {
    TMrzWindow w(u"mrz710"_s, {{kP43, 2}});
    QVERIFY(w.Ready());
    QVERIFY(ReadPage(w));
    QCOMPARE(Combo(w, u"CBBxHandbetrieb710"_s)->currentIndex(), -1);
    w.Rig->Sim()->SetAccessLevel(10);
    qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpHandbetrieb"_s))->SetItemIndex(1);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    w.Click(u"BtnWriteHBParas"_s);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(w.Idle());
    QCOMPARE(w.Rig->Sim()->InfoValue(kP34), quint16(1));
    QCOMPARE(w.Rig->Sim()->InfoValue(kP43), quint16(2));
  }

  // Firmware 0: the page's buttons stay disabled and showing the page sends nothing.
  void firmwareZeroReadsNothing() {
    TMrzWindow w(u"mrz700"_s, {}, 0);
    QVERIFY(w.Ready());
    QCOMPARE(w.Form->FirmwareGen, 0);
    QVERIFY(!w.Form->Control(u"BtnReadHBParas"_s)->isEnabled());
    QVERIFY(!w.Form->Control(u"BtnWriteHBParas"_s)->isEnabled());
    w.Rig->Sim()->ClearRequests();
    w.Form->Pages()->setCurrentIndex(ManualPage);
    QTest::qWait(300);
    QVERIFY(w.Requests().isEmpty());
  }
};

QTEST_MAIN(TestMrzParams)
#include "tst_mrzparams.moc"
