/*
 * Writes a window's controls as labelled lines and reads such lines back, both driven by the one
 * section list the constructor fetches. Writer and reader walk the rows in the same order and ask
 * the same shown() test, so the rows shown while loading must be those shown while saving. Read()
 * only collects values and Apply() puts them into the controls. In each method the widget's type,
 * found by casting, decides how a row is treated. Ready() reports whether description and window
 * fit together; the other methods do not repeat its control check.
 */
#include "devices/infonumber/core/sectionfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <algorithm>

#include "core/itemtexts.h"
#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/paramlines_editgroup.h"
#include "core/widgets/binding.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/infolang.h"

namespace {

// Must match what the line helpers write between label and value, or Read() refuses the window's
// own files.
const QString kSectionSep = QStringLiteral(" = ");

// Shown on its page: neither it nor a box around it is hidden (the page itself may be a tab not in front).
bool ShownOnItsPage(const QWidget* w) {
  // The page test has to come before the hidden test: QStackedWidget hides each page that is not
  // in front, so asking the page itself would drop the rows of every background tab. For the same
  // reason isVisible() would not do.
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<const QStackedWidget*>(w->parentWidget())) return true;
    if (w->isHidden()) return false;
  }
  return true;
}

// The value of a row line as its edit takes it: cut at the first blank (the padding and the unit follow).
QString RowValueOf(const QString& line) { return LineValue(line).section(QLatin1Char(' '), 0, 0); }

}  // namespace

// Mismatches are collected rather than stopping the construction. An empty header means the file
// name is unknown, because the parser accepts no empty header.
TSectionFile::TSectionFile(TParamFileWindow window, QString file) : m_window(std::move(window)), m_file(std::move(file)) {
  const TSectionDescriptions& description = LoadedOnce<TSectionDescriptions>(m_window.Model, &m_errors);
  m_header = description.Header(m_file);
  m_sections = description.SectionsOf(m_file);
  if (m_header.isEmpty()) m_errors << QStringLiteral("%1: no file %2").arg(TSectionDescriptions::FileName(m_window.Model), m_file);
  for (const TSection& s : m_sections)
    for (const TSectionRow& r : s.Rows)
      if (!m_window.Find(r.Control))
        m_errors << QStringLiteral("%1:%2: no control %3")
                        .arg(TSectionDescriptions::FileName(m_window.Model))
                        .arg(r.SourceLine)
                        .arg(r.Control);
}

bool TSectionFile::Ready(QStringList* errors) const {
  if (errors) *errors << m_errors;
  return m_errors.isEmpty();
}

// Group rows, check-group boxes and check boxes bring their own text; the row's Label control is
// used only for the other kinds, such as combos. A missing box or label gives an empty text.
QString TSectionFile::label(const TSectionRow& row) const {
  QWidget* w = m_window.Find(row.Control);
  if (auto* group = qobject_cast<TEditGroup*>(w)) return group->GetLabelText(row.Row);
  if (auto* boxes = qobject_cast<TCheckGroup*>(w)) return boxes->GetBox(row.Row) ? boxes->GetBox(row.Row)->text() : QString();
  if (auto* box = qobject_cast<QCheckBox*>(w)) return box->text();
  auto* caption = qobject_cast<QLabel*>(m_window.Find(row.Label));
  return caption ? caption->text() : QString();
}

bool TSectionFile::shown(const TSectionRow& row) const {
  QWidget* w = m_window.Find(row.Control);
  if (auto* group = qobject_cast<TEditGroup*>(w)) return group->IsRowVisible(row.Row) && ShownOnItsPage(group);
  if (auto* boxes = qobject_cast<TCheckGroup*>(w))
    return boxes->GetBox(row.Row) && !boxes->GetBox(row.Row)->isHidden() && ShownOnItsPage(boxes);
  return ShownOnItsPage(w);
}

// Rows count even while hidden, so the column does not move when a row is shown or hidden. A
// longest label of 24 characters gives 25; no rows give 1.
int TSectionFile::ColumnWidth() const {
  int longest = 0;
  for (const TSection& s : m_sections)
    for (const TSectionRow& r : s.Rows)
      if (!r.NoWidth) longest = std::max(longest, int(label(r).length()));
  return longest + 1;
}

QString TSectionFile::rowLine(const TSectionRow& row, int width) const {
  QWidget* w = m_window.Find(row.Control);
  if (auto* group = qobject_cast<TEditGroup*>(w)) return EditGroupRowToLine(group, row.Row, width);
  if (auto* boxes = qobject_cast<TCheckGroup*>(w))
    return LabelValueLine(label(row), width, boxes->IsChecked(row.Row) ? QStringLiteral("1") : QStringLiteral("0"));
  if (auto* box = qobject_cast<QCheckBox*>(w)) return CheckBoxToLine(box, width);
  // A combo without a selection stands for a device value it has no item for: nothing is written for it.
  if (auto* combo = qobject_cast<QComboBox*>(w)) return LabelValueLine(label(row), width, combo->currentText());
  return LabelValueLine(label(row), width, QString());
}

// A section's caption is written even if none of its rows is shown, and the second line is always
// empty. Read() depends on both: it starts at index 2 and steps over one caption per section.
QStringList TSectionFile::Lines() const {
  const int width = ColumnWidth();
  const TLangTable& texts = InfoLangTable(m_window.Model);
  QStringList lines{m_header + QLatin1Char(' ') + m_window.Caption, QString()};
  for (const TSection& s : m_sections) {
    lines << InfoText(texts, s.CaptionKey(), m_window.Language);
    for (const TSectionRow& r : s.Rows)
      if (!r.WhenVisible || shown(r)) lines << rowLine(r, width);
  }
  return lines;
}

TParamFileRead TSectionFile::Read(const QString& fileName, const QStringList& lines) const {
  TParamFileRead r;
  // Drops the values taken so far, so a refused read carries none; Ok is set only at the very end
  // of Read().
  const auto fail = [&](int index, const QString& reason) {
    r.Values.clear();
    r.Error = FileLineText(fileName, index, reason);
    return r;
  };
  const QString line1 = lines.value(0);
  // value(0) is empty for a file without lines, which therefore ends here. The header is tested
  // for being empty as well because contains() is true for an empty text.
  if (m_header.isEmpty() || !line1.contains(m_header)) {
    r.Error = LangText(QStringLiteral("strcWrongFormatOfFile"), QStringLiteral("Wrong format of file"));
    return r;
  }
  // A blank window caption would be found in any line and so would match every device's file; it
  // is refused instead.
  if (m_window.Caption.trimmed().isEmpty() || !line1.contains(m_window.Caption.trimmed())) {
    r.Error = LangText(QStringLiteral("strcDifferentDevice"), QStringLiteral("Different device! Scan,please"));
    return r;
  }
  // One row's line into the values; an empty reason when it was taken.
  const auto take = [&](const TSectionRow& row, const QString& line) -> QString {
    if (!line.contains(kSectionSep)) return QStringLiteral("no \" = \" in the line of %1").arg(row.Control);
    TFileValue v{row.Control, row.Row, line};
    QWidget* w = m_window.Find(row.Control);
    // Only the part before the first blank must be a number: "12.5 bar" is checked as "12.5". An
    // empty value passes.
    if (qobject_cast<TEditGroup*>(w)) {
      const QString value = RowValueOf(line);
      if (!value.isEmpty() && !NumberOfText(value))
        return QStringLiteral("%1 is no number for %2").arg(QuotedFileText(value), row.Control);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Nothing after " = ": the combo had no item for the device's value and keeps what it shows.
      const QString item = LineValue(line);
      // Returns without adding a value, so Apply() never gets to this combo.
      if (item.trimmed().isEmpty()) return {};
      // The item in any of the window's languages: a file saved under another language loads as well.
      v.ComboIndex = ItemIndexOfText(item, FileItemLists(m_window, row.Control));
      // The text lists can be longer than the combo is now: index 4 in a combo of 4 items becomes
      // -1 and the line is refused.
      if (v.ComboIndex >= combo->count()) v.ComboIndex = -1;
      if (v.ComboIndex < 0) return QStringLiteral("%1 is no item of %2").arg(QuotedFileText(item), row.Control);
    } else {
      // Anything but "1" counts as not ticked; no text is refused here.
      v.Checked = LineValue(line).trimmed() == QLatin1String("1");
    }
    r.Values << v;
    return {};
  };

  int at = 2;  // the first section's caption
  for (const TSection& s : m_sections) {
    // Ends the whole read successfully, so later sections are not asked for either. With 10 lines
    // and at = 10, the values of the sections before this one are kept.
    if (at >= lines.size() && s.MayEnd) break;
    if (at >= lines.size()) return fail(int(lines.size()), QStringLiteral("a line is missing"));
    ++at;  // the caption
    for (int ri = 0; ri < s.Rows.size(); ++ri) {
      const TSectionRow& row = s.Rows[ri];
      if (row.WhenVisible && !shown(row)) continue;
      // Passes over one line at most, and before the early test, which then looks at the line that
      // follows.
      if (!row.SkippedMark.isEmpty() && lines.value(at).contains(row.SkippedMark)) ++at;
      // A line that a later row of the section marks as its own ends the rows before that row.
      int early = -1;
      for (int k = ri + 1; k < s.Rows.size() && early < 0; ++k)
        if (!s.Rows[k].EarlyMark.isEmpty() && lines.value(at).contains(s.Rows[k].EarlyMark)) early = k;
      if (early >= 0) {
        // The line is not consumed. If row 2 owns the mark while ri is 0, ri becomes 1, the loop
        // raises it to 2, and the same line is read again as row 2. The rows jumped over get no
        // value, so their controls keep theirs.
        ri = early - 1;
        continue;
      }
      // Asked here again because a skipped line may have moved past the end.
      if (at >= lines.size()) return fail(int(lines.size()), QStringLiteral("a line is missing"));
      const QString reason = take(row, lines[at]);
      if (!reason.isEmpty()) return fail(at, reason);
      ++at;
    }
  }
  r.Ok = true;
  return r;
}

// Whether a control is enabled is asked when its own turn comes, not beforehand, so a value
// applied earlier that enables or disables a later control already counts. Values for disabled
// controls are dropped silently.
void TSectionFile::Apply(const TParamFileRead& read) const {
  if (!read.Ok) return;
  for (const TFileValue& v : read.Values) {
    QWidget* w = m_window.Find(v.Control);
    if (auto* group = qobject_cast<TEditGroup*>(w)) {
      if (group->IsRowEnabled(v.Row)) EditGroupValueFromLine(group, v.Row, v.Line);
    } else if (auto* boxes = qobject_cast<TCheckGroup*>(w)) {
      if (!boxes->IsBoxEnabled(v.Row)) continue;
      if (v.Checked)
        boxes->Check(v.Row);
      else
        boxes->Uncheck(v.Row);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      if (box->isEnabled()) box->setChecked(v.Checked);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (combo->isEnabled() && v.ComboIndex >= 0) combo->setCurrentIndex(v.ComboIndex);
    }
  }
}
