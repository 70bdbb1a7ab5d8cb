#pragma once
// The window factory: device and tool windows are created only through it,
// by form name (letter case ignored). The window modules register their
// creators when the program starts. A created window is a QMdiSubWindow whose
// objectName is the form name, and so is its form's, so the main window finds
// it by that name.
//
// A form name nobody registered creates nothing: the user is told which
// window is missing for which device, and no stand-in window appears.

#include <QString>
#include <QStringList>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Makes the content of a window; the registry puts it into its sub-window.
using TWindowCreator = std::function<QWidget*()>;

// The form (content widget) of the MDI child whose form name (object name)
// equals name, letter case ignored; null when there is none.
QWidget* FindMdiForm(const QMdiArea* area, const QString& name);
// As FindMdiForm, and that child comes to the front, restored when
// minimised: true. False when there is none.
bool BringMdiFormToFront(QMdiArea* area, const QString& name);
// Adds widget to area as a child that frees itself when closed, shows it and
// makes it the active one.
QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* widget);

class TWindowRegistry {
 public:
  static TWindowRegistry& Instance();

  // Registers (or replaces) the creator of formName.
  void Register(const QString& formName, TWindowCreator creator);
  void Unregister(const QString& formName);
  void Clear();
  bool IsRegistered(const QString& formName) const;
  QStringList FormNames() const;

  // Creates the window of formName in area and shows it. Unregistered (or a
  // creator that makes nothing): a message naming formName and deviceName,
  // null answered.
  QMdiSubWindow* Create(QMdiArea* area, const QString& formName, const QString& deviceName) const;

 private:
  struct TEntry {
    QString FormName;
    TWindowCreator Creator;
  };
  int indexOf(const QString& formName) const;
  QList<TEntry> m_entries;
};
