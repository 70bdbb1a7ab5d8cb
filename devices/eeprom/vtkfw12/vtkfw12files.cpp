/*
 * Writes the form's pages as text lines and reads such lines back into the form. Both directions
 * take their rows from FileRowControls, and the reader pairs lines with controls by position,
 * without comparing labels, so writing and reading depend on the same row order. LoadParameterFile
 * checks the header, finds each section's page and language from its caption line and lets
 * ReadSection gather the values as a list of changes. Only after the last section is parsed are
 * the changes put into the form.
 */
#include "devices/eeprom/vtkfw12/vtkfw12files.h"

#include <QFileInfo>

#include "core/itemtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/core/eepromparamfile.h"

namespace Vtkfw12 {

namespace {

const QString FileBurnerPage = QStringLiteral("TbShtZB");
const QString FileAirValvePage = QStringLiteral("TbShtLV");

bool IsRowKind(TFormKind k) { return k == TFormKind::Radio || k == TFormKind::Combo || k == TFormKind::Edit; }

// Lists that may be untranslated: an empty list in the file's language means the current items.
bool FallsBackToCurrent(const QString& name) {
  return name == QLatin1String("RGrpP22ZB") || name == QLatin1String("RGrpP14ZB") ||
         name == QLatin1String("RGrpP24HB") || name == QLatin1String("CbBxTrafoAnzeige");
}
// Lists of plain numbers, the same in every language.
bool AlwaysCurrent(const QString& name) { return name == QLatin1String("RGrpP10ZB") || name == QLatin1String("RGrpP11HB"); }

QString CaptionOf(const TFormControl& c, const TFileTexts& t, int language) {
  return t.Text(c.CaptionKey, language).trimmed();
}

struct TChange {
  QString Control;
  TFormKind Kind = TFormKind::Edit;
  int Index = -1;
  QString Text;
};

// The language whose caption of page equals line; NoLanguage when none.
int LanguageOfSection(const TEepromForm& form, const QString& line, const QString& page, const TFileTexts& t,
                      bool currentOnly) {
  const QString text = line.trimmed();
  // A language without this caption gives an empty text, so an empty line would match it; it is
  // turned away before any comparison.
  if (text.isEmpty()) return NoLanguage;
  // The page's other captions (the pilot burner's), from the layout.
  const QStringList keys = QStringList{SectionCaptionKey(page, t)} + form.PageAltCaptionKeys(page);
  if (currentOnly) {
    for (const QString& k : keys)
      if (t.Text(k, t.Current).trimmed() == text) return t.Current;
    return NoLanguage;
  }
  // Every language's page caption first, only then the pilot-burner texts.
  for (const QString& k : keys)
    for (int n = 0; n < t.Languages; ++n)
      if (t.Text(k, n).trimmed() == text) return n;
  return NoLanguage;
}

// Parses one section's rows from lines[*i] on; false with *why at the refused line.
bool ReadSection(const TEepromForm& form, const QString& page, int language, const QStringList& lines, int* i,
                 const TFileTexts& t, QList<TChange>* changes, QString* why) {
  // Blank lines before a row are skipped, so a section with fewer rows than the page shows runs on
  // into the next section's caption line and is refused there when that line has no " = ".
  for (const QString& name : FileRowControls(form, page)) {
    const TFormControl& c = *form.Control(name);
    while (*i < lines.size() && lines.at(*i).trimmed().isEmpty()) ++*i;
    if (*i >= lines.size()) return true;  // the file ends: what was read stands
    const QString& line = lines.at(*i);
    if (!line.contains(QLatin1String(" = "))) {
      *why = QStringLiteral("no \" = \" for %1").arg(name);
      return false;
    }
    ++*i;
    const QString value = LineValue(line);
    TChange ch{name, c.Kind, -1, QString()};
    if (c.Kind == TFormKind::Edit) {
      // The unit is cut only together with the blank before it: with the unit "s", "12 s" loses
      // two characters and leaves "12". A value without its unit is taken as it stands.
      QString text = value;
      if (!c.Unit.isEmpty() && text.endsWith(QLatin1Char(' ') + c.Unit)) text.chop(c.Unit.size() + 1);
      ch.Text = FixDecimalSeparator(text.trimmed());
    } else {
      const QStringList current = t.CurrentItems(c);
      const QStringList translated = ItemListToStrings(t.Text(QStringLiteral("frmVTKFW12.") + c.Name + QStringLiteral(".items"), language));
      const bool useCurrent = language == t.Current || AlwaysCurrent(c.Name) ||
                              (FallsBackToCurrent(c.Name) && translated.isEmpty());
      // The list the file's language gives first, then the control's in every language (core/itemtexts.h).
      const QList<QStringList> others = FormItemsInLanguages(QStringLiteral("frmVTKFW12"), c);
      if (useCurrent)
        ch.Index = qMax(0, ItemIndexOfText(value, QList<QStringList>{current} + others));
      else
        ch.Index = ItemIndexOfText(value, QList<QStringList>{translated, current} + others);
      // The match may come from another language's list that is longer than the one shown now.
      // With three items shown, index 3 is out of range and becomes 0 for the current items, -1
      // otherwise.
      if (ch.Index >= current.size()) ch.Index = useCurrent ? 0 : -1;
    }
    // Disabled controls keep their value; the line is consumed all the same.
    if (c.Enabled || page == FileAirValvePage) changes->append(ch);
  }
  return true;
}

}  // namespace

QString SectionCaptionKey(const QString& page, const TFileTexts& t) {
  if (page == FileBurnerPage && !t.BurnerCaptionKey.isEmpty()) return t.BurnerCaptionKey;
  return QStringLiteral("frmVTKFW12.") + page;
}

// Hidden controls give no row. As reading goes by position, values land in the right controls only
// when the form shows the same rows as when the file was written.
QStringList FileRowControls(const TEepromForm& form, const QString& page) {
  QStringList out;
  for (const TFormControl& c : form.Controls())
    if (c.Page == page && c.Visible && IsRowKind(c.Kind)) out << c.Name;
  return out;
}

// Unlike the rows written, hidden controls and pages not shown are measured too, so the width does
// not change with what is visible. A longest text of 20 characters gives 21.
int FileWidth(const TEepromForm& form, const TFileTexts& t) {
  int width = 0;
  for (const QString& page : {FileBurnerPage, QStringLiteral("TbShtHB"), FileAirValvePage}) {
    width = qMax(width, int(t.Text(SectionCaptionKey(page, t), t.Current).size()));
    for (const TFormControl& c : form.Controls())
      if (c.Page == page && IsRowKind(c.Kind)) width = qMax(width, int(CaptionOf(c, t, t.Current).size()));
  }
  return width + 1;
}

QStringList SectionLines(const TEepromForm& form, const QString& page, int width, const TFileTexts& t) {
  QStringList lines{t.Text(SectionCaptionKey(page, t), t.Current)};
  for (const QString& name : FileRowControls(form, page)) {
    const TFormControl& c = *form.Control(name);
    // An edit without a unit ends in a blank, which the reader trims off again. value() gives an
    // empty text when the item list has no such index.
    const QString value = c.Kind == TFormKind::Edit ? c.Text + QLatin1Char(' ') + c.Unit
                                                    : t.CurrentItems(c).value(c.Index < 0 ? 0 : c.Index);
    lines << LabelValueLine(CaptionOf(c, t, t.Current), width, value);
  }
  return lines;
}

QStringList CompleteFileLines(const TEepromForm& form, const QString& caption, const QStringList& pages,
                              const TFileTexts& t) {
  const int width = FileWidth(form, t);
  QStringList lines{caption};
  // The empty string before each page puts the first section's caption at index 2, after the
  // window caption and one blank line, which is where LoadParameterFile starts to look.
  for (const QString& page : pages) lines << QString() << SectionLines(form, page, width, t);
  return lines;
}

std::optional<QString> LoadParameterFile(TEepromForm& form, const QStringList& lines, const QString& fileName,
                                         const QString& caption, const QStringList& shownPages,
                                         const TFileTexts& t, const TLoadMessages& messages) {
  // Files of the same model load whatever their firmware.
  THeaderFacts facts;
  facts.Caption = caption;
  if (CheckHeader(THeaderPolicy::CaptionBeforeFw, lines.value(0), facts).Refusal) return messages.DifferentDevice;
  const QString name = QFileInfo(fileName).fileName();
  QList<TChange> changes;
  QString why;
  int i = 2;
  const QString first = lines.value(2);
  auto refuse = [&] { return QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(why); };
  if (!fileName.toUpper().contains(QLatin1String(".EPC"))) {
    // One section: whichever page its caption names.
    QString page;
    int language = NoLanguage;
    // The shown pages are all tried in the current language before another language is considered,
    // so a caption that names different pages in two languages goes to the page it names in the
    // current one.
    for (const QString& p : shownPages)
      if ((language = LanguageOfSection(form, first, p, t, true)) != NoLanguage) {
        page = p;
        break;
      }
    for (int k = 0; page.isEmpty() && k < shownPages.size(); ++k)
      if ((language = LanguageOfSection(form, first, shownPages.at(k), t, false)) != NoLanguage) page = shownPages.at(k);
    if (page.isEmpty()) return messages.NotPossible;
    i = 3;
    if (!ReadSection(form, page, language, lines, &i, t, &changes, &why)) return refuse();
  } else {
    int recognised = 0;
    // Sections are expected in the order of shownPages. Each page looks at one section, and a
    // section it does not recognise uses up that page as well.
    for (const QString& page : shownPages) {
      while (i < lines.size() && lines.at(i).trimmed().isEmpty()) ++i;
      if (i >= lines.size()) break;
      int language = LanguageOfSection(form, lines.at(i), page, t, true);
      if (language == NoLanguage) language = LanguageOfSection(form, lines.at(i), page, t, false);
      if (language == NoLanguage) {
        // A section no language names is not read: its lines are passed over.
        while (i < lines.size() && !lines.at(i).trimmed().isEmpty()) ++i;
        continue;
      }
      ++i;
      ++recognised;
      if (!ReadSection(form, page, language, lines, &i, t, &changes, &why)) return refuse();
    }
    if (recognised == 0) return messages.NotPossible;
  }
  // Which rows are shown and enabled was judged on the form as it stood before the load, so a
  // value set here cannot change which lines were taken.
  for (const TChange& ch : changes) {
    if (ch.Kind == TFormKind::Edit)
      form.SetText(ch.Control, ch.Text);
    else
      form.SetIndex(ch.Control, ch.Index, TChangeSource::File);
  }
  return std::nullopt;
}

}  // namespace Vtkfw12
