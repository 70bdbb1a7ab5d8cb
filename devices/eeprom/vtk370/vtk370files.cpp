/*
 * Turns the controls of the form into text rows for the parameter files, the service report and
 * the fault-history text, and reads air-control rows back into the form. Tables of control names
 * fix the order of the rows; a column width is measured over the captions and handed on to the
 * rows. Reading goes by the key found in a line: LoadAirRows sends the lines through ReadAirLine
 * twice, first to check them and then to apply them. The functions keep no state of their own, and
 * the form changes only in that applying pass.
 */
#include "devices/eeprom/vtk370/vtk370files.h"

#include "core/paramlines.h"
#include "devices/eeprom/vtk370/decoders.h"

namespace Vtk370 {

namespace {

// A row of a file: the control, and whether it is written when hidden.
struct TFileRow {
  const char* Control;
  bool Always = false;
};

// An entry must be the full control name, so a row of an edit group carries its index, as
// EgrpGeblVlz/0 does. The order counts for the written file alone, since ReadAirLine finds its
// control by key.
constexpr TFileRow ServiceRows[] = {{"RGrpP4"},        {"RGrpP5"},        {"RGrpP23"},      {"RGrpP24"},
                                    {"CbBxTCPruefzeit"}, {"EgrpGeblVlz/0", true}, {"RGRpP25"}, {"ChkBxP31"},
                                    {"RGrpP32"},       {"RGrpP6"},        {"RGrpP28"},      {"EGRpVSP/0", true},
                                    {"EGRpNSP/0", true}, {"EGrpModDate1/0", true}};
// No entry is marked Always, so a hidden control takes its row out and the rows below move up.
// WriteFSLines adds the date after these.
constexpr TFileRow FSRows[] = {{"EGrpP11/0"},     {"EGrpPRestFS/0"}, {"EGrpPRestFS/1"}, {"EGrpPRestFS/2"},
                               {"EGrpPRestFS/3"}, {"EGrpPRestFS/4"}, {"EGrpPRestFS/5"}, {"EGrpPRestFS/6"},
                               {"EGrpPRestFS/7"}, {"EGrpPRestFS/8"}, {"EGrpPRestFS/9"}, {"RGrpP9"},
                               {"RGrpP27"},       {"RGrpP8"},        {"EGrpFlParas/0"}, {"EGrpFlParas/1"},
                               {"EGrpFlParas/2"}, {"RGrpP17"},       {"RGrpP16"}};
// The report's parameter rows: the files' without the dates, the P26 line always.
constexpr TFileRow ReportAirRows[] = {{"RGrpP4"},  {"RGrpP5"},  {"RGrpP23"},   {"RGrpP24"}, {"CbBxTCPruefzeit", true},
                                      {"EgrpGeblVlz/0"}, {"RGRpP25"}, {"ChkBxP31"}, {"RGrpP32"},  {"RGrpP6"},
                                      {"RGrpP28"}, {"EGRpVSP/0"}, {"EGRpNSP/0"}};

// The captions that set a file's width.
constexpr const char* ServiceWidthOf[] = {"RGRpP25", "RGrpP6", "RGrpP28", "RGrpP4", "RGrpP5", "RGrpP23",
                                          "RGrpP24", "EGRpVSP", "EGRpNSP", "EgrpGeblVlz", "CbBxTCPruefzeit"};
constexpr const char* FSWidthOf[] = {"EGrpP11", "EGrpPRestFS", "EGrpFlParas", "RGrpP9",
                                     "RGrpP8",  "RGrpP17",     "RGrpP16",     "RGrpP27"};
// The statistics groups of a report section, in order; Shown: only the rows shown.
struct TReportGroup {
  const char* Device;
  const char* Operator;
  bool Shown = false;
};
constexpr TReportGroup StatisticsGroups[] = {{"EGrpStatBrenner", "EGrpStatKundeBrenner"},
                                             {"EgrpDLFehler", "EGrpDLFehlerKunde"},
                                             {"EgrpDGFehler", "EGrpDGFehlerKunde"},
                                             {"EgrpDGMaxFehler", "EGrpDGMaxFehlerKunde"},
                                             {"EGrpStatUeberwach", "EGrpStatKundeUeberwach", true},
                                             {"EGrpStatKlappe", "EGrpStatKundeKlappe"},
                                             {"EGrpStatWarnings", "EGrpStatKundeWarnings", true},
                                             {"EGrpCounter", "EGrpKundeCounter"}};
constexpr int HistoryWidth = 20, HoursWidth = 5;

// A control itself, or every row of an edit group of that name.
QList<const TFormControl*> ControlsOf(const TEepromForm& form, const QString& name) {
  // A control with exactly this name wins; the search for group rows starts only without one. An
  // unknown name ends in an empty list, so its callers add nothing.
  if (const TFormControl* c = form.Control(name)) return {c};
  QList<const TFormControl*> rows;
  // The slash keeps groups apart whose names begin alike: EGrpPelmHist/ does not match
  // EGrpPelmHist_error/0.
  const QString prefix = name + QLatin1Char('/');
  for (const TFormControl& c : form.Controls())
    if (c.Name.startsWith(prefix)) rows << &c;
  return rows;
}

// Hidden controls are measured too, so the column keeps its place when a variant hides a row.
// Names without a control add nothing, and with none found the width is 0.
template <std::size_t N>
int WidthOf(const TEepromForm& form, const char* const (&names)[N], const TParamFileTexts& t) {
  int width = 0;
  for (const char* name : names)
    for (const TFormControl* c : ControlsOf(form, QString::fromLatin1(name)))
      width = qMax(width, int(t.Caption(c->CaptionKey).trimmed().size()));
  return width;
}

template <std::size_t N>
QStringList RowsOf(const TEepromForm& form, const TFileRow (&rows)[N], int width, const TParamFileTexts& t) {
  QStringList lines;
  for (const TFileRow& row : rows)
    if (const TFormControl* c = form.Control(QString::fromLatin1(row.Control)); c && (row.Always || c->Visible))
      lines << ParamRowLine(*c, width, t);
  return lines;
}

// The keys of an air-control file in the order they are tested; Enabled:
// the control takes the line only while enabled.
struct TAirKey {
  const char* Key;
  const char* Control;
  bool Enabled = false;
};
// The order decides for a line that holds two keys: one with both P24 and P23 goes to RGrpP23,
// which stands first.
constexpr TAirKey AirKeys[] = {{"P04", "RGrpP4"},          {"P05", "RGrpP5", true},  {"P23", "RGrpP23"},
                               {"P24", "RGrpP24"},         {"P26", "CbBxTCPruefzeit"}, {"P20", "EgrpGeblVlz/0", true},
                               {"P25", "RGRpP25"},         {"P31", "ChkBxP31"},      {"P32", "RGrpP32"},
                               {"P06", "RGrpP6"},          {"P28", "RGrpP28"},       {"P18", "EGRpVSP/0", true},
                               {"P19", "EGRpNSP/0", true}};

}  // namespace

// The extra column leaves a gap after the longest caption: 24 characters give a width of 25.
int ServiceFileWidth(const TEepromForm& form, const TParamFileTexts& t) { return WidthOf(form, ServiceWidthOf, t) + 1; }
int FSFileWidth(const TEepromForm& form, const TParamFileTexts& t) { return WidthOf(form, FSWidthOf, t) + 1; }

QStringList WriteServiceLines(const TEepromForm& form, int width, const TParamFileTexts& t) {
  return RowsOf(form, ServiceRows, width, t);
}

QStringList WriteFSLines(const TEepromForm& form, int width, const TParamFileTexts& t) {
  QStringList lines = RowsOf(form, FSRows, width, t);
  if (const TFormControl* date = form.Control(QStringLiteral("EGrpModDate/0"))) lines << ParamRowLine(*date, width, t);
  return lines;
}

// True means the line raises no objection, not that a control changed: lines without a key, hidden
// controls and disabled edits give true as well. The form is altered only with apply set and after
// the row has parsed.
bool ReadAirLine(TEepromForm& form, const QString& line, const TParamFileTexts& t, bool apply, QString* why) {
  for (const TAirKey& key : AirKeys) {
    if (!line.contains(QLatin1String(key.Key))) continue;
    const QString name = QString::fromLatin1(key.Control);
    const TFormControl* c = form.Control(name);
    if (!c) {
      if (why) *why = QStringLiteral("no control for %1").arg(QLatin1String(key.Key));
      return false;
    }
    const bool edit = c->Kind == TFormKind::Edit;
    // Tested before the parse, so a malformed value in the row of a hidden control does not refuse
    // the file. Edit controls need to be enabled even where the table does not say so.
    if (!c->Visible || ((key.Enabled || edit) && !c->Enabled)) return true;
    const std::optional<TParamRowValue> row = ParseParamRow(*c, line, t, why);
    if (!row) return false;
    if (!apply) return true;
    switch (row->Kind) {
      case TFormKind::Radio:
      case TFormKind::Combo:
        // An item the variant hides is never chosen by a file.
        if (!c->HiddenItems.contains(row->Index)) form.SetIndex(name, row->Index, TChangeSource::File);
        break;
      case TFormKind::Edit:
        form.SetText(name, row->Text);
        break;
      case TFormKind::Check:
        form.SetChecked(name, row->Checked, TChangeSource::File);
        break;
      default:
        break;
    }
    return true;
  }
  return true;  // no key: the date row
}

std::optional<QString> LoadAirRows(TEepromForm& form, const QStringList& lines, const QString& name,
                                   const TParamFileTexts& t) {
  constexpr int FirstRow = 2;  // line 2 is passed over
  // A file of two lines or fewer has no rows; it passes and leaves the form as it was.
  for (int i = FirstRow; i < lines.size(); ++i) {
    QString why;
    if (!ReadAirLine(form, lines.at(i), t, false, &why)) return FileLineError(name, i, why);
  }
  // Visibility and enabling are looked at afresh for each line here, so a rule run by an earlier
  // row can decide whether a later one is still taken. If applying P04 disabled RGrpP5, the P05
  // row after it would be passed over.
  for (int i = FirstRow; i < lines.size(); ++i) ReadAirLine(form, lines.at(i), t, true, nullptr);
  return std::nullopt;
}

QStringList HistoryLines(const TEepromForm& form, const QString& hours, const QString& codes, const QString& times,
                        const TParamFileTexts& t) {
  QStringList lines;
  if (const TFormControl* c = form.Control(hours + QStringLiteral("/0"))) lines << ParamRowLine(*c, HistoryWidth, t);
  for (int r = 0; r < HistoryRows; ++r) {
    const TFormControl* code = form.Control(codes + u'/' + QString::number(r));
    const TFormControl* time = form.Control(times + u'/' + QString::number(r));
    // Both halves must exist or the row is dropped. The hours' part follows the code's on the same
    // line, so it starts wherever the code's text ends.
    if (code && time) lines << ParamRowLine(*code, HistoryWidth, t) + ParamRowLine(*time, HoursWidth, t);
  }
  return lines;
}

QStringList ServiceReportLines(const TEepromForm& form, const TParamFileTexts& t, int* widthOut) {
  // One width serves the burner, air and statistics sections so that their values line up: longest
  // captions of 18, 24 and 30 give 30, and 31 after the added column.
  int width = qMax(WidthOf(form, ServiceWidthOf, t), WidthOf(form, FSWidthOf, t));
  for (const TReportGroup& g : StatisticsGroups)
    for (const TFormControl* c : ControlsOf(form, QString::fromLatin1(g.Device)))
      width = qMax(width, int(t.Caption(c->CaptionKey).trimmed().size()));
  width += 1;
  auto caption = [&](const char* page) { return t.Caption(form.PageCaptionKey(QString::fromLatin1(page))); };
  QStringList lines{QString(), caption("TbShtFailSafe")};
  lines << RowsOf(form, FSRows, width, t);
  lines << QString() << caption("TBShtAir");
  lines << RowsOf(form, ReportAirRows, width, t);
  for (const bool operatorPage : {false, true}) {
    lines << QString() << caption(operatorPage ? "TBShtStatKunde" : "TbShtStatistik");
    for (const TReportGroup& g : StatisticsGroups)
      for (const TFormControl* c : ControlsOf(form, QString::fromLatin1(operatorPage ? g.Operator : g.Device)))
        if (!g.Shown || c->Visible) lines << ParamRowLine(*c, width, t);
  }
  lines << QString() << caption("TbShtHistory");
  lines << HistoryLines(form, QStringLiteral("EGrpHist"), QStringLiteral("EgrpHist_error"),
                       QStringLiteral("EgrpBetriebsstd"), t);
  if (widthOut) *widthOut = width;
  return lines;
}

QStringList PelmHistoryLines(const TEepromForm& form, const QString& windowCaption, const QString& now,
                             const TParamFileTexts& t) {
  // Nothing is put between the window caption and now, so now has to bring its own leading blank.
  QStringList lines{t.Caption(form.PageCaptionKey(QStringLiteral("TbShtPelmHist"))) + QLatin1Char(' ') +
                        windowCaption + now,
                    QString()};
  lines << HistoryLines(form, QStringLiteral("EGrpPelmHist"), QStringLiteral("EGrpPelmHist_error"),
                       QStringLiteral("EGrpPelmBetrStd"), t);
  for (const TFormControl* c : ControlsOf(form, QStringLiteral("EGrpPelmHistCounter")))
    lines << ParamRowLine(*c, HistoryWidth, t);
  return lines;
}

}  // namespace Vtk370
