#pragma once
// Benchmarks run unattended: every prompt is answered with its first button
// (inputs, file and print dialogs cancelled) and nothing is shown. The texts
// are kept so a benchmark can tell what went wrong.

#include <QStringList>

#include "core/prompt.h"

class TSilentPrompts final : public IPromptService {
 public:
  TSilentPrompts() { m_previous = SetPromptService(this); }
  ~TSilentPrompts() override { SetPromptService(m_previous); }
  int MessageBox(PromptIcon, const QString&, const QString& text, int buttons) override {
    Texts.append(text);
    for (int b = PbOk; b <= PbIgnore; b <<= 1)
      if (buttons & b) return b;
    return PbOk;
  }
  // An input box takes InputAnswer when one is set (a device PIN), else it is cancelled.
  bool InputText(const QString&, const QString&, QString& value) override {
    if (InputAnswer.isEmpty()) return false;
    value = InputAnswer;
    return true;
  }
  QString OpenFileName(const FileDialogRequest&) override { return {}; }
  QString SaveFileName(const FileDialogRequest&) override { return {}; }
  bool PrintDialog(QPrinter*) override { return false; }
  bool PrinterSetupDialog(QPrinter*) override { return false; }

  QStringList Texts;
  QString InputAnswer;

 private:
  IPromptService* m_previous = nullptr;
};
