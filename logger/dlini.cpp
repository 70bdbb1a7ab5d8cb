/*
 * Finds, reads and saves DL.INI for the data logger. The readers take an open TIniFile and turn
 * its keys into checked values; a malformed number in a channel's keys or count comes back as an
 * error text with its place in the file, for the caller to show. Channel keys are named by a base
 * name plus the channel number, in a section chosen by the device type. SaveDlIni, by contrast,
 * reports its failure to the user itself.
 */
#include "logger/dlini.h"

#include <QDir>
#include <climits>
#include <cmath>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/workdir.h"

using namespace Qt::StringLiterals;

QString DlIniPath() { return QDir(WorkDir).filePath(QString::fromLatin1(DlIniFileName)); }

// Callers should act on false without a second message, as the error has been shown by then.
bool SaveDlIni(TIniFile& ini) {
  if (ini.Save()) return true;
  ShowError(LangText(u"strcErrorCreatingFile"_s, u"Error while creating file"_s) + u' ' +
            SaveErrorText(ini.FileName(), ini.ErrorString()));
  return false;
}

// These types keep their legends in a section named by the second type name, while the channel
// count is still looked up under the first. The comparison is exact, including case.
bool HasLegendSection(const QString& typeName) {
  return typeName == u"PXR"_s || typeName == u"PXR45"_s || typeName == u"QY124"_s;
}

QString LegendSection(const QString& typeName, const QString& typeName2) {
  return HasLegendSection(typeName) ? typeName2 : typeName;
}

// The language key wins when it exists: channel 3 with suffix "DEU" tries "Legend3DEU", then
// "Legend3". TDataSelectCore::WriteChannel follows the same order, so change both together.
QString ReadShownLegend(const TIniFile& ini, const QString& typeName, const QString& typeName2, int channel,
                        const QString& suffix) {
  const QString section = LegendSection(typeName, typeName2);
  const QString plain = u"Legend"_s + QString::number(channel);
  if (!suffix.isEmpty() && ini.ValueExists(section, plain + suffix)) return ini.ReadString(section, plain + suffix);
  return ini.ReadString(section, plain);
}

// Gives the file name, the line and the key, in the form "file:12: Min3".
static QString KeyError(const TIniFile& ini, const QString& section, const QString& key) {
  return QString::fromLatin1(DlIniFileName) + u':' + QString::number(ini.LineOf(section, key)) + u": "_s +
         key;
}

// A present, non-empty value is a number when two different defaults read
// the same: the reader then took the value, not the default.
QString IntegerKeyError(const TIniFile& ini, const QString& section, const QString& key) {
  // A missing or empty value is no error; the caller's own default applies then.
  if (ini.ReadString(section, key).isEmpty()) return {};
  // "5" reads as 5 both times and passes; "abc" yields INT_MIN and then INT_MAX, so it is
  // reported.
  if (ini.ReadInteger(section, key, INT_MIN) == ini.ReadInteger(section, key, INT_MAX)) return {};
  return KeyError(ini, section, key);
}

QString RealKeyError(const TIniFile& ini, const QString& section, const QString& key) {
  if (ini.ReadString(section, key).isEmpty()) return {};
  const double a = ini.ReadFloat(section, key, 1.0);
  const double b = ini.ReadFloat(section, key, 2.0);
  // An infinite value would read the same twice, hence the extra test; NaN already fails the
  // comparison with itself.
  if (a == b && std::isfinite(a)) return {};
  return KeyError(ini, section, key);
}

// The count key's value when it lies in 0..DlIniMaxChannels; else the error.
static int CountIn(const TIniFile& ini, const QString& section, const QString& key, QString* error) {
  *error = IntegerKeyError(ini, section, key);
  if (!error->isEmpty()) return 0;
  const int n = ini.ReadInteger(section, key, 0);
  if (n >= 0 && n <= DlIniMaxChannels) return n;
  *error = KeyError(ini, section, key) + u'=' + QString::number(n) + u": "_s +
           LangText(u"strcChannelCountRange"_s, u"not a channel count of 0..%1"_s).arg(DlIniMaxChannels);
  return 0;
}

// A count of 0 or more is used directly, and a missing key counts as 0 without an error. A
// negative one, such as -1, sends the reader to "DatenK1" for the count and sets both flags, which
// stay set even if that key is bad. With an error the count is 0.
TChannelCount ReadChannelCount(const TIniFile& ini, const QString& section) {
  TChannelCount c;
  c.Error = IntegerKeyError(ini, section, u"DatenAuswahlCount"_s);
  if (!c.Error.isEmpty()) return c;
  if (ini.ReadInteger(section, u"DatenAuswahlCount"_s, 0) >= 0) {
    c.Count = CountIn(ini, section, u"DatenAuswahlCount"_s, &c.Error);
    return c;
  }
  c.Negative = true;
  c.K1 = true;
  c.Count = CountIn(ini, section, u"DatenK1"_s, &c.Error);
  return c;
}

TChannelKeys ReadChannelKeys(const TIniFile& ini, const QString& section, int channel,
                             TChannelSource source) {
  TChannelKeys k;
  const QString i = QString::number(channel);
  // After the first error the remaining checked reads do nothing, so that error is the one
  // reported: with Min3 and Gain3 both bad, the text names Min3.
  auto integer = [&](const QString& name, int def, int& out) {
    if (!k.Ok()) return;
    const QString key = name + i;
    k.Error = IntegerKeyError(ini, section, key);
    if (k.Ok()) out = ini.ReadInteger(section, key, def);
  };
  auto real = [&](const QString& name, double def, double& out) {
    if (!k.Ok()) return;
    const QString key = name + i;
    k.Error = RealKeyError(ini, section, key);
    if (k.Ok()) out = ini.ReadFloat(section, key, def);
  };
  // The source decides where the channel's address comes from. EBus keeps a number under
  // "Varname", which therefore lands in TelAdr; for Symbol the same key is a text, "ERROR" when
  // missing.
  switch (source) {
    case TChannelSource::K1:
      integer(u"TelAdr"_s, 0, k.TelAdr);
      break;
    case TChannelSource::EBus:
      integer(u"Varname"_s, 0, k.TelAdr);
      break;
    case TChannelSource::Symbol:
      k.Varname = ini.ReadString(section, u"Varname"_s + i, u"ERROR"_s);
      break;
  }
  k.DataTyp = DataTypeOfName(ini.ReadString(section, u"DataTyp"_s + i));
  integer(u"Min"_s, 0, k.Min);
  integer(u"Max"_s, 100, k.Max);
  integer(u"Mask"_s, 255, k.Mask);
  real(u"Offset"_s, 0, k.Offset);
  real(u"Gain"_s, 1, k.Gain);
  // Drops the values read before the error, so the caller gets plain defaults with the error text
  // and no half-read channel.
  if (!k.Ok()) {
    const QString error = k.Error;
    k = TChannelKeys{};
    k.Error = error;
  }
  return k;
}

// The initial values of the struct serve as defaults for missing keys. Errors are not reported
// here.
TDataLoggerSettings ReadDataLoggerSettings(const TIniFile& ini) {
  const QString s = QString::fromLatin1(DataLoggerSection);
  TDataLoggerSettings d;
  d.Icons = ini.ReadBool(s, u"Icons"_s, d.Icons);
  d.Abtastrate = ini.ReadInteger(s, u"Abtastrate"_s, d.Abtastrate);
  // An index out of range falls back to 0, not to the nearest end: 11 gives 0, and so does 8 for
  // Bereich below.
  if (d.Abtastrate < 0 || d.Abtastrate > 10) d.Abtastrate = 0;
  d.Bereich = ini.ReadInteger(s, u"Bereich"_s, d.Bereich);
  if (d.Bereich < 0 || d.Bereich > 7) d.Bereich = 0;
  d.Min = ini.ReadInteger(s, u"Min"_s, d.Min);
  d.Max = ini.ReadInteger(s, u"Max"_s, d.Max);
  d.LineWidth = ini.ReadInteger(s, u"LineWidth"_s, d.LineWidth);
  d.TmpFile = ini.ReadBool(s, u"tmpFile"_s, d.TmpFile);
  d.Video = ini.ReadBool(s, u"Video"_s, d.Video);
  // Keeps the factor at 1 or more: 0 and -3 both become 1.
  d.TurboFactor = qMax(1, ini.ReadInteger(s, u"TurboFactor"_s, d.TurboFactor));
  return d;
}
