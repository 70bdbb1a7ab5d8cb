/*
 * Loads the channel legends of DL.INI into two lists per device, edits one of them in memory and
 * writes back the texts that differ from the other. Open comes first, since it builds the devices;
 * Show then picks one and fills m_items, on which Mark and SetAll work. A trailing "+" in the
 * Selection text is what records a mark, so switching devices loses nothing. Accept reopens the
 * file, applies the differences across the devices and saves once.
 */
#include "logger/dataselectcore.h"

#include "core/inifile.h"
#include "core/prompt.h"
#include "logger/dlini.h"
#include "logger/legends.h"
#include "shell/devicetable.h"

using namespace Qt::StringLiterals;

// Stands in for the legend of a channel the device lacks. Accept compares against it to keep it
// out of the file.
static const QString Absent = u"--"_s;

TDataSelectCore::TDataSelectCore(const TDeviceTable& table, const QString& iniPath, const QString& suffix)
    : m_table(table), m_iniPath(iniPath), m_suffix(suffix) {}

// Looks for the model number anywhere in the name and for the key anywhere in the legend, so a
// trailing "+" doesn't hinder the match: a name with "780" and "cLimitStart+" give "--", without
// the mark. The keys are untranslated, so this has to run before TranslateLegend.
QString TDataSelectCore::MarkAbsentChannels(const QString& name, const QString& legend) {
  struct TRule {
    const char* Model;
    QStringList Keys;
  };
  static const TRule rules[] = {
      {"748",
       {u"cBr2Ein"_s, u"cLimitStart"_s, u"cLimitBetrieb"_s, u"cSK1Relais"_s, u"cFlammenstromBr2"_s,
        u"cFlammensignalBr2"_s, u"cBetriebBr2"_s}},
      {"760", {u"cBr2Ein"_s, u"cFlammenstromBr2"_s, u"cFlammensignalBr2"_s, u"cBetriebBr2"_s}},
      {"780", {u"cLimitStart"_s, u"cLimitBetrieb"_s, u"cSK1Relais"_s}},
  };
  for (const TRule& rule : rules) {
    if (!name.contains(QLatin1StringView(rule.Model))) continue;
    for (const QString& key : rule.Keys)
      if (legend.contains(key)) return Absent;
  }
  return legend;
}

QString TDataSelectCore::LegendOf(const TIniFile& ini, const TDevice& d, int channel) const {
  return ReadShownLegend(ini, d.TypeName, d.TypeName2, channel, m_suffix);
}

void TDataSelectCore::Open() {
  m_devices.clear();
  m_items.clear();
  m_shown = -1;
  AcceptOk = true;
  TIniFile ini(m_iniPath);
  if (ini.ReadFailed()) {
    ShowError(ini.ErrorString());
    return;
  }
  // Reduces the width to the two states of the check box: 5 becomes 2, while 0 or a missing key
  // becomes 1.
  LineWidth = ini.ReadInteger(QString::fromLatin1(DataLoggerSection), u"LineWidth"_s, 1) > 1 ? 2 : 1;
  bool changed = false;
  QStringList errors;  // a type with a bad count lists no channels; said once
  for (int e = 0; e < TDeviceTable::Size; ++e) {
    const TDeviceEntry* entry = m_table.Entry(e);
    if (!entry || entry->Name.isEmpty() || entry->TypeName.isEmpty()) continue;
    const TChannelCount count = ReadChannelCount(ini, entry->TypeName);
    if (!count.Error.isEmpty() && !errors.contains(count.Error)) errors << count.Error;
    if (count.Count == 0) continue;
    TDevice d{e, entry->Name, entry->TypeName, entry->TypeName2, {}, {}};
    for (int i = 0; i < count.Count; ++i) {
      QString legend = LegendOf(ini, d, i);
      if (d.TypeName == u"MRQ7xx"_s) {
        legend = MarkAbsentChannels(d.Name, legend);
        if (legend == Absent) {
          const QString section = LegendSection(d.TypeName, d.TypeName2);
          const QString key = u"Legend"_s + QString::number(i);
          // The legend read above may come from the language key, so the plain key is read again
          // for its own mark. The file is saved once, after the loop.
          const QString plain = ini.ReadString(section, key);
          if (IsSelectedLegend(plain)) {
            ini.WriteString(section, key, WithoutPlus(plain));
            changed = true;
          }
        }
      }
      // Both lists start out equal, so a channel nobody touches is not written by Accept.
      const QString shown = TranslateLegend(legend);
      d.Selection << shown;
      d.Written << shown;
    }
    m_devices << d;
  }
  if (changed) SaveDlIni(ini);
  if (!errors.isEmpty()) ShowError(errors.join(u"\r\n"_s));
}

int TDataSelectCore::DeviceOf(const QString& name) const {
  for (int d = 0; d < m_devices.size(); ++d)
    if (m_devices[d].Name == name) return d;
  return -1;
}

// Channels with an empty legend get no item, so item and channel numbers can differ: "A+", "", "B"
// give two items, for channels 0 and 2. TItem::Channel keeps the way back.
void TDataSelectCore::Show(int device) {
  m_items.clear();
  m_shown = device >= 0 && device < m_devices.size() ? device : -1;
  if (m_shown < 0) return;
  const TDevice& d = m_devices[m_shown];
  for (int i = 0; i < d.Selection.size(); ++i) {
    const QString& text = d.Selection[i];
    if (text.isEmpty()) continue;
    m_items << TItem{i, WithoutPlus(text), IsSelectedLegend(text)};
  }
}

// Rebuilds the stored text from the bare legend, so marking twice can't add a second "+". Indexes
// out of range are ignored, as is a call while no device is shown.
void TDataSelectCore::Mark(int item, bool checked) {
  if (m_shown < 0 || item < 0 || item >= m_items.size()) return;
  TItem& it = m_items[item];
  it.Checked = checked;
  m_devices[m_shown].Selection[it.Channel] = it.Text + (checked ? u"+"_s : QString());
}

bool TDataSelectCore::SetAll(bool checked) {
  for (int i = 0; i < m_items.size(); ++i) Mark(i, checked);
  return Accept();
}

// Picks the key that ReadShownLegend reads, so that a change shows up at the next opening. For
// types with a legend section the whole text is written, creating the plain key if needed. For the
// others a language key takes the whole text, a plain key only the mark: "cLimitStart" with the
// shown text "Start+" becomes "cLimitStart+". If neither key exists, nothing is written.
void TDataSelectCore::WriteChannel(TIniFile& ini, const TDevice& d, int channel, const QString& text) const {
  const QString plain = u"Legend"_s + QString::number(channel);
  const QString language = m_suffix.isEmpty() ? QString() : plain + m_suffix;
  if (HasLegendSection(d.TypeName)) {
    const QString section = d.TypeName2;
    ini.WriteString(section, !language.isEmpty() && ini.ValueExists(section, language) ? language : plain,
                    text);
    return;
  }
  const QString section = d.TypeName;
  if (!language.isEmpty() && ini.ValueExists(section, language)) {
    ini.WriteString(section, language, text);
  } else if (ini.ValueExists(section, plain)) {
    // The plain key keeps what it holds (often an untranslated legend key);
    // only its mark follows the selection.
    const QString legend = ini.ReadString(section, plain);
    ini.WriteString(section, plain, WithoutPlus(legend) + (IsSelectedLegend(text) ? u"+"_s : QString()));
  }
}

bool TDataSelectCore::Accept() {
  AcceptRunning = true;
  AcceptOk = true;
  TIniFile ini(m_iniPath);
  const QString logger = QString::fromLatin1(DataLoggerSection);
  ini.WriteInteger(logger, u"LineWidth"_s, LineWidth);
  ini.WriteBool(logger, u"tmpFile"_s, TmpFile);
  int selected = 0;
  bool limit = false;
  for (TDevice& d : m_devices) {
    for (int i = 0; i < d.Selection.size() && !limit; ++i) {
      const QString text = d.Selection[i];
      const bool plus = IsSelectedLegend(text);
      // The count runs across the devices in order: with 20 marks on the first, the sixth on the
      // second would make 26 and stops the step.
      if (plus && selected + 1 > MaxChannels) {
        limit = true;
        break;
      }
      // Written follows each change, so a later accept step writes just what has changed since.
      if (text != d.Written[i] && text != Absent && text != Absent + u'+') {
        d.Written[i] = text;
        WriteChannel(ini, d, i, text);
      }
      if (plus) ++selected;
    }
    if (limit) break;
  }
  // Saves after hitting the limit too: the line width, the backup setting and the channels before
  // the stop are kept. Later changes stay pending in Selection.
  const bool saved = SaveDlIni(ini);
  if (limit) {
    ShowWarning(DataSelectText(u"IDS_28"_s, u"Zu viele Messgrößen ausgewählt!"_s));
    AcceptOk = false;
  }
  if (!saved) AcceptOk = false;
  AcceptRunning = false;
  return AcceptOk;
}
