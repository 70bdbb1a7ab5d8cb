/*
 * Supplies the settings that adapt the shared line recorder to the "frmVTK" window: two flame
 * currents, each paired with its threshold channel, the captions that go without a threshold, and
 * the keys of the button and readout texts.
 */
#include "devices/eeprom/vtk/vtkrecorder.h"

namespace Vtk {

// The lambda runs on the first call alone; later calls return a reference to the same constant
// object, which lives until the program ends.
const TRecorderPolicy& RecorderPolicy() {
  static const TRecorderPolicy policy = [] {
    TRecorderPolicy p;
    p.Form = QStringLiteral("frmVTK");
    p.ChannelFolder = QStringLiteral("vtk");
    p.BackupName = QStringLiteral("Protocol.tmp");
    TRecorderThreshold pilot;
    pilot.Current = 5;
    pilot.Threshold = 17;
    pilot.Without = {QStringLiteral("460 KTV"), QStringLiteral("460L KTV"), QStringLiteral("778 KTV")};
    pilot.Title.Key = QStringLiteral("IDS_153");
    // A single burner's threshold is not the pilot burner's.
    pilot.Shorten = true;
    pilot.FullOn = {QStringLiteral("480"), QStringLiteral("798")};
    TRecorderThreshold main;
    main.Current = 13;
    main.Threshold = 18;
    main.Without = {QStringLiteral("480 KTV"), QStringLiteral("798 KTV")};
    main.Title.Key = QStringLiteral("IDS_156");
    p.Thresholds = {pilot, main};
    p.StartText.Key = QStringLiteral("IDS_157");
    p.StopText.Key = QStringLiteral("IDS_163");
    p.OnText.Key = QStringLiteral("IDS_171");
    p.OffText.Key = QStringLiteral("IDS_170");
    p.SavedAsText.Key = QStringLiteral("strcSavedAs");
    return p;
  }();
  return policy;
}

}  // namespace Vtk
