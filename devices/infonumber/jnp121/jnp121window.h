#pragma once
// The JNP 121 window: the info-number form with the JNP 121 entry. It reads
// the device variant (3167) 10 ms after it opens and shows it in its caption;
// a write reads the variant again as its first step, and a window that has
// no variant yet identifies it there.

#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/jnp121/jnp121firmware.h"

class TJnpParamPages;

class TfrmJNP121 final : public TInfoNumberForm {
  Q_OBJECT
 public:
  // The variant read's delay after creation; tests may change it.
  static inline int VariantReadDelayMs = 10;

  explicit TfrmJNP121(const TWindowContext& context, QWidget* parent = nullptr);

  const TJnpFirmware& Firmware() const { return m_firmware; }
  // The caption the window had before its variant was known (the scan's name).
  const QString& EntryName() const { return m_name; }
  // The expert and safety pages.
  TJnpParamPages& Params() { return *m_params; }

 private:
  // A variant value read (at opening or as a write's step): the caption and the variant's rules when it is
  // the first one in 1..3; false when it is not.
  bool identify(int value);
  void variantReply(const TXChgBytes_CCom& buffer);

  TJnpFirmware m_firmware;
  QString m_name;
  int m_variantRole = -1;
  TJnpParamPages* m_params = nullptr;  // a child of the window
};
