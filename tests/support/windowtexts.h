#pragma once
// The texts a window shows the user, by where they stand: its caption, tab texts, group titles, labels,
// buttons and combo items. Values (edits, and the value labels a device fills the same way each time) are
// not texts of a language; an edit stays out. Two windows compared by these maps differ where the user reads
// something else.
//
// Header-only; it looks at widgets only, so any window can be compared.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QTabWidget>
#include <QWidget>

namespace windowtexts {

// A widget's place in the window: the object names (or class and position) from the form down.
inline QString PathOf(const QWidget* w, const QWidget* form) {
  QStringList parts;
  for (const QWidget* p = w; p && p != form; p = p->parentWidget()) {
    QString part = p->objectName();
    if (part.isEmpty() && p->parentWidget()) {
      const QList<QWidget*> siblings = p->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      part = QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') +
             QString::number(siblings.indexOf(p));
    }
    parts.prepend(part);
  }
  return parts.join(QLatin1Char('/'));
}

inline QMap<QString, QString> Texts(const QWidget* form) {
  QMap<QString, QString> texts;
  texts.insert(QStringLiteral("caption"), form->windowTitle());
  for (QWidget* w : form->findChildren<QWidget*>()) {
    const QString path = PathOf(w, form);
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i)
        texts.insert(path + QStringLiteral(" tab ") + QString::number(i), tabs->tabText(i));
    else if (auto* box = qobject_cast<QGroupBox*>(w))
      texts.insert(path, box->title());
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
      texts.insert(path, button->text());
    else if (auto* label = qobject_cast<QLabel*>(w))
      texts.insert(path, label->text());
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
      texts.insert(path, items.join(QLatin1Char('|')));
    }
  }
  return texts;
}

// Where got shows other texts than want, one line each.
inline QStringList Differences(const QMap<QString, QString>& got, const QMap<QString, QString>& want) {
  QStringList out;
  for (auto it = want.constBegin(); it != want.constEnd(); ++it)
    if (got.value(it.key()) != it.value())
      out << it.key() + QStringLiteral(": \"") + got.value(it.key(), QStringLiteral("<none>")) +
                 QStringLiteral("\" instead of \"") + it.value() + QLatin1Char('"');
  for (auto it = got.constBegin(); it != got.constEnd(); ++it)
    if (!want.contains(it.key())) out << it.key() + QStringLiteral(": \"") + it.value() + QStringLiteral("\" more");
  return out;
}

}  // namespace windowtexts
