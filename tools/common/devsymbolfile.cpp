/*
 * Finds the symbol description a developer tool works on and loads it. One row of a constant table
 * steers each tool, and Choose runs the whole path: it reads the remembered path from Tyn.Ini,
 * returns a current description if the row allows one, and otherwise asks its way to a path,
 * builds the device from it and, where the row says so, stores the path. The questions run from
 * the most specific source to the open dialog, and an empty path means that nothing was chosen.
 */
#include "tools/common/devsymbolfile.h"

#include <QDir>
#include <QFileInfo>
#include <array>

#include "core/busdevice.h"
#include "core/prompt.h"
#include "core/safename.h"
#include "shell/anycasefile.h"
#include "shell/devicetable.h"

namespace {

// Both letter cases in the filters: the dialog matches them as the file system does.
constexpr const char* M51Filter =
    "M51 files (*.M51 *.SYC *.MAP *.SLW *.m51 *.syc *.map *.slw)";
constexpr const char* M51FilterNoSlw = "M51 files (*.M51 *.SYC *.MAP *.m51 *.syc *.map)";
constexpr const char* MapFilter = "MAP files (*.MAP *.map)";

// The order matters in one place: DevSymbolRule falls back to the first row for a tool that has
// none.
constexpr std::array<TDevSymbolRule, 4> Rules{{
    {TDevTool::Editor, TTynKey::M51, TDevCurrent::CurrentBusDevice, "M51 laden", M51Filter, "M51", true,
     TDevEmpty::Inert},
    {TDevTool::QuVell, TTynKey::MAP, TDevCurrent::None, "MAP laden", MapFilter, "MAP", true, TDevEmpty::Inert},
    {TDevTool::Spi, TTynKey::M51, TDevCurrent::EntryDevice, "M51 laden", M51FilterNoSlw, "M51", false,
     TDevEmpty::Close},
    {TDevTool::Epx, TTynKey::M51, TDevCurrent::EntryDevice, "M51 laden", M51FilterNoSlw, "M51", false,
     TDevEmpty::Close},
}};

// The default addresses of a description made while no device is current.
constexpr quint8 SymbolDefaultMasterAdr = 3;
constexpr quint8 SymbolDefaultSlaveAdr = 8;

}  // namespace

// The reference points into a constant table of static lifetime, so TDevSymbolFile can keep it as
// a member.
const TDevSymbolRule& DevSymbolRule(TDevTool tool) {
  for (const TDevSymbolRule& rule : Rules)
    if (rule.Tool == tool) return rule;
  return Rules[0];
}

// The suffix may stand anywhere in the path, not only at its end, so "a.map.bak" counts too. An
// .slw path, which the Editor's filter offers, does not count and is loaded without being
// remembered.
bool IsRememberedSymbolPath(const QString& path) {
  for (const char* suffix : {".SYC", ".M51", ".MAP"})
    if (path.contains(QLatin1StringView(suffix), Qt::CaseInsensitive)) return true;
  return false;
}

TDevSymbolFile::TDevSymbolFile(TDevTool tool, TDeviceTable& table, QString workDir)
    : m_rule(DevSymbolRule(tool)), m_table(table), m_workDir(std::move(workDir)) {}

QString TDevSymbolFile::IdentCandidate() const {
  const QString ident = SafeFileNamePart(m_table.Current().Ident);
  // Without this check an empty ident would search for a file named just ".syc".
  if (ident.isEmpty()) return {};
  // Symbol files come from installations that ignore letter case.
  return FindFileAnyCase(m_workDir, ident + QStringLiteral(".syc"));
}

QString TDevSymbolFile::ChooseByDialog() {
  FileDialogRequest request;
  request.Title = QString::fromUtf8(m_rule.Title);
  request.Filter = QString::fromUtf8(m_rule.Filter);
  request.DefaultExt = QString::fromUtf8(m_rule.DefaultExt);
  request.Directory = m_workDir;
  const QString name = Prompt().OpenFileName(request);
  if (name.isEmpty()) return {};
  if (!QFileInfo::exists(name)) {
    ShowInfo(QStringLiteral("File \"%1\" not exists!").arg(name));
    return {};
  }
  return name;
}

QString TDevSymbolFile::ChoosePath(const QString& remembered) {
  const QString candidate = IdentCandidate();
  if (!candidate.isEmpty() &&
      AskYesNo(QStringLiteral("Lade %1.syc aus Arbeitsverzeichnis?").arg(SafeFileNamePart(m_table.Current().Ident))))
    return candidate;
  // Answering no only moves on to the next source. The remembered path is not tested for existence
  // here; Choose checks Found after the load.
  if (!remembered.isEmpty() && AskYesNo(QStringLiteral("Lade ") + remembered)) return remembered;
  return ChooseByDialog();
}

std::shared_ptr<TBusDevice> TDevSymbolFile::CreateDevelopmentDevice(const QString& path) const {
  if (path.isEmpty()) return nullptr;
  std::shared_ptr<TBusDevice> device = TBusDevice::Create(QString::fromLatin1(DeviceName), path);
  if (!device) return nullptr;
  quint8 master = SymbolDefaultMasterAdr;
  quint8 slave = SymbolDefaultSlaveAdr;
  if (m_table.CurrentDevice() >= 1) {
    // Only the low byte reaches the bus address, so 0x103 becomes 0x03.
    master = quint8(m_table.Current().MasterAdr & 0xFF);
    slave = quint8(m_table.Current().SlaveAdr & 0xFF);
  }
  device->BusAddr->Bytes[1] = master;
  device->BusAddr->Bytes[2] = slave;
  return device;
}

TDevSymbolChoice TDevSymbolFile::Choose(const std::shared_ptr<TBusDevice>& current) {
  TDevSymbolChoice choice;
  TTynIni ini(m_workDir);
  choice.Remembered = m_rule.Key == TTynKey::MAP ? ini.Settings.MAP : ini.Settings.M51;

  std::shared_ptr<TBusDevice> taken;
  if (m_rule.Current == TDevCurrent::CurrentBusDevice) taken = current;
  if (m_rule.Current == TDevCurrent::EntryDevice) taken = m_table.Current().BusDevice;
  if (taken) {
    choice.Outcome = TDevSymbolOutcome::Current;
    choice.Device = taken;
    return choice;
  }

  choice.Path = ChoosePath(choice.Remembered);
  if (choice.Path.isEmpty()) return choice;
  std::shared_ptr<TBusDevice> device = CreateDevelopmentDevice(choice.Path);
  if (!device || !device->Found) {
    choice.Outcome = TDevSymbolOutcome::Invalid;
    return choice;
  }
  choice.Outcome = TDevSymbolOutcome::Loaded;
  choice.Device = device;
  // Kept as chosen: a case-sensitive file system would not find an upper-cased path again.
  if (m_rule.WriteBack && IsRememberedSymbolPath(choice.Path) && choice.Path != ini.Settings.M51) {
    ini.Settings.M51 = choice.Path;
    ini.Write(TTynKey::M51);
    // A failed save is only reported: the device is already loaded and the outcome stays Loaded.
    if (!ini.Save()) ShowError(QStringLiteral("Tyn.Ini: ") + ini.ErrorString());
  }
  return choice;
}
