#pragma once
// What the window tests share about opening windows offline: the ident
// dispatch opens a form for, and the prompts of a user who only looks.

#include <QString>
#include <QStringList>

#include "core/prompt.h"
#include "shell/identify.h"

// Answers every box as a user who wants nothing changed: No or Cancel where
// offered, the proposed value in an input box, and Path (none unless set) in
// the file dialogs. In place while it lives; the prompts before it come back
// after.
class TLenientPrompts final : public IPromptService {
 public:
  TLenientPrompts() : m_previous(SetPromptService(this)) {}
  ~TLenientPrompts() override { SetPromptService(m_previous); }
  int MessageBox(PromptIcon, const QString&, const QString& text, int buttons) override {
    Shown << text;
    if (buttons & PbNo) return PbNo;
    if (buttons & PbCancel) return PbCancel;
    return PbOk;
  }
  bool InputText(const QString&, const QString&, QString&) override { return true; }
  QString OpenFileName(const FileDialogRequest&) override { return Path; }
  QString SaveFileName(const FileDialogRequest&) override { return Path; }
  bool PrintDialog(QPrinter*) override { return false; }
  QString Path;
  QStringList Shown;

 private:
  IPromptService* m_previous;
};

// An ident dispatch opens form for; "-" when none does (a tool window).
inline QString IdentFor(const QString& form) {
  for (const QString& ident : {QStringLiteral("Sim"), QStringLiteral("0013460"), QStringLiteral("0001461"),
                               QStringLiteral("0002460"), QStringLiteral("0001040"), QString()})
    if (DeviceWindowForm(form, ident).compare(form, Qt::CaseInsensitive) == 0) return ident;
  return QStringLiteral("-");
}
