#include "core/blockconfirm.h"

quint16 BlockConfirmValue(quint16 blockCrc, TBlockCrcWidth width) {
  return width == TBlockCrcWidth::Bits8 ? quint16(~blockCrc & 0xFF) : quint16(~blockCrc & 0xFFFF);
}

quint16 BlockConfirmValue(quint16 blockCrc) {
  return BlockConfirmValue(blockCrc, blockCrc <= 0xFF ? TBlockCrcWidth::Bits8 : TBlockCrcWidth::Bits16);
}
