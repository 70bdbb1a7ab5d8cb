/*
 * Saves and loads the window's pages as text by running one table per page both ways: the same
 * ordered list decides what is written and at which line each value is expected back. Saving turns
 * each entry and its control into one line of text. Loading checks the header, parses the lines
 * into a list of values without touching the form and applies that list only when nothing was
 * refused, so a rejected file leaves the window as it was. The hooks around the file dialogs add
 * the page validation before a save, the input logic warning and the updates that follow a load.
 */
#include "devices/eeprom/rqx/rqxfiles.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include "core/langtexts.h"
#include "core/itemtexts.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqpresetcontrols.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/rqx/rqxanalog.h"
#include "devices/eeprom/rqx/rqxrules.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rqx {

namespace {


// How a line's value goes in: a row of an edit group (the value up to its
// first blank, the label too), a plain edit (the whole value), a choice, a
// box, a statistics row.
enum class TLine { Row, Edit, Choice, Check, Statistic };
// When the value is taken: always, when the control is enabled, when it is
// shown and enabled, when it is shown; never (written only).
enum class TUse { Always, Enabled, ShownEnabled, Shown, Never };

// One line of a section: the shape of its text, the control it belongs to and the condition under
// which a load hands the value over. Parsed values point back to these entries, so the entries
// must outlive a load.
struct TFileLine {
  TLine Kind;
  QString Control;
  TUse Use;
};

// Row controls are named by group, slash and an index from 0: "EGrpNFS" with a count of 9 gives
// "EGrpNFS/0" to "EGrpNFS/8".
QList<TFileLine> Rows(const char* group, int count, TUse use, TLine kind = TLine::Row) {
  QList<TFileLine> out;
  for (int r = 0; r < count; ++r)
    out << TFileLine{kind, QString::fromLatin1(group) + QLatin1Char('/') + QString::number(r), use};
  return out;
}

// One output takes nine lines: two choices, two rows and five boxes. The first choice is taken
// whatever state its control is in; the others depend on what is shown when their turn comes, so
// the choices have to stand before the rows and boxes.
QList<TFileLine> Output(const QString& n) {
  QList<TFileLine> out{{TLine::Choice, QStringLiteral("CbBxA%1out").arg(n), TUse::Always},
                       {TLine::Choice, QStringLiteral("CbBxA%1Comp").arg(n), TUse::Shown}};
  for (int r = 0; r < 2; ++r)
    out << TFileLine{TLine::Row, QStringLiteral("EGrpMinMaxA%1/%2").arg(n).arg(r), TUse::ShownEnabled};
  for (int b = 0; b < 5; ++b)
    out << TFileLine{TLine::Check, QStringLiteral("ChkGrpErrorA%1_%2").arg(n).arg(b), TUse::ShownEnabled};
  return out;
}

// The lines of a kind, in the writer's order. The analog rows are taken when
// enabled: a curve's group may be hidden, its rows still take the file's values.
const QList<TFileLine>& LinesOf(TFileKind kind) {
  // The lists are static, built on first use and kept until the program ends, which keeps the
  // pointers in TValue valid. Lines are matched by position alone, so inserting or moving an entry
  // shifts the values of files already written. This page has 1 + 9 + 2 * 9 = 28 lines.
  static const QList<TFileLine> service = [] {
    QList<TFileLine> l{{TLine::Choice, QStringLiteral("CbBxOpMode"), TUse::Always}};
    l << Rows("EGrpNFS", 9, TUse::Enabled) << Output(QStringLiteral("1")) << Output(QStringLiteral("2"));
    return l;
  }();
  static const QList<TFileLine> analog = [] {
    QList<TFileLine> l{{TLine::Edit, QStringLiteral("EdtFilt/0"), TUse::Enabled},
                       {TLine::Edit, QStringLiteral("EdtHyst/0"), TUse::Enabled},
                       {TLine::Choice, QStringLiteral("RGrpEingangsPrior"), TUse::Enabled}};
    l << Rows("EGrpAnalogTime", 2, TUse::Enabled) << Rows("EGrpAnalog", 5, TUse::Enabled)
      << Rows("EGrpAnalog2", 5, TUse::Enabled);
    return l;
  }();
  static const QList<TFileLine> factory = [] {
    QList<TFileLine> l;
    for (const char* g : {"RGrpE1Signal", "RGrpLogE1", "RGrpE2Signal", "RGrpLogE2"})
      l << TFileLine{TLine::Choice, QString::fromLatin1(g), TUse::Enabled};
    // The write-only row has to stay last: LoadSection ends its run at the first entry marked
    // Never, and an entry behind it would not be loaded.
    l << Rows("EGrpFs", 11, TUse::Enabled) << Rows("EGrpParaOrg", 1, TUse::Never);
    return l;
  }();
  static const QList<TFileLine> statistics = [] {
    QList<TFileLine> l;
    for (const auto& [g, n] : {std::pair{"EGrpStatistic", 6}, {"EGrpCounter", 4}, {"EGrpPower", 2},
                               {"EGrpCounterCustom", 5}, {"EGrptemps", 5}})
      l << Rows(g, n, TUse::Enabled, TLine::Statistic);
    return l;
  }();
  switch (kind) {
    case TFileKind::Service: return service;
    case TFileKind::Analog: return analog;
    case TFileKind::Factory: return factory;
    case TFileKind::Statistics: break;
  }
  return statistics;
}

// The labels the width is taken over.
QStringList WidthControls(TFileKind kind) {
  auto rows = [](const char* g, int n) {
    QStringList out;
    for (int r = 0; r < n; ++r) out << QString::fromLatin1(g) + QLatin1Char('/') + QString::number(r);
    return out;
  };
  switch (kind) {
    case TFileKind::Service: return rows("EGrpNFS", 9);
    // Only these labels are measured, yet the page's other lines are laid out with the same width.
    case TFileKind::Analog: return QStringList{QStringLiteral("RGrpEingangsPrior")} + rows("EGrpAnalog", 5);
    case TFileKind::Factory: return rows("EGrpFs", 11);
    case TFileKind::Statistics: break;
  }
  // Statistics lines put the value before the label and need no common width. Width then returns
  // 1, which LineOf leaves unused for them.
  return {};
}

// A caption text set on the control wins over the translated caption, and the control's name is
// handed over as the default for a missing translation.
QString Label(const TFormControl& c) {
  QString caption = c.CaptionText.isEmpty() ? LangText(c.CaptionKey, c.Name) : c.CaptionText;
  // A radio group's caption is written without its leading blank.
  if (c.Kind == TFormKind::Radio && caption.startsWith(QLatin1Char(' '))) caption.remove(0, 1);
  return caption;
}

// Counts characters: labels of 12 and 17 give 18. Names the form does not have are skipped, and
// without a single label the result is 1.
int Width(const TEepromWindow& w, TFileKind kind) {
  int longest = 0;
  for (const QString& name : WidthControls(kind))
    if (const TFormControl* c = w.Form().Control(name)) longest = qMax(longest, int(Label(*c).size()));
  return longest + 1;
}

// A control missing from the form yields an empty line instead of no line. The reader counts
// lines, so the ones behind it keep their places, and Parse accepts whatever stands there.
QString LineOf(const TEepromWindow& w, const TFileLine& l, int width) {
  const TFormControl* c = w.Form().Control(l.Control);
  if (!c) return QString();
  switch (l.Kind) {
    case TLine::Row:
      // The text is filled up to the control's length, then come a blank and the unit: with a
      // length of 5, "12" gets three blanks of filling. Longer texts are not cut, and qMax turns a
      // negative length into no filling. Parse reads up to the first blank and so drops filling
      // and unit again.
      return LabelValueLine(Label(*c), width,
                            c->Text.leftJustified(qMax(0, c->Length), QLatin1Char(' ')) + QLatin1Char(' ') + c->Unit);
    case TLine::Edit: return LabelValueLine(Label(*c), width, c->Text);
    case TLine::Choice: {
      // Without a selection the first item stands in the file (the control keeps none).
      const QStringList items = w.ItemsOf(*c);
      // value() gives an empty text when the list has no item at that index, so a choice without
      // items still writes its line.
      return LabelValueLine(Label(*c), width, items.value(c->Index >= 0 ? c->Index : 0));
    }
    case TLine::Check: return LabelValueLine(Label(*c), width, c->Checked ? QStringLiteral("1") : QStringLiteral("0"));
    case TLine::Statistic: break;
  }
  // The statistics edits hold eight characters.
  return StatisticLine(c->Text, StatisticFieldWidth, Label(*c).trimmed());
}

QString HeaderLine(const TEepromWindow& w, TFileKind kind, const QDateTime& now) {
  QString line = FileWord(kind) + QLatin1Char(' ') + w.Caption();
  if (kind == TFileKind::Statistics) line += QLatin1Char(' ') + QLocale().toString(now, QLocale::ShortFormat);
  return line;
}

// --- reading ---------------------------------------------------------------------

struct TValue {
  // Points into one of the static lists of LinesOf; Apply dereferences it without a test, so Parse
  // has to set it for each value.
  const TFileLine* Line = nullptr;
  QString Text;
  QString Label;
  // Stays -1 unless a choice has matched one of its items.
  int Index = -1;
  bool Checked = false;
  bool Empty = false;  // a row written without a value: the control keeps its own
};

// Turns one line into a value without changing the window. A returned text is the reason to refuse
// the file; nullopt means the line is accepted. A control missing from the form accepts any text,
// and Apply passes over its value later.
std::optional<QString> Parse(const TEepromWindow& w, const TFileLine& l, const QString& line, TValue& v) {
  const TFormControl* c = w.Form().Control(l.Control);
  v.Line = &l;
  if (!c) return std::nullopt;
  if (l.Kind == TLine::Statistic) {
    const std::optional<TStatisticRow> row = StatisticRowOfLine(line);
    if (!row) return QStringLiteral("no \"x\" in the row of %1").arg(c->Name);
    // Rows take their label from the file: one no row can hold is refused, never laid out.
    if (const QString refused = OverlongLabelText(row->Label, c->Name); !refused.isEmpty()) return refused;
    v.Text = row->Text;
    v.Label = row->Label;
    return std::nullopt;
  }
  // The blanks belong to the separator: a line with "=" but no blanks around it is refused.
  if (!line.contains(QLatin1String(" = "))) return QStringLiteral("no \" = \" in the row of %1").arg(c->Name);
  const QString value = LineValue(line);
  // The label is not compared with the control's own, because the position ties a line to its
  // control. It is kept so that Apply can give it to a row.
  v.Label = LineLabel(line).trimmed();
  if (const QString refused = OverlongLabelText(v.Label, c->Name); !refused.isEmpty()) return refused;
  switch (l.Kind) {
    case TLine::Row:
    case TLine::Edit: {
      // A row's value ends at its first blank: "  12 s" is trimmed to "12 s" and cut to "12". A
      // plain edit is judged whole, so the same text would be refused there as no number.
      const QString number = FixDecimalSeparator(l.Kind == TLine::Row ? value.trimmed().section(QLatin1Char(' '), 0, 0)
                                                                      : value.trimmed());
      // An empty value is no error; Apply then leaves the control's text alone, and a row's label
      // with it.
      if (number.isEmpty()) {
        v.Empty = true;
        return std::nullopt;
      }
      if (!NumberOfText(number))
        return QStringLiteral("%1 is no number for %2").arg(QuotedFileText(value.trimmed()), c->Name);
      v.Text = number;
      return std::nullopt;
    }
    case TLine::Choice: {
      // The window's items first, then the control's in every language (a file saved under another).
      const QStringList items = w.ItemsOf(*c);
      v.Index = ItemIndexOfText(value, QList<QStringList>{items} + FormItemsInLanguages(w.Kind().FormName, *c),
                                Qt::CaseInsensitive);
      // A match must also be an index into the window's own items. One beyond them counts as no
      // match, so the line is refused and SetIndex does not get an index past the list.
      if (v.Index >= items.size()) v.Index = -1;
      if (v.Index < 0) return QStringLiteral("%1 is no item of %2").arg(QuotedFileText(value.trimmed()), c->Name);
      return std::nullopt;
    }
    case TLine::Check:
      if (value.trimmed() != QLatin1String("0") && value.trimmed() != QLatin1String("1"))
        return QStringLiteral("%1 is neither 0 nor 1 for %2").arg(QuotedFileText(value.trimmed()), c->Name);
      v.Checked = value.trimmed() == QLatin1String("1");
      return std::nullopt;
    case TLine::Statistic: break;
  }
  return std::nullopt;
}

// Asked directly before a value goes in, not while parsing, so the answer reflects the values
// applied before it.
bool Takes(const TFormControl& c, TUse use) {
  switch (use) {
    case TUse::Always: return true;
    case TUse::Enabled: return c.Enabled;
    case TUse::ShownEnabled: return c.Visible && c.Enabled;
    case TUse::Shown: return c.Visible;
    case TUse::Never: break;
  }
  return false;
}

// The values in file order, each judged when its turn comes (a choice's
// rules run before the lines behind it).
void Apply(TEepromWindow& w, const QList<TValue>& values) {
  // The loop relies on the file order of the values. Sorting them, or collecting the controls
  // beforehand, would judge later lines by a state that an earlier choice has not yet changed.
  TEepromForm& form = w.Form();
  for (const TValue& v : values) {
    const TFileLine& l = *v.Line;
    const TFormControl* c = form.Control(l.Control);
    // A value that is not taken is dropped without a message, and the load still counts as
    // successful.
    if (!c || !Takes(*c, l.Use)) continue;
    switch (l.Kind) {
      case TLine::Choice: form.SetIndex(l.Control, v.Index, TChangeSource::File); break;
      case TLine::Check: form.SetChecked(l.Control, v.Checked, TChangeSource::File); break;
      case TLine::Edit:
        if (!v.Empty) form.SetText(l.Control, v.Text);
        break;
      case TLine::Row:
      case TLine::Statistic:
        // Leaving here skips the caption too, so a row without a value keeps its present label.
        if (v.Empty) break;
        form.SetText(l.Control, v.Text);
        if (!v.Label.isEmpty()) form.SetCaptionText(l.Control, v.Label);
        break;
    }
  }
  // Labels may have come from the file, so captions and values are both shown anew, once after the
  // last value.
  w.ShowCaptions();
  w.Binder().ShowAll();
}

}  // namespace

// The same word is written into the header and expected by LoadSection. Changing one would make
// the files already saved under the old word fail the header check.
QString FileWord(TFileKind kind) {
  switch (kind) {
    case TFileKind::Service: return QStringLiteral("Service Parameters");
    case TFileKind::Analog: return QStringLiteral("Analog Parameters");
    case TFileKind::Factory: return QStringLiteral("Failsafe Parameters");
    case TFileKind::Statistics: break;
  }
  return QStringLiteral("Statistic Data");
}

// The names are compared exactly, case included. With no match, saving and loading a group return
// false, while BeforeFileDialog lets the dialog go ahead.
std::optional<TFileKind> FileKindOfGroup(const QString& group) {
  if (group == QLatin1String("GrpBxServiceFile")) return TFileKind::Service;
  if (group == QLatin1String("GrpBxAnalogFile")) return TFileKind::Analog;
  if (group == QLatin1String("GrpBxFSFile")) return TFileKind::Factory;
  if (group == QLatin1String("GrpBxStatFile")) return TFileKind::Statistics;
  return std::nullopt;
}

// The header is at index 0, the empty line at 1 and the values start at 2, where LoadSection
// begins to read. The service section therefore has 2 + 28 = 30 lines.
QStringList SectionLines(const TEepromWindow& w, TFileKind kind, const QDateTime& now) {
  QStringList lines{HeaderLine(w, kind, now), QString()};
  const int width = Width(w, kind);
  for (const TFileLine& l : LinesOf(kind)) lines << LineOf(w, l, width);
  return lines;
}

// The place of the later sections depends on the analog page. Without it the factory header is at
// index 32 (title, 30 service lines, one empty line); with it 17 analog lines and another empty
// one move it to 50.
QStringList SaveAllLines(const TEepromWindow& w, const QDateTime& now) {
  QStringList lines{QStringLiteral("Parameter file ") + w.Caption()};
  lines << SectionLines(w, TFileKind::Service, now) << QString();
  if (w.Form().PageVisible(AnalogPage)) lines << SectionLines(w, TFileKind::Analog, now) << QString();
  lines << SectionLines(w, TFileKind::Factory, now) << QString();
  lines << SectionLines(w, TFileKind::Statistics, now);
  return lines;
}

std::optional<QString> LoadSection(TEepromWindow& w, TFileKind kind, const QStringList& lines, const QString& name) {
  THeaderFacts facts;
  facts.Caption = w.Caption();
  facts.TypeText = w.Caption().left(4);
  facts.KindText = FileWord(kind);
  // A caption that does not end in the firmware's two digits takes no file.
  facts.Firmware = Rq::FwNumber(w.Caption()).value_or(-1);
  const THeaderCheck header =
      CheckHeader(THeaderPolicy::RqFirmware, lines.value(0), facts, THeaderMessages::Current());
  if (header.Refusal) return *header.Refusal;
  QList<TValue> values;
  int at = 2;  // line 2 is passed over
  for (const TFileLine& l : LinesOf(kind)) {
    // Ends the run instead of skipping one entry, which works because the write-only row is the
    // last of its list.
    if (l.Use == TUse::Never) break;
    // Too few lines refuse the file, while extra lines behind the run are ignored. A service file
    // of 20 lines fails when index 20 is due, and the error is placed at index 19, its last line.
    if (at >= lines.size())
      return FileLineError(name, int(lines.size()) - 1, QStringLiteral("the file ends before the row of %1").arg(l.Control));
    TValue v;
    if (const std::optional<QString> why = Parse(w, l, lines.at(at), v)) return FileLineError(name, at, *why);
    values << v;
    ++at;
  }
  // Reached only after the last line has parsed; from here on nothing can refuse the file any
  // more.
  Apply(w, values);
  return std::nullopt;
}

void WarnNegativeLogic(TEepromWindow& w) {
  const std::optional<int> at = w.Symbols().RamAddress(QStringLiteral("RQ_LogicE"));
  if (!w.SymbolsUsable() || !at || !TEepromJobEngine::ProtocolOpen()) return;
  // The window can be destroyed while the read is under way. The reader gets a stop condition for
  // that, and the pointer is tested again before a message is shown.
  QPointer<TEepromWindow> alive(&w);
  TSyncReader reader([alive] { return !alive; });
  const std::optional<quint8> logic = reader.Read('D', quint16(*at));
  // The mask keeps bits 0 and 1: a byte of 0x06 leaves 0x02 and warns, 0x04 leaves 0 and stays
  // quiet.
  if (!alive || !logic || (*logic & 0x03) == 0) return;
  ShowWarning(LangText(FormName + QStringLiteral(".strcNegativeLogikAktiv"), QStringLiteral("Negative Logik aktiv!")));
}

// Returning false keeps the dialog from going ahead. Loads and statistics saves pass without
// validation; for the other saves the rows of the one page concerned must be valid.
bool BeforeFileDialog(TEepromWindow& w, const QString& group, bool save) {
  const std::optional<TFileKind> kind = FileKindOfGroup(group);
  if (!kind) return true;
  if (!save) {
    if (*kind == TFileKind::Service) WarnNegativeLogic(w);
    return true;
  }
  if (*kind == TFileKind::Statistics) return true;
  const QString page = *kind == TFileKind::Service ? ServicePage : *kind == TFileKind::Analog ? AnalogPage : FactoryPage;
  // A value the device would refuse is never saved; the input logic is told even then.
  QPointer<TEepromWindow> alive(&w);
  const bool valid = w.ValidatePages({page});
  // Validation may outlast the window, so the pointer is tested before the window is used again.
  // The warning does not affect the result.
  if (alive && *kind == TFileKind::Service) WarnNegativeLogic(w);
  return alive && valid;
}

// The text is complete before the file is opened. Open, write and close work on one shared text
// file, so no other use of it may come between them. The result of closing is the result of the
// save.
bool SaveGroupFile(TEepromWindow& w, const QString& group, const QString& fileName) {
  const std::optional<TFileKind> kind = FileKindOfGroup(group);
  if (!kind) return false;
  const QStringList lines = SectionLines(w, *kind, QDateTime::currentDateTime());
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

// A refusal by LoadSection is shown here with the bare file name, without its folder. An unknown
// group or a failed read returns false before anything in the window changes.
bool LoadGroupFile(TEepromWindow& w, const QString& group, const QString& fileName) {
  const std::optional<TFileKind> kind = FileKindOfGroup(group);
  QStringList lines;
  if (!kind || !ReadParamTextLines(fileName, lines)) return false;
  if (const std::optional<QString> refused = LoadSection(w, *kind, lines, QFileInfo(fileName).fileName())) {
    ShowWarning(*refused);
    return false;
  }
  // The chart is drawn from the page's rows, so this has to follow the load.
  if (*kind == TFileKind::Analog) DrawCharacteristics(w);
  // A loaded adjustable file is no longer the preset shown.
  if (*kind == TFileKind::Service) Rq::ClearPresetSelection(w);
  return true;
}

void SaveAll(TEepromWindow& w) {
  QPointer<TEepromWindow> alive(&w);
  // The file takes the values as they stand in the window, not from the device, so the user has to
  // confirm that everything was read out. Any answer but yes ends here.
  const bool complete = AskYesNo(
      LangText(FormName + QStringLiteral(".strcAlleDatenAktuell"), QStringLiteral("Wurde das Gerät komplett ausgelesen?")));
  if (!alive || !complete) return;
  QString name;
  // The window can go away while the dialog is open, so the pointer is tested after it, even when
  // a name was chosen.
  if (!ExecuteSaveDialog(LangText(QStringLiteral("strcParamDateiSpeichern"), QStringLiteral("Parameter-Datei speichern")),
                         LangText(QStringLiteral("strcFilterTXT"), QStringLiteral("Protokol (*.TXT)|*.TXT")),
                         QStringLiteral("*.TXT"), name) ||
      !alive)
    return;
  const QStringList lines = SaveAllLines(w, QDateTime::currentDateTime());
  if (!OpenTextFileWrite(name)) return;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  CloseTextFile();
}

}  // namespace Rqx
