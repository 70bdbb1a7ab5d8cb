/*
 * Parses a model's tab-separated section description into a flat list of sections and a map of
 * file headers. It is one forward pass with two running states: the current file name, which each
 * new section takes over, and the last section, to which each row is appended. The order of lines
 * therefore carries meaning: "file" before its sections, "section" before its rows. A bad line is
 * reported and skipped while parsing goes on, so one run reports every bad line and the good ones
 * stay in the lists even when the result is false.
 */
#include "devices/infonumber/core/sectiondescriptions.h"

#include <QFile>

#include "devices/infonumber/core/infodata.h"

QString TSectionDescriptions::FileName(TInfoModel model) {
  return QStringLiteral(":/infonumber/sections_%1.txt").arg(InfoModelKey(model));
}

bool TSectionDescriptions::Load(TInfoModel model, QStringList* errors) {
  InitInfoNumberResources();
  m_sections.clear();
  QFile file(FileName(model));
  if (!file.open(QIODevice::ReadOnly)) {
    if (errors) errors->append(FileName(model) + QStringLiteral(":0: cannot be read"));
    return false;
  }
  m_headers.clear();
  return Parse(FileName(model), QString::fromUtf8(file.readAll()), &m_sections, &m_headers, errors);
}

// Returns copies in description order. An empty name picks the sections that stand before the
// first "file" line.
QList<TSection> TSectionDescriptions::SectionsOf(const QString& file) const {
  QList<TSection> out;
  for (const TSection& s : m_sections)
    if (s.File == file) out << s;
  return out;
}

// For callers that have no use for the headers. They still go into a local map, so a file name
// given twice is refused here too.
bool TSectionDescriptions::Parse(const QString& name, const QString& content, QList<TSection>* sections,
                                 QStringList* errors) {
  QHash<QString, QString> headers;
  return Parse(name, content, sections, &headers, errors);
}

bool TSectionDescriptions::Parse(const QString& name, const QString& content, QList<TSection>* sections,
                                 QHash<QString, QString>* headers, QStringList* errors) {
  QString currentFile;
  bool ok = true;
  const auto fail = [&](int line, const QString& reason) {
    ok = false;
    if (errors) errors->append(QStringLiteral("%1:%2: %3").arg(name).arg(line).arg(reason));
  };
  const QStringList lines = content.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString text = lines[i];
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    // Skipped lines still count in i, so the reported numbers match the file. A "#" opens a
    // comment only as the very first character.
    if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = text.split(QLatin1Char('\t'));
    const int n = i + 1;
    if (f[0] == QLatin1String("file")) {
      // A refused line leaves currentFile as it was, so the sections after it are still filed
      // under the previous name.
      if (f.size() != 3 || f[1].isEmpty() || f[2].isEmpty() || headers->contains(f[1])) {
        fail(n, QStringLiteral("expected file NAME HEADER, once per name"));
        continue;
      }
      currentFile = f[1];
      headers->insert(f[1], f[2]);
    } else if (f[0] == QLatin1String("section")) {
      // value(2) yields an empty string on a short line, so both flags can be worked out before
      // the size is checked; f[1] and f[2] are read only once the size test has passed.
      const bool optional = f.value(2) == QLatin1String("optional");
      const bool mayEnd = f.value(2) == QLatin1String("mayend");
      if (f.size() < 3 || f.size() > 4 || f[1].isEmpty() || (f[2] != QLatin1String("-") && !optional && !mayEnd)) {
        fail(n, QStringLiteral("expected section PAGE -|optional|mayend"));
        continue;
      }
      if (f.size() == 4 && (!optional || f[3].isEmpty())) {
        fail(n, QStringLiteral("only an optional section has a MARK"));
        continue;
      }
      TSection section{f[1], optional, {}, f.value(3)};
      section.File = currentFile;
      section.MayEnd = mayEnd;
      sections->append(section);
    } else if (f[0] == QLatin1String("row")) {
      if (f.size() < 5 || f.size() > 6 || f[1].isEmpty()) {
        fail(n, QStringLiteral("expected row CONTROL ROW LABEL PREFIX [FLAGS]"));
        continue;
      }
      if (sections->isEmpty()) {
        fail(n, QStringLiteral("row before the first section"));
        continue;
      }
      TSectionRow r;
      r.Control = f[1];
      r.SourceLine = n;
      // "-" leaves Row at -1, which stands for the control itself; 0 is the first row or box.
      if (f[2] != QLatin1String("-")) {
        bool number = false;
        r.Row = f[2].toInt(&number);
        if (!number || r.Row < 0) {
          fail(n, QStringLiteral("bad row \"%1\"").arg(f[2]));
          continue;
        }
      }
      if (f[3] != QLatin1String("-")) r.Label = f[3];
      if (f[4] != QLatin1String("-")) r.Prefix = f[4];
      if (r.Row < 0 && r.Label.isEmpty()) {
        fail(n, QStringLiteral("a control row needs its label control"));
        continue;
      }
      // FLAGS, separated by ",": visible, nowidth, early:TEXT, skipped:TEXT.
      bool flagsOk = true;
      // Example: "visible,early:Gas" sets WhenVisible and the EarlyMark "Gas". A mark cannot
      // contain a comma, and "early:" or "skipped:" without a text counts as a bad flag, since an
      // empty mark means none.
      for (const QString& flag : f.value(5).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (flag == QLatin1String("visible")) r.WhenVisible = true;
        else if (flag == QLatin1String("nowidth")) r.NoWidth = true;
        else if (flag.startsWith(QLatin1String("early:")) && flag.size() > 6) r.EarlyMark = flag.mid(6);
        else if (flag.startsWith(QLatin1String("skipped:")) && flag.size() > 8) r.SkippedMark = flag.mid(8);
        else flagsOk = false;
      }
      if (!flagsOk) {
        fail(n, QStringLiteral("bad flags \"%1\"").arg(f.value(5)));
        continue;
      }
      // Appended only after every check, so a refused row leaves nothing behind in its section.
      sections->last().Rows.append(r);
    } else {
      fail(n, QStringLiteral("unknown line kind \"%1\"").arg(f[0]));
    }
  }
  return ok;
}
