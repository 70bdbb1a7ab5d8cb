#pragma once
// The FSoE configuration image without I/O: the master configuration (data
// block 21, 416 bytes) and the slave configuration (data block 22, 38 bytes)
// side by side in one image of 454 bytes, their fields as a table (offset,
// size, row, signed display), the little-endian codec, the configuration
// CRC (CRC-16/GENIBUS) and the stored value CRC - 1 in the last two bytes,
// and the way the page's controls go into the image and back.
//
// The controls are texts, as the window shows them: a page's rows, its
// project name, and on the master page the slave entry shown ("Index",
// "SlaveDeviceID", "ProfileTyp"). Controls go into the image only whole:
// every row is checked first (its field's width, 32-bit fields as signed
// numbers, "nSlaves" 0..64), and the first bad one is named with nothing
// written. The project name is its first 20 characters in the 8-bit code page
// (Windows-1252), zero bytes after; a character outside it is refused.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

enum class TFSoEPage { Master = 0, Slave = 1 };
inline constexpr int FSoEPages = 2;

inline constexpr int FSoEMasterSize = 416;
inline constexpr int FSoESlaveSize = 38;
inline constexpr int FSoEImageSize = FSoEMasterSize + FSoESlaveSize;
inline constexpr int FSoENameSize = 20;
inline constexpr int FSoESlaveEntries = 64;
// The data blocks and the info numbers that hold each page's CRC.
inline constexpr quint16 FSoEMasterBlock = 21;
inline constexpr quint16 FSoESlaveBlock = 22;
inline constexpr quint16 FSoEMasterCrcInfoNr = 4237;
inline constexpr quint16 FSoESlaveCrcInfoNr = 4356;
// The K8 block the copy service (0x8006) confirms for each page.
inline constexpr quint8 FSoEMasterConfirmBlock = 0x0E;
inline constexpr quint8 FSoESlaveConfirmBlock = 0x0F;

// What a field is, for the controls.
enum class TFSoEFieldKind {
  Row,    // a number row of the page's configuration group
  Name,   // the project name edit
  Entry,  // a row of the slave entry shown (master page; Count entries of Stride bytes)
  Crc,    // the stored CRC row (shown, never read back)
};

struct TFSoEField {
  int Offset = 0;   // within the page's block
  int Size = 0;     // 2, 4 or the name's 20
  const char* Row = "";
  TFSoEFieldKind Kind = TFSoEFieldKind::Row;
  bool Signed = false;  // shown and checked as a signed 32-bit number
  int Max = -1;         // an upper limit below the width's (-1: the width's)
  int Count = 1;        // entries
  int Stride = 0;       // bytes from one entry to the next
};

// The fields of a page, in the order of its rows.
std::span<const TFSoEField> FSoEFields(TFSoEPage page);
int FSoEBlockSize(TFSoEPage page);
// Where the page's block starts in the image.
int FSoEImageBase(TFSoEPage page);
quint16 FSoEBlockNumber(TFSoEPage page);
quint16 FSoECrcInfoNr(TFSoEPage page);
quint8 FSoEConfirmBlock(TFSoEPage page);

// Little-endian numbers in bytes at offset (size 2 or 4); signed: the 32-bit two's complement.
qint64 FSoEGetNumber(QByteArrayView bytes, int offset, int size, bool isSigned);
void FSoEPutNumber(QByteArray& bytes, int offset, int size, qint64 value);

// CRC-16/GENIBUS over bytes (0x1021, start 0xFFFF, no reflection, final XOR
// 0xFFFF); 0 for no bytes.
quint16 FSoEConfigCrc(QByteArrayView bytes);
// The CRC of a page's block (all but its last two bytes).
quint16 FSoEBlockCrc(TFSoEPage page, QByteArrayView block);
// Computes the block's CRC and stores CRC - 1 (low byte first) into its last
// two bytes; answers the CRC.
quint16 FSoEStoreCrc(TFSoEPage page, QByteArray& block);

// The name bytes (20, zero bytes after the text); nullopt when a character
// lies outside the 8-bit code page (or is a zero character).
std::optional<QByteArray> FSoENameBytes(const QString& text);
// The text before the first zero byte.
QString FSoENameText(QByteArrayView bytes);

// A page's controls as texts.
struct TFSoEControls {
  QStringList Rows;  // the page's rows (Row and Crc fields, in table order)
  QString Name;
  // Master page: the slave entry shown.
  QString Index, SlaveDeviceID, ProfileTyp;
};

// The image of both blocks.
class TFSoEImage {
 public:
  TFSoEImage();

  QByteArray Block(TFSoEPage page) const;
  // Data into the page's block from offset (bytes beyond the block are not kept).
  void Put(TFSoEPage page, int offset, QByteArrayView data);
  void Zero(TFSoEPage page);
  const QByteArray& Bytes() const { return m_bytes; }

  // The page's block into controls (entry 0 shown on the master page).
  TFSoEControls Show(TFSoEPage page) const;
  // Master page: entry i's texts into controls (Index, SlaveDeviceID, ProfileTyp).
  void ShowEntry(int i, TFSoEControls& controls) const;
  // Controls into the page's block, all or nothing: the first bad row's
  // label (or the name edit's) in *badRow when one does not fit; the
  // CRC row is not read.
  bool FromControls(TFSoEPage page, const TFSoEControls& controls, QString* badRow, bool* badName = nullptr);
  // Paging of the master's slave entries: the entry shown is stored, then
  // the index moves by step within 0..63 and that entry is shown. False
  // (nothing changed) when the entry shown does not fit, *badRow naming it.
  bool Page(TFSoEControls& controls, int step, QString* badRow);

 private:
  bool storeEntry(const TFSoEControls& controls, QByteArray& block, QString* badRow) const;

  QByteArray m_bytes;
};

// A row's text as the field's number: a whole number (rounded) within the
// field's width; nullopt otherwise.
std::optional<qint64> FSoERowValue(const TFSoEField& field, const QString& text);
// The row labels of the page's configuration group (Row and Crc fields).
QStringList FSoERowLabels(TFSoEPage page);
