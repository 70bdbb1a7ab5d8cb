/*
 * Connects the window's controls to the phase presets and the production sequence. The sequence
 * fetches its pauses and number through callbacks and reports back by signals. Controls are looked
 * up by name, and one that is not found is skipped.
 */
#include "devices/infonumber/ukn2xx/ukn2xxwindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/ukn2xx/ukn2xxfamily.h"

using namespace Qt::StringLiterals;

TfrmUKN2xx::TfrmUKN2xx(const TWindowContext& context, QWidget* parent)
    : TInfoNumberForm(InfoFamily(TInfoModel::UKN2xx), context, parent) {
  // Nothing is read at opening: the caption alone names the identity the variant check compares.
  BuildVariantCaption();
  m_calibration = new TUknCalibration(*this);
  bindSequence();
  if (auto* presets = qobject_cast<RadioGroup*>(Control(u"RGrpPhasenwinkel"_s))) {
    // Set before the connection is made, so this first choice cannot run the handler and overwrite
    // the HW rows.
    presets->SetItemIndex(0);
    connect(presets, &RadioGroup::Click, this, &TfrmUKN2xx::RGrpPhasenwinkelONClick);
  }
}

// Item 0 puts 90 and 80 into rows 7 and 8, item 1 puts 10 and 90; nothing is sent to the unit
// here.
void TfrmUKN2xx::RGrpPhasenwinkelONClick() {
  auto* presets = qobject_cast<RadioGroup*>(Control(u"RGrpPhasenwinkel"_s));
  auto* rows = qobject_cast<TEditGroup*>(Control(u"EGrpHWParas"_s));
  if (!presets || !rows) return;
  const QPair<QString, QString> angles = UknPhasePreset(presets->ItemIndex());
  rows->SetEditText(ukn::PhaseOnRow, angles.first);
  rows->SetEditText(ukn::PhaseOffRow, angles.second);
}

void TfrmUKN2xx::bindSequence() {
  // Indexed by TPause, so the names must keep the enum's order. Static, because the lambdas use
  // the array after this method has returned.
  static constexpr const char* kPauses[] = {"edtPauseKaltstart", "edtPauseDisplayTest", "edtPauseK5"};
  for (const char* name : kPauses)
    if (auto* edit = qobject_cast<QLineEdit*>(Control(QLatin1String(name)))) edit->setText(u"100"_s);
  TUknProductionSequence::TInputs inputs;
  // The text is read when a pause begins, so an edit made while the sequence runs counts from the
  // next pause on.
  inputs.Pause = [this](TUknProductionSequence::TPause pause) {
    auto* edit = qobject_cast<QLineEdit*>(Control(QLatin1String(kPauses[pause])));
    return edit ? edit->text() : QString();
  };
  inputs.Number = [this] {
    auto* edit = qobject_cast<QLineEdit*>(Control(u"EdtINr"_s));
    return edit ? edit->text() : QString();
  };
  m_sequence = new TUknProductionSequence(Service(), std::move(inputs), this);
  // The box shows the sequence's state; the user changes it only through "Start/Stop Sequenz".
  if (auto* box = qobject_cast<QCheckBox*>(Control(u"chkBxSequence"_s))) {
    box->setEnabled(false);
    connect(m_sequence, &TUknProductionSequence::RunningChanged, box, &QCheckBox::setChecked);
  }
  // The sequence has already stopped when this signal comes, so the box is cleared before the
  // message appears.
  connect(m_sequence, &TUknProductionSequence::PauseRefused, this, [this](TUknProductionSequence::TPause pause) {
    Message(u" Value out of limits!"_s);
    if (QWidget* edit = Control(QLatin1String(kPauses[pause]))) edit->setFocus();
  });
  if (auto* b = qobject_cast<QPushButton*>(Control(u"BtnProd"_s)))
    connect(b, &QPushButton::clicked, m_sequence, [this] { m_sequence->Prod(); });
  if (auto* b = qobject_cast<QPushButton*>(Control(u"BtnStartSequence"_s)))
    connect(b, &QPushButton::clicked, m_sequence, &TUknProductionSequence::StartStop);
}
