/*
 * Turns the answers of a device's hardware list into its variant: caption, identity bytes and type
 * name, or a refusal. Both models run through the same functions, and the model picks the numbers
 * and the parts of the caption. For an offline window the last two functions supply made-up
 * hardware values and an ident in the form BuildVariant reads, so both kinds of window can get
 * their caption the same way.
 */
#include "devices/infonumber/vtk570hld500/infovariant.h"

#include <QRegularExpression>
#include <cmath>

#include "core/langtexts.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/vtkrows.h"

// The order here is the byte order of the identity, so a number moved or inserted shifts every
// byte after it.
QList<quint16> VariantNumbers(TInfoModel model) {
  if (model == TInfoModel::VTK570) return VtkIdentityNumbers;
  return {3166, 3167, 3826, 3827, 3828, 3829, 3176};
}

// For the HLD 500 the groups hold the numbers of VariantNumbers in the same order, split over four
// telegrams; a change to one list needs the same change in the other.
QList<QList<quint16>> VariantGateSteps(TInfoModel model) {
  if (model == TInfoModel::VTK570) return VtkIdentitySteps();
  return {{3166, 3167}, {3826, 3827}, {3828, 3829}, {3176}};
}

TInfoVariant BuildVariant(TInfoModel model, const std::function<double(int)>& value, const QString& windowIdent) {
  const auto v = [&](int number) { return int(std::lround(value(number))); };
  TInfoVariant out;
  const bool vtk = model == TInfoModel::VTK570;
  // A refused variant leaves here with its identity and caption unfilled, so Refused has to be
  // looked at first.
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
    // The range test guards the array index; a value outside 0 to 3 leaves the letter out of the
    // caption.
    if (mains >= 0 && mains <= 3) caption += QLatin1Char(' ') + QLatin1String(kMains[mains]);
    out.DeviceTypeName = QStringLiteral("VTK 570");
  } else {
    // 505 changes the caption alone; the type name below stays "HLD 500" for both.
    caption = v(3167) == 505 ? QStringLiteral("HLD 505") : QStringLiteral("HLD 500");
    if (mains >= 0 && mains <= 3) caption += QLatin1Char(' ') + QLatin1String(kMains[mains]);
    out.DeviceTypeName = QStringLiteral("HLD 500");
  }
  caption += v(3827) != 0 ? QStringLiteral(" C1") : QStringLiteral(" C0");
  if (capacity >= 0 && capacity <= 2) caption += QStringLiteral(" F") + QString::number(capacity);
  if (!vtk) caption += v(3829) != 0 ? QStringLiteral(" H1") : QStringLiteral(" H0");
  // The marks put together here are searched for elsewhere, such as "H1" by HldTemperature and
  // "F1" by the parameter rules. A VTK 570 with 3826 = 3, 3827 = 1, 3828 = 1 and the ident "KS02"
  // becomes "VTK 570 W C1 F1 Fw02".
  caption += QStringLiteral(" Fw") + windowIdent.mid(2, 2);
  out.Caption = caption;
  return out;
}

QList<std::pair<int, int>> SimulatedHardware(TInfoModel model, const QString& text) {
  const bool vtk = model == TInfoModel::VTK570;
  // F2 is looked for first, so a text with both marks gives 2; a text with neither gives 0.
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
  // The padding keeps two digits behind "KS", which BuildVariant cuts out: 3 gives "KS03", 12
  // gives "KS12".
  return gen >= 10 ? QStringLiteral("KS") + QString::number(gen) : QStringLiteral("KS0") + QString::number(gen);
}
