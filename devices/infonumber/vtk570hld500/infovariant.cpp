#include "devices/infonumber/vtk570hld500/infovariant.h"

#include <QRegularExpression>
#include <cmath>

#include "core/langtexts.h"
#include "devices/infonumber/core/infowindowcore.h"

QList<quint16> VariantNumbers(TInfoModel model) {
  if (model == TInfoModel::VTK570) return {3166, 3167, 3826, 3827, 3828, 3176};
  return {3166, 3167, 3826, 3827, 3828, 3829, 3176};
}

QList<QList<quint16>> VariantGateSteps(TInfoModel model) {
  if (model == TInfoModel::VTK570) return {{3166, 3167}, {3826, 3827}, {3828, 3176}};
  return {{3166, 3167}, {3826, 3827}, {3828, 3829}, {3176}};
}

TInfoVariant BuildVariant(TInfoModel model, const std::function<double(int)>& value, const QString& windowIdent) {
  const auto v = [&](int number) { return int(std::lround(value(number))); };
  TInfoVariant out;
  const bool vtk = model == TInfoModel::VTK570;
  if (vtk && v(3166) != 0) {
    out.Refused = true;
    return out;
  }
  QList<quint16> values;
  for (quint16 n : VariantNumbers(model)) values.append(quint16(v(n)));
  out.Identity = InfoIdentityBytes(VariantNumbers(model), values, {3167});

  static const char* const kMains[] = {"P", "Q", "Y", "W"};
  const int mains = v(3826), capacity = v(3828);
  QString caption;
  if (vtk) {
    caption = QStringLiteral("VTK 570");
    if (mains >= 0 && mains <= 3) caption += QLatin1Char(' ') + QLatin1String(kMains[mains]);
    out.DeviceTypeName = QStringLiteral("VTK 570");
  } else {
    caption = v(3167) == 505 ? QStringLiteral("HLD 505") : QStringLiteral("HLD 500");
    if (mains >= 0 && mains <= 3) caption += QLatin1Char(' ') + QLatin1String(kMains[mains]);
    out.DeviceTypeName = QStringLiteral("HLD 500");
  }
  caption += v(3827) != 0 ? QStringLiteral(" C1") : QStringLiteral(" C0");
  if (capacity >= 0 && capacity <= 2) caption += QStringLiteral(" F") + QString::number(capacity);
  if (!vtk) caption += v(3829) != 0 ? QStringLiteral(" H1") : QStringLiteral(" H0");
  caption += QStringLiteral(" Fw") + windowIdent.mid(2, 2);
  out.Caption = caption;
  return out;
}

QList<std::pair<int, int>> SimulatedHardware(TInfoModel model, const QString& text) {
  const bool vtk = model == TInfoModel::VTK570;
  const int capacity = text.contains(QLatin1String("F2")) ? 2 : text.contains(QLatin1String("F1")) ? 1 : 0;
  return {{3166, 0},
          {3167, vtk ? 570 : 500},
          {3826, 3},
          {3176, 0},
          {3827, text.contains(QLatin1String("C1")) ? 1 : 0},
          {3829, text.contains(QLatin1String("H1")) ? 1 : 0},
          {3828, capacity}};
}

QString SimulatedIdent(TInfoModel model, int gen) {
  if (model == TInfoModel::VTK570) return QStringLiteral("KS01");
  return gen >= 10 ? QStringLiteral("KS") + QString::number(gen) : QStringLiteral("KS0") + QString::number(gen);
}

// ---- rules ----------------------------------------------------------------------------------------

bool TControlRules::Holds(const QString& when, const TRuleState& s) {
  if (when == QLatin1String("always")) return true;
  if (when == QLatin1String("online")) return s.Online;
  if (when == QLatin1String("offline")) return !s.Online;
  if (when.startsWith(QLatin1String("gen>="))) return s.Gen >= when.mid(5).toInt();
  if (when.startsWith(QLatin1String("gen<"))) return s.Gen < when.mid(4).toInt();
  if (when.startsWith(QLatin1String("!caption:"))) return !s.Caption.contains(when.mid(9));
  if (when.startsWith(QLatin1String("caption:"))) return s.Caption.contains(when.mid(8));
  return false;
}

bool TControlRules::Parse(const QString& name, const QString& content, TControlRules* rules, QStringList* errors) {
  static const QRegularExpression when(QStringLiteral("^(always|online|offline|gen>=\\d+|gen<\\d+|!?caption:\\S+)$"));
  static const QRegularExpression control(QStringLiteral("^(\\w+)(?::(\\d+))?$"));
  static const QRegularExpression action(QStringLiteral("^(enable|disable|show|hide|dash:(\\d+))$"));
  bool good = true;
  for (const TDataLine& line : DataLines(content)) {
    const TRowReport fail(name, line, errors, &good);
    if (!fail.HasFields(4)) continue;
    TControlRule r;
    r.Set = line.Fields[0];
    if (r.Set != QLatin1String("buttons") && r.Set != QLatin1String("variant")) {
      fail(QStringLiteral("unknown set \"%1\"").arg(r.Set));
      continue;
    }
    const QRegularExpressionMatch c = control.match(line.Fields[1]);
    const QRegularExpressionMatch a = action.match(line.Fields[2]);
    if (!c.hasMatch()) {
      fail(QStringLiteral("bad control \"%1\"").arg(line.Fields[1]));
      continue;
    }
    if (!a.hasMatch()) {
      fail(QStringLiteral("bad action \"%1\"").arg(line.Fields[2]));
      continue;
    }
    if (!when.match(line.Fields[3]).hasMatch()) {
      fail(QStringLiteral("bad condition \"%1\"").arg(line.Fields[3]));
      continue;
    }
    r.Control = c.captured(1);
    r.Part = c.captured(2).isEmpty() ? -1 : c.captured(2).toInt();
    r.Action = a.captured(2).isEmpty() ? a.captured(1) : QStringLiteral("dash");
    r.Item = a.captured(2).isEmpty() ? -1 : a.captured(2).toInt();
    r.When = line.Fields[3];
    r.Where = fail.Where();
    rules->Rules.append(r);
  }
  return good;
}

bool TControlRules::Load(TInfoModel model, QStringList* errors) {
  const QString name = QStringLiteral("buttons_%1.txt").arg(InfoModelKey(model));
  QString content, error;
  if (!ReadInfoData(name, &content, &error)) {
    if (errors) errors->append(error);
    return false;
  }
  return Parse(name, content, this, errors);
}

QList<TControlRule> TControlRules::Applying(const QString& set, const TRuleState& state) const {
  QList<TControlRule> out;
  for (const TControlRule& r : Rules)
    if (r.Set == set && Holds(r.When, state)) out.append(r);
  return out;
}

const TControlRules& InfoControlRules(TInfoModel model) {
  static TControlRules vtk, hld;
  static bool vtkLoaded = false, hldLoaded = false;
  TControlRules& rules = model == TInfoModel::VTK570 ? vtk : hld;
  bool& loaded = model == TInfoModel::VTK570 ? vtkLoaded : hldLoaded;
  if (!loaded) {
    loaded = true;
    rules.Load(model, nullptr);
  }
  return rules;
}

int InfoWindowLanguage(int language) {
  if (language == LangGerman || language == LangJapanese) return LangGerman;
  return LangEnglish;
}

int InfoItemListLanguage(int language) { return InfoWindowLanguage(language); }
