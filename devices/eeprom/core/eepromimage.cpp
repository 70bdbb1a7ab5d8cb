/*
 * Range-checked access to the bytes of one image, and the step that turns an answered exchange
 * item into image bytes.
 */
#include "devices/eeprom/core/eepromimage.h"

std::optional<quint8> TEepromImage::At(int address) const {
  if (!Contains(address)) return std::nullopt;
  return m_bytes[size_t(address)];
}

bool TEepromImage::Set(int address, quint8 value) {
  if (!Contains(address)) return false;
  m_bytes[size_t(address)] = value;
  return true;
}

std::optional<quint32> TEepromImage::Le(int address, int bytes) const {
  if (bytes < 1 || bytes > 4 || !Contains(address, bytes)) return std::nullopt;
  quint32 v = 0;
  // Starts at the highest address so that the lowest ends in the low bits: bytes 0x34, 0x12 give
  // 0x12, then 0x1234.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | m_bytes[size_t(address + i)];
  return v;
}

bool TEepromImagePair::ApplyAnswer(char cmd, int address, quint8 value) {
  if (!DeviceImage.Contains(address)) return false;
  if (cmd == 'R') {
    DeviceImage.Set(address, value);
    EditImage.Set(address, value);
  } else if (cmd == 'W') {
    DeviceImage.Set(address, value);
  }
  return true;
}
