#pragma once
// The window factory: device and tool windows are created only through it,
// by form name (letter case ignored). Each window library exports one
// Register...Windows(TWindowRegistry&) that the program calls once at start
// on the program's registry (Instance()); a test makes a registry of its own
// and registers only the windows it needs. A creator gets the window's
// context (shell/windowcontext.h): the device entry, the names and the main
// window's services. A created window is a QMdiSubWindow whose objectName is
// the form name, and so is its form's, so the main window finds it by that
// name.
//
// A form name nobody registered creates nothing: the user is told which
// window is missing for which device, and no stand-in window appears.

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

#include "shell/windowcontext.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Makes the content of a window for its context; the registry puts it into
// its sub-window. The context lives only for the call: a window copies what
// it keeps.
using TWindowCreator = std::function<QWidget*(const TWindowContext& context)>;

// The form (content widget) of the MDI child whose form name (object name)
// equals name, letter case ignored; null when there is none.
QWidget* FindMdiForm(const QMdiArea* area, const QString& name);
// As FindMdiForm, and that child comes to the front, restored when
// minimised: true. False when there is none.
bool BringMdiFormToFront(QMdiArea* area, const QString& name);
// Adds widget to area as a child that frees itself when closed, shows it and
// makes it the active one.
QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* widget);

// The part of area's client part in view: the whole of it, less the room of
// the scroll bars that the visible children other than except extend into.
QSize VisibleRoom(const QMdiArea* area, const QMdiSubWindow* except);

// The size a window whose frame asks for wanted opens at in an area whose
// client part is room: wanted where it fits, else the whole room.
QSize OpeningSize(const QSize& wanted, const QSize& room);

class TWindowRegistry {
 public:
  // The program's registry.
  static TWindowRegistry& Instance();

  // Registers (or replaces) the creator of formName.
  void Register(const QString& formName, TWindowCreator creator);
  void Unregister(const QString& formName);
  void Clear();
  bool IsRegistered(const QString& formName) const;
  QStringList FormNames() const;

  // Creates the window of the context's form name in area and shows it,
  // titled with the device name unless the window brings its own title, at
  // the size its pages need as far as the area's client part takes it
  // (OpeningSize), inside that part. A form of a fixed size gets a frame
  // around it without a maximise button.
  // Unregistered (or a creator that makes nothing): a message naming the form
  // name and the device name, null answered.
  QMdiSubWindow* Create(QMdiArea* area, const TWindowContext& context) const;

 private:
  struct TEntry {
    QString FormName;
    TWindowCreator Creator;
  };
  int indexOf(const QString& formName) const;
  QList<TEntry> m_entries;
};
