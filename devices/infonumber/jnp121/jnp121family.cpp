#include "devices/infonumber/jnp121/jnp121family.h"

#include <QComboBox>

#include "devices/infonumber/core/familyfailures.h"
#include "devices/infonumber/core/furtherfamily.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/noparamrules.h"
#include "devices/infonumber/core/servicegroup.h"
#include "devices/infonumber/jnp121/jnp121firmware.h"
#include "devices/infonumber/jnp121/jnp121process.h"
#include "devices/infonumber/jnp121/jnp121report.h"
#include "devices/infonumber/jnp121/jnp121service.h"
#include "devices/infonumber/jnp121/jnp121statistics.h"
#include "devices/infonumber/jnp121/jnp121window.h"

using namespace Qt::StringLiterals;

QString jnp121::SafetyTimeoutText(bool german) {
  return german ? u"10 min Timeout für FS-Parameteränderung abgelaufen?"_s
                : u"10 min Timeout for FS-Parameter changes failed?"_s;
}

TInfoWindowConfig JnpWindowConfig() {
  // The window's buffers: process, service, expert, safety, HW, variant, statistics, history, JNP history and
  // extra data.
  TInfoWindowConfig c = FurtherFamilyConfig({{inforole::Process, "04410101"},
                                             {inforole::Access},
                                             {jnp121::ExpertRole},
                                             {jnp121::SafetyRole},
                                             {inforole::HW},
                                             {inforole::Identity, jnp121::VariantRequest},
                                             {inforole::MakerStat},
                                             {inforole::History},
                                             {jnp121::JnpHistoryRole},
                                             {jnp121::ExtraDataRole}});
  // The jobs, each on its own buffer: the parameter pages' reads and writes, the HW page, the statistics and
  // histories (read and cleared) and the extra data (read).
  const auto job = [&](int number, const char* role, int list, int level, const char* read, const char* write,
                       const char* clear) {
    TInfoJobSpec j;
    j.Job = number;
    j.Role = c.RoleIndex(QLatin1String(role));
    j.List = list;
    j.RequiredLevel = level;
    j.ReadEntry = QLatin1String(read);
    j.WriteEntry = QLatin1String(write);
    j.ClearEntry = QLatin1String(clear);
    j.WriteDelayMs = 10;
    j.Gated = false;  // only the writes read the variant first
    c.Jobs.append(j);
    return &c.Jobs.last();
  };
  TInfoJobSpec* expert = job(jnp121::ExpertJob, jnp121::ExpertRole, jnp121::ExpertList, jnp121::ExpertLevel,
                             "BtnParaRead", "BtnParaWrite", "");
  // The device takes one expert number a telegram, 150 ms apart; its reads follow 50 ms apart.
  expert->WriteDelayMs = 150;
  expert->IdsPerWrite = 1;
  expert->ListReadDelayMs = 50;
  job(jnp121::SafetyJob, jnp121::SafetyRole, jnp121::SafetyList, jnp121::SafetyLevel, "BtnFSRead", "BtnFSWrite", "");
  job(infojob::HW, inforole::HW, int(TInfoList::HW), jnp121::HWLevel, "BtnHWRead", "BtnHWWrite", "");
  job(infojob::MakerStatistics, inforole::MakerStat, int(TInfoList::TotalStat), 0, "BtnStatisticPelmRead", "",
      "BtnStatisticPelmClear");
  job(infojob::History, inforole::History, int(TInfoList::History), 0, "BtnHistRead", "", "BtnHistClear");
  job(jnp121::JnpHistoryJob, jnp121::JnpHistoryRole, jnp121::JnpHistoryList, 0, "BtnHistJNPRead", "",
      "BtnHistJNPClear");
  job(jnp121::ExtraDataJob, jnp121::ExtraDataRole, jnp121::ExtraDataList, 0, "BtnReadExtraData", "", "");
  // A grant resumes the first waiting job in this order, with the action it waited with.
  c.ResumeOrder = {jnp121::ExpertJob, jnp121::SafetyJob,  infojob::HW, infojob::MakerStatistics,
                   infojob::History,  jnp121::JnpHistoryJob};
  c.IdsPerRead = 2;
  c.IdsPerWrite = 2;

  // A reply of 17 bytes or fewer is not shown; the poll goes on.
  c.Poll.MinLength = 18;
  c.Poll.ShortRepliesKeepPolling = true;
  // The write's variant step: 3167 alone, never compared (the user may change the variant).
  c.Gate.Steps = {{JnpVariantNumber}};
  c.Gate.WideNumbers = {JnpVariantNumber};

  // A silent or refused variant step ends every job that waits for it; refused HW, statistics and history
  // reads and clears wait for access (a grant repeats them); another protocol is two boxes, the second asking
  // for a new scan.
  TFamilyFailureRoles failures;
  failures.Process = QLatin1String(inforole::Process);
  failures.Identity = QLatin1String(inforole::Identity);
  failures.AccessWaits = {QLatin1String(inforole::HW), QLatin1String(inforole::MakerStat),
                          QLatin1String(inforole::History), QLatin1String(jnp121::JnpHistoryRole)};
  failures.ProcessTimeOutRequeueMs = failures.ProcessRefusalRequeueMs = c.Poll.FailureRestartMs;
  failures.OtherProtocolTwoBoxes = true;
  c.Failures = FamilyFailureRows(c, failures);
  return c;
}

TWriteSequenceSpec JnpWriteSequenceSpec() {
  TWriteSequenceSpec s;
  s.Blocks = {{jnp121::SafetyJob, jnp121::SafetyBlock, jnp121::SafetyCell, false, 10, K8_SERVICE, 0x8004},
              {infojob::HW, jnp121::HWBlock, jnp121::HWCell, false, 10, K8_SERVICE, 0x8004}};
  // Expert parameters are written outside programming mode; the mode byte is "on" or anything else.
  s.OutsideProgModeJobs = {jnp121::ExpertJob};
  s.OtherModesOff = true;
  s.RefusedModeAsksAccess = false;
  // A refused safety or HW telegram: programming mode off, then the access road.
  s.AccessOnRefusedWrite = {jnp121::SafetyJob, infojob::HW};
  s.DefaultGateDelayMs = 50;
  s.ComAccessCheck = false;
  s.ModeQuery = true;
  s.ModeDelayMs = 100;
  s.ProgOnDelayMs = 100;
  s.FirstWriteDelayMs = 20;
  s.WriteStaggerMs = 10;
  s.ConfirmDelayMs = 10;
  s.ChecksumPollMs = 100;
  s.RefusalRetries = 0;
  s.ConfirmWithStatus = true;
  s.OneByteCrc = true;
  return s;
}

bool AddJnp121Family(TInfoFamilies& table, QStringList* errors) {
  TInfoFamily f = FurtherFamilyEntry();
  f.Model = TInfoModel::JNP121;
  f.Name = u"JNP 121"_s;
  f.FormName = u"frmJNP121"_s;
  f.DataKey = u"jnp121"_s;
  f.Config = [](int) { return JnpWindowConfig(); };
  f.WriteSpec = [](int) { return JnpWriteSequenceSpec(); };
  f.ParamRules = [](IParamForm& form) -> std::unique_ptr<TParamRules> {
    return std::make_unique<TNoParamRules>(form, TInfoModel::JNP121);
  };
  f.OpenWindow = [](const TInfoFamily&, const TWindowContext& context) -> QWidget* {
    return new TfrmJNP121(context);
  };
  f.PageControl = u"PgeCtrlZIR"_s;
  f.ServiceRows = JnpServiceRows();
  f.ServiceOutputs = ValveIgnitionOutputs();
  f.ServiceOutputBits = ValveIgnitionOutputBits();
  f.PageReads = {{},
                 {u"BtnParaRead"_s},
                 {u"BtnFSRead"_s},
                 {u"BtnHistRead"_s},
                 {u"BtnStatisticPelmRead"_s},
                 {u"BtnHistJNPRead"_s},
                 {u"BtnHWRead"_s},
                 {}};
  f.OwnOpeningReads = true;
  // The report needs the expert, safety and fault-history pages read.
  f.ReportReadTo = 3;
  f.RuleFlags = JnpRuleFlags;
  f.JapaneseShowsEnglish = true;
  f.ListReadStartMs = 300;
  f.ProcessLayout = JnpProcessLayout;
  f.ProcessView = JnpProcessDisplay;
  f.ProcessBlank = JnpProcessBlank;
  // The raw-data group stands over the inputs while "RawDataK1" is ticked.
  f.RawDataView = u"GrpBxRawData"_s;
  f.RawDataCovers = u"EGrpInlets"_s;
  f.ProcessCodeTexts = [](TProcessTexts& texts, const std::function<QWidget*(const char*)>& control) {
    if (auto* status = qobject_cast<QComboBox*>(control("cbBxStatus")))
      for (int i = 0; i < status->count(); ++i) texts.StatusTexts << status->itemText(i);
    JnpProcessFaultTexts(texts, control);
  };
  f.Statistics = JnpStatisticsStyle();
  f.Report.SaveItself = JnpSaveReport;
  return table.Add(std::move(f), errors);
}
