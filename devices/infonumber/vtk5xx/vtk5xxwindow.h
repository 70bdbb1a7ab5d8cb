#pragma once
// The VTK 5xx window: the info-number form with the VTK 5xx entry. Its pages
// are the device's: at opening it reads the name files from the work folder
// and, online, the blocks that describe its rows (vtk5xxstartchain.h).

#include <QStringList>

#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/vtk5xx/vtk5xxvariant.h"

class TVtk5xxStartChain;
class TVtk5xxHistory;
class TVtk5xxName;
class TVtk5xxFiles;

class TfrmVTKxxx final : public TInfoNumberForm {
  Q_OBJECT
 public:
  // The block CRC services: 16 bits wide, 8 bits wide.
  static constexpr quint16 Crc16Code = 0x8014;
  static constexpr quint16 Crc8Code = 0x8004;

  explicit TfrmVTKxxx(const TWindowContext& context, QWidget* parent = nullptr);

  // The variant of the window ident (device code 0 for none).
  const TVtk5xxVariant& Variant() const { return m_variant; }
  quint8 DeviceCode() const { return m_variant.DeviceCode; }
  // The name files' lines as loaded (also shown on the "Debug" page).
  const QStringList& NameLines() const { return m_names; }
  const QStringList& CodeLines() const { return m_codes; }
  QString InfoNrName(int number) const;
  QString FCodeToError(int code) const;
  TVtk5xxStartChain& StartChain() { return *m_chain; }
  TVtk5xxHistory& History() { return *m_history; }
  TVtk5xxName& CustomerName() { return *m_name; }
  TVtk5xxFiles& Files() { return *m_files; }

 private:
  TVtk5xxVariant m_variant;
  QStringList m_names, m_codes;
  TVtk5xxStartChain* m_chain = nullptr;  // a child of the window
  TVtk5xxHistory* m_history = nullptr;   // a child of the window
  TVtk5xxName* m_name = nullptr;         // a child of the window
  TVtk5xxFiles* m_files = nullptr;       // a child of the window
};
