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
  return Parse(FileName(model), QString::fromUtf8(file.readAll()), &m_sections, errors);
}

bool TSectionDescriptions::Parse(const QString& name, const QString& content, QList<TSection>* sections,
                                 QStringList* errors) {
  bool ok = true;
  const auto fail = [&](int line, const QString& reason) {
    ok = false;
    if (errors) errors->append(QStringLiteral("%1:%2: %3").arg(name).arg(line).arg(reason));
  };
  const QStringList lines = content.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString text = lines[i];
    if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
    if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = text.split(QLatin1Char('\t'));
    const int n = i + 1;
    if (f[0] == QLatin1String("section")) {
      const bool optional = f.value(2) == QLatin1String("optional");
      if (f.size() < 3 || f.size() > 4 || f[1].isEmpty() || (f[2] != QLatin1String("-") && !optional)) {
        fail(n, QStringLiteral("expected section PAGE -|optional"));
        continue;
      }
      if (f.size() == 4 && (!optional || f[3].isEmpty())) {
        fail(n, QStringLiteral("only an optional section has a MARK"));
        continue;
      }
      sections->append({f[1], optional, {}, f.value(3)});
    } else if (f[0] == QLatin1String("row")) {
      if (f.size() != 5 || f[1].isEmpty()) {
        fail(n, QStringLiteral("expected row CONTROL ROW LABEL PREFIX"));
        continue;
      }
      if (sections->isEmpty()) {
        fail(n, QStringLiteral("row before the first section"));
        continue;
      }
      TSectionRow r;
      r.Control = f[1];
      r.SourceLine = n;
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
      sections->last().Rows.append(r);
    } else {
      fail(n, QStringLiteral("unknown line kind \"%1\"").arg(f[0]));
    }
  }
  return ok;
}
