/*
 * Writes the parameter page (EPK) and the hardware page (EPB) as text lines and reads such files
 * back into the controls. Rows are found by position, not by name, so each reader must walk
 * sections, rows and visibility in the order its writer used. Reading and applying are separate:
 * ReadEpk and ReadEpb check the header and the lines and collect values without touching a
 * control, and ApplyEpk and ApplyEpb do nothing unless the read ended with Ok. Differences between
 * device families come from the style record, including the allowances for older and shorter
 * files.
 */
#include "devices/infonumber/core/paramfiles.h"

#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/paramform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "core/itemtexts.h"
#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/paramlines_editgroup.h"
#include "core/widgets/binding.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infolisttables.h"

namespace {

// The languages the windows' tables hold, in the order a file's language is tried.
constexpr int kFileLanguages[] = {LangGerman, LangEnglish};

const QString kParamSep = QStringLiteral(" = ");

const TInfoParamFileStyle& StyleOf(TInfoModel model) { return InfoFamily(model).ParamFile; }

// The line with its label freed of " = ": a label may hold one ("... (nur bei P53 = 3) ..."), while the
// writer pads every label with at least two blanks before the separator.
QString CanonicalLine(const QString& line) {
  // The search text is three blanks, "=" and a blank, so the separator proper starts two further
  // on. "L (P53 = 3)   = 7" is found at 11 and split at 13, which gives "L (P53 : 3)   = 7" with a
  // single " = " left. Without padding the first " = " counts as the separator. The line must
  // contain one, which the caller checks first.
  const qsizetype padded = line.indexOf(QLatin1String("   = "));
  const qsizetype sep = padded >= 0 ? padded + 2 : line.indexOf(kParamSep);
  QString label = line.left(sep);
  label.replace(kParamSep, QStringLiteral(" : "));
  return label + line.mid(sep);
}

// Whether an info list shows a number in the edit (or edit-group row) of control: a file may then give it
// nothing but a number. Edits no list binds, such as the customer's name, take any text.
bool ShowsNumber(TInfoModel model, const QString& control, int row) {
  // Control and row must both match, so one row of an edit group can demand a number while another
  // takes text.
  for (const TInfoListRow& r : LoadedOnce<TInfoListTables>(model).Rows)
    if (r.Control == control && r.Part == row && (r.DisplayKind == ckEdit || r.DisplayKind == ckText)) return true;
  return false;
}

}  // namespace

// Returns the texts the control shows now, followed by the window's German and English lists. A
// control that is neither combo nor radio group adds no shown texts, but ItemsIn is still asked.
// The lists may be longer than the control's own, so callers compare the index found with its
// count.
QList<QStringList> FileItemLists(const TParamFileWindow& window, const QString& control) {
  QList<QStringList> lists;
  QWidget* w = window.Find ? window.Find(control) : nullptr;
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    lists << shown;
  } else if (auto* radio = qobject_cast<RadioGroup*>(w)) {
    lists << radio->Items();
  }
  if (window.ItemsIn)
    for (int language : kFileLanguages) lists << window.ItemsIn(control, language);
  return lists;
}

// The argument has been moved from, so the model is read from m_window. That member and m_errors
// must be declared before the two tables, as members are initialised in the order of declaration.
TParameterFile::TParameterFile(TParamFileWindow window)
    : m_window(std::move(window)),
      m_sections(LoadedOnce<TSectionDescriptions>(m_window.Model, &m_errors)),
      m_layout(LoadedOnce<TPageLayout>(m_window.Model, &m_errors)) {}

// Loading errors are kept from construction, and each call appends them again to the list passed
// in.
bool TParameterFile::Ready(QStringList* errors) const {
  if (errors) *errors << m_errors;
  return m_errors.isEmpty();
}

QString TParameterFile::Text(const QString& key, int language) const {
  return InfoText(InfoLangTable(m_window.Model), key, language);
}

// Looks at the first "Fw" only and needs two digits right behind it: "Fw02" gives 2, while "Fw 02"
// or a text without "Fw" gives -1.
int TParameterFile::FirmwareOf(const QString& text) {
  static const QRegularExpression fw(QStringLiteral("^Fw(\\d\\d)"));
  const int at = int(text.indexOf(QLatin1String("Fw")));
  if (at < 0) return -1;
  const QRegularExpressionMatch m = fw.match(text.mid(at));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A row number of 0 or more means an edit group, which holds its own labels; a radio group brings
// its caption, and other controls have a separate QLabel. Whatever cannot be found gives an empty
// label.
QString TParameterFile::LabelOf(const TSectionRow& row) const {
  if (row.Row >= 0) {
    auto* group = qobject_cast<TEditGroup*>(m_window.Find(row.Control));
    return group ? group->GetLabelText(row.Row) : QString();
  }
  if (auto* radio = qobject_cast<RadioGroup*>(m_window.Find(row.Control))) return radio->Caption();
  auto* label = qobject_cast<QLabel*>(m_window.Find(row.Label));
  return label ? label->text() : QString();
}

// Optional sections count even when their page is not shown, so the column does not depend on
// which pages are visible. Prefixes are not included.
int TParameterFile::ColumnWidth() const {
  int longest = 0;
  for (const TSection& s : m_sections.Sections())
    for (const TSectionRow& r : s.Rows) longest = std::max(longest, int(LabelOf(r).length()));
  return longest + 1;
}

// A control that is missing or of another kind still gives a line with an empty value. Dropping it
// would shift the later rows, which ReadEpk finds by position.
QString TParameterFile::RowLine(const TSectionRow& row, int width) const {
  QWidget* w = m_window.Find(row.Control);
  auto* label = qobject_cast<QLabel*>(m_window.Find(row.Label));
  QString line;
  if (auto* group = qobject_cast<TEditGroup*>(w))
    line = EditGroupRowToLine(group, row.Row, width);
  else if (auto* combo = qobject_cast<QComboBox*>(w))
    line = ComboBoxToLine(combo, label, width);
  else if (auto* radio = qobject_cast<RadioGroup*>(w))
    line = RadioGroupToLine(radio, width);
  else if (auto* edit = qobject_cast<QLineEdit*>(w))
    line = EditToLine(edit, label, width);
  else
    line = LabelValueLine(LabelOf(row), width, QString());
  return row.Prefix.isEmpty() ? line : row.Prefix + QLatin1Char(' ') + line;
}

QStringList TParameterFile::EpkLines() const {
  const int language = m_window.Language;
  const int width = ColumnWidth();
  QStringList lines{Text(QStringLiteral("TbShtParas.Caption"), language) + QLatin1Char(' ') + m_window.Caption,
                    QString()};
  bool first = true;
  for (const TSection& s : m_sections.Sections()) {
    // Without a PageShown function, optional sections are left out.
    if (s.Optional && !(m_window.PageShown && m_window.PageShown(s.Page))) continue;
    if (!first) lines << QString();
    first = false;
    lines << Text(s.CaptionKey(), language);
    for (const TSectionRow& r : s.Rows) lines << RowLine(r, width);
  }
  return lines;
}

// The header and model tests of line 1: empty when both pass, else the message.
QString TParameterFile::headerCheck(const QString& line1, const QString& pageKey) const {
  // Tests two things in turn: the page caption, which tells the kind of file, and then the device.
  // A failure of the first is reported as a wrong format, one of the second as a different device.
  const TInfoParamFileStyle& style = StyleOf(m_window.Model);
  bool header = false;
  for (int language : kFileLanguages) {
    // EpkAnyLanguage lifts the restriction to the window's language for EPK files alone; EPB files
    // stay bound by WindowLanguageOnly.
    const bool anyLanguage = style.EpkAnyLanguage && pageKey == QLatin1String("TbShtParas.Caption");
    if (style.WindowLanguageOnly && !anyLanguage && language != m_window.Language) continue;
    const QString caption = Text(pageKey, language);
    header = header || (!caption.isEmpty() && line1.contains(caption));
  }
  if (!header) return LangText(QStringLiteral("strcWrongFormatOfFile"), QStringLiteral("Wrong format of file"));
  const QString different = LangText(QStringLiteral("strcDifferentDevice"), QStringLiteral("Different device! Scan,please"));
  // Here the firmware in the caption must match as well, since nothing is cut out before
  // comparing. An empty window caption never matches; without that test contains() would accept
  // any line.
  if (style.WholeCaption) {
    const QString caption = m_window.Caption.trimmed();
    return !caption.isEmpty() && line1.contains(caption) ? QString() : different;
  }
  QString stripped = line1;
  const int fw = int(stripped.indexOf(QLatin1String("Fw")));
  // Removes "Fw" and the two characters after it, so that "AFw02B" becomes "AB" for the comparison
  // with ModelTexts below.
  if (fw >= 0) stripped.remove(fw, 4);
  if (style.CaptionIsModel) {
    // The firmware may differ: "Fw" and its two digits (a blank between them as the scan writes it) go.
    static const QRegularExpression firmware(QStringLiteral("Fw ?\\d\\d"));
    // The firmware is cut from both texts and the rest of the window caption must occur in the
    // file's line. If it does not, or nothing is left of it, the fixed ModelTexts still get their
    // chance.
    QString model = m_window.Caption, file = line1;
    model.remove(firmware);
    file.remove(firmware);
    if (!model.trimmed().isEmpty() && file.contains(model.trimmed())) return {};
  }
  for (const QString& model : style.ModelTexts)
    if (stripped.contains(model)) return {};
  return different;
}

// Either the whole file is accepted or nothing: a failure clears the values already collected, so
// a caller cannot apply half a file. Lines behind the last section are not looked at.
TParamFileRead TParameterFile::ReadEpk(const QString& fileName, const QStringList& lines) const {
  TParamFileRead r;
  const auto fail = [&](int index, const QString& reason) {
    r.Values.clear();
    r.Error = FileLineText(fileName, index, reason);
    return r;
  };
  r.Error = headerCheck(lines.value(0), QStringLiteral("TbShtParas.Caption"));
  if (!r.Error.isEmpty()) return r;
  r.FileFirmware = FirmwareOf(lines.value(0));
  r.WindowFirmware = FirmwareOf(m_window.Caption);

  // The file's language: the caption the family's line holds (the first section's, or the P10 row's).
  const TInfoParamFileStyle& style = StyleOf(m_window.Model);
  // The language has to be known before the rows are read, because item texts are looked up first
  // in the list of the file's language.
  const int languageLine = style.LanguageLine;
  const QString languageKey = style.LanguageKey;
  // The heading gives only a fallback, with German tried first; it is used when the caption on the
  // language line matches in neither language.
  int guess = -1;
  if (style.LanguageFromHeading)
    for (int language : kFileLanguages) {
      // "Parameter" stands in "Parameters" too: the language line decides where it can.
      const QString caption = Text(QStringLiteral("TbShtParas.Caption"), language);
      if (!caption.isEmpty() && lines.value(0).contains(caption)) {
        guess = language;
        break;
      }
    }
  for (int language : kFileLanguages) {
    const QString caption = Text(languageKey, language);
    if (!caption.isEmpty() && lines.value(languageLine).contains(caption)) {
      r.FileLanguage = language;
      break;
    }
  }
  if (r.FileLanguage < 0) r.FileLanguage = guess;
  if (r.FileLanguage < 0) return fail(languageLine, QStringLiteral("the language of the file is not known"));

  const TLangTable& table = InfoLangTable(m_window.Model);
  // Used to see whether an optional section is present in the file. Its mark, if it has one, or
  // its caption in either language is enough.
  const auto captionIn = [&](const QString& line, const TSection& s) {
    if (!s.Mark.isEmpty() && line.contains(s.Mark)) return true;
    for (int language : kFileLanguages) {
      const QString caption = Text(s.CaptionKey(), language);
      if (!caption.isEmpty() && line.contains(caption)) return true;
    }
    return false;
  };
  // One row line at index into values; an empty reason when it was taken.
  const auto take = [&](const TSectionRow& row, int index, const QString& text) -> QString {
    QString line = text;
    // The fixed three characters undo what RowLine puts in front, a prefix of two characters and a
    // blank. A prefix of another length would need a change here.
    if (!row.Prefix.isEmpty()) line = line.mid(3);
    if (!line.contains(kParamSep)) return QStringLiteral("no \" = \" in the line of %1").arg(row.Control);
    line = CanonicalLine(line);
    TFileValue v{row.Control, row.Row, line};
    QWidget* w = m_window.Find(row.Control);
    // The text is resolved only for an enabled combo. For a disabled one the line is still taken,
    // which keeps the position right, and ApplyEpk passes over it if it is still disabled.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEnabled()) {
      const TLayoutLine* l = m_layout.Find(row.Control);
      const QString key = l ? l->ItemsKey : QString();
      const QStringList items = InfoItems(table, key, r.FileLanguage, true);
      if (items.isEmpty()) return QStringLiteral("no item list %1").arg(key);
      // The file's language first; the combo as it stands (a file saved while it showed the device's own
      // value as an unlisted item) and the window's other language after it.
      v.ComboIndex = ItemIndexOfText(LineValue(line), QList<QStringList>{items} + FileItemLists(m_window, row.Control));
      // Older files may hold a P19 the list no longer has: it takes the first item.
      if (v.ComboIndex < 0 && style.OlderFiles && row.Control == QLatin1String("CbbxP19"))
        v.ComboIndex = 0;
      // The lists searched can hold more entries than the combo, so an index beyond its count is
      // refused just like an unknown text.
      if (v.ComboIndex < 0 || v.ComboIndex >= combo->count())
        return QStringLiteral("%1 is no item of %2").arg(QuotedFileText(LineValue(line)), row.Control);
    }
    if (auto* radio = qobject_cast<RadioGroup*>(w); radio && radio->isEnabled()) {
      // The item of that text in the file language's list; a text of no item refuses the file.
      const TLayoutLine* l = m_layout.Find(row.Control);
      // Unlike the combo above, an empty list for this key does not refuse the file by itself,
      // because FileItemLists may still know the text.
      const QString key = l ? l->ItemsKey : QString();
      const QStringList items = InfoItems(table, key, r.FileLanguage, true);
      v.ComboIndex = ItemIndexOfText(LineValue(line), QList<QStringList>{items} + FileItemLists(m_window, row.Control));
      if (v.ComboIndex < 0 || v.ComboIndex >= radio->Count())
        return QStringLiteral("%1 is no item of %2").arg(QuotedFileText(LineValue(line)), row.Control);
    }
    // An empty value is what an edit not yet read saves; anything else must be a number.
    const bool group = qobject_cast<TEditGroup*>(w) != nullptr;
    if (group || qobject_cast<QLineEdit*>(w)) {
      // As the edit takes it: a group row's value ends at its first blank (its unit follows).
      const QString value = group ? LineValue(line).section(QLatin1Char(' '), 0, 0) : LineValue(line).trimmed();
      if (!value.isEmpty() && !NumberOfText(value) && ShowsNumber(m_window.Model, row.Control, row.Row))
        return QStringLiteral("%1 is no number for %2").arg(QuotedFileText(value), row.Control);
    }
    Q_UNUSED(index);
    r.Values << v;
    return {};
  };

  // From here on, at is the index of the next line not yet taken.
  int at = 2;  // the first section's caption
  const QList<TSection>& sections = m_sections.Sections();
  bool p27Taken = false;
  for (int si = 0; si < sections.size(); ++si) {
    const TSection& s = sections[si];
    if (si > 0) {
      // Between sections at stands on the separating empty line, so the next caption is at + 1.
      // When an optional section is absent, at stays there and the following section is tested
      // from the same place.
      if (s.Optional && !captionIn(lines.value(at + 1), s)) continue;  // the caption is the next section's
      if (at + 1 >= lines.size()) return fail(int(lines.size()), QStringLiteral("a line is missing"));
      ++at;
    }
    if (at >= lines.size()) return fail(int(lines.size()), QStringLiteral("a line is missing"));
    // The caption is stepped over without being compared; for a section that is not optional, its
    // position alone decides.
    ++at;  // the caption
    const bool older = style.OlderFiles;
    for (int ri = 0; ri < s.Rows.size(); ++ri) {
      const TSectionRow& row = s.Rows[ri];
      if (older && row.Control == QLatin1String("CbbxP27")) {
        // P27 stands here or, in older files, at the end of the temperature section.
        while (at < lines.size() && lines[at].trimmed().isEmpty()) ++at;
        // P27 was already read at the end of the temperature section and is not repeated here, so
        // this row takes no line.
        if (p27Taken && !lines.value(at).contains(QLatin1String("P27"))) continue;
      }
      // Older files may have fewer rows in this section; an empty line ends it early and the
      // remaining rows get no value.
      if (older && s.Page == QLatin1String("TbShtParaTC") && lines.value(at).trimmed().isEmpty()) break;
      // Four rows of the table are served by two lines of the file. Rows 0 and 3 get made-up lines
      // in the usual "label = value" form, so ApplyEpk can treat them like lines that were read.
      if (older && row.Control == QLatin1String("EGrpP24_P25") && row.Row == 0 &&
          !lines.value(at).contains(QLatin1String("P23"))) {
        // An older file without P23 and P26: both take 50, the two lines are P24 and P25.
        r.Values << TFileValue{row.Control, 0, QStringLiteral("P23 = 50")};
        for (int k = 1; k <= 2; ++k) {
          if (at >= lines.size()) return fail(int(lines.size()), QStringLiteral("a line is missing"));
          const QString reason = take(s.Rows.value(ri + k), at, lines[at]);
          if (!reason.isEmpty()) return fail(at, reason);
          ++at;
        }
        r.Values << TFileValue{row.Control, 3, QStringLiteral("P26 = 50")};
        // With the loop's own step this passes all four rows: from ri = 0 it goes to 3 and then to
        // 4.
        ri += 3;
        continue;
      }
      if (at >= lines.size()) return fail(int(lines.size()), QStringLiteral("a line is missing"));
      const QString reason = take(row, at, lines[at]);
      if (!reason.isEmpty()) return fail(at, reason);
      ++at;
    }
    if (older && s.Page == QLatin1String("TbShtParaTemp") && lines.value(at).contains(QLatin1String("P27"))) {
      // The row is built by hand because P27 belongs to another section in the table; -1 says that
      // it is the control itself.
      const TSectionRow p27{QStringLiteral("CbbxP27"), -1, QStringLiteral("LblP27"), {}, 0};
      const QString reason = take(p27, at, lines[at]);
      if (!reason.isEmpty()) return fail(at, reason);
      p27Taken = true;
      ++at;
    }
    // Of two empty lines in a row, one is skipped so that at stands on the separator directly
    // before the next caption, as the start of the loop expects.
    if (older && s.Page == QLatin1String("TbShtParaTC") && lines.value(at).trimmed().isEmpty() &&
        lines.value(at + 1).trimmed().isEmpty())
      ++at;  // an empty line after shortened rows
  }
  r.Ok = true;
  return r;
}

// Whether a control is enabled is asked when its turn comes, and disabled ones keep what they
// show. For edit groups only the value is taken from the line, not the label.
void TParameterFile::ApplyEpk(const TParamFileRead& read) const {
  if (!read.Ok) return;
  for (const TFileValue& v : read.Values) {
    QWidget* w = m_window.Find(v.Control);
    if (auto* group = qobject_cast<TEditGroup*>(w)) {
      if (group->IsRowEnabled(v.Row)) EditGroupValueFromLine(group, v.Row, v.Line);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (combo->isEnabled()) combo->setCurrentIndex(v.ComboIndex);
    } else if (auto* radio = qobject_cast<RadioGroup*>(w)) {
      if (radio->isEnabled()) radio->SetItemIndex(v.ComboIndex);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (edit->isEnabled()) EditFromLine(edit, nullptr, v.Line);
    }
  }
  // Runs after the values because it overwrites some of them. A firmware of -1 on either side
  // means unknown, and nothing is adapted then.
  if (StyleOf(m_window.Model).OlderFiles && read.FileFirmware >= 0 && read.WindowFirmware >= 0)
    AdaptToFileFirmware(read.FileFirmware, read.WindowFirmware);
}

// Sets values that an older file cannot supply. File 1 in window 3 sets both temperature rows to
// 50, P80 to its second item and row 4 of the thermocouple group to the text of row 3. File 1 in
// window 2 gets only the two 50s, and file 2 in window 3 only the rest. A file as new as the
// window, or newer, changes nothing.
void TParameterFile::AdaptToFileFirmware(int fileFw, int windowFw) const {
  if (fileFw >= windowFw) return;
  auto* temp = qobject_cast<TEditGroup*>(m_window.Find(QStringLiteral("EGrpP24_P25")));
  auto* p80 = qobject_cast<QComboBox*>(m_window.Find(QStringLiteral("CbBxP80")));
  auto* tc = qobject_cast<TEditGroup*>(m_window.Find(QStringLiteral("EGrpP_TC")));
  const auto busAndP60 = [&] {
    // Item 1 is chosen only if the combo has at least two items.
    if (p80 && p80->count() > 1) p80->setCurrentIndex(1);
    if (tc) tc->SetEditText(4, tc->GetEditTextPadded(3));
  };
  if (fileFw == 1) {
    if (temp) {
      temp->SetEditText(0, QStringLiteral("50"));
      temp->SetEditText(3, QStringLiteral("50"));
    }
    if (windowFw > 2) busAndP60();
  } else if (fileFw == 2) {
    busAndP60();
  }
}

// ---- EPB ------------------------------------------------------------------------------------------

int TParameterFile::HwColumnWidth() const {
  // Hidden rows count towards the width although EpbLines does not write them. The check boxes
  // count unless the family's style restricts the width to the rows.
  int longest = 0;
  if (auto* boxes = qobject_cast<TCheckGroup*>(m_window.Find(QStringLiteral("ChkGrpMB0003")));
      boxes && !StyleOf(m_window.Model).HWWidthRowsOnly)
    for (int i = 0; i < boxes->BoxCount(); ++i)
      if (boxes->GetBox(i)) longest = std::max(longest, int(boxes->GetBox(i)->text().length()));
  if (auto* rows = qobject_cast<TEditGroup*>(m_window.Find(QStringLiteral("EGrpHWParas"))))
    for (int i = 0; i < rows->RowCount(); ++i) longest = std::max(longest, int(rows->GetLabelText(i).length()));
  return longest + 1;
}

// The order is check boxes, radio group, visible rows, market. ReadEpb expects exactly this order,
// so a change here needs the same change there.
QStringList TParameterFile::EpbLines() const {
  const int width = HwColumnWidth();
  QStringList lines{Text(QStringLiteral("TbShtHWParas.Caption"), m_window.Language) + QLatin1Char(' ') +
                        m_window.Caption,
                    QString()};
  if (auto* boxes = qobject_cast<TCheckGroup*>(m_window.Find(QStringLiteral("ChkGrpMB0003"))))
    for (int i = 0; i < boxes->BoxCount(); ++i) lines << CheckBoxToLine(boxes->GetBox(i), width);
  if (auto* radio = hwRadio()) lines << RadioGroupToLine(radio, width);
  if (auto* rows = qobject_cast<TEditGroup*>(m_window.Find(QStringLiteral("EGrpHWParas"))))
    for (int i = 0; i < rows->RowCount(); ++i)
      if (rows->IsRowVisible(i)) lines << EditGroupRowToLine(rows, i, width);
  // A window without a market combo writes no market line.
  if (auto* market = qobject_cast<QComboBox*>(m_window.Find(QStringLiteral("CbBxMarkt"))))
    lines << ComboBoxToLine(market, qobject_cast<QLabel*>(m_window.Find(QStringLiteral("lblMarkt"))), width);
  return lines;
}

TParamFileRead TParameterFile::ReadEpb(const QString& fileName, const QStringList& lines) const {
  TParamFileRead r;
  const auto fail = [&](int index, const QString& reason) {
    r.Values.clear();
    r.Error = FileLineText(fileName, index, reason);
    return r;
  };
  r.Error = headerCheck(lines.value(0), QStringLiteral("TbShtHWParas.Caption"));
  if (!r.Error.isEmpty()) return r;
  int at = 2;
  // Moves at past the line it hands out, which is why errors about that line use at - 1: after
  // reading index 2, at is 3 and the report names 2.
  const auto next = [&](QString* line) {
    if (at >= lines.size()) return false;
    *line = lines[at++];
    return true;
  };
  // A family whose older files are shorter takes what the file has.
  const auto ended = [&] {
    // When short files are allowed, the values read so far are kept and the read counts as
    // successful; controls without a line are left alone. Otherwise the missing line refuses the
    // file.
    if (!StyleOf(m_window.Model).ShortHWFileLoads) return fail(int(lines.size()), QStringLiteral("a line is missing"));
    r.Ok = true;
    return r;
  };
  QString line;
  if (auto* boxes = qobject_cast<TCheckGroup*>(m_window.Find(QStringLiteral("ChkGrpMB0003"))))
    for (int i = 0; i < boxes->BoxCount(); ++i) {
      // A disabled box still takes its line.
      if (!next(&line)) return ended();
      if (!line.contains(kParamSep)) return fail(at - 1, QStringLiteral("no \" = \" in the line"));
      TFileValue v{QStringLiteral("ChkGrpMB0003"), i, line};
      // Only the exact text "1" checks the box; anything else, even an empty value, unchecks it.
      v.Checked = LineValue(line) == QLatin1String("1");
      r.Values << v;
    }
  if (auto* radio = hwRadio()) {
    if (!next(&line)) return ended();
    if (!line.contains(kParamSep)) return fail(at - 1, QStringLiteral("no \" = \" in the line"));
    TFileValue v{radio->objectName(), -1, line};
    const QString item = LineValue(line);
    // Letter case is ignored here, unlike for the market combo. An unknown text refuses the file
    // even while the radio group is disabled.
    v.ComboIndex = ItemIndexOfText(item, FileItemLists(m_window, radio->objectName()), Qt::CaseInsensitive);
    if (v.ComboIndex >= radio->Count()) v.ComboIndex = -1;
    if (v.ComboIndex < 0)
      return fail(at - 1, QStringLiteral("%1 is no item of %2").arg(QuotedFileText(item), radio->objectName()));
    r.Values << v;
  }
  if (auto* rows = qobject_cast<TEditGroup*>(m_window.Find(QStringLiteral("EGrpHWParas"))))
    for (int i = 0; i < rows->RowCount(); ++i) {
      // Hidden rows have no line, so the file fits only if the same number of rows is visible as
      // when it was written.
      if (!rows->IsRowVisible(i)) continue;
      if (!next(&line)) return ended();
      if (!line.contains(kParamSep)) return fail(at - 1, QStringLiteral("no \" = \" in the line"));
      // The row takes its label from the file: one no row can hold is refused.
      if (const QString refused = OverlongLabelText(LineLabel(line).trimmed(), QStringLiteral("EGrpHWParas"));
          !refused.isEmpty())
        return fail(at - 1, refused);
      TFileValue v{QStringLiteral("EGrpHWParas"), i, line};
      v.Label = true;
      r.Values << v;
    }
  if (auto* market = qobject_cast<QComboBox*>(m_window.Find(QStringLiteral("CbBxMarkt")))) {
    if (!next(&line)) return ended();
    if (!line.contains(kParamSep)) return fail(at - 1, QStringLiteral("no \" = \" in the line"));
    TFileValue v{QStringLiteral("CbBxMarkt"), -1, line};
    v.ComboIndex = ItemIndexOfText(LineValue(line), FileItemLists(m_window, QStringLiteral("CbBxMarkt")));
    if (v.ComboIndex >= market->count()) v.ComboIndex = -1;
    // A disabled market combo tolerates an unknown text, since ApplyEpb does not set it while it
    // is disabled.
    if (market->isEnabled() && v.ComboIndex < 0)
      return fail(at - 1, QStringLiteral("%1 is no item of CbBxMarkt").arg(QuotedFileText(LineValue(line))));
    r.Values << v;
  }
  r.Ok = true;
  return r;
}

// For boxes and rows v.Row is the index within the group, and each is tested on its own for being
// enabled. Unlike ApplyEpk, a row here takes its label from the file as well as its value.
void TParameterFile::ApplyEpb(const TParamFileRead& read) const {
  if (!read.Ok) return;
  for (const TFileValue& v : read.Values) {
    QWidget* w = m_window.Find(v.Control);
    if (auto* boxes = qobject_cast<TCheckGroup*>(w)) {
      if (!boxes->IsBoxEnabled(v.Row)) continue;
      if (v.Checked)
        boxes->Check(v.Row);
      else
        boxes->Uncheck(v.Row);
    } else if (auto* rows = qobject_cast<TEditGroup*>(w)) {
      if (!rows->IsRowEnabled(v.Row)) continue;
      // File text is shown as it stands, never as markup.
      for (QLabel* label : rows->findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
      EditGroupRowFromLine(rows, v.Row, v.Line);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (combo->isEnabled()) combo->setCurrentIndex(v.ComboIndex);
    } else if (auto* radio = qobject_cast<RadioGroup*>(w)) {
      if (radio->isEnabled()) radio->SetItemIndex(v.ComboIndex);
    }
  }
}

// An empty name means that the family has no such group. The writer and the reader both ask here,
// so they agree on whether the file holds a line for it.
RadioGroup* TParameterFile::hwRadio() const {
  const QString& name = StyleOf(m_window.Model).HWRadioGroup;
  return name.isEmpty() ? nullptr : qobject_cast<RadioGroup*>(m_window.Find(name));
}
