#pragma once
// The EEPROM editor's fixed controls as a form model (TEepromForm): the
// layout ":/tools/frmEEpromDyn.layout" names each control as the window names
// it, page by page in tab order; ":/tools/frmEEpromDyn.txt" holds their German
// captions by key. The window makes its widgets from this model and keeps them
// in step through TFormBinder; the rows the page builders make are not in it.
// Radio groups and list boxes take their item counts at run time, from the
// device description (TEepromForm::SetItems).

#include <QHash>
#include <QString>

#include "devices/eeprom/core/eepromform.h"

struct TEditorVariant;

class TEditorForm {
 public:
  // Both files of the program; false with "file:line: why" in *error (a
  // caption key without a text is refused too).
  bool Load(QString* error = nullptr);
  // The program's files for a variant of the editor: the controls it leaves
  // out are not in the model, the ones it renames carry its names.
  bool Load(const TEditorVariant& variant, QString* error = nullptr);
  // The layout's text for a variant (tests).
  static QByteArray VariantLayout(const QByteArray& layout, const TEditorVariant& variant);
  // The same from given texts (tests).
  bool Load(const QByteArray& layout, const QString& texts, QString* error);

  TEepromForm& Form() { return m_form; }
  const TEepromForm& Form() const { return m_form; }
  // The German caption of a key; empty for none.
  QString Text(const QString& key) const { return m_texts.value(key); }

 private:
  TEepromForm m_form;
  QHash<QString, QString> m_texts;
};
