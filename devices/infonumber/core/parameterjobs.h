#pragma once
// The parameter page's work, one class for both models; the window only
// forwards its buttons and the core's read and write hooks.
//
// Read: the window enables and clears the parameter controls, rebuilds the
// variant and starts the core's gated list read; when the list is complete,
// ReadComplete shows the carriers' values in their combos, refreshes the
// burner page's mirrors and runs the model's end-of-read handlers.
//
// Write (PrepareWrite): the model's defaults and plausibility check when
// validation is on; the carriers from their combos; a refusal of any enabled
// parameter control without a value; the controls into the list; the limits
// in list order; the question when nothing changed; on the HLD 500 the
// thermocouple maxima are never written. The window then hands the job to
// the protected write sequence (block 3, cell 3153, copy service).
//
// Carriers (data/carriers_*.txt): a parameter shown in a combo whose list
// item is bound to a hidden edit or an edit-group row. A device value without
// an item is not turned into one: the carrier keeps the value read until the
// combo is changed (by the user, a rule, a default or a file), and the read
// names such parameters in one notice.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "devices/infonumber/core/infodata.h"

// How a family's parameter page reads, mirrors and writes (the defaults: none
// of the special rules).
struct TInfoParamStyle {
  // The burner page's switch-off flame box mirrors P01.
  bool SwitchOffFlameMirror = false;
  // A read's end refreshes the mirrors before the rules' read-end handlers (else after them).
  bool MirrorsBeforeReadEnd = false;
  // Numbers a parameter write never sends: they are shown, not set.
  QList<qint32> NeverWritten;
  // A new variant caption runs the rules' read-end handlers again.
  bool VariantRunsReadEndHandlers = false;
  // A parameter read shows P01's group.
  bool ReadShowsP01 = false;
  // With validation on, a HW write first fills missing parameters and checks their plausibility.
  bool HWWriteChecksParameters = false;
  // A carrier's device value without a pair shows the carrier's read-other item (not an item of its own);
  // the value stays kept, and goes back into the carrier at a write, while that item is chosen.
  bool KeptShowsReadOther = false;
  // An enabled radio group or combo without a selection is left out of a parameter write (the device keeps
  // its value) rather than refused.
  bool SkipUnselected = false;
  // A read names the values its carriers keep and the radio groups and combos it left without a selection in
  // one notice (text "KeptValues" of the window's table).
  bool ReadNamesKept = false;
};

class IParamForm;
class TParamRules;
class TViewListCCom;

struct TCarrier {
  QString Param;    // "P19"
  qint32 Id = 0;
  QString Shown;    // the combo
  QString Carrier;  // the edit or edit group
  int Row = -1;
  QList<std::pair<int, int>> Pairs;  // value, item
  std::optional<int> ReadOther;      // item for a value without a pair; none: no selection
  std::optional<int> WriteOther;     // value for an item without a pair; none: the carrier is left
  QString Where;

  // The item a value shows (-1: none).
  int ItemOf(int value) const;
  // The value an item writes; nothing when the carrier is left as it is.
  std::optional<int> ValueOf(int item) const;
  bool Known(int value) const;
};

class TCarrierTable {
 public:
  bool Load(TInfoModel model, QStringList* errors);
  static bool Parse(const QString& name, const QString& content, TCarrierTable* table, QStringList* errors);
  // The carrier a control belongs to: its combo, or its carrier (with the row).
  const TCarrier* Find(const QString& control, int row = -1) const;
  QList<TCarrier> Rows;
};

// The parameter controls a read clears and enables again (data/paramcontrols.txt).
struct TParamControlLists {
  QStringList Clear;
  QStringList Enable;
};
TParamControlLists ParamControlLists(TInfoModel model);

// A control the parameter list binds: its name, its edit-group row (-1: the
// control itself) and whether it is a combo.
struct TParamBinding {
  QString Control;
  int Row = -1;
  bool Combo = false;
};

// The controls of the model's parameter list for a generation, in list order.
QList<TParamBinding> ParameterBindings(TInfoModel model, int gen);

class ParameterJobs {
 public:
  ParameterJobs(TInfoModel model, IParamForm& form, TParamRules& rules, TViewListCCom& list,
                QList<TParamBinding> bindings);

  // ---- read ----
  void ClearParameterControls();
  void EnableParameterControls();
  // The controls EnableParameterControls enables.
  const QStringList& EnabledByRead() const { return m_controls.Enable; }
  // The end of a read: carriers, mirrors, thermocouple maxima and handlers in the model's order.
  void ReadComplete();
  // The parameters whose device value has no item (names and values, "P19 = 15").
  QStringList KeptValues() const;

  // ---- write ----
  // Steps up to the hand-over; true when the write may go on (the list then
  // holds the change marks).
  bool PrepareWrite(bool validate);
  // The carriers from their combos (a combo left as read keeps its carrier).
  void ControlsToCarriers();
  // The first enabled parameter control without a value; empty when none.
  QString MissingControl(int* row = nullptr) const;

  // ---- mirrors ----
  void RefreshMirrors();

  const TCarrierTable& Carriers() const { return m_carriers; }

  // The HLD 500's thermocouple maxima (never written from this page).
  static constexpr qint32 TcMaxIds[3] = {3875, 3876, 3877};

 private:
  void carriersToControls();
  bool checkLimits();
  void leaveOutUnselected();
  // The radio groups and combos the read left without a selection, "P33 = 9".
  QStringList unlistedValues() const;

  TInfoModel m_model;
  const TInfoParamStyle& m_style;
  IParamForm& m_form;
  TParamRules& m_rules;
  TViewListCCom& m_list;
  QList<TParamBinding> m_bindings;
  const TCarrierTable& m_carriers;
  TParamControlLists m_controls;
  // Carriers whose device value has no item: the item shown at the read, and the value.
  QHash<QString, std::pair<int, int>> m_kept;
};
