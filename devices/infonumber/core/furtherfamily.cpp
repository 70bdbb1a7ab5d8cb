/*
 * Supplies the shared starting values from which a family builds its window config, its list and
 * statistics jobs, and its family entry. FurtherFamilyConfig has to run first, because the job
 * functions look up buffers by role name in the config it fills. The results are plain values that
 * the family can still change.
 */
#include "devices/infonumber/core/furtherfamily.h"

#include "devices/infonumber/core/inforoles.h"

TInfoWindowConfig FurtherFamilyConfig(std::initializer_list<TFurtherRole> roles) {
  TInfoWindowConfig c;
  // The roles go in before any RoleIndex call below, since the poll and the gate are tied to
  // positions in this list. An empty telegram becomes an empty byte array.
  for (const TFurtherRole& r : roles)
    c.Roles.append({QString::fromLatin1(r.Name), QByteArray::fromHex(r.Telegram), ReplyKindData});
  c.IdsPerRead = 15;
  c.IdsPerWrite = 7;
  c.ListReadDelayMs = 10;
  c.Poll.ProcessRole = c.RoleIndex(QLatin1String(inforole::Process));
  c.Poll.RequeueMs = 50;
  c.Poll.WatchdogMs = 1000;
  c.Poll.FailureRestartMs = 200;
  c.Poll.WatchdogRestarts = false;
  c.Gate.Role = c.RoleIndex(QLatin1String(inforole::Identity));
  c.Gate.StepDelayMs = 100;
  c.Gate.JobDelayMs = 100;
  return c;
}

// The returned reference lets the caller set further fields of the job just added. It points into
// c.Jobs, so use it before the next job is appended, which may move the entries.
TInfoJobSpec& AddFurtherJob(TInfoWindowConfig& c, int job, const char* role, int list, int level,
                            const QString& read, const QString& write, const QString& clear, bool gated) {
  TInfoJobSpec s;
  s.Job = job;
  // The name is resolved here and only the index is kept, so the role must already be in the
  // config.
  s.Role = c.RoleIndex(QLatin1String(role));
  s.List = list;
  s.RequiredLevel = level;
  s.ReadEntry = read;
  s.WriteEntry = write;
  s.ClearEntry = clear;
  s.WriteDelayMs = 10;
  s.Gated = gated;
  c.Jobs.append(s);
  return c.Jobs.last();
}

void AddStatisticsJobs(TInfoWindowConfig& c, const TInfoStatisticsStyle& style, const char* deviceRole) {
  for (const TStatPageSpec& page : style.Pages) {
    // A job outside these four gets no role and its page is skipped. The same happens to the power
    // module counter when deviceRole is left null.
    const char* role = page.Job == infojob::MakerStatistics      ? inforole::MakerStat
                       : page.Job == infojob::OperatorStatistics ? inforole::OperatorStat
                       : page.Job == infojob::History            ? inforole::History
                       : page.Job == infojob::PowerModCounter    ? deviceRole
                                                                 : nullptr;
    if (page.Job < 0 || !role) continue;
    // Statistics jobs need level 0, have no write entry and do not wait for the variant check, as
    // gated keeps its default of false.
    AddFurtherJob(c, page.Job, role, int(page.List), 0, page.Read, QString(), page.ClearButton);
  }
}

TInfoFamily FurtherFamilyEntry() {
  TInfoFamily f;
  // The caption names the model (or the window finds its variant itself); offline nothing is asked.
  f.Variant = [](const std::function<double(int)>&, const QString&) { return TInfoVariant{}; };
  // This goes with the empty hardware list below: there are no values to ask for, and Variant
  // ignores both of its arguments.
  f.OfflineAsksHardware = false;
  f.SimulatedHardware = [](const QString&) { return QList<std::pair<int, int>>{}; };
  f.SimulatedIdent = [](int) { return QStringLiteral("Sim"); };
  f.ModuleLists = false;
  // No warning block, no bus-module page.
  f.WarningBlockFrom = 100;
  // The HW file names the whole caption, firmware included.
  f.ParamFile.WholeCaption = true;
  f.ListWrites.FocusOutOfLimits = true;
  f.ListWrites.AskWhenUnchanged = true;
  // The coordinators', flame units' and expert controls' service group ("K8" only on the MRQ 7xx).
  f.ServiceGroupCaption = QStringLiteral("Kxx");
  return f;
}
