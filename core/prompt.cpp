#include "core/prompt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

QPointer<QWidget> promptParent;

QMessageBox::StandardButtons toQt(int buttons) {
  QMessageBox::StandardButtons b;
  if (buttons & PbOk) b |= QMessageBox::Ok;
  if (buttons & PbCancel) b |= QMessageBox::Cancel;
  if (buttons & PbYes) b |= QMessageBox::Yes;
  if (buttons & PbNo) b |= QMessageBox::No;
  if (buttons & PbAbort) b |= QMessageBox::Abort;
  if (buttons & PbRetry) b |= QMessageBox::Retry;
  if (buttons & PbIgnore) b |= QMessageBox::Ignore;
  if (!b) b = QMessageBox::Ok;
  return b;
}

int fromQt(int button) {
  switch (button) {
    case QMessageBox::Ok: return PbOk;
    case QMessageBox::Cancel: return PbCancel;
    case QMessageBox::Yes: return PbYes;
    case QMessageBox::No: return PbNo;
    case QMessageBox::Abort: return PbAbort;
    case QMessageBox::Retry: return PbRetry;
    case QMessageBox::Ignore: return PbIgnore;
    default: return PbCancel;
  }
}

class QtPromptService final : public IPromptService {
 public:
  int MessageBox(PromptIcon icon, const QString& title, const QString& text,
                 int buttons) override {
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
      case PromptIcon::Information: qicon = QMessageBox::Information; break;
      case PromptIcon::Warning: qicon = QMessageBox::Warning; break;
      case PromptIcon::Error: qicon = QMessageBox::Critical; break;
      case PromptIcon::Question: qicon = QMessageBox::Question; break;
      case PromptIcon::None: break;
    }
    QMessageBox box(qicon, title.isEmpty() ? QApplication::applicationName() : title, text,
                    toQt(buttons), promptParent);
    return fromQt(box.exec());
  }

  bool InputText(const QString& title, const QString& label, QString& value) override {
    bool ok = false;
    QString v = QInputDialog::getText(promptParent, title, label, QLineEdit::Normal, value, &ok);
    if (ok) value = v;
    return ok;
  }

  QString OpenFileName(const FileDialogRequest& r) override {
    QFileDialog dlg(promptParent, r.Title, r.Directory, r.Filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!r.FileName.isEmpty()) dlg.selectFile(r.FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
  }

  QString SaveFileName(const FileDialogRequest& r) override {
    QFileDialog dlg(promptParent, r.Title, r.Directory, r.Filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(r.DefaultExt);
    // Overwriting is asked by the callers themselves, in the program's words.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!r.FileName.isEmpty()) dlg.selectFile(r.FileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
  }

  bool PrintDialog(QPrinter* printer) override {
    QPrintDialog dlg(printer, promptParent);
    return dlg.exec() == QDialog::Accepted;
  }

  bool PrinterSetupDialog(QPrinter* printer) override {
    QPageSetupDialog dlg(printer, promptParent);
    return dlg.exec() == QDialog::Accepted;
  }

  bool ColorDialog(QColor& colour) override {
    QColorDialog dlg(colour, promptParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    colour = dlg.selectedColor();
    return true;
  }

  bool PrintPreview(const std::function<void(QPrinter*)>& paint) override {
    QPrinter printer;
    QPrintPreviewDialog dlg(&printer, promptParent);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&paint](QPrinter* p) { paint(p); });
    return dlg.exec() == QDialog::Accepted;
  }
};

QtPromptService& qtService() {
  static QtPromptService service;
  return service;
}

IPromptService* installed = nullptr;

}  // namespace

bool IPromptService::PrinterSetupDialog(QPrinter*) { return false; }
bool IPromptService::ColorDialog(QColor&) { return false; }
bool IPromptService::PrintPreview(const std::function<void(QPrinter*)>&) { return false; }

IPromptService& Prompt() { return installed ? *installed : qtService(); }

IPromptService* SetPromptService(IPromptService* service) {
  IPromptService* previous = installed ? installed : &qtService();
  installed = service == &qtService() ? nullptr : service;
  return previous;
}

void SetPromptParent(QWidget* parent) { promptParent = parent; }
QWidget* PromptParent() { return promptParent; }

void ShowMessage(const QString& text) { Prompt().MessageBox(PromptIcon::None, {}, text, PbOk); }
void ShowInfo(const QString& text) { Prompt().MessageBox(PromptIcon::Information, {}, text, PbOk); }
void ShowWarning(const QString& text) { Prompt().MessageBox(PromptIcon::Warning, {}, text, PbOk); }
void ShowError(const QString& text) { Prompt().MessageBox(PromptIcon::Error, {}, text, PbOk); }

bool AskYesNo(const QString& text) {
  return Prompt().MessageBox(PromptIcon::Question, {}, text, PbYes | PbNo) == PbYes;
}

int AskYesNoCancel(const QString& text) {
  return Prompt().MessageBox(PromptIcon::Question, {}, text, PbYes | PbNo | PbCancel);
}

bool AskOkCancel(const QString& text) {
  return Prompt().MessageBox(PromptIcon::Question, {}, text, PbOk | PbCancel) == PbOk;
}
