#include "devices/infonumber/jnp121/jnp121family.h"

#include <QComboBox>

#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/noparamrules.h"
#include "devices/infonumber/jnp121/jnp121firmware.h"
#include "devices/infonumber/jnp121/jnp121params.h"
#include "devices/infonumber/jnp121/jnp121process.h"
#include "devices/infonumber/jnp121/jnp121window.h"

using namespace Qt::StringLiterals;

namespace {

// The window's buffers: process, service, expert, safety, HW, variant, statistics, history, JNP history and
// extra data.
const char* const kRoles[] = {inforole::Process,    inforole::Access,      jnp121::ExpertRole,
                              jnp121::SafetyRole,   inforole::HW,          inforole::Identity,
                              inforole::MakerStat,  inforole::History,     jnp121::JnpHistoryRole,
                              jnp121::ExtraDataRole};

}  // namespace

TInfoWindowConfig JnpWindowConfig() {
  TInfoWindowConfig c;
  for (const char* name : kRoles) {
    TInfoRoleSpec role{QString::fromLatin1(name), {}, ReplyKindData};
    if (role.Name == QLatin1String(inforole::Process)) role.Telegram = QByteArray::fromHex("04410101");
    if (role.Name == QLatin1String(inforole::Identity)) role.Telegram = QByteArray::fromHex(jnp121::VariantRequest);
    c.Roles.append(role);
  }
  TInfoJobSpec hw;
  hw.Job = infojob::HW;
  hw.Role = c.RoleIndex(QLatin1String(inforole::HW));
  hw.List = int(TInfoList::HW);
  hw.RequiredLevel = jnp121::HWLevel;
  hw.ReadEntry = u"BtnHWRead"_s;
  hw.WriteEntry = u"BtnHWWrite"_s;
  hw.WriteDelayMs = 10;
  hw.Gated = false;  // only the writes read the variant first
  c.Jobs.append(hw);
  c.ResumeOrder = {infojob::HW};
  c.IdsPerRead = 2;
  c.IdsPerWrite = 2;
  c.ListReadDelayMs = 10;

  const int process = c.RoleIndex(QLatin1String(inforole::Process));
  const int variant = c.RoleIndex(QLatin1String(inforole::Identity));
  c.Poll.ProcessRole = process;
  c.Poll.RequeueMs = 50;
  c.Poll.WatchdogMs = 1000;
  c.Poll.FailureRestartMs = 200;
  // A reply of 17 bytes or fewer is not shown; the poll goes on.
  c.Poll.MinLength = 18;
  c.Poll.ShortRepliesKeepPolling = true;
  c.Poll.WatchdogRestarts = false;
  // The write's variant step: 3167 alone, never compared (the user may change the variant).
  c.Gate.Role = variant;
  c.Gate.Steps = {{JnpVariantNumber}};
  c.Gate.WideNumbers = {JnpVariantNumber};
  c.Gate.StepDelayMs = 100;
  c.Gate.JobDelayMs = 100;

  const QString errKey = u"strcErrorDuringTranslation"_s;
  const QString errText = u"Error during data transfer!"_s;
  const QString other = u"Different protocol"_s;
  using E = TInfoEvent;
  const unsigned endJob = irWithdraw | irEndJob | irButtons;
  const unsigned endVariant = irWithdraw | irEndGated | irButtons | irPutBackIdentity | irMessage;
  c.Failures = {
      {process, E::TimeOut, irWithdraw | irRequeue, {}, {}, c.Poll.FailureRestartMs},
      {process, E::Refusal, irWithdraw | irRequeue, {}, {}, c.Poll.FailureRestartMs},
      {process, E::OtherProtocol, irWithdraw | irStopPoll | irMessage, {}, other, 0},
      // A silent or refused variant step ends every job that waits for it.
      {variant, E::TimeOut, endVariant, errKey, errText, 0},
      {variant, E::Refusal, endVariant, errKey, errText, 0},
      {variant, E::Rejected, endVariant, errKey, errText, 0},
      {variant, E::Denied, endVariant, errKey, errText, 0},
      {variant, E::WrongVersion, endVariant, errKey, errText, 0},
      {variant, E::OtherProtocol, endVariant, {}, other, 0},
      // A refused HW read waits for access; a grant reads again.
      {c.RoleIndex(QLatin1String(inforole::HW)), E::Refusal, irWithdraw | irAccess | irButtons, {}, {}, 0},
      {AnyJobRole, E::TimeOut, endJob | irMessage, errKey, errText, 0},
      {AnyJobRole, E::Refusal, endJob | irMessage, errKey, errText, 0},
      {AnyJobRole, E::Rejected, endJob | irMessage, errKey, errText, 0},
      {AnyJobRole, E::Denied, endJob | irMessage, errKey, errText, 0},
      {AnyJobRole, E::WrongVersion, endJob | irMessage, errKey, errText, 0},
      {AnyJobRole, E::OtherProtocol, endJob | irMessage, {}, other, 0},
      {AnyRole, E::TimeOut, irWithdraw, {}, {}, 0},
      {AnyRole, E::Refusal, irWithdraw, {}, {}, 0},
      {AnyRole, E::OtherProtocol, irMessage, {}, other, 0},
  };
  JnpAddParameterJobs(c);
  return c;
}

TWriteSequenceSpec JnpWriteSequenceSpec() {
  TWriteSequenceSpec s;
  s.Blocks = {{infojob::HW, jnp121::HWBlock, jnp121::HWCell, false, 10, K8_SERVICE, 0x8004}};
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
  JnpAddParameterBlocks(s);
  return s;
}

bool AddJnp121Family(TInfoFamilies& table, QStringList* errors) {
  TInfoFamily f;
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
  // The window identifies its variant itself and builds its caption from it: the family's variant keeps the
  // caption and compares nothing.
  f.Variant = [](const std::function<double(int)>&, const QString&) { return TInfoVariant{}; };
  f.OfflineAsksHardware = false;
  f.SimulatedHardware = [](const QString&) { return QList<std::pair<int, int>>{}; };
  f.SimulatedIdent = [](int) { return u"Sim"_s; };
  f.PageControl = u"PgeCtrlZIR"_s;
  f.PageReads = {{},
                 {u"BtnParaRead"_s},
                 {u"BtnFSRead"_s},
                 {u"BtnHistRead"_s},
                 {u"BtnStatisticPelmRead"_s},
                 {u"BtnHistJNPRead"_s},
                 {u"BtnHWRead"_s},
                 {}};
  f.OwnOpeningReads = true;
  f.ModuleLists = false;
  f.WarningBlockFrom = 100;
  f.ListWrites.FocusOutOfLimits = true;
  f.ListWrites.AskWhenUnchanged = true;
  f.RuleFlags = JnpRuleFlags;
  f.JapaneseShowsEnglish = true;
  f.ListReadStartMs = 300;
  f.ProcessLayout = JnpProcessLayout;
  f.ProcessView = JnpProcessDisplay;
  f.ProcessBlank = JnpProcessBlank;
  f.ProcessCodeTexts = [](TProcessTexts& texts, const std::function<QWidget*(const char*)>& control) {
    if (auto* status = qobject_cast<QComboBox*>(control("cbBxStatus")))
      for (int i = 0; i < status->count(); ++i) texts.StatusTexts << status->itemText(i);
  };
  return table.Add(std::move(f), errors);
}
