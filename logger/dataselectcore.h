#pragma once
// The channel selection behind the dialog "Datenauswahl", without widgets.
// Its only output is DL.INI: the logger reads the selection from there when
// a recording starts.
//
// Opening reads, for every device entry with a name and a type key, the
// channel count of its type and one display legend per channel (translated,
// "+" at the end when selected) into two lists: what the dialog shows and
// changes (Selection) and what DL.INI was last seen to hold (Written). A
// device is shown by its index here, so two devices of one type keep their
// own lists. The accept step writes every channel whose text changed.
//
// At most MaxChannels channels may be selected: the accept step counts a
// channel before writing it, so the first channel past the limit is never
// written; it then shows IDS_28 and ends, and the dialog stays open.
//
// With an empty language suffix there is no language key: the plain
// Legend<i> is read and its "+" set, so a translated text never replaces a
// legend key in the file.

#include <QList>
#include <QString>
#include <QStringList>

class TDeviceTable;
class TIniFile;

class TDataSelectCore {
 public:
  static constexpr int MaxChannels = 25;

  struct TDevice {
    int Entry = 0;  // index in the device table
    QString Name;
    QString TypeName;
    QString TypeName2;
    QStringList Selection;  // display legends, "+" when selected
    QStringList Written;    // what DL.INI holds, in the same form
  };
  struct TItem {
    int Channel = 0;
    QString Text;  // without "+"
    bool Checked = false;
  };

  // suffix: the language suffix ("DEU", ...); empty: none.
  TDataSelectCore(const TDeviceTable& table, const QString& iniPath, const QString& suffix);

  // Reads [DataLogger] LineWidth and the devices' channels (see above); for
  // the type "MRQ7xx" marks absent channels and takes a "+" off their plain
  // legends in DL.INI at once.
  void Open();

  const QList<TDevice>& Devices() const { return m_devices; }
  // Index of the device of that entry name (the first); -1 when none.
  int DeviceOf(const QString& name) const;

  // Shows device d (-1 or out of range: nothing).
  void Show(int device);
  int ShownDevice() const { return m_shown; }
  // The items of the shown device: channels with a non-empty legend.
  const QList<TItem>& Items() const { return m_items; }
  // Item i is now checked or not.
  void Mark(int item, bool checked);
  // Marks every item of the shown device, then runs the accept step.
  bool SetAll(bool checked);

  // The accept step. False when the limit stopped it or DL.INI could not be
  // saved (the message has been shown).
  bool Accept();

  int LineWidth = 1;    // 2: thick lines
  bool TmpFile = true;  // the backup file box
  bool AcceptOk = true;
  bool AcceptRunning = false;

  // "--" when the device named name lacks the channel whose legend is legend.
  static QString MarkAbsentChannels(const QString& name, const QString& legend);

 private:
  QString LegendOf(const TIniFile& ini, const TDevice& d, int channel) const;
  void WriteChannel(TIniFile& ini, const TDevice& d, int channel, const QString& text) const;

  const TDeviceTable& m_table;
  QString m_iniPath;
  QString m_suffix;
  QList<TDevice> m_devices;
  int m_shown = -1;
  QList<TItem> m_items;
};
