#pragma once
// The parameter rules of the VTK 570 and HLD 500 windows: defaults for the
// disabled controls, the standard set, the plausibility check and the change
// handlers. Each model has its own rule object; both work only through
// IParamForm and the prompt service, so a test drives them on a bare control
// set with scripted answers.
//
// The plausibility check is a table of rows run in order. A question row
// whose condition holds asks its three lines (BuildCorrectionPrompt); Yes
// applies the correction, No makes the result false and the check goes on. A
// missing-value row stops the check at once when its edit row is empty, "--",
// "??" or no number (message, focus). A message row stops it with its
// message when its condition holds. A check row runs a composite check
// (the terminal functions) whose false makes the result false.
//
// Change handlers run on the user's choice in a combo (the window binds them
// to the combo's activation), at the end of a parameter read, after the
// standard set and after the variant caption is rebuilt. A radio group's
// handler runs on the user's click on one of its buttons. A rule that sets a
// combo never runs that combo's handler; only the handlers named by a rule
// run others.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/paramform.h"

struct TPlausibilityRow {
  enum TKind { Question, MissingStop, MessageStop, Check };
  QString Id;  // the rule's number ("1" .. "43", "38a")
  TKind Kind = Question;
  std::function<bool(const IParamForm&)> Condition;
  std::function<QString(const IParamForm&)> Line1, Line2, Line3;
  std::function<void(IParamForm&)> Correction;
  // MissingStop: the row looked at and the message; MessageStop: the focus and the message.
  QString Control;
  int Row = -1;
  QString Message;
  // Check: false when a question of it was answered No.
  std::function<bool(IParamForm&)> Run;
};

// Runs the rows in order; false for a stop or a refused correction.
bool RunPlausibility(const QList<TPlausibilityRow>& rows, IParamForm& form);

class TParamRules {
 public:
  // An input of the terminal functions: its name, its combo and the item of a terminal combo that ANDs with it.
  struct TTerminalInput {
    const char* Name;
    const QString* Combo;
    int Item;
  };

  explicit TParamRules(IParamForm& form) : m_form(form) {}
  virtual ~TParamRules() = default;

  virtual TInfoModel Model() const = 0;
  // The check's rows, in order.
  virtual QList<TPlausibilityRow> PlausibilityRows() const = 0;
  virtual void FillMissingParameters() = 0;
  virtual void LoadStandardParameters() = 0;
  // "Standard Parameter": the standard set, then the handlers the window runs after it.
  virtual void BtnDefaultParasClick() = 0;
  // The handlers run at the end of a parameter read, in their order.
  virtual void ReadEndHandlers() = 0;
  // The handlers run after every variant caption (the caption's rules may have preset their combos).
  virtual void VariantBuilt() {}
  // Before every parameter write, whether validated or not, ahead of the carriers and the limits.
  virtual void BeforeWrite() {}
  // The parameter list's values (value(number)) as read, before the controls show them.
  virtual void ValuesRead(const std::function<double(int)>& /*value*/) {}
  // The combos whose change handler exists; Changed runs that handler.
  virtual QStringList HandledCombos() const = 0;
  virtual void Changed(const QString& combo) = 0;
  // One tick of the process time-out while parameter sub-page subPage is shown.
  virtual void Tick(int subPage) = 0;
  // The sub-pages on which the tick runs.
  virtual bool TickPage(int subPage) const = 0;

  bool CheckParameterPlausibility() { return RunPlausibility(PlausibilityRows(), m_form); }
  // "Parameterprüfung": the check, and "Parameter ok!" / "Parameters ok!" when it passes.
  bool BtnValidateParasClick();

  IParamForm& Form() { return m_form; }

  // P38 against P15, P35 and P40 (the same rule in both models).
  void CheckP38Setting();

  // The change handlers that are the same in both models.
  void CbbxP12Change() { TerminalChecksOnAll(QStringLiteral("P12")); }
  void CbbxP13Change() { TerminalChecksOnAll(QStringLiteral("P13")); }
  void CbbxP38Change() { CheckP38Setting(); }
  void CbbxP72Change() { TerminalChecks(QStringLiteral("CbbxP72"), QStringLiteral("P72")); }
  void CbbxP73Change() { TerminalChecks(QStringLiteral("CbbxP73"), QStringLiteral("P73")); }

 protected:
  // The model's inputs (P10, P12, P13, P15, P35).
  virtual std::span<const TTerminalInput> TerminalInputs() const = 0;
  // How many items the ANDing item lies higher in the terminal combo named `name`; 0 unless the model moves it.
  virtual int TerminalItemShift(const QString& /*name*/) const { return 0; }

  // A notice (OK only) of lines joined by CR LF.
  static void Notice(const QStringList& lines);
  // The five terminal-function checks of one combo box, in the order P10, P12, P13, P15, P35.
  bool TerminalChecks(const QString& combo, const QString& name);
  // The terminal-function check of one input on the terminal combo `combo` named `name` ("P69" .. "P73"):
  // with the input at item 0 and the combo on the item that ANDs with it, asks to set the combo to 0.
  // False when that question was answered No.
  bool CheckTerminalFunction(const QString& input, const QString& combo, const QString& name);
  // The check of input on each terminal combo P69 .. P73; a No only leaves that combo as it is.
  void TerminalChecksOnAll(const QString& input);
  // "F1"/"F2" variant with a capacity control P40 the variant does not have: P40 corrected with a notice.
  void CorrectP40ForVariant();
  // P32 at 2 without a capacity control (variant "F0" or P40 = 0): P32 set to 1 with a notice.
  void CorrectP32ForCapacity();

  IParamForm& m_form;
};

// The model's rules on form.
// The model's rules over form, from its family entry.
std::unique_ptr<TParamRules> MakeParamRules(TInfoModel model, IParamForm& form);
