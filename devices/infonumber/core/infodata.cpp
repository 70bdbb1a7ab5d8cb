/*
 * Registers the compiled-in data files, reads them as UTF-8 text and cuts table files into
 * numbered rows of tab-separated fields. ReadInfoData registers the resources itself, so its
 * callers need no set-up call. A loader passes the text through DataLines and gives each row a
 * TRowReport, which collects the reasons and clears the loader's flag.
 */
#include "devices/infonumber/core/infodata.h"

#include <QFile>

#include "devices/infonumber/core/infofamily.h"
#include "shell/langtables.h"

// Resources of a static library are registered by name from outside any namespace.
static void InitInfoNumberResource() {
  Q_INIT_RESOURCE(infonumbercore);
  Q_INIT_RESOURCE(infonumber);
  Q_INIT_RESOURCE(mrq);
  Q_INIT_RESOURCE(vtk5xx);
  Q_INIT_RESOURCE(mrz);
  Q_INIT_RESOURCE(jnp121);
  Q_INIT_RESOURCE(ukn2xx);
}

QString InfoModelKey(TInfoModel model) { return InfoFamily(model).DataKey; }

QString InfoModelFormName(TInfoModel model) { return InfoFamily(model).FormName; }

void InitInfoNumberResources() {
  static const bool done = [] {
    InitInfoNumberResource();
    return true;
  }();
  (void)done;
}

QString InfoDataPath(const QString& name) { return QStringLiteral(":/infonumber/") + name; }

bool ReadInfoData(const QString& name, QString* content, QString* error) {
  InitInfoNumberResources();
  QFile file(InfoDataPath(name));
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: cannot be read").arg(name);
    return false;
  }
  *content = QString::fromUtf8(file.readAll());
  return true;
}

QList<TDataLine> DataLines(const QString& content, bool skipBlank) {
  QList<TDataLine> lines;
  const QStringList all = content.split(QLatin1Char('\n'));
  for (qsizetype n = 0; n < all.size(); ++n) {
    QString line = all.at(n);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || (skipBlank && line.trimmed().isEmpty()) || line.startsWith(QLatin1Char('#'))) continue;
    lines.append({int(n + 1), line.split(QLatin1Char('\t'))});
  }
  return lines;
}

QString UnescapeDataText(const QString& text) { return UnescapeLangText(text); }

// Only a reference to the line is kept, so the line must outlive the report.
TRowReport::TRowReport(const QString& file, const TDataLine& line, QStringList* errors, bool* good)
    : m_line(line), m_where(QStringLiteral("%1:%2").arg(file).arg(line.Line)), m_errors(errors), m_good(good) {}

void TRowReport::operator()(const QString& why) const {
  // errors may be null, good may not; the flag is only ever cleared here, so a loader must start
  // it at true.
  if (m_errors) m_errors->append(m_where + QStringLiteral(": ") + why);
  *m_good = false;
}

bool TRowReport::HasFields(int count) const {
  if (m_line.Fields.size() == count) return true;
  (*this)(QStringLiteral("%1 fields expected, %2 found").arg(count).arg(m_line.Fields.size()));
  return false;
}
