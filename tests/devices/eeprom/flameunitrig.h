#pragma once
// The flame-unit windows' tests share this: the rules on a form model of the
// real layout, and the real window opened on the simulated device ("ukn110",
// "ukp45x") after the real scan.

#include <QLocale>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/compact/flameunitrules.h"
#include "devices/eeprom/core/syncreader.h"
#include "tests/devices/eeprom/compactrig.h"

using namespace Qt::StringLiterals;

namespace flametest {

using compacttest::Button;
using compacttest::Identity;
using compacttest::Idle;
using compacttest::JobWaitMs;
using compacttest::Jobs;
using compacttest::Quiet;
using compacttest::Range;
using compacttest::Row;
using compacttest::Wire;

// Where the profiles lay the parameters out.
inline constexpr int First = 0x40, Last = 0x53;
inline constexpr int AdrZuend = 0x41, AdrSza = 0x42, AdrSzb = 0x43, AdrVerlRZ = 0x44, AdrIonNull = 0x45, AdrIonTst = 0x46;
inline constexpr int AdrWarteZ = 0x51;
inline const QString Failure = u"Error during translation!"_s;
inline const QString Question = u"Soll die verlängerte Reaktionszeit automatisch berechnet werden?\n"
                         u"Hinweis: Sondervariante mit 15s beachten!"_s;
inline const QString Calibrate = u"Zum Kalibrieren Io-Eingang abklemmen!"_s;

// Once per test program: English texts, the C locale, and a synchronous read that gives up after 3 s so
// that a silenced device fails a row quickly.
inline void SetUpFlameUnitTests() {
  TLangTexts::Instance().SetLanguage(LangEnglish);
  QLocale::setDefault(QLocale::c());
  TSyncReader::DeadlineMs = 3000;
}

inline QString FormOf(bool ukp) { return ukp ? u"frmUKP45x"_s : u"frmUKN110"_s; }
inline QString ProfileOf(bool ukp) { return ukp ? u"ukp45x"_s : u"ukn110"_s; }

// A form model of the real layout, its selections running the rules.
struct TRulesForm {
  TEepromForm Form;
  TFlameUnitRules Rules;
  explicit TRulesForm(bool ukp) : Rules(ukp) {
    TCompactKind kind;
    QString error;
    if (!kind.LoadResources(FormOf(ukp)) || !Form.LoadLayout(kind.Layout, kind.FormName, &error)) qWarning("%s", qPrintable(error));
    Form.SelectionChanged = [this](const QString& control, TChangeSource) { Rules.SelectionChanged(Form, control); };
  }
  QString Text(const QString& c) const { return Form.Control(c)->Text; }
};

// The rig with the real window of the profile's device.
using TFlameRig = compacttest::TDeviceRig;

inline TFlameRig Open(bool ukp, bool readParameters = true, TRigDevice device = TRigDevice::Radi2) {
  TFlameRig r = compacttest::OpenDevice(ProfileOf(ukp), device);
  if (!r.Window || !readParameters) return r;
  if (!compacttest::ReadAtFirstVisit(r, 1)) return {};
  return r;
}

inline RadioGroup* Radio(TCompactWindow* w, const QString& name) { return w->findChild<RadioGroup*>(name); }

}  // namespace flametest
