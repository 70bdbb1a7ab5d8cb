#pragma once
// A prompt service for tests: answers come from a queue that the test fills
// beforehand, in order. A prompt that finds no expectation, or whose text
// does not contain the expected part, fails the running test with the
// prompt's text and is answered "Cancel". Installed for its lifetime.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/prompt.h"

class ScriptedPrompts final : public IPromptService {
 public:
  enum class Kind { Message, Input, OpenFile, SaveFile, Print, PrinterSetup, Colour, Preview };

  ScriptedPrompts();
  ~ScriptedPrompts() override;

  // Expect a message box whose text contains textPart; answer with button.
  ScriptedPrompts& ExpectMessage(const QString& textPart, int answer = PbOk);
  // Expect an input box; answer value (ok) or cancel it (ok = false).
  ScriptedPrompts& ExpectInput(const QString& labelPart, const QString& value, bool ok = true);
  // Expect a file dialog; an empty name cancels it.
  ScriptedPrompts& ExpectOpenFile(const QString& fileName);
  ScriptedPrompts& ExpectSaveFile(const QString& fileName);
  ScriptedPrompts& ExpectPrint(bool accept);
  // Expect the printer set-up dialog; accept or cancel it.
  ScriptedPrompts& ExpectPrinterSetup(bool accept);
  // Expect the colour dialog; answer colour (ok) or cancel it.
  ScriptedPrompts& ExpectColour(const QColor& colour, bool ok = true);
  // Expect a print preview: its pages are drawn into a PDF (counted in
  // PreviewPages()); then printed (accept) or closed.
  ScriptedPrompts& ExpectPreview(bool accept = false);
  int PreviewPages() const { return m_previewPages; }

  // Every prompt shown so far, as "kind: text".
  const QStringList& Shown() const { return m_shown; }
  // True when every expectation was used.
  bool AllAnswered() const { return m_queue.isEmpty(); }
  int Pending() const { return int(m_queue.size()); }
  // The last file request seen (title, filter, default extension).
  FileDialogRequest LastFileRequest() const { return m_lastFile; }
  // The title of the last input box seen.
  QString LastInputTitle() const { return m_lastInputTitle; }

  int MessageBox(PromptIcon icon, const QString& title, const QString& text, int buttons) override;
  bool InputText(const QString& title, const QString& label, QString& value) override;
  QString OpenFileName(const FileDialogRequest& request) override;
  QString SaveFileName(const FileDialogRequest& request) override;
  bool PrintDialog(QPrinter* printer) override;
  bool PrinterSetupDialog(QPrinter* printer) override;
  bool ColorDialog(QColor& colour) override;
  bool PrintPreview(const std::function<void(QPrinter*)>& paint) override;

 private:
  struct Expectation {
    Kind kind;
    QString textPart;
    int answer = PbOk;
    QString value;
    bool ok = true;
  };
  bool take(Kind kind, const QString& text, Expectation& out);

  QList<Expectation> m_queue;
  QStringList m_shown;
  FileDialogRequest m_lastFile;
  QString m_lastInputTitle;
  IPromptService* m_previous = nullptr;
  int m_previewPages = -1;
};
