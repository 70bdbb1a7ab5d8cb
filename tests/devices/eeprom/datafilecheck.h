#pragma once
// The check every EEPROM-image window's data files pass: each row of its
// layout, binding file and text table names something that exists, once.
// Answers the faults found ("what: name"), empty when there are none.

#include <QSet>
#include <QString>
#include <QStringList>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromform.h"
#include "shell/langtables.h"

// noCaption: controls that need no caption text of their own (values the window decodes).
// itemLanguages: the languages whose item lists must be complete (a German-only
// table shows German in the others).
inline QStringList DataFileFaults(const QString& formName, const TLangTable& table,
                                  const QStringList& noCaption = {},
                                  const QList<int>& itemLanguages = {LangGerman, LangEnglish, LangUsEnglish}) {
  QStringList faults = table.Errors;
  TEepromForm form;
  TEepromBindings bindings;
  QString error;
  if (!form.LoadLayout(EepromDataFile(formName + QStringLiteral(".layout")), QStringLiteral("layout"), &error) ||
      !bindings.Load(EepromDataFile(formName + QStringLiteral(".bind")), QStringLiteral("bind"), &error))
    return faults << error;
  QSet<QString> names;
  auto unique = [&](const QString& name) {
    if (names.contains(name)) faults << QStringLiteral("named twice: ") + name;
    names.insert(name);
  };
  auto known = [&](const QString& key) {
    if (!table.Find(key)) faults << QStringLiteral("no text: ") + key;
  };
  for (const TFormControl& c : form.Controls()) {
    unique(c.Name);
    const TLangRow* caption = table.Find(c.CaptionKey);
    if (!(caption && !caption->Texts[LangGerman].isEmpty()) && c.Kind != TFormKind::Label &&
        !noCaption.contains(c.Name))
      faults << QStringLiteral("no caption: ") + c.CaptionKey;
    if (c.Kind != TFormKind::Radio && c.Kind != TFormKind::Combo) continue;
    const TLangRow* items = table.Find(formName + QLatin1Char('.') + c.Name + QStringLiteral(".items"));
    if (!items) {
      faults << QStringLiteral("no items: ") + c.Name;
      continue;
    }
    for (int language : itemLanguages)
      if (ItemListToStrings(items->Texts[language]).size() != c.Items)
        faults << QStringLiteral("item count: %1 in language %2").arg(c.Name).arg(language);
  }
  for (const QString& page : form.Pages()) {
    known(form.PageCaptionKey(page));
    for (const QString& key : form.PageAltCaptionKeys(page)) known(key);
  }
  for (const TFormFrame& f : form.Frames()) {
    unique(f.Name);
    if (!f.CaptionKey.isEmpty()) known(f.CaptionKey);
  }
  // the file groups: their buttons and caption by key, the dialogs' texts in the program's table
  TLangTable program;
  LangTableFiles();  // the program's tables within reach
  ReadLangTable(QStringLiteral(":/lang/main.txt"), program);
  for (const TFormFileGroup& g : form.FileGroups()) {
    unique(g.Name);
    for (const QString& key : {formName + QLatin1Char('.') + g.SaveButton, formName + QLatin1Char('.') + g.LoadButton,
                               g.CaptionKey})
      known(key);
    for (const QString& key : {g.FilterKey, g.ExtKey})
      if (!program.Find(key)) faults << QStringLiteral("no program text: ") + key;
  }
  QSet<QString> bound;
  for (const TBindingRow& r : bindings.Rows()) {
    if (!form.Has(r.Control)) faults << QStringLiteral("bound to no control: ") + r.Control;
    if (!IsCondition(r.Condition)) faults << QStringLiteral("malformed condition: ") + r.Condition;
    const QString key = r.List + QLatin1Char('/') + r.Control + QLatin1Char('/') + r.Condition;
    if (bound.contains(key)) faults << QStringLiteral("bound twice: ") + key;
    bound.insert(key);
  }
  return faults;
}
