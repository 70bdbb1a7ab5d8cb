#pragma once
// The VTK 5xx window as the program opens it: the simulated device scanned
// over a pseudo-terminal, fixture name files in the work folder, faults aimed
// before the scan, the window opened by the dispatch.

#include <QFile>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/vtk5xx/vtk5xxroles.h"
#include "devices/infonumber/vtk5xx/vtk5xxstartchain.h"
#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"
#include "tests/devices/infonumber/openedwindowrig.h"

namespace vtk5xxtest {

inline constexpr int WaitMs = 20000;
// Long enough for a few more pieces to go out if a chain still ran.
inline constexpr int QuietMs = 500;

// The telegram with its CRC.
inline QByteArray Crc(QByteArray t) {
  ChipComAppendCrc(nullptr, t);
  return t;
}

// The name files the window reads at creation: names in their three forms, fault texts.
inline const char* const NamesFixture =
    "3110;Vorspuelzeit;Prepurge;x\n"
    "3116;;Zuendzeit;\n"
    "3122;;;\n"
    "3128;Luft <min>;\n"
    "3166;Kunde;\n"
    "3167;Typ;\n"
    "3010;Betriebsstunden;\n";
inline const char* const CodesFixture =
    "001;Flammenausfall\n"
    "009;\n";

struct TVtk5xxWindow : TOpenedInfoWindow {
  explicit TVtk5xxWindow(const QString& device = QStringLiteral("vtk560"), int fw = 3, bool nameFiles = true)
      : TOpenedInfoWindow(device, fw, {}) {
    if (!nameFiles) return;
    WriteFile(QStringLiteral("Infonummern_varnik.csv"), NamesFixture);
    WriteFile(QStringLiteral("FCodes_varnik.csv"), CodesFixture);
  }
  void WriteFile(const QString& name, const char* text) {
    QFile f(Rig->WorkDirectory() + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
  }
  // Started, the faults queued, scanned and the window opened.
  bool OpenWith(const QStringList& faults) {
    QString error;
    if (!Rig->Start(&error)) {
      qWarning("%s", qPrintable(error));
      return false;
    }
    for (const QString& f : faults)
      if (!Rig->Sim()->InjectFault(f)) return false;
    if (!Rig->Scan()) return false;
    Sub = Rig->OpenDeviceWindow();
    Form = Sub ? qobject_cast<TInfoNumberForm*>(Sub->widget()) : nullptr;
    return Form != nullptr;
  }
  // Opened without faults and its chain ended.
  bool Ready() { return OpenWith({}) && ChainEnded(); }
  QList<QByteArray> Requests() const { return Rig->Sim()->Requests(); }
  TfrmVTKxxx* Window() const { return qobject_cast<TfrmVTKxxx*>(Form.data()); }
  // The start chain ended (however) and no job is left running.
  bool ChainEnded() {
    return QTest::qWaitFor([&] {
      return !Form || (!Window()->StartChain().Running() && !Form->Core().AnyJobActive() &&
                       Form->Core().BusyCount() == 0);
    }, WaitMs) && Form;
  }
  TEditGroup* Group(const QString& name) const { return qobject_cast<TEditGroup*>(Form->Control(name)); }
  QStringList Labels(const QString& group) const {
    QStringList out;
    if (TEditGroup* g = Group(group))
      for (int i = 0; i < g->RowCount(); ++i) out << g->GetLabelText(i);
    return out;
  }
  QString Row(const QString& group, int row) const {
    TEditGroup* g = Group(group);
    return g ? g->GetEditText(row).trimmed() : QString();
  }
};

}  // namespace vtk5xxtest
