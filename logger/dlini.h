#pragma once
// DL.INI, the data logger's settings file in WorkDir: one section per device
// type with its channels, and the section [DataLogger] with the window's own
// settings. The file is opened afresh for every read and every write, so the
// dialog, the logger and a user editing it by hand never see stale values.
//
// Per type section (named by the device entry's TypeName), channel i:
//   DatenAuswahlCount  n channels; negative: the count is DatenK1 and the
//                      channels are read from the device's process image
//   Legend<i><suffix>  language-specific legend (suffix "DEU", "ENG", ...);
//                      where present it stands for the channel instead of
//   Legend<i>          the plain legend; a trailing "+" on the one that
//                      stands selects the channel
//   TelAdr<i>          process image: position of the value's first byte
//   Varname<i>         symbol channels: the process variable; eBUS: the
//                      16-bit data address in decimal
//   DataTyp<i> Min<i> Max<i> Mask<i> Offset<i> Gain<i>
// Legends of the types "PXR", "PXR45" and "QY124" (and only they) live in
// the section named by the entry's TypeName2.
//
// An absent or empty key reads as its default. A value that is present but
// not a number, where a number belongs, is an error naming the file's line
// and the key ("DL.INI:12: Gain0"): the logger refuses to start on it rather
// than sample with a made-up value.

#include <QString>

#include "core/mucvar.h"

class TIniFile;

inline constexpr const char* DlIniFileName = "DL.INI";
inline constexpr const char* DataLoggerSection = "DataLogger";

// WorkDir + "/DL.INI".
QString DlIniPath();
// Saves ini; on failure shows strcErrorCreatingFile with the file's name and
// the reason, and answers false (the old file stays whole).
bool SaveDlIni(TIniFile& ini);

// The three types whose legends are kept in the TypeName2 section.
bool HasLegendSection(const QString& typeName);
// The section the legends of a type are read from and written to.
QString LegendSection(const QString& typeName, const QString& typeName2);
// The legend of channel i as the selection dialog shows and marks it, and so
// the one whose "+" selects the channel for logging, whatever its source:
// Legend<i><suffix> of the legend section when that key is there, else
// Legend<i> there (empty when absent). An empty suffix has no language key.
// A plain legend that disagrees with the language key on the "+" is not
// looked at: the user saw, and ticked, the language key.
QString ReadShownLegend(const TIniFile& ini, const QString& typeName, const QString& typeName2, int channel,
                        const QString& suffix);

// The most channels a type section can have, and so the most columns the
// logger takes from the heading of a LOG or DL.tmp file: channel numbers of
// up to three digits, 0..999. Real types have a few dozen.
inline constexpr int DlIniMaxChannels = 1000;

// The channel count of a type section: DatenAuswahlCount, or DatenK1 when
// that is negative. A count that is no number, or outside 0..DlIniMaxChannels
// (a negative DatenK1 too), is an error and counts 0 channels: it is checked
// before anything loops over the channels.
struct TChannelCount {
  int Count = 0;          // channels 0..Count-1
  bool K1 = false;        // process-image channels (DatenAuswahlCount negative)
  bool Negative = false;  // DatenAuswahlCount < 0 as written (its sign tells the source)
  QString Error;          // "DL.INI:<line>: <key>" for a count that is no number,
                          // "DL.INI:<line>: <key>=<value>: ..." for one out of range
};
TChannelCount ReadChannelCount(const TIniFile& ini, const QString& section);

// The keys of one channel as written, defaults for the absent ones.
struct TChannelKeys {
  int TelAdr = 0;  // K1: TelAdr<i>; eBUS: Varname<i> as a number
  QString Varname = QStringLiteral("ERROR");
  TDataTyp DataTyp = dtSChar;
  int Min = 0;
  int Max = 100;
  int Mask = 255;
  double Offset = 0;
  double Gain = 1;
  QString Error;  // first key that is no number, as "DL.INI:<line>: <key>"
  bool Ok() const { return Error.isEmpty(); }
};

// How Varname<i> and TelAdr<i> are read for a source.
enum class TChannelSource { K1, Symbol, EBus };
// Reads the number keys of channel i (and Varname); the legend is not read
// here (ReadShownLegend). An error leaves the remaining fields at
// their defaults.
TChannelKeys ReadChannelKeys(const TIniFile& ini, const QString& section, int channel, TChannelSource source);

// "DL.INI:<line>: <key>" for a key whose value is present but no whole
// number; empty otherwise (absent and empty values take the default).
QString IntegerKeyError(const TIniFile& ini, const QString& section, const QString& key);
QString RealKeyError(const TIniFile& ini, const QString& section, const QString& key);

// The section [DataLogger].
struct TDataLoggerSettings {
  bool Icons = false;
  int Abtastrate = 2;  // rate index; a stored value outside 0..10 gives 0
  int Bereich = 1;     // range index; outside 0..7 gives 0
  int Min = -24;       // left axis limits
  int Max = 100;
  int LineWidth = 1;
  bool TmpFile = true;
  bool Video = false;
  int TurboFactor = 1;  // replay speed-up; below 1 gives 1
};
TDataLoggerSettings ReadDataLoggerSettings(const TIniFile& ini);
