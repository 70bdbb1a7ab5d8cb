/*
 * Runs the expert and safety pages of the window by hooking into its callbacks and those of its
 * core. A read empties the page, fills it, remembers the texts shown with their raw values and
 * then applies the parameter rules. A write passes the cross-checks, and values the user left
 * alone are put back to what was read and dropped from the changes; with no change left it does
 * not start. The remembered texts belong to one read and are discarded when the next one starts.
 */
#include "devices/infonumber/jnp121/jnp121params.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/paramrowtexts.h"
#include "devices/infonumber/core/sectionfile.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121window.h"

using namespace Qt::StringLiterals;
using namespace jnp121;

namespace {

struct TPageNames {
  const char* Read;
  const char* Write;
  const char* ListKey;
  QList<const char*> Controls;  // emptied by a read
};

// Every job but the expert one gets the safety names, so the callbacks test isPage before they
// come here.
const TPageNames& NamesOf(int job) {
  static const TPageNames expert{"BtnParaRead", "BtnParaWrite", "ExpertList",
                                 {"EGrpNFSITW", "EGrpNFSBrenner", "EGrpNFSZeiten", "EGrpNFSSpannung", "EGrpOptionen",
                                  "CbBxNFSMeldeMFA", "CbBxNFSGeblaeseMFA", "ChkBxNFSOpt"}};
  static const TPageNames safety{"BtnFSRead", "BtnFSWrite", "SafetyList",
                                 {"EGrpFSVariante", "EGrpFSZeiten", "EGrpFSFlamme", "EGrpFSTemps", "EGrpFSBrenner",
                                  "EGrpFilter", "CbBxVariante", "ChkBxS16", "ChkGrpFSOptions", "ChkBxS22"}};
  return job == ExpertJob ? expert : safety;
}

}  // namespace

// The order counts: the rules keep a reference to the controls, so those are made first, and the
// lists are built before the core is given pointers to them. The firmware generation is taken
// once, here; only the language is followed later.
TJnpParamPages::TJnpParamPages(TfrmJNP121& form) : QObject(&form), m_form(form) {
  const int gen = form.FirmwareGen;
  m_controls = std::make_unique<TParamControls>(&form.Controls(), form.Caption(), gen, form.Language);
  m_rules = std::make_unique<TJnpParamRules>(*m_controls, gen);
  connect(&form, &TInfoNumberForm::LanguageSwitched, this, [this] { m_controls->Lang = m_form.Language; });

  QStringList errors;
  bool ok = false;
  const TInfoListTables& tables = LoadedOnce<TInfoListTables>(TInfoModel::JNP121, &errors, &ok);
  if (ok) {
    tables.BuildList(m_expert, QLatin1String(NamesOf(ExpertJob).ListKey), gen, form.Controls().Lookup(), &errors);
    tables.BuildList(m_safety, QLatin1String(NamesOf(SafetyJob).ListKey), gen, form.Controls().Lookup(), &errors);
  }
  // A failed load is logged and not fatal: the lists are then handed over as they are, without
  // entries from the tables.
  for (const QString& e : errors) qWarning("%s", qPrintable(e));
  TInfoWindowCore& core = form.Core();
  // The window binds the write buttons as the lists arrive; the cross-checks come first.
  form.SetJobList(ExpertList, &m_expert);
  form.SetJobList(SafetyList, &m_safety);
  // Here and below, the callback already set is moved out and called from inside the new one.
  // Plain assignment would drop what the window had installed.
  auto checks = std::move(form.WriteChecks);
  form.WriteChecks = [this, checks](int job) {
    if (isPage(job) && !crossChecks(job)) return false;
    return !checks || checks(job);
  };
  // A control that is missing or of another type is skipped without a message.
  const auto button = [&](const char* name, void (TJnpParamPages::*handler)()) {
    if (auto* b = qobject_cast<QPushButton*>(form.Control(QLatin1String(name))))
      connect(b, &QPushButton::clicked, this, handler);
  };
  button("BtnParaSave", &TJnpParamPages::BtnParaSaveClick);
  button("BtnParaLoad", &TJnpParamPages::BtnParaLoadClick);
  button("BtnFSSave", &TJnpParamPages::BtnFSSaveClick);
  button("BtnFSLoad", &TJnpParamPages::BtnFSLoadClick);
  // activated and clicked fire on the user's action only, not when code sets the control. Reads
  // and loaded files therefore have to call the rules themselves.
  if (auto* c = qobject_cast<QComboBox*>(form.Control(u"CbBxVariante"_s)))
    connect(c, &QComboBox::activated, this, [this] { m_rules->CbBxVarianteChange(); });
  if (auto* c = qobject_cast<QComboBox*>(form.Control(u"CbBxNFSGeblaeseMFA"_s)))
    connect(c, &QComboBox::activated, this, [this] { m_rules->CbBxNFSGeblaeseMFAChange(); });
  if (auto* b = qobject_cast<QCheckBox*>(form.Control(u"ChkBxS16"_s)))
    connect(b, &QCheckBox::clicked, this, [this] { m_rules->ChkBxS16Click(); });
  if (auto* b = qobject_cast<QCheckBox*>(form.Control(u"ChkBxS22"_s)))
    connect(b, &QCheckBox::clicked, this, [this] { m_rules->ChkBxS22Click(); });
  // S0's group box stays disabled; its row follows the variant.
  if (QWidget* box = form.Control(u"GrpBxFSVariante"_s)) box->setEnabled(false);
  if (QWidget* s12 = form.Control(u"ChkBxS12"_s)) s12->setVisible(false);

  m_rules->VariantChosen = [this](int variant, const QString& item) {
    m_form.Variant = variant;
    m_form.setWindowTitle(m_form.EntryName() + QLatin1Char(' ') + item);
  };
  m_rules->VariantApplied = [this] { m_form.BuildVariantCaption(); };

  // The window's read buttons start the jobs; the page is emptied as its read starts.
  auto started = std::move(form.ListReadStarted);
  form.ListReadStarted = [this, started](int job) {
    if (isPage(job)) readStarted(job);
    if (started) started(job);
  };
  auto complete = std::move(core.ListReadComplete);
  // Unlike the other hooks, this one does not pass its own pages on to the earlier callback.
  core.ListReadComplete = [this, complete](int job) {
    if (isPage(job)) return readComplete(job);
    if (complete) complete(job);
  };
  auto ended = std::move(core.JobEnded);
  core.JobEnded = [this, ended](int job, TInfoAction action, bool ok) {
    // The earlier callback runs first, so the button states set below are the ones that last.
    if (ended) ended(job, action, ok);
    if (!isPage(job)) return;
    // However the job ended, the page's buttons are free again.
    m_form.EnableControl(QLatin1String(NamesOf(job).Read), m_form.Online());
    m_form.EnableControl(QLatin1String(NamesOf(job).Write), m_form.Online());
  };
  auto controlsRead = std::move(form.ControlsRead);
  form.ControlsRead = [this, controlsRead](int job, TViewListCCom& list) {
    if (isPage(job)) keepUntouched(job, list);
    if (controlsRead) controlsRead(job, list);
  };
  auto rules = std::move(form.WriteRules);
  form.WriteRules = [this, rules](int job) {
    if (isPage(job) && !leaveOut(job)) return false;
    return !rules || rules(job);
  };
}

// The window frees its core before its children: the lists outlive every use of them.
TJnpParamPages::~TJnpParamPages() = default;

// Empties each control by its type; a name without a control is passed over. A combo set to -1
// later counts as unchanged in a write, and setting it here does not emit activated, so the
// variant rules don't run on an emptied page.
void TJnpParamPages::clear(int job) {
  for (const char* name : NamesOf(job).Controls) {
    QWidget* w = m_form.Control(QLatin1String(name));
    if (auto* rows = qobject_cast<TEditGroup*>(w))
      for (int i = 0; i < rows->RowCount(); ++i) rows->SetEditText(i, u" "_s);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
      combo->setCurrentIndex(-1);
    else if (auto* box = qobject_cast<QCheckBox*>(w))
      box->setChecked(false);
    else if (auto* boxes = qobject_cast<TCheckGroup*>(w))
      boxes->ClearAll();
  }
}

// The list held by the core goes before the member, which serves only while the core has none, so
// the caller gets a valid reference in either case.
TViewListCCom& TJnpParamPages::listOf(int job) {
  TViewListCCom* held = m_form.Core().List(job == ExpertJob ? ExpertList : SafetyList);
  return held ? *held : job == ExpertJob ? m_expert : m_safety;
}

// The page is emptied only once the core has accepted the job; a refused start leaves the values
// on show.
void TJnpParamPages::read(int job) {
  if (!m_form.Online()) return;
  if (m_form.Core().StartListRead(job, m_form.Family().ListReadStartMs, false)) readStarted(job);
}

// Write is locked so that the emptied page can't be sent while the read runs; JobEnded frees it
// again. Dropping the remembered texts means that a failed read leaves no old values behind for a
// later write to restore.
void TJnpParamPages::readStarted(int job) {
  m_form.EnableControl(QLatin1String(NamesOf(job).Write), false);
  clear(job);
  m_shown.remove(job);
}

// Keeps text and raw value for each plain edit, so that keepUntouched can tell an edit the user
// never changed. The key is the item's position, so the list has to keep its order until the
// write.
void TJnpParamPages::remember(int job) {
  TViewListCCom& list = listOf(job);
  QHash<int, std::pair<QString, qint32>>& shown = m_shown[job];
  shown.clear();
  for (int i = 0; i < list.Count(); ++i)
    if (auto* edit = qobject_cast<QLineEdit*>(list[i]->ShownControl()); edit && list[i]->DisplayKind == ckEdit)
      shown.insert(i, {edit->text(), list[i]->RawValue});
}

void TJnpParamPages::readComplete(int job) {
  // This comes before the rules, because they may set texts themselves, as SafetyReadEnd does with
  // S0.
  remember(job);
  if (job == ExpertJob) {
    m_rules->S23Read = listOf(ExpertJob).GetValue(S23Copy);
    m_rules->ReadEndHandlers();
    noticeUnlisted();
    // The first read of one page brings in the other. The flag is set before the read starts, so
    // the two completions can't go on starting each other.
    if (!m_form.PageRead[2]) {
      m_form.PageRead[2] = true;
      read(SafetyJob);
    }
    return;
  }
  m_rules->SafetyReadEnd(int(listOf(SafetyJob).GetValue(JnpVariantNumber)));
  if (!m_form.PageRead[1]) {
    m_form.PageRead[1] = true;
    read(ExpertJob);
  }
}

void TJnpParamPages::noticeUnlisted() {
  // The parameter is the first word of the combo's label ("E13 Melde MFA").
  static const QList<std::pair<const char*, const char*>> combos{{"CbBxNFSMeldeMFA", "LblMeldeMFA"},
                                                                 {"CbBxNFSGeblaeseMFA", "LblGeblaeseMFA"}};
  TViewListCCom& list = listOf(ExpertJob);
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) {
    auto* combo = qobject_cast<QComboBox*>(list[i]->ShownControl());
    // What remains is a combo that got a value from the device but has no item for it. With the
    // label "E13 Melde MFA" and a value of 7, the notice shows "E13 = 7"; without a label it uses
    // the control's name.
    if (!combo || combo->currentIndex() >= 0 || list[i]->Value == CComNoValue) continue;
    QString name = combo->objectName();
    for (const auto& [control, label] : combos)
      if (name == QLatin1String(control))
        if (auto* caption = qobject_cast<QLabel*>(m_form.Control(QLatin1String(label))))
          name = caption->text().section(QLatin1Char(' '), 0, 0);
    names << name + u" = "_s + QString::number(qRound(list[i]->Value));
  }
  if (names.isEmpty()) return;
  ParamNotice(paramrow::RuleText(TInfoModel::JNP121, "KeptValues", m_form.Language) + u"\r\n"_s +
              names.join(u"\r\n"_s));
}

void TJnpParamPages::BtnParaWriteClick() { m_form.WriteClick(ExpertJob); }
void TJnpParamPages::BtnFSWriteClick() { m_form.WriteClick(SafetyJob); }

// The rows are built anew for each write, so the E3 check uses the S23 of the latest expert read.
bool TJnpParamPages::crossChecks(int job) {
  return RunPlausibility(job == ExpertJob ? m_rules->ExpertRows() : m_rules->SafetyRows(), *m_controls);
}

// Stops a mere display conversion from counting as a change. If a raw 254 is shown as "25" and the
// text is still "25", the raw 254 is put back instead of a value worked out from the text. The
// comparison is with the entry's ReadValue, so an entry whose ReadValue is no longer 254 stays
// marked as changed.
void TJnpParamPages::keepUntouched(int job, TViewListCCom& list) {
  if (!list.IdList) return;
  const auto keep = [&list](qint32 id, std::optional<qint32> raw) {
    for (TXChgListItem& entry : *list.IdList)
      if (entry.InfoNr == id) {
        entry.WriteValue = raw.value_or(entry.ReadValue);
        entry.Changed = entry.WriteValue != entry.ReadValue;
      }
  };
  // A combo without a selection stands for the device's value: it counts as unchanged.
  for (int i = 0; i < list.Count(); ++i)
    if (auto* combo = qobject_cast<QComboBox*>(list[i]->ShownControl()); combo && combo->currentIndex() < 0)
      keep(list[i]->InfoNr, std::nullopt);
  const auto shown = m_shown.constFind(job);
  // Nothing is remembered until a read has completed, so the edits then go out as they were taken
  // from the controls.
  if (shown == m_shown.constEnd()) return;
  for (auto it = shown->constBegin(); it != shown->constEnd(); ++it) {
    TViewItemCCom* item = list[it.key()];
    auto* edit = item ? qobject_cast<QLineEdit*>(item->ShownControl()) : nullptr;
    if (!edit || edit->text() != it->first) continue;
    // The item and its entry in the id list both get the raw value, so that they agree.
    item->SetRaw(it->second);
    keep(item->InfoNr, it->second);
  }
}

bool TJnpParamPages::leaveOut(int job) {
  TViewListCCom& list = listOf(job);
  // S23 is in the expert list only as a copy for the E3 check and must not be written from there.
  if (job == ExpertJob) list.SetChanged(S23Copy, false);
  for (int i = 0; i < list.Count(); ++i)
    if (auto* combo = qobject_cast<QComboBox*>(list[i]->ShownControl()); combo && combo->currentIndex() < 0)
      list.SetChanged(list[i]->InfoNr, false);
  // False ends the write before it starts, which is why Read is locked only after this test: no
  // job would end and free it.
  if (!list.HasChanges()) return false;
  // The page's read waits for the write.
  m_form.EnableControl(QLatin1String(NamesOf(job).Read), false);
  return true;
}

void TJnpParamPages::saveFile(const char* file) {
  const TSectionFile sections(m_form.FileWindow(), QLatin1String(file));
  // The names are compared by content, not by pointer. A name other than ExpertFile is handled as
  // the safety file, with the EPB filter and extension.
  const bool expert = QLatin1String(file) == QLatin1String(ExpertFile);
  SaveParamFileLines(u"strcParamDateiSpeichern|Save parameter file"_s, expert ? u"strcFilterEPK"_s : u"strcFilterEPB"_s,
                     expert ? u"Parameter (*.EPK)|*.EPK"_s : u"Parameter (*.EPB)|*.EPB"_s,
                     expert ? u"strcDefaultExtEPK"_s : u"strcDefaultExtEPB"_s, expert ? u"*.EPK"_s : u"*.EPB"_s,
                     sections.Lines());
}

void TJnpParamPages::loadFile(const char* file) {
  const bool expert = QLatin1String(file) == QLatin1String(ExpertFile);
  QString fileName;
  QStringList lines;
  if (!ReadParamFileLines(expert ? u"strcFilterEPK"_s : u"strcFilterEPB"_s,
                          expert ? u"Parameter (*.EPK)|*.EPK"_s : u"Parameter (*.EPB)|*.EPB"_s,
                          expert ? u"strcDefaultExtEPK"_s : u"strcDefaultExtEPB"_s, expert ? u"*.EPK"_s : u"*.EPB"_s,
                          &fileName, &lines))
    return;
  // The file is parsed in full and checked before Apply, so a refused one is reported and not
  // applied. The remembered texts stay as they are: a loaded text equal to the one read still
  // counts as untouched.
  const TSectionFile sections(m_form.FileWindow(), QLatin1String(file));
  const TParamFileRead read = sections.Read(fileName, lines);
  if (!read.Ok) return m_form.Message(read.Error);
  sections.Apply(read);
  // The rules of the boxes and the combo the file may have set.
  if (expert) {
    m_rules->CbBxNFSGeblaeseMFAChange();
  } else {
    m_rules->ChkBxS16Click();
    m_rules->ChkBxS22Click();
  }
}
