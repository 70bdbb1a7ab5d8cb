/*
 * Writes and reads the text files of a window's parameter and statistics pages from tables of
 * rows, and builds report sections from such tables too. A table row names a control and says when
 * it has a line; HasLine answers that for writing and loading alike, so both agree on the form as
 * it stands. Saving collects its lines before the file is opened. Loading checks the header,
 * parses the rows it expects and only then changes the form. UseOlderFiles hangs both onto a
 * window kind, where the page of a file group picks the kind of file.
 */
#include "devices/eeprom/vtk4/olderfiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "devices/eeprom/core/eepromfiles.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Vtk4 {

namespace {

bool HasLine(const TEepromForm& form, const TOlderRow& row, const TFormControl& c) {
  switch (row.Shown) {
    case TOlderShown::Always:
      return true;
    case TOlderShown::Visible:
      return c.Visible;
    case TOlderShown::FrameVisible: {
      // The control's own visibility does not count here, and a control without a frame is taken
      // as shown.
      const TFormFrame* f = form.Frame(c.Frame);
      return !f || f->Visible;
    }
  }
  return false;
}

const QList<TOlderRow>& RowsOf(const TOlderFiles& files, TOlderFileKind kind) {
  switch (kind) {
    case TOlderFileKind::Service:
      return files.Service;
    case TOlderFileKind::Failsafe:
      return files.Failsafe;
    case TOlderFileKind::Statistics:
      break;
  }
  return files.Statistics;
}

QString HeaderOf(TOlderFileKind kind) {
  switch (kind) {
    case TOlderFileKind::Service:
      return ServiceHeader;
    case TOlderFileKind::Failsafe:
      return FailsafeHeader;
    case TOlderFileKind::Statistics:
      break;
  }
  return StatisticHeader;
}

QStringList ParamFile(const TEepromForm& form, const QList<TOlderRow>& rows, TOlderFileKind kind,
                      const QString& type, const TParamFileTexts& t) {
  // The empty second line belongs to the layout: LoadParamRows starts at the third.
  QStringList lines{HeaderOf(kind) + QLatin1Char(' ') + type, QString()};
  lines << OlderParamLines(form, rows, OlderCaptionWidth(form, rows, t) + 1, t);
  return lines;
}

// One parameter row's line into a value the loader applies.
std::optional<TParamRowValue> ParseRow(const TFormControl& c, const TOlderRow& row, const QString& line,
                                       const TParamFileTexts& t, QString* why) {
  if (!row.Applied) {
    // Only checked: its value follows from others (the ignition time) or is the device's own.
    if (line.contains(QLatin1String(" = "))) return TParamRowValue{c.Name, c.Kind, c.Index, c.Text, c.Checked};
    *why = QStringLiteral("no \" = \"");
    return std::nullopt;
  }
  return ParseParamRow(c, line, t, why);
}

struct TStatisticsValue {
  QString Control;
  QString Text;
  QString Label;
};

// A statistics line: the value before the first "x" (its blanks kept), the
// label after "x ". The value is blank or a count.
std::optional<TStatisticsValue> ParseStatisticsLine(const TFormControl& c, const QString& line, QString* why) {
  const int x = int(line.indexOf(QLatin1Char('x')));
  // Refuses a line without an x, where the index is -1, and one that begins with it, since a
  // character must stand in front.
  if (x < 1) {
    *why = QStringLiteral("no \"x\" after the value of %1").arg(c.Name);
    return std::nullopt;
  }
  // Drops the character before the x as the separator. In "  12 x Start" the x is at 5, so the
  // value is "  12" and the label from 7 on is "Start".
  const QString value = line.left(x - 1);
  // A blank value passes as it is; anything else must be an unsigned number that fits 64 bits.
  bool ok = value.trimmed().isEmpty();
  if (!ok) value.trimmed().toULongLong(&ok);
  if (!ok) {
    *why = QStringLiteral("%1 is no count for %2").arg(QuotedFileText(value.trimmed()), c.Name);
    return std::nullopt;
  }
  // The label goes into the row as the file has it: one no row can hold is refused.
  const QString label = line.mid(x + 2);
  if (const QString refused = OverlongLabelText(label, c.Name); !refused.isEmpty()) {
    *why = refused;
    return std::nullopt;
  }
  return TStatisticsValue{c.Name, value, label};
}

// Rows are matched by position, not by label, as the label is itself part of what is loaded. A
// missing row refuses the file with the form unchanged; lines after the last row are not looked
// at.
std::optional<QString> LoadStatisticsRows(TEepromForm& form, const QList<TOlderRow>& rows, const QStringList& lines,
                                          const QString& name, int firstRow) {
  QList<TStatisticsValue> values;
  int i = firstRow;
  for (const TFormControl* c : OlderRowControls(form, rows)) {
    if (i >= lines.size())
      return FileLineError(name, i - 1, QStringLiteral("the file ends before the row of %1").arg(c->Name));
    QString why;
    const std::optional<TStatisticsValue> v = ParseStatisticsLine(*c, lines.at(i), &why);
    if (!v) return FileLineError(name, i, why);
    values << *v;
    ++i;
  }
  // The label from the file becomes the row's caption text, which OlderCaption then prefers to the
  // language text.
  for (const TStatisticsValue& v : values) {
    form.SetText(v.Control, v.Text);
    form.SetCaptionText(v.Control, v.Label);
  }
  return std::nullopt;
}

// A line's label: what stands before its " = ", without the padding.
QString LabelOf(const QString& line) {
  const int at = int(line.indexOf(QLatin1String(" = ")));
  return at < 0 ? QString() : line.left(at).trimmed();
}

// Whether a line is the row of c: its label is c's caption.
bool IsRowOf(const QString& line, const TFormControl& c, const TParamFileTexts& t) {
  // The test for an empty label keeps a line without a separator from matching a control whose
  // caption is empty.
  return !LabelOf(line).isEmpty() && LabelOf(line) == OlderCaption(c, t).trimmed();
}

// Whether a line is the row of a control the table names but the window writes no line for now.
bool IsRowWithoutLine(const TEepromForm& form, const QList<TOlderRow>& rows, const QString& line,
                      const TParamFileTexts& t) {
  for (const TOlderRow& row : rows) {
    const TFormControl* c = form.Control(QString::fromLatin1(row.Control));
    if (c && !HasLine(form, row, *c) && IsRowOf(line, *c, t)) return true;
  }
  return false;
}

// Walks the expected controls and the file together by label, so files of variants with more or
// fewer rows still load. With A, B and C expected, a file with A and C leaves B alone: at B the
// line is C's, a later row, so the loop goes on to C with the same line. Lines after the last
// expected row are not looked at.
std::optional<QString> LoadParamRows(TEepromForm& form, const QList<TOlderRow>& rows, const QStringList& lines,
                                     const QString& name, const TParamFileTexts& t) {
  QList<std::pair<const TOlderRow*, const TFormControl*>> expected;
  for (const TOlderRow& row : rows)
    if (const TFormControl* c = form.Control(QString::fromLatin1(row.Control)); c && HasLine(form, row, *c))
      expected.append({&row, c});
  // Looks forward only: the row of a control already passed is no reason to skip the current one.
  auto laterRow = [&](int k, const QString& line) {
    for (int n = k + 1; n < expected.size(); ++n)
      if (IsRowOf(line, *expected.at(n).second, t)) return true;
    return false;
  };
  QList<TParamRowValue> values;
  int i = 2;  // line 2 is passed over
  bool mayEnd = false;
  for (int k = 0; k < expected.size(); ++k) {
    const auto [row, c] = expected.at(k);
    // A file of a variant with more rows: the rows this one lacks are passed over,
    // never read into the next control.
    while (i < lines.size() && !IsRowOf(lines.at(i), *c, t) && IsRowWithoutLine(form, rows, lines.at(i), t)) ++i;
    if (i >= lines.size()) {
      if (mayEnd) break;
      return FileLineError(name, i - 1, QStringLiteral("the file ends before the row of %1").arg(c->Name));
    }
    // Stays set once a row allows it, so the file may stop at any row after that one. It is set
    // after the end test, so the flag does not excuse the missing line of its own row.
    mayEnd = mayEnd || row->EndMayFollow;
    // A file of a variant with fewer rows: the row it lacks keeps its value.
    if (!IsRowOf(lines.at(i), *c, t) && laterRow(k, lines.at(i))) continue;
    QString why;
    std::optional<TParamRowValue> v;
    if (!lines.at(i).contains(QLatin1String(" = ")))
      why = QStringLiteral("no \" = \" in the row of %1").arg(c->Name);
    else if (!IsRowOf(lines.at(i), *c, t))
      why = QStringLiteral("%1 is not the row of %2").arg(QuotedFileText(LabelOf(lines.at(i))), c->Name);
    else
      v = ParseRow(*c, *row, lines.at(i), t, &why);
    if (!v) return FileLineError(name, i, why);
    // A row that is only checked uses up its line but leaves no value to apply.
    if (row->Applied) values << *v;
    ++i;
  }
  // Every line passed: the controls change now, the rules running as for the user's changes.
  ApplyParamRows(form, values);
  return std::nullopt;
}

}  // namespace

// A caption text set on the control wins over the language text. Edit captions lose all outer
// blanks, others one leading blank, so "  Fan" becomes " Fan" and keeps its indent.
QString OlderCaption(const TFormControl& c, const TParamFileTexts& t) {
  QString caption = c.CaptionText.isEmpty() ? t.Caption(c.CaptionKey) : c.CaptionText;
  if (c.Kind == TFormKind::Edit) return caption.trimmed();
  if (caption.startsWith(QLatin1Char(' '))) caption.remove(0, 1);
  return caption;
}

QString OlderValue(const TFormControl& c, const TParamFileTexts& t) {
  switch (c.Kind) {
    case TFormKind::Radio:
    case TFormKind::Combo:
    case TFormKind::List:
      // Nobody chose: the first item's text; the control stays unchosen.
      return t.Items(c).value(qMax(c.Index, 0));
    case TFormKind::Check:
    case TFormKind::Led:
      return c.Checked ? QStringLiteral("1") : QStringLiteral("0");
    case TFormKind::Edit:
    case TFormKind::Label:
    case TFormKind::Button:
      break;
  }
  // A unit follows after a blank: 5 with the unit s gives "5 s".
  return c.Unit.isEmpty() ? c.Text : c.Text + QLatin1Char(' ') + c.Unit;
}

// Gives the controls in table order, which both the statistics writer and its loader take from
// here, so positions agree. The result points to the form's own controls.
QList<const TFormControl*> OlderRowControls(const TEepromForm& form, const QList<TOlderRow>& rows) {
  QList<const TFormControl*> out;
  for (const TOlderRow& row : rows)
    if (const TFormControl* c = form.Control(QString::fromLatin1(row.Control)); c && HasLine(form, row, *c))
      out << c;
  return out;
}

int OlderCaptionWidth(const TEepromForm& form, const QList<TOlderRow>& rows, const TParamFileTexts& t) {
  int width = 0;
  for (const TOlderRow& row : rows) {
    const TFormControl* c = form.Control(QString::fromLatin1(row.Control));
    if (!c || row.Width == TOlderWidth::Never) continue;
    // Written counts a caption only while its row has a line; a row with neither this mark nor
    // Never counts even without one.
    if (row.Width == TOlderWidth::Written && !HasLine(form, row, *c)) continue;
    width = qMax(width, int(OlderCaption(*c, t).size()));
  }
  return width;
}

QStringList OlderParamLines(const TEepromForm& form, const QList<TOlderRow>& rows, int width,
                            const TParamFileTexts& t) {
  QStringList lines;
  for (const TFormControl* c : OlderRowControls(form, rows))
    lines << LabelValueLine(OlderCaption(*c, t), width, OlderValue(*c, t));
  return lines;
}

QStringList OlderReportLines(const TEepromForm& form, const QList<TOlderSection>& sections, int width,
                             const TParamFileTexts& t) {
  QStringList lines;
  for (const TOlderSection& s : sections)
    lines << QString() << t.Caption(form.PageCaptionKey(s.Page)) << OlderParamLines(form, s.Rows, width, t);
  return lines;
}

int ServiceLabelWidth(const TEepromForm& form, const TOlderFiles& files, const TParamFileTexts& t) {
  return OlderCaptionWidth(form, files.Service, t) + 1;
}

int FSLabelWidth(const TEepromForm& form, const TOlderFiles& files, const TParamFileTexts& t) {
  return OlderCaptionWidth(form, files.Failsafe, t) + 1;
}

QStringList WriteServiceLines(const TEepromForm& form, const TOlderFiles& files, const QString& type,
                              const TParamFileTexts& t) {
  return ParamFile(form, files.Service, TOlderFileKind::Service, type, t);
}

QStringList WriteFSLines(const TEepromForm& form, const TOlderFiles& files, const QString& type,
                         const TParamFileTexts& t) {
  return ParamFile(form, files.Failsafe, TOlderFileKind::Failsafe, type, t);
}

QStringList WriteStatisticLines(const TEepromForm& form, const TOlderFiles& files, const QString& type,
                                const QString& dateTime, const TParamFileTexts& t) {
  QStringList lines{StatisticHeader + QLatin1Char(' ') + type + QLatin1Char(' ') + dateTime};
  // The blank line shifts the rows by one; LoadOlderFile picks its first row by the same flag,
  // index 2 with the blank line and 1 without.
  if (files.StatisticsBlankLine) lines << QString();
  // The raw text is used, not OlderValue: a unit would not pass as a count when the file is read
  // back.
  for (const TFormControl* c : OlderRowControls(form, files.Statistics))
    lines << StatisticsLine(c->Text, OlderCaption(*c, t));
  return lines;
}

THeaderFacts OlderHeaderFacts(TOlderFileKind kind, const QString& caption, const QString& typeText, int firmware) {
  THeaderFacts f;
  f.Caption = caption;
  f.TypeText = typeText;
  f.KindText = HeaderOf(kind);
  f.Firmware = firmware;
  f.FileKind = kind == TOlderFileKind::Service      ? THeaderFileKind::Service
               : kind == TOlderFileKind::Statistics ? THeaderFileKind::Statistics
                                                    : THeaderFileKind::Other;
  return f;
}

std::optional<QString> LoadOlderFile(TEepromForm& form, const TOlderFiles& files, TOlderFileKind kind,
                                     const QStringList& lines, const QString& name, const THeaderFacts& facts,
                                     const THeaderMessages& messages, const TParamFileTexts& t) {
  // The header is judged before any row is parsed. An empty file gives an empty first line here,
  // not an access beyond the list.
  if (const THeaderCheck header = CheckHeader(files.Policy, lines.value(0), facts, messages); header.Refusal)
    return FileLineError(name, 0, *header.Refusal);
  if (kind == TOlderFileKind::Statistics)
    return LoadStatisticsRows(form, files.Statistics, lines, name, files.StatisticsBlankLine ? 2 : 1);
  return LoadParamRows(form, RowsOf(files, kind), lines, name, t);
}

// A page whose table is empty counts as having no file. Service is tested first should two kinds
// name the same page.
std::optional<TOlderFileKind> OlderFileOfPage(const TOlderFiles& files, const QString& page) {
  if (page == files.ServicePage && !files.Service.isEmpty()) return TOlderFileKind::Service;
  if (page == files.FailsafePage && !files.Failsafe.isEmpty()) return TOlderFileKind::Failsafe;
  if (page == files.StatisticsPage && !files.Statistics.isEmpty()) return TOlderFileKind::Statistics;
  return std::nullopt;
}

namespace {

// The files as this window writes them now: without usable symbols a window
// that needs them has no statistics rows.
TOlderFiles OwnStatistics(const TEepromWindow& w, const TOlderFiles& files) {
  TOlderFiles own = files;
  // With the rows cleared, saving writes the header without any counts, and loading comes down to
  // the header check.
  if (files.StatisticsNeedSymbols && !w.SymbolsUsable()) own.Statistics.clear();
  return own;
}

}  // namespace

// Stops at the first list refused; those before it have already been handed to the edit image. A
// page without a binding gives nullopt just as success does.
std::optional<TEepromBindings::TRefusal> EveryRowToImage(TEepromWindow& w, const QString& page) {
  const TPageBinding* pb = w.Bindings().Page(page);
  if (!pb) return std::nullopt;
  for (const QString& list : pb->Lists)
    if (auto r = w.Bindings().FormToImage(list, w.Form(), w.Images().EditImage, false)) return r;
  return std::nullopt;
}

bool SaveOlderFile(TEepromWindow& w, const TOlderFiles& files, TOlderFileKind kind, const QString& fileName) {
  const QString type = files.TypeIsCaption ? w.Caption() : w.TypeText();
  const TParamFileTexts t = w.FileTexts();
  QStringList lines;
  switch (kind) {
    case TOlderFileKind::Service:
      // Only the service file checks its rows first: a value out of range is not saved.
      if (!w.ValidatePages({files.ServicePage})) return false;
      lines = WriteServiceLines(w.Form(), files, type, t);
      break;
    case TOlderFileKind::Failsafe:
      lines = WriteFSLines(w.Form(), files, type, t);
      break;
    case TOlderFileKind::Statistics:
      lines = WriteStatisticLines(w.Form(), OwnStatistics(w, files), type,
                                  QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), t);
      break;
  }
  // Opened after the lines are complete, so a failed validation leaves an existing file untouched.
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

bool LoadOlderFile(TEepromWindow& w, const TOlderFiles& files, TOlderFileKind kind, const QString& fileName) {
  QStringList lines;
  if (!ReadParamTextLines(fileName, lines)) return false;
  const THeaderFacts facts = OlderHeaderFacts(kind, w.Caption(), w.TypeText(), w.Variant().Firmware);
  const std::optional<QString> refused = LoadOlderFile(w.Form(), OwnStatistics(w, files), kind, lines,
                                                       QFileInfo(fileName).fileName(),
                                                       facts, THeaderMessages::Current(), w.FileTexts());
  // Shown again before the warning and after a refusal too, so the window matches the form in
  // either case.
  w.ShowCaptions();
  w.Binder().ShowAll();
  if (refused) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

void UseOlderFiles(TEepromWindowKind& kind, const TOlderFiles& files) {
  // Both handlers share this wrapper, which turns the file group into a file kind by its page. It
  // holds a copy of files, so the caller's object need not live on. An unknown group or a page
  // without a file gives false with no message.
  auto run = [files](auto file) {
    return [files, file](TEepromWindow& w, const QString& group, const QString& fileName) {
      const TFormFileGroup* g = w.Form().FileGroup(group);
      const std::optional<TOlderFileKind> k = g ? OlderFileOfPage(files, g->Page) : std::nullopt;
      return k && file(w, files, *k, fileName);
    };
  };
  kind.SaveGroupFile = run([](TEepromWindow& w, const TOlderFiles& f, TOlderFileKind k, const QString& n) {
    return SaveOlderFile(w, f, k, n);
  });
  kind.LoadGroupFile = run([](TEepromWindow& w, const TOlderFiles& f, TOlderFileKind k, const QString& n) {
    return LoadOlderFile(w, f, k, n);
  });
}

void UseOlderWindow(TEepromWindowKind& kind, const TOlderFiles& files, const TRuleNames& names) {
  kind.SaveButton.clear();
  kind.LoadButton.clear();
  UseOlderFiles(kind, files);
  // A pointer, not a copy: names must outlive the window kind and the windows using its handler,
  // in contrast to files.
  const TRuleNames* n = &names;
  kind.SelectionChanged = [n](TEepromWindow& w, const QString& control, TChangeSource) {
    SelectionChanged(w.Form(), control, *n);
    w.Binder().ShowAll();
  };
}

}  // namespace Vtk4
