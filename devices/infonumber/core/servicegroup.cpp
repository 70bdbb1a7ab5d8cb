/*
 * Ties the controls of a window's service group to the service commands, looking each control up
 * by its form name and passing over those the form does not have. Binding sets the texts first,
 * then connects the buttons, then picks one of several output forms by the controls and command
 * rows it finds. A click reads its widgets at that moment and hands plain values to the commands;
 * results, programming mode and the busy state come back through signals. A family's rows must be
 * set before binding, because they are consulted once, while the buttons are connected.
 */
#include "devices/infonumber/core/servicegroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <array>

#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/servicecommands.h"

using namespace Qt::StringLiterals;

namespace {

// Control is read as Latin-1 and Text as UTF-8, so umlauts belong in Text only.
struct TCaption {
  const char* Control;
  const char* Text;
};
constexpr TCaption kCaptions[] = {
    {"BtnKaltstart", "Kaltstart"},
    {"BtnInitAll", "Init All"},
    {"BtnInitHW", "InitHW"},
    {"BtnInitFs", "InitFS"},
    {"BtnDisplayON", "Display ON"},
    {"BtnDisplayOFF", "Display OFF"},
    {"LblKxInfoNr", "InfoNr"},
    {"LblKxVal", "Val/Result"},
    {"BtnReadINr", "Read InfoNr"},
    {"BtnWriteINr", "Write InfoNr"},
    {"BtnProgModeON_Off", "ProgMode"},
    {"ChkBxProgModeON", "ON"},
    {"BtnPruefMod", "Pruef-Modus"},
    {"BtnWStart", "Warmstart"},
    {"BtnSetOutputs", "Ausgänge setzen"},
    {"BtnResetOutputs", "Reset Ausgänge"},
    {"BtnHWReset", "HW-Reset"},
    {"ChkBxAll", "Alle"},
    {"BtnSetIgnition", "Fl. auf Zü"},
    {"ChkBxSetIgnition", "OFF/ON"},
};

// Null when the name is absent and also when the control has another class, so one test at the
// caller covers both.
template <typename T>
T* Get(const TControlSet& controls, const char* name) {
  return qobject_cast<T*>(controls.Control(QString::fromUtf8(name)));
}

// The raw rows of the three-mask form, in the group's order.
enum TRawRow { RawData0 = 0, RawData1 = 1, RawMode = 2, RawData2 = 3, RawRows = 4 };

// The outputs as three check groups (M5, M6, M8) and a type, or, with "Rohdaten", as four raw rows.
void BindThreeMaskOutputs(const TControlSet& controls, TServiceCommands& commands) {
  // Guarded pointers, because the handlers below keep them after this function returns; a widget
  // destroyed earlier then reads as null.
  QPointer<TCheckGroup> m5 = Get<TCheckGroup>(controls, "ChkGrpPruefOutputsM5");
  QPointer<TCheckGroup> m6 = Get<TCheckGroup>(controls, "ChkGrpPruefOutputsM6");
  QPointer<TCheckGroup> m8 = Get<TCheckGroup>(controls, "ChkGrpPruefOutputsM8");
  QPointer<QComboBox> type = Get<QComboBox>(controls, "CbbxPruefType");
  QPointer<QCheckBox> rawBox = Get<QCheckBox>(controls, "ChkBxRawPruef");
  QPointer<TEditGroup> raw = Get<TEditGroup>(controls, "EGrpPruefRaw");
  if (raw) {
    // A raw row is one byte: anything else is refused with the group's limit message.
    for (int i = 0; i < raw->RowCount(); ++i)
      if (TEditGroupButton* e = raw->GetEdit(i)) {
        e->RawMin = 0;
        e->RawMax = 255;
      }
    raw->SetAllEditTexts(QStringLiteral("0"));
  }
  const auto rawOn = [rawBox] { return rawBox && rawBox->isChecked(); };
  const auto swap = [m5, m6, m8, type, raw](bool on) {
    for (QWidget* w : {static_cast<QWidget*>(m5.data()), static_cast<QWidget*>(m6.data()),
                       static_cast<QWidget*>(m8.data()), static_cast<QWidget*>(type.data())})
      if (w) w->setVisible(!on);
    if (raw) raw->setVisible(on);
  };
  if (rawBox) QObject::connect(rawBox, &QCheckBox::toggled, &commands, swap);
  // toggled reports changes only, so the starting visibility is set by hand. Without the raw box
  // rawOn is false and the check groups show.
  swap(rawOn());
  const auto mask = [](const QPointer<TCheckGroup>& g) { return g ? quint8(g->GetMask() & 0xFF) : quint8(0); };
  // With nothing selected the index is -1, which would become 255 as a byte; 0 is sent instead.
  const auto typeIndex = [type] { return type && type->currentIndex() >= 0 ? quint8(type->currentIndex()) : quint8(0); };
  // The handlers capture by value, and a QObject cannot be copied, so they take this pointer. The
  // commands are also the connections' context, so no handler runs after they are gone.
  TServiceCommands* c = &commands;
  if (auto* b = Get<QPushButton>(controls, "BtnSetOutputs"))
    QObject::connect(b, &QPushButton::clicked, &commands, [=] {
      if (!rawOn()) return void(c->SetOutputs(mask(m5), mask(m6), mask(m8), typeIndex()));
      if (!raw || raw->RowCount() < RawRows) return;
      quint8 bytes[RawRows] = {};
      for (int i = 0; i < RawRows; ++i) {
        // The returned byte alone does not show a refusal, so the row's text is compared before
        // and after the read. With 300 typed the group puts 0 in its place, the texts differ, and
        // the click ends with the rows already read discarded.
        const QString before = raw->GetEditText(i);
        bytes[i] = raw->GetRawValue(i);
        // Refused (the group said why and put its minimum in): nothing is sent.
        if (raw->GetEditText(i) != before) return;
      }
      // The type is the last argument but the third raw row. Rows 1, 2, 3, 4 are passed as 1, 2,
      // 4, 3 and leave as [1][2][3][4], since the telegram carries the type before the last mask.
      c->SetOutputs(bytes[RawData0], bytes[RawData1], bytes[RawData2], bytes[RawMode]);
    });
  if (auto* b = Get<QPushButton>(controls, "BtnResetOutputs"))
    QObject::connect(b, &QPushButton::clicked, &commands, [=] {
      // The raw rows are cleared in either mode, so old bytes do not reappear when the raw form is
      // shown again.
      if (raw) raw->SetAllEditTexts(QStringLiteral("0"));
      if (rawOn()) return void(c->SetOutputs(0, 0, 0, 0));
      for (const QPointer<TCheckGroup>& g : {m5, m6, m8})
        if (g) g->SetMask(0);
      // Unlike the raw reset, this one keeps the selected type in the telegram.
      c->SetOutputs(0, 0, 0, typeIndex());
    });
}

struct TOutputBox {
  const char* Text;
  int Bit;
};
// A box's place in the list is not its bit: the fifth box sets bit 8, so all five ticked give
// 0x010F.
constexpr TOutputBox kValveIgnitionOutputs[] = {
    {"V2", 0}, {"V1", 1}, {"SK-Rel", 2}, {"Störung", 3}, {"Zündung", 8}};

}  // namespace

QStringList ServiceOutputTexts(TInfoModel model) { return InfoFamily(model).ServiceOutputs; }

QStringList ValveIgnitionOutputs() {
  QStringList out;
  for (const TOutputBox& box : kValveIgnitionOutputs) out << QString::fromUtf8(box.Text);
  return out;
}

// Walks the same table as the texts, so entry i here is the bit of text i.
QList<int> ValveIgnitionOutputBits() {
  QList<int> out;
  for (const TOutputBox& box : kValveIgnitionOutputs) out << box.Bit;
  return out;
}

// Call it once for a set of controls: a second call would connect each button again and append the
// output types a second time.
void BindServiceGroup(const TControlSet& controls, TInfoModel model, int gen, TServiceCommands& commands) {
  for (const TCaption& c : kCaptions) {
    QWidget* w = controls.Control(QString::fromLatin1(c.Control));
    const QString text = QString::fromUtf8(c.Text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (w) w->setWindowTitle(text);
  }
  if (auto* group = Get<QGroupBox>(controls, "GrpBxK8")) group->setTitle(InfoFamily(model).ServiceGroupCaption);
  QPointer<TCheckGroup> outputs = Get<TCheckGroup>(controls, "ChkGrpPruefOutputs");
  if (outputs) {
    outputs->SetColumns(2);
    outputs->SetCaption(QStringLiteral("test"));
    outputs->SetItems(ServiceOutputTexts(model));
  }
  QPointer<QComboBox> type = Get<QComboBox>(controls, "CbbxPruefType");
  // The item's index is the type value sent, so the order matters: 0, 1, 2.
  if (type) type->addItems({u"COM_OFF"_s, u"COM_AUSGANG"_s, u"COM_IMPULS"_s});
  QPointer<QLineEdit> number = Get<QLineEdit>(controls, "EdtINr");
  QPointer<QLineEdit> value = Get<QLineEdit>(controls, "EdtResultINr");
  QPointer<QCheckBox> progOn = Get<QCheckBox>(controls, "ChkBxProgModeON");
  // Holds references to this function's arguments and is used only during binding; the handlers
  // passed in must keep copies of what they need.
  const auto click = [&](const char* name, std::function<void()> f) {
    if (auto* b = Get<QPushButton>(controls, name)) QObject::connect(b, &QPushButton::clicked, &commands, f);
  };
  TServiceCommands* c = &commands;
  click("BtnKaltstart", [c] { c->ColdStart(); });
  click("BtnWStart", [c] { c->WarmStart(); });
  QPointer<QCheckBox> copy = Get<QCheckBox>(controls, "chkBxCopy2KLS");
  // A disabled copy box counts as not ticked, even if its check mark is still set.
  click("BtnInitAll", [c, model, gen, copy] { c->InitAll(model, gen, copy && copy->isEnabled() && copy->isChecked()); });
  click("BtnInitHW", [c, model, gen] { c->InitHW(model, gen); });
  click("BtnInitFs", [c] { c->InitFS(); });
  click("BtnDisplayON", [c] { c->DisplayTest(true); });
  click("BtnDisplayOFF", [c] { c->DisplayTest(false); });
  click("BtnReadINr", [c, number] { if (number) c->ReadInfoNr(number->text()); });
  click("BtnWriteINr", [c, number, value] { if (number && value) c->WriteInfoNr(number->text(), value->text()); });
  click("BtnProgModeON_Off", [c, progOn] { c->ProgMode(progOn && progOn->isChecked()); });
  click("BtnPruefMod", [c] { c->TestMode(); });
  click("BtnHWReset", [c] { c->HWReset(); });
  // Without the box there is no on or off to send, so the button stays unconnected rather than
  // always releasing.
  if (auto* ignition = Get<QCheckBox>(controls, "ChkBxSetIgnition"))
    click("BtnSetIgnition", [c, box = QPointer<QCheckBox>(ignition)] { c->SetIgnition(box && box->isChecked()); });
  if (Get<TCheckGroup>(controls, "ChkGrpPruefOutputsM5")) {
    BindThreeMaskOutputs(controls, commands);
  } else if (QPointer<TCheckGroup> single = Get<TCheckGroup>(controls, "ChkGrpOutputs")) {
    // One group whose boxes set the family's bits of one 16-bit mask.
    const TInfoFamily& family = InfoFamily(model);
    single->SetItems(family.ServiceOutputs);
    click("BtnSetOutputs", [c, single, bits = family.ServiceOutputBits] {
      quint16 mask = 0;
      const quint32 boxes = single ? quint32(single->GetMask()) : 0;
      // Maps box positions to the family's bits. With bits 0, 1, 2, 3, 8 and the first and fifth
      // boxes ticked, boxes is 0x11 and the mask becomes 0x0101.
      for (int box = 0; box < bits.size(); ++box)
        if (boxes & (1u << box)) mask |= quint16(1u << bits.at(box));
      c->SetOutputMask(mask);
    });
  } else {
    // A family with four output groups sends their masks in one telegram; "Alle" ticks or clears them all.
    const std::array<QPointer<TCheckGroup>, 4> groups{
        Get<TCheckGroup>(controls, "ChkGrpOutputs1"), Get<TCheckGroup>(controls, "ChkGrpOutputs2"),
        Get<TCheckGroup>(controls, "ChkGrpOutputs3"), Get<TCheckGroup>(controls, "ChkGrpOutputs4")};
    if (ServiceCommandRow(TServiceButton::SetOutputGroups, commands.Rows()))
      click("BtnSetOutputs", [c, groups] {
        std::array<quint8, 4> masks{};
        // A missing group sends 0 but keeps its place, so the other masks do not shift.
        for (size_t i = 0; i < groups.size(); ++i) masks[i] = groups[i] ? quint8(groups[i]->GetMask() & 0xFF) : 0;
        c->SetOutputGroups(masks);
      });
    else
      click("BtnSetOutputs", [c, outputs, type] {
        c->SetOutputs(outputs ? quint16(outputs->GetMask() & 0xFFFF) : 0, type ? type->currentIndex() : -1);
      });
    // Reacts to clicked, which setChecked does not emit. It only changes the boxes; the outputs
    // are sent by their own button.
    if (auto* all = Get<QCheckBox>(controls, "ChkBxAll"))
      QObject::connect(all, &QCheckBox::clicked, &commands, [groups](bool on) {
        for (const QPointer<TCheckGroup>& g : groups)
          if (g) g->SetMask(on ? 0xFF : 0);
      });
    click("BtnResetOutputs", [c, outputs, type] {
      if (outputs) outputs->SetMask(0);
      c->ResetOutputs(type ? type->currentIndex() : -1);
    });
  }
  QObject::connect(&commands, &TServiceCommands::ResultRead, &commands,
                   [value, sw = QPointer<QLineEdit>(Get<QLineEdit>(controls, "EdtSwitchAdr"))](quint16, quint16 v, const QString& address) {
                     // This field is also the input of Write InfoNr, so a value just read is what
                     // the next write sends unless it is edited.
                     if (value) value->setText(QString::number(v));
                     // The address is empty for other info numbers, and the last one shown then
                     // stays.
                     if (sw && !address.isEmpty()) sw->setText(address);
                   });
  QObject::connect(&commands, &TServiceCommands::ProgModeShown, &commands, [progOn](bool on) {
    // Ticking the box sends nothing, as only the button's click does, so showing the state here
    // cannot start another command.
    if (progOn) progOn->setChecked(on);
  });
  QObject::connect(&commands, &TServiceCommands::BusyChanged, &commands,
                   [group = QPointer<QWidget>(controls.Control(QStringLiteral("GrpBxK8")))](bool busy) {
                     if (group) group->setEnabled(!busy);
                   });
}
