#pragma once
// The fault history of the VTK 5xx window: data block 4 read with K9 on
// HistoryBlockBuffer, cut into 20-byte records whatever the device's
// telegram size. Record n fills row n - 1 of the history groups ("Letzte:",
// "2:" .. "10:"): the fault code, its text, the operating hours, the step
// and the module fault code; record 1 also the three check groups (HW
// inputs, diagnosis masks 1 and 2). The window keeps ten records; a block
// holding more names the others in one message.
//
// "Diag >" and "Diag <" step through the records (MoveDiagnosis) and show
// the masks of the record reached. The read runs as job 15, so the history
// clear and a second read wait for it.

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class TInfoNumberForm;
class TVtk5xxBlockRead;

inline constexpr quint8 Vtk5xxHistoryBlock = 4;
inline constexpr int Vtk5xxHistoryRecordBytes = 20;
inline constexpr int Vtk5xxHistoryRows = 10;

// One record, 16- and 32-bit fields low byte first.
struct TVtk5xxHistoryRecord {
  quint32 HWMask = 0;      // bytes 0-3
  quint32 DiagMask1 = 0;   // 4-7
  quint32 DiagMask2 = 0;   // 8-11
  quint32 Hours = 0;       // 12-15
  quint16 ModuleFault = 0; // 16-17
  quint8 Code = 0;         // 18
  quint8 Step = 0;         // 19
  bool operator==(const TVtk5xxHistoryRecord&) const = default;
};
// Fewer than 20 bytes: no record.
std::optional<TVtk5xxHistoryRecord> DecodeHistoryRecord(QByteArrayView bytes);

class TVtk5xxHistory : public QObject {
  Q_OBJECT
 public:
  // The header's due time after the button (ms); tests may shorten it.
  static inline int ReadDelayMs = 100;

  // faultText: the window's FCodeToError.
  TVtk5xxHistory(TInfoNumberForm& form, std::function<QString(int)> faultText);

  void BtnHistReadClick();
  void BtnDiagForwClick() { move(true); }
  void BtnDiagBackClick() { move(false); }

  int HistoryIndex() const { return m_index; }
  const std::array<std::optional<TVtk5xxHistoryRecord>, Vtk5xxHistoryRows>& HistoryRecords() const {
    return m_records;
  }
  bool Running() const;
  const TVtk5xxBlockRead& Read() const { return *m_read; }

 signals:
  void Finished(bool ok);

 private:
  void piece();
  void ended(bool ok);
  void showRecord(int row, const TVtk5xxHistoryRecord& r);
  void showMasks(const TVtk5xxHistoryRecord& r);
  void move(bool forward);

  TInfoNumberForm& m_form;
  std::function<QString(int)> m_faultText;
  TVtk5xxBlockRead* m_read = nullptr;
  std::array<std::optional<TVtk5xxHistoryRecord>, Vtk5xxHistoryRows> m_records;
  int m_index = -1;
  int m_taken = 0;  // records cut from the block so far
};
