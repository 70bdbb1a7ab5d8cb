/*
 * Saves the parameter or HW rows of the window as text lines and loads them back. Saving puts the
 * visible rows under a heading that names the page. Loading first checks the whole file and pairs
 * each line with a row by the info number in its label, then applies the lines to the rows.
 * Because the check is complete before a row is touched, a refused file leaves the page as it was.
 */
#include "devices/infonumber/vtk5xx/vtk5xxfiles.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/paramlines_editgroup.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/paramfiles.h"

namespace {

// The heading texts: the German tab captions, whatever the window's language, so a file reads in any.
const QString kParasCaption = QStringLiteral("Parameter");
const QString kHWCaption = QStringLiteral("HW-Parameter");
// The first occurrence in a line parts label and value, so a value may contain it and a label may
// not.
const QString kSeparator = QStringLiteral(" = ");

}  // namespace

// Takes the number from closing brackets at the end, else from the digits before the first
// semicolon: "Pressure (3166)" and "3166; Pressure" both give 3166. Brackets without a usable
// number fall through, so "12; Level (max)" gives 12. Numbers outside 0 to 65535 do not count, and
// -1 means none was found.
int Vtk5xxLabelNumber(const QString& label) {
  const QString t = label.trimmed();
  bool ok = false;
  if (t.endsWith(QLatin1Char(')'))) {
    const qsizetype open = t.lastIndexOf(QLatin1Char('('));
    const int n = open < 0 ? -1 : t.mid(open + 1, t.size() - open - 2).toInt(&ok);
    if (ok && n >= 0 && n <= 0xFFFF) return n;
  }
  const qsizetype semi = t.indexOf(QLatin1Char(';'));
  if (semi > 0) {
    const int n = t.left(semi).toInt(&ok);
    if (ok && n >= 0 && n <= 0xFFFF) return n;
  }
  return -1;
}

// Hidden rows are left out, both from the width and from the lines. Each row gets the same width,
// one more than the longest visible label: with labels of 12 and 20 characters it is 21 for both.
// The heading and the empty line after it are the two lines Vtk5xxReadFile skips before the rows.
QStringList Vtk5xxFileLines(const TEditGroup& group, const QString& tabCaption, const QString& windowCaption) {
  int width = 0;
  for (int i = 0; i < group.RowCount(); ++i)
    if (group.IsRowVisible(i)) width = std::max(width, int(group.GetLabelText(i).size()));
  QStringList lines{tabCaption + QLatin1Char(' ') + windowCaption, QString()};
  for (int i = 0; i < group.RowCount(); ++i)
    if (group.IsRowVisible(i)) lines << EditGroupRowToLine(&group, i, width + 1);
  return lines;
}

TVtk5xxFileRead Vtk5xxReadFile(const TEditGroup& group, const QString& tabCaption, const QString& fileName,
                               const QStringList& lines) {
  TVtk5xxFileRead out;
  // value(0) gives an empty heading for an empty file, which is then refused as a wrong format.
  const QString heading = lines.value(0);
  // The space after the caption keeps longer words from matching. A "HW-Parameter" heading does
  // not begin with "Parameter", so a file of one page is refused on the other.
  if (heading != tabCaption && !heading.startsWith(tabCaption + QLatin1Char(' '))) {
    out.Error = LangText(QStringLiteral("strcWrongFormatOfFile"), QStringLiteral("Wrong format of file"));
    return out;
  }
  QHash<int, int> rowOf;
  // Hidden rows are entered too, so a file line may address one. When two rows carry the same
  // number, the upper one gets the line.
  for (int i = 0; i < group.RowCount(); ++i) {
    const int n = Vtk5xxLabelNumber(group.GetLabelText(i));
    if (n >= 0 && !rowOf.contains(n)) rowOf.insert(n, i);
  }
  // Drops the rows gathered so far, so a refused file hands none on. Callers count lines from one,
  // FileLineText gets the index: the third line is refused as 3 and passed as 2.
  const auto refuse = [&](int line, const QString& reason) {
    out.Rows.clear();
    out.Error = FileLineText(fileName, line - 1, reason);
    return out;
  };
  for (int i = 2; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (line.trimmed().isEmpty()) continue;
    const qsizetype at = line.indexOf(kSeparator);
    if (at < 0) return refuse(i + 1, QStringLiteral("no \" = \" in the line"));
    // The row takes its label from the file: one no row can hold is refused.
    if (const QString refused = OverlongLabelText(line.left(at).trimmed(), group.objectName()); !refused.isEmpty())
      return refuse(i + 1, refused);
    const int n = Vtk5xxLabelNumber(line.left(at));
    if (n < 0) return refuse(i + 1, QStringLiteral("no info number in the label"));
    if (!rowOf.contains(n)) return refuse(i + 1, QStringLiteral("info number %1 has no row on this page").arg(n));
    // The whole line is kept, since applying it needs label and value. A number that occurs twice
    // in the file gives two entries, and the later one is applied last.
    out.Rows.append({rowOf.value(n), line});
  }
  // A file with a valid heading and no rows also gets here; loading it changes no row.
  out.Ok = true;
  return out;
}

// Expects a result of Vtk5xxReadFile for this same group: the row indexes are used as they are,
// and each line is known to contain the separator.
void Vtk5xxApplyFile(TEditGroup& group, const TVtk5xxFileRead& read) {
  // A file's labels are shown as they stand, never as markup.
  for (QLabel* label : group.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  for (const auto& [row, line] : read.Rows) {
    // A disabled row keeps its label as well as its value, though the file names it.
    if (!group.IsRowEnabled(row)) continue;
    // The label as the file has it, up to " = " (a hand-made line may have no padding before it).
    EditGroupValueFromLine(&group, row, line);
    // The new label holds the number the row was matched by, so a later load can find the row
    // again.
    group.SetLabelText(row, line.left(line.indexOf(kSeparator)).trimmed());
  }
}

// The form is the parent and so owns this object. A button the form does not have is skipped.
TVtk5xxFiles::TVtk5xxFiles(TInfoNumberForm& form) : QObject(&form), m_form(form) {
  const std::pair<const char*, void (TVtk5xxFiles::*)()> buttons[] = {
      {"BtnParasSave", &TVtk5xxFiles::BtnParasSaveClick},
      {"BtnParasLoad", &TVtk5xxFiles::BtnParasLoadClick},
      {"BtnHWSave", &TVtk5xxFiles::BtnHWSaveClick},
      {"BtnHWLoad", &TVtk5xxFiles::BtnHWLoadClick},
  };
  for (const auto& [name, handler] : buttons)
    if (auto* b = qobject_cast<QAbstractButton*>(m_form.Control(QString::fromLatin1(name))))
      connect(b, &QAbstractButton::clicked, this, handler);
}

void TVtk5xxFiles::BtnParasSaveClick() { save(false); }
void TVtk5xxFiles::BtnParasLoadClick() { load(false); }
void TVtk5xxFiles::BtnHWSaveClick() { save(true); }
void TVtk5xxFiles::BtnHWLoadClick() { load(true); }

// The window caption goes into the heading for the reader of the file; loading checks only the
// page name before it. Parameters are kept as EPK files, HW values as EPB files.
void TVtk5xxFiles::save(bool hw) {
  auto* group = qobject_cast<TEditGroup*>(m_form.Control(hw ? QStringLiteral("EGrpHWParas") : QStringLiteral("EGrpParas")));
  if (!group) return;
  const QStringList lines = Vtk5xxFileLines(*group, hw ? kHWCaption : kParasCaption, m_form.Caption());
  if (hw)
    SaveParamFileLines(QStringLiteral("strcParamDateiSpeichern|Save parameter file"), QStringLiteral("strcFilterEPB"),
                       QStringLiteral("Parameters (*.EPB)|*.EPB"), QStringLiteral("strcDefaultExtEPB"),
                       QStringLiteral("*.EPB"), lines);
  else
    SaveParamFileLines(QStringLiteral("strcParamDateiSpeichern|Save parameter file"), QStringLiteral("strcFilterEPK"),
                       QStringLiteral("Parameters (*.EPK)|*.EPK"), QStringLiteral("strcDefaultExtEPK"),
                       QStringLiteral("*.EPK"), lines);
}

void TVtk5xxFiles::load(bool hw) {
  auto* group = qobject_cast<TEditGroup*>(m_form.Control(hw ? QStringLiteral("EGrpHWParas") : QStringLiteral("EGrpParas")));
  if (!group) return;
  QString fileName;
  QStringList lines;
  const bool read = hw ? ReadParamFileLines(QStringLiteral("strcFilterEPB"), QStringLiteral("Parameters (*.EPB)|*.EPB"),
                                            QStringLiteral("strcDefaultExtEPB"), QStringLiteral("*.EPB"), &fileName,
                                            &lines)
                       : ReadParamFileLines(QStringLiteral("strcFilterEPK"), QStringLiteral("Parameters (*.EPK)|*.EPK"),
                                            QStringLiteral("strcDefaultExtEPK"), QStringLiteral("*.EPK"), &fileName,
                                            &lines);
  // Without lines to read the load ends here, and Loaded is not emitted; it is emitted only once a
  // file has been checked.
  if (!read) return;
  const TVtk5xxFileRead file = Vtk5xxReadFile(*group, hw ? kHWCaption : kParasCaption, fileName, lines);
  if (!file.Ok) {
    m_form.Message(file.Error);
    emit Loaded(false);
    return;
  }
  // The parameter file builds the caption and identity from the HW values first, as the parameter read does.
  if (!hw) m_form.BuildVariantCaption();
  Vtk5xxApplyFile(*group, file);
  emit Loaded(true);
}
