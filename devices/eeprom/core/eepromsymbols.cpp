#include "devices/eeprom/core/eepromsymbols.h"

#include "core/busdevice.h"
#include "core/func.h"
#include "core/safename.h"
#include "core/symbolfiles.h"
#include "core/workdir.h"
#include "devices/eeprom/core/eepromimage.h"

namespace {

int SymbolCount(const TBusDevice& d) {
  return d.ConstList.Count() + d.RamList.Count() + d.BitList.Count() + d.SfrList.Count() + d.XramList.Count();
}

}  // namespace

QString TEepromSymbols::SymbolFileName(const QString& ident, const QString& suffix) {
  return SafeFileNamePart(ident) + suffix;
}

void TEepromSymbols::Load(const QString& deviceName, const QString& ident, const QString& suffix) {
  const QString safe = SafeFileNamePart(ident);
  // Without an ident there is no file to look for; the built-in list of an
  // empty name is no device's description.
  const QString file = SymbolFileName(ident, suffix);
  // Found also asks the file's name to fit its firmware constants; these
  // windows name the file by the ident, so what counts is that it was there
  // and gave symbols (a missing file may leave the built-in list behind).
  m_fileFound = !safe.isEmpty() && (!LocateFileNoCase(file, {WorkDir}).isEmpty() ||
                                    !LocateFileNoCase(file, {ProgramDir()}).isEmpty());
  m_device = TBusDevice::Create(deviceName, safe.isEmpty() ? QStringLiteral("-") + suffix : file);
  CurrentBusDevice = m_device;
}

void TEepromSymbols::Adopt(std::shared_ptr<TBusDevice> device) {
  m_device = std::move(device);
  m_fileFound = m_device != nullptr;
}

bool TEepromSymbols::Loaded() const { return m_device && m_fileFound && SymbolCount(*m_device) > 0; }

std::optional<int> TEepromSymbols::IndexValue(const QString& name) const {
  if (!m_device) return std::nullopt;
  for (const TSymbsColl* list : {&m_device->ConstList, &m_device->RamList, &m_device->BitList, &m_device->SfrList,
                                 &m_device->XramList}) {
    const int v = list->IndexValue(name);
    if (v >= 0) return v;
  }
  return std::nullopt;
}

std::optional<int> TEepromSymbols::EepromAddress(const QString& name) const {
  if (!m_device) return std::nullopt;
  // A number stands for itself (a block that starts at a fixed address).
  bool number = false;
  const int fixed = name.toInt(&number, 10);
  const int v = number ? fixed : m_device->ConstList.IndexValue(name);
  if (v < 0 || v >= m_eepromSize) return std::nullopt;
  return v;
}

std::optional<int> TEepromSymbols::RamAddress(const QString& name) const {
  if (!m_device) return std::nullopt;
  const int v = m_device->RamList.IndexValue(name);
  if (v < 0) return std::nullopt;
  return v;
}

std::optional<int> TEepromSymbols::XramAddress(const QString& name) const {
  if (!m_device) return std::nullopt;
  const int v = m_device->XramList.IndexValue(name);
  if (v < 0) return std::nullopt;
  return v;
}

QStringList TEepromSymbols::MissingSymbols(const QStringList& required) const {
  QStringList missing;
  for (const QString& r : required) {
    const QString kind = r.section(QLatin1Char(':'), 0, 0);
    const QString name = r.section(QLatin1Char(':'), 1);
    const std::optional<int> at = kind == QLatin1String("RAM")    ? RamAddress(name)
                                  : kind == QLatin1String("XRAM") ? XramAddress(name)
                                                                  : EepromAddress(name);
    if (!at) missing << name;
  }
  return missing;
}

bool TBlockSpec::Resolve(const TEepromSymbols& symbols) {
  FirstAddr = CrcAddr = RamCrcAddr = ReadFromAddr = ChecksumFromAddr = -1;
  const std::optional<int> first = symbols.EepromAddress(First);
  const std::optional<int> crc = symbols.EepromAddress(Crc);
  // A block the device keeps no checksum of in RAM has none to resolve (-1);
  // one the symbols lack is wanted only by a verification (the engine asks).
  const std::optional<int> ram = RamCrc.isEmpty() ? std::optional<int>(-1) : symbols.RamAddress(RamCrc);
  const std::optional<int> readFrom = ReadFrom.isEmpty() ? first : symbols.EepromAddress(ReadFrom);
  const std::optional<int> sumFrom = ChecksumFrom.isEmpty() ? first : symbols.EepromAddress(ChecksumFrom);
  if (!first || !crc || !readFrom || !sumFrom || *crc < *first || *crc < *sumFrom || *crc < *readFrom)
    return false;
  FirstAddr = *first;
  CrcAddr = *crc;
  RamCrcAddr = ram.value_or(-1);
  ReadFromAddr = *readFrom;
  ChecksumFromAddr = *sumFrom;
  return true;
}

QStringList TBlockSpec::RequiredNames() const {
  QStringList names{QStringLiteral("EEPROM:") + First, QStringLiteral("EEPROM:") + Crc};
  if (!ReadFrom.isEmpty()) names << QStringLiteral("EEPROM:") + ReadFrom;
  if (!ChecksumFrom.isEmpty()) names << QStringLiteral("EEPROM:") + ChecksumFrom;
  return names;
}

int TBlockSpec::Checksum(const TEepromImage& image) const {
  if (!IsResolved()) return -1;
  return BlockChecksum(image.Data(), TEepromImage::Size, ChecksumFromAddr, CrcAddr, false);
}

bool TBlockSpec::Check(const TEepromImage& image) const {
  const int sum = Checksum(image);
  return sum >= 0 && image.At(CrcAddr) == quint8(sum);
}

bool TBlockSpec::Seal(TEepromImage& image) const {
  const int sum = Checksum(image);
  return sum >= 0 && image.Set(CrcAddr, quint8(sum));
}
