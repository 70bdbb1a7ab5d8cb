#pragma once
// The parameter tab of the VTK 570 and HLD 500 windows: it binds the tab's
// buttons, combos and sub-page events to the model's rules (paramrules.h)
// and to ParameterJobs, and hooks the parameter job of the window's core
// (read complete, write ended), the variant caption and the HW write. The
// rules see the window's controls through TParamControls.
//
// Change handlers run on the user's activation of a combo (QComboBox::
// activated), never on a programmatic change.

#include <QObject>
#include <memory>

#include "devices/infonumber/core/parameterjobs.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/core/paramrules.h"

class TInfoNumberForm;

class TParameterPage : public QObject {
  Q_OBJECT
 public:
  explicit TParameterPage(TInfoNumberForm& form);
  ~TParameterPage() override;

  void BtnParasReadClick();
  void BtnParasWriteClick();
  void BtnDefaultParasClick();
  void BtnValidateParasClick();
  // A sub-page of PgCtrlParas shown: the process time-out runs on the sub-pages with tick rules.
  void SubPageChanged();
  // One tick of the process time-out.
  void TimeoutProcessTick();
  // The VTK 570's HW write with validation: defaults and plausibility first; false stops it.
  bool HWWriteRules(int job);

  bool Validation() const;
  TParamControls& Form() { return *m_paramForm; }
  TParamRules& Rules() { return *m_rules; }
  ParameterJobs& Jobs() { return *m_jobs; }

 private:
  void sync();
  void readComplete();

  TInfoNumberForm& m_form;
  std::unique_ptr<TParamControls> m_paramForm;
  std::unique_ptr<TParamRules> m_rules;
  std::unique_ptr<ParameterJobs> m_jobs;
  QString m_readEntry = QStringLiteral("BtnParasRead");
  QString m_writeEntry = QStringLiteral("BtnParasWrite");
};
