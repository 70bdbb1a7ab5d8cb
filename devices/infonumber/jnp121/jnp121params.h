#pragma once
// The JNP 121's expert and safety parameter pages: their lists (from
// lists_jnp121.txt, for the window's firmware generation), their reads and
// writes on the window's expert and safety jobs (jnp121family.h: levels,
// buttons, delays, the safety block) and the protected write sequence, and
// the rules (TJnpParamRules) bound to the controls. The window only forwards.
//
// Read: the window's read button starts the job; the page's controls are
// emptied as it starts (the telegrams follow after the window's start delay,
// two numbers each, expert 50 ms, safety 10 ms apart). The expert read
// ends with the E14 rule, the safety read with the variant from S0 and the
// variant rules; each then reads the other page once.
//
// Write: the page's cross-checks, the controls into the list, the limits in
// list order (focus, or "Disabled parameter out of limits!"), the question
// when nothing changed (No sends nothing, Yes writes every number as read);
// then the write sequence: expert numbers one a telegram 150 ms apart at
// level 10 outside programming mode, safety numbers two a telegram at level
// 20, sealed as block 3 with its check value in 3153.
//  - An edit whose text is as the read left it keeps the raw value read: a
//    row shown with fewer decimals than its factor has is never rewritten
//    rounded unless the user edits it.
//  - A combo left without a selection (the device's value has no item) is
//    left out: the device keeps its value, and the read names it in a
//    notice. The S23 copy is never written.
//
// Files: the expert *.EPK and the safety *.EPB are sectioned files
// (sectionfile.h) of sections_jnp121.txt; a load sets the enabled controls
// only (S0 too, by its own row, though the variant combo keeps its item) and
// then runs the E14, S16 and S22 rules; nothing goes to the device until a
// write.

#include <QHash>
#include <QObject>
#include <memory>

#include "core/viewlistccom.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/jnp121/jnp121family.h"
#include "devices/infonumber/jnp121/jnp121paramrules.h"

class TfrmJNP121;

namespace jnp121 {
// The expert list's copy of S23, read for the E3 rule and never written.
inline constexpr qint32 S23Copy = 4158;
}  // namespace jnp121

class TJnpParamPages : public QObject {
  Q_OBJECT
 public:
  explicit TJnpParamPages(TfrmJNP121& form);
  ~TJnpParamPages() override;

  // The pages' files: the expert *.EPK and the safety *.EPB, in the order of sections_jnp121.txt.
  void BtnParaSaveClick() { saveFile(ExpertFile); }
  void BtnParaLoadClick() { loadFile(ExpertFile); }
  void BtnFSSaveClick() { saveFile(SafetyFile); }
  void BtnFSLoadClick() { loadFile(SafetyFile); }
  static constexpr const char* ExpertFile = "EPK";
  static constexpr const char* SafetyFile = "EPB";

  // The write buttons are the window's (WriteClick); the page's cross-checks run first.
  void BtnParaWriteClick();
  void BtnFSWriteClick();

  TViewListCCom& Expert() { return m_expert; }
  TViewListCCom& Safety() { return m_safety; }
  TJnpParamRules& Rules() { return *m_rules; }
  IParamForm& Form() { return *m_controls; }

 private:
  bool isPage(int job) const { return job == jnp121::ExpertJob || job == jnp121::SafetyJob; }
  // The list the core reads and writes for the job (a test may hold its own there).
  TViewListCCom& listOf(int job);
  // The page's read, started by its button through the window or by the other page's read.
  void read(int job);
  void readStarted(int job);
  // The expert read's combos left without an item for the device's value, named in one notice.
  void noticeUnlisted();
  void saveFile(const char* file);
  void loadFile(const char* file);
  // The page's cross-checks (a message and the focus at the first that fails).
  bool crossChecks(int job);
  void clear(int job);
  void readComplete(int job);
  // The edits' texts and raw values as the read left them.
  void remember(int job);
  void keepUntouched(int job, TViewListCCom& list);
  bool leaveOut(int job);

  TfrmJNP121& m_form;
  TViewListCCom m_expert, m_safety;
  std::unique_ptr<TParamControls> m_controls;
  std::unique_ptr<TJnpParamRules> m_rules;
  QHash<int, QHash<int, std::pair<QString, qint32>>> m_shown;  // job -> item index -> text, raw
};
