#pragma once
// The customer name of the VTK 5xx window, kept by the device in data block
// 5: the name's Windows-1252 bytes with the two bytes of every pair swapped,
// zero bytes after its end up to the block's size. "Lesen" reads the block
// with K9 on NameBlockBuffer into EdtKdName; the read runs as job 10.
//
// "Schreiben" asks the block's layout with K10_0 first: its size, telegram
// size and the access level the block needs, which becomes job 10's level.
// Then the protected write sequence runs (identity, mode query, access road,
// programming mode on) with the K10_1 block transfer as its write step: the
// name's bytes in pieces of the telegram size, the next from where the device
// stopped taking, after a wait for what it did not take. Programming mode goes
// off once at the end, also after a refused, short or stalled piece (the
// transfer error). The block has no CRC confirmation.

#include <QByteArray>
#include <QObject>
#include <QString>

#include "bus/ccomblocks.h"

class TInfoNumberForm;
class TVtk5xxBlockRead;

inline constexpr quint8 Vtk5xxNameBlock = 5;

// The name a block holds: pairs swapped back, up to the first zero byte.
QString Vtk5xxNameFromBlock(const QByteArray& block);
// The block bytes of name for a block of size bytes (cut or zero-filled to it, pairs swapped). Empty with
// *bad set to the first character without a Windows-1252 byte.
QByteArray Vtk5xxNameToBlock(const QString& name, int size, QChar* bad = nullptr);

class TVtk5xxName : public QObject {
  Q_OBJECT
 public:
  // The header's due time after the button (ms); tests may shorten it.
  static inline int ReadDelayMs = 100;
  static inline int WriteHeaderDelayMs = 100;

  explicit TVtk5xxName(TInfoNumberForm& form);

  void BtnKDNameReadClick();
  void BtnKDNameWriteClick();
  bool Running() const;
  bool Writing() const { return m_write != WriteIdle; }
  const TCComBlockTransfer& WriteTransfer() const { return m_transfer; }
  const TVtk5xxBlockRead& Read() const { return *m_read; }

 signals:
  void ReadFinished(bool ok);
  // A write ended (its header refused, or the write sequence's end); a write waiting for access has not.
  void WriteFinished(bool ok);

 private:
  void readEnded(bool ok);
  void writeReply(const QByteArray& reply);
  void writeFailed();
  void headerReply(const QByteArray& reply);
  bool startChunks(int delayMs);
  void headerEnd(const QString& text);

  TInfoNumberForm& m_form;
  TVtk5xxBlockRead* m_read = nullptr;
  enum { WriteIdle, WriteHeader, WriteSequence, WriteChunks } m_write = WriteIdle;
  int m_role = -1;
  QString m_name;  // the name as the button took it
  TCComBlockLayout m_layout;
  TCComBlockTransfer m_transfer;
};
