/*
 * Binds the manual-operation controls of a form, found by name, to the TManualOperation object
 * that this class creates and owns. The constructor makes that object first, then routes button
 * clicks, buffer replies, the process page's state request and the form's close guard to it. In
 * the other direction the operation reads and changes the controls through the overridden methods.
 * Where a lookup casts the found widget, a missing control or one of another kind is passed over
 * or gives a default.
 */
#include "devices/infonumber/core/manualpage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMdiSubWindow>

#include "core/widgets/led.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/processpage.h"

namespace {
QString ManualPageText(const char* text) { return QString::fromLatin1(text); }
}  // namespace

TManualPage::TManualPage(TInfoNumberForm* form, quint8 deviceCode, QList<std::pair<QString, int>> simulationBits)
    : QObject(form), m_form(form) {
  TProcessPage* process = &form->Process();
  TManualOperation::TSetup setup;
  setup.Model = form->Model();
  setup.Gen = form->FirmwareGen;
  setup.DeviceCode = deviceCode;
  setup.SimulationBits = simulationBits;
  setup.Sequence = &form->ManualSequence;
  // The setup takes functions rather than values, because the page's state changes after this
  // constructor has run; the page is read at the moment of the call.
  setup.Client = [process] { return process->ManualClient; };
  // Without process images, or with an image that holds no value for the field, the mode and the
  // step below come out as -1.
  setup.Mode = [process] { return process->Images ? process->LastImage[TProcessField::Mode].value_or(-1) : -1; };
  setup.Step = [process] { return process->Images ? process->LastImage[TProcessField::Step].value_or(-1) : -1; };
  setup.FlapAvailable = [process] { return process->FlapAvailable; };
  setup.OperatingFlag23 = [process] { return process->OperatingFlag23; };
  setup.OperatingFlag24 = [process] { return process->OperatingFlag24; };
  m_operation = std::make_unique<TManualOperation>(form->Core(), *this, setup);
  TManualOperation* op = m_operation.get();

  // Qt ignores setChecked on a button that is not checkable, so without this SetPressed would have
  // no effect on these two and Pressed would stay false.
  for (const char* name : {"TbUp", "TbDown"})
    if (auto* button = qobject_cast<QAbstractButton*>(form->Control(ManualPageText(name))))
      button->setCheckable(true);
  const std::pair<const char*, void (TManualOperation::*)()> clicks[] = {
      {"BtnActivateHB", &TManualOperation::BtnActivateHBClick},
      {"BtnDeactivateHB", &TManualOperation::BtnDeactivateHBClick},
      {"TbOK", &TManualOperation::TbOKClick},
      {"TbBack", &TManualOperation::TbBackClick},
      {"TbUp", &TManualOperation::TbUpClick},
      {"TbDown", &TManualOperation::TbDownClick},
      {"tbReset", &TManualOperation::tbResetClick},
      {"BtnStandbyHB", &TManualOperation::BtnStandbyHBClick},
      {"BtnSimInputs", &TManualOperation::BtnSimInputsClick},
      {"BtnOperationSim", &TManualOperation::BtnOperationSimClick},
      {"BtnRQ20Flap", &TManualOperation::BtnRQ20FlapClick},
      {"BtnSendHandTel1", &TManualOperation::BtnSendHandTel1Click},
      {"Button1", &TManualOperation::Button1Click},
      {"ChkBxHbStart", &TManualOperation::ChkBxStartClick},
      {"ChkBxHBVentilieren", &TManualOperation::ChkBxStartClick},
      {"ChkBxHBFE", &TManualOperation::ChkBxStartClick},
      {"ChkBxHBOpen", &TManualOperation::ChkBxStartClick},
      {"ChkBxHBClose", &TManualOperation::ChkBxStartClick},
      {"ChkBxHBSPS", &TManualOperation::ChkBxStartClick},
      {"ChkBxStart", &TManualOperation::ChkBxStartClick},
      {"ChkbxVentilieren", &TManualOperation::ChkBxStartClick},
      {"ChkBxFE", &TManualOperation::ChkBxStartClick},
      {"ChkBxOpen", &TManualOperation::ChkBxStartClick},
      {"ChkBxClose", &TManualOperation::ChkBxStartClick},
  };
  // The operation is the receiver, so Qt drops these connections when it is destroyed. A name the
  // window does not have is skipped, which lets one table serve windows with different buttons.
  for (const auto& [name, handler] : clicks)
    if (auto* button = qobject_cast<QAbstractButton*>(form->Control(ManualPageText(name))))
      connect(button, &QAbstractButton::clicked, op, handler);
  // The family's own simulation boxes not among the pairs above.
  for (const auto& [name, bit] : simulationBits) {
    static const QStringList known{ManualPageText("ChkBxStart"), ManualPageText("ChkbxVentilieren"),
                                   ManualPageText("ChkBxFE"), ManualPageText("ChkBxOpen"),
                                   ManualPageText("ChkBxClose")};
    // These boxes were connected by the table above; a second connection would run ChkBxStartClick
    // twice for one click.
    if (known.contains(name)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(form->Control(name)))
      connect(button, &QAbstractButton::clicked, op, &TManualOperation::ChkBxStartClick);
  }

  // The replies of the manual buffers; other roles go on to whoever handled them before.
  TInfoWindowCore& core = form->Core();
  // Copied before it is replaced: the new function passes on to it what Reply turns down, so
  // replies for earlier hooks still arrive.
  auto previous = core.RoleDone;
  core.RoleDone = [op, previous](int role, TXChgBytes_CCom& buffer) {
    if (!op->Reply(role, buffer) && previous) previous(role, buffer);
  };
  // The process page's refresh reads the tags and pressed states from here.
  process->ManualState = [this, op](TManualInputs& in) {
    // Filled in on request, so the process page gets the button states and tags as they are at its
    // refresh and keeps no copy that could go stale.
    in.UpPressed = Pressed(ManualPageText("TbUp"));
    in.DownPressed = Pressed(ManualPageText("TbDown"));
    in.UpTag = op->UpTag;
    in.DownTag = op->DownTag;
    in.SimInputsTag = op->SimInputsTag;
    in.OperationSimTag = op->OperationSimTag;
  };
  // The continuation given to BeginClose may outlive the form. A QPointer turns null when its
  // object is destroyed, so a call after that returns at once.
  QPointer<TInfoNumberForm> guarded = form;
  form->CloseGuard = [op, guarded] {
    return op->BeginClose([guarded] {
      if (!guarded) return;
      // A form in an MDI area is closed through the subwindow that frames it; a form without one
      // closes itself.
      if (auto* sub = qobject_cast<QMdiSubWindow*>(guarded->parentWidget()))
        sub->close();
      else
        guarded->close();
    });
  };
}

TManualPage::~TManualPage() = default;

bool TManualPage::Checked(const QString& box) const {
  // A failed lookup counts as not checked.
  auto* b = qobject_cast<QAbstractButton*>(m_form->Control(box));
  return b && b->isChecked();
}

void TManualPage::SetChecked(const QString& box, bool on) {
  if (auto* b = qobject_cast<QAbstractButton*>(m_form->Control(box))) b->setChecked(on);
}

int TManualPage::Selected(const QString& list) const {
  QWidget* w = m_form->Control(list);
  if (auto* radio = qobject_cast<RadioGroup*>(w)) return radio->ItemIndex();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
  // Same value as a combo box without a selection, so callers can't tell a missing list from an
  // empty choice.
  return -1;
}

bool TManualPage::Enabled(const QString& control) const {
  QWidget* w = m_form->Control(control);
  // isEnabled also reflects the parents: a control inside a disabled group counts as disabled.
  return w && w->isEnabled();
}

void TManualPage::Enable(const QString& control, bool on) { m_form->EnableControl(control, on); }

void TManualPage::Show(const QString& control, bool on) { m_form->ShowControl(control, on); }

// Pressed means latched, not held down by the mouse: the answer comes from isChecked, not isDown.
bool TManualPage::Pressed(const QString& button) const { return Checked(button); }

void TManualPage::SetPressed(const QString& button, bool down) { SetChecked(button, down); }

void TManualPage::SetLedOnColour(const QString& led, const QColor& colour) {
  if (auto* l = qobject_cast<Led*>(m_form->Control(led))) l->SetColour(colour);
}

// Without a raw-data box Checked gives false, so the picture counts as shown.
bool TManualPage::PictureShown() const { return !Checked(ManualPageText("ChkBxRawData")); }

QString TManualPage::Caption() const { return m_form->Caption(); }
