#pragma once
// The diagnosis history of the HLD 500 from generation 3: the ten records of
// data block 4 as the statistics jobs report them, the record shown, and its
// display in the history page's LED groups and rows. Widget-free: it writes
// through IDiagnosisView, which the window binds to its LED groups and edit
// groups and a test replaces by a recorder.

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "devices/infonumber/core/statisticsdata.h"

// One state LED beside an input: its caption and colours, lit or not. An
// invalid colour leaves the LED's colour as it is.
struct TDiagnosisLed {
  QString Caption;
  QColor On;
  QColor Off;
  bool Lit = false;
  bool operator==(const TDiagnosisLed&) const = default;
};

// The rows of the diagnosis edit group, in their order.
enum class TDiagnosisRow { Step = 0, Errorcode = 1, Index = 2 };

// What the display writes into and reads from.
class IDiagnosisView {
 public:
  virtual ~IDiagnosisView() = default;
  // The diagnosis group is shown (from generation 3): otherwise nothing is cleared.
  virtual bool DiagnosisShown() const = 0;
  // The input LEDs: LED i of group 1 lit exactly when bit i of inputs1 is set,
  // the same for group 2 (nine LEDs).
  virtual void SetInputLeds(quint8 inputs1, quint16 inputs2) = 0;
  // State LED index of group 1 (eight) or group 2 (nine).
  virtual void SetStateLed(int group, int index, const TDiagnosisLed& led) = 0;
  virtual void SetDiagnosisRow(TDiagnosisRow row, const QString& text) = 0;
  // The padded texts of the ten fault-history rows; "--" marks an empty slot.
  virtual QStringList HistoryTexts() const = 0;
  virtual void FocusHistoryRow(int index) = 0;
  // The colour of a state LED that is off: the palette's menu colour.
  virtual QColor MenuColour() const = 0;
};

class TDiagnosisDisplay : public QObject {
  Q_OBJECT
 public:
  explicit TDiagnosisDisplay(IDiagnosisView* view, QObject* parent = nullptr);

  // The record read into slot index (0..9); none before its first read.
  const std::optional<TDiagnosisEntry>& Record(int index) const;
  QList<std::optional<TDiagnosisEntry>> Records() const;
  // The record shown; -1 when none.
  int ShownIndex() const { return m_shown; }

 public slots:
  // The statistics jobs hand over each record as it is read; an index
  // outside 0..9 is ignored.
  void SetRecord(int index, const TDiagnosisEntry& entry);
  // The diagnosis read has ended: no record counts as shown.
  void ReadDone();
  // Every LED off, the state captions "OK", the rows blank; only while the
  // group is shown.
  void ClearDiagnosisDisplay();
  // Record index shown: the input LEDs, the state LEDs in the state colours
  // with their texts, step, module fault code and index. A slot never read
  // shows as cleared.
  void ShowDiagnosisEntry(int index);
  // ">" and "<": to the next or previous filled slot of the history.
  void Forward();
  void Back();

 private:
  void move(bool forward);

  IDiagnosisView* m_view;
  std::array<std::optional<TDiagnosisEntry>, DiagnosisRecordCount> m_records;
  int m_shown = -1;
};
