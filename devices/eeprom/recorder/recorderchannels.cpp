/*
 * Turns a folder's recorder.txt into the channel list the line recorder works from, and resolves
 * the recorder's configurable texts. RecorderChannelsOf parses a folder's table on its first
 * request and keeps the result for the rest of the program. A table is taken whole or not at all,
 * because channels are referred to by index and a dropped row would shift those after it.
 */
#include "devices/eeprom/recorder/recorderchannels.h"

#include <QHash>
#include <QLocale>
#include <QtDebug>

#include "core/langtexts.h"
#include "devices/eeprom/core/eepromdata.h"

namespace {

// The C locale reads "0.5" the same way whatever language the user runs.
std::optional<double> ScaleNumber(const QString& text) {
  bool ok = false;
  const double v = QLocale::c().toDouble(text, &ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QColor> Colour(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 3) return std::nullopt;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    rgb[i] = parts[i].toInt(&ok);
    if (!ok || rgb[i] < 0 || rgb[i] > 255) return std::nullopt;
  }
  return QColor(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

std::optional<RecorderChannels> ParseRecorderChannels(const QByteArray& text, const QString& name, QString* error) {
  RecorderChannels out;
  const bool ok = ForEachDataEntry(text, name, error, [&out](const QStringList& f, int) -> QString {
    if (f.size() != 7) return QStringLiteral("seven fields expected");
    bool indexOk = false;
    // The next row must carry the number of rows so far, so indexes run 0, 1, 2 without gap or
    // repeat. toInt gives 0 for text that is no number, hence the extra test of indexOk.
    if (f[0].toInt(&indexOk) != out.size() || !indexOk)
      return QStringLiteral("index %1 expected").arg(out.size());
    TRecorderChannel c;
    c.Box = f[1] == u"-" ? QString() : f[1];
    c.Name = f[2];
    const std::optional<QColor> colour = Colour(f[3]);
    if (!colour) return QStringLiteral("colour \"%1\" is not red,green,blue").arg(f[3]);
    c.Colour = *colour;
    if (f[4] != u"bit" && f[4] != u"byte") return QStringLiteral("data type \"%1\" is neither bit nor byte").arg(f[4]);
    c.Bit = f[4] == u"bit";
    const std::optional<double> offset = ScaleNumber(f[5]), factor = ScaleNumber(f[6]);
    if (!offset || !factor || *factor == 0) return QStringLiteral("offset and factor must be numbers, the factor not 0");
    c.Offset = *offset;
    c.Factor = *factor;
    // Bits lie below zero, the part of the left axis that TRecorderPage::StartStop extends for
    // them.
    if (c.Bit && (c.Offset >= 0 || c.Factor != 1)) return QStringLiteral("a bit needs a negative offset and factor 1");
    out << c;
    return {};
  });
  if (!ok) return std::nullopt;
  return out;
}

const RecorderChannels& RecorderChannelsOf(const QString& folder) {
  static QHash<QString, RecorderChannels> tables;
  const auto it = tables.constFind(folder);
  if (it != tables.constEnd()) return *it;
  const QString name = folder + QStringLiteral("/recorder.txt");
  QString error;
  std::optional<RecorderChannels> parsed = ParseRecorderChannels(EepromDataFile(name), name, &error);
  if (!parsed) qWarning().noquote() << "line recorder:" << error;
  // A refused table is stored as an empty one, so later calls neither parse nor log again.
  return *tables.insert(folder, parsed.value_or(RecorderChannels{}));
}

QString RecorderText(const TRecorderPolicy& policy, const TRecorderText& text) {
  if (text.Key.isEmpty()) return text.Fixed;
  return LangText(policy.Form + QLatin1Char('.') + text.Key, text.Key);
}
