#include "shell/dispatch.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/prompt.h"
#include "core/waitcursor.h"
#include "shell/identify.h"
#include "shell/scancontroller.h"
#include "shell/windowregistry.h"

namespace {

QString NoCommunication() { return ScanText("IDS_4", "No communication to device!"); }

// Models of the older VTK window; every other model opens the firmware-12 window.
bool IsOldVtkModel(const QString& model) {
  static const QStringList models{QStringLiteral("VTK400 CBF "),    QStringLiteral("VTK400 CBFF"),
                                  QStringLiteral("MRQ700 CCFF"),    QStringLiteral("VTK400 CBF Pb"),
                                  QStringLiteral("VTK400 CBFF Pb"), QStringLiteral("MRQ 778"),
                                  QStringLiteral("MRQ 798")};
  return models.contains(model);
}

}  // namespace

const QList<TOfflineItem>& OfflineItems() {
  static const QList<TOfflineItem> items{
      {"mnuVTK480", "VTK480", true},
      {"mnuVTK460", "VTK460", true},
      {"mnuVTK460L", "VTK460 L", true},
      {"mnuVTK440", "VTK440", true},
      {"mnuVTK400CBF", "VTK400 CBF", false},
      {"mnuVTK400CBFF", "VTK400 CBFF", false},
      {"mnuVTK400CBFPB", "VTK400 CBF Pb", false},
      {"mnuVTK400CBFFPB", "VTK400 CBFF Pb", false},
      {nullptr, nullptr, true},
      {"mnuVTK465", "VTK465", true},
      {"mnuVTK465T", "VTK465T", true},
      {"mnuVTK300", "VTK 300", false},
      {"mnuVTK370", "VTK 370", true},
      {nullptr, nullptr, true},
      {"mnuMRQ778", "MRQ 778", true},
      {"mnuMRQ798", "MRQ 798", true},
      {"mnuMRQ700CCFF", "MRQ700 CCFF", false},
      {"mnuMRQ760", "MRQ 760", true},
      {"mnuMRQ780", "MRQ 780", true},
      {nullptr, nullptr, true},
      {"mnuRQX", "RQ40", true},
      {"mnuMRZ700", "MRZ 700", true},
      {"mnuMRZ710", "MRZ 710", true},
      {nullptr, nullptr, true},
      {"mnuHLD", "HLD 500", true},
      {"mnuVTK570", "VTK 570", true},
      {"mnuJNP121", "JNP 121", true},
  };
  return items;
}

TDeviceDispatch::TDeviceDispatch(QMdiArea* area, TWindowRegistry& registry, const TWindowServices& services,
                                 TDeviceTable& table)
    : m_area(area), m_registry(registry), m_services(services), m_table(table) {
  LoadScanTexts();
}

QMdiSubWindow* TDeviceDispatch::Create(const QString& formName, int index) {
  return m_registry.Create(m_area, TWindowContext::ForDevice(m_table, index, formName, m_services));
}

QMdiSubWindow* TDeviceDispatch::FindForm(const QString& name) const {
  if (!m_area || name.isEmpty()) return nullptr;
  for (QMdiSubWindow* w : m_area->subWindowList()) {
    const QString form = w->widget() ? w->widget()->objectName() : QString();
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 ||
        form.compare(name, Qt::CaseInsensitive) == 0)
      return w;
  }
  return nullptr;
}

bool TDeviceDispatch::FindFormByName(const QString& name) const {
  QMdiSubWindow* w = FindForm(name);
  if (!w) return false;
  if (w->isMinimized()) w->showNormal();
  m_area->setActiveSubWindow(w);
  w->raise();
  return true;
}

void TDeviceDispatch::OpenDeviceWindow() {
  if (m_table.ScanActive) return;
  const TDeviceEntry& entry = m_table.Current();
  const QString form = DeviceWindowForm(entry.FormName, entry.Ident);
  if (form.isEmpty()) return;
  if (FindFormByName(form)) return;
  const TWaitCursor hourglass;
  Create(form, m_table.CurrentDevice());
}

void TDeviceDispatch::SetOfflineEntry(const QString& name, const QString& ident) {
  TDeviceEntry* entry = m_table.Entry(1);
  entry->Name = name;
  entry->Ident = ident;
  entry->MasterAdr = 0;
  entry->SlaveAdr = 0;
  entry->SpareByte = 0;
  entry->Limit();
  m_table.SelectDevice(1);
}

void TDeviceDispatch::CreateOffline(const QString& formName) {
  const TWaitCursor hourglass;
  if (QMdiSubWindow* w = Create(formName, 1)) w->setProperty(OfflineProperty, true);
}

void TDeviceDispatch::OpenOfflineVTK(QString model) {
  ShowMessage(NoCommunication());
  if (IsOldVtkModel(model)) {
    if (FindFormByName(QStringLiteral("frmVTK"))) return;
    SetOfflineEntry(model, QString());
    CreateOffline(QStringLiteral("frmVTK"));
    return;
  }
  if (FindFormByName(QStringLiteral("frmVTKFW12"))) return;
  if (!AskYesNo(ScanText("strcShowStandardT", "Show Standard VTK?\n\rNo: Show T-Version")))
    model += QLatin1Char('T');
  if (!AskYesNo(ScanText("strcShowStandardPb", "Show Standard VTK?\n\rNo: Show Pb-Version")))
    model += QLatin1String(" Pb");
  SetOfflineEntry(model, QString());
  CreateOffline(QStringLiteral("frmVTKFW12"));
}

bool TDeviceDispatch::OpenOfflineItem(const QString& item) {
  static const QHash<QString, QString> vtkModels{
      {QStringLiteral("mnuVTK480"), QStringLiteral("VTK 480")},
      {QStringLiteral("mnuVTK460"), QStringLiteral("VTK 460")},
      {QStringLiteral("mnuVTK460L"), QStringLiteral("VTK 460L")},
      {QStringLiteral("mnuVTK440"), QStringLiteral("VTK 440")},
      {QStringLiteral("mnuVTK400CBF"), QStringLiteral("VTK400 CBF ")},
      {QStringLiteral("mnuVTK400CBFF"), QStringLiteral("VTK400 CBFF")},
      {QStringLiteral("mnuVTK400CBFPB"), QStringLiteral("VTK400 CBF Pb")},
      {QStringLiteral("mnuVTK400CBFFPB"), QStringLiteral("VTK400 CBFF Pb")},
      {QStringLiteral("mnuMRQ778"), QStringLiteral("MRQ 778")},
      {QStringLiteral("mnuMRQ798"), QStringLiteral("MRQ 798")},
      {QStringLiteral("mnuMRQ700CCFF"), QStringLiteral("MRQ700 CCFF")},
  };
  if (vtkModels.contains(item)) {
    OpenOfflineVTK(vtkModels.value(item));
    return true;
  }

  // Items with one window: the form, the entry's name and ident.
  struct TSimple {
    const char* Form;
    const char* Name;
    const char* Ident;
  };
  static const QHash<QString, TSimple> simple{
      {QStringLiteral("mnuMRQ760"), {"frmVTK_MRQ700", "MRQ760 Fw01", "Sim"}},
      {QStringLiteral("mnuMRQ780"), {"frmVTK_MRQ700", "MRQ780 Fw01", "Sim"}},
      {QStringLiteral("mnuVTK370"), {"frmVTK300KS", "VTK 370 -Fw01 TC", ""}},
      {QStringLiteral("mnuMRZ700"), {"frmMRZ", "MRZ 700 -Fw01", "Sim"}},
      {QStringLiteral("mnuMRZ710"), {"frmMRZ", "MRZ 710 -Fw01", "Sim"}},
      {QStringLiteral("mnuHLD"), {"frmHLD500", "HLD 500 -Fw01", "Sim"}},
      {QStringLiteral("mnuVTK570"), {"frmVTK500", "VTK 570 -Fw01", "Sim"}},
      {QStringLiteral("mnuJNP121"), {"frmJNP121", "JNP 121 -Fw01", "Sim"}},
  };
  const bool t = item == QLatin1String("mnuVTK465T");
  if (item == QLatin1String("mnuVTK465") || t) {
    ShowMessage(NoCommunication());
    if (FindFormByName(QStringLiteral("frmVTK465_FW2")) || FindFormByName(QStringLiteral("frmVTK465")))
      return true;
    const bool current =
        t ? AskYesNo(ScanText("strcShowVTK465T", "Show current VTK465T(Pb)?\nNo: Show VTK465T- Fw01"))
          : AskYesNo(ScanText("strcShowVTK465", "Show current VTK465(Pb)?\nNo: Show VTK465- Fw01"));
    const QString model = t ? QStringLiteral("VTK 465T") : QStringLiteral("VTK 465");
    SetOfflineEntry(model + (current ? QStringLiteral(" -Fw03") : QStringLiteral(" -Fw01")), QString());
    CreateOffline(current ? QStringLiteral("frmVTK465_FW2") : QStringLiteral("frmVTK465"));
    return true;
  }
  if (item == QLatin1String("mnuRQX")) {
    ShowMessage(NoCommunication());
    if (FindFormByName(QStringLiteral("frmRQ40_neu"))) return true;
    const bool mA = AskYesNo(ScanText("strcShowRQ40mA", "Show RQ40 4/20mA?\r\nNo=> Show RQ40"));
    SetOfflineEntry(mA ? QStringLiteral("RQ40 4-20mA -Fw02") : QStringLiteral("RQ40 -Fw02"), QString());
    CreateOffline(QStringLiteral("frmRQ40_neu"));
    return true;
  }
  const auto it = simple.constFind(item);
  if (it == simple.constEnd()) return false;
  ShowMessage(NoCommunication());
  const QString form = QString::fromLatin1(it->Form);
  if (FindFormByName(form)) return true;
  SetOfflineEntry(QString::fromLatin1(it->Name), QString::fromLatin1(it->Ident));
  CreateOffline(form);
  return true;
}
