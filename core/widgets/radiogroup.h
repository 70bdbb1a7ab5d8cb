#pragma once
// A group box holding one radio button per item, with at most one selected.
// ItemIndex -1 means no item is selected. Setting the item index by program
// runs the group's click handler (the Click signal) whenever a different item
// becomes selected, as a click by the user does: windows rely on that to let
// dependent controls follow a value read from a device or a file.

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class RadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit RadioGroup(QWidget* parent = nullptr);
  RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

  QString Caption() const { return title(); }
  void SetCaption(const QString& caption) { setTitle(caption); }

  QStringList Items() const { return m_items; }
  // Replaces the items (for example after a language change). The selection
  // stays on the same index when it still exists, else moves to the last
  // item; no click is run.
  void SetItems(const QStringList& items);
  int Count() const { return int(m_items.size()); }

  int ItemIndex() const { return m_index; }
  // Selects item index (-1 or below: none; beyond the last item: the last).
  // Emits Click when an item other than the selected one becomes selected.
  void SetItemIndex(int index);

  // The radio button of item index (null when there is none), for tests and
  // for windows that enable single items.
  QRadioButton* Button(int index) const;

 signals:
  // A user clicked an item other than the selected one, or the program
  // selected one.
  void Click();

 private:
  void select(int index);
  void userClicked(int id);

  QStringList m_items;
  QList<QRadioButton*> m_buttons;
  QButtonGroup* m_group = nullptr;
  QVBoxLayout* m_layout = nullptr;
  int m_index = -1;
};
