#pragma once
// The rig of the layout tests: a window opened as the program opens it on a
// 1024 x 700 screen, each page and sub-page shown in turn and checked
// (tests/support/layoutcheck.h), a PNG of each page in "layouts" beside the
// test for a human look. Online, the simulated device of a profile is scanned
// and its window opened by the dispatch; each page is measured once its reads
// are answered.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/langtexts.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/ui/compactwindow.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/infonumber/infonumberwindows.h"
#include "devices/infonumber/vtk570hld500/infowindows.h"
#include "logger/loggerwindows.h"
#include "shell/identify.h"
#include "sim/eepromdevice.h"
#include "sim/namefiles.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/windowtexts.h"
#include "tests/support/radi2simline.h"
#include "tests/windows/offlinewindows.h"
#include "tools/toolwindows.h"

namespace layouttest {

using namespace Qt::StringLiterals;


inline constexpr QSize Screen(1024, 700);
// How long an online window may take to read its hardware list.
inline constexpr int OpenWaitMs = 20000;

inline void RegisterAll(TWindowRegistry& registry) {
  RegisterInfoNumberWindows(registry);
  RegisterEepromWindows(registry);
  RegisterLoggerWindows(registry);
  RegisterToolWindows(registry);
}

// Waits until a shown page's own reads are answered, so that its rows have settled before they are
// measured (an online page reads on its first showing and grows its groups with the answer).
using TSettle = std::function<void(QWidget* page)>;

// The window of form opened offline, no device behind it, for the ident dispatch opens it for.
inline QMdiSubWindow* OpenDeviceOffline(DeviceWindowRig& rig, const QString& form, const QString& ident) {
  rig.EnterDevice(form.mid(3) + QStringLiteral(" -Fw01"), form, form.mid(3), ident);
  return rig.OpenDeviceWindow();
}

// How long a shown page is given at least before it is looked at: a poll or read that starts a little after
// the page comes up is under way by then (the first answer of a running poll is waited for besides).
inline int PollSettleMs = 250;

// No read or write of the window under way for page.
inline bool WindowIdle(QWidget* form, QWidget* page) {
  if (auto* info = qobject_cast<TInfoNumberForm*>(form))
    return info->Core().BusyCount() == 0 && info->Statistics().BusyCount() == 0;
  if (auto* eeprom = qobject_cast<TEepromWindow*>(form)) return !eeprom->PageBusy(page->objectName());
  if (auto* compact = qobject_cast<TCompactWindow*>(form)) return !compact->Core().Busy();
  return true;
}

// The controls each window keeps hidden, by the window's object name: the combo boxes that only hold the texts
// its code lookups read.
inline QStringList HiddenControls(const QString& form) {
  static const QHash<QString, QStringList> table{
      {u"frmVTK500"_s, {u"CbBxFCode"_s, u"CbBxPelmFCode"_s, u"CbbxHB_Modus"_s, u"CbbxHB_Step"_s}},
      {u"frmHLD500"_s, {u"CbBxFCode"_s, u"CbBxECode"_s, u"CbbxHB_Modus"_s, u"CbbxHB_Step"_s}},
      {u"frmMRZ"_s, {u"CbBxFCode"_s}},
      {u"frmVTK_MRQ700"_s, {u"cbBxStatus"_s, u"CbBxFCode"_s}},
      {u"frmUKN2xx"_s, {u"cbBxStatus"_s, u"CbBxFCode"_s}},
      {u"frmJNP121"_s, {u"CbBxFCode"_s}},
  };
  return table.value(form);
}

// The read buttons a user clicks before a page shows what it holds (the fault histories are read on demand), by
// the window's object name: each is clicked once its page is shown and settled, and the page settles again.
inline QStringList ReadButtons(const QString& form) {
  static const QHash<QString, QStringList> table{
      {u"frmJNP121"_s, {u"BtnHistRead"_s, u"BtnHistJNPRead"_s}},
      {u"frmVTKxxx"_s, {u"BtnHistRead"_s}},
  };
  return table.value(form);
}

// The next answer of every process poll that runs as a page comes up: the page is looked at with the values
// the device gave, whatever the answer took on a loaded machine, so that two windows compared show the same
// ones. An answer handled (a poll that failed counts: it shows what a failure shows) or a poll that stopped
// ends the wait for that poll.
class TFirstAnswers {
 public:
  explicit TFirstAnswers(QWidget* form) {
    for (TProcessPoller* poll : form->findChildren<TProcessPoller*>())
      if (poll->Queued()) {
        m_polls.push_back(poll);
        m_answers.push_back(std::make_shared<int>(0));
        const std::shared_ptr<int> answered = m_answers.back();
        m_links << QObject::connect(poll, &TProcessPoller::Refreshed, [answered] { ++*answered; })
                << QObject::connect(poll, &TProcessPoller::Failed, [answered] { ++*answered; });
      }
    // An info-number window asks its process image again after each reply it handled.
    if (auto* info = qobject_cast<TInfoNumberForm*>(form); info && info->ActivePage() == 0) {
      const int process = info->Core().Config().Poll.ProcessRole;
      TXChgBytes* buffer = process >= 0 ? info->Core().Buffer(process) : nullptr;
      if (buffer && buffer->State != xsIdle) {
        m_info = info;
        m_process = process;
        m_links << QObject::connect(&info->Core(), &TInfoWindowCore::Started,
                                    [this, process](int role, const QByteArray&, int) { m_infoAnswered |= role == process; });
      }
    }
  }
  ~TFirstAnswers() {
    for (const QMetaObject::Connection& c : m_links) QObject::disconnect(c);
  }
  TFirstAnswers(const TFirstAnswers&) = delete;
  TFirstAnswers& operator=(const TFirstAnswers&) = delete;

  bool In() const {
    for (size_t i = 0; i < m_polls.size(); ++i)
      if (m_polls[i] && m_polls[i]->Queued() && *m_answers[i] == 0) return false;
    if (m_info && !m_infoAnswered) {
      const TXChgBytes* buffer = m_info->Core().Buffer(m_process);
      return !buffer || buffer->State == xsIdle;
    }
    return true;
  }

 private:
  std::vector<QPointer<TProcessPoller>> m_polls;
  std::vector<std::shared_ptr<int>> m_answers;
  QList<QMetaObject::Connection> m_links;
  QPointer<TInfoNumberForm> m_info;
  int m_process = -1;
  bool m_infoAnswered = false;
};

// The settling of form's pages: its reads answered, and a polled page's first answer in. A page still
// reading after the wait is measured as it stands: the check names what it saw.
inline TSettle SettleOf(QWidget* form) {
  return [form](QWidget* page) {
    TFirstAnswers answers(form);
    (void)QTest::qWaitFor([&] { return WindowIdle(form, page); }, OpenWaitMs);
    QTest::qWait(PollSettleMs);
    (void)QTest::qWaitFor([&] { return answers.In() && WindowIdle(form, page); }, OpenWaitMs);
  };
}

// Shows each visible tab of tabs in turn and checks its page, then the sub-pages inside it.
inline void VisitPages(QTabWidget* tabs, const QWidget* window, const QString& where, const QString& png,
                QStringList* faults, const TSettle& settle) {
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i) || !tabs->widget(i)) continue;
    tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    QWidget* page = tabs->widget(i);
    if (settle) settle(page);
    bool read = false;
    for (const QString& name : ReadButtons(window->objectName()))
      if (auto* button = page->findChild<QAbstractButton*>(name); button && button->isVisible() && button->isEnabled()) {
        button->click();
        read = true;
      }
    if (read && settle) settle(page);
    const QString here = where + u" / "_s + tabs->tabText(i);
    *faults << layoutcheck::CheckPage(page, window, here)
            << layoutcheck::CheckHidden(page, HiddenControls(window->objectName()), here);
    const QString file = png + u"_"_s + page->objectName() + u".png"_s;
    page->grab().save(file);
    for (QTabWidget* sub : page->findChildren<QTabWidget*>())
      if (sub->isVisible()) VisitPages(sub, window, here, png + u"_"_s + page->objectName(), faults, settle);
  }
}

// Each page of the window checked, the window maximised unless maximise is false (then as it opened).
inline QStringList CheckWindow(QMdiSubWindow* sub, const QString& where, const QString& png, const TSettle& settle = {},
                               bool maximise = true) {
  QStringList faults;
  if (maximise) sub->showMaximized();
  QCoreApplication::processEvents();
  QWidget* form = sub->widget();
  // The window's own tabs: those not inside another tab's page.
  QList<QTabWidget*> top;
  for (QTabWidget* t : form->findChildren<QTabWidget*>()) {
    bool inner = false;
    for (QWidget* p = t->parentWidget(); p && p != form; p = p->parentWidget())
      inner = inner || qobject_cast<QTabWidget*>(p);
    if (!inner) top << t;
  }
  if (top.isEmpty()) {
    faults << layoutcheck::CheckPage(form, form, where)
           << layoutcheck::CheckHidden(form, HiddenControls(form->objectName()), where);
    form->grab().save(png + u".png"_s);
  }
  for (QTabWidget* t : top) VisitPages(t, form, where, png, &faults, settle);
  faults << layoutcheck::CheckTabBars(form, where);
  return faults;
}

inline QString PngFolder() {
  const QString dir = QCoreApplication::applicationDirPath() + u"/layouts"_s;
  QDir().mkpath(dir);
  return dir;
}


// No fault at all: each is printed, and the row fails on the first.
inline void VerifyFaults(const QStringList& faults) {
  for (const QString& f : faults) qInfo("%s", qPrintable(f));
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// The chosen item of each combo box of window, by its place.
inline QHash<QString, int> ChosenItems(const QWidget* window) {
  QHash<QString, int> chosen;
  for (const QComboBox* c : window->findChildren<QComboBox*>()) chosen.insert(windowtexts::PathOf(c, window), c->currentIndex());
  return chosen;
}

// The combo boxes of window whose chosen item is no longer the one before.
inline QStringList ChosenChanged(const QWidget* window, const QHash<QString, int>& before, const QString& where) {
  QStringList faults;
  const QHash<QString, int> now = ChosenItems(window);
  for (auto it = before.constBegin(); it != before.constEnd(); ++it)
    if (now.value(it.key(), -2) != it.value())
      faults << u"chosen: %1: %2 item %3 instead of %4"_s.arg(where, it.key()).arg(now.value(it.key(), -2)).arg(it.value());
  return faults;
}

// The longest texts of a device's fault list in its fault histories, so that a history page shows whether they
// stand whole: a ChipCom device's by the values set over its profile, before it starts.
inline QList<QPair<quint16, quint16>> LongestFaultValues(const QString& profile) {
  // JNP 121: 0A05 has the longest German text, 0244 the longest English one; codes at 555 + 2i and, in the
  // JNP history, at 3977 + 2i.
  if (profile == u"jnp121"_s) return {{555, 0x0A05}, {557, 0x0244}, {3977, 0x0A05}, {3979, 0x0244}};
  return {};
}

// The same for an EEPROM device, once its simulator runs: the VTK 370's first history record takes fault 11,
// the longest text of its list ("d1: Störung Arbeitskontakt-Kontrolle Luftüberwachung (A1)").
inline void HoldLongestFaults(DeviceWindowRig& rig, const QString& profile) {
  if (profile != u"vtk370-fw03"_s || !rig.Eeprom()) return;
  const int first = rig.Eeprom()->EepromAddress(u"EEA_F_HIST_ANF"_s);
  QVERIFY(first >= 0 && rig.Memory().Write('R', first, 11));
  rig.Eeprom()->Refresh();
}

// How an online window is looked at: in a main window's client area of Area, maximised or as it opened, and (an
// EEPROM-image window) opened again after the language switch to compare its texts.
struct TOnlineView {
  QSize Area = Screen;
  bool Maximise = true;
  bool Reopen = true;
};

// The window of a simulated device by profile (an EEPROM device over RAdi2 when radi2, else a ChipCom one)
// scanned and opened in language, each of its pages checked once its reads are answered; an info-number
// window again after a switch to the other language while it stays open.
inline void CheckOnline(const QString& profile, bool radi2, int language, const TOnlineView& view = {}) {
  TLangTexts::Instance().SetLanguage(language);
  TRigProfile device = ChipComDevice(profile, -1, LongestFaultValues(profile));
  if (radi2) {
    device = TRigProfile();
    device.Device = TRigDevice::Radi2;
    device.EepromDevice = profile;
    device.IdleResetMs = GenerousHandshakeQuietMs;
  }
  DeviceWindowRig rig(device);
  TLenientPrompts prompts;
  RegisterAll(rig.Registry);
  rig.Area().resize(view.Area);
  if (!view.Maximise) {
    rig.Area().show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.Area()));
  }
  QString error;
  if (radi2) {
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile, &error);
    QVERIFY2(p && !WriteEepromSymbolFile(rig.WorkDirectory(), *p).isEmpty(), qPrintable(error));
  } else {
    // The name files a VTK 5xx window asks for, as the simulator writes them.
    (void)WriteSimNameFiles(rig.WorkDirectory(), profile, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
  }
  QVERIFY2(rig.Start(&error), qPrintable(error));
  HoldLongestFaults(rig, profile);
  if (QTest::currentTestFailed()) return;
  QVERIFY(rig.Scan());
  QMdiSubWindow* sub = rig.OpenDeviceWindow();
  QVERIFY(sub && sub->widget());
  QWidget* form = sub->widget();
  // An info-number window opens its pages once the device's lists are read.
  if (auto* info = qobject_cast<TInfoNumberForm*>(form))
    QTRY_VERIFY_WITH_TIMEOUT(info->Pages()->isEnabled() && info->Core().BusyCount() == 0, OpenWaitMs);
  const QString png = PngFolder() + u"/"_s + profile + u"_online_"_s + QString::number(language);
  const TSettle settle = SettleOf(form);
  QStringList faults =
      CheckWindow(sub, profile + u" online "_s + QString::number(language), png, settle, view.Maximise);
  // An open window follows a switch to the other language: every page checked again (the rows of the two
  // languages switch both ways), each combo box keeping its chosen item.
  const int other = language == LangGerman ? LangEnglish : LangGerman;
  const QString switched = profile + u" online switched to "_s + QString::number(other);
  const QHash<QString, int> chosen = ChosenItems(form);
  TLangTexts::Instance().SetLanguage(other);
  QCoreApplication::processEvents();
  faults << ChosenChanged(form, chosen, switched);
  faults << CheckWindow(sub, switched, png + u"_switched"_s, settle, view.Maximise);
  // An EEPROM-image window then shows what one opened in that language shows (the info-number windows are
  // compared so by their language test through the main window's menu).
  if (view.Reopen && !qobject_cast<TInfoNumberForm*>(form)) {
    QMap<QString, QString> texts = windowtexts::Texts(form);
    QPointer<QWidget> gone = form;
    delete sub;
    QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, OpenWaitMs));
    QMdiSubWindow* again = rig.OpenDeviceWindow();
    QVERIFY(again && again->widget());
    QWidget* reopened = again->widget();
    (void)CheckWindow(again, switched, png + u"_reopened"_s, SettleOf(reopened));
    // A text without a letter is a value the device gave (a code, a count), which a poll may have changed.
    const auto value = [](const QString& text) {
      return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
    };
    const QMap<QString, QString> want = windowtexts::Texts(reopened);
    for (const QString& key : texts.keys())
      if (want.contains(key) && value(texts.value(key)) && value(want.value(key))) texts.insert(key, want.value(key));
    for (const QString& d : windowtexts::Differences(texts, want)) faults << u"language: "_s + switched + u": "_s + d;
  }
  VerifyFaults(faults);
}

// A profile of an online test: the simulated device, over RAdi2 (an EEPROM device) or ChipCom.
struct TOnlineProfile {
  const char* Profile;
  bool Radi2;
};

// The rows of an online test: each profile in German and in English.
inline void OnlineRows(const QList<TOnlineProfile>& profiles) {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<bool>("radi2");
  QTest::addColumn<int>("language");
  for (const TOnlineProfile& p : profiles)
    for (const auto& [language, name] : {std::pair{int(LangGerman), "de"}, std::pair{int(LangEnglish), "en"}})
      QTest::addRow("%s %s", p.Profile, name) << QString::fromLatin1(p.Profile) << p.Radi2 << language;
}

}  // namespace layouttest
