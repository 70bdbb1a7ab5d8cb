/*
 * Keeps the dependent time rows of a flame-unit form in step with its selection groups. A changed
 * selection reaches SelectionChanged, which picks a rule by group and window variant; the rule
 * looks up one row of the times table by the safety-time item and writes its times into the form
 * as text. The step after a read has to show device values again where that rule overwrote them,
 * and the step before a write runs the rule once more. The hooks share one rules object, whose
 * depth counter stops a rule from starting itself again. Process evaluation and calibration do not
 * use the table.
 */
#include "devices/eeprom/compact/flameunitrules.h"

#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "core/formatfixed.h"
#include "core/prompt.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/syncreader.h"

namespace {

const QString SafetyTime = QStringLiteral("RGrpSZA");
const QString SafetyInOperation = QStringLiteral("RGrpSZB");
const QString ReactionOption = QStringLiteral("RGrpOptVerlRZ");
const QString RestartOption = QStringLiteral("RGrpOptRestart");
const QString SafetyEdit = QStringLiteral("EdtSZA");
const QString Ignition = QStringLiteral("EGrpPRestFS/0");
const QString Reaction = QStringLiteral("EGrpPRestFS/1");
const QString Wait = QStringLiteral("EGrpPRestFS/2");
const QString Offset = QStringLiteral("EGrpFlParas/1");
const QString TestValue = QStringLiteral("EGrpFlParas/2");
const QString FaultCode = QStringLiteral("CbBxFCode");
const QString Status = QStringLiteral("cbBxStatus");
const QString ProgramStep = QStringLiteral("EdtS5Step");
constexpr int StatusFault = 5;  // "Störung"

struct TTimesTable {
  QList<TFlameUnitTimes> Rows;  // items 0..3
  TFlameUnitTimes None;
  // Stays at 1.0 when the data has no "reactionoff" line.
  double ReactionOff = 1.0;
};

// The table, read once from its resource.
const TTimesTable& Table() {
  static const TTimesTable table = [] {
    TTimesTable t;
    const QRegularExpression blanks(QStringLiteral("\\s+"));
    // A line with another keyword or another number of fields is skipped silently, so a mistyped
    // row leaves the table one row short.
    for (const QByteArray& raw : EepromDataFile(QStringLiteral("compact/flameunit-times.txt")).split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
      const QStringList f = line.split(blanks);
      if (f.at(0) == QLatin1String("reactionoff") && f.size() == 2) {
        t.ReactionOff = f.at(1).toDouble();
      } else if (f.at(0) == QLatin1String("safety") && f.size() == 7) {
        TFlameUnitTimes row{f.at(2) == QLatin1String("-") ? QString() : f.at(2), f.at(3).toDouble(), f.at(4).toDouble(),
                            f.at(5).toDouble(), f.at(6).toDouble()};
        // Rows are appended in file order and the item number in field 1 is not evaluated, so the
        // file must list items 0, 1, 2, 3 in that sequence.
        if (f.at(1) == QLatin1String("none"))
          t.None = row;
        else
          t.Rows << row;
      }
    }
    return t;
  }();
  return table;
}

// -1 for a missing control acts like "nothing selected": TimesFor then gives the None row, and the
// tests for item 1 count the option as off.
int IndexOf(const TEepromForm& form, const QString& name) {
  const TFormControl* c = form.Control(name);
  return c ? c->Index : -1;
}

}  // namespace

TFlameUnitTimes TFlameUnitRules::TimesFor(int item) {
  const TTimesTable& t = Table();
  return item >= 0 && item < t.Rows.size() ? t.Rows.at(item) : t.None;
}

double TFlameUnitRules::ReactionOff() { return Table().ReactionOff; }

QString TFlameUnitRules::TimeText(double seconds) { return FormatFixed(seconds, 4, 1); }

// Compares the rounded value, so 49.7 counts as 50 and gives item 2.
int TFlameUnitRules::SafetyItemOf(double epSza) {
  switch (int(std::lround(epSza))) {
    case 30: return 1;
    case 50: return 2;
    case 100: return 3;
    default: return 0;
  }
}

void TFlameUnitRules::SelectionChanged(TEepromForm& form, const QString& control) {
  // A rule's own changes of a group do not start the rules again.
  if (m_depth > 0) return;
  ++m_depth;
  // The same option takes a different path per variant: on UKN the reaction option only changes a
  // text, while on UKP it must also switch the row's enabled state first.
  if (control == SafetyTime || control == (m_ukp ? RestartOption : ReactionOption))
    RGrpSZAClick(form);
  else if (m_ukp && (control == ReactionOption || control == SafetyInOperation))
    RGrpOptVerlRZClick(form);
  --m_depth;
}

void TFlameUnitRules::RGrpSZAClick(TEepromForm& form) {
  const TFlameUnitTimes t = TimesFor(IndexOf(form, SafetyTime));
  form.SetText(Ignition, TimeText(t.Ignition));
  SetExtendedReactionTime(form, t.Reaction);
  if (m_ukp) SetExtendedWaitTime(form, t.WaitStop, t.WaitRestart);
}

void TFlameUnitRules::RGrpOptVerlRZClick(TEepromForm& form) {
  reactionRowFollowsOption(form);
  RGrpSZAClick(form);
}

void TFlameUnitRules::Settle(TEepromForm& form) {
  if (m_ukp) reactionRowFollowsOption(form);
}

void TFlameUnitRules::reactionRowFollowsOption(TEepromForm& form) {
  if (TFormControl* row = form.Control(Reaction)) {
    // Enabling leaves the row's text alone, so a value just read or loaded survives; only
    // disabling replaces it.
    row->Enabled = IndexOf(form, ReactionOption) == 1;
    if (!row->Enabled) form.SetText(Reaction, TimeText(ReactionOff()));
  }
}

void TFlameUnitRules::SetExtendedReactionTime(TEepromForm& form, double seconds) {
  form.SetText(Reaction, TimeText(IndexOf(form, ReactionOption) == 1 ? seconds : ReactionOff()));
}

void TFlameUnitRules::SetExtendedWaitTime(TEepromForm& form, double withoutRestart, double withRestart) {
  form.SetText(Wait, TimeText(IndexOf(form, RestartOption) == 1 ? withRestart : withoutRestart));
}

bool TFlameUnitRules::PrepareWrite(TEepromForm& form, const std::function<bool(const QString&)>& ask,
                                   const QString& question) {
  int item = IndexOf(form, SafetyTime);
  // Covers both no selection and an item beyond the table, so that the safety time written matches
  // a selection the user can see.
  if (item < 0 || item >= Table().Rows.size()) {
    item = 0;
    form.SetIndex(SafetyTime, 0, TChangeSource::User);
  }
  form.SetText(SafetyEdit, TimesFor(item).Sza);
  // The rule is called directly here, not through SelectionChanged, so the depth is raised by hand
  // to keep group changes inside it from starting it again. Ignition and reaction time are thereby
  // set from the table before a write, over anything typed into those rows.
  ++m_depth;
  RGrpSZAClick(form);
  --m_depth;
  // UKP's wait row was already set by the rule above. On UKN a "No", or an empty ask, leaves the
  // wait row as it stands, and the write still goes on: the result is true on every path.
  if (!m_ukp && ask && ask(question)) {
    const TFlameUnitTimes t = TimesFor(item);
    SetExtendedWaitTime(form, t.WaitStop, t.WaitRestart);
  }
  return true;
}

void TFlameUnitRules::EvaluateProcess(TEepromForm& form) {
  int item = StatusFault;
  // Item 0 and -1 both mean that no fault is shown. Then a step text of "3" selects item 3, and a
  // text that is no number selects -1.
  if (IndexOf(form, FaultCode) <= 0) {
    const TFormControl* step = form.Control(ProgramStep);
    bool ok = false;
    const double v = step ? step->Text.trimmed().toDouble(&ok) : 0;
    item = ok ? int(std::lround(v)) : -1;
  }
  form.SetIndex(Status, item, TChangeSource::Read);
}

void TFlameUnitRules::afterRead(TCompactWindowCore& core) {
  const TEepromImage& image = core.Images().DeviceImage;
  const QString list = core.Description().ParamLists.value(0);
  for (const TBoundRow& b : core.Bindings().Bound()) {
    if (b.Row.List != list || b.Row.Symbol.compare(QLatin1String("EpSZA"), Qt::CaseInsensitive) != 0) continue;
    // Scales the raw byte with the row's own factor and offset: byte 50 with factor 1 and offset 0
    // gives 50, hence item 2. A byte absent from the image counts as 0.
    const double v = image.At(b.Index).value_or(0) * b.Row.Factor + b.Row.Offset;
    core.Form().SetIndex(SafetyTime, SafetyItemOf(v), TChangeSource::Read);
    break;
  }
  // The rule overwrote the ignition and reaction times: items 1 and 4 of the
  // read (where the firmware keeps them) are shown again.
  if (const auto range = core.Bindings().SpanRange(core.Description().ParamRange, core.Symbols()))
    for (int item : {1, 4}) core.Bindings().ShowAnswered(range->first + item, image, core.Form(), TChangeSource::Read, {list});
}

void TFlameUnitRules::calibrate(TCompactWindowCore& core) {
  ShowMessage(core.Text(QStringLiteral("strcCalibrate")));
  // The window can be closed while the message stands; nothing of the core may be used for reading
  // after that.
  if (core.Closed()) return;
  TSyncReader reader([&core] { return core.Closed(); });
  QStringList values;
  for (const char* symbol : {"Z_Ion", "Ion_Tst_0"}) {
    const std::optional<int> addr = core.Symbols().RamAddress(QString::fromLatin1(symbol));
    const std::optional<quint8> v = addr ? reader.Read('D', quint16(*addr)) : std::nullopt;
    // The window may have closed while the read pumped messages.
    if (core.Closed()) return;
    // Also reached when the symbol has no RAM address. Both values are collected before either row
    // is touched, so a failure on the second leaves the form unchanged too.
    if (!v) {
      ShowError(core.Text(QStringLiteral("failure")));
      return;
    }
    values << QString::number(*v);
  }
  // The order follows the symbol list above: Z_Ion goes to the offset row, Ion_Tst_0 to the test
  // row. Both must be in the form before the write is started.
  core.Form().SetText(Offset, values.at(0));
  core.Form().SetText(TestValue, values.at(1));
  core.WriteParameters();
}

TCompactHooks TFlameUnitRules::Hooks(bool ukp) {
  // The lambdas own the rules together, so the depth counter lives as long as the hooks and each
  // call of Hooks has its own.
  auto rules = std::make_shared<TFlameUnitRules>(ukp);
  TCompactHooks h;
  // The change source is dropped on purpose of the signature only: a selection set by a read runs
  // the rule like a user's click, which is why afterRead shows two rows again.
  h.SelectionChanged = [rules](TCompactWindowCore& core, const QString& control, TChangeSource) {
    rules->SelectionChanged(core.Form(), control);
  };
  h.PrepareWrite = [rules](TCompactWindowCore& core) {
    return rules->PrepareWrite(core.Form(), [](const QString& q) { return AskYesNo(q); },
                               core.Text(QStringLiteral("strcAutoReaction")));
  };
  h.Settle = [rules](TCompactWindowCore& core) { rules->Settle(core.Form()); };
  h.AfterRead = [rules](TCompactWindowCore& core) { rules->afterRead(core); };
  h.PollEvaluated = [](TCompactWindowCore& core, const QString&) { EvaluateProcess(core.Form()); };
  h.ButtonClicked = [rules](TCompactWindowCore& core, const QString& button) {
    if (button == QLatin1String("BtnCalib")) rules->calibrate(core);
  };
  return h;
}
