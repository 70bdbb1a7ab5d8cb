#pragma once
// A window of the further info-number families (MRQ 7xx, MRZ 700/710, UKN 2xx) opened on its simulated device
// over a pseudo-terminal, with the helpers their window tests share, and the runners of the failure rows they
// have in common: a HW write that fails at level 10, and a statistics read or reset refused for access and
// then granted.

#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/writesequence.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "tests/shell/accessrig.h"

namespace furthertest {

inline constexpr int WaitMs = 20000;

// A request with its CRC.
QByteArray Crc(const char* hex);

struct TFurtherWindow : TOpenedInfoWindow {
  // processService: the service byte of the family's process image request; polls: the leading bytes of its
  // other polls. Requests() leaves both out.
  TFurtherWindow(const QString& device, int firmware, QList<QPair<quint16, quint16>> values,
                 quint8 processService = 0x41, QList<QByteArray> polls = {})
      : TOpenedInfoWindow(device, firmware, std::move(values)), ProcessService(processService),
        Polls(std::move(polls)) {}
  // Opened, and the HW list the window reads at opening read, with the pages free.
  bool Ready();
  void Click(const QString& name);
  TEditGroup* Group(const QString& name) const;
  QString Row(const QString& group, int row) const;
  // Every job idle and the cursor given back.
  bool Idle();
  // The device's requests without the polls and the access dialog's own telegrams.
  QList<QByteArray> Requests() const;

  quint8 ProcessService;
  QList<QByteArray> Polls;
};

// A HW write at level 10, with the HW row changed to text, that the fault the caller set up makes fail: the
// write ends unsuccessful with message shown, every job idle, the variant check sent first, programming mode
// switched on and off again exactly when modeOn and off at the end, the block never sealed.
void HWWriteFails(TFurtherWindow& w, const QByteArray& variantCheck, int row, const QString& text,
                  const QStringList& messages, bool modeOn);

// A statistics page's read or reset refused for access and granted by the scripted user. The window holds 9 in
// number, shown in row 0 of group once page is shown. reset empty: the page's first read telegram is refused
// once and the device then holds 7; the grant reads again (two reads) and never resets. Else the reset goes
// out at level 0, is refused, and the grant sends it once more; the device's counter is then 0. Either way
// row 0 of after shows text, nothing is pending and programming mode is off.
void RefusedThenGranted(TFurtherWindow& w, int page, const QString& group, quint16 number,
                        const QString& button, const QByteArray& reset, const QString& after,
                        const QString& text);

}  // namespace furthertest
