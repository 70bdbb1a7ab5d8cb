// Info-number view lists: value kinds, display kinds, limits, the id list and
// the read-by-id and write-by-id telegrams as the device sees them:
// read [2+2n][0x50+n]{id}, reply [1+2n]{value}, write [2+4n][0x60+n]{id, value}.
// The controls are never shown.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QTest>
#include <limits>

#include "core/viewlistccom.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/xchgbyte.h"
#include "tests/support/scriptedprompts.h"

namespace {

// The telegram as the protocol sends it: with one checksum byte at the end
// (its value does not matter to the list).
QByteArray Sent(const QByteArray& telegram) { return telegram + char(0x5A); }

// The ids of a read-by-id telegram without checksum.
QList<int> ReadIds(const QByteArray& t) {
  QList<int> ids;
  for (int k = 2; k + 1 < t.size(); k += 2) ids.append(quint8(t[k]) << 8 | quint8(t[k + 1]));
  return ids;
}

// A device answering a read-by-id request from values (absent ids answer 0x8000).
QByteArray DeviceReply(const QByteArray& request, const QMap<int, int>& values) {
  const QList<int> ids = ReadIds(request.chopped(1));
  QByteArray r;
  r.append(char(1 + 2 * ids.size()));
  for (int id : ids) {
    const int v = values.value(id, 0x8000);
    r.append(char(v >> 8));
    r.append(char(v & 0xFF));
  }
  return r + char(0xA5);
}

// A buffer holding request and reply as the protocol leaves them.
std::unique_ptr<TXChgBytes_CCom> Answered(const QByteArray& telegram, const QByteArray& reply) {
  auto b = std::make_unique<TXChgBytes_CCom>();
  b->InitRaw(nullptr);
  b->Request = Sent(telegram);
  b->Reply = reply;
  return b;
}

// A list of n distinct ids 100, 101, ... with one item each and its id list.
void FillIds(TViewListCCom& list, int n) {
  for (int k = 0; k < n; ++k) list.Add({.InfoNr = 100 + k, .ValueKind = cvUInt});
  list.BuildIdList();
}

}  // namespace

class TestViewListCCom : public QObject {
  Q_OBJECT
 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // ---- value kinds -----------------------------------------------------------

  void rawToValue_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("raw");
    QTest::addColumn<double>("value");

    QTest::newRow("UChar low byte") << int(cvUChar) << 1.0 << 0.0 << 0x12FF << 255.0;
    QTest::newRow("UChar scaled") << int(cvUChar) << 0.5 << 10.0 << 0x00FF << 137.5;
    QTest::newRow("SChar negative") << int(cvSChar) << 2.0 << 1.0 << 0x00FF << -1.0;
    QTest::newRow("UInt") << int(cvUInt) << 0.1 << 0.0 << 0x1234 << 466.0;
    QTest::newRow("SInt negative") << int(cvSInt) << 1.0 << 0.0 << 0xFFFB << -5.0;
    QTest::newRow("Bit0 ignores scaling") << int(cvBit0) << 10.0 << 3.0 << 0x0003 << 1.0;
    QTest::newRow("Word") << int(cvWord) << 1.0 << -100.0 << 0xFFFF << 65435.0;
    QTest::newRow("low byte") << int(cvLowByte) << 1.0 << 0.0 << 0x1234 << double(0x34);
    QTest::newRow("high byte") << int(cvHighByte) << 1.0 << 0.0 << 0x1234 << double(0x12);
    QTest::newRow("date has no number") << int(cvDateDot) << 1.0 << 0.0 << 0x0C05 << 0.0;
    QTest::newRow("unknown kind 4") << 4 << 1.0 << 0.0 << 0x0010 << 0.0;
    QTest::newRow("unknown kind 15") << 15 << 1.0 << 0.0 << 0x0010 << 0.0;
    // "No value" is never scaled, whatever the kind.
    QTest::newRow("no value, scaled kind") << int(cvUChar) << 0.1 << 0.0 << 0x8000 << 32768.0;
    QTest::newRow("no value, signed kind") << int(cvSInt) << 1.0 << 5.0 << 0x8000 << 32768.0;
    QTest::newRow("no value, high byte") << int(cvHighByte) << 2.0 << 0.0 << 0x8000 << 32768.0;
  }

  void rawToValue() {
    QFETCH(int, kind);
    QFETCH(double, factor);
    QFETCH(double, offset);
    QFETCH(int, raw);
    TViewItemCCom item({.InfoNr = 1, .ValueKind = quint8(kind), .Offset = offset, .Factor = factor});
    item.SetRaw(raw);
    QTEST(item.Value, "value");
    QCOMPARE(item.RawValue, raw);
  }

  void valueToRaw_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("raw");

    QTest::newRow("UInt scaled") << int(cvUInt) << 0.1 << 0.0 << 46.6 << 466;
    QTest::newRow("halves to even, down") << int(cvUInt) << 1.0 << 0.0 << 2.5 << 2;
    QTest::newRow("halves to even, up") << int(cvUInt) << 1.0 << 0.0 << 3.5 << 4;
    QTest::newRow("SChar two's complement") << int(cvSChar) << 1.0 << 0.0 << -5.0 << 0xFFFB;
    QTest::newRow("SInt two's complement") << int(cvSInt) << 1.0 << 0.0 << -5.0 << 0xFFFB;
    QTest::newRow("offset") << int(cvUChar) << 1.0 << -50.0 << 20.0 << 70;
    QTest::newRow("low 16 bits") << int(cvUInt) << 1.0 << 0.0 << 70000.0 << (70000 & 0xFFFF);
    QTest::newRow("Bit0") << int(cvBit0) << 5.0 << 1.0 << 3.0 << 1;
    QTest::newRow("low byte") << int(cvLowByte) << 1.0 << 0.0 << double(0x1234) << 0x34;
    QTest::newRow("high byte") << int(cvHighByte) << 1.0 << 0.0 << double(0x12) << 0x1200;
    QTest::newRow("high word is never written") << int(cvLongHigh) << 1.0 << 0.0 << 7.0 << 0;
    QTest::newRow("time is never written") << int(cvTime) << 1.0 << 0.0 << 9.05 << 0;
    QTest::newRow("no value stays") << int(cvUInt) << 0.1 << 3.0 << 32768.0 << 0x8000;
    QTest::newRow("no value, high byte") << int(cvHighByte) << 1.0 << 0.0 << 32768.0 << 0x8000;
    // Values beyond the integer range saturate instead of overflowing.
    QTest::newRow("huge saturates") << int(cvUInt) << 1.0 << 0.0 << 1e300 << 0xFFFF;
    QTest::newRow("huge negative saturates") << int(cvUInt) << 1.0 << 0.0 << -1e300 << 0;
    QTest::newRow("tiny factor saturates") << int(cvUInt) << 1e-300 << 0.0 << 5.0 << 0xFFFF;
  }

  void valueToRaw() {
    QFETCH(int, kind);
    QFETCH(double, factor);
    QFETCH(double, offset);
    TViewItemCCom item({.InfoNr = 1, .ValueKind = quint8(kind), .Offset = offset, .Factor = factor});
    QFETCH(double, value);
    item.Value = value;
    item.ValueToRaw();
    QTEST(item.RawValue, "raw");
  }

  void factorZeroKeepsOne() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("factor 0 unusable, 1 kept"));
    TViewItemCCom item({.InfoNr = 7, .ValueKind = cvUInt, .Factor = 0});
    QCOMPARE(item.Factor, 1.0);
    item.SetRaw(25);
    QCOMPARE(item.Value, 25.0);
    item.Value = 30;
    item.ValueToRaw();
    QCOMPARE(item.RawValue, 30);
  }

  // ---- display kinds: showing ---------------------------------------------

  void showNumbers_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("substitute");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QString>("text");

    QTest::newRow("edit") << "C" << int(ckEdit) << 6 << 1 << 0.1 << 255 << "#" << 0.0 << "25.5";
    QTest::newRow("edit, user's separator")
        << "de_DE" << int(ckEdit) << 6 << 1 << 0.1 << 255 << "#" << 0.0 << "25,5";
    // An edit shows at least four digits; a label exactly its precision.
    QTest::newRow("edit, at least 4 digits")
        << "C" << int(ckEdit) << 2 << 0 << 1.0 << 1234 << "#" << 0.0 << "1234";
    QTest::newRow("label, its precision")
        << "C" << int(ckText) << 2 << 0 << 1.0 << 1234 << "#" << 0.0 << "1.2E3";
    QTest::newRow("edit, substitute at threshold")
        << "C" << int(ckEdit) << 6 << 0 << 1.0 << 0 << "Off" << 0.0 << "Off";
    QTest::newRow("edit, above threshold") << "C" << int(ckEdit) << 6 << 0 << 1.0 << 1 << "Off" << 0.0 << "1";
    QTest::newRow("edit, no value as number")
        << "C" << int(ckEdit) << 6 << 0 << 0.1 << 0x8000 << "#" << 0.0 << "32768";
  }

  void showNumbers() {
    QFETCH(QString, locale);
    QFETCH(int, display);
    QFETCH(int, precision);
    QFETCH(int, decimals);
    QFETCH(double, factor);
    QFETCH(int, raw);
    QLocale::setDefault(QLocale(locale));
    QLineEdit edit;
    QLabel label;
    QWidget* control = display == ckText ? static_cast<QWidget*>(&label) : &edit;
    TViewItemCCom item({.InfoNr = 1,
                        .ValueKind = cvUInt,
                        .Factor = factor,
                        .Control = control,
                        .DisplayKind = quint8(display),
                        .Precision = precision,
                        .Decimals = decimals});
    QFETCH(QString, substitute);
    QFETCH(double, threshold);
    item.SubstituteText = substitute;
    item.Threshold = threshold;
    item.ShowValue(raw);
    QTEST(display == ckText ? label.text() : edit.text(), "text");
  }

  void byteDigitTexts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("date with dot") << int(cvDateDot) << int(ckEdit) << 0x0C05 << "05.12";
    QTest::newRow("date with slash") << int(cvDateSlash) << int(ckEdit) << 0x0C05 << "05/12";
    QTest::newRow("time") << int(cvTime) << int(ckEdit) << 0x0905 << "09:05";
    QTest::newRow("high byte digits") << int(cvHighByteDigits) << int(ckEdit) << 0x0905 << "09";
    QTest::newRow("three digits") << int(cvTime) << int(ckEdit) << 0xC80A << "200:10";
    QTest::newRow("only in an edit") << int(cvTime) << int(ckText) << 0x0905 << "unchanged";
  }

  void byteDigitTexts() {
    QFETCH(int, kind);
    QFETCH(int, display);
    QFETCH(int, raw);
    QLineEdit edit(QStringLiteral("unchanged"));
    TViewItemCCom item(
        {.InfoNr = 9, .ValueKind = quint8(kind), .Control = &edit, .DisplayKind = quint8(display)});
    item.ShowValue(raw);
    QTEST(edit.text(), "text");
  }

  void showIndexes_data() {
    QTest::addColumn<int>("display");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("index");

    QTest::newRow("radio truncates") << int(ckRadioGroup) << 2.9 << 2;
    QTest::newRow("radio beyond items") << int(ckRadioGroup) << 5.0 << -1;
    QTest::newRow("radio negative") << int(ckRadioGroup) << -1.0 << -1;
    QTest::newRow("combo rounds") << int(ckComboBox) << 1.6 << 2;
    QTest::newRow("combo beyond items") << int(ckComboBox) << 5.0 << -1;
    QTest::newRow("combo no value") << int(ckComboBox) << 32768.0 << -1;
    QTest::newRow("list rounds") << int(ckListBox) << 0.4 << 0;
    QTest::newRow("list negative") << int(ckListBox) << -3.0 << -1;
    QTest::newRow("unset: value 3 selects item 4") << int(ckComboUnset128) << 3.0 << 4;
    QTest::newRow("unset: value 0 selects item 1") << int(ckComboUnset128) << 0.0 << 1;
    QTest::newRow("unset: 128 selects item 0") << int(ckComboUnset128) << 128.0 << 0;
    QTest::newRow("unset: 200 selects item 0") << int(ckComboUnset255) << 200.0 << 0;
    QTest::newRow("unset: -1 selects item 0") << int(ckComboUnset255) << -1.0 << 0;
  }

  void showIndexes() {
    QFETCH(int, display);
    QFETCH(double, value);
    QWidget parent;
    const QStringList items = {"a", "b", "c", "d", "e"};
    auto* radio = new RadioGroup(QStringLiteral("r"), items, &parent);
    auto* combo = new QComboBox(&parent);
    auto* list = new QListWidget(&parent);
    QStringList many;
    for (int k = 0; k < 99; ++k) many << QString::number(k);
    combo->addItems(display == ckComboUnset128 || display == ckComboUnset255 ? many : items);
    list->addItems(items);
    QWidget* control = display == ckRadioGroup ? static_cast<QWidget*>(radio)
                       : display == ckListBox  ? static_cast<QWidget*>(list)
                                               : combo;
    radio->SetItemIndex(1);
    combo->setCurrentIndex(1);
    list->setCurrentRow(1);
    // Raw 1 with an offset, so that Value is exactly the row's value.
    TViewItemCCom item({.InfoNr = 1,
                        .ValueKind = cvUInt,
                        .Offset = value - 1,
                        .Control = control,
                        .DisplayKind = quint8(display)});
    item.ShowValue(value == 32768.0 ? 0x8000 : 1);
    QCOMPARE(item.Value, value);
    const int shown = display == ckRadioGroup ? radio->ItemIndex()
                      : display == ckListBox  ? (list->selectedItems().isEmpty() ? -1 : list->currentRow())
                                              : combo->currentIndex();
    QTEST(shown, "index");
  }

  void checkBoxes_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("1") << 1.0 << true;
    QTest::newRow("1.4 rounds to 1") << 1.4 << true;
    QTest::newRow("0.5 rounds to 0") << 0.5 << false;
    QTest::newRow("2") << 2.0 << false;
  }

  void checkBoxes() {
    QFETCH(double, value);
    QCheckBox box;
    TViewItemCCom item(
        {.InfoNr = 1, .ValueKind = cvUInt, .Offset = value, .Control = &box, .DisplayKind = 3});
    item.ShowValue(0);
    QTEST(box.isChecked(), "checked");
    item.ReadControl();
    QCOMPARE(item.Value, box.isChecked() ? 1.0 : 0.0);
  }

  // The substitute text of a combo box stands for the value at the threshold.
  void comboSubstitute() {
    QComboBox combo;
    combo.addItems({"0", "1", "2", "3", "off"});
    TViewItemCCom item({.InfoNr = 1, .ValueKind = cvUInt, .Control = &combo, .DisplayKind = ckComboBox});
    item.SubstituteText = QStringLiteral("4");
    item.Threshold = 255;
    item.MaxValue = 255;
    item.ShowValue(255);
    QCOMPARE(combo.currentIndex(), 4);
    item.ReadControl();
    QCOMPARE(item.Value, 255.0);
    combo.setCurrentIndex(2);
    QCOMPARE(item.ReadControl(), 2);
  }

  // ---- display kinds: reading back ----------------------------------------

  void readBack_data() {
    QTest::addColumn<int>("display");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("value");

    QTest::newRow("radio") << int(ckRadioGroup) << 2 << 2.0;
    QTest::newRow("radio none: no value") << int(ckRadioGroup) << -1 << 32768.0;
    QTest::newRow("combo none: no value") << int(ckComboBox) << -1 << 32768.0;
    QTest::newRow("list") << int(ckListBox) << 3 << 3.0;
    QTest::newRow("list none: no value") << int(ckListBox) << -1 << 32768.0;
    QTest::newRow("unset: item 0 gives 128") << int(ckComboUnset128) << 0 << 128.0;
    QTest::newRow("unset: item 4 gives 3") << int(ckComboUnset128) << 4 << 3.0;
    QTest::newRow("unset: item 97 gives 96") << int(ckComboUnset128) << 97 << 96.0;
    QTest::newRow("unset: item 98 gives 128") << int(ckComboUnset128) << 98 << 128.0;
    QTest::newRow("unset: none gives 128") << int(ckComboUnset128) << -1 << 128.0;
    QTest::newRow("unset 255: item 0") << int(ckComboUnset255) << 0 << 255.0;
    QTest::newRow("unset 255: item 98") << int(ckComboUnset255) << 98 << 255.0;
  }

  void readBack() {
    QFETCH(int, display);
    QFETCH(int, index);
    QWidget parent;
    QStringList many;
    for (int k = 0; k < 99; ++k) many << QString::number(k);
    auto* radio = new RadioGroup(QStringLiteral("r"), many.mid(0, 5), &parent);
    auto* combo = new QComboBox(&parent);
    auto* list = new QListWidget(&parent);
    combo->addItems(many);
    list->addItems(many.mid(0, 5));
    radio->SetItemIndex(index);
    combo->setCurrentIndex(index);
    if (index >= 0) list->setCurrentRow(index);
    QWidget* control = display == ckRadioGroup ? static_cast<QWidget*>(radio)
                       : display == ckListBox  ? static_cast<QWidget*>(list)
                                               : combo;
    TViewItemCCom item(
        {.InfoNr = 1, .ValueKind = cvUInt, .Control = control, .DisplayKind = quint8(display)});
    item.MaxValue = 1000;  // out of the default 0..100 clamp
    item.ReadControl();
    QTEST(item.Value, "value");
  }

  void readEdit_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("number") << "C"
                            << "12.5" << 12.5 << "12.5";
    QTest::newRow("other separator") << "C"
                                     << "12,5" << 12.5 << "12,5";
    QTest::newRow("user's separator") << "de_DE"
                                      << "12,5" << 12.5 << "12,5";
    QTest::newRow("blanks") << "C"
                            << " 7 " << 7.0 << " 7 ";
    QTest::newRow("substitute") << "C"
                                << "Off" << -1.0 << "Off";
    // No number: the edit says so and the value stays.
    QTest::newRow("letters") << "C"
                             << "abc" << 42.0 << "??";
    QTest::newRow("empty") << "C"
                           << "" << 42.0 << "??";
    QTest::newRow("two numbers") << "C"
                                 << "1-2" << 42.0 << "??";
    QTest::newRow("infinite") << "C"
                              << "inf" << 42.0 << "??";
  }

  void readEdit() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QLineEdit edit(text);
    TViewListCCom list;
    TViewItemCCom* item = list.Add({.InfoNr = 1, .ValueKind = cvSInt, .Control = &edit});
    list.SetLimits(QStringLiteral("[-1...100]"), 0, -1, 100);
    item->SubstituteText = QStringLiteral("Off");
    item->Threshold = -1;
    list.BuildIdList();
    list.ApplyRaw(1, 42);
    edit.setText(text);
    list.ReadControls();
    QTEST(item->Value, "value");
    QTEST(edit.text(), "shown");
    // An unchanged value leaves the id unchanged.
    QCOMPARE(list.HasChanges(), item->Value != 42.0);
  }

  void readLabel() {
    QLabel label(QStringLiteral("not a number"));
    TViewItemCCom item({.InfoNr = 1, .ValueKind = cvUInt, .Control = &label, .DisplayKind = ckText});
    item.SetRaw(33);
    QCOMPARE(item.ReadControl(), 33);
    QCOMPARE(label.text(), QStringLiteral("not a number"));
    label.setText(QStringLiteral("34"));
    QCOMPARE(item.ReadControl(), 34);
  }

  // A deleted control, or one of another type than the display kind needs,
  // counts as none: nothing shown, nothing read.
  void missingControls_data() {
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deleted") << true;
    QTest::newRow("wrong type") << false;
  }

  void missingControls() {
    QFETCH(bool, deleted);
    auto* edit = new QLineEdit(QStringLiteral("5"));
    auto* label = new QLabel(QStringLiteral("5"));
    TViewListCCom list;
    TViewItemCCom* item = list.Add({.InfoNr = 1,
                                    .ValueKind = cvUInt,
                                    .Control = deleted ? static_cast<QWidget*>(edit) : label,
                                    .DisplayKind = ckEdit});
    if (deleted) delete edit;
    list.SetLimits(QStringLiteral("[0...9]"), 0, 0, 9);
    list.BuildIdList();
    list.ApplyRaw(1, 7);
    QCOMPARE(item->Value, 7.0);
    QCOMPARE(item->ReadControl(), 0);
    QCOMPARE(item->RawValue, 7);
    list.ReadControls();
    QVERIFY(!list.HasChanges());
    if (!deleted) {
      QCOMPARE(label->text(), QStringLiteral("5"));
      QVERIFY(label->toolTip().isEmpty());
      delete edit;
    }
    delete label;
  }

  // ---- limits --------------------------------------------------------------

  void limits_data() {
    QTest::addColumn<bool>("setLimits");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("read");
    QTest::addColumn<bool>("within");

    // Without a limits caption the read value is clamped to 0..100.
    QTest::newRow("no limits") << false << 0.0 << 100.0 << true;
    QTest::newRow("0..500") << true << 500.0 << 250.0 << true;
    QTest::newRow("0..200") << true << 200.0 << 250.0 << false;
  }

  void limits() {
    QFETCH(bool, setLimits);
    QFETCH(double, max);
    QFETCH(bool, within);
    ScriptedPrompts prompts;
    QLineEdit edit;
    TViewListCCom list;
    TViewItemCCom* item = list.Add({.InfoNr = 5, .ValueKind = cvUInt, .Control = &edit});
    const QString caption = QStringLiteral("[0...%1]").arg(max);
    if (setLimits) list.SetLimits(caption, 0, 0, max);
    item->ShowValue(250);
    QCOMPARE(edit.text(), QStringLiteral("250"));
    item->ReadControl();
    QTEST(item->Value, "read");
    QCOMPARE(edit.toolTip(), setLimits ? caption : QString());
    if (!within) prompts.ExpectMessage(caption + QStringLiteral(" Value out of limits!"));
    QCOMPARE(item->CheckLimits(), within);
    QVERIFY(prompts.AllAnswered());
  }

  // "No value" is never out of limits; without a caption nothing is shown.
  void limitsQuiet() {
    ScriptedPrompts prompts;
    TViewItemCCom item({.InfoNr = 5, .ValueKind = cvUInt});
    item.LimitsOn = true;
    item.MaxValue = 10;
    item.Value = 32768.0;
    QVERIFY(item.CheckLimits());
    item.Value = 11;
    QVERIFY(!item.CheckLimits());
    QVERIFY(prompts.Shown().isEmpty());
  }

  void limitsHintOnEditGroupEdit() {
    TEditGroupButton edit;
    TViewListCCom list;
    list.Add({.InfoNr = 5, .ValueKind = cvUInt, .Control = &edit});
    list.SetLimits(QStringLiteral("[0...25]"), 0, 0, 25);
    list.SetLimits(QStringLiteral("ignored"), 3, 0, 25);
    QCOMPARE(edit.Hint(), QStringLiteral("[0...25]"));
  }

  // ---- ids -----------------------------------------------------------------

  void ids() {
    TViewListCCom list;
    for (int id : {5, 5, 7, 9, 9}) list.Add({.InfoNr = id, .ValueKind = cvUInt});
    list.BuildIdList();
    QList<int> entries;
    for (const TXChgListItem& e : *list.IdList) entries << e.InfoNr;
    QCOMPARE(entries, QList<int>({5, 7, 9}));
    QCOMPARE(list.FirstId(), 5);
    QCOMPARE(list.LastId(), 9);
    QCOMPARE(list.NextId(5), 7);
    QCOMPARE(list.NextId(7), 9);
    QCOMPARE(list.NextId(9), 5);   // the run ends the list
    QCOMPARE(list.NextId(42), 5);  // not in the list
    QCOMPARE(list.IndexOfId(7), 2);
    QCOMPARE(list.IndexOfId(42), 0);
    list.SetValue(9, 3.5);
    QCOMPARE(list.GetValue(9), 3.5);
    QCOMPARE(list[3]->RawValue, 0);
    QCOMPARE(list[4]->Value, 0.0);
    QCOMPARE(list.GetValue(42), 0.0);
  }

  void emptyList() {
    TViewListCCom list;
    QCOMPARE(list.FirstId(), 0);
    QCOMPARE(list.LastId(), 0);
    QCOMPARE(list.NextId(3), 0);
    list.BuildIdList();
    QVERIFY(list.IdList.has_value());
    QVERIFY(list.IdList->empty());
    QVERIFY(list.BuildReadTelegram(list.FirstId()).isEmpty());
    list.ReadControls();
    QVERIFY(!list.HasChanges());
    QVERIFY(list.BuildWriteTelegram().isEmpty());
    bool ok = false;
    auto b = Answered(QByteArray::fromHex("0250"), QByteArray::fromHex("01"));
    QCOMPARE(list.StoreReadReply(b.get(), &ok), 0);
    QVERIFY(ok);
    QCOMPARE(list.StoreReadReply(nullptr, &ok), 0);
    QVERIFY(!ok);
  }

  // ---- telegrams -------------------------------------------------------------

  void readTelegrams_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("perRead");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("ids");

    QList<int> first15, last5, all3;
    for (int k = 0; k < 15; ++k) first15 << 100 + k;
    for (int k = 15; k < 20; ++k) last5 << 100 + k;
    QTest::newRow("20 ids: first 15") << 20 << 15 << 100 << first15;
    QTest::newRow("20 ids: the other 5, up to the wrap") << 20 << 15 << 115 << last5;
    QTest::newRow("above 15 is clamped") << 20 << 20 << 100 << first15;
    QTest::newRow("two per read") << 20 << 2 << 118 << QList<int>({118, 119});
    QTest::newRow("short list wraps") << 3 << 15 << 100 << QList<int>({100, 101, 102});
    QTest::newRow("none per read") << 3 << 0 << 100 << QList<int>();
  }

  void readTelegrams() {
    QFETCH(int, count);
    QFETCH(int, perRead);
    QFETCH(int, start);
    QFETCH(QList<int>, ids);
    TViewListCCom list;
    FillIds(list, count);
    list.IdsPerRead = perRead;
    const QByteArray t = list.BuildReadTelegram(start);
    const int n = int(ids.size());
    QCOMPARE(quint8(t[0]), 2 + 2 * n);
    QCOMPARE(quint8(t[1]), 0x50 + n);
    QCOMPARE(t.size(), 2 + 2 * n);
    QCOMPARE(ReadIds(t), ids);
  }

  // A whole list read as a window does: from FirstId on, continuing at the
  // id after the one each reply answers, until the list wraps.
  void readWholeList() {
    QLineEdit low, high;
    QLabel big;
    TViewListCCom list;
    list.IdsPerRead = 2;
    list.Add({.InfoNr = 300, .ValueKind = cvLowByte, .Control = &low});
    list.Add({.InfoNr = 300, .ValueKind = cvHighByte, .Control = &high});
    list.Add({.InfoNr = 301, .ValueKind = cvUInt});
    list.Add(
        {.InfoNr = 302, .ValueKind = cvLongHigh, .Control = &big, .DisplayKind = ckText, .Precision = 12});
    list.Add({.InfoNr = 303, .ValueKind = cvSInt, .Factor = 0.1});
    list.BuildIdList();
    const QMap<int, int> device = {{300, 0x1234}, {301, 0x5678}, {302, 0x0002}, {303, 0xFFF6}};
    QList<QByteArray> sent;
    qint32 id = list.FirstId();
    do {
      const QByteArray t = list.BuildReadTelegram(id);
      sent << t;
      auto b = Answered(t, DeviceReply(Sent(t), device));
      bool ok = false;
      id = list.NextId(list.StoreReadReply(b.get(), &ok));
      QVERIFY(ok);
    } while (id != list.FirstId() && sent.size() < 10);
    QCOMPARE(sent,
             QList<QByteArray>({QByteArray::fromHex("0652012c012d"), QByteArray::fromHex("0652012e012f")}));
    QCOMPARE(low.text(), QStringLiteral("52"));
    QCOMPARE(high.text(), QStringLiteral("18"));
    QCOMPARE(list[2]->Value, double(0x5678));
    // The high word combines with the raw value of the item before it.
    QCOMPARE(list[3]->Value, double(0x25678));
    QCOMPARE(big.text(), QStringLiteral("153208"));
    QCOMPARE(list[4]->Value, -1.0);
    for (const TXChgListItem& e : *list.IdList) {
      QCOMPARE(e.ReadValue, device.value(e.InfoNr));
      QVERIFY(!e.Changed);
    }
    // Nothing was edited: nothing to write.
    list.ReadControls();
    QVERIFY(!list.HasChanges());
  }

  // Bytes of one id shown in two controls are ORed back into one write value.
  void lowAndHighByteWrite() {
    QLineEdit low, high;
    TViewListCCom list;
    list.Add({.InfoNr = 300, .ValueKind = cvLowByte, .Control = &low});
    list.Add({.InfoNr = 300, .ValueKind = cvHighByte, .Control = &high});
    list.SetLimits(QStringLiteral("low"), 0, 0, 255);
    list.SetLimits(QStringLiteral("high"), 1, 0, 255);
    list.BuildIdList();
    list.ApplyRaw(300, 0x0000);
    low.setText(QString::number(0x34));
    high.setText(QString::number(0x12));
    list.ReadControls();
    QCOMPARE(list.IdList->at(0).WriteValue, 0x1234);
    QVERIFY(list.HasChanges());
    const QByteArray t = list.BuildWriteTelegram();
    QCOMPARE(t, QByteArray::fromHex("0661012c1234"));
    // The answered write becomes the value read.
    auto b = Answered(t, QByteArray(1, char(0x06)));
    bool ok = false;
    QCOMPARE(list.StoreWrittenValues(b.get(), &ok), 300);
    QVERIFY(ok);
    QVERIFY(!list.HasChanges());
    QCOMPARE(list.IdList->at(0).ReadValue, 0x1234);
    QCOMPARE(low.text(), QStringLiteral("52"));
  }

  void writeTelegrams_data() {
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("perWrite");
    QTest::addColumn<QList<int>>("batches");

    QTest::newRow("9 changed: 7 then 2") << 9 << 7 << QList<int>({7, 2});
    QTest::newRow("two per write") << 5 << 2 << QList<int>({2, 2, 1});
    QTest::newRow("above 15 is clamped") << 20 << 40 << QList<int>({15, 5});
  }

  void writeTelegrams() {
    QFETCH(int, changed);
    QFETCH(int, perWrite);
    QFETCH(QList<int>, batches);
    QWidget parent;
    TViewListCCom list;
    list.IdsPerWrite = perWrite;
    for (int k = 0; k < changed + 2; ++k) {
      auto* edit = new QLineEdit(&parent);
      list.Add({.InfoNr = 100 + k, .ValueKind = cvUInt, .Control = edit});
    }
    list.BuildIdList();
    for (int k = 0; k < list.Count(); ++k) {
      list.ApplyRaw(100 + k, 1);
      // Two ids at the start stay as read.
      if (k >= 2) qobject_cast<QLineEdit*>(list[k]->Control.data())->setText(QString::number(k + 1));
    }
    list.ReadControls();
    int next = 102;
    for (int n : batches) {
      QVERIFY(list.HasChanges());
      const QByteArray t = list.BuildWriteTelegram();
      QCOMPARE(quint8(t[0]), 2 + 4 * n);
      QCOMPARE(quint8(t[1]), 0x60 + n);
      QCOMPARE(t.size(), 2 + 4 * n);
      for (int i = 0; i < n; ++i, ++next) {
        QCOMPARE(quint8(t[2 + 4 * i]) << 8 | quint8(t[3 + 4 * i]), next);
        QCOMPARE(quint8(t[4 + 4 * i]) << 8 | quint8(t[5 + 4 * i]), next - 100 + 1);
      }
      auto b = Answered(t, QByteArray(1, char(0x06)));
      list.StoreWrittenValues(b.get());
    }
    QVERIFY(!list.HasChanges());
    QCOMPARE(list.BuildWriteTelegram(), QByteArray::fromHex("0260"));
  }

  // Only whole id/value pairs of a write request are applied.
  void writtenValuesWholePairs() {
    TViewListCCom list;
    FillIds(list, 3);
    auto b = Answered(QByteArray::fromHex("0a62006400070065ff"), QByteArray(1, char(0x06)));
    QCOMPARE(list.StoreWrittenValues(b.get()), 100);
    QCOMPARE(list[0]->RawValue, 7);
    QCOMPARE(list[1]->RawValue, 0);
  }

  void marks() {
    TViewListCCom list;
    FillIds(list, 3);
    list.ApplyRaw(101, 9);
    QVERIFY(!list.HasChanges());
    list.SetChanged(102, true);
    QVERIFY(list.HasChanges());
    QCOMPARE(list.BuildWriteTelegram(), QByteArray::fromHex("066100660000"));
    list.SetChanged(102, false);
    QVERIFY(!list.HasChanges());
    list.MarkAllChanged();
    QCOMPARE(list.BuildWriteTelegram(), QByteArray::fromHex("0e63006400000065000900660000"));
  }

  // A read reply applies its value to every item of the id and clears the
  // id's changed mark.
  void replyAppliesToEveryItemOfItsId() {
    QCheckBox bit;
    QLineEdit whole;
    TViewListCCom list;
    list.Add({.InfoNr = 40, .ValueKind = cvBit0, .Control = &bit, .DisplayKind = ckCheckBox});
    list.Add({.InfoNr = 40, .ValueKind = cvUInt, .Control = &whole});
    list.Add({.InfoNr = 41, .ValueKind = cvUInt});
    list.BuildIdList();
    list.SetChanged(40, true);
    auto b = Answered(QByteArray::fromHex("04510028"), QByteArray::fromHex("030005"));
    bool ok = false;
    QCOMPARE(list.StoreReadReply(b.get(), &ok), 40);
    QVERIFY(ok);
    QVERIFY(bit.isChecked());
    QCOMPARE(whole.text(), QStringLiteral("5"));
    QVERIFY(!list.HasChanges());
  }

  // Fewer values than requested ids: nothing is applied and the read failed.
  void shortReply_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("one value short") << QByteArray::fromHex("0300051f");
    QTest::newRow("last byte missing") << QByteArray::fromHex("05000500");
    QTest::newRow("a single byte") << QByteArray::fromHex("81");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("length byte too small") << QByteArray::fromHex("030005000700");
  }

  void shortReply() {
    QFETCH(QByteArray, reply);
    TViewListCCom list;
    FillIds(list, 2);
    list.ApplyRaw(100, 1);
    list.ApplyRaw(101, 2);
    list.SetChanged(100, true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read reply of .* refused"));
    auto b = Answered(QByteArray::fromHex("065200640065"), reply);
    bool ok = true;
    list.StoreReadReply(b.get(), &ok);
    QVERIFY(!ok);
    QCOMPARE(list[0]->RawValue, 1);
    QCOMPARE(list[1]->RawValue, 2);
    QVERIFY(list.HasChanges());
  }

  // ---- the high word of a 32-bit number ------------------------------------

  void longHigh() {
    TViewListCCom list;
    list.Add({.InfoNr = 20, .ValueKind = cvUInt});
    list.Add({.InfoNr = 21, .ValueKind = cvLongHigh, .Factor = 0.5});
    list.Add({.InfoNr = 21, .ValueKind = cvUChar});
    list.BuildIdList();
    list.ApplyRaw(20, 0x5678);
    list.ApplyRaw(21, 0xFFFF);
    QCOMPARE(list[1]->Value, double(0xFFFF5678u) * 0.5);
    // Later items of the id receive the combined value.
    QCOMPARE(list[2]->Value, double(0x78));
    QCOMPARE(list.IdList->at(1).ReadValue, 0xFFFF);
    // "No value" in the high word stays "no value".
    list.ApplyRaw(21, 0x8000);
    QCOMPARE(list[1]->Value, 32768.0);
  }

  void longHighFirstCombinesNothing() {
    TViewListCCom list;
    list.Add({.InfoNr = 21, .ValueKind = cvLongHigh});
    list.Add({.InfoNr = 22, .ValueKind = cvUInt});
    list.BuildIdList();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("high-word item stands first"));
    list.ApplyRaw(21, 3);
    QCOMPARE(list[0]->Value, 3.0);
    list.ApplyRaw(21, 4);  // told once
    QCOMPARE(list[0]->Value, 4.0);
  }

  // Read-only items (high words and texts) never turn into writes.
  void readOnlyKindsStayAsRead() {
    QLineEdit date, other;
    QLabel big;
    TViewListCCom list;
    list.Add({.InfoNr = 30, .ValueKind = cvDateDot, .Control = &date});
    list.Add({.InfoNr = 31, .ValueKind = cvUInt});
    list.Add({.InfoNr = 32, .ValueKind = cvLongHigh, .Control = &big, .DisplayKind = ckText});
    list.Add({.InfoNr = 33, .ValueKind = cvUInt, .Control = &other});
    list.SetLimits(QStringLiteral("[0...500]"), 3, 0, 500);
    list.BuildIdList();
    list.ApplyRaw(30, 0x0C05);
    list.ApplyRaw(31, 0x0001);
    list.ApplyRaw(32, 0x0007);
    list.ApplyRaw(33, 250);
    list.ReadControls();
    QCOMPARE(date.text(), QStringLiteral("05.12"));
    QVERIFY(!list.HasChanges());
    other.setText(QStringLiteral("251"));
    list.ReadControls();
    QCOMPARE(list.BuildWriteTelegram(), QByteArray::fromHex("0661002100fb"));
  }
};

QTEST_MAIN(TestViewListCCom)
#include "tst_viewlistccom.moc"
