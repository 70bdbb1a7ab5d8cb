// The VTK 5xx window's protected writes end to end against the simulated VTK 560: the test bench at the
// production level, the HW write that builds the caption again, a write with nothing changed that asks
// first, the caption's variant check and its warning, a device that is no longer the one read, the mode
// query and the Com-Access question, the refusals and answers of the block CRC service, and two pending
// writes sharing one gate. Every failure ends with its message, programming mode off and nothing
// half-written.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>

#include "bus/busprot.h"
#include "bus/chipcomcrc.h"
#include "bus/chipcomservices.h"
#include "core/prompt.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/processpage.h"
#include "tests/devices/infonumber/vtk5xx/vtk5xxrig.h"
#include "tests/shell/accessrig.h"

using namespace Qt::StringLiterals;
using namespace vtk5xxtest;

namespace {

// The window opened, its chain ended, a page read by its button.
struct TWriteWindow : TVtk5xxWindow {
  using TVtk5xxWindow::TVtk5xxWindow;
  QPushButton* Button(const QString& name) const { return qobject_cast<QPushButton*>(Form->Control(name)); }
  // The row of the number in the group (its label ends "(n)" or starts "n;"); -1 when it has none.
  int RowOf(const QString& group, int number) const {
    const QStringList labels = Labels(group);
    for (int i = 0; i < labels.size(); ++i)
      if (labels[i].endsWith(u"(%1)"_s.arg(number)) || labels[i].startsWith(u"%1;"_s.arg(number))) return i;
    return -1;
  }
  bool ReadPage(const QString& button, const QString& group, int row) {
    QPushButton* b = Button(button);
    if (!b || !Group(group)) return false;
    Group(group)->SetEditText(row, u" "_s);
    b->click();
    return QTest::qWaitFor([&] { return !Row(group, row).isEmpty() && !Form->Core().AnyJobActive(); }, WaitMs);
  }
  // Clicks the write button and waits for the sequence's end; its result.
  bool Write(const QString& button, QSignalSpy& finished, int ends = 1) {
    if (QPushButton* b = Button(button)) b->click();
    return QTest::qWaitFor([&] { return finished.size() >= ends; }, WaitMs) &&
           QTest::qWaitFor([&] { return !Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0; }, WaitMs);
  }
  // The parameter page read and its first row (3110) changed to value.
  bool ChangeParameter(int value) {
    if (!ReadPage(u"BtnParasRead"_s, u"EGrpParas"_s, 0)) return false;
    Group(u"EGrpParas"_s)->SetEditText(0, QString::number(value));
    return true;
  }
};

}  // namespace

class TestVtk5xxWrites : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpInfoWindowTests(); }

  // A page write at the device's level: its values, the block CRC into the block's cell, the copy to the KLS
  // module for the HW block only, programming mode off; the HW write builds the caption again from what it
  // wrote.
  void pageWrites_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("caption");
    QTest::addRow("test bench at 100") << u"BtnPruefRead"_s << u"BtnPruefWrite"_s << u"EgrpPruefParas"_s << 3880
                                       << 99 << 100 << 5 << 3885 << false << u"VTK 560  Fw03 Q C1 F1"_s;
    QTest::addRow("HW at 40, caption rebuilt") << u"BtnHWRead"_s << u"BtnHWWrite"_s << u"EGrpHWParas"_s << 3828
                                               << 2 << 40 << 1 << 3175 << true << u"VTK 560  Fw03 Q C1 F2"_s;
  }
  void pageWrites() {
    QFETCH(QString, read);
    QFETCH(QString, write);
    QFETCH(QString, group);
    QFETCH(int, number);
    QFETCH(int, value);
    QFETCH(int, level);
    QFETCH(int, block);
    QFETCH(int, cell);
    QFETCH(bool, copy);
    QFETCH(QString, caption);
    TWriteWindow w;
    QVERIFY(w.Ready());
    QVERIFY(QTest::qWaitFor([&] { return w.Form->Caption() == u"VTK 560  Fw03 Q C1 F1"_s; }, WaitMs));
    const int row = w.RowOf(group, number);
    QVERIFY(row >= 0);
    QVERIFY(w.ReadPage(read, group, row));
    w.Rig->Sim()->SetAccessLevel(level);
    w.Group(group)->SetEditText(row, QString::number(value));
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(w.Write(write, finished));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(w.Rig->Sim()->InfoValue(quint16(number)), quint16(value));
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, quint16(cell));
    QVERIFY(cells.first().Matches);
    QList<quint16> codes;
    for (const SimBlockService& b : w.Rig->Sim()->BlockServices())
      if (b.Block == block && (codes.isEmpty() || codes.last() != b.Code)) codes << b.Code;
    QCOMPARE(codes, (copy ? QList<quint16>{0x8014, 0x8006} : QList<quint16>{0x8014}));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QCOMPARE(w.Requests().count(Crc(QByteArray::fromHex("031000"))), 1);
    QCOMPARE(w.Form->Caption(), caption);
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // A write button clicked with every row as read: "No data changed. Transfer all data?". No sends nothing
  // and never switches programming mode on; Yes writes every row of the page and confirms its block.
  void unchangedWrite_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("yes");
    QTest::addRow("HW, No") << u"BtnHWRead"_s << u"BtnHWWrite"_s << u"EGrpHWParas"_s << 40 << 3175 << false;
    QTest::addRow("HW, Yes") << u"BtnHWRead"_s << u"BtnHWWrite"_s << u"EGrpHWParas"_s << 40 << 3175 << true;
    QTest::addRow("parameters, No") << u"BtnParasRead"_s << u"BtnParasWrite"_s << u"EGrpParas"_s << 10 << 3153
                                    << false;
    QTest::addRow("test bench, Yes") << u"BtnPruefRead"_s << u"BtnPruefWrite"_s << u"EgrpPruefParas"_s << 100
                                     << 3885 << true;
  }
  void unchangedWrite() {
    QFETCH(QString, read);
    QFETCH(QString, write);
    QFETCH(QString, group);
    QFETCH(int, level);
    QFETCH(int, cell);
    QFETCH(bool, yes);
    TWriteWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.ReadPage(read, group, 0));
    w.Rig->Sim()->SetAccessLevel(level);
    const int rows = w.Group(group)->RowCount();
    const qsizetype before = w.Requests().size();
    w.Rig->Prompts.ExpectMessage(u"No data changed. Transfer all data?"_s, yes ? PbYes : PbNo);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    if (yes) {
      QVERIFY(w.Write(write, finished));
      QCOMPARE(finished.first().first().toBool(), true);
    } else {
      w.Button(write)->click();
      QTest::qWait(QuietMs);
      QVERIFY(finished.isEmpty());
    }
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->Prompts.Shown().size(), 1);
    const QList<QByteArray> sent = w.Requests().mid(before);
    QCOMPARE(sent.contains(CComProgMode(true)), yes);
    QSet<quint16> written;
    for (const SimInfoWrite& iw : w.Rig->Sim()->InfoWrites()) written.insert(iw.Number);
    if (!yes) QVERIFY(written.isEmpty());
    // Yes: every row's number went out (a row's label names it as "(n)" or "n;").
    static const QRegularExpression number(u"\\((\\d+)\\)$|^(\\d+);"_s);
    for (int i = 0; yes && i < rows; ++i) {
      const QRegularExpressionMatch m = number.match(w.Labels(group).at(i));
      QVERIFY2(m.hasMatch(), qPrintable(w.Labels(group).at(i)));
      const quint16 n = quint16((m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toUInt());
      QVERIFY2(written.contains(n), qPrintable(w.Labels(group).at(i)));
    }
    QCOMPARE(w.Rig->Sim()->CheckCellWrites().size(), yes ? 1 : 0);
    if (yes) QCOMPARE(w.Rig->Sim()->CheckCellWrites().first().Number, quint16(cell));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  }

  // The caption from the HW values a HW write leaves: with "Ohne Check der Variante" unticked a type the
  // window ident names (or any type on an ident naming the 560) is taken silently, another warns
  // "Variante <> Firmware!" and still names the window; ticked the window keeps its caption and warns of
  // nothing.
  void variantCaption_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("noCheck");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("caption");  // its start; empty: the caption stays as it was
    QTest::addRow("570 on a 560 ident") << u"vtk560"_s << 570 << false << false << u"VTK 570  Fw03 Q C1 F1"_s;
    QTest::addRow("WZE, 565 not in its ident, unchecked") << u"wze001"_s << 565 << false << true
                                                          << u"VTK 565  Fw03 Q C1 F1"_s;
    QTest::addRow("WZE, 565 not in its ident, checked") << u"wze001"_s << 565 << true << false << QString();
    QTest::addRow("VTK 560, 580 checked") << u"vtk560"_s << 580 << true << false << QString();
  }
  void variantCaption() {
    QFETCH(QString, device);
    QFETCH(int, type);
    QFETCH(bool, noCheck);
    QFETCH(bool, warned);
    QFETCH(QString, caption);
    TWriteWindow w(device);
    QVERIFY(w.Ready());
    auto* box = qobject_cast<QCheckBox*>(w.Form->Control(u"ChkBxNoVarCheck"_s));
    QVERIFY(box);
    const int row = w.RowOf(u"EGrpHWParas"_s, 3167);
    QVERIFY(row >= 0);
    QVERIFY(w.ReadPage(u"BtnHWRead"_s, u"EGrpHWParas"_s, row));
    box->setChecked(noCheck);
    const QString before = w.Form->Caption();
    w.Rig->Sim()->SetAccessLevel(40);
    w.Group(u"EGrpHWParas"_s)->SetEditText(row, QString::number(type));
    if (warned) w.Rig->Prompts.ExpectMessage(u"Variante <> Firmware!"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(w.Write(u"BtnHWWrite"_s, finished));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(w.Rig->Sim()->InfoValue(3167), quint16(type));
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->Prompts.Shown().size(), warned ? 1 : 0);
    if (caption.isEmpty())
      QCOMPARE(w.Form->Caption(), before);
    else
      QVERIFY2(w.Form->Caption().startsWith(caption), qPrintable(w.Form->Caption()));
  }

  // The device answers another identity than the one read: "Different device! Scan,please", no mode query,
  // nothing switched on or written.
  void otherDeviceWritesNothing() {
    TWriteWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.ChangeParameter(7));
    w.Rig->Sim()->SetAccessLevel(10);
    w.Rig->Sim()->SetInfoValue(3828, 2);
    w.Rig->Prompts.ExpectMessage(u"Different device! Scan,please"_s);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(w.Write(u"BtnParasWrite"_s, finished));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QVERIFY(!w.Requests().contains(CComGetMode()));
    QVERIFY(!w.Requests().contains(CComProgMode(true)));
    QVERIFY(w.Rig->Sim()->InfoWrites().isEmpty());
    QCOMPARE(w.Rig->Sim()->InfoValue(3110), quint16(5));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  }

  // The mode query: programming mode already on with the level the parameters need goes straight to the
  // writes; off with the level switches it on first; too low a level opens the access dialog, and the grant
  // asks the mode again.
  void modeQuery_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("switchedOn");
    QTest::addRow("off, level 10") << false << 10 << 0 << 1;
    QTest::addRow("on, level 10") << true << 10 << 0 << 0;
    QTest::addRow("off, level 0") << false << 0 << 1 << 1;
    QTest::addRow("on, level 0") << true << 0 << 1 << 0;
  }
  void modeQuery() {
    QFETCH(bool, on);
    QFETCH(int, level);
    QFETCH(int, dialogs);
    QFETCH(int, switchedOn);
    TWriteWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.ChangeParameter(8));
    w.Rig->Sim()->SetAccessLevel(level);
    w.Rig->Sim()->SetProgrammingMode(on);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, u"1234"_s, 0, false}, seen));
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(w.Write(u"BtnParasWrite"_s, finished, dialogs + 1));
    QCOMPARE(finished.last().first().toBool(), true);
    QCOMPARE(seen.Dialogs, dialogs);
    // The dialog asks the level once more; the grant asks the mode again.
    QCOMPARE(w.Requests().count(CComGetMode()), 1 + 2 * dialogs);
    QCOMPARE(w.Requests().count(CComProgMode(true)), switchedOn);
    QCOMPARE(w.Rig->Sim()->InfoValue(3110), quint16(8));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Prompts.Shown().isEmpty());
  }

  // The Com-Access byte of the last image over the serial link: free or held by this kind of link goes on;
  // any other holder asks, OK goes on, Cancel names the holder (without "!" or a hint) and writes nothing.
  void comAccess_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("answer");  // -1: no question
    QTest::addColumn<QString>("text");
    QTest::addRow("free") << 0x00 << -1 << QString();
    QTest::addRow("optical PC") << 0x81 << -1 << QString();
    QTest::addRow("network PC, OK") << 0x82 << int(PbOk) << QString();
    QTest::addRow("network PC, Cancel") << 0x82 << int(PbCancel) << u"Write-Access activated from PC-Web"_s;
    QTest::addRow("operator unit, OK") << 0x83 << int(PbOk) << QString();
    QTest::addRow("operator unit, Cancel") << 0x83 << int(PbCancel) << u"Write-Access activated from DPN"_s;
    QTest::addRow("manual operation, Cancel") << 0x53 << int(PbCancel)
                                              << u"Device in manual operation mode from DPN"_s;
  }
  void comAccess() {
    QFETCH(int, byte);
    QFETCH(int, answer);
    QFETCH(QString, text);
    TWriteWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.ChangeParameter(9));
    w.Rig->Sim()->SetAccessLevel(10);
    // The byte comes with the device's process images, which go on while other pages show.
    w.Rig->Sim()->SetComAccess(quint8(byte));
    QTRY_COMPARE_WITH_TIMEOUT(w.Form->Core().ComAccess, byte, WaitMs);
    if (answer >= 0) w.Rig->Prompts.ExpectMessage(u"COM-Access belegt! Trotzdem weitermachen?"_s, answer);
    if (!text.isEmpty()) w.Rig->Prompts.ExpectMessage(text);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(w.Write(u"BtnParasWrite"_s, finished));
    const bool ok = text.isEmpty();
    QCOMPARE(finished.first().first().toBool(), ok);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Rig->Prompts.Shown().size(), (answer >= 0 ? 1 : 0) + (ok ? 0 : 1));
    QCOMPARE(w.Requests().contains(CComGetMode()), ok);
    QCOMPARE(w.Rig->Sim()->InfoValue(3110), quint16(ok ? 9 : 5));
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  }

  // The block CRC service: four refusals in a row are asked again, the fifth gives up; a state the device
  // should not report ends the write. Each failure: its message, programming mode off once, the block left
  // unconfirmed (its cell unwritten); a read afterwards sends no access telegram and shows what the device
  // took.
  void crcService_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");  // -1: the device's own
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("asked");
    QTest::addRow("refused 4 times") << u"nak:4@0684801403"_s << -1 << QString() << 5;
    QTest::addRow("refused 5 times") << u"nak:5@0684801403"_s << -1 << u"Error during data transfer!"_s << 5;
    QTest::addRow("state 2") << QString() << 2 << u"Invalid Slaveanswer on Request 06 84 80 14 03 00"_s << 1;
  }
  void crcService() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, asked);
    TWriteWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.ChangeParameter(6));
    w.Rig->Sim()->SetAccessLevel(10);
    if (!fault.isEmpty()) QVERIFY(w.Rig->Sim()->InjectFault(fault));
    if (status >= 0) w.Rig->Sim()->SetBlockServiceStatus(status);
    const bool ok = message.isEmpty();
    if (!ok) w.Rig->Prompts.ExpectMessage(message);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(w.Write(u"BtnParasWrite"_s, finished));
    QCOMPARE(finished.first().first().toBool(), ok);
    QVERIFY(w.Rig->Prompts.AllAnswered());
    QCOMPARE(w.Requests().count(CComBlockService(0x8014, 3, false)), asked);
    QCOMPARE(w.Rig->Sim()->CheckCellWrites().size(), ok ? 1 : 0);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Rig->Sim()->ProgrammingMode(), WaitMs);
    QCOMPARE(w.Requests().count(CComProgMode(false)), 1);
    w.Rig->Sim()->SetBlockServiceStatus(-1);

    // The read after it: the list only, no mode query or programming mode.
    const qsizetype before = w.Requests().size();
    QVERIFY(w.ReadPage(u"BtnParasRead"_s, u"EGrpParas"_s, 0));
    const QList<QByteArray> after = w.Requests().mid(before);
    for (const QByteArray& t : after) QVERIFY2(CComService(t) != 0x10 && CComService(t) != 0x11, t.toHex().constData());
    QCOMPARE(w.Row(u"EGrpParas"_s, 0), u"6"_s);
  }

  // The parameters and the HW pending together: one identity gate, one mode query, one programming mode on;
  // after its 500 ms pause the parameter write due 10 ms later, the HW write 20 ms; both blocks confirmed.
  void twoPendingWritesShareTheGate() {
    TWriteWindow w;
    QVERIFY(w.Ready());
    QVERIFY(w.ChangeParameter(4));
    const int row = w.RowOf(u"EGrpHWParas"_s, 3161);
    QVERIFY(row >= 0);
    QVERIFY(w.ReadPage(u"BtnHWRead"_s, u"EGrpHWParas"_s, row));
    w.Group(u"EGrpHWParas"_s)->SetEditText(row, u"9"_s);
    w.Rig->Sim()->SetAccessLevel(40);
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    const qsizetype before = w.Requests().size();
    w.Button(u"BtnParasWrite"_s)->click();
    QVERIFY(w.Write(u"BtnHWWrite"_s, finished));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    const QList<QByteArray> sent = w.Requests().mid(before);
    QCOMPARE(sent.count(CComGetMode()), 1);
    QCOMPARE(sent.count(CComProgMode(true)), 1);
    QCOMPARE(sent.count(Crc(QByteArray::fromHex("06520C5E0C5F"))), 1);
    const int para = w.Role(inforole::Parameter), hw = w.Role(inforole::HW);
    QHash<int, int> due;
    for (const TInfoStartRecord& s : w.Form->Core().StartLog())
      if ((s.Role == para || s.Role == hw) && CComService(s.Telegram) >= 0x61 && CComService(s.Telegram) <= 0x6F &&
          !due.contains(s.Role))
        due.insert(s.Role, s.DelayMs);
    QCOMPARE(due.value(para), 500 + 10);
    QCOMPARE(due.value(hw), 500 + 20);
    QCOMPARE(w.Rig->Sim()->InfoValue(3110), quint16(4));
    QCOMPARE(w.Rig->Sim()->InfoValue(3161), quint16(9));
    QCOMPARE(w.Rig->Sim()->CheckCellWrites().size(), 2);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  }

  // The flap interface (3810) switched on from the HW page at level 0: the access dialog raises the level to
  // 40 by the challenge, then the identity, the mode query, programming mode on, the value, the block CRC of
  // block 1 into 3175, its copy, programming mode off. The next flap read offers "Klappe justieren".
  void flapInterfaceFromLevel0() {
    TWriteWindow w;
    QVERIFY(w.Ready());
    auto* function = qobject_cast<RadioGroup*>(w.Form->Control(u"RGrpHBFunktion"_s));
    QVERIFY(function);
    const int flap = w.Role(vtk5xxrole::FlapQuery);
    // The flap read answered (it is asked again 5000 ms later): 3810 is 0, no flap adjustment.
    const auto answered = [&](int from) {
      const QList<TInfoStartRecord> starts = w.Starts(flap);
      for (int i = from; i < starts.size(); ++i)
        if (starts.at(i).DelayMs == 5000) return true;
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(answered(0), WaitMs);
    QVERIFY(!function->Button(1)->isEnabled());
    const int row = w.RowOf(u"EGrpHWParas"_s, 3810);
    QVERIFY(row >= 0);
    QVERIFY(w.ReadPage(u"BtnHWRead"_s, u"EGrpHWParas"_s, row));
    QCOMPARE(w.Row(u"EGrpHWParas"_s, row), u"0"_s);
    w.Rig->Sim()->SetAccessLevel(0);
    TAccessSeen seen;
    w.Rig->Access.SetAccessRunner(ScriptedAccessUser({4, QString(), 0, false}, seen));
    w.Rig->Prompts.ExpectMessage(u"OK"_s);
    w.Group(u"EGrpHWParas"_s)->SetEditText(row, u"1"_s);
    const qsizetype before = w.Requests().size();
    QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
    QVERIFY(w.Write(u"BtnHWWrite"_s, finished, 2));
    QCOMPARE(finished.last().first().toBool(), true);
    QCOMPARE(seen.Dialogs, 1);
    QCOMPARE(w.Rig->Sim()->AccessLevel(), 40);
    QCOMPARE(w.Rig->Sim()->InfoValue(3810), quint16(1));
    const QList<QByteArray> sent = w.Requests().mid(before);
    const qsizetype identity = sent.lastIndexOf(Crc(QByteArray::fromHex("06520C5E0C5F")));
    const qsizetype mode = sent.lastIndexOf(CComGetMode());
    const qsizetype on = sent.indexOf(CComProgMode(true));
    const qsizetype crc = sent.indexOf(CComBlockService(0x8014, 1, false));
    const qsizetype off = sent.indexOf(CComProgMode(false));
    QVERIFY(identity >= 0);
    QVERIFY2(identity < mode && mode < on && on < crc && crc < off,
             qPrintable(u"%1 %2 %3 %4 %5"_s.arg(identity).arg(mode).arg(on).arg(crc).arg(off)));
    QList<quint16> codes;
    for (const SimBlockService& b : w.Rig->Sim()->BlockServices())
      if (b.Block == 1 && (codes.isEmpty() || codes.last() != b.Code)) codes << b.Code;
    QCOMPARE(codes, (QList<quint16>{0x8014, 0x8006}));
    const QList<SimCheckCellWrite> cells = w.Rig->Sim()->CheckCellWrites();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells.first().Number, quint16(3175));
    QVERIFY(cells.first().Matches);
    QVERIFY(!w.Rig->Sim()->ProgrammingMode());
    QVERIFY(w.Rig->Prompts.AllAnswered());

    w.Form->Pages()->setCurrentIndex(0);
    const int asked = int(w.Starts(flap).size());
    QTRY_VERIFY_WITH_TIMEOUT(answered(asked), WaitMs);
    QVERIFY(w.Form->Process().FlapAvailable);
    QVERIFY(function->Button(1)->isEnabled());
  }
};

QTEST_MAIN(TestVtk5xxWrites)
#include "tst_vtk5xxwrites.moc"
