#include "devices/eeprom/rq40/rq40files.h"

#include <QFileInfo>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/core/eepromparamfile.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq40/rq40.h"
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

QList<TFileLine> Rows(const char* group, int count, TStar star = TStar::Never, const char* starOf = "") {
  QList<TFileLine> out;
  for (int r = 0; r < count; ++r)
    out << TFileLine{TLine::Row, N(group) + QLatin1Char('/') + QString::number(r), star, N(starOf)};
  return out;
}

// The complete file, line by line.
const QList<TFileLine>& FileLines() {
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

int Width(const TEepromWindow& w, const QStringList& groups) {
  int longest = 0;
  for (const TFormControl& c : w.Form().Controls()) {
    bool counts = WidthControls.contains(c.Name);
    for (const QString& g : groups) counts = counts || c.Name.startsWith(g);
    if (counts) longest = qMax(longest, int(Caption(c).size()));
  }
  return longest + 1;
}

bool Starred(const TEepromWindow& w, const TFileLine& l) {
  if (l.Star == TStar::Analog) return w.Caption().contains(QLatin1String(Rq::AnalogMark));
  if (l.Star != TStar::Hidden) return false;
  const TFormControl* c = w.Form().Control(l.StarOf.isEmpty() ? l.Name : l.StarOf);
  return c && !c->Visible;
}

QString ControlLine(const TEepromWindow& w, const TFileLine& l, int width) {
  const TFormControl* c = w.Form().Control(l.Name);
  if (!c) return {};
  const bool star = Starred(w, l);
  const int wd = star ? width - 1 : width;
  QString value;
  switch (l.Kind) {
    case TLine::Row:
      value = c->Text.leftJustified(qMax(0, c->Length), QLatin1Char(' ')) + QLatin1Char(' ');
      break;
    case TLine::Check:
      value = c->Checked ? QStringLiteral("1") : QStringLiteral("0");
      break;
    case TLine::Choice: {
      const QStringList items = w.ItemsOf(*c);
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
};

// The language whose caption of page the line holds; -1 none.
int LanguageOfPage(const QString& line, const QString& page) {
  for (int n = 0; n < LanguageCount; ++n) {
    const QString caption = PageCaption(page, n);
    if (!caption.isEmpty() && line.contains(caption)) return n;
  }
  return -1;
}

QStringList ItemsIn(const TEepromWindow& w, const TFormControl& c, int language) {
  const QString list = TLangTexts::Instance().TextIn(language, FormName + QLatin1Char('.') + c.Name + QStringLiteral(".items"));
  QStringList items = ItemListToStrings(NormalizeItemList(list, c.Items));
  if (items.size() != c.Items) items = w.ItemsOf(c);
  return items.mid(0, w.ItemsOf(c).size());
}

}  // namespace

int FileWidth(const TEepromWindow& w) { return Width(w, WidthGroups); }

QStringList CompleteFileLines(const TEepromWindow& w) { return Lines(w, FileWidth(w), 1, int(FileLines().size())); }

std::optional<QString> LoadCompleteFile(TEepromWindow& w, const QStringList& lines, const QString& fileName) {
  const THeaderMessages m = THeaderMessages::Current();
  const QString name = QFileInfo(fileName).fileName();
  auto error = [&name](int index, const QString& why) { return FileLineError(name, index, why); };
  if (lines.isEmpty() || !lines.first().contains(CaptionWithoutFirmware(w.Caption()))) return m.DifferentDevice;
  const QList<TFileLine>& spec = FileLines();
  QList<TValue> values;
  int language = -1;
  for (int i = 1; i < spec.size(); ++i) {
    const TFileLine& l = spec.at(i);
    // Older files end after the factory rows: the parameter-set row is not read.
    if (l.Name.startsWith(QLatin1String("EGrpParaOrg"))) break;
    if (i >= lines.size()) return error(int(lines.size()) - 1, QStringLiteral("the file ends early"));
    const QString line = lines.at(i);
    if (l.Kind == TLine::Empty || l.Kind == TLine::Caption) continue;
    if (l.Kind == TLine::Page) {
      language = LanguageOfPage(line, l.Name);
      if (language < 0) return error(i, m.WrongFormat);
      continue;
    }
    const TFormControl* c = w.Form().Control(l.Name);
    if (!c) continue;
    const QString bare = line.startsWith(QLatin1Char('*')) ? line.mid(1) : line;
    if (!bare.contains(QLatin1String(" = "))) return error(i, m.WrongFormat);
    const QString value = LineValue(bare);
    TValue v{l.Name, l.Kind, {}, -1, false};
    switch (l.Kind) {
      case TLine::Row:
        v.Text = FixDecimalSeparator(value.section(QLatin1Char(' '), 0, 0));
        break;
      case TLine::Edit:
        v.Text = FixDecimalSeparator(value.trimmed());
        break;
      case TLine::Check:
        v.Checked = value.trimmed() == QLatin1String("1");
        break;
      case TLine::Choice: {
        // Item texts may end with a blank the line's value lost.
        const QStringList items = ItemsIn(w, *c, language);
        for (int k = 0; k < items.size() && v.Index < 0; ++k)
          if (items.at(k).trimmed() == value.trimmed()) v.Index = k;
        if (v.Index < 0) return error(i, m.WrongFormat);
        break;
      }
      default:
        break;
    }
    values << v;
  }
  // Every line passed: the values go in, the mode's rows ruled by the mode first.
  TEepromForm& form = w.Form();
  for (const TValue& v : values) {
    const TFormControl* c = form.Control(v.Control);
    if (!c || !c->Enabled) continue;
    const bool analogRow = v.Control.startsWith(QLatin1String("Egrp")) || v.Control == QLatin1String("RgrpPrio");
    if ((analogRow || v.Kind == TLine::Check) && !c->Visible) continue;
    switch (v.Kind) {
      case TLine::Row:
      case TLine::Edit: form.SetText(v.Control, v.Text); break;
      case TLine::Check: form.SetChecked(v.Control, v.Checked, TChangeSource::File); break;
      case TLine::Choice: form.SetIndex(v.Control, v.Index, TChangeSource::File); break;
      default: break;
    }
  }
  w.Binder().ShowAll();
  return std::nullopt;
}

QStringList ReportBody(const TEepromWindow& w, int* widthOut) {
  const int width = Width(w, WidthGroups + ReportGroups);
  if (widthOut) *widthOut = width;
  QStringList out{QString()};
  out << Lines(w, width, 3, 3) << Lines(w, width, 5, 27);
  out << QString() << PageCaption(QStringLiteral("TbShtIOs")) << Lines(w, width, 31, 47);
  out << QString() << PageCaption(QStringLiteral("TbShtFailSafe")) << Lines(w, width, 51, 67);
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
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

bool LoadFile(TEepromWindow& w, const QString& fileName) {
  if (!OpenTextFileRead(fileName)) return false;
  QStringList lines;
  QString line;
  while (SharedTextFile().ReadLine(line)) lines << line;
  CloseTextFile();
  if (const std::optional<QString> refused = LoadCompleteFile(w, lines, fileName)) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

}  // namespace Rq40
