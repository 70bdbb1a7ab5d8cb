#pragma once
// The customer name of the VTK 5xx window, kept by the device in data block
// 5: the name's Windows-1252 bytes with the two bytes of every pair swapped,
// zero bytes after its end up to the block's size. "Lesen" reads the block
// with K9 on NameBlockBuffer into EdtKdName; the read runs as job 10.

#include <QByteArray>
#include <QObject>
#include <QString>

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

  explicit TVtk5xxName(TInfoNumberForm& form);

  void BtnKDNameReadClick();
  bool Running() const;
  const TVtk5xxBlockRead& Read() const { return *m_read; }

 signals:
  void ReadFinished(bool ok);

 private:
  void readEnded(bool ok);

  TInfoNumberForm& m_form;
  TVtk5xxBlockRead* m_read = nullptr;
};
