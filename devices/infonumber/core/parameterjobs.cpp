/*
 * Moves parameter values between the device list, the page's controls and the hidden carriers that
 * the list binds in place of some combos. After a read, carrier values become combo items, and a
 * value without a matching item is remembered in m_kept together with the index then shown. Before
 * a write the way is reversed: combos fill the carriers, missing entries and limits are checked,
 * and the change marks in the list decide what goes out. m_kept links the two directions, so
 * ReadComplete has to run before PrepareWrite for a kept device value to survive. The carrier
 * table and the control lists come from data files chosen by model.
 */
#include "devices/infonumber/core/parameterjobs.h"

#include "devices/infonumber/core/infofamily.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QWidget>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/viewlistccom.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/paramform.h"
#include "devices/infonumber/core/paramrowtexts.h"
#include "devices/infonumber/core/paramrules.h"

namespace {

// errors may be null, and a failed read is then not reported here; TCarrierTable::Load recognises
// it by the empty content.
QString ReadResource(const QString& name, QStringList* errors) {
  QString content, error;
  if (!ReadInfoData(name, &content, &error) && errors) errors->append(error);
  return content;
}

// For "none" *ok is left untouched, so a caller must set it to true beforehand; otherwise toInt
// sets it.
std::optional<int> OptionalNumber(const QString& text, bool* ok) {
  if (text == QLatin1String("none")) return std::nullopt;
  return text.toInt(ok);
}

}  // namespace

// ---- carriers -------------------------------------------------------------------------------------

int TCarrier::ItemOf(int value) const {
  // The first pair with the value wins. With pairs 0:0 1:2, value 1 gives item 2, while value 5
  // gives ReadOther, or -1 (no selection) when that is none.
  for (const auto& [v, item] : Pairs)
    if (v == value) return item;
  return ReadOther.value_or(-1);
}

// Several values may share one item, and the first pair listed is then the one written. With pairs
// 1:0 2:0, item 0 writes 1, so the order of pairs in the data file matters.
std::optional<int> TCarrier::ValueOf(int item) const {
  for (const auto& [v, i] : Pairs)
    if (i == item) return v;
  return WriteOther;
}

// Needed beside ItemOf, whose result can come from ReadOther and so does not tell whether the
// value really has a pair.
bool TCarrier::Known(int value) const {
  for (const auto& pair : Pairs)
    if (pair.first == value) return true;
  return false;
}

// A bad row is reported with file name and line number and skipped, while the good rows around it
// are still appended. The result is false as soon as one row was bad, and the table may then be
// partly filled.
bool TCarrierTable::Parse(const QString& name, const QString& content, TCarrierTable* table, QStringList* errors) {
  bool ok = true;
  for (const TDataLine& line : DataLines(content, true)) {
    const QString where = name + QLatin1Char(':') + QString::number(line.Line);
    const QStringList& f = line.Fields;
    bool good = f.size() == 8;
    TCarrier c;
    if (good) {
      c.Param = f[0];
      c.Id = f[1].toInt(&good);
      c.Shown = f[2];
      c.Carrier = f[3];
      c.Where = where;
      // "-" keeps Row at -1, which means that the carrier is the control itself and not a row of
      // an edit group.
      if (good && f[4] != QLatin1String("-")) c.Row = f[4].toInt(&good);
      for (const QString& pair : f[5].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList vi = pair.split(QLatin1Char(':'));
        // Both flags start from the size test, so a pair without exactly one colon fails the row
        // without its parts being indexed.
        bool a = vi.size() == 2, b = a;
        if (a) c.Pairs.append({vi[0].toInt(&a), vi[1].toInt(&b)});
        good = good && a && b;
      }
      // Both start as true because OptionalNumber does not touch them for "none".
      bool r = true, w = true;
      c.ReadOther = OptionalNumber(f[6], &r);
      c.WriteOther = OptionalNumber(f[7], &w);
      good = good && r && w && !c.Pairs.isEmpty() && !c.Shown.isEmpty() && !c.Carrier.isEmpty();
    }
    if (!good) {
      if (errors) errors->append(where + QStringLiteral(": bad carrier row"));
      ok = false;
      continue;
    }
    table->Rows.append(c);
  }
  return ok;
}

// Rows are cleared first, so a failed load leaves no rows of an earlier one.
bool TCarrierTable::Load(TInfoModel model, QStringList* errors) {
  const QString name = QStringLiteral("carriers_%1.txt").arg(InfoModelKey(model));
  Rows.clear();
  const QString content = ReadResource(name, errors);
  return !content.isEmpty() && Parse(name, content, this, errors);
}

// A combo name matches whatever row is passed, a carrier name only together with its row. The
// pointer leads into Rows and becomes invalid when that list changes.
const TCarrier* TCarrierTable::Find(const QString& control, int row) const {
  for (const TCarrier& c : Rows)
    if (c.Shown == control || (c.Carrier == control && c.Row == row)) return &c;
  return nullptr;
}

// Lines of other forms, or with a field count other than three, are passed over silently. Each
// control listed for the form goes into Clear, and into Enable as well when marked "both", so
// Enable is a subset of Clear.
TParamControlLists ParamControlLists(TInfoModel model) {
  TParamControlLists lists;
  QStringList errors;
  const QString form = InfoModelFormName(model);
  for (const TDataLine& line : DataLines(ReadResource(QStringLiteral("paramcontrols.txt"), &errors))) {
    const QStringList& f = line.Fields;
    if (f.size() != 3 || f[0] != form) continue;
    lists.Clear.append(f[1]);
    if (f[2] == QLatin1String("both")) lists.Enable.append(f[1]);
  }
  for (const QString& e : errors) qWarning("%s", qPrintable(e));
  return lists;
}

// Radio groups count as Combo too, since for both a missing value shows as a negative index and
// not as an empty text.
QList<TParamBinding> ParameterBindings(TInfoModel model, int gen) {
  QStringList errors;  // the window reports them when it builds its lists
  const TInfoListTables& tables = LoadedOnce<TInfoListTables>(model, &errors);
  QList<TParamBinding> bindings;
  for (const TInfoListRow& row : tables.RowsOf(InfoListName(TInfoList::Parameter), gen))
    if (!row.Control.isEmpty())
      bindings.append({row.Control, row.Part, row.DisplayKind == ckComboBox || row.DisplayKind == ckRadioGroup});
  return bindings;
}

// ---- the jobs -------------------------------------------------------------------------------------

ParameterJobs::ParameterJobs(TInfoModel model, IParamForm& form, TParamRules& rules, TViewListCCom& list,
                             QList<TParamBinding> bindings)
    : m_model(model),
      m_style(InfoFamily(model).Parameters),
      m_form(form),
      m_rules(rules),
      m_list(list),
      m_bindings(std::move(bindings)),
      m_carriers(LoadedOnce<TCarrierTable>(model)) {
  m_controls = ParamControlLists(model);
}

void ParameterJobs::ClearParameterControls() {
  for (const QString& c : m_controls.Clear) m_form.ClearControl(c);
}

void ParameterJobs::EnableParameterControls() {
  for (const QString& c : m_controls.Enable) m_form.EnableAll(c, true);
}

// Starts m_kept afresh for this read. The index is read back after SetIndex because the combo may
// lack the item. Example: with pairs 0:0 1:1 and no ReadOther, value 15 gives item -1, is shown
// through ShowUnlisted, and is kept with the index that call returns.
void ParameterJobs::carriersToControls() {
  m_kept.clear();
  for (const TCarrier& c : m_carriers.Rows) {
    const int value = RoundHalfEven(m_list.GetValue(c.Id));
    const int item = c.ItemOf(value);
    m_form.DropUnlisted(c.Shown);
    m_form.SetIndex(c.Shown, item);
    // A value without a pair, or whose item the combo lacks (13 in P70), is the device's own: the combo shows
    // it as an item of its own, and it stays as read while that item is chosen.
    if (!c.Known(value) || m_form.Index(c.Shown) != item)
      m_kept.insert(c.Param, {m_style.KeptShowsReadOther ? m_form.Index(c.Shown) : m_form.ShowUnlisted(c.Shown, value),
                              value});
  }
}

// Walks the table and not m_kept, because a QHash has no dependable order and the notice should
// follow the carrier rows.
QStringList ParameterJobs::KeptValues() const {
  QStringList names;
  for (const TCarrier& c : m_carriers.Rows)
    if (m_kept.contains(c.Param)) names << c.Param + QStringLiteral(" = ") + QString::number(m_kept[c.Param].second);
  return names;
}

// The combos for P69 to P73 feed EdtInput1 to EdtInput5: i = 0 copies P69 into the first, i = 4
// copies P73 into the fifth.
void ParameterJobs::RefreshMirrors() {
  for (int i = 0; i < 5; ++i) {
    const QString combo = QStringLiteral("CbbxP%1").arg(69 + i);
    m_form.SetText(QStringLiteral("EdtInput%1").arg(i + 1), -1, m_form.ItemText(combo));
  }
  if (m_style.SwitchOffFlameMirror)
    m_form.SetText(QStringLiteral("EdtSwitchOffFlame"), -1, m_form.Text(QStringLiteral("EgrpP01"), 0));
}

// The carriers are shown before the read-end handlers run, so the handlers find the combos already
// set. The notice comes last and therefore names what is still without a selection after them.
void ParameterJobs::ReadComplete() {
  m_rules.ValuesRead([this](int number) { return m_list.GetValue(number); });
  // A radio group shows the last item for a value beyond it; a family that leaves values without an item
  // out of the write shows no selection instead.
  if (m_style.SkipUnselected)
    for (int i = 0; i < m_list.Count(); ++i)
      if (const TViewItemCCom* item = m_list[i])
        if (auto* radio = qobject_cast<RadioGroup*>(item->Control.data())) {
          // The test for negative values stands before the cast, since int(-0.5) would be 0 and
          // pass as the first item. In a group of three, 2 stays selected and 3 clears the
          // selection.
          const double v = item->Value;
          if (v == CComNoValue || v < 0 || int(v) >= radio->Count()) radio->SetItemIndex(-1);
        }
  carriersToControls();
  if (m_style.MirrorsBeforeReadEnd) RefreshMirrors();
  m_rules.ReadEndHandlers();
  if (!m_style.MirrorsBeforeReadEnd) RefreshMirrors();
  if (m_style.ReadNamesKept) {
    const QStringList names = KeptValues() + unlistedValues();
    if (!names.isEmpty())
      ParamNotice(paramrow::RuleText(m_model, "KeptValues", m_form.Language()) + QStringLiteral("\r\n") +
                  names.join(QStringLiteral("\r\n")));
  }
}

// Combos and radio groups without a selection are named by the P number at the end of their object
// name, or by the whole name if it has none. Those belonging to a carrier are left to KeptValues,
// so that no parameter appears twice in the notice.
QStringList ParameterJobs::unlistedValues() const {
  static const QRegularExpression name(QStringLiteral("P\\d+$"));
  QStringList out;
  for (int i = 0; i < m_list.Count(); ++i) {
    const TViewItemCCom* item = m_list[i];
    QWidget* w = item ? item->Control : nullptr;
    auto* combo = qobject_cast<QComboBox*>(w);
    auto* radio = qobject_cast<RadioGroup*>(w);
    if (!(combo && combo->currentIndex() < 0) && !(radio && radio->ItemIndex() < 0)) continue;
    if (m_carriers.Find(w->objectName())) continue;
    const QString param = name.match(w->objectName()).captured();
    out << (param.isEmpty() ? w->objectName() : param) + QStringLiteral(" = ") +
               QString::number(RoundHalfEven(m_list.GetValue(item->InfoNr)));
  }
  return out;
}

// A kept value holds as long as the combo shows the index stored at the read. Once this method
// finds another index, the entry is dropped for good, and choosing the old item again later writes
// that item's own value.
void ParameterJobs::ControlsToCarriers() {
  for (const TCarrier& c : m_carriers.Rows) {
    const int item = m_form.Index(c.Shown);
    // A combo left as the read showed it keeps the device's own value in the carrier.
    if (auto kept = m_kept.constFind(c.Param); kept != m_kept.constEnd()) {
      if (kept->first == item) {
        // A handler may have shown the item's text in a visible carrier.
        if (m_style.KeptShowsReadOther) m_form.SetText(c.Carrier, c.Row, QString::number(kept->second));
        continue;
      }
      m_kept.remove(c.Param);
    }
    // Without a value for the item, the carrier's text stays as it is, and MissingControl then
    // checks the carrier itself.
    if (const std::optional<int> value = c.ValueOf(item)) m_form.SetText(c.Carrier, c.Row, QString::number(*value));
  }
}

// Expects ControlsToCarriers to have run, so that m_kept has no entries for changed combos. *row
// is set only when a control is returned.
QString ParameterJobs::MissingControl(int* row) const {
  for (const TParamBinding& b : m_bindings) {
    QString control = b.Control;
    int r = b.Row;
    bool combo = b.Combo;
    if (const TCarrier* c = m_carriers.Find(b.Control, b.Row)) {
      // The value of a carrier comes from its combo, unless the device's own value is kept; a
      // combo without a value to write leaves the carrier to be checked itself.
      if (m_kept.contains(c->Param) && m_kept[c->Param].first == m_form.Index(c->Shown)) continue;
      if (c->ValueOf(m_form.Index(c->Shown))) {
        control = c->Shown;
        r = -1;
        combo = true;
      }
    }
    // Disabled entries are not asked for; a row of a group counts as enabled only if both the row
    // and the group are.
    if (!m_form.Enabled(control, r < 0 ? -1 : r) || (r >= 0 && !m_form.Enabled(control))) continue;
    // A family that leaves such entries out of the write does not ask for them.
    if (combo && m_style.SkipUnselected) continue;
    const bool missing = combo ? m_form.Index(control) < 0 : m_form.Missing(control, r);
    if (missing) {
      if (row) *row = r;
      return control;
    }
  }
  return QString();
}

// Stops at the first entry outside its limits. Focus can go only to an enabled control that is not
// hidden; for others a warning is shown instead.
bool ParameterJobs::checkLimits() {
  for (int i = 0; i < m_list.Count(); ++i) {
    TViewItemCCom* item = m_list[i];
    if (!item || item->CheckLimits()) continue;
    QWidget* w = item->Control;
    // isHidden() is also true for a widget that was never shown, so it counts here only after an
    // explicit show or hide.
    const bool hidden = w && w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
    if (w && w->isEnabled() && !hidden)
      w->setFocus();
    else
      ShowWarning(LangText(QStringLiteral("strcDisabledParameterOutOfLimits"),
                           QStringLiteral("Disabled parameter out of limits!")));
    return false;
  }
  return true;
}

void ParameterJobs::leaveOutUnselected() {
  // An enabled radio group or combo without a selection has no value: its entry is left out (also after
  // Yes), and the device keeps its own.
  if (!m_style.SkipUnselected) return;
  for (int i = 0; i < m_list.Count(); ++i) {
    const TViewItemCCom* item = m_list[i];
    QWidget* w = item ? item->Control : nullptr;
    auto* combo = qobject_cast<QComboBox*>(w);
    auto* radio = qobject_cast<RadioGroup*>(w);
    if ((combo && combo->currentIndex() < 0) || (radio && radio->ItemIndex() < 0)) m_list.SetChanged(item->InfoNr, false);
  }
}

// The order matters: the rules may still change controls, so they run before the carriers are
// filled, and the carriers must be filled before ReadControls takes them into the list. A false
// result means that nothing is to be sent.
bool ParameterJobs::PrepareWrite(bool validate) {
  if (validate) {
    m_rules.FillMissingParameters();
    if (!m_rules.CheckParameterPlausibility()) return false;
  }
  m_rules.BeforeWrite();
  ControlsToCarriers();
  // A control without a value would be written as the no-value: nothing goes out.
  int row = -1;
  const QString missing = MissingControl(&row);
  if (!missing.isEmpty()) {
    ShowMessage(paramrow::RuleText(m_model, "ParamMissing"));
    m_form.Focus(missing, row);
    return false;
  }
  m_list.ReadControls();
  if (!checkLimits()) return false;
  leaveOutUnselected();
  if (!m_list.HasChanges()) {
    if (!AskYesNo(LangText(QStringLiteral("strcDatenAendern"), QStringLiteral("No data changed. Transfer all data?"))))
      return false;
    m_list.MarkAllChanged();
    // MarkAllChanged has marked the entries without a selection again, so they are taken out a
    // second time.
    leaveOutUnselected();
  }
  // Done last so that a Yes to transferring all data cannot bring these numbers back. If no other
  // mark is left, the result is false.
  for (qint32 id : m_style.NeverWritten) m_list.SetChanged(id, false);
  return m_list.HasChanges();
}
