#pragma once
// The controls of the module pages as ModuleJobs sees them: a window's
// controls looked up by name through a finder the window gives.

#include <QWidget>
#include <functional>

#include "devices/infonumber/core/modulejobs.h"

class TModulePageView final : public IModulePageView {
 public:
  using TFinder = std::function<QWidget*(const QString& name)>;
  explicit TModulePageView(TFinder find) : m_find(std::move(find)) {}

  void SetRowsText(const QString& group, const QString& text) override;
  QString Text(const QString& control) const override;
  void SetText(const QString& control, const QString& text) override;
  void SetHint(const QString& control, const QString& text) override;
  int ComboIndex(const QString& combo) const override;

 private:
  TFinder m_find;
};
