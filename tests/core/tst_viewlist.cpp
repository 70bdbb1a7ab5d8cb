// Symbol view lists: the read buffer a list builds for its variables, the
// answered bytes handed to the items they complete, the display kinds,
// parameter ranges, the memory image and the parameter-file line, and graph
// items. Devices are small symbol files in a temporary folder; the answers
// come in through StoreReply as from a protocol. The controls are never shown.
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "core/busdevice.h"
#include "core/textfile.h"
#include "core/viewlist.h"
#include "core/widgets/led.h"
#include "core/widgets/radiogroup.h"
#include "core/xchgbyte.h"
#include "tests/support/scriptedprompts.h"

namespace {

// Addresses: RAM V30 0x30, V31 0x31, V40 0x40; SFR S30 0x30; EEPROM parameters
// at 0x120, 0x121 and 0x220.
const char kSymbols[] =
    "[RAMLIST]\nV30=$30\nV31=$31\nV40=$40\n"
    "[SFRLIST]\nS30=$30\n"
    "[CONSTLIST]\nEEA_P120=$120\nEEA_P121=$121\nEEA_P220=$220\n";

std::shared_ptr<TBusDevice> MakeDevice(const QTemporaryDir& dir, const QString& name, quint8 slave = 8) {
  QFile f(dir.filePath(name + QStringLiteral(".SYM")));
  if (!f.open(QIODevice::WriteOnly) || f.write(kSymbols) < 0) return nullptr;
  f.close();
  auto device = TBusDevice::Create(name, f.fileName());
  device->BusAddr->Bytes[2] = slave;
  return device;
}

// "D30 D31 G30" for the items of a buffer; the slave address follows a "/"
// when it is not 8.
QString ItemsText(const TXChgBytes& b) {
  QStringList parts;
  for (int k = 0; k < b.Count(); ++k) {
    const TXChgByte* item = b.Items(k);
    QString s = QChar::fromLatin1(item->Cmd) + QString::number(item->Addr, 16).toUpper();
    if (item->Link && item->Link->Bytes[2] != 8)
      s += QLatin1Char('/') + QString::number(item->Link->Bytes[2]);
    parts << s;
  }
  return parts.join(QLatin1Char(' '));
}

// Answers every item of the buffer as a protocol does, with the byte
// value(address), and hands each answer to the list.
void AnswerAll(TXChgBytes& b, TViewList& list, int (*value)(int)) {
  b.CurIndex = b.FirstIndex;
  for (int k = b.FirstIndex; k <= b.LastIndex; ++k) {
    b.StoreReply(quint8(value(b.Items(k)->Addr)));
    list.Distribute(&b, k);
  }
}

// A control of the type named, with 151 items where it has items.
QWidget* MakeControl(const QString& type, QWidget* parent) {
  QStringList items;
  for (int k = 0; k <= 150; ++k) items << QStringLiteral("item %1").arg(k);
  if (type == QLatin1String("edit")) return new QLineEdit(parent);
  if (type == QLatin1String("label")) return new QLabel(parent);
  if (type == QLatin1String("check")) return new QCheckBox(QStringLiteral("box"), parent);
  if (type == QLatin1String("radio")) return new RadioGroup(QStringLiteral("group"), items.mid(0, 5), parent);
  if (type == QLatin1String("combo")) {
    auto* c = new QComboBox(parent);
    c->addItems(items);
    return c;
  }
  if (type == QLatin1String("list")) {
    auto* c = new QListWidget(parent);
    c->addItems(items);
    return c;
  }
  if (type == QLatin1String("led")) return new Led(parent);
  if (type == QLatin1String("widget")) return new QWidget(parent);
  return nullptr;
}

// The state of a control as text: texts, "1"/"0" for boxes and lamps,
// indexes, "shown"/"hidden" for a plain widget.
QString StateOf(QWidget* c) {
  if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(c)) return l->text();
  if (auto* b = qobject_cast<QCheckBox*>(c)) return b->isChecked() ? "1" : "0";
  if (auto* r = qobject_cast<RadioGroup*>(c)) return QString::number(r->ItemIndex());
  if (auto* x = qobject_cast<QComboBox*>(c)) return QString::number(x->currentIndex());
  if (auto* x = qobject_cast<QListWidget*>(c))
    return QString::number(x->selectedItems().isEmpty() ? -1 : x->currentRow());
  if (auto* d = qobject_cast<Led*>(c)) return d->IsLit() ? "1" : "0";
  if (c) return c->isHidden() ? "hidden" : "shown";
  return {};
}

void SetState(QWidget* c, const QString& state) {
  if (auto* e = qobject_cast<QLineEdit*>(c)) return e->setText(state);
  if (auto* l = qobject_cast<QLabel*>(c)) return l->setText(state);
  if (auto* b = qobject_cast<QCheckBox*>(c)) return b->setChecked(state == "1");
  if (auto* r = qobject_cast<RadioGroup*>(c)) return r->SetItemIndex(state.toInt());
  if (auto* x = qobject_cast<QComboBox*>(c)) return x->setCurrentIndex(state.toInt());
  if (auto* x = qobject_cast<QListWidget*>(c)) return x->setCurrentRow(state.toInt());
  if (auto* d = qobject_cast<Led*>(c)) return d->SetLit(state == "1");
  if (c) c->setHidden(state == "hidden");
}

int AddressByte(int addr) { return 0x10 + (addr & 0xFF); }

}  // namespace

class TestViewList : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_dir;
  std::shared_ptr<TBusDevice> m_device;

 private slots:
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    m_device = MakeDevice(m_dir, QStringLiteral("dev8"));
    QVERIFY(m_device);
    QCOMPARE(m_device->RamList.Find(QStringLiteral("V31")), 0x31);
  }
  void init() {
    QLocale::setDefault(QLocale::c());
    CurrentBusDevice = m_device;
  }
  void cleanup() {
    QLocale::setDefault(QLocale::c());
    CurrentBusDevice.reset();
  }

  // ---- the read buffer -------------------------------------------------------

  void buffer_data() {
    QTest::addColumn<QStringList>("vars");  // name:type[:slave]
    QTest::addColumn<QString>("items");

    QTest::newRow("UInt at 0x30: two items") << QStringList{"V30:UInt"} << "D30 D31";
    QTest::newRow("second variable at 0x30 adds none") << QStringList{"V30:UInt", "V30:UInt"} << "D30 D31";
    QTest::newRow("UChar inside a UInt adds none")
        << QStringList{"V30:UInt", "V30:UChar", "V31:UChar"} << "D30 D31";
    // A variable whose bytes are not all there as one run is read whole.
    QTest::newRow("UInt after UChar at its first byte")
        << QStringList{"V30:UChar", "V30:UInt"} << "D30 D30 D31";
    QTest::newRow("UInt after UChar at its last byte")
        << QStringList{"V31:UChar", "V30:UInt"} << "D31 D30 D31";
    QTest::newRow("other letter") << QStringList{"V30:UChar", "S30:UChar"} << "D30 G30";
    QTest::newRow("other device") << QStringList{"V30:UChar", "V30:UChar:9"} << "D30 D30/9";
    QTest::newRow("EEPROM") << QStringList{"EEA_P120:UInt"} << "R120 R121";
  }

  void buffer() {
    QFETCH(QStringList, vars);
    auto other = MakeDevice(m_dir, QStringLiteral("dev9"), 9);
    TViewList list;
    for (const QString& v : vars) {
      const QStringList f = v.split(':');
      list.Add(std::make_unique<TViewItem>(TViewItemArgs{
          .Name = f[0], .DataTyp = DataTypeOfName(f[1]), .Device = f.size() > 2 ? other : nullptr}));
    }
    TXChgBytes b;
    b.Add('X', 1);  // the buffer is refilled
    list.createXChgBytes(&b);
    QTEST(ItemsText(b), "items");
    QCOMPARE(b.FirstIndex, 0);
    QCOMPARE(b.LastIndex, b.Count() - 1);
  }

  void bufferMessages() {
    ScriptedPrompts prompts;
    TViewList list;
    list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = "NOPE"}));
    list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = "V40"}));
    prompts.ExpectMessage(QStringLiteral("%createXChgBytes: XChgBytes=nil --> exit !!"));
    list.createXChgBytes(nullptr);
    prompts.ExpectMessage(QStringLiteral("Variable NOPE unknown"));
    TXChgBytes b;
    list.createXChgBytes(&b);
    QCOMPARE(ItemsText(b), QStringLiteral("D40"));
    QVERIFY(prompts.AllAnswered());
  }

  // ---- answers to the items --------------------------------------------------

  // Overlapping variables in either order each show their own value, from
  // whichever bytes of the buffer make them up.
  void overlapping_data() {
    QTest::addColumn<QStringList>("vars");
    QTest::newRow("UChar, UInt, UChar") << QStringList{"V30:UChar", "V30:UInt", "V31:UChar"};
    QTest::newRow("UInt, UChar, UChar") << QStringList{"V30:UInt", "V30:UChar", "V31:UChar"};
    QTest::newRow("UChar at the last byte first") << QStringList{"V31:UChar", "V30:UInt", "V30:UChar"};
    QTest::newRow("low byte first type") << QStringList{"V31:UChar", "V30:U2Byte"};
  }

  void overlapping() {
    QFETCH(QStringList, vars);
    QWidget parent;
    TViewList list;
    for (const QString& v : vars) {
      const QStringList f = v.split(':');
      list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = f[0],
                                                         .DataTyp = DataTypeOfName(f[1]),
                                                         .Control = new QLabel(&parent),
                                                         .ViewKind = vkText,
                                                         .Precision = 6}));
    }
    TXChgBytes b;
    list.createXChgBytes(&b);
    AnswerAll(b, list, AddressByte);
    for (int k = 0; k < list.Count(); ++k) {
      const TViewItem* item = list[k];
      double expected = 0;
      switch (item->DataTyp) {
        case dtUInt:
          expected = 0x4041;
          break;
        case dtU2Byte:
          expected = 0x4140;
          break;
        default:
          expected = AddressByte(item->Addr);
          break;
      }
      QCOMPARE(item->LastValue, expected);
      QCOMPARE(qobject_cast<QLabel*>(item->Control.data())->text(), QString::number(expected));
    }
  }

  // Only a reply item that completes a variable, with its letter and slave
  // address, shows it; with a base, only the low address byte counts.
  void matching_data() {
    QTest::addColumn<char>("letter");
    QTest::addColumn<int>("addr");
    QTest::addColumn<int>("slave");  // -1: no link
    QTest::addColumn<int>("base");
    QTest::addColumn<QStringList>("updated");

    QTest::newRow("last byte of a UInt") << 'D' << 0x31 << 8 << 0 << QStringList{"V30:UInt", "V31:UChar"};
    QTest::newRow("first byte: UChar only") << 'D' << 0x30 << 8 << 0 << QStringList{"V30:UChar"};
    QTest::newRow("write letter matches") << 'S' << 0x30 << 8 << 0 << QStringList{"V30:UChar"};
    QTest::newRow("other slave") << 'D' << 0x30 << 9 << 0 << QStringList{};
    QTest::newRow("no link") << 'D' << 0x30 << -1 << 0 << QStringList{};
    QTest::newRow("other letter") << 'G' << 0x31 << 8 << 0 << QStringList{};
    QTest::newRow("base 0x100: low byte 0x20")
        << 'R' << 0x20 << 8 << 0x100 << QStringList{"EEA_P120:UChar", "EEA_P220:UChar"};
    QTest::newRow("base ignores the slave") << 'R' << 0x21 << -1 << 0x100 << QStringList{"EEA_P121:UChar"};
    QTest::newRow("base only for EEPROM letters") << 'D' << 0x20 << 8 << 0x100 << QStringList{};
  }

  void matching() {
    QFETCH(char, letter);
    QFETCH(int, addr);
    QFETCH(int, slave);
    QFETCH(int, base);
    QFETCH(QStringList, updated);
    const QStringList all = {"V30:UInt",       "V30:UChar",      "V31:UChar",
                             "EEA_P120:UChar", "EEA_P121:UChar", "EEA_P220:UChar"};
    TViewList list;
    list.Base = base;
    for (const QString& v : all) {
      const QStringList f = v.split(':');
      list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = f[0], .DataTyp = DataTypeOfName(f[1])}));
      list[list.Count() - 1]->LastValue = -1;
    }
    TXChgBytes scratch;
    list.createXChgBytes(&scratch);                                        // resolves the items
    list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = "NOPE"}));  // unresolved: matches nothing
    TBusAddrPtr link;
    if (slave >= 0) {
      link = std::make_shared<TBusAddr>();
      link->Bytes[2] = quint8(slave);
    }
    TXChgBytes b;
    b.Add(letter, quint16(addr - 1), 0x12, link);
    b.Add(letter, quint16(addr), 0x34, link);
    list.Distribute(&b, 1);
    for (int k = 0; k < all.size(); ++k) {
      const bool shown = list[k]->LastValue != -1;
      QVERIFY2(shown == updated.contains(all[k]), qPrintable(all[k]));
    }
    list.Distribute(&b, 2);  // no such reply item
    list.Distribute(nullptr, 0);
  }

  void displayKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("edit") << int(vkEdit) << "edit" << 0.5 << 25 << "-"
                          << "12.5";
    QTest::newRow("edit, at least 4 digits") << int(vkEdit) << "edit" << 1.0 << 250 << "-"
                                             << "250.0";
    QTest::newRow("edit, substitute below minimum") << int(vkEdit) << "edit" << 1.0 << 4 << "-"
                                                    << "Aus";
    QTest::newRow("label, its own precision") << int(vkText) << "label" << 0.5 << 25 << "-"
                                              << "13.0";
    QTest::newRow("check box rounds") << int(vkCheckBox) << "check" << 0.6 << 2 << "0"
                                      << "1";
    QTest::newRow("exact check box") << int(vkCheckBoxExact) << "check" << 0.6 << 2 << "1"
                                     << "0";
    QTest::newRow("exact check box, 1") << int(vkCheckBoxExact) << "check" << 0.5 << 2 << "0"
                                        << "1";
    QTest::newRow("radio truncates") << int(vkRadioGroup) << "radio" << 0.9 << 2 << "0"
                                     << "1";
    QTest::newRow("radio beyond items") << int(vkRadioGroup) << "radio" << 1.0 << 5 << "0"
                                        << "-1";
    QTest::newRow("combo rounds") << int(vkComboBox) << "combo" << 0.5 << 3 << "0"
                                  << "2";
    QTest::newRow("combo beyond items") << int(vkComboBox) << "combo" << 1.0 << 151 << "0"
                                        << "-1";
    QTest::newRow("list") << int(vkListBox) << "list" << 1.0 << 3 << "0"
                          << "3";
    QTest::newRow("list beyond items") << int(vkListBox) << "list" << 1.0 << 200 << "0"
                                       << "-1";
    QTest::newRow("LED lit") << int(vkLed) << "led" << 1.0 << 1 << "0"
                             << "1";
    QTest::newRow("LED dark") << int(vkLed) << "led" << 1.0 << 2 << "1"
                              << "0";
    QTest::newRow("visible") << int(vkVisible) << "widget" << 1.0 << 1 << "hidden"
                             << "shown";
    QTest::newRow("hidden") << int(vkVisible) << "widget" << 1.0 << 0 << "shown"
                            << "hidden";
    QTest::newRow("fault code shows nothing") << int(vkFaultCode) << "label" << 1.0 << 7 << "-"
                                              << "-";
    QTest::newRow("kind 0 shows nothing") << 0 << "edit" << 1.0 << 7 << "-"
                                          << "-";
    QTest::newRow("edit kind on a label") << int(vkEdit) << "label" << 1.0 << 7 << "-"
                                          << "-";
    QTest::newRow("LED kind on a check box") << int(vkLed) << "check" << 1.0 << 1 << "0"
                                             << "0";
  }

  void displayKinds() {
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(double, factor);
    QFETCH(int, byte);
    QFETCH(QString, before);
    QWidget parent;
    QWidget* c = MakeControl(control, &parent);
    SetState(c, before);
    TViewList list;
    list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = "V40",
                                                       .Factor = factor,
                                                       .Control = c,
                                                       .ViewKind = quint8(kind),
                                                       .Precision = 2,
                                                       .Decimals = 1}));
    list[0]->SubstituteText = QStringLiteral("Aus");
    list[0]->MinValue = 5;
    TXChgBytes b;
    list.createXChgBytes(&b);
    AnswerAll(b, list, [](int) { return 0; });
    b.CurIndex = 0;
    b.StoreReply(quint8(byte));
    list.Distribute(&b, 0);
    QCOMPARE(list[0]->LastValue, byte * factor);
    QTEST(StateOf(c), "after");
  }

  void names() {
    TViewList list;
    for (const char* name : {"V30", "v31", "V40"})
      list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = name}));
    list[1]->LastValue = 7.5;
    QCOMPARE(list.IndexOfName(QStringLiteral("V31")), 1);
    QCOMPARE(list.IndexOfName(QStringLiteral("v40")), 2);
    QCOMPARE(list.IndexOfName(QStringLiteral("V4")), -1);
    QCOMPARE(list.ValueByName(QStringLiteral("V31")), 7.5);
    QCOMPARE(list.ValueByName(QStringLiteral("XYZ")), 0.0);
  }

  void orderProcessValues_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("TH, SK1, XYZ") << QStringList{"TH", "SK1", "XYZ"} << QStringList{"SK1", "TH"};
    QTest::newRow("letter case ignored")
        << QStringList{"tfe", "ms_relais", "Z_FL"} << QStringList{"ms_relais", "Z_FL", "tfe"};
    QTest::newRow("none known") << QStringList{"A", "B"} << QStringList{};
  }

  void orderProcessValues() {
    QFETCH(QStringList, names);
    TViewList list;
    for (const QString& n : names) list.Add(std::make_unique<TViewItem>(TViewItemArgs{.Name = n}));
    TViewList::OrderProcessValues(list);
    QStringList kept;
    for (int k = 0; k < list.Count(); ++k) kept << list[k]->Name;
    QTEST(kept, "kept");
  }

  // ---- creation ----------------------------------------------------------------

  void decimals_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("expectedPrecision");
    QTest::addColumn<int>("expectedDecimals");

    QTest::newRow("0.1 at precision 8") << 0.1 << 0.0 << 8 << -1 << 8 << 1;
    QTest::newRow("0.05 at precision 8") << 0.05 << 0.0 << 8 << -1 << 8 << 2;
    QTest::newRow("1 at precision 8") << 1.0 << 0.0 << 8 << -1 << 8 << 0;
    QTest::newRow("0.1 at precision 4: 9999.0 too wide") << 0.1 << 0.0 << 4 << -1 << 4 << 0;
    QTest::newRow("0.07: scaling noise") << 0.07 << 0.0 << 8 << -1 << 8 << 2;
    QTest::newRow("0.25: digits of 1/factor - 1") << 0.25 << 0.0 << 8 << -1 << 8 << 1;
    QTest::newRow("offset counts") << 1.0 << 0.5 << 8 << -1 << 8 << 1;
    QTest::newRow("at most 6") << 1e-9 << 0.0 << 12 << -1 << 12 << 6;
    QTest::newRow("never negative") << 1.0 << 0.0 << 2 << -1 << 2 << 0;
    QTest::newRow("precision 2, decimals 3") << 1.0 << 0.0 << 2 << 3 << 7 << 3;
    QTest::newRow("given decimals stay") << 0.1 << 0.0 << 8 << 3 << 8 << 3;
  }

  void decimals() {
    QFETCH(double, factor);
    QFETCH(double, offset);
    QFETCH(int, precision);
    QFETCH(int, decimals);
    TViewItem item(
        {.Name = "V40", .Offset = offset, .Factor = factor, .Precision = precision, .Decimals = decimals});
    QTEST(item.Precision, "expectedPrecision");
    QTEST(item.Decimals, "expectedDecimals");
  }

  void factorZero() {
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("V40.*factor 0 unusable, 1 kept"));
    TViewItem item({.Name = "V40", .Factor = 0, .Precision = 8, .Decimals = -1});
    QCOMPARE(item.Factor, 1.0);
    QCOMPARE(item.Decimals, 0);
  }

  void deviceDefault() {
    auto other = MakeDevice(m_dir, QStringLiteral("other"), 9);
    TViewItem byDefault({.Name = "V40"});
    TViewItem given({.Name = "V40", .Device = other});
    QCOMPARE(byDefault.Device.lock(), m_device);
    QCOMPARE(given.Device.lock(), other);
    QCOMPARE(byDefault.SubstituteText, QStringLiteral("#"));
  }

  // ---- parameter items -------------------------------------------------------

  void paraCreate() {
    ScriptedPrompts prompts;
    QLineEdit edit;
    QLabel label(QStringLiteral("Zeit"));
    TParaItem p({.Name = "V40",
                 .Factor = 0.1,
                 .Control = &edit,
                 .ViewKind = vkEdit,
                 .Precision = 6,
                 .Decimals = 1,
                 .Min = 0,
                 .Max = 25,
                 .LabelControl = &label,
                 .Tag = 7});
    QCOMPARE(p.RangeText, QStringLiteral(" 0.0...25.0 "));
    QCOMPARE(edit.toolTip(), p.RangeText);
    QCOMPARE(p.ParaTag, 7);
    QCOMPARE(p.MinValue, 0.0);
    QCOMPARE(p.MaxValue, 25.0);
    QVERIFY(p.IsResolved());
    TParaItem withText({.Name = "V40", .ViewKind = vkEdit, .Max = 9, .RangeText = QStringLiteral("[0..9]")});
    QCOMPARE(withText.RangeText, QStringLiteral("[0..9]"));
    prompts.ExpectMessage(QStringLiteral("Variable NOPE unknown"));
    TParaItem unknown({.Name = "NOPE", .ViewKind = vkEdit});
    QVERIFY(!unknown.IsResolved());
    QVERIFY(prompts.AllAnswered());
  }

  void checkRange_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<double>("after");

    QTest::newRow("edit within") << int(vkEdit) << 100.0 << true << 100.0;
    QTest::newRow("edit above") << int(vkEdit) << 150.0 << false << 150.0;
    QTest::newRow("edit below") << int(vkEdit) << -1.0 << false << -1.0;
    QTest::newRow("combo clamped") << int(vkComboBox) << 150.0 << true << 100.0;
    QTest::newRow("check box clamped") << int(vkCheckBox) << -3.0 << true << 0.0;
  }

  void checkRange() {
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(bool, answer);
    ScriptedPrompts prompts;
    TParaItem p({.Name = "V40", .ViewKind = quint8(kind), .Min = 0, .Max = 100});
    if (!answer) prompts.ExpectMessage(QStringLiteral(" 0...100  Value out of limits!"));
    QCOMPARE(p.CheckRange(value), answer);
    QTEST(value, "after");
    QVERIFY(prompts.AllAnswered());
  }

  // The control's value in the memory image, in the data type's byte order.
  void controlToImage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("image");  // bytes 0x3F..0x42

    const QByteArray untouched = QByteArray::fromHex("eeeeeeee");
    QTest::newRow("edit") << "V40"
                          << "UChar" << int(vkEdit) << "edit"
                          << "12.5" << true << "" << QByteArray::fromHex("ee7deeee");
    QTest::newRow("edit, other separator") << "V40"
                                           << "UChar" << int(vkEdit) << "edit"
                                           << "12,5" << true << "" << QByteArray::fromHex("ee7deeee");
    QTest::newRow("UInt high byte first") << "V40"
                                          << "UInt" << int(vkEdit) << "edit"
                                          << "466" << true << "" << QByteArray::fromHex("ee1234ee");
    QTest::newRow("U2Byte low byte first") << "V40"
                                           << "U2Byte" << int(vkEdit) << "edit"
                                           << "466" << true << "" << QByteArray::fromHex("ee3412ee");
    QTest::newRow("edit out of range") << "V40"
                                       << "UChar" << int(vkEdit) << "edit"
                                       << "600" << false << " 1.0...500.0  Value out of limits!" << untouched;
    QTest::newRow("edit, no number") << "V40"
                                     << "UChar" << int(vkEdit) << "edit"
                                     << "abc" << false << "" << untouched;
    // The substitute text writes one raw step below the minimum (1.0 is raw 10).
    QTest::newRow("edit, substitute") << "V40"
                                      << "UChar" << int(vkEdit) << "edit"
                                      << "Aus" << true << "" << QByteArray::fromHex("ee09eeee");
    QTest::newRow("combo clamped") << "V40"
                                   << "UChar" << int(vkComboBox) << "combo"
                                   << "150" << true << "" << QByteArray::fromHex("eee8eeee");
    QTest::newRow("check box") << "V40"
                               << "UChar" << int(vkCheckBox) << "check"
                               << "1" << true << "" << QByteArray::fromHex("ee0aeeee");
    QTest::newRow("radio group") << "V40"
                                 << "UChar" << int(vkRadioGroup) << "radio"
                                 << "2" << true << "" << QByteArray::fromHex("ee14eeee");
    QTest::newRow("radio, none: minimum") << "V40"
                                          << "UChar" << int(vkRadioGroup) << "radio"
                                          << "-1" << true << "" << QByteArray::fromHex("ee0aeeee");
    QTest::newRow("label: clamped 0") << "V40"
                                      << "UChar" << int(vkText) << "label"
                                      << "55" << true << "" << QByteArray::fromHex("ee0aeeee");
    QTest::newRow("no control") << "V40"
                                << "UChar" << int(vkEdit) << ""
                                << "" << true << "" << untouched;
    QTest::newRow("control of another type") << "V40"
                                             << "UChar" << int(vkCheckBox) << "edit"
                                             << "1" << true << "" << untouched;
    QTest::newRow("kind 0") << "V40"
                            << "UChar" << 0 << "edit"
                            << "5" << true << "" << untouched;
    QTest::newRow("unknown variable") << "NOPE"
                                      << "UChar" << int(vkEdit) << "edit"
                                      << "5" << true << "" << untouched;
  }

  void controlToImage() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(QString, state);
    QFETCH(QString, message);
    ScriptedPrompts prompts;
    QWidget parent;
    QWidget* c = MakeControl(control, &parent);
    SetState(c, state);
    if (name == QLatin1String("NOPE")) prompts.ExpectMessage(QStringLiteral("Variable NOPE unknown"));
    // Raw 10..5000 for edits, 10..232 (a byte) for the other kinds.
    TParaItem p({.Name = name,
                 .DataTyp = DataTypeOfName(type),
                 .Factor = 0.1,
                 .Control = c,
                 .ViewKind = quint8(kind),
                 .Precision = 5,
                 .Decimals = 1,
                 .Min = 1,
                 .Max = kind == vkEdit ? 500 : 23.2});
    p.SubstituteText = QStringLiteral("Aus");
    if (!message.isEmpty()) prompts.ExpectMessage(message);
    QByteArray image(0x200, char(0xEE));
    const int base = 0x10;
    QFETCH(bool, answer);
    QCOMPARE(p.ControlToImage(image, base), answer);
    QTEST(image.mid(0x3F - base, 4), "image");
    if (state == QLatin1String("abc")) QCOMPARE(StateOf(c), QStringLiteral("??"));
    QVERIFY(prompts.AllAnswered());
  }

  void valueTextAndLine_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("line");

    QTest::newRow("edit") << int(vkEdit) << "edit"
                          << "12.5"
                          << "12.5: Zeit ; V40";
    QTest::newRow("check box on") << int(vkCheckBox) << "check"
                                  << "1"
                                  << "On: Zeit ; V40";
    QTest::newRow("check box off") << int(vkCheckBoxExact) << "check"
                                   << "0"
                                   << "Off: Zeit ; V40";
    QTest::newRow("radio group") << int(vkRadioGroup) << "radio"
                                 << "3"
                                 << "item 3: Zeit ; V40";
    QTest::newRow("radio, none") << int(vkRadioGroup) << "radio"
                                 << "-1"
                                 << ": Zeit ; V40";
    QTest::newRow("combo") << int(vkComboBox) << "combo"
                           << "150"
                           << "item 150: Zeit ; V40";
    QTest::newRow("label: no value text") << int(vkText) << "label"
                                          << "5"
                                          << ": Zeit ; V40";
    QTest::newRow("no control") << int(vkEdit) << ""
                                << ""
                                << ": Zeit ; V40";
  }

  void valueTextAndLine() {
    QFETCH(int, kind);
    QFETCH(QString, control);
    QFETCH(QString, state);
    QWidget parent;
    QWidget* c = MakeControl(control, &parent);
    SetState(c, state);
    QLabel label(QStringLiteral("Zeit"));
    TParaItem p({.Name = "V40", .Control = c, .ViewKind = quint8(kind), .Max = 255, .LabelControl = &label});
    const QString file = m_dir.filePath(QStringLiteral("line.txt"));
    TextFile out;
    QVERIFY(out.OpenWrite(file));
    QVERIFY(p.WriteLine(out));
    QVERIFY(out.Close());
    TextFile in;
    QVERIFY(in.OpenRead(file));
    QTEST(in.ReadLine(), "line");
    QVERIFY(in.AtEnd());
  }

  // ---- graph items -------------------------------------------------------------

  void graphFromProcessValue() {
    auto pv = std::make_unique<TProcessVar>(QString(), QString(), QStringLiteral("TH"), dtSInt, 5, 0.5);
    pv->MinValue = -20;
    pv->MaxValue = 80;
    m_device->ProcessVars.push_back(std::move(pv));
    TGraphItem known({.Name = "th", .Colour = Qt::red});
    m_device->ProcessVars.pop_back();
    QCOMPARE(known.DataTyp, dtSInt);
    QCOMPARE(known.Offset, 5.0);
    QCOMPARE(known.Factor, 0.5);
    QCOMPARE(known.MinValue, -20.0);
    QCOMPARE(known.MaxValue, 80.0);
    QCOMPARE(known.ViewKind, quint8(vkGraph));
    QVERIFY(!known.Control);
    TGraphItem unknown({.Name = "XYZ"});
    QCOMPARE(unknown.DataTyp, dtSChar);
    QCOMPARE(unknown.Factor, 1.0);
    QCOMPARE(unknown.MinValue, 0.0);
    QCOMPARE(unknown.MaxValue, 127.0);
  }

  // The value, clamped to the range, plotted as a line from the last row.
  void graphOnCanvas_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("y");

    QTest::newRow("within") << 30 << 30.0 << 120;
    QTest::newRow("above the range") << 120 << 100.0 << 50;
    QTest::newRow("below the range") << 0xF0 << -16.0 << 166;
    QTest::newRow("far below") << 0x80 << -20.0 << 170;
  }

  void graphOnCanvas() {
    QFETCH(int, byte);
    QFETCH(int, y);
    auto pv = std::make_unique<TProcessVar>(QString(), QString(), QStringLiteral("V40"), dtSChar, 0, 1);
    pv->MinValue = -20;
    pv->MaxValue = 100;
    m_device->ProcessVars.push_back(std::move(pv));
    QImage canvas(20, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    TViewList list;
    auto* g = new TGraphItem({.Name = "V40", .Colour = Qt::red, .Canvas = &canvas});
    m_device->ProcessVars.pop_back();
    list.Add(std::unique_ptr<TViewItem>(g));
    const TGraphScale scale{.a = -1, .b = 150};
    const int x = 5;
    g->Scale = &scale;
    g->XPos = &x;
    g->LastY = 150;
    TXChgBytes b;
    list.createXChgBytes(&b);
    AnswerAll(b, list, [](int) { return 0; });
    QCOMPARE(canvas.pixelColor(6, 150), QColor(Qt::red));  // the first line, to 0
    b.CurIndex = 0;
    b.StoreReply(quint8(byte));
    list.Distribute(&b, 0);
    QTEST(g->LastValue, "value");
    QCOMPARE(g->LastY, y);
    QCOMPARE(g->GraphY(g->LastValue), y);
    QCOMPARE(canvas.pixelColor(6, y), QColor(Qt::red));
    QCOMPARE(canvas.pixelColor(12, y), QColor(Qt::white));
  }

  void graphSeries() {
    const QDateTime start = QDateTime::currentDateTime().addMSecs(-60000);
    auto* series = new QLineSeries;
    QPointer<QLineSeries> watch(series);
    QChart chart;
    chart.addSeries(series);
    {
      TViewList list;
      list.Add(std::make_unique<TGraphItem>(
          TGraphItemArgs{.Name = "V40", .Colour = Qt::blue, .Series = series, .StartTime = &start}));
      TXChgBytes b;
      list.createXChgBytes(&b);
      AnswerAll(b, list, [](int) { return 77; });
      QCOMPARE(series->count(), 1);
      QVERIFY(series->at(0).x() >= 60000);
      QVERIFY(series->at(0).x() < 3600000);
      QCOMPARE(series->at(0).y(), 77.0);
      QCOMPARE(series->color(), QColor(Qt::blue));
    }
    // The item frees its series, taking it out of the chart first.
    QVERIFY(watch.isNull());
    QVERIFY(chart.series().isEmpty());

    auto* own = new QLineSeries;
    own->setColor(Qt::green);
    TViewList list;
    list.Add(std::make_unique<TGraphItem>(TGraphItemArgs{.Name = "V40", .Colour = Qt::blue, .Series = own}));
    TXChgBytes b;
    list.createXChgBytes(&b);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    AnswerAll(b, list, [](int) { return 5; });
    QCOMPARE(own->count(), 1);
    QVERIFY(own->at(0).x() >= double(before));
    QCOMPARE(own->color(), QColor(Qt::green));
  }
};

QTEST_MAIN(TestViewList)
#include "tst_viewlist.moc"
