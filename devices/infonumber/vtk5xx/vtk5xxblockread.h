#pragma once
// One K9 read of a data block on one buffer of the VTK 5xx window, outside
// the opening chain: the header ([04][90][00][block]), then the pieces of the
// block's telegram size, each a short pause after the reply before.
//
// A header shorter than 6 bytes, refused, or unusable is "Error K9.0"; a
// piece refused or shorter than asked "Error K9.1"; a protocol failure the
// transfer error. Each ends the read with the buffer withdrawn; nothing of it
// stays queued. Closing the window ends it (the core drops late replies).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

#include "bus/ccomblocks.h"
#include "devices/infonumber/core/infowindowcore.h"

class TInfoNumberForm;

class TVtk5xxBlockRead : public QObject {
  Q_OBJECT
 public:
  // The pause before each piece (ms); tests may shorten it.
  static inline int PieceDelayMs = 10;

  // The read runs on the buffer of role (a name of the window's buffers).
  TVtk5xxBlockRead(TInfoNumberForm& form, const QString& role, QObject* parent = nullptr);

  // Sends the header of block due in delayMs; false when nothing could be queued.
  bool Start(quint8 block, int delayMs);
  bool Running() const { return m_running; }
  const TCComBlockTransfer& Transfer() const { return m_transfer; }
  int Telegrams() const { return m_telegrams; }

  // Each piece's data as it came (the bytes read so far are Transfer().Collected()).
  std::function<void(const QByteArray& piece)> Piece;
  // The read ended: ok with the whole block, else after the message was shown.
  std::function<void(bool ok)> Ended;

 private:
  void reply(const QByteArray& reply);
  void failed(TInfoEvent event);
  bool send(const QByteArray& telegram, int delayMs);
  void fail(const QString& text);
  void end(bool ok);

  TInfoNumberForm& m_form;
  int m_role = -1;
  quint8 m_block = 0;
  bool m_running = false;
  bool m_header = false;
  TCComBlockTransfer m_transfer;
  int m_telegrams = 0;
};
