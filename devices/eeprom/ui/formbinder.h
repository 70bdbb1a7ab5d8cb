#pragma once
// Keeps the widgets of an EEPROM-image window in step with its form model
// (TEepromForm): the model is what the machine, the files and the tests work
// on; the widgets only show it and take the user's changes back into it.
// Values go both ways through the one control binder (core/widgets/binding.h);
// a change the binder makes itself is not taken back.
//
// A control is attached by its model name; an edit-group row ("EGrpParasZB/0")
// is its group's row edit, whose visibility and enabling the group keeps.

#include <utility>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "devices/eeprom/core/eepromform.h"

class TEditGroup;

class TFormBinder {
 public:
  explicit TFormBinder(TEepromForm& form) : m_form(form) {}
  TFormBinder(const TFormBinder&) = delete;
  TFormBinder& operator=(const TFormBinder&) = delete;

  // Attaches the widget of a model control (an edit-group row: its group and
  // row; the widget is then the row's edit). frame, when given, is shown and
  // hidden with it (the caption label of a combo box). The user's changes
  // reach the model from now on.
  void Attach(const QString& name, QWidget* widget, TEditGroup* group = nullptr, int row = -1,
              QWidget* frame = nullptr);
  QWidget* Widget(const QString& name) const;
  // A model control's name split into its edit group and row:
  // "EGrpParasZB/2" -> ("EGrpParasZB", 2); anything else -> (name, -1).
  static std::pair<QString, int> GroupRow(const QString& name);
  // A new edit group of a form's rows under owner: named, its number fields
  // fitDigits wide, of fixed height, every row "#" until its label is set.
  static TEditGroup* NewGroup(QWidget* owner, const QString& name, int fitDigits, int rows);

  // Model to widgets: one control's value, or every control's value, visibility and enabling.
  void Show(const QString& name);
  void Show(const QStringList& names);
  void ShowAll();
  // Visibility and enabling only.
  void ShowStates();

  // Puts the focus on a control's widget when it can take it.
  bool Focus(const QString& name);

 private:
  struct TAttached {
    QPointer<QWidget> Widget;
    QPointer<TEditGroup> Group;
    int Row = -1;
    QPointer<QWidget> Frame;
  };
  void showValue(const QString& name, const TAttached& a);
  // A radio group's read value no shown item holds: its marked item after
  // the group's own, dropped again once it is not; the index the control
  // then shows.
  int showUnlisted(const TFormControl& c, QWidget* w);
  void showState(const QString& name, const TAttached& a);
  void userChanged(const QString& name);

  TEepromForm& m_form;
  QHash<QString, TAttached> m_attached;
  QHash<QString, QString> m_unlisted;  // the marked item each control shows
  bool m_showing = false;
};
