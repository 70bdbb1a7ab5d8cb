/*
 * Saves the window's parameters as a text file, loads such files as well as older single-page
 * ones, and builds the body of the report. One ordered list, FileLines, is the layout for writing
 * and reading alike, and values are assigned by line position, not by the caption in the line.
 * Loading runs in two steps: TParse collects the values and stops at the first error, then Apply
 * sets them, so a refused file leaves the window's values as they were. LoadFile picks the layout
 * from the file name, and SaveFile writes only the complete one.
 */
#include "devices/eeprom/rq40/rq40files.h"

#include <QFileInfo>

#include "core/langtexts.h"
#include "core/itemtexts.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/core/eepromparamfile.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40presets.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq40 {

namespace {

enum class TLine { Caption, Empty, Page, Row, Check, Choice, Edit };
// When a line is starred: the control named hidden, or the window analog.
enum class TStar { Never, Hidden, Analog };

struct TFileLine {
  TLine Kind;
  QString Name;  // the control; the page for Page lines
  TStar Star = TStar::Never;
  QString StarOf{};  // the control whose visibility decides (empty: Name)
};

QString N(const char* s) { return QString::fromLatin1(s); }

// Control names count from 0: a count of 9 for EGrpNFS gives EGrpNFS/0 to EGrpNFS/8. With starOf
// empty a row's star follows its own visibility; with a name given the whole group follows that
// one control.
QList<TFileLine> Rows(const char* group, int count, TStar star = TStar::Never, const char* starOf = "") {
  QList<TFileLine> out;
  for (int r = 0; r < count; ++r)
    out << TFileLine{TLine::Row, N(group) + QLatin1Char('/') + QString::number(r), star, N(starOf)};
  return out;
}

// The complete file, line by line.
const QList<TFileLine>& FileLines() {
  // Built on first use and then shared. Counted from 1 the list has 67 lines: the mode page takes
  // 3 to 27 with CbBxOpMode as 5, the inputs and outputs 29 to 47, the factory page 49 to 67.
  // LoadOlderFile and ReportBody hold such numbers as literals, so inserting a line here means
  // changing them too.
  static const QList<TFileLine> lines = [] {
    QList<TFileLine> l{{TLine::Caption, {}}, {TLine::Empty, {}}, {TLine::Page, N("TbShtMode")}, {TLine::Empty, {}},
                       {TLine::Choice, N("CbBxOpMode")}};
    l << Rows("EGrpNFS", 9);
    l << TFileLine{TLine::Choice, N("RgrpPrio"), TStar::Hidden};
    l << Rows("EgrpAnalogTime", 2, TStar::Hidden, "RgrpPrio");
    l << Rows("EgrpAnalog", 5, TStar::Hidden, "EgrpAnalog/0");
    l << Rows("EgrpAnalog2", 5, TStar::Analog);
    l << TFileLine{TLine::Empty, {}} << TFileLine{TLine::Page, N("TbShtIOs")} << TFileLine{TLine::Empty, {}};
    l << TFileLine{TLine::Check, N("ChkGrpInputLogic_0")} << TFileLine{TLine::Check, N("ChkGrpInputLogic_1")};
    l << TFileLine{TLine::Edit, N("EdtFilt/0"), TStar::Hidden} << TFileLine{TLine::Edit, N("EdtHyst/0"), TStar::Hidden};
    l << TFileLine{TLine::Choice, N("CbBxA1out")} << TFileLine{TLine::Choice, N("CbBxA1Comp")} << Rows("EGrpMinMaxA1", 2);
    l << TFileLine{TLine::Choice, N("CbBxA2out")} << TFileLine{TLine::Choice, N("CbBxA2Comp")} << Rows("EGrpMinMaxA2", 2);
    for (const char* box : {"ChkGrpAnzeige_0", "ChkGrpAnzeige_1", "ChkGrpAnzeige_2", "ChkGrpAnzeige_3", "ChkBxNullKVT"})
      l << TFileLine{TLine::Check, N(box)};
    l << TFileLine{TLine::Empty, {}} << TFileLine{TLine::Page, N("TbShtFailSafe")} << TFileLine{TLine::Empty, {}};
    l << Rows("EGrpFs", 10);
    l << TFileLine{TLine::Check, N("ChkBxAnaVar"), TStar::Hidden};
    l << Rows("EGrpFsAnalog", 3, TStar::Hidden, "ChkBxAnaVar");
    l << TFileLine{TLine::Check, N("ChkBxMotorInv")} << TFileLine{TLine::Check, N("ChkBxRQ40S")};
    l << Rows("EGrpParaOrg", 1);
    return l;
  }();
  return lines;
}

// The controls whose captions set the width (besides the statistics rows of the report).
const QStringList WidthControls{N("CbBxOpMode"), N("EdtFilt/0"), N("EdtHyst/0"), N("CbBxA1out"), N("CbBxA1Comp")};
// The closing slash or underscore makes the prefixes exact: the one for EGrpFs leaves out the rows
// of EGrpFsAnalog.
const QStringList WidthGroups{N("EGrpNFS/"),      N("EgrpAnalogTime/"),   N("EgrpAnalog/"), N("EgrpAnalog2/"),
                              N("EGrpMinMaxA1/"), N("EGrpFs/"),           N("ChkGrpInputLogic_"),
                              N("ChkGrpAnzeige_")};
const QStringList ReportGroups{N("EGrpWarnings/"),  N("EGrpErrors/"),         N("EGrpCounter/"),
                               N("EGrpWarningsCustomer/"), N("EGrpResetData/"), N("EGrpErrorsCustomer/"),
                               N("EGrpCounterCustomer/"),  N("EGrpResetDate/")};

QString Caption(const TFormControl& c, int language = -1) {
  if (language < 0) return LangText(c.CaptionKey, c.Name);
  return TLangTexts::Instance().TextIn(language, c.CaptionKey);
}

// Captions are measured in the current language, so the same values may be saved at another width
// after a language change. Loading does not depend on it, as it looks for the equals sign and not
// for a column. The added 1 is the column a star can take: a longest caption of 20 characters
// gives 21.
int Width(const TEepromWindow& w, const QStringList& groups) {
  int longest = 0;
  for (const TFormControl& c : w.Form().Controls()) {
    bool counts = WidthControls.contains(c.Name);
    for (const QString& g : groups) counts = counts || c.Name.startsWith(g);
    if (counts) longest = qMax(longest, int(Caption(c).size()));
  }
  return longest + 1;
}

// The star does not keep a value out of the file and is simply cut off on reading. Under Hidden, a
// control the form does not have gives no star.
bool Starred(const TEepromWindow& w, const TFileLine& l) {
  if (l.Star == TStar::Analog) return w.Caption().contains(QLatin1String(Rq::AnalogMark));
  if (l.Star != TStar::Hidden) return false;
  const TFormControl* c = w.Form().Control(l.StarOf.isEmpty() ? l.Name : l.StarOf);
  return c && !c->Visible;
}

// A control the form lacks gives an empty line instead of none, so the lines behind it keep their
// positions. TParse::control matches this by using up one line for an unknown control.
QString ControlLine(const TEepromWindow& w, const TFileLine& l, int width) {
  const TFormControl* c = w.Form().Control(l.Name);
  if (!c) return {};
  const bool star = Starred(w, l);
  // The star takes up one column itself, so the label field is one shorter: with width 21 a
  // starred line passes 20.
  const int wd = star ? width - 1 : width;
  QString value;
  switch (l.Kind) {
    case TLine::Row:
      // Padded to Length plus one blank: a text of 4 characters with Length 6 is followed by three
      // blanks. Reading takes the text up to the first blank, so a row's text must not contain one
      // itself.
      value = c->Text.leftJustified(qMax(0, c->Length), QLatin1Char(' ')) + QLatin1Char(' ');
      break;
    case TLine::Check:
      value = c->Checked ? QStringLiteral("1") : QStringLiteral("0");
      break;
    case TLine::Choice: {
      const QStringList items = w.ItemsOf(*c);
      // With nothing selected (a negative index) the first item is written.
      value = items.value(c->Index >= 0 ? c->Index : 0);
      break;
    }
    case TLine::Edit:
      value = c->Text;
      break;
    default:
      break;
  }
  const QString label = Caption(*c).trimmed();
  return (star ? QStringLiteral("*") : QString()) + LabelValueLine(label, wd, value);
}

QString PageCaption(const QString& page, int language = -1) {
  const QString key = FormName + QLatin1Char('.') + page;
  return language < 0 ? LangText(key, page) : TLangTexts::Instance().TextIn(language, key);
}

// The file's lines from..to (1-based) at a width.
QStringList Lines(const TEepromWindow& w, int width, int from, int to) {
  QStringList out;
  const QList<TFileLine>& spec = FileLines();
  for (int i = from - 1; i < to && i < spec.size(); ++i) {
    const TFileLine& l = spec.at(i);
    switch (l.Kind) {
      case TLine::Caption: out << w.Caption(); break;
      case TLine::Empty: out << QString(); break;
      case TLine::Page: out << PageCaption(l.Name); break;
      default: out << ControlLine(w, l, width); break;
    }
  }
  return out;
}

// --- reading -----------------------------------------------------------------

struct TValue {
  QString Control;
  TLine Kind;
  QString Text;
  int Index = -1;
  bool Checked = false;
  bool OnlyUnchecked = false;  // a box set only when it is still unchecked
};

// The language whose caption of page the line holds; -1 none.
int LanguageOfPage(const QString& line, const QString& page) {
  for (int n = 0; n < LanguageCount; ++n) {
    // The empty test matters because contains is true for an empty string: a language without this
    // caption would match whatever the line holds. If two languages share a caption, the lower
    // number wins.
    const QString caption = PageCaption(page, n);
    if (!caption.isEmpty() && line.contains(caption)) return n;
  }
  return -1;
}

// The item texts of one language, cut to the number the window offers. If the language's list does
// not come to c.Items entries, the window's own texts stand in, so a position in the result stays
// usable as an item index.
QStringList ItemsIn(const TEepromWindow& w, const TFormControl& c, int language) {
  const QString list = TLangTexts::Instance().TextIn(language, FormName + QLatin1Char('.') + c.Name + QStringLiteral(".items"));
  QStringList items = ItemListToStrings(NormalizeItemList(list, c.Items));
  if (items.size() != c.Items) items = w.ItemsOf(c);
  return items.mid(0, w.ItemsOf(c).size());
}

}  // namespace

int FileWidth(const TEepromWindow& w) { return Width(w, WidthGroups); }

QStringList CompleteFileLines(const TEepromWindow& w) { return Lines(w, FileWidth(w), 1, int(FileLines().size())); }

namespace {

// The parse of a file's lines against a run of the layout: control lines
// give values, page lines the language, empty lines are taken when the file
// has them (older files left some out).
struct TParse {
  TEepromWindow& W;
  const QStringList& Lines;
  QString Name;
  THeaderMessages M = THeaderMessages::Current();
  int At = 1;  // the next line
  // Stays -1 until a page line or the header check tells the language. The other window's files
  // never set it, and the window's own item texts are then tried first.
  int Language = -1;
  QList<TValue> Values{};
  std::optional<QString> Error{};

  QString error(int index, const QString& why) { return FileLineError(Name, index, why); }

  // One control line; false with Error set.
  bool control(const QString& name, TLine kind, bool onlyUnchecked = false) {
    // Tested before the line is fetched, which also covers a skip() that has gone beyond the end.
    if (At >= Lines.size()) {
      Error = error(int(Lines.size()) - 1, QStringLiteral("the file ends early"));
      return false;
    }
    // At moves on here, so the messages below name the line by At - 1, and the line counts as read
    // even if the form has no such control.
    const QString line = Lines.at(At++);
    const TFormControl* c = W.Form().Control(name);
    if (!c) return true;
    const QString bare = line.startsWith(QLatin1Char('*')) ? line.mid(1) : line;
    if (!bare.contains(QLatin1String(" = "))) {
      Error = error(At - 1, M.WrongFormat);
      return false;
    }
    const QString value = LineValue(bare);
    TValue v{name, kind, {}, -1, false, onlyUnchecked};
    switch (kind) {
      case TLine::Row: v.Text = FixDecimalSeparator(value.section(QLatin1Char(' '), 0, 0)); break;
      case TLine::Edit: v.Text = FixDecimalSeparator(value.trimmed()); break;
      case TLine::Check: v.Checked = value.trimmed() == QLatin1String("1"); break;
      case TLine::Choice: {
        // The file's language first (item texts may end with a blank the line's value lost), then the window's
        // own and every other.
        const QStringList shown = W.ItemsOf(*c);
        QList<QStringList> lists{Language >= 0 ? ItemsIn(W, *c, Language) : shown, shown};
        lists << FormItemsInLanguages(FormName, *c);
        v.Index = ItemIndexOfText(value, lists);
        // Lists of other languages may be longer than what this window offers; an index past its
        // own items counts as not found and refuses the file.
        if (v.Index >= shown.size()) v.Index = -1;
        if (v.Index < 0) {
          Error = error(At - 1, M.WrongFormat);
          return false;
        }
        break;
      }
      default: break;
    }
    Values << v;
    return true;
  }

  // Lines of the complete layout from..to (1-based).
  bool run(int from, int to) {
    const QList<TFileLine>& spec = FileLines();
    for (int i = from - 1; i < to && i < spec.size(); ++i) {
      const TFileLine& l = spec.at(i);
      // Older files end after the factory rows: the parameter-set row is not read.
      if (l.Name.startsWith(QLatin1String("EGrpParaOrg"))) break;
      if (l.Kind == TLine::Caption) continue;
      if (l.Kind == TLine::Empty) {
        // When the blank line is missing At stays put, and the next layout entry reads this same
        // line. A second blank line in a row is not skipped but taken for the next entry.
        if (At < Lines.size() && Lines.at(At).trimmed().isEmpty()) ++At;
        continue;
      }
      if (l.Kind == TLine::Page) {
        if (At >= Lines.size()) {
          Error = error(int(Lines.size()) - 1, QStringLiteral("the file ends early"));
          return false;
        }
        // The caption found here also sets the language in which the choices below it are read, up
        // to the next page line.
        Language = LanguageOfPage(Lines.at(At), l.Name);
        if (Language < 0) {
          Error = error(At, M.WrongFormat);
          return false;
        }
        ++At;
        continue;
      }
      if (!control(l.Name, l.Kind)) return false;
    }
    return true;
  }

  void skip(int n) { At += n; }
};

// The values into the window: only enabled controls (analog rows also only shown), in file order.
void Apply(TEepromWindow& w, const QList<TValue>& values) {
  TEepromForm& form = w.Form();
  for (const TValue& v : values) {
    // Looked up for each value in turn, so enabling and visibility are tested as the values set
    // before it have left them.
    const TFormControl* c = form.Control(v.Control);
    if (!c || !c->Enabled) continue;
    // The prefix test is case-sensitive: it hits EgrpAnalogTime, EgrpAnalog and EgrpAnalog2 but
    // not EGrpNFS or EGrpFsAnalog, whose rows need only be enabled.
    const bool analogRow = v.Control.startsWith(QLatin1String("Egrp")) || v.Control == QLatin1String("RgrpPrio");
    if ((analogRow || v.Kind == TLine::Check) && !c->Visible) continue;
    switch (v.Kind) {
      case TLine::Row:
      case TLine::Edit: form.SetText(v.Control, v.Text); break;
      case TLine::Check:
        // Both relay blocks of the other window's file feed the same three boxes. With 1 from A1
        // and 0 from A2 the box is already checked when A2's value comes, and the 0 is passed
        // over; with 0 and then 1 it gets checked. The result is an OR of the two.
        if (!v.OnlyUnchecked || !c->Checked) form.SetChecked(v.Control, v.Checked, TChangeSource::File);
        break;
      case TLine::Choice: form.SetIndex(v.Control, v.Index, TChangeSource::File); break;
      default: break;
    }
  }
  w.Binder().ShowAll();
}

// The other window's relay function "fault message" (item 7 here) is this window's "fault and warnings" (6).
// Of its five fault boxes the last three stand for warning boxes 0, 1 and 3.
constexpr int RqxFaultMessageItem = 7;
constexpr int FaultAndWarningsItem = 6;
constexpr int RqxFaultBoxesSkipped = 2;

// Reads one output's block of nine lines and expects At on its first: two choices, two rows, two
// lines passed over and three boxes. It returns false with the parse's Error set.
bool RqxRelay(TParse& p, const QString& n, bool onlyUnchecked) {
  const QString out = QStringLiteral("CbBxA%1out").arg(n), comp = QStringLiteral("CbBxA%1Comp").arg(n);
  const QString rows = QStringLiteral("EGrpMinMaxA%1/").arg(n);
  if (!p.control(out, TLine::Choice)) return false;
  // Has to stand right behind the read of the output's function, as last() means the newest value
  // and the next control() would add another.
  if (!p.Values.isEmpty() && p.Values.last().Index == RqxFaultMessageItem) p.Values.last().Index = FaultAndWarningsItem;
  if (!p.control(comp, TLine::Choice) || !p.control(rows + QLatin1Char('0'), TLine::Row) ||
      !p.control(rows + QLatin1Char('1'), TLine::Row))
    return false;
  p.skip(RqxFaultBoxesSkipped);
  for (const char* box : {"ChkGrpAnzeige_0", "ChkGrpAnzeige_1", "ChkGrpAnzeige_3"})
    if (!p.control(QString::fromLatin1(box), TLine::Check, onlyUnchecked)) return false;
  return true;
}

QString ChangedToo(const QString& page) {
  return PageCaption(page) + QStringLiteral(": ") +
         LangText(FormName + QStringLiteral(".strcParameterWerdenGeaendert"), QStringLiteral("Parameter werden auch geändert!"));
}

}  // namespace

// The first line must contain the window's caption with the firmware part taken off, so a file
// from another firmware of the same device is not refused here. The preset selection is cleared
// only once the parse has succeeded.
std::optional<QString> LoadCompleteFile(TEepromWindow& w, const QStringList& lines, const QString& fileName) {
  TParse p{w, lines, QFileInfo(fileName).fileName()};
  if (lines.isEmpty() || !lines.first().contains(CaptionWithoutFirmware(w.Caption()))) return p.M.DifferentDevice;
  if (!p.run(2, int(FileLines().size()))) return p.Error;
  ClearPresetSelection(w);
  Apply(w, p.Values);
  return std::nullopt;
}

// The name picks the page: .EPA the inputs and outputs, .EPB the factory page, anything else the
// mode page. The first line then tells two layouts apart: one section of this window's own file,
// or a file of the other window, recognised by its English title.
std::optional<QString> LoadOlderFile(TEepromWindow& w, const QStringList& lines, const QString& fileName) {
  TParse p{w, lines, QFileInfo(fileName).fileName()};
  const QString upper = p.Name.toUpper();
  const bool analogFile = upper.contains(QLatin1String(".EPA"));
  const bool factoryFile = !analogFile && upper.contains(QLatin1String(".EPB"));
  const QString page = analogFile ? QStringLiteral("TbShtIOs") : factoryFile ? QStringLiteral("TbShtFailSafe")
                                                                            : QStringLiteral("TbShtMode");
  const QString rqx = analogFile ? QStringLiteral("Analog Parameters")
                      : factoryFile ? QStringLiteral("Failsafe Parameters")
                                    : QStringLiteral("Service Parameters");
  THeaderFacts facts;
  facts.Caption = w.Caption();
  facts.TypeText = QStringLiteral("RQ40");
  facts.KindText = rqx;
  facts.Firmware = Rq::FwNumber(w.Caption()).value_or(0);
  for (int n = 0; n < LanguageCount; ++n) facts.PageCaptions << PageCaption(page, n);
  facts.CurrentLanguage = TLangTexts::Instance().Language();
  const THeaderCheck check = CheckHeader(THeaderPolicy::RqOlder, lines.value(0), facts, p.M);
  if (check.Refusal) return *check.Refusal;
  QStringList notes;
  if (!lines.value(0).contains(rqx)) {
    // One section of this window, in the language of its caption.
    p.Language = check.Language;
    // The language is already known from the header, so the ranges begin behind the page caption,
    // at the blank line before the controls. The factory range ends at 66, just before the
    // EGrpParaOrg row.
    const bool ok = page == QLatin1String("TbShtMode") ? p.run(4, 27)
                    : page == QLatin1String("TbShtIOs") ? p.run(30, 47)
                                                        : p.run(50, 66);
    if (!ok) return p.Error;
  } else if (factoryFile) {
    // Reading starts at index 1, so skipping five puts the eight EGrpFs rows at indexes 6 to 13
    // and the three EGrpFsAnalog rows at 14 to 16. The window has ten EGrpFs rows; the last two
    // get no value from such a file.
    p.skip(5);
    for (int r = 0; r < 8; ++r)
      if (!p.control(QStringLiteral("EGrpFs/%1").arg(r), TLine::Row)) return p.Error;
    for (int r = 0; r < 3; ++r)
      if (!p.control(QStringLiteral("EGrpFsAnalog/%1").arg(r), TLine::Row)) return p.Error;
  } else if (analogFile) {
    p.skip(1);
    if (!p.control(QStringLiteral("EdtFilt/0"), TLine::Edit) || !p.control(QStringLiteral("EdtHyst/0"), TLine::Edit) ||
        !p.control(QStringLiteral("RgrpPrio"), TLine::Choice))
      return p.Error;
    for (const auto& [group, rows] : {std::pair{"EgrpAnalogTime", 2}, {"EgrpAnalog", 5}, {"EgrpAnalog2", 5}})
      for (int r = 0; r < rows; ++r)
        if (!p.control(QString::fromLatin1(group) + QLatin1Char('/') + QString::number(r), TLine::Row)) return p.Error;
    notes << ChangedToo(QStringLiteral("TbShtMode"));
  } else {
    // CbBxOpMode is read at index 2 and the nine EGrpNFS rows at 3 to 11. The relay blocks follow
    // at 12 to 20 for A1 and 21 to 29 for A2.
    p.skip(1);
    if (!p.control(QStringLiteral("CbBxOpMode"), TLine::Choice)) return p.Error;
    for (int r = 0; r < 9; ++r)
      if (!p.control(QStringLiteral("EGrpNFS/%1").arg(r), TLine::Row)) return p.Error;
    // The other window writes output A2's lines right behind A1's.
    if (!RqxRelay(p, QStringLiteral("1"), false) || !RqxRelay(p, QStringLiteral("2"), true)) return p.Error;
    notes << ChangedToo(QStringLiteral("TbShtIOs"));
  }
  // Shown only after the whole file has been parsed, so a refused file announces no changes.
  for (const QString& note : notes) ShowMessage(note);
  if (page == QLatin1String("TbShtMode")) ClearPresetSelection(w);
  Apply(w, p.Values);
  return std::nullopt;
}

// The width also counts the statistics captions, so it can be larger than that of the saved file.
// widthOut may be null; otherwise it receives the width for the caller's further lines.
QStringList ReportBody(const TEepromWindow& w, int* widthOut) {
  const int width = Width(w, WidthGroups + ReportGroups);
  if (widthOut) *widthOut = width;
  QStringList out{QString()};
  out << Lines(w, width, 3, 3) << Lines(w, width, 5, 27);
  out << QString() << PageCaption(QStringLiteral("TbShtIOs")) << Lines(w, width, 31, 47);
  out << QString() << PageCaption(QStringLiteral("TbShtFailSafe")) << Lines(w, width, 51, 67);
  // The statistics rows are not part of FileLines and come straight from the form. A missing
  // control gives no line here, as nothing reads the report back by position.
  auto rows = [&](const char* group, int count) {
    QStringList r;
    for (int i = 0; i < count; ++i) {
      const TFormControl* c = w.Form().Control(N(group) + QLatin1Char('/') + QString::number(i));
      if (c) r << LabelValueLine(Caption(*c).trimmed(), width, c->Text.leftJustified(qMax(0, c->Length)) + QLatin1Char(' '));
    }
    return r;
  };
  out << QString() << PageCaption(QStringLiteral("TbShtStatistik")) << rows("EGrpWarnings", 6) << rows("EGrpErrors", 5)
      << rows("EGrpCounter", 8);
  out << QString() << PageCaption(QStringLiteral("TbShtStatKunde")) << rows("EGrpWarningsCustomer", 6)
      << rows("EGrpResetData", 3) << rows("EGrpErrorsCustomer", 5) << rows("EGrpCounterCustomer", 8)
      << rows("EGrpResetDate", 1);
  return out;
}

bool SaveFile(TEepromWindow& w, const QString& fileName) {
  // A value the device would refuse is never saved.
  if (w.SymbolsUsable() && !w.ValidatePages({QStringLiteral("TbShtMode"), QStringLiteral("TbShtIOs")})) return false;
  const QStringList lines = CompleteFileLines(w);
  // The lines go through one shared text file, so opening, writing and closing belong together in
  // this order. Success is what the closing reports.
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

bool LoadFile(TEepromWindow& w, const QString& fileName) {
  QStringList lines;
  // An unreadable file returns false without a warning from here, while a refused one is explained
  // by ShowWarning below. The name test after it ignores the folder and accepts .EPC anywhere in
  // the name, in either case.
  if (!ReadParamTextLines(fileName, lines)) return false;
  // The name decides: the complete file, or one of the older single-page layouts.
  const bool complete = QFileInfo(fileName).fileName().toUpper().contains(QLatin1String(".EPC"));
  if (const std::optional<QString> refused =
          complete ? LoadCompleteFile(w, lines, fileName) : LoadOlderFile(w, lines, fileName)) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

}  // namespace Rq40
