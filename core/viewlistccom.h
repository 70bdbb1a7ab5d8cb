#pragma once
// Info-number view lists: the binding of data ids (16-bit info numbers) to
// controls for the windows of the newer devices. Each item names a data id,
// how its 16-bit raw value turns into an engineering value (value kind) and
// how that value is shown in and read back from its control (display kind).
// The list builds the read-by-id and write-by-id telegrams for its ids
// (without the CRC, which the caller appends), parses the answered buffers
// into its items and controls, and keeps per id the value last read and the
// value to write, so that only changed ids are written.
//
// The raw value 0x8000 and the engineering value 32768.0 mean "no value" in
// both directions: never scaled, clamped or checked against limits.
//
// Everything here runs in the user-interface thread.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/chipcomcodes.h"

class TXChgBytes_CCom;

// Value kinds: how a raw value becomes the engineering value and back.
enum TCComValueKind : quint8 {
  cvUChar = 0,            // low byte
  cvSChar = 1,            // low byte, signed
  cvUInt = 2,             // 16 bits
  cvSInt = 3,             // 16 bits, signed
  cvBit0 = 6,             // bit 0, no factor or offset
  cvWord = 7,             // 16 bits
  cvLongHigh = 8,         // high word of a 32-bit number whose low word is the item before; read only
  cvDateDot = 9,          // low byte "." high byte, shown as text only
  cvDateSlash = 10,       // low byte "/" high byte
  cvTime = 11,            // high byte ":" low byte
  cvHighByteDigits = 12,  // the high byte's digits
  cvLowByte = 13,         // low byte; written into the low byte of the id
  cvHighByte = 14,        // high byte; written into the high byte of the id
};

// Display kinds: the control an item shows its value in.
enum TCComDisplayKind : quint8 {
  ckEdit = 0,           // QLineEdit: number text, or the substitute text
  ckText = 1,           // QLabel or QLineEdit: number text
  ckCheckBox = 2,       // QCheckBox (3 acts the same)
  ckRadioGroup = 4,     // RadioGroup
  ckComboBox = 5,       // QComboBox
  ckListBox = 6,        // QListWidget
  ckComboUnset128 = 7,  // QComboBox whose item 0 means "not set" (128)
  ckComboUnset255 = 8,  // the same with 255
};

// "No value", raw and engineering.
inline constexpr qint32 CComNoRaw = 0x8000;
inline constexpr double CComNoValue = 32768.0;

// The arguments of an item, in the order of its creation; callers name them:
// TViewItemCCom({.InfoNr = 300, .ValueKind = cvUInt, .Factor = 0.1, .Control = edit}).
struct TViewItemCComArgs {
  qint32 InfoNr = 0;
  quint8 ValueKind = cvUChar;
  double Offset = 0;
  double Factor = 1;
  QWidget* Control = nullptr;
  quint8 DisplayKind = ckEdit;
  qint32 Precision = 4;
  qint32 Decimals = 0;
};

class TViewItemCCom {
 public:
  // RawValue and Value 0; limits 0..100 off; no range or substitute text. A
  // factor of 0 (or one that is not finite) is replaced by 1, and logged.
  explicit TViewItemCCom(const TViewItemCComArgs& args);
  virtual ~TViewItemCCom();

  // RawValue := raw; Value by the value kind (0x8000 gives 32768.0).
  void SetRaw(qint32 raw);
  // SetRaw, then shows Value in the control by the display kind.
  virtual void ShowValue(qint32 raw);
  // Reads Value back from the control, clamps it to MinValue..MaxValue when
  // the item has no range text (and a value), converts it with ValueToRaw and
  // answers RawValue. Without a control (none, deleted, or not of the display
  // kind's type) it answers 0 and changes nothing. The read-only value kinds
  // (cvLongHigh and the text kinds) change nothing and answer RawValue.
  qint32 ReadControl();
  // RawValue from Value by the value kind, as an unsigned 16-bit number
  // (32768.0 gives 0x8000); values beyond the integer range saturate.
  void ValueToRaw();
  // True when limits are off, Value lies within them or is "no value". Else
  // false, with "<RangeText> Value out of limits!" when the item has a range text.
  bool CheckLimits() const;

  // True for the value kinds that are shown but never written back.
  bool IsReadOnlyKind() const;
  // The control when it is of the type the display kind needs; null otherwise.
  QWidget* ShownControl() const;

  qint32 InfoNr = 0;
  quint8 ValueKind = cvUChar;
  QPointer<QWidget> Control;
  quint8 DisplayKind = ckEdit;
  double Offset = 0;
  double Factor = 1;
  qint32 Precision = 4;
  qint32 Decimals = 0;
  double Value = 0;
  qint32 RawValue = 0;
  double MinValue = 0;
  double MaxValue = 100;
  bool LimitsOn = false;
  QString RangeText = QStringLiteral("#");
  QString SubstituteText = QStringLiteral("#");
  double Threshold = 0;

 private:
  void showText(QWidget* control);
  void readValue(QWidget* control);
  QString byteDigitsText() const;
};

// One entry of a list's id list: one per distinct data id.
struct TXChgListItem {
  qint32 InfoNr = 0;
  qint32 ReadValue = 0;   // raw value last read or acknowledged
  qint32 WriteValue = 0;  // raw value to write
  bool Changed = false;
};

class TViewListCCom {
 public:
  TViewListCCom();
  ~TViewListCCom();
  TViewListCCom(const TViewListCCom&) = delete;
  TViewListCCom& operator=(const TViewListCCom&) = delete;

  // --- the list; it owns its items. Items of one data id stand together, and
  // a cvLongHigh item never comes first (it reads the item before it). ---
  int Add(std::unique_ptr<TViewItemCCom> item);
  TViewItemCCom* Add(const TViewItemCComArgs& args);
  int Count() const { return int(m_items.size()); }
  TViewItemCCom* Items(int i) const;
  TViewItemCCom* operator[](int i) const { return Items(i); }
  void Clear();
  bool Delete(int i);

  // Limits, limits on and range text of item index; the caption becomes the
  // hint of its control (none without a control). Ignored out of range.
  void SetLimits(const QString& caption, int index, double min, double max);
  // Value of the first item with the id; 0 when none.
  double GetValue(qint32 id) const;
  // Sets only Value of the first item with the id (simulated devices).
  void SetValue(qint32 id, double value);
  // Id of the first and the last item; 0 for an empty list.
  qint32 FirstId() const;
  qint32 LastId() const;
  // Id of the first item after the run of id; FirstId when that run ends the
  // list or no item has the id (0 for an empty list).
  qint32 NextId(qint32 id) const;
  // Index of the first item with the id; 0 when none.
  int IndexOfId(qint32 id) const;
  // One entry per distinct id in list order, all cleared. Call it after
  // filling the list and after every change of its items.
  void BuildIdList();

  // Shows raw in every item of the id (a cvLongHigh item combines it with the
  // raw value of the item before it); the id's entries take raw as read and
  // are no longer changed.
  void ApplyRaw(qint32 id, qint32 raw);

  // K5_READ: [2+2n][0x50+n]{id high, id low}: up to IdsPerRead ids (at most 15) from
  // startId on in list order, stopping where the list wraps to FirstId. Empty
  // for an empty list.
  QByteArray BuildReadTelegram(qint32 startId) const;
  // Applies the values of an answered read: answers the last id applied
  // (FirstId when the request asked for none). A missing buffer, or a reply
  // holding fewer values than the request asked for, applies nothing, sets
  // *ok false and answers FirstId.
  qint32 StoreReadReply(const TXChgBytes_CCom* buffer, bool* ok = nullptr);
  // K6_WRITE: [2+4n][0x60+n]{id high, id low, value high, value low}: the first changed
  // entries of the id list, up to IdsPerWrite (at most 15). [2][0x60] when
  // none is changed; empty for an empty list.
  QByteArray BuildWriteTelegram() const;
  // Applies the id/value pairs of an answered write request as read values:
  // answers the last id (FirstId when there was none); only whole pairs count.
  // A missing buffer sets *ok false and answers FirstId.
  qint32 StoreWrittenValues(const TXChgBytes_CCom* buffer, bool* ok = nullptr);

  // ReadControl on every item; then the write value of every id entry is the
  // OR of its items' raw values, and an entry is changed when that differs
  // from the value read.
  void ReadControls();
  bool HasChanges() const;
  // Every entry changed, to be written back as read.
  void MarkAllChanged();
  void SetChanged(qint32 id, bool flag);

  // The effective ids per telegram: the fields clamped to 0..15.
  int ReadLimit() const;
  int WriteLimit() const;

  std::optional<std::vector<TXChgListItem>> IdList;  // made by BuildIdList
  qint32 IdsPerRead = 15;
  qint32 IdsPerWrite = 7;

 private:
  std::vector<std::unique_ptr<TViewItemCCom>> m_items;
  bool m_warnedLongHighFirst = false;
};
