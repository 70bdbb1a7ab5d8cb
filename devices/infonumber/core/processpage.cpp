/*
 * Shows process replies on the page of an infonumber window. Each reply is decoded by the layout
 * picked at construction, turned into a view by the family's function and written by Apply into
 * the form's controls, looked up by name. The constructor fills captions, lists and raw-data rows
 * from that layout and hangs ShowImage, Blank and PollValue on the form's core as callbacks. What
 * PollValue stores, and the blink phase of the last view, go into the next image through Inputs.
 * With no layout for the model, images and blanking do nothing.
 */
#include "devices/infonumber/core/processpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <algorithm>

#include "bus/busprot.h"
#include "core/messages.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/sevensegment.h"
#include "core/windowhandles.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infonumberform.h"

namespace {

QString ProcessPageText(const char* text) { return QString::fromLatin1(text); }

// Item i is the text at combo index i, so codes can index the list. A null widget or one of
// another type gives an empty list.
QStringList ComboItems(QWidget* w) {
  QStringList items;
  if (auto* combo = qobject_cast<QComboBox*>(w))
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// A signal's text as an LED group item gives it, without the byte and bit it starts with ("S7.0 Zündung (9)",
// ".1 V1 (13)").
QString ProcessSignalText(const QString& item) {
  // The pattern is anchored at the start, so the trim must come first; ".1 V1 (13)" gives "V1
  // (13)", and an item without such a prefix stays as it is.
  static const QRegularExpression bit(QStringLiteral("^(S\\d+)?\\.\\d\\s*"));
  return item.trimmed().remove(bit);
}

}  // namespace

// The caption from the language table is only the fallback: a raw-view label for the same field
// and bit replaces it, and the last match wins. Such a label does not depend on the language, so
// it comes out the same before and after a switch. Needs a layout; the callers check for one.
QString TProcessPage::lampText(const QWidget* lamp, int language) const {
  QString text =
      InfoText(InfoLangTable(m_form->Model()), lamp->objectName() + QStringLiteral(".Caption"), language);
  for (const TProcessLed& led : m_layout->Leds)
    for (const TProcessGroup& g : m_layout->Groups)
      if (led.Led == lamp->objectName() && g.Field == led.Field && led.Bit < g.Labels.size())
        text = ProcessSignalText(g.Labels.at(led.Bit));
  return text;
}

// The form's Language must already be the new one here, since only the old one is passed in.
void TProcessPage::languageSwitched(int before) {
  if (!m_layout) return;
  const int now = m_form->Language;
  // The code lists item by item (the shown code stays chosen), the lamps' texts where they still are ours.
  for (auto it = m_layout->Items[0].cbegin(); it != m_layout->Items[0].cend(); ++it)
    if (auto* combo = qobject_cast<QComboBox*>(m_form->Control(it.key()))) {
      const QStringList was = m_layout->ItemsOf(it.key(), before), items = m_layout->ItemsOf(it.key(), now);
      // Items are swapped by position, so the combo and both lists must have the same length;
      // otherwise the combo keeps its texts.
      if (combo->count() != was.size() || was.size() != items.size()) continue;
      combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      // Renaming in place keeps the current index, which clearing and refilling would lose. An
      // item that no longer has its old list text is left alone.
      for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == was.at(i)) combo->setItemText(i, items.at(i));
    }
  for (QLabel* label : m_form->findChildren<QLabel*>()) {
    auto* lamp = qobject_cast<Led*>(label->buddy());
    if (!lamp) continue;
    // Label and tooltip are compared separately with the text the page would have set, so one
    // changed elsewhere keeps its wording while the other still follows the language.
    const QString was = lampText(lamp, before), text = lampText(lamp, now);
    if (label->text() == was) label->setText(text);
    if (lamp->toolTip() == was) lamp->setToolTip(text);
  }
}

TProcessPage::TProcessPage(TInfoNumberForm* form) : QObject(form), m_form(form) {
  const TInfoFamily& family = form->Family();
  // The family's own rule, where it has one, also looks at the window's ident; otherwise model and
  // generation decide. Both values must therefore be set on the form before the page is built.
  // Find gives nullptr for an unknown layout, hence the checks on m_layout.
  m_layout = ProcessLayouts().Find(form->Model(), family.IdentProcessLayout
                                                      ? family.IdentProcessLayout(form->FirmwareGen, form->WindowIdent)
                                                      : ProcessLayoutNumber(form->Model(), form->FirmwareGen));
  ManualClient = quint8(form->Family().ManualClientAtStart);

  // The raw-data view's groups and rows and the code lists from the layout.
  if (m_layout) {
    // The German table names the combos to fill, so a combo listed only in English would not be
    // touched.
    for (auto it = m_layout->Items[0].cbegin(); it != m_layout->Items[0].cend(); ++it)
      if (auto* combo = qobject_cast<QComboBox*>(form->Control(it.key()))) {
        combo->clear();
        combo->addItems(m_layout->ItemsOf(it.key(), form->Language));
      }
    for (const TProcessGroup& g : m_layout->Groups)
      if (auto* group = qobject_cast<LedGroup*>(form->Control(g.Group))) {
        group->setTitle(ProcessFieldName(g.Field));
        group->SetCaptions(g.Labels);
      }
    // A picture lamp is named as the raw view names its signal (the same bit of the same byte); a lamp of a
    // byte the raw view has no group for, or one the image never lights, by its own text.
    for (QLabel* label : form->findChildren<QLabel*>()) {
      auto* lamp = qobject_cast<Led*>(label->buddy());
      // Only empty labels are filled; one that already has a text keeps it, and its lamp gets no
      // tooltip here.
      if (!lamp || !label->text().isEmpty()) continue;
      const QString text = lampText(lamp, form->Language);
      label->setText(text);
      lamp->setToolTip(text);
    }
    if (auto* rows = qobject_cast<TEditGroup*>(form->Control(m_layout->RawGroup))) {
      QStringList items;
      // The longer of count and labels decides: RestFirst 6, RestCount 3 and the single label "A"
      // give "A", "Byte 7", "Byte 8". The layout's 16-bit rows follow, and Apply writes RawRows by
      // index, so a view must deliver its rows in this same order.
      for (int i = 0; i < std::max(m_layout->RestCount, int(m_layout->RestLabels.size())); ++i)
        items << (i < m_layout->RestLabels.size() ? m_layout->RestLabels.at(i)
                                                  : QStringLiteral("Byte %1").arg(m_layout->RestFirst + i));
      for (const TProcessRow& r : m_layout->Rows) items << r.Label;
      rows->SetItems(items);
      rows->SetpReadOnly(true);
    }
  }
  connect(form, &TInfoNumberForm::LanguageSwitched, this, &TProcessPage::languageSwitched);
  if (auto* box = qobject_cast<QCheckBox*>(form->Control(ProcessPageText("ChkBxRawData"))))
    connect(box, &QCheckBox::clicked, this, &TProcessPage::ChkBxRawDataClick);
  if (auto* box = qobject_cast<QCheckBox*>(form->Control(ProcessPageText("ChckBxStopK1"))))
    connect(box, &QCheckBox::clicked, this, &TProcessPage::ChckBxStopK1Click);
  if (auto* button = qobject_cast<QAbstractButton*>(form->Control(ProcessPageText("ToolButton1"))))
    connect(button, &QAbstractButton::clicked, this, &TProcessPage::ToolButton1Click);

  // The manual controls as the window opens.
  for (const char* name : {"BtnActivateHB", "BtnDeactivateHB", "TbBack", "TbUp", "TbDown", "CbBxKlappeJust",
                           "BtnSimInputs", "BtnOperationSim", "BtnRQ20Flap", "BtnStandbyHB"})
    form->EnableControl(ProcessPageText(name), false);
  for (const char* name : {"GrpBxHBButtons", "CbBxKlappeJust", "ChkBxStart", "ChkbxVentilieren", "ChkBxFE",
                           "ChkBxOpen", "ChkBxClose", "ChkBxHBPurge", "ChkBxStartHB", "ChkBxHBDalvit"})
    form->ShowControl(ProcessPageText(name), false);
  for (const char* name :
       {"ChkBxHbStart", "ChkBxHBVentilieren", "ChkBxHBFE", "ChkBxHBOpen", "ChkBxHBClose", "ChkBxHBSPS"}) {
    form->EnableControl(ProcessPageText(name), false);
    form->ShowControl(ProcessPageText(name), false);
  }
  // Item 1 depends on the flap, which is known only once PollValue has received its value, so the
  // choice starts on item 0.
  if (auto* function = qobject_cast<RadioGroup*>(form->Control(ProcessPageText("RGrpHBFunktion"))))
    function->SetItemIndex(0);

  // The callbacks capture this page, so the core must not call them after the page is destroyed.
  TInfoWindowCore& core = form->Core();
  core.ShowProcess = [this](const QByteArray& reply) { ShowImage(reply); };
  core.BlankProcess = [this] { Blank(); };
  core.PollValue = [this](int role, int value) { PollValue(role, value); };
}

// Read from the combos for every image instead of being kept, so the texts follow a language
// switch.
TProcessTexts TProcessPage::Texts() const {
  TProcessTexts t;
  t.DeviceStatus = ComboItems(m_form->Control(ProcessPageText("CbbxGeraeteStatus")));
  t.OperatingStatus = ComboItems(m_form->Control(ProcessPageText("cbBxBetriebsStatus")));
  t.ManualModes = ComboItems(m_form->Control(ProcessPageText("CbbxHB_Modus")));
  t.ManualSteps = ComboItems(m_form->Control(ProcessPageText("CbbxHB_Step")));
  if (const TInfoFamily& family = m_form->Family(); family.ProcessCodeTexts) {
    // The lookup handed to the family holds a guarded pointer: if it is called after the form is
    // gone, it returns nullptr instead of reaching into a deleted form.
    QPointer<TInfoNumberForm> form = m_form;
    family.ProcessCodeTexts(
        t, [form](const char* name) { return form ? form->Control(ProcessPageText(name)) : nullptr; });
  }
  return t;
}

// Collects the state an image cannot carry itself: check boxes, polled values and the blink phase
// left by the previous view. A box the window lacks gets no entry in InputBoxes.
TProcessInputs TProcessPage::Inputs() const {
  TProcessInputs in;
  in.Model = m_form->Model();
  in.Gen = m_form->FirmwareGen;
  in.Caption = m_form->Caption();
  if (auto* raw = qobject_cast<QCheckBox*>(m_form->Control(ProcessPageText("ChkBxRawData"))))
    in.RawData = raw->isChecked();
  in.BlinkPhase = BlinkPhase;
  in.P20Mode = P20Mode;
  in.P24 = P24;
  in.P25 = P25;
  in.Manual.FlapAvailable = FlapAvailable;
  if (auto* function = qobject_cast<RadioGroup*>(m_form->Control(ProcessPageText("RGrpHBFunktion"))))
    in.Manual.FunctionEnabled = function->isEnabled();
  for (const char* box :
       {"ChkBxHbStart", "ChkBxHBVentilieren", "ChkBxHBFE", "ChkBxHBOpen", "ChkBxHBClose", "ChkBxHBSPS"})
    if (auto* check = qobject_cast<QCheckBox*>(m_form->Control(ProcessPageText(box))))
      in.InputBoxes[ProcessPageText(box)] = check->isChecked();
  // Called last, so that the callback finds FlapAvailable and FunctionEnabled already filled in.
  if (ManualState) ManualState(in.Manual);
  return in;
}

void TProcessPage::ShowImage(const QByteArray& reply) {
  if (!m_layout) return;
  // Worked out again for every reply, as the protocol can change while the window is open; without
  // an active protocol the value is 3.
  if (m_form->Family().ManualClientByNetMode) ManualClient = ActiveProtocol && ActiveProtocol->NetMode ? 4 : 3;
  const TProcessImage image = DecodeProcessImage(m_layout, reply);
  const TInfoFamily& family = m_form->Family();
  // Done before the view is built, so a family without a view function still updates it. A reply
  // too short to hold the field leaves the earlier value standing.
  if (family.ProcessSetsComAccess && image.Has(TProcessField::ComAccess))
    m_form->Core().ComAccess = *image[TProcessField::ComAccess];
  if (!family.ProcessView) return;
  const TProcessView view = family.ProcessView(image, *m_layout, Texts(), Inputs());
  // Stored so that Inputs hands the phase back with the next image; blinking thus advances with
  // the replies.
  BlinkPhase = view.BlinkPhase;
  OperatingFlag23 = view.OperatingFlag23;
  OperatingFlag24 = view.OperatingFlag24;
  // Image and counter are updated before Apply, so that code run by the control changes already
  // finds the new image.
  LastImage = image;
  ++Images;
  Apply(view);
  if (view.FlamePilot && FlameMonitorHandle)
    SendMessage(FlameMonitorHandle, WM_FLAME_PILOT, view.FlamePilot->first, view.FlamePilot->second);
  if (view.FlameMain && FlameMonitorHandle)
    SendMessage(FlameMonitorHandle, WM_FLAME_MAIN, view.FlameMain->first, view.FlameMain->second);
  if (ImageShown) ImageShown(image);
}

// A status text is shown whole: its field grows to the longest text it has shown, never shrinking, so that
// the page does not move with every answer of the poll.
namespace {
void ShowWhole(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
  // keeps the beginning in view.
  edit->setCursorPosition(0);
  // The frame and the margins the edit keeps around its text.
  const int need = edit->fontMetrics().horizontalAdvance(text) + 16;
  // A text 120 pixels wide asks for 136; a later one of 80 asks for 96 and leaves the width at
  // 136.
  if (need > edit->minimumWidth()) edit->setMinimumWidth(need);
}
}  // namespace

// Takes the same way through Apply as an image, but leaves LastImage, the image counter and the
// blink phase untouched.
void TProcessPage::Blank() {
  if (!m_layout) return;
  const TInfoFamily& family = m_form->Family();
  Apply(family.ProcessBlank ? family.ProcessBlank(*m_layout) : ProcessBlank(*m_layout));
}

// Only entries present in the view are written, so a control it does not name keeps its state. In
// the typed lookups a missing control, or one of another type, is skipped.
void TProcessPage::Apply(const TProcessView& view) {
  for (auto it = view.Leds.cbegin(); it != view.Leds.cend(); ++it)
    if (auto* led = qobject_cast<Led*>(m_form->Control(it.key()))) led->SetLit(it.value());
  for (auto it = view.Texts.cbegin(); it != view.Texts.cend(); ++it) {
    // "group:row": a row of an edit group.
    if (const qsizetype colon = it.key().indexOf(u':'); colon > 0) {
      if (auto* rows = qobject_cast<TEditGroup*>(m_form->Control(it.key().left(colon)))) {
        // "EGrpK1_1_Rest:2" addresses row 2, counted from 0. A row part that is not a number reads
        // as 0, and a row outside the group is dropped.
        const int row = it.key().mid(colon + 1).toInt();
        if (row >= 0 && row < rows->RowCount()) rows->SetEditText(row, it.value());
      }
      continue;
    }
    QWidget* w = m_form->Control(it.key());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
      ShowWhole(edit, it.value());
    else if (auto* digit = qobject_cast<LedDigit*>(w))
      digit->SetText(it.value());
  }
  // An index of -1 leaves the combo with nothing selected.
  for (auto it = view.Combos.cbegin(); it != view.Combos.cend(); ++it)
    if (auto* combo = qobject_cast<QComboBox*>(m_form->Control(it.key()))) combo->setCurrentIndex(it.value());
  for (auto it = view.Groups.cbegin(); it != view.Groups.cend(); ++it)
    if (auto* group = qobject_cast<LedGroup*>(m_form->Control(it.key()))) group->SetMask(it.value());
  // Comes after the texts, so a raw row overrides a "group:row" text for the same row. A view with
  // fewer rows than the group leaves the remaining ones as they were.
  if (auto* rows = qobject_cast<TEditGroup*>(m_layout ? m_form->Control(m_layout->RawGroup) : nullptr))
    for (int i = 0; i < view.RawRows.size() && i < rows->RowCount(); ++i) rows->SetEditText(i, view.RawRows.at(i));
  for (auto it = view.Controls.Enabled.cbegin(); it != view.Controls.Enabled.cend(); ++it)
    m_form->EnableControl(it.key(), it.value());
  for (auto it = view.Controls.Visible.cbegin(); it != view.Controls.Visible.cend(); ++it)
    m_form->ShowControl(it.key(), it.value());
  if (view.Controls.FunctionItem1)
    if (auto* function = qobject_cast<RadioGroup*>(m_form->Control(ProcessPageText("RGrpHBFunktion"))))
      if (QAbstractButton* item = function->Button(1)) item->setEnabled(*view.Controls.FunctionItem1);
  // An unset temperature leaves the display alone, whereas a value of 0 is shown as "0".
  if (view.Temperature)
    if (auto* display = qobject_cast<TSevenSegmentDisplay*>(m_form->Control(ProcessPageText("LEDTemp"))))
      display->SetText(QString::number(*view.Temperature));
}

// Takes one polled value; the role index is compared with those of the window's configuration, and
// a role matching none of the four is ignored.
void TProcessPage::PollValue(int role, int value) {
  const TInfoWindowConfig& c = m_form->Core().Config();
  if (role == c.RoleIndex(QLatin1String(inforole::PollP40))) {
    // Raw values 1 and 2 count as a flap being there, anything else, 0 included, as none.
    FlapAvailable = value == 1 || value == 2;
    auto* function = qobject_cast<RadioGroup*>(m_form->Control(ProcessPageText("RGrpHBFunktion")));
    // While the group is disabled only the flag is stored; it reaches the view through Inputs with
    // the next image.
    if (function && function->isEnabled()) {
      if (QAbstractButton* item = function->Button(1)) item->setEnabled(FlapAvailable);
      // Moves the choice off item 1, which would otherwise stay selected although it has just been
      // disabled.
      if (!FlapAvailable && function->ItemIndex() == 1) function->SetItemIndex(0);
    }
  } else if (role == c.RoleIndex(QLatin1String(inforole::PollP20))) {
    // This and the two limits below change nothing on screen by themselves; the next image picks
    // them up.
    P20Mode = P20ModeOf(value);
  } else if (role == c.RoleIndex(QLatin1String(inforole::PollP24))) {
    P24 = LimitFromRaw(value);
  } else if (role == c.RoleIndex(QLatin1String(inforole::PollP25))) {
    P25 = LimitFromRaw(value);
  }
}

// View and covers are switched in opposite directions, so one gives way to the other. Without the
// check box the covers are shown.
void TProcessPage::ChkBxRawDataClick() {
  auto* raw = qobject_cast<QCheckBox*>(m_form->Control(ProcessPageText("ChkBxRawData")));
  const bool rawView = raw && raw->isChecked();
  m_form->ShowControl(m_form->Family().RawDataView, rawView);
  m_form->ShowControl(m_form->Family().RawDataCovers, !rawView);
}

void TProcessPage::ChckBxStopK1Click() {
  auto* stop = qobject_cast<QCheckBox*>(m_form->Control(ProcessPageText("ChckBxStopK1")));
  TInfoWindowCore& core = m_form->Core();
  core.StopK1 = stop && stop->isChecked();
  if (core.StopK1) return;  // the next reply stops the poll
  // Unticked: the last image again, as if the process buffer had just finished, which queues the next request.
  TXChgBytes_CCom* process = core.Buffer(core.Config().Poll.ProcessRole);
  if (!process) return;
  // Posting instead of calling lets this click finish before the reply is handled again. With no
  // reply of sufficient length to repeat, the poll is started afresh, but only while page 0 is the
  // active one.
  if (process->Reply.size() >= core.Config().Poll.MinLength)
    PostMessage(&core, WM_XCHG_DONE, 0, process);
  else if (m_form->ActivePage() == 0)
    core.StartPoll(0);
}

// Without a main window to receive the request, the click has no effect.
void TProcessPage::ToolButton1Click() {
  if (MainWindowHandle) SendMessage(MainWindowHandle, WM_OPEN_FLAME_MONITOR, 1);
}
