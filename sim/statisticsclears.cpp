#include "sim/statisticsclears.h"

#include "sim/chipcomdevice.h"

namespace {

constexpr quint16 kMaker = 0x0AAA;
constexpr quint16 kOperator = 0x0B52;
constexpr quint16 kHistory = 0x0B6D;
constexpr quint16 kPowerModule = 0x8007;

quint8 ClearAt(const QByteArray& t, int i) { return i < t.size() ? static_cast<quint8>(t.at(i)) : 0; }

void AddRange(QList<quint16>& numbers, int first, int last) {
  for (int n = first; n <= last; ++n) numbers.append(quint16(n));
}

SimReply Clear(SimChipComState& d, quint8 service, quint16 code, const QByteArray& t) {
  d.StatisticsClears.Telegrams.append(t);
  if (ClearAt(t, 0) == 8) {
    // The 8-byte form: carried out at once and acknowledged, refused below its level.
    if (d.AccessLevel() < SimResetLevel) return SimReply::Nak();
    for (quint16 n : SimStatisticsClearNumbers(code))
      if (d.HasInfoNumber(n)) d.SetInfoValue(n, 0);
    ++d.StatisticsClears.Done;
    return SimReply::Ack();
  }
  if (ClearAt(t, 0) != 6) return SimReply::Nak();
  if (d.StatisticsClears.AnswerStatus >= 0)
    return SimReply::Of(QByteArray(1, char(d.StatisticsClears.AnswerStatus)) + QByteArray(1, '\0'));
  const bool poll = ClearAt(t, 5) == 1;
  if (!poll || !d.StatisticsClears.Remaining.contains(code))
    d.StatisticsClears.Remaining.insert(code, d.StatisticsClears.BusyAnswers);
  int& remaining = d.StatisticsClears.Remaining[code];
  if (remaining > 0) {
    --remaining;
    return SimReply::Of(QByteArray::fromHex("0100"));
  }
  d.StatisticsClears.Remaining.remove(code);
  for (quint16 n : SimStatisticsClearNumbers(service, code, ClearAt(t, 4)))
    if (d.HasInfoNumber(n)) d.SetInfoValue(n, 0);
  ++d.StatisticsClears.Done;
  return SimReply::Of(QByteArray::fromHex("0000"));
}

}  // namespace

QList<quint16> SimStatisticsClearNumbers(quint16 code) {
  QList<quint16> numbers;
  switch (code) {
    case kMaker:  // warning counters 3201.., the maker counters
      AddRange(numbers, 3201, 3499);
      AddRange(numbers, 3834, 3835);
      AddRange(numbers, 3838, 3843);
      AddRange(numbers, 3846, 3847);
      AddRange(numbers, 3850, 3851);
      AddRange(numbers, 3854, 3855);
      AddRange(numbers, 3858, 3859);
      AddRange(numbers, 3862, 3863);
      AddRange(numbers, 3866, 3867);
      AddRange(numbers, 4251, 4252);
      break;
    case kOperator:  // warning counters 3501.., the operator counters
      AddRange(numbers, 3501, 3793);
      AddRange(numbers, 3836, 3837);
      AddRange(numbers, 3844, 3845);
      AddRange(numbers, 3848, 3849);
      AddRange(numbers, 3852, 3853);
      AddRange(numbers, 3856, 3857);
      AddRange(numbers, 3860, 3861);
      AddRange(numbers, 3864, 3865);
      AddRange(numbers, 3868, 3869);
      AddRange(numbers, 4253, 4254);
      break;
    case kHistory:  // the ten codes and their hours
      AddRange(numbers, 555, 574);
      AddRange(numbers, 3945, 3954);
      break;
    case kPowerModule:
      AddRange(numbers, 3896, 3927);
      AddRange(numbers, 4255, 4256);
      AddRange(numbers, 4263, 4264);
      break;
    default:
      break;
  }
  return numbers;
}

QList<quint16> SimStatisticsClearNumbers(quint8 service, quint16 code, quint8 parameter) {
  QList<quint16> numbers;
  if (service == 0x84 && code == kOperator) {  // JNP 121 maker statistics: the fault and warning counts
    AddRange(numbers, 3201, 3265);
  } else if (service == 0x80 && code == kMaker) {  // JNP 121: the JNP history's counters
    numbers = {3756, 3758, 3759, 3764, 3765, 3770, 3771, 3997, 3998};
  } else if (service == 0x80 && code == kHistory && parameter == 1) {  // JNP 121: the JNP history
    AddRange(numbers, 3977, 3996);
    AddRange(numbers, 4195, 4204);
  } else {
    numbers = SimStatisticsClearNumbers(code);
  }
  return numbers;
}

void RegisterSimStatisticsClears(SimChipComState& device) {
  SimChipComState* d = &device;
  for (const auto& [service, code] : {std::pair<quint8, quint16>{0x84, kMaker}, {0x80, kOperator}, {0x80, kHistory},
                                      {0x84, kPowerModule}, {0x84, kOperator}, {0x80, kMaker}})
    d->RegisterServiceCode(service, code,
                           [d, service, code](SimServiceContext& c) { return Clear(*d, service, code, c.Request); });
}
