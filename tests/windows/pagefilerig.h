#pragma once
// The page files of every registered device window as a user reaches them:
// the window opened offline from the entry the offline menu would make, its
// page in front, its save and load buttons clicked, the file dialogs answered
// by script. A file button pair is a visible, enabled button "...Save..." with
// a "...Load..." twin; a save button without a load twin (a report, the
// statistics printout) writes no page file.

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "shell/identify.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/filebytes.h"
#include "tests/support/windowstate.h"
#include "tests/windows/offlinewindows.h"

namespace pagefiles {

using namespace Qt::StringLiterals;

inline void RegisterDeviceWindows(TWindowRegistry& registry) {
  RegisterInfoNumberWindows(registry);
  RegisterEepromWindows(registry);
}

// The device forms of the registry, as the offline menu can open them.
inline QStringList DeviceForms() {
  TWindowRegistry registry;
  RegisterDeviceWindows(registry);
  QStringList out;
  for (const QString& form : registry.FormNames())
    if (IdentFor(form) != u"-"_s) out << form;
  return out;
}

// The name an entry of form carries: the offline menu's, or a scan's for a
// window the menu does not open. File headers hold it and readers check it.
inline QString EntryName(const QString& form) {
  static const QHash<QString, QString> names{
      {u"frmVTK"_s, u"VTK 460"_s},           {u"frmVTKFW12"_s, u"VTK 460 -Fw13"_s},
      {u"frmVTK2460"_s, u"VTK 460"_s},       {u"frmVTK465"_s, u"VTK 465 -Fw01"_s},
      {u"frmVTK465_FW2"_s, u"VTK 465 -Fw03"_s}, {u"frmVTK300"_s, u"VTK 300 -Fw01"_s},
      {u"frmVTK300KS"_s, u"VTK 370 -Fw01 TC"_s}, {u"frmVTK_MRQ700"_s, u"MRQ760 Fw01"_s},
      {u"frmMRZ"_s, u"MRZ 700 -Fw01"_s},     {u"frmHLD500"_s, u"HLD 500 -Fw01"_s},
      {u"frmVTK500"_s, u"VTK 570 -Fw01"_s},  {u"frmJNP121"_s, u"JNP 121 -Fw01"_s},
      {u"frmRQ40_neu"_s, u"RQ40 -Fw02"_s},   {u"frmRQX"_s, u"RQX -Fw01"_s},
      {u"frmUKN110"_s, u"UKN 110IM -Fw03"_s}};
  return names.value(form, form.mid(3) + u" -Fw01"_s);
}

// The offline menu's item that opens form; empty for a form it does not open
// (or opens only after a question this rig does not answer for it).
inline QString OfflineItem(const QString& form) {
  static const QHash<QString, QString> items{
      {u"frmVTK_MRQ700"_s, u"mnuMRQ760"_s}, {u"frmVTK300KS"_s, u"mnuVTK370"_s}, {u"frmMRZ"_s, u"mnuMRZ700"_s},
      {u"frmHLD500"_s, u"mnuHLD"_s},        {u"frmVTK500"_s, u"mnuVTK570"_s},   {u"frmJNP121"_s, u"mnuJNP121"_s},
      {u"frmRQ40_neu"_s, u"mnuRQX"_s}};
  return items.value(form);
}

// How long an offline window may take to finish opening (its standard parameters come one timer tick late).
constexpr int OfflineSettleMs = 30000;

// Opens form as a user does without a device: through its offline menu item,
// else from the entry a scan would make; null when it did not open.
// What the window said while it opened goes to *said when given.
inline QWidget* OpenOffline(DeviceWindowRig& rig, const QString& form, QStringList* said = nullptr) {
  DeviceTable().Reset();
  TLenientPrompts opening;
  QWidget* window = nullptr;
  if (const QString item = OfflineItem(form); !item.isEmpty()) {
    rig.Area().show();
    TDeviceDispatch(&rig.Area(), rig.Registry, rig.Services()).OpenOfflineItem(item);
    window = FindMdiForm(&rig.Area(), form);
  } else {
    rig.EnterDevice(EntryName(form), form, form.mid(3), IdentFor(form));
    QMdiSubWindow* sub = rig.OpenDeviceWindow();
    window = sub ? sub->widget() : nullptr;
  }
  QCoreApplication::processEvents();
  // An offline info-number window takes its standard parameters one timer tick after it opened: until then it
  // has not finished opening, and what it holds depends on how fast the machine got there.
  if (auto* info = qobject_cast<TInfoNumberForm*>(window);
      info && !QTest::qWaitFor([info] { return !info->TimerTest().isActive(); }, OfflineSettleMs)) {
    qWarning("%s did not finish opening", qPrintable(form));
    return nullptr;
  }
  if (said) *said = opening.Shown;
  return window;
}

// Closes the window as its close button does, so that the next opening makes a fresh one.
inline void CloseWindow(QWidget* window) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) sub->close();
  delete window;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Brings every tab page that holds w to the front, as a user does before clicking in it.
inline void ShowPageOf(QWidget* w, QWidget* window) {
  QList<std::pair<QTabWidget*, QWidget*>> path;
  for (QWidget* p = w; p && p != window; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
        tabs && tabs->indexOf(p) >= 0)
      path.prepend({tabs, p});
  for (const auto& [tabs, page] : path) tabs->setCurrentWidget(page);
  QCoreApplication::processEvents();
}

// The page w lies on: the widget of the innermost tab holding it, else the window.
inline QWidget* PageOf(QWidget* w, QWidget* window) {
  for (QWidget* p = w; p && p != window; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
        tabs && tabs->indexOf(p) >= 0)
      return p;
  return window;
}

using windowstate::StateDifferences;
using windowstate::WindowState;

struct TFilePair {
  QString Save;
  QString Load;
};

// The file button pairs a user can reach in the window (each page brought to the front first).
inline QList<TFilePair> FilePairs(QWidget* window) {
  QList<TFilePair> out;
  for (QAbstractButton* save : window->findChildren<QAbstractButton*>()) {
    const QString name = save->objectName();
    if (!name.contains(u"Save"_s)) continue;
    QString load = name;
    load.replace(u"Save"_s, u"Load"_s);
    auto* loadButton = window->findChild<QAbstractButton*>(load);
    if (!loadButton) continue;
    ShowPageOf(save, window);
    if (!save->isVisibleTo(window) || !save->isEnabled() || !loadButton->isEnabled()) continue;
    out << TFilePair{name, load};
  }
  return out;
}

inline QAbstractButton* Button(QWidget* window, const QString& name) {
  return window->findChild<QAbstractButton*>(name);
}

// Clicks a button on its page in front.
inline bool Click(QWidget* window, const QString& name) {
  QAbstractButton* b = Button(window, name);
  if (!b) return false;
  ShowPageOf(b, window);
  QTest::mouseClick(b, Qt::LeftButton);
  QCoreApplication::processEvents();
  return true;
}

// What a user does on the page of a save button: the first item of every
// choice nobody made yet (what a save writes for it anyway; its rules enable
// and disable rows), then a number into every edit that takes one.
inline void FillPage(QWidget* window, const QString& saveButton) {
  QAbstractButton* b = Button(window, saveButton);
  if (!b) return;
  ShowPageOf(b, window);
  QWidget* page = PageOf(b, window);
  const auto reachable = [window](QWidget* w) { return w->isVisibleTo(window) && w->isEnabled(); };
  for (RadioGroup* group : page->findChildren<RadioGroup*>()) {
    if (!reachable(group) || group->Count() < 1 || group->ItemIndex() >= 0) continue;
    if (QRadioButton* first = group->Button(0); first && reachable(first))
      QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(4, first->height() / 2));
  }
  for (QComboBox* combo : page->findChildren<QComboBox*>()) {
    if (!reachable(combo) || combo->isEditable() || combo->count() < 1 || combo->currentIndex() >= 0) continue;
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
  }
  QCoreApplication::processEvents();
  int n = 0;
  for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
    if (!reachable(edit) || edit->isReadOnly() || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(1 + n++ % 9));
    QTest::keyClick(edit, Qt::Key_Tab);
  }
  QCoreApplication::processEvents();
}

// A row saved without a value: nothing (or the unit alone) after " = ". A
// rule may give such a row a value once the file's choices are in (the
// ignition time follows its choice).
inline bool BlankRow(const QString& line) {
  const qsizetype at = line.indexOf(u" = "_s);
  if (at < 0) return false;
  const QString value = line.mid(at + 3);
  const QString rest = value.trimmed();
  return rest.isEmpty() || (value.startsWith(u' ') && !rest.contains(u' ') && !rest.contains(QRegularExpression(u"[0-9]"_s)));
}

// Where the file saved again differs from the file loaded, beyond its header
// (the caption the window builds), blank rows a rule filled and the lines
// ruleLines names (1-based: rows a rule sets from a choice); empty when none.
inline QString Differences(const QStringList& before, const QStringList& after, const QList<int>& ruleLines = {}) {
  QStringList out;
  if (before.size() != after.size()) out << u"%1 lines, then %2"_s.arg(before.size()).arg(after.size());
  for (int i = 1; i < before.size() && i < after.size(); ++i)
    if (before.at(i) != after.at(i) && !BlankRow(before.at(i)) && !ruleLines.contains(i + 1))
      out << u"line %1: \"%2\" became \"%3\""_s.arg(i + 1).arg(before.at(i), after.at(i));
  return out.join(u'\n');
}

// The file a save dialog answered with base (no extension) wrote: base with
// the extension the dialog added, as a user's file gets it; empty when none.
inline QString SavedAs(const QString& base) {
  const QFileInfo info(base);
  const QStringList found = info.dir().entryList({info.fileName(), info.fileName() + u".*"_s}, QDir::Files);
  return found.size() == 1 ? info.dir().filePath(found.first()) : QString();
}

// The lines of a saved file.
inline QStringList Comparable(const QString& path) { return ReadTextLines(path); }

}  // namespace pagefiles
