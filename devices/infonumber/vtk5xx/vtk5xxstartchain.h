#pragma once
// The opening reads of the VTK 5xx window: the device describes its pages in
// data blocks, read one after the other with K9 (header, then the pieces of
// the block's telegram size, 16-bit sizes and offsets):
//
//   12, 13, 14  counter pairs: total, operator and power-module statistics
//   3           the warning bitmap: a row per code on both statistics pages
//   9, 10, 11   the parameter, HW and test-bench numbers
//
// (the WZE starts with block 9), each header a pause after the block before.
// Each finished block gives its group's rows and its list's items (cvWord,
// cvLongHigh for a counter's high word, limits 0..65535). After block 11 the
// HW values are read, the pages are enabled and the process page is shown.
//
// A header shorter than 6 bytes, refused, or with a size but no telegram size
// is "Error K9.0"; a piece refused or shorter than asked "Error K9.1";
// a protocol failure the transfer error. The chain then stops with the
// message, the rows read so far kept and the pages enabled; nothing of it
// stays pending. Closing the window ends it (the core drops late replies).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "bus/ccomblocks.h"
#include "devices/infonumber/core/infowindowcore.h"

class TInfoNumberForm;

// One block of the chain: its number, buffer role, the pause before its header.
struct TVtk5xxChainBlock {
  quint8 Block = 0;
  QString Role;
  int DelayMs = 0;
};

class TVtk5xxStartChain : public QObject {
  Q_OBJECT
 public:
  // Pauses before the headers and between pieces (ms); tests may shorten them.
  static inline int FirstBlockDelayMs = 10;
  static inline int CounterBlockDelayMs = 10;
  static inline int WarningBlockDelayMs = 100;
  static inline int ParamBlockDelayMs = 100;
  static inline int HWBlockDelayMs = 200;
  static inline int TestStandBlockDelayMs = 300;
  static inline int PieceDelayMs = 10;
  static inline int HWReadDelayMs = 20;

  // names / codes: the name files' lines, as the window holds them.
  TVtk5xxStartChain(TInfoNumberForm& form, bool wze, const QStringList* names, const QStringList* codes);

  // The blocks of the chain in order (the WZE: from block 9 on).
  static QList<TVtk5xxChainBlock> Blocks(bool wze);

  // Sends the first header; false when nothing could be queued (the pages are then enabled).
  bool Start();
  bool Running() const { return m_index >= 0; }
  // The block read last and its bytes (tests and the benchmark).
  const TCComBlockTransfer& Transfer() const { return m_transfer; }
  int Telegrams() const { return m_telegrams; }
  int BlockBytes() const { return m_bytes; }

 signals:
  // The chain ended: ok after block 11, else with the message shown.
  void Finished(bool ok);

 private:
  bool sendHeader(int delayMs);
  void reply(const QByteArray& reply);
  void failed(TInfoEvent event);
  void blockComplete(const QByteArray& data);
  void buildRows(quint8 block, const QByteArray& data);
  void fail(const QString& text);
  void end(bool ok);
  int role() const;

  TInfoNumberForm& m_form;
  bool m_wze;
  const QStringList* m_names;
  const QStringList* m_codes;
  QList<TVtk5xxChainBlock> m_blocks;
  int m_index = -1;  // -1: not running
  bool m_header = false;
  TCComBlockTransfer m_transfer;
  int m_telegrams = 0;
  int m_bytes = 0;
};
