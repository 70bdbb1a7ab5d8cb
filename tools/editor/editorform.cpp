/*
 * Builds the form model and its caption table from two embedded text resources. A variant is
 * applied to the raw layout text before parsing, so the parser never meets the controls it leaves
 * out. The last overload does the parsing and checks that the keys named by pages, frames and
 * controls have a caption.
 */
#include "tools/editor/editorform.h"

#include <QFile>
#include <algorithm>

#include "shell/langtables.h"
#include "tools/editor/editorvariant.h"

// Q_INIT_RESOURCE declares a function and must not be used inside a namespace, so this wrapper
// stands at file scope.
static void InitEditorFormData() { Q_INIT_RESOURCE(toolsdata); }

namespace {
const QString LayoutName = QStringLiteral(":/tools/frmEEpromDyn.layout");
const QString TextsName = QStringLiteral(":/tools/frmEEpromDyn.txt");
}  // namespace

bool TEditorForm::Load(QString* error) { return Load(EepromEditorVariant(), error); }

QByteArray TEditorForm::VariantLayout(const QByteArray& layout, const TEditorVariant& variant) {
  if (variant.LeftOut.empty() && variant.Renamed.empty()) return layout;
  QByteArray out;
  for (const QByteArray& line : layout.split('\n')) {
    // "control NAME ..." and "frame NAME ...": the second field names the control.
    QList<QByteArray> fields = line.simplified().split(' ');
    const bool named = fields.size() >= 2 && (fields[0] == "control" || fields[0] == "frame");
    if (named && std::any_of(variant.LeftOut.begin(), variant.LeftOut.end(),
                             [&](const char* name) { return fields[1] == name; }))
      continue;
    QByteArray kept = line;
    if (named)
      for (const auto& [from, to] : variant.Renamed)
        if (fields[1] == from) {
          // The name is replaced in the untouched line, not in the simplified fields, so the
          // line's spacing survives.
          const qsizetype at = line.indexOf(from);
          kept = line.left(at) + to + line.mid(at + qsizetype(qstrlen(from)));
        }
    out += kept + '\n';
  }
  return out;
}

bool TEditorForm::Load(const TEditorVariant& variant, QString* error) {
  InitEditorFormData();
  QFile layout(LayoutName), texts(TextsName);
  if (!layout.open(QIODevice::ReadOnly) || !texts.open(QIODevice::ReadOnly)) {
    if (error) *error = LayoutName + QStringLiteral(":0: not found");
    return false;
  }
  return Load(VariantLayout(layout.readAll(), variant), QString::fromUtf8(texts.readAll()), error);
}

bool TEditorForm::Load(const QByteArray& layout, const QString& texts, QString* error) {
  TEepromForm form;
  if (!form.LoadLayout(layout, LayoutName, error)) return false;
  const TLangTable table = ParseLangTable(TextsName, texts);
  if (!table.Errors.isEmpty()) {
    if (error) *error = table.Errors.first();
    return false;
  }
  QHash<QString, QString> own;
  for (const TLangRow& row : table.Rows) own.insert(row.Key, row.Texts[0]);
  QStringList keys;
  for (const QString& page : form.Pages()) keys << form.PageCaptionKey(page);
  for (const TFormFrame& f : form.Frames()) keys << f.CaptionKey;
  for (const TFormControl& c : form.Controls()) keys << c.CaptionKey;
  for (const QString& key : keys)
    if (!key.isEmpty() && own.value(key).isEmpty()) {
      if (error) *error = TextsName + QStringLiteral(":0: no text for \"%1\"").arg(key);
      return false;
    }
  // The members are set only after every check has passed; a failed load leaves the earlier model
  // and captions in place.
  m_form = form;
  m_texts = own;
  return true;
}
