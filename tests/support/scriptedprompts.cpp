/*
 * Answers the program's prompts from one queue of expectations while the object is the installed
 * prompt service. Each dialog override passes its kind and text to take(), which logs the prompt
 * and then either hands over the front expectation or fails the test. The override turns that
 * expectation into the dialog's result, or into a cancel when there was none. Expectations
 * therefore have to be queued in the order the prompts will come.
 */
#include "tests/support/scriptedprompts.h"

#include "tests/support/pdfpages.h"

#include <QColor>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {
// These words also begin the entries of Shown(), so tests that compare those entries depend on
// them.
const char* kindName(ScriptedPrompts::Kind k) {
  switch (k) {
    case ScriptedPrompts::Kind::Message: return "message";
    case ScriptedPrompts::Kind::Input: return "input";
    case ScriptedPrompts::Kind::OpenFile: return "open file";
    case ScriptedPrompts::Kind::SaveFile: return "save file";
    case ScriptedPrompts::Kind::Print: return "print";
    case ScriptedPrompts::Kind::PrinterSetup: return "printer setup";
    case ScriptedPrompts::Kind::Colour: return "colour";
    case ScriptedPrompts::Kind::Preview: return "print preview";
  }
  return "?";
}
}  // namespace

ScriptedPrompts::ScriptedPrompts() { m_previous = SetPromptService(this); }
// Puts back the service found at construction, so nested instances must end in reverse order.
ScriptedPrompts::~ScriptedPrompts() { SetPromptService(m_previous); }

ScriptedPrompts& ScriptedPrompts::ExpectMessage(const QString& textPart, int answer) {
  m_queue.append({Kind::Message, textPart, answer, {}, true});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectInput(const QString& labelPart, const QString& value, bool ok) {
  m_queue.append({Kind::Input, labelPart, PbOk, value, ok});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectOpenFile(const QString& fileName) {
  m_queue.append({Kind::OpenFile, {}, PbOk, fileName, true});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectSaveFile(const QString& fileName) {
  m_queue.append({Kind::SaveFile, {}, PbOk, fileName, true});
  return *this;
}
ScriptedPrompts& ScriptedPrompts::ExpectPrint(bool accept) {
  m_queue.append({Kind::Print, {}, PbOk, {}, accept});
  return *this;
}

ScriptedPrompts& ScriptedPrompts::ExpectPrinterSetup(bool accept) {
  m_queue.append({Kind::PrinterSetup, {}, PbOk, {}, accept});
  return *this;
}

ScriptedPrompts& ScriptedPrompts::ExpectColour(const QColor& colour, bool ok) {
  // The colour travels as text in the shared value field; the ARGB form keeps its alpha, so opaque
  // red is "#ffff0000".
  m_queue.append({Kind::Colour, {}, PbOk, colour.name(QColor::HexArgb), ok});
  return *this;
}

ScriptedPrompts& ScriptedPrompts::ExpectPreview(bool accept) {
  m_queue.append({Kind::Preview, {}, PbOk, {}, accept});
  return *this;
}

// Only the front expectation is compared, and a mismatch leaves it queued: if an input is expected
// and a message comes, the input still counts in Pending(). Kinds queued without a text part match
// on kind alone, since any text contains an empty one.
bool ScriptedPrompts::take(Kind kind, const QString& text, Expectation& out) {
  // Logged before the match, so Shown() lists unexpected prompts too.
  m_shown.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(kindName(kind)), text));
  if (m_queue.isEmpty() || m_queue.first().kind != kind ||
      !text.contains(m_queue.first().textPart)) {
    const QString expected = m_queue.isEmpty()
        ? QStringLiteral("nothing")
        : QStringLiteral("%1 containing \"%2\"")
              .arg(QString::fromLatin1(kindName(m_queue.first().kind)), m_queue.first().textPart);
    const QByteArray why = QStringLiteral("Unexpected %1 prompt \"%2\" (expected %3)")
                               .arg(QString::fromLatin1(kindName(kind)), text, expected)
                               .toUtf8();
    // qFail records the failure but does not leave the function, so the caller still needs false
    // to answer with a cancel.
    QTest::qFail(why.constData(), __FILE__, __LINE__);
    return false;
  }
  out = m_queue.takeFirst();
  return true;
}

int ScriptedPrompts::MessageBox(PromptIcon, const QString&, const QString& text, int) {
  Expectation e;
  return take(Kind::Message, text, e) ? e.answer : PbCancel;
}

bool ScriptedPrompts::InputText(const QString& title, const QString& label, QString& value) {
  m_lastInputTitle = title;
  Expectation e;
  // On a cancel the caller's value stays untouched.
  if (!take(Kind::Input, label, e) || !e.ok) return false;
  value = e.value;
  return true;
}

QString ScriptedPrompts::OpenFileName(const FileDialogRequest& request) {
  m_lastFile = request;
  Expectation e;
  return take(Kind::OpenFile, request.Title, e) ? e.value : QString();
}

QString ScriptedPrompts::SaveFileName(const FileDialogRequest& request) {
  m_lastFile = request;
  Expectation e;
  return take(Kind::SaveFile, request.Title, e) ? e.value : QString();
}

bool ScriptedPrompts::PrintDialog(QPrinter*) {
  Expectation e;
  // take() runs first, so a declined dialog uses up its expectation as well.
  return take(Kind::Print, QString(), e) && e.ok;
}

bool ScriptedPrompts::PrinterSetupDialog(QPrinter*) {
  Expectation e;
  return take(Kind::PrinterSetup, QString(), e) && e.ok;
}

bool ScriptedPrompts::ColorDialog(QColor& colour) {
  Expectation e;
  if (!take(Kind::Colour, colour.name(QColor::HexArgb), e) || !e.ok) return false;
  colour = QColor::fromString(e.value);
  return true;
}

bool ScriptedPrompts::PrintPreview(const std::function<void(QPrinter*)>& paint) {
  Expectation e;
  // An unexpected preview is not painted, and the page count keeps its earlier value.
  if (!take(Kind::Preview, QString(), e)) return false;
  // The pages as a preview would show them, counted in the PDF they make.
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
  {
    // The inner block destroys the printer before the count, so that the PDF is complete when it
    // is read.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    paint(&printer);
  }
  // Counted whether the preview is accepted or closed.
  m_previewPages = PdfPageCount(pdf);
  return e.ok;
}
