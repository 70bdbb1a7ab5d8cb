#pragma once
// The manual-operation controls of a window's process page bound to its TManualOperation: the
// buttons, input boxes and lists reach it as clicks, it reaches them as IManualControls; the replies of
// the manual buffers come from the core, the refresh of the controls from the process page.

#include <QObject>
#include <memory>

#include "devices/infonumber/core/manualoperation.h"

class TInfoNumberForm;

class TManualPage : public QObject, public IManualControls {
  Q_OBJECT
 public:
  // deviceCode: byte 4 of the manual telegrams; simulationBits: the family's own simulation boxes and their
  // bits (empty: the VTK 570's and HLD 500's pairs).
  TManualPage(TInfoNumberForm* form, quint8 deviceCode, QList<std::pair<QString, int>> simulationBits = {});
  ~TManualPage() override;

  TManualOperation& Operation() { return *m_operation; }

  // ---- IManualControls ----
  bool Checked(const QString& box) const override;
  void SetChecked(const QString& box, bool on) override;
  int Selected(const QString& list) const override;
  bool Enabled(const QString& control) const override;
  void Enable(const QString& control, bool on) override;
  void Show(const QString& control, bool on) override;
  bool Pressed(const QString& button) const override;
  void SetPressed(const QString& button, bool down) override;
  void SetLedOnColour(const QString& led, const QColor& colour) override;
  bool PictureShown() const override;
  QString Caption() const override;

 private:
  TInfoNumberForm* m_form;
  std::unique_ptr<TManualOperation> m_operation;
};
