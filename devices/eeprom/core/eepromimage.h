#pragma once
// The two images of the device EEPROM an EEPROM-image window keeps: what the
// device holds (DeviceImage) and what the window means to write (EditImage).
// Only answered exchange items change them: an answered 'R' goes into both, an
// answered 'W' into DeviceImage; nothing is copied wholesale at the end of a
// buffer. Every access is checked: an address outside the image reads nothing
// and writes nothing.
//
// Each block the window knows has a validity: a read that answered every byte
// of the block makes it valid, a failed read or write over it invalid. A write
// over an invalid block would seal zeros, so the window reads first.

#include <QtGlobal>
#include <array>
#include <optional>
#include <span>
#include <vector>

class TEepromImage {
 public:
  static constexpr int Size = 16384;

  TEepromImage() { m_bytes.fill(0); }

  std::optional<quint8> At(int address) const;
  bool Set(int address, quint8 value);
  // Low byte first; nothing when any byte lies outside.
  std::optional<quint32> Le(int address, int bytes) const;
  bool Contains(int address, int count = 1) const { return address >= 0 && count >= 0 && address + count <= Size; }

  std::span<quint8> Bytes() { return m_bytes; }
  std::span<const quint8> Bytes() const { return m_bytes; }
  const quint8* Data() const { return m_bytes.data(); }

 private:
  std::array<quint8, Size> m_bytes{};
};

class TEepromImagePair {
 public:
  TEepromImage DeviceImage;
  TEepromImage EditImage;

  // An answered item: 'R' into both images, 'W' into DeviceImage; other letters
  // change nothing. False for an address outside the images.
  bool ApplyAnswer(char cmd, int address, quint8 value);

  // Block validity, by the block's index in the window's block list.
  void SetBlockCount(int n) { m_valid.assign(size_t(qMax(0, n)), false); }
  int BlockCount() const { return int(m_valid.size()); }
  bool IsBlockValid(int block) const { return block >= 0 && block < BlockCount() && m_valid[size_t(block)]; }
  void SetBlockValid(int block, bool valid) {
    if (block >= 0 && block < BlockCount()) m_valid[size_t(block)] = valid;
  }

 private:
  std::vector<bool> m_valid;
};
