#pragma once
// Every message box, question, input box and file or print dialog of the
// program goes through one prompt service. The program installs the Qt
// implementation; tests install a scripted one that answers from a queue and
// fails on any prompt it was not told to expect.

#include <QString>
#include <functional>

class QWidget;
class QPrinter;
class QColor;

enum class PromptIcon { None, Information, Warning, Error, Question };

// Buttons of a message box; several may be combined.
enum PromptButton : int {
  PbNone = 0,
  PbOk = 0x1,
  PbCancel = 0x2,
  PbYes = 0x4,
  PbNo = 0x8,
  PbAbort = 0x10,
  PbRetry = 0x20,
  PbIgnore = 0x40,
};

struct FileDialogRequest {
  QString Title;
  QString Filter;       // Qt form: "Parameter files (*.EPK);;All files (*)"
  QString DefaultExt;   // without the dot, applied when saving
  QString Directory;
  QString FileName;     // preset file name
};

class IPromptService {
 public:
  virtual ~IPromptService() = default;

  // A message box; answers the button that closed it.
  virtual int MessageBox(PromptIcon icon, const QString& title, const QString& text,
                         int buttons = PbOk) = 0;
  // An input box; answers false when cancelled.
  virtual bool InputText(const QString& title, const QString& label, QString& value) = 0;
  // File dialogs; an empty answer means cancelled.
  virtual QString OpenFileName(const FileDialogRequest& request) = 0;
  virtual QString SaveFileName(const FileDialogRequest& request) = 0;
  // The print set-up dialog for printer; false when cancelled.
  virtual bool PrintDialog(QPrinter* printer) = 0;
  // The printer set-up dialog (paper, orientation, margins) for printer; false
  // when cancelled. A service that offers none answers false and leaves the
  // printer as it was.
  virtual bool PrinterSetupDialog(QPrinter* printer);
  // A colour dialog (basic colours only) preset with colour; true and the
  // chosen colour on OK. A service that offers none answers false (cancelled).
  virtual bool ColorDialog(QColor& colour);
  // A print-preview window in which paint draws the pages onto the printer it
  // gets (it may be called more than once); true when the user printed. A
  // service that offers none answers false (cancelled) and paints nothing.
  virtual bool PrintPreview(const std::function<void(QPrinter*)>& paint);
};

// The installed service (the Qt one unless a test installed another).
IPromptService& Prompt();
// Installs service (not owned; null restores the Qt one). Answers the previous one.
IPromptService* SetPromptService(IPromptService* service);

// Shortcuts for the common boxes.
void ShowMessage(const QString& text);                       // plain box, OK
void ShowInfo(const QString& text);                          // information, OK
void ShowWarning(const QString& text);                       // warning, OK
void ShowError(const QString& text);                         // error, OK
bool AskYesNo(const QString& text);                          // true on Yes
int AskYesNoCancel(const QString& text);                     // PbYes, PbNo or PbCancel
bool AskOkCancel(const QString& text);                       // true on OK

// The parent window for the Qt dialogs (the main window once it exists).
void SetPromptParent(QWidget* parent);
// The window every dialog of the program hangs below: the main window once
// it exists, null before. Never whatever window is active: a window the
// focus happens to be in may free itself (the splash does after five
// seconds) and would take an open dialog with it.
QWidget* PromptParent();
