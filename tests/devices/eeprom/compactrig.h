#pragma once
// The compact template's test window as the program opens it: the simulator
// plays the template's own device (compact/ukn110-template.txt, scanned as
// "UKN 110IM -Fw03") over a pseudo-terminal, its symbol file lies in the
// working directory, the real scan enters it and the dispatch opens the
// compact window registered for "frmUKN110" with the test's own layout,
// bindings and description (compact/frmUKN110.*).

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <memory>

#include "core/widgets/editgroup.h"
#include "devices/eeprom/compact/compactcore.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/ui/compactwindow.h"
#include "sim/eepromdevice.h"
#include "tests/support/devicewindowrig.h"
#include "tests/support/radi2wire.h"

namespace compacttest {

inline QString DataPath(const QString& name) { return QStringLiteral(VARNIK_COMPACT_DATA "/") + name; }

inline QByteArray DataFile(const QString& name) {
  QFile f(DataPath(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline TCompactKind Kind() {
  TCompactKind kind;
  kind.FormName = QStringLiteral("frmUKN110");
  kind.Layout = DataFile(QStringLiteral("frmUKN110.layout"));
  kind.Bindings = DataFile(QStringLiteral("frmUKN110.bind"));
  kind.Description = DataFile(QStringLiteral("frmUKN110.txt"));
  return kind;
}

inline QString ProfilePath() { return DataPath(QStringLiteral("ukn110-template.txt")); }

// The rig with the device's symbol file in the working directory, started
// (withSymbols false: none there), the device dropping a handshake after
// idleResetMs without a byte. The test's window is registered.
inline std::unique_ptr<DeviceWindowRig> StartedRig(const TCompactKind& kind = Kind(), bool withSymbols = true,
                                                   int baud = 19200, int idleResetMs = GenerousHandshakeQuietMs) {
  TRigProfile profile;
  profile.Device = TRigDevice::Radi2;
  profile.EepromDevice = ProfilePath();
  profile.Baud = baud;
  profile.IdleResetMs = idleResetMs;
  auto rig = std::make_unique<DeviceWindowRig>(profile);
  QString error;
  const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile.EepromDevice, &error);
  if (!p || (withSymbols && WriteEepromSymbolFile(rig->WorkDirectory(), *p).isEmpty()) || !rig->Start(&error)) {
    qWarning("%s", qPrintable(error));
    return nullptr;
  }
  RegisterCompactWindow(rig->Registry, kind);
  return rig;
}

inline TCompactWindow* WindowOf(QMdiSubWindow* sub) {
  return sub ? qobject_cast<TCompactWindow*>(sub->widget()) : nullptr;
}

inline QStringList Wire(const Simulator& sim) { return Radi2Wire(sim); }

// ---- what the tests share -------------------------------------------------------------------

inline constexpr int JobWaitMs = 30000;
inline constexpr int ParamFirst = 0x40, ParamLast = 0x54, FailsafeCrc = 0x46, IgnitionAddress = 0x42;
inline constexpr int StatsFirst = 0x102, StatsLast = 0x10B, ClearLast = 0x105;
inline const QString Failure = QStringLiteral("Error during translation!");
inline const QString NothingChanged = QStringLiteral("Keine Daten geändert.Sollen alle Daten eingetragen werden?");

inline QLineEdit* Row(TCompactWindow* w, const char* group, int row) {
  auto* g = w->findChild<TEditGroup*>(QLatin1String(group));
  return g ? g->GetEdit(row) : nullptr;
}

inline QPushButton* Button(TCompactWindow* w, const QString& name) { return w->findChild<QPushButton*>(name); }

// The wire without the poll's RAM reads.
inline QStringList Jobs(const Simulator& sim) {
  QStringList out;
  for (const QString& s : Wire(sim))
    if (!s.startsWith(QLatin1Char('D'))) out << s;
  return out;
}

inline QStringList Range(char letter, int first, int last) {
  QStringList out;
  for (int a = first; a <= last; ++a) out << QStringLiteral("%1%2").arg(QChar::fromLatin1(letter)).arg(a);
  return out;
}

inline QStringList Identity() { return Range('C', 239, 248); }

// The window open on the scanned device, its parameter page read.
struct TOpened {
  std::unique_ptr<DeviceWindowRig> Rig;
  TCompactWindow* Window = nullptr;
};

inline TOpened OpenWindow(bool readParameters = true, bool withSymbols = true, const TCompactKind& kind = Kind(),
                          int idleResetMs = GenerousHandshakeQuietMs) {
  TOpened o;
  o.Rig = StartedRig(kind, withSymbols, 19200, idleResetMs);
  if (!o.Rig || !o.Rig->Scan()) return {};
  o.Window = WindowOf(o.Rig->OpenDeviceWindow());
  if (!o.Window || !readParameters) return o;
  o.Window->Pages()->setCurrentIndex(1);
  if (!QTest::qWaitFor([&] { return o.Window->Core().PageReadOnce(1) && !o.Window->Core().ParamBusy(); }, JobWaitMs))
    return {};
  QCoreApplication::sendPostedEvents();
  return o;
}

// The device's line is quiet and its record empty.
inline bool Quiet(Simulator& sim) {
  const bool ok = QTest::qWaitFor([&] { return sim.Radi2LineQuiet(); }, JobWaitMs);
  sim.ClearRadi2Items();
  return ok;
}

inline bool Idle(TCompactWindow* w) {
  const bool ok = QTest::qWaitFor([&] { return !w->Core().Busy(); }, JobWaitMs);
  QCoreApplication::sendPostedEvents();
  return ok;
}

// The real window of a compiled-in device profile ("ukn110", "rq20", "ovrex"...), its symbol file in the
// working directory, opened by the real scan and dispatch with every compact window registered.
struct TDeviceRig {
  std::unique_ptr<DeviceWindowRig> Rig;
  TCompactWindow* Window = nullptr;
  TCompactWindowCore& Core() { return Window->Core(); }
  Simulator& Sim() { return *Rig->Sim(); }
  int Eeprom(int address) { return Rig->Memory().Read('R', address); }
};

inline TDeviceRig OpenDevice(const QString& deviceProfile, TRigDevice device = TRigDevice::Radi2, int baud = 19200) {
  TDeviceRig r;
  TRigProfile profile;
  profile.Device = device;
  profile.EepromDevice = deviceProfile;
  profile.Baud = baud;
  profile.IdleResetMs = GenerousHandshakeQuietMs;
  r.Rig = std::make_unique<DeviceWindowRig>(profile);
  QString error;
  const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile.EepromDevice, &error);
  if (!p || WriteEepromSymbolFile(r.Rig->WorkDirectory(), *p).isEmpty() || !r.Rig->Start(&error)) {
    qWarning("%s", qPrintable(error));
    return {};
  }
  RegisterCompactWindows(r.Rig->Registry);
  if (!r.Rig->Scan()) return {};
  r.Window = WindowOf(r.Rig->OpenDeviceWindow());
  return r;
}

// Shows a page and waits for its first-visit read to end.
inline bool ReadAtFirstVisit(TDeviceRig& r, int page) {
  r.Window->Pages()->setCurrentIndex(page);
  const bool ok = QTest::qWaitFor([&] { return r.Core().PageReadOnce(page) && !r.Core().Busy(); }, JobWaitMs);
  QCoreApplication::sendPostedEvents();
  return ok;
}

// A compact window's form model of its real layout, without a window.
struct TFormModel {
  TEepromForm Form;
  explicit TFormModel(const QString& formName) {
    TCompactKind kind;
    QString error;
    if (!kind.LoadResources(formName) || !Form.LoadLayout(kind.Layout, kind.FormName, &error)) qWarning("%s", qPrintable(error));
  }
  QString Text(const QString& c) const { return Form.Control(c)->Text; }
};

// A compact window's three data files as the program reads them.
struct TCompactData {
  TCompactKind Kind;
  TEepromForm Form;
  TEepromBindings Bindings;
  TCompactDescription Description;
  TCompactTexts Texts;
};

// Loads a form's data files and checks them against a device profile: every
// binding names a control of the layout, of its kind, and a symbol of the
// profile. Empty when all holds, else why.
inline QString LoadCompactData(const QString& formName, const SimEepromProfile& profile, TCompactData& out) {
  QString error;
  if (!out.Kind.LoadResources(formName)) return QStringLiteral("no data files");
  if (!out.Form.LoadLayout(out.Kind.Layout, formName, &error) || !out.Bindings.Load(out.Kind.Bindings, formName, &error))
    return error;
  const std::optional<TCompactDescription> d = TCompactDescription::Parse(out.Kind.Description, formName, &error);
  if (!d) return error;
  out.Description = *d;
  out.Texts = TCompactTexts(d->Texts);
  for (const TBindingRow& r : out.Bindings.Rows()) {
    const QString where = QStringLiteral("%1.bind:%2 ").arg(formName).arg(r.Line);
    if (!out.Form.Has(r.Control)) return where + r.Control;
    if (out.Form.Control(r.Control)->Kind != r.Kind) return where + QStringLiteral("kind");
    if (!profile.Table.PlaceOf(r.Symbol)) return where + r.Symbol;
  }
  return QString();
}

inline bool NothingQueued(TCompactWindowCore& core) {
  for (int page = 0; page < core.Engine()->PageCount(); ++page)
    if (core.Engine()->Buffer(page)->State != xsIdle) return false;
  return true;
}

}  // namespace compacttest
