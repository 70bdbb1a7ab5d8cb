#pragma once
// The editor's "..Memory remains.." and "Ion-Kalib" pages without widgets,
// over the editor core's memory, test-bench and ion buffers, each job an
// items job of the tool's engine:
// - the dump of an address range as lines with names, cancelled at will;
// - the checksum over dumped lines (a buffer of its own, no image touched),
//   the ChipCom checksum of a typed telegram (on the ChipCom protocol only);
// - a checksum preset written to its byte;
// - a test-bench command (its word in the first two rows) written to init_order_byte (low byte first) and its
//   acknowledgement read back, chosen in the acknowledgement list, or none
//   when no entry holds the word; "autom. Lesen" reads it 200 ms after a send;
// - the ion calibration bytes read and written ("Z_Ion übernehmen": v,
//   255 - v, v, 255 - v from the measured value).
// A failed job ends with the engine's failure text; what came before stays.
// Offline every job says so and sends nothing.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "devices/eeprom/core/eepromcomposer.h"
#include "tools/editor/editormemory.h"

class TEditorCore;
class TToolCore;

class TEditorMemory : public QObject {
  Q_OBJECT
 public:
  // The wait before the automatic read of an acknowledgement (ms); tests shorten it.
  static inline int AutoReadMs = 200;
  static constexpr const char* OutOfLimitsText = " Value out of limits!";

  TEditorMemory(TToolCore& tool, TEditorCore& core, QObject* parent = nullptr);
  ~TEditorMemory() override;

  // ---- dump ----
  // The memory choice: "Stack" presets the rows with the STACK address and 255.
  void ChooseArea(TDumpArea area);
  TDumpArea Area() const { return m_area; }
  bool InverseCrc() const { return m_area == TDumpArea::Eeprom; }  // "Inverser CRC"
  QString Start = QStringLiteral("0");
  QString End = QStringLiteral("255");
  QStringList Lines;
  bool Dump();
  void CancelDump();
  bool DumpBusy() const;

  // ---- checksums ----
  QString CrcStart = QStringLiteral("0");
  QString CrcTarget = QStringLiteral("0");
  QString CrcText;
  bool Checksum();
  QString CComText;
  QString CComCrc;
  bool CComChecksum();
  bool SendCrcPreset(int item);

  // ---- test-bench commands ----
  // The rows "HighAdr", "LowAdr" (the chosen command's word, from the
  // editor's choices), "HighByte", "LowByte" (the word read back).
  QStringList TestRows{QString(), QString(), QString(), QString()};
  bool AutoRead = false;
  int AckIndex = -1;  // the acknowledgement chosen; -1 none
  bool SendCommand();
  bool ReadCommand();

  // ---- ion calibration ----
  QStringList IonRows{QString(), QString(), QString(), QString(), QString()};
  bool TakeZIon = true;
  bool ReadIon();
  bool WriteIon();
  bool IonBusy() const;

  void Close();

 signals:
  void Changed();

 private:
  struct TCommandVar {
    int Address = 0;
    char Write = 'S';
    char Read = 'D';
  };
  std::optional<TCommandVar> commandVar() const;
  void onValue(int page, char cmd, int address, quint8 value);
  void onEnded(int page, bool ok);
  bool start(int page, const QList<TComposedItem>& items);

  TToolCore& m_tool;
  TEditorCore& m_core;
  TDumpArea m_area = TDumpArea::Eeprom;
  QList<TDumpNameBlock> m_nameBlocks;
  char m_dumpLetter = 'R';
  int m_dumpLower = 0;  // what the dump's addresses were lowered by
  bool m_commandRead = false;  // the test-bench buffer's job: the read-back
  bool m_commandSent = false;  // or a command
  QTimer m_autoRead;
  bool m_closed = false;
};
