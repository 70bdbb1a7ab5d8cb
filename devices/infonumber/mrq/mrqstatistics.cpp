/*
 * Describes the statistics and history pages as data: each entry ties a job and its list to a read
 * button, a reset button, the edit groups it fills and the texts those show after a reset. The
 * helpers build the group lists and the reset texts. MrqWindowConfig creates its jobs from this
 * style and the family entry stores another copy, so both must come from the same function to
 * agree.
 */
#include "devices/infonumber/mrq/mrqstatistics.h"

#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/mrq/mrqfamily.h"

using namespace Qt::StringLiterals;

namespace {

// The five groups of a statistics page.
QStringList Groups(const char* errors1, const char* errors2, const char* multiFlame, const char* warnings,
                   const char* counters) {
  // The order matches the one the report uses: errors of both burners, multi-flame errors,
  // warnings, counters.
  return {QLatin1String(errors1), QLatin1String(errors2), QLatin1String(multiFlame), QLatin1String(warnings),
          QLatin1String(counters)};
}

// Pairs every group with the same text, so the groups "a" and "b" with "0" give {a, 0} and {b, 0}.
QList<QPair<QString, QString>> Showing(const QStringList& groups, const QString& text) {
  QList<QPair<QString, QString>> out;
  for (const QString& g : groups) out.append({g, text});
  return out;
}

}  // namespace

TInfoStatisticsStyle MrqStatisticsStyle() {
  TInfoStatisticsStyle s;
  const QStringList custom =
      Groups("EGrpCustomErrorsZB", "EgrpCustomErrorsHB", "EGrpCustomMFUE", "EGrpCustomWarnings", "EGrpCustomCounter");
  const QStringList maker = {u"EGrpPelmErrors"_s, u"EGrpPelmCounter"_s};
  const QStringList device = Groups("EGrpErrorsZB", "EGrpErrorsHB", "EGrpErrorsMFUE", "EGrpWarnings", "EgrpCounter");
  // The last two members of an entry belong together: a group listed for reading needs its own
  // pair if a reset is to change what it shows.
  s.Pages = {
      {infojob::OperatorStatistics, TInfoList::OperatorStat, TStatisticsClear::Operator, u"BtnStatisticCustomRead"_s,
       u"BtnStatisticCustomClear"_s, custom, Showing(custom, u"0"_s)},
      {infojob::MakerStatistics, TInfoList::TotalStat, TStatisticsClear::Maker, u"BtnStatisticPelmRead"_s,
       u"BtnStatisticPelmClear"_s, maker, Showing(maker, u"0"_s)},
      // The history shows "0" and empty texts once the device has confirmed its reset.
      {infojob::History, TInfoList::History, TStatisticsClear::History, u"BtnHistRead"_s, u"BtnHistClear"_s,
       {u"EGrpHist"_s, u"EGrpHistStr"_s}, {{u"EGrpHist"_s, u"0"_s}, {u"EGrpHistStr"_s, u" "_s}}},
      // The device statistics are read only: no reset.
      {infojob::PowerModCounter, TInfoList::PowerModCounter, TStatisticsClear::PowerModule, u"BtnStatisticRead"_s,
       QString(), device, {}},
  };
  s.ClearForm = TStatClearForm::K8Ack;
  s.DisablesMakerClear = true;
  return s;
}
