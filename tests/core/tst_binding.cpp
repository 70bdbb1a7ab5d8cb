// The control binder: a value shown in every kind of control by each rule and
// read back, indexes outside the items, texts that are no number, an edit
// group's row and a check group's box as controls, and which controls a
// binding takes. The controls are never shown.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

#include "core/widgets/binding.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/radiogroup.h"

Q_DECLARE_METATYPE(TShowAs)
Q_DECLARE_METATYPE(TControl)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One of each kind of control, five items where it has items; an edit group
// of three rows and a check group of four boxes.
struct Controls {
  QWidget parent;
  QLineEdit* edit = new QLineEdit(&parent);
  QLabel* label = new QLabel(&parent);
  QCheckBox* check = new QCheckBox(QStringLiteral("box"), &parent);
  RadioGroup* radio = new RadioGroup(QStringLiteral("r"), {"a", "b", "c", "d", "e"}, &parent);
  QComboBox* combo = new QComboBox(&parent);
  QListWidget* list = new QListWidget(&parent);
  Led* led = new Led(&parent);
  QWidget* widget = new QWidget(&parent);
  TEditGroup* editGroup = new TEditGroup(&parent);
  TCheckGroup* checkGroup = new TCheckGroup(&parent);

  Controls() {
    combo->addItems({"a", "b", "c", "d", "e"});
    list->addItems({"a", "b", "c", "d", "e"});
    editGroup->SetItems({"Zeit#s#0#250#0.1", "Temp#C", "Druck"});
    checkGroup->SetItems({"Bit 0", "Bit 1", "Bit 2", "Bit 3"});
  }

  // "edit", "label", ..., "row 1" (edit of row 1 of the edit group), "bit 2"
  // (box 2 of the check group), "none". A row or box beyond the group is none.
  QWidget* Named(const QString& name) const {
    const int n = name.section(QLatin1Char(' '), 1).toInt();
    if (name.startsWith(QLatin1String("row"))) return editGroup->GetEdit(n);
    if (name.startsWith(QLatin1String("bit"))) return checkGroup->GetBox(n);
    if (name == QLatin1String("edit")) return edit;
    if (name == QLatin1String("label")) return label;
    if (name == QLatin1String("check")) return check;
    if (name == QLatin1String("radio")) return radio;
    if (name == QLatin1String("combo")) return combo;
    if (name == QLatin1String("list")) return list;
    if (name == QLatin1String("led")) return led;
    if (name == QLatin1String("widget")) return widget;
    return nullptr;
  }
};

// A control's state as text, read without the binder: texts, "1"/"0" for
// boxes and lamps, indexes (-1: none selected), "shown"/"hidden" for others.
QString StateOf(const QWidget* c) {
  if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
  if (auto* l = qobject_cast<const QLabel*>(c)) return l->text();
  if (auto* b = qobject_cast<const QCheckBox*>(c)) return b->isChecked() ? "1" : "0";
  if (auto* r = qobject_cast<const RadioGroup*>(c)) return QString::number(r->ItemIndex());
  if (auto* x = qobject_cast<const QComboBox*>(c)) return QString::number(x->currentIndex());
  if (auto* x = qobject_cast<const QListWidget*>(c))
    return QString::number(x->selectedItems().isEmpty() ? -1 : x->currentRow());
  if (auto* d = qobject_cast<const Led*>(c)) return d->IsLit() ? "1" : "0";
  if (c) return c->isHidden() ? "hidden" : "shown";
  return QStringLiteral("none");
}

// Puts a control into a state as StateOf writes it.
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

// One row of showAndRead.
void Row(const char* name, const char* control, TControl kind, TShowAs as, double value, const char* before,
         const char* shown, const char* read) {
  QTest::newRow(name) << QString::fromUtf8(control) << kind << as << value << QString::fromUtf8(before)
                      << QString::fromUtf8(shown) << QString::fromUtf8(read);
}

// One row of texts.
void TextRow(const char* name, const char* control, const char* text, const char* shown, const char* readText,
             const char* number) {
  QTest::newRow(name) << QString::fromUtf8(control) << QString::fromUtf8(text) << QString::fromUtf8(shown)
                      << QString::fromUtf8(readText) << QString::fromUtf8(number);
}

QString Text(const std::optional<double>& v) { return v ? QString::number(*v) : QStringLiteral("nothing"); }

}  // namespace

class TestBinding : public QObject {
  Q_OBJECT
 private slots:
  void init() { QLocale::setDefault(QLocale::c()); }
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // ShowAs, then ReadAs: the state the control shows (as StateOf
  // writes it) and the value read back ("nothing" for none).
  void showAndRead_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<TControl>("kind");
    QTest::addColumn<TShowAs>("as");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");

    using A = TShowAs;
    using K = TControl;
    // Numbers: precision 4, decimals 1.
    Row("edit", "edit", K::Edit, A::Number, 12.5, "x", "12.5", "12.5");
    Row("edit, negative", "edit", K::Edit, A::Number, -3.25, "x", "-3.3", "-3.3");
    Row("label", "label", K::Label, A::Number, 123.4, "x", "123.4", "123.4");
    Row("label, wider than its precision", "label", K::Label, A::Number, 12345.0, "x", "1.235E4", "12350");
    Row("edit-group row", "row 0", K::Edit, A::Number, 25.0, "x", "25.0", "25");
    Row("edit-group row beyond the rows", "row 3", K::None, A::Number, 25.0, "none", "none", "nothing");
    // Check state: rounded, or exactly 1.
    Row("check box, 1.4 rounds to 1", "check", K::CheckBox, A::Checked, 1.4, "0", "1", "1");
    Row("check box, 0.5 rounds to 0", "check", K::CheckBox, A::Checked, 0.5, "1", "0", "0");
    Row("check box, 2", "check", K::CheckBox, A::Checked, 2.0, "1", "0", "0");
    Row("check box, exactly 1", "check", K::CheckBox, A::CheckedExact, 1.0, "0", "1", "1");
    Row("check box, not exactly 1", "check", K::CheckBox, A::CheckedExact, 1.2, "1", "0", "0");
    Row("check-group bit", "bit 2", K::CheckBox, A::Checked, 1.0, "0", "1", "1");
    Row("check-group bit cleared", "bit 3", K::CheckBox, A::Checked, 0.0, "1", "0", "0");
    Row("check-group bit beyond the boxes", "bit 4", K::None, A::Checked, 1.0, "none", "none", "nothing");
    // LED.
    Row("LED lit", "led", K::Led, A::Checked, 1.0, "0", "1", "1");
    Row("LED dark", "led", K::Led, A::Checked, 3.0, "1", "0", "0");
    Row("LED, not exactly 1", "led", K::Led, A::CheckedExact, 0.9, "1", "0", "0");
    // Indexes.
    Row("radio truncates", "radio", K::RadioGroup, A::IndexTruncated, 2.9, "0", "2", "2");
    Row("radio rounds", "radio", K::RadioGroup, A::Index, 2.9, "0", "3", "3");
    Row("radio beyond the items", "radio", K::RadioGroup, A::IndexTruncated, 5.0, "1", "-1", "-1");
    Row("radio negative", "radio", K::RadioGroup, A::IndexTruncated, -1.0, "1", "-1", "-1");
    Row("combo, halves to even", "combo", K::ComboBox, A::Index, 2.5, "0", "2", "2");
    Row("combo, last item", "combo", K::ComboBox, A::Index, 4.4, "0", "4", "4");
    Row("combo beyond the items", "combo", K::ComboBox, A::Index, 5.0, "1", "-1", "-1");
    Row("combo, far beyond", "combo", K::ComboBox, A::Index, 1e12, "1", "-1", "-1");
    Row("combo, not a number", "combo", K::ComboBox, A::Index, kNaN, "1", "-1", "-1");
    Row("combo, -0.4 is item 0", "combo", K::ComboBox, A::Index, -0.4, "1", "0", "0");
    Row("list", "list", K::ListBox, A::Index, 3.0, "0", "3", "3");
    Row("list beyond the items", "list", K::ListBox, A::Index, 7.0, "1", "-1", "-1");
    // Visibility.
    Row("visible", "widget", K::Other, A::Visible, 1.0, "hidden", "shown", "nothing");
    Row("hidden", "widget", K::Other, A::Visible, 0.0, "shown", "hidden", "nothing");
    // A rule the control does not serve: nothing shown, nothing read.
    Row("nothing", "edit", K::Edit, A::Nothing, 7.0, "x", "x", "nothing");
    Row("number in a check box", "check", K::CheckBox, A::Number, 1.0, "0", "0", "nothing");
    Row("number in a combo", "combo", K::ComboBox, A::Number, 1.0, "0", "0", "nothing");
    Row("index in an edit", "edit", K::Edit, A::Index, 1.0, "x", "x", "nothing");
    Row("index in a check box", "check", K::CheckBox, A::Index, 1.0, "0", "0", "nothing");
    Row("check state in a label", "label", K::Label, A::Checked, 1.0, "x", "x", "nothing");
    Row("check state in a radio group", "radio", K::RadioGroup, A::Checked, 1.0, "0", "0", "nothing");
    Row("number in a plain widget", "widget", K::Other, A::Number, 1.0, "shown", "shown", "nothing");
    Row("no control", "none", K::None, A::Number, 1.0, "none", "none", "nothing");
  }

  void showAndRead() {
    QFETCH(QString, control);
    QFETCH(TShowAs, as);
    QFETCH(double, value);
    QFETCH(QString, before);
    Controls controls;
    QWidget* c = controls.Named(control);
    QTEST(ControlKind(c), "kind");
    SetState(c, before);
    QCOMPARE(StateOf(c), before);
    ShowAs(c, as, value, 4, 1);
    QTEST(StateOf(c), "shown");
    QTEST(Text(ReadAs(c, as)), "read");
  }

  // Both decimal separators are read; numbers are shown with the user's.
  void userSeparator() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Controls controls;
    ShowNumber(controls.edit, 12.5, 4, 1);
    QCOMPARE(controls.edit->text(), QStringLiteral("12,5"));
    QCOMPARE(ReadAs(controls.edit, TShowAs::Number).value_or(-1), 12.5);
    controls.edit->setText(QStringLiteral("12.5"));
    QCOMPARE(ReadAs(controls.edit, TShowAs::Number).value_or(-1), 12.5);
  }

  // A text as it is, then the text and its number read back ("none": no
  // text, "nothing": no number).
  void texts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("readText");
    QTest::addColumn<QString>("number");

    TextRow("empty text", "edit", "", "", "", "nothing");
    TextRow("blanks", "edit", "   ", "   ", "   ", "nothing");
    TextRow("blanks around a number", "label", " 7 ", " 7 ", " 7 ", "7");
    TextRow("other separator", "edit", "12,5", "12,5", "12,5", "12.5");
    TextRow("letters", "label", "Aus", "Aus", "Aus", "nothing");
    TextRow("two numbers", "edit", "1-2", "1-2", "1-2", "nothing");
    TextRow("infinite", "edit", "inf", "inf", "inf", "nothing");
    TextRow("edit-group row", "row 1", "05.12", "05.12", "05.12", "5.12");
    TextRow("edit-group row beyond the rows", "row 9", "5", "none", "none", "nothing");
    TextRow("not in a check box", "check", "5", "0", "none", "nothing");
  }

  void texts() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    Controls controls;
    QWidget* c = controls.Named(control);
    ShowText(c, text);
    QTEST(StateOf(c), "shown");
    QTEST(ControlText(c).value_or(QStringLiteral("none")), "readText");
    QTEST(Text(ReadAs(c, TShowAs::Number)), "number");
  }

  // The text of an index control is its selected item's; empty for none.
  void selectedItemText_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    for (const char* control : {"radio", "combo", "list"}) {
      QTest::addRow("%s, item 3", control) << QString::fromLatin1(control) << 3 << "d";
      QTest::addRow("%s, none", control) << QString::fromLatin1(control) << 9 << "";
    }
  }

  void selectedItemText() {
    QFETCH(QString, control);
    QFETCH(int, index);
    Controls controls;
    QWidget* c = controls.Named(control);
    ShowIndex(c, 1);
    ShowIndex(c, index);
    QTEST(ControlText(c).value_or(QStringLiteral("none")), "text");
    QCOMPARE(ControlIndex(c).value_or(-2), index < 5 ? index : -1);
  }

  // Showing in a check group's box is a change of that box: the group's mask
  // follows and its click signal names the box.
  void checkGroupBit() {
    Controls controls;
    QSignalSpy clicks(controls.checkGroup, &TCheckGroup::OnCheckBoxClick);
    ShowAs(controls.checkGroup->GetBox(2), TShowAs::Checked, 1);
    ShowAs(controls.checkGroup->GetBox(0), TShowAs::Checked, 1);
    QCOMPARE(controls.checkGroup->GetMask(), 5u);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks.at(0).at(1).toInt(), 2);
    QCOMPARE(clicks.at(0).at(2).toBool(), true);
    // The same state again is no change.
    ShowAs(controls.checkGroup->GetBox(2), TShowAs::Checked, 1);
    QCOMPARE(clicks.size(), 2);
  }

  // Which controls a binding takes; any other control counts as none.
  void boundControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("takes");
    QTest::addColumn<bool>("bound");

    const int edit = int(TControl::Edit), label = int(TControl::Label);
    QTest::newRow("edit for an edit") << "edit" << edit << true;
    QTest::newRow("edit-group row for an edit") << "row 0" << edit << true;
    QTest::newRow("label for an edit") << "label" << edit << false;
    QTest::newRow("label for edit or label") << "label" << (edit | label) << true;
    QTest::newRow("check-group box for a check box") << "bit 1" << int(TControl::CheckBox) << true;
    QTest::newRow("check box for an LED") << "check" << int(TControl::Led) << false;
    QTest::newRow("LED for an LED") << "led" << int(TControl::Led) << true;
    QTest::newRow("radio group for a combo") << "radio" << int(TControl::ComboBox) << false;
    QTest::newRow("plain widget for any") << "widget" << int(AnyControl.toInt()) << true;
    QTest::newRow("no control for any") << "none" << int(AnyControl.toInt()) << false;
  }

  void boundControl() {
    QFETCH(QString, control);
    QFETCH(int, takes);
    QFETCH(bool, bound);
    Controls controls;
    QWidget* c = controls.Named(control);
    const TBinding binding{TShowAs::Number, TControls::fromInt(uint(takes))};
    QCOMPARE(BoundControl(c, binding), bound ? c : nullptr);
  }

  // A deleted control is no control.
  void deletedControl() {
    QPointer<QWidget> edit = new QLineEdit(QStringLiteral("5"));
    delete edit.data();
    ShowAs(edit.data(), TShowAs::Number, 1);
    QVERIFY(!ReadAs(edit.data(), TShowAs::Number));
    QCOMPARE(ControlKind(edit.data()), TControl::None);
  }

  void hintsAndCaptions() {
    Controls controls;
    SetControlHint(controls.editGroup->GetEdit(2), QStringLiteral("[0...9]"));
    QCOMPARE(controls.editGroup->GetEdit(2)->Hint(), QStringLiteral("[0...9]"));
    SetControlHint(controls.combo, QStringLiteral("tip"));
    QCOMPARE(controls.combo->toolTip(), QStringLiteral("tip"));
    SetControlHint(nullptr, QStringLiteral("tip"));
    QCOMPARE(ControlCaption(controls.check), QStringLiteral("box"));
    QCOMPARE(ControlCaption(controls.radio), QStringLiteral("r"));
    QCOMPARE(ControlCaption(controls.list), QString());
  }
};

QTEST_MAIN(TestBinding)
#include "tst_binding.moc"
