#pragma once
// The MRZ 700/710 window: the info-number form with the coordinators' entry
// and the shut-off poll and manual mode of the process page.

#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/mrz/mrzmanual.h"
#include "devices/infonumber/mrz/mrzparams.h"
#include "devices/infonumber/mrz/mrzpicture.h"
#include "devices/infonumber/mrz/mrzshutoff.h"

class TfrmMRZ final : public TInfoNumberForm {
  Q_OBJECT
 public:
  explicit TfrmMRZ(const TWindowContext& context, QWidget* parent = nullptr)
      : TInfoNumberForm(InfoFamily(TInfoModel::MRZ), context, parent) {
    MrzShowProcessPicture(*this);
    m_shutOff = new TMrzShutOffPoll(*this);
    m_manual = new TMrzManualMode(*this);
    m_wiring = new TMrzWiringPicture(*this);
  }

  TMrzShutOffPoll& ShutOff() { return *m_shutOff; }
  TMrzManualMode& Manual() { return *m_manual; }
  TMrzWiringPicture& Wiring() { return *m_wiring; }

 protected:
  void showEvent(QShowEvent* e) override {
    TInfoNumberForm::showEvent(e);
    if (ActivePage() != 0) return;
    m_shutOff->PageShown();
    m_manual->PageShown();
  }

 private:
  TMrzShutOffPoll* m_shutOff = nullptr;  // children of the window
  TMrzManualMode* m_manual = nullptr;
  TMrzWiringPicture* m_wiring = nullptr;
};
