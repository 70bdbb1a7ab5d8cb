/*
 * Registers two handlers for a coordinator's manual mode on a simulated device. The first stores
 * the state and minutes as info values; the second reads that state back, so outputs are refused
 * until manual mode is on.
 */
#include "sim/coordinatormanual.h"

#include "sim/chipcomdevice.h"
#include "sim/simprofile.h"

namespace {

constexpr quint16 kManualMode = 0x515B;
constexpr quint16 kManualOutputs = 0x5164;
constexpr quint8 kCommand = 0x80;
constexpr int kManualOutputsState = 2;

// Bytes past the end read as 0, so a short telegram is judged without reading outside it.
quint8 ManualAt(const QByteArray& t, int i) { return i < t.size() ? static_cast<quint8>(t.at(i)) : 0; }

}  // namespace

void RegisterSimCoordinatorManual(SimChipComState& device) {
  SimChipComState* d = &device;
  d->RegisterServiceCode(kCommand, kManualMode, [d](SimServiceContext& c) {
    if (ManualAt(c.Request, 0) != 6) return SimReply::Nak();
    const bool on = ManualAt(c.Request, 4) != 0;
    d->SetInfoValue(SimManualStateNumber, on ? kManualOutputsState : 0);
    d->SetInfoValue(SimManualMinutesNumber, on ? ManualAt(c.Request, 5) : 0);
    return SimReply::Of(QByteArray(2, '\0'));
  });
  d->RegisterServiceCode(kCommand, kManualOutputs, [d](SimServiceContext& c) {
    if (ManualAt(c.Request, 0) != 10 || ManualAt(c.Request, 4) != 2 || ManualAt(c.Request, 5) != 1)
      return SimReply::Nak();
    if (d->InfoValue(SimManualStateNumber) != kManualOutputsState) return SimReply::Nak();
    const QByteArray outputs = c.Request.mid(6, 4);
    QByteArray& image = d->ProcessImages[SimImageKey(0x41, 2, 1)];
    // Grows only: a longer image keeps its bytes after the four written.
    if (image.size() < outputs.size()) image.resize(outputs.size(), '\0');
    for (int i = 0; i < outputs.size(); ++i) image[i] = outputs[i];
    return SimReply::Ack();
  });
}
