#pragma once
// The test-bench data editor without widgets. The path is fixed when the
// core is made: the info-number devices over ChipCom, the symbol-addressed
// devices (ident with "001" and "KS", or an Ovrex entry) and the RAdi2
// devices whose block lies between EEA_BAUSTAND and EEA_PRUEF_CRC.
//
// RAdi2: a read takes the whole block into the window's own images and shows
// its fields; a write packs the fields into a copy of what was read, seals
// it and writes the whole block, then reads it again. A write is offered only
// after a complete read in this window, so the bytes between the fields are
// the device's own. Every action needs its symbols and a loaded description:
// a missing one is named and nothing is sent. The statistics clear and the
// resets run as items jobs; the Kess-bit reset runs outside the queue.
//
// Symbol-addressed: a read of the span and the rows of the test data.
//
// Everything runs in the user-interface thread.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "devices/eeprom/core/eepromjobs.h"
#include "tools/testbench/testbenchdata.h"

class TCComJob;
class TToolCore;
enum class TCComOutcome;

enum class TTestBenchPath { Radi2, CCom, SymbolAddressed };

// What the RAdi2 group shows.
struct TTestBenchFields {
  QString BuildLevel, Variant, Serial, Crc, IdNr, ParaNr;
  int Customer = -1;  // the customer list's item; -1: none
  bool Msb = false;
  QString IdentLabel;  // ident variant: the ident number's label
};

// What the user typed for a write.
struct TTestBenchInput {
  QString BuildLevel, Variant, Serial, IdNr, ParaNr;
  int Customer = -1;
  bool Msb = false;
};

class TTestBenchCore : public QObject {
  Q_OBJECT
 public:
  // The wait between the Kess-bit reset and its check; tests shorten it.
  static inline int KessWaitMs = 200;
  // The info-number reads: the first and the following telegrams' delays.
  static inline int CComFirstDelayMs = 100;
  static inline int CComNextDelayMs = 10;

  // protocolName: the active protocol's name; entryIdent and entryForm: of device-table entry 1.
  TTestBenchCore(TToolCore& tool, const QString& protocolName, const QString& entryIdent, const QString& entryForm,
                 QObject* parent = nullptr);
  ~TTestBenchCore() override;

  // The path from the protocol and the description (pure).
  static TTestBenchPath PathFor(const QString& protocolName, const QString& firmwareIdent, const QString& entryForm);

  TTestBenchPath Path() const { return m_path; }
  bool IdentVariant() const { return m_identVariant; }  // EEA_KUNDE missing
  bool Fw03() const { return m_fw03; }
  const TTestBenchFields& Fields() const { return m_fields; }
  // The rows of the info-number and symbol-addressed group.
  const QHash<QString, QString>& Rows() const { return m_rows; }

  bool ReadEnabled() const { return m_readEnabled; }
  bool WriteEnabled() const { return m_writeEnabled && m_blockRead; }
  bool ClearEnabled() const { return m_clearEnabled; }

  // RAdi2.
  bool Read();
  bool Write(const TTestBenchInput& input);
  // The user's edits of the block's controls: kept as typed (shown so again
  // at every change) until a read or a write replaces them; a refused write
  // leaves them as they are.
  void Edit(const TTestBenchInput& input);
  bool ClearStatistics();
  // The ticked options, in their order.
  bool Reset(const QList<TResetOption>& options);
  // The info-number and the symbol-addressed path: the rows of the test data.
  bool ReadRows();
  // The values the info-number read gathered (tests).
  const QHash<int, quint16>& Values() const { return m_values; }

  // Closing: every job withdrawn, nothing more sent.
  void Close();

  // The block's bounds as in use (tests).
  int BlockFirst() const;
  int BlockLast() const;

 signals:
  void Changed();
  // A job ended (ok false for refused and failed ones).
  void Finished(bool ok);

 private:
  enum class TStage { Idle, Read, Write, Clear, Rows };
  bool loadDescription(const QString& entryIdent);
  void takeAddresses();
  bool checkFw03();
  bool refuseMissing(const QStringList& names);
  void clearFields();
  void decode(int address);
  bool send(int page, const QList<TComposedItem>& items, TStage stage);
  void onValue(int page, char cmd, int address, quint8 value);
  void onEnded(int page, TEepromJob job, bool ok);
  std::optional<int> ee(const QString& name) const;
  bool sendCCom(int delayMs);
  void onCCom(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply);
  std::optional<int> ram(const QString& name) const;

  TToolCore& m_tool;
  TTestBenchPath m_path = TTestBenchPath::Radi2;
  QString m_entryIdent;
  int m_blockPage = -1, m_extraPage = -1;
  TSymbolAddresses m_a;  // the block's addresses as in use
  bool m_identVariant = false;
  bool m_fw03 = false;
  bool m_described = false;  // a description with symbols
  QString m_descriptionFiles;  // where the description was looked for (named when it is missing)
  TTestBenchFields m_fields;
  QHash<QString, QString> m_rows;
  QList<int> m_answered;  // the block's addresses answered by the running read
  bool m_blockRead = false;
  bool m_readEnabled = true, m_writeEnabled = true, m_clearEnabled = true;
  TStage m_stage = TStage::Idle;
  TStage m_extraStage = TStage::Idle;
  bool m_closed = false;
  // The info-number path: its job, the next number to read, the values read.
  std::unique_ptr<TCComJob> m_ccom;
  int m_next = 0;
  QHash<int, quint16> m_values;
};
