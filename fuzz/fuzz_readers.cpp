// libFuzzer entry for one reader, chosen when the target is built. Readers
// take bytes only, so nothing here touches the disk or shows anything.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "core/symbolfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString name = QStringLiteral("fuzz");
  TSymbolLists lists;
  [[maybe_unused]] TListFileContents contents;
#if defined(VARNIK_FUZZ_SYC)
  ReadSycFile(bytes, name, lists);
#elif defined(VARNIK_FUZZ_SYM)
  ReadSymFile(bytes, name, lists);
#elif defined(VARNIK_FUZZ_M51)
  ReadM51File(bytes, name, lists);
#elif defined(VARNIK_FUZZ_MAP)
  // The same bytes also stand in for the structure file the page may come from.
  ReadMapFile(bytes, name, lists, bytes);
#elif defined(VARNIK_FUZZ_STRUCT)
  // Variables of every structured kind, so that the file has something to expand.
  lists.XramList.Add(QStringLiteral("KESSEL_ST"), 0x0340);
  lists.XramList.Add(QStringLiteral("BITS_un8_ST"), 0xFFF0);
  lists.RamList.Add(QStringLiteral("TAB_ARR"), 0x20);
  lists.RamList.Add(QStringLiteral("WERTE_AU8"), 0x30);
  lists.RamList.Add(QStringLiteral("WERTE_AS16"), 0x40);
  ReadStructFile(bytes, name, lists);
#elif defined(VARNIK_FUZZ_LIST)
  // The first byte chooses the kind of list file.
  const TListKind kind = size == 0 ? TListKind::P : TListKind(data[0] % 3);
  ReadListFile(bytes, name, kind, contents);
#endif
  return 0;
}
