#pragma once
// The MRZ's manual-mode parameters (firmware 1 on): P43 (which units and
// which wiring manual mode drives) in the combo of the caption's model, its
// number carried by the hidden EdtHandbetrieb (carriers_mrz.txt), and P34 in
// RGrpHandbetrieb. After a read only the model's combo keeps its item, so a
// write takes P43 from that combo alone; a P43 the combo has no item for
// stays as read until the user chooses one.
//
// The wiring picture of the chosen P43 item comes from the working directory
// by a fixed name per model and item, stretched into ImageHB; it follows the
// visible combo's selection (hidden without one). A picture that cannot be
// loaded leaves the one shown, without a message.

#include <QObject>
#include <QString>

#include "devices/infonumber/core/noparamrules.h"

class TInfoNumberForm;

// The wiring picture of a P43 item of the model's combo.
QString MrzWiringPicture(bool is700, int item);

class TMrzParamRules final : public TNoParamRules {
 public:
  explicit TMrzParamRules(IParamForm& form) : TNoParamRules(form, TInfoModel::MRZ) {}
  // The other model's combo loses the item the read gave it.
  void ReadEndHandlers() override;
};

class TMrzWiringPicture : public QObject {
  Q_OBJECT
 public:
  explicit TMrzWiringPicture(TInfoNumberForm& form);
  // The item whose picture ImageHB holds (-1: none loaded yet).
  int LoadedItem() const { return m_loaded; }

 private:
  void comboChanged(bool is700, int item);

  TInfoNumberForm& m_form;
  int m_loaded = -1;
};
