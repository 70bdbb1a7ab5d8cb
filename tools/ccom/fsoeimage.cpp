/*
 * Keeps both configurations in one byte image and turns it into control texts and back. Field
 * tables give each value's place, size and kind; showing, storing and labels walk the same tables,
 * so table order is row order. The master block comes first in the image and the slave block
 * behind it, while table offsets count from the start of the page's own block. Input is stored
 * into a copy of the block that goes back only when every field has passed, so refused input
 * changes nothing.
 */
#include "tools/ccom/fsoeimage.h"

#include <algorithm>
#include <cmath>

#include "core/textcodec.h"

namespace {

using K = TFSoEFieldKind;

// The two Entry fields must stay last and in this order, since EntryField counts from the end.
// They repeat every 6 bytes: entry 2 has its SlaveDeviceID at 30 + 12 = 42 and its ProfileTyp at
// 44.
constexpr TFSoEField MasterFields[] = {
    {0, 2, "Config_Type (uInt16)", K::Row},
    {2, 2, "OwnDeviceID (uInt16)", K::Row},
    {4, 4, "ConfigID (uInt32)", K::Row, true},
    {28, 2, "nSlaves (uInt16)", K::Row, false, FSoESlaveEntries},
    {414, 2, "CRC (uInt16)", K::Crc},
    {8, FSoENameSize, "Projektname [20]", K::Name},
    {30, 2, "SlaveDeviceID (uInt16)", K::Entry, false, -1, FSoESlaveEntries, 6},
    {32, 4, "ProfileTyp (uInt32)", K::Entry, true, -1, FSoESlaveEntries, 6},
};

// The single partner has plain rows at 30 and 32, where the master block has the first entry of
// its list.
constexpr TFSoEField SlaveFields[] = {
    {0, 2, "Config_Type (uInt16)", K::Row},
    {2, 2, "OwnDeviceID (uInt16)", K::Row},
    {4, 4, "ConfigID (uInt32)", K::Row, true},
    {28, 2, "nMaster (uInt16)", K::Row},
    {30, 2, "MasterDeviceID (uInt16)", K::Row},
    {32, 4, "ProfileTyp (uInt32)", K::Row, true},
    {36, 2, "CRC (uInt16)", K::Crc},
    {8, FSoENameSize, "Projektname [20]", K::Name},
};

const TFSoEField* EntryField(int which) {
  return &MasterFields[std::size(MasterFields) - 2 + which];  // 0: SlaveDeviceID, 1: ProfileTyp
}

QString FieldNumber(const TFSoEField& f, QByteArrayView block, int entry = 0) {
  return QString::number(FSoEGetNumber(block, f.Offset + entry * f.Stride, f.Size, f.Signed));
}

}  // namespace

std::span<const TFSoEField> FSoEFields(TFSoEPage page) {
  if (page == TFSoEPage::Master) return MasterFields;
  return SlaveFields;
}

int FSoEBlockSize(TFSoEPage page) { return page == TFSoEPage::Master ? FSoEMasterSize : FSoESlaveSize; }
int FSoEImageBase(TFSoEPage page) { return page == TFSoEPage::Master ? 0 : FSoEMasterSize; }
quint16 FSoEBlockNumber(TFSoEPage page) { return page == TFSoEPage::Master ? FSoEMasterBlock : FSoESlaveBlock; }
quint16 FSoECrcInfoNr(TFSoEPage page) {
  return page == TFSoEPage::Master ? FSoEMasterCrcInfoNr : FSoESlaveCrcInfoNr;
}
quint8 FSoEConfirmBlock(TFSoEPage page) {
  return page == TFSoEPage::Master ? FSoEMasterConfirmBlock : FSoESlaveConfirmBlock;
}

// Little-endian, read from the highest byte down: 34 12 gives 0x12, then 0x1234 = 4660. Only
// four-byte fields can be signed, so FF FF FF FF becomes -1. The caller keeps offset + size within
// the bytes.
qint64 FSoEGetNumber(QByteArrayView bytes, int offset, int size, bool isSigned) {
  quint32 v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | quint8(bytes[offset + i]);
  if (isSigned && size == 4) return qint32(v);
  return v;
}

// The value is cut to its low bytes, negatives in two's complement: -2 in four bytes is stored as
// FE FF FF FF.
void FSoEPutNumber(QByteArray& bytes, int offset, int size, qint64 value) {
  const quint32 v = quint32(value);
  for (int i = 0; i < size; ++i) bytes[offset + i] = char(quint8(v >> (8 * i)));
}

// A CRC-16 with polynomial 0x1021, highest bit first, starting at 0xFFFF and inverted at the end.
// A single 00 byte gives 0xE1F0 before the inversion and 0x1E0F after it.
quint16 FSoEConfigCrc(QByteArrayView bytes) {
  if (bytes.isEmpty()) return 0;
  quint16 crc = 0xFFFF;
  for (const char c : bytes) {
    crc ^= quint16(quint8(c) << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? quint16(crc << 1 ^ 0x1021) : quint16(crc << 1);
  }
  return quint16(crc ^ 0xFFFF);
}

quint16 FSoEBlockCrc(TFSoEPage page, QByteArrayView block) {
  // The last two bytes are the CRC field itself; leaving them out gives the same result before and
  // after storing it.
  return FSoEConfigCrc(block.first(FSoEBlockSize(page) - 2));
}

quint16 FSoEStoreCrc(TFSoEPage page, QByteArray& block) {
  // A CRC of 0x1234 is stored as 0x1233, in the bytes 33 12, and returned as 0x1234.
  const quint16 crc = FSoEBlockCrc(page, block);
  // The block keeps CRC - 1; a CRC of 0 stores FF 00 (the low byte of -1, a high byte of 0), as the devices
  // check it.
  FSoEPutNumber(block, FSoEBlockSize(page) - 2, 2, quint16(crc - 1) & (crc == 0 ? 0x00FF : 0xFFFF));
  return crc;
}

std::optional<QByteArray> FSoENameBytes(const QString& text) {
  const QString name = text.left(FSoENameSize);
  // Only the part that is kept has to fit. A zero character is refused because FSoENameText would
  // end the name there.
  if (!FitsWindows1252(name) || name.contains(QChar(0))) return std::nullopt;
  QByteArray bytes = EncodeWindows1252(name);
  // Padded to the full field, so that the name replaces exactly its own bytes and a shorter one
  // leaves no rest of the old.
  bytes.append(QByteArray(FSoENameSize - bytes.size(), '\0'));
  return bytes;
}

QString FSoENameText(QByteArrayView bytes) {
  // A name that fills the whole field has no closing zero; all of its bytes are taken then.
  const qsizetype end = bytes.indexOf('\0');
  return DecodeWindows1252(bytes.first(end < 0 ? bytes.size() : end).toByteArray());
}

std::optional<qint64> FSoERowValue(const TFSoEField& field, const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  // The limits apply to the rounded number: in a two-byte field "65535.4" passes as 65535, while
  // "65535.5" becomes 65536 and is refused.
  const double r = std::round(v);
  double lo = 0, hi = field.Size == 2 ? 0xFFFF : 4294967295.0;
  if (field.Signed) {
    lo = -2147483648.0;
    hi = 2147483647.0;
  }
  if (field.Max >= 0) hi = field.Max;
  if (r < lo || r > hi) return std::nullopt;
  return qint64(r);
}

QStringList FSoERowLabels(TFSoEPage page) {
  // Show adds its rows by the same test, so label and value of a row have the same number.
  QStringList labels;
  for (const TFSoEField& f : FSoEFields(page))
    if (f.Kind == K::Row || f.Kind == K::Crc) labels << QString::fromLatin1(f.Row);
  return labels;
}

TFSoEImage::TFSoEImage() : m_bytes(FSoEImageSize, '\0') {}

QByteArray TFSoEImage::Block(TFSoEPage page) const { return m_bytes.mid(FSoEImageBase(page), FSoEBlockSize(page)); }

void TFSoEImage::Put(TFSoEPage page, int offset, QByteArrayView data) {
  // Data is cut off at the block's end; a longer piece for the master would otherwise run into the
  // slave block behind it.
  const int n = std::clamp(int(FSoEBlockSize(page) - offset), 0, int(data.size()));
  if (offset < 0 || n <= 0) return;
  std::copy_n(data.begin(), n, m_bytes.begin() + FSoEImageBase(page) + offset);
}

void TFSoEImage::Zero(TFSoEPage page) {
  std::fill_n(m_bytes.begin() + FSoEImageBase(page), FSoEBlockSize(page), '\0');
}

TFSoEControls TFSoEImage::Show(TFSoEPage page) const {
  const QByteArray block = Block(page);
  TFSoEControls c;
  for (const TFSoEField& f : FSoEFields(page)) {
    if (f.Kind == K::Row || f.Kind == K::Crc) c.Rows << FieldNumber(f, block);
    if (f.Kind == K::Name) c.Name = FSoENameText(QByteArrayView(block).sliced(f.Offset, f.Size));
  }
  if (page == TFSoEPage::Master) ShowEntry(0, c);
  return c;
}

void TFSoEImage::ShowEntry(int i, TFSoEControls& c) const {
  const QByteArray block = Block(TFSoEPage::Master);
  c.Index = QString::number(i);
  c.SlaveDeviceID = FieldNumber(*EntryField(0), block, i);
  c.ProfileTyp = FieldNumber(*EntryField(1), block, i);
}

bool TFSoEImage::storeEntry(const TFSoEControls& c, QByteArray& block, QString* badRow) const {
  // Made up only for its upper limit: the index picks the entry and is never stored in the block.
  const TFSoEField indexField{0, 2, "Index", K::Entry, false, FSoESlaveEntries - 1};
  const std::optional<qint64> index = FSoERowValue(indexField, c.Index);
  const std::optional<qint64> id = FSoERowValue(*EntryField(0), c.SlaveDeviceID);
  const std::optional<qint64> profile = FSoERowValue(*EntryField(1), c.ProfileTyp);
  // Nothing is stored until all three have passed; the first one that fails in this order is
  // named.
  const std::pair<bool, const char*> checks[] = {
      {index.has_value(), indexField.Row}, {id.has_value(), EntryField(0)->Row}, {profile.has_value(), EntryField(1)->Row}};
  for (const auto& [ok, row] : checks) {
    if (ok) continue;
    if (badRow) *badRow = QString::fromLatin1(row);
    return false;
  }
  const int at = int(*index) * EntryField(0)->Stride;
  FSoEPutNumber(block, EntryField(0)->Offset + at, 2, *id);
  FSoEPutNumber(block, EntryField(1)->Offset + at, 4, *profile);
  return true;
}

bool TFSoEImage::FromControls(TFSoEPage page, const TFSoEControls& c, QString* badRow, bool* badName) {
  QByteArray block = Block(page);
  if (badName) *badName = false;
  int row = 0;
  for (const TFSoEField& f : FSoEFields(page)) {
    // The CRC row is counted but not read, so what stands in it is ignored and the rows after it
    // would still line up.
    if (f.Kind == K::Crc) ++row;
    if (f.Kind == K::Row) {
      // A missing row gives an empty text, which is refused like any other non-number.
      const std::optional<qint64> v = FSoERowValue(f, c.Rows.value(row++));
      if (!v) {
        if (badRow) *badRow = QString::fromLatin1(f.Row);
        return false;
      }
      FSoEPutNumber(block, f.Offset, f.Size, *v);
    }
    if (f.Kind == K::Name) {
      const std::optional<QByteArray> name = FSoENameBytes(c.Name);
      if (!name) {
        if (badRow) *badRow = QString::fromLatin1(f.Row);
        if (badName) *badName = true;
        return false;
      }
      block.replace(f.Offset, f.Size, *name);
    }
  }
  // Only the entry on screen comes from the controls; the others are already in the image from a
  // read or from paging.
  if (page == TFSoEPage::Master && !storeEntry(c, block, badRow)) return false;
  Put(page, 0, block);
  return true;
}

bool TFSoEImage::Page(TFSoEControls& c, int step, QString* badRow) {
  QByteArray block = Block(TFSoEPage::Master);
  if (!storeEntry(c, block, badRow)) return false;
  Put(TFSoEPage::Master, 0, block);
  // storeEntry has accepted the index, so it converts here, with the same rounding: "3.6" was
  // stored as entry 4, and a step of +1 shows 5. At either end the clamp shows the same entry
  // again.
  const int i = std::clamp(int(std::lround(c.Index.trimmed().toDouble())) + step, 0, FSoESlaveEntries - 1);
  ShowEntry(i, c);
  return true;
}
