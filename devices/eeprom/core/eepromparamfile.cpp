/*
 * Turns a form's controls into text lines and reads such lines back. Writing runs from
 * ParamFileLines through ParamSections and ParamSectionRows to ParamRowLine, with one caption
 * width measured beforehand over the requested pages. Reading has two phases: LoadParamFile checks
 * the header, finds each page's caption line and lets ParsePageRows collect values in a list; only
 * then does ApplyParamRows touch the form. Both directions walk form.Controls() with the same
 * HasFileRow filter, so the order of the controls is the order of the rows.
 */
#include "devices/eeprom/core/eepromparamfile.h"

#include "core/itemtexts.h"
#include "core/paramlines.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromheaders.h"

// Writer and reader share this test. A change here shifts which line belongs to which control, so
// files already saved would no longer line up.
bool HasFileRow(const TFormControl& c) {
  return c.Visible && c.FileRow && (c.Kind == TFormKind::Radio || c.Kind == TFormKind::Combo || c.Kind == TFormKind::Edit ||
                       c.Kind == TFormKind::Check);
}

int ParamFileWidth(const TEepromForm& form, const QStringList& pages, const TParamFileTexts& t) {
  int width = 0;
  for (const QString& page : pages) {
    // Page captions count along with row captions: a page caption of 20 characters over row
    // captions of at most 12 gives a width of 21.
    width = qMax(width, int(t.Caption(form.PageCaptionKey(page)).size()));
    for (const TFormControl& c : form.Controls())
      if (c.Page == page && HasFileRow(c)) width = qMax(width, int(t.Caption(c.CaptionKey).trimmed().size()));
  }
  return width + 1;
}

QString ParamRowLine(const TFormControl& c, int width, const TParamFileTexts& t) {
  const QString caption = t.Caption(c.CaptionKey).trimmed();
  QString value;
  switch (c.Kind) {
    case TFormKind::Radio:
    case TFormKind::Combo:
      // A control without a choice is written as item 0, so reading the file back chooses item 0.
      // An index past the end of the list gives an empty text.
      value = t.Items(c).value(c.Index < 0 ? 0 : c.Index);
      break;
    case TFormKind::Edit:
      // The space is written even when the unit is empty; ParseParamRow trims what is left around
      // the number.
      value = c.Text + QLatin1Char(' ') + c.Unit;
      break;
    case TFormKind::Check:
      value = c.Checked ? QStringLiteral("1") : QStringLiteral("0");
      break;
    default:
      break;
  }
  return LabelValueLine(caption, width, value);
}

QStringList ParamSectionRows(const TEepromForm& form, const QString& page, int width, const TParamFileTexts& t) {
  QStringList rows;
  for (const TFormControl& c : form.Controls())
    if (c.Page == page && HasFileRow(c)) rows << ParamRowLine(c, width, t);
  return rows;
}

QStringList ParamSections(const TEepromForm& form, const QStringList& pages, int width, const TParamFileTexts& t) {
  QStringList lines;
  for (const QString& page : pages) {
    if (!lines.isEmpty()) lines << QString();
    // A page without rows still gets its caption line, because LoadParamFile looks for one caption
    // per page.
    lines << t.Caption(form.PageCaptionKey(page));
    lines << ParamSectionRows(form, page, width, t);
  }
  return lines;
}

QStringList ParamFileLines(const TEepromForm& form, const QString& windowCaption, const QStringList& pages,
                           const TParamFileTexts& t) {
  QStringList lines{windowCaption, QString()};
  lines << ParamSections(form, pages, ParamFileWidth(form, pages, t), t);
  return lines;
}

QString CaptionWithoutFirmware(const QString& caption) {
  // The search text starts with a space, so that space is cut as well: "Unit 460 -Fw1234" becomes
  // "Unit 460".
  const int fw = int(caption.indexOf(QLatin1String(" -Fw")));
  return fw < 0 ? caption : caption.left(fw);
}

int ItemOfText(const TFormControl& c, const QString& text, const TParamFileTexts& t) {
  const QStringList items = t.Items(c);
  QList<QStringList> lists{items};
  if (t.OtherItems) lists << t.OtherItems(c);
  const int index = ItemIndexOfText(text, lists);
  // Only positions in the control's own list are usable: with 3 items, 2 stays 2 while 3 becomes
  // -1. A negative result passes through.
  return index < items.size() ? index : -1;
}

// The label before " = " is not compared with c's caption; the caller decides by position which
// control a line belongs to.
std::optional<TParamRowValue> ParseParamRow(const TFormControl& c, const QString& line, const TParamFileTexts& t,
                                            QString* why) {
  auto refuse = [&](const QString& reason) -> std::optional<TParamRowValue> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (!line.contains(QLatin1String(" = "))) return refuse(QStringLiteral("no \" = \""));
  const QString value = LineValue(line);
  TParamRowValue row;
  row.Control = c.Name;
  row.Kind = c.Kind;
  switch (c.Kind) {
    case TFormKind::Radio:
    case TFormKind::Combo:
      row.Index = ItemOfText(c, value, t);
      // An accepted radio or combo row therefore carries an index of 0 or more, and ApplyParamRows
      // can pass it on unchecked.
      if (row.Index < 0) return refuse(QStringLiteral("%1 is no item of %2").arg(QuotedFileText(value), c.Name));
      break;
    case TFormKind::Edit: {
      QString number = value;
      // The unit goes together with the space before it: "12 ms" with unit "ms" loses 3 characters
      // and leaves "12".
      if (!c.Unit.isEmpty() && number.endsWith(QLatin1Char(' ') + c.Unit)) number.chop(c.Unit.size() + 1);
      number = number.trimmed();
      // A row saved blank (the page never read, no symbol file) loads blank.
      if (!number.isEmpty() && !NumberOfText(number))
        return refuse(QStringLiteral("%1 is no number for %2").arg(QuotedFileText(value), c.Name));
      // The trimmed text is kept, not the parsed number, so the edit gets the spelling found in
      // the file.
      row.Text = number;
      break;
    }
    case TFormKind::Check:
      if (value.trimmed() != QLatin1String("0") && value.trimmed() != QLatin1String("1"))
        return refuse(QStringLiteral("%1 is neither 0 nor 1 for %2").arg(QuotedFileText(value), c.Name));
      row.Checked = value.trimmed() == QLatin1String("1");
      break;
    default:
      break;
  }
  return row;
}

void ApplyParamRows(TEepromForm& form, const QList<TParamRowValue>& rows) {
  for (const TParamRowValue& row : rows) {
    // Looked up again for each row, because Enabled is judged when the row's turn comes, after the
    // earlier rows have been set, and not as it was during parsing.
    const TFormControl* c = form.Control(row.Control);
    if (!c || !c->Enabled) continue;
    switch (row.Kind) {
      case TFormKind::Radio:
      case TFormKind::Combo:
        form.SetIndex(row.Control, row.Index, TChangeSource::File);
        break;
      case TFormKind::Edit:
        form.SetText(row.Control, row.Text);
        break;
      case TFormKind::Check:
        form.SetChecked(row.Control, row.Checked, TChangeSource::File);
        break;
      default:
        break;
    }
  }
}

QString FileLineError(const QString& name, int index, const QString& why) { return FileLineText(name, index, why); }

namespace {

// Whether a line that is no row of c is the row of a control of the page that
// this form does not show (its label is that control's caption, not c's).
bool IsRowOfHiddenControl(const TEepromForm& form, const QString& page, const TFormControl& c, const QString& line,
                          const TParamFileTexts& t) {
  const int eq = int(line.indexOf(QLatin1String(" = ")));
  if (eq < 0) return false;
  const QString label = line.left(eq).trimmed();
  // A row under c's own caption with a bad value must stay an error, and an empty label would
  // match a hidden control that has no caption.
  if (label.isEmpty() || label == t.Caption(c.CaptionKey).trimmed()) return false;
  for (const TFormControl& h : form.Controls())
    if (h.Page == page && !h.Visible && h.FileRow && h.Kind == c.Kind && t.Caption(h.CaptionKey).trimmed() == label)
      return true;
  return false;
}

}  // namespace

// On a refusal, rows keeps the values parsed so far and i stays where reading stopped, so a caller
// must not apply rows after an error.
std::optional<QString> ParsePageRows(const TEepromForm& form, const QString& page, const QStringList& lines, int& i,
                                     const QString& name, const TParamFileTexts& t, QList<TParamRowValue>& rows) {
  auto skipEmpty = [&] {
    while (i < lines.size() && lines.at(i).trimmed().isEmpty()) ++i;
  };
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != page || !HasFileRow(c)) continue;
    skipEmpty();
    // Here i is one past the last line, so the message points at the last line there is: for 12
    // lines, index 11.
    if (i >= lines.size())
      return FileLineError(name, i - 1, QStringLiteral("the file ends before the row of %1").arg(c.Name));
    QString why;
    const std::optional<TParamRowValue> row = ParseParamRow(c, lines.at(i), t, &why);
    if (!row) {
      // A variant that shows another control in this one's place wrote its row here: the row is
      // passed over and this control keeps its value.
      if (IsRowOfHiddenControl(form, page, c, lines.at(i), t)) {
        ++i;
        continue;
      }
      return FileLineError(name, i, why);
    }
    rows << *row;
    ++i;
  }
  return std::nullopt;
}

std::optional<QString> LoadParamFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                     const QString& windowCaption, const QStringList& pages,
                                     const TParamFileTexts& t, const QString& differentDevice) {
  // Naming the list type selects the overload for several languages; passing t itself would call
  // this function again.
  return LoadParamFile(form, lines, name, windowCaption, pages, QList<TParamFileTexts>{t}, differentDevice);
}

std::optional<QString> LoadParamFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                     const QString& windowCaption, const QStringList& pages,
                                     const QList<TParamFileTexts>& languages, const QString& differentDevice) {
  THeaderFacts facts;
  facts.Caption = windowCaption;
  THeaderMessages messages;
  messages.DifferentDevice = differentDevice;
  // value(0) gives an empty string for a file without lines, so the header check judges that case
  // too.
  if (const THeaderCheck header = CheckHeader(THeaderPolicy::CaptionBeforeFw, lines.value(0), facts, messages);
      header.Refusal)
    return FileLineError(name, 0, *header.Refusal);
  // languages.first() further down needs at least one element.
  if (languages.isEmpty()) return FileLineError(name, 0, QStringLiteral("no language to read it in"));
  QList<TParamRowValue> rows;
  int i = 1;
  // Chooses the wording of a mismatch: before any section was read the file has no such section,
  // afterwards a certain caption was expected next.
  int section = 0;
  for (const QString& page : pages) {
    while (i < lines.size() && lines.at(i).trimmed().isEmpty()) ++i;
    if (i >= lines.size()) break;  // ended between sections
    // The section is read in the first language whose page caption its caption line holds.
    // Its other captions (the pilot burner's) only when no language's page caption fits.
    const TParamFileTexts* t = nullptr;
    // Keys form the outer loop so that each language is tried with the main caption first.
    // Swapped, an alternative caption in the first language would win over the main caption in the
    // second.
    for (const QString& key : QStringList{form.PageCaptionKey(page)} + form.PageAltCaptionKeys(page)) {
      for (const TParamFileTexts& language : languages) {
        const QString caption = language.Caption(key);
        // Every string contains the empty string, so a key without a text would otherwise match
        // whatever line stands here.
        if (!caption.isEmpty() && lines.at(i).contains(caption)) {
          t = &language;
          break;
        }
      }
      if (t) break;
    }
    if (!t) {
      const QString caption = languages.first().Caption(form.PageCaptionKey(page));
      if (section == 0) return FileLineError(name, i, QStringLiteral("no section \"%1\"").arg(caption));
      return FileLineError(name, i, QStringLiteral("\"%1\" expected").arg(caption));
    }
    ++i;
    ++section;
    if (auto refused = ParsePageRows(form, page, lines, i, name, *t, rows)) return refused;
  }
  // Reached when nothing but empty lines follow the header, or pages is empty. In the first case i
  // equals the line count and qMin brings it back to the last line.
  if (section == 0) return FileLineError(name, qMin(i, int(lines.size()) - 1), QStringLiteral("no section"));
  // Every line passed: now the form changes, the rule hooks running as for the user's changes.
  ApplyParamRows(form, rows);
  return std::nullopt;
}
