/*
 * Turns raw controller bytes and form rows into temperatures, voltages and times, and puts them
 * into the form as text. The hooks feed it from two sides: polls and statistics reads take bytes
 * from the process and device images, while the conversion buttons work on whatever the form's
 * rows hold at that moment. Both sides share the same static formulas. A value that cannot be
 * formed travels as an empty optional or a negative number and ends as "--". The one piece of
 * state says whether parameters have been read or written, and the mains voltage of the status
 * view waits for it.
 */
#include "devices/eeprom/compact/ovrexrules.h"

#include <array>
#include <cmath>
#include <memory>

#include "core/formatfixed.h"
#include "core/prompt.h"
#include "core/widgets/editgroup.h"
#include "devices/eeprom/core/eepromform.h"

namespace {

const QString OvrexNoValue = QStringLiteral("--");

// The NTC: 4750 Ohm to 5 V, its resistance taken relative to 47 kOhm, and the
// Steinhart-Hart coefficients of its datasheet.
constexpr double Supply = 5.0;
constexpr double TopSupply = 4.99;  // a full-scale reading would divide by zero
constexpr double Divider = 4750.0;
constexpr double Nominal = 47000.0;
constexpr std::array<double, 4> Coefficients{0.003354016, 0.000258437, 2.709339e-06, 2.347322e-08};
constexpr double Kelvin = 273.15;

// A missing row gives -1, which NtcTemperature and OperatingTime both turn into "--".
double RowValue(const TEepromForm& form, const QString& row) {
  const TFormControl* c = form.Control(row);
  return c ? TEditGroup::ValueOfText(c->Text) : -1;
}

// A bound row's value in an image (the first row of the list on the symbol).
std::optional<double> BoundValue(TCompactWindowCore& core, const QString& list, const QString& symbol,
                                 const TEepromImage& image) {
  for (const TBoundRow& b : core.Bindings().Bound()) {
    if (b.Row.List != list || b.Row.Symbol.compare(symbol, Qt::CaseInsensitive) != 0) continue;
    std::array<quint8, 4> bytes{};
    // Bytes the image does not hold count as 0, so a result here does not prove that the
    // parameters were read; EvaluateProcess checks its own flag for that. The buffer limits a
    // bound variable to four bytes.
    for (int i = 0; i < b.Bytes; ++i) bytes[size_t(i)] = image.At(b.Index + i).value_or(0);
    return b.Var.DecodeValue(std::span<const quint8>(bytes.data(), size_t(b.Bytes)));
  }
  return std::nullopt;
}

// A RAM byte as the process view read it.
std::optional<int> ProcessByte(TCompactWindowCore& core, const char* symbol) {
  const std::optional<int> address = core.Symbols().RamAddress(QString::fromLatin1(symbol));
  // Empty in two cases, a symbol without an address and a byte no poll has delivered yet; callers
  // show "--" for both.
  if (!address) return std::nullopt;
  const std::optional<quint8> v = core.ProcessImage().At(*address);
  return v ? std::optional<int>(*v) : std::nullopt;
}

// An EEPROM byte as the statistics read left it.
std::optional<int> EepromByte(TCompactWindowCore& core, const char* symbol) {
  const std::optional<int> address = core.Symbols().EepromAddress(QString::fromLatin1(symbol));
  if (!address) return std::nullopt;
  const std::optional<quint8> v = core.Images().DeviceImage.At(*address);
  return v ? std::optional<int>(*v) : std::nullopt;
}

QString Rounded(double v) { return QString::number(std::lround(v)); }

}  // namespace

std::optional<double> TOvrexRules::NtcTemperature(double raw) {
  // Written as a negated comparison so that NaN is refused as well; 0 would put the logarithm at
  // minus infinity.
  if (!(raw > 0) || raw > 255) return std::nullopt;
  double u = raw * Supply / 255;
  // The exact comparison works because 255 * 5 / 255 comes out as exactly 5.0; dividing first
  // could miss it.
  if (u == Supply) u = TopSupply;
  // The divider solved for the NTC and taken relative to its nominal value. Raw 128 gives u = 2.51
  // V and r = 0.102, so l = -2.284, t = 360.0 K and the result is about 86.9 °C. A higher reading
  // means a higher resistance and so a lower temperature.
  const double r = u * Divider / (Supply - u) / Nominal;
  const double l = std::log(r);
  const double t = 1 / (Coefficients[0] + Coefficients[1] * l + Coefficients[2] * l * l + Coefficients[3] * l * l * l);
  return t - Kelvin;
}

double TOvrexRules::MainsVoltage(bool coil200, int u, int calibration) {
  // One raw count is 1.35 V, and the calibration is subtracted in counts before scaling. With the
  // 200 V coil, u = 74 and calibration 4 leave 6 counts above 64: 6 * 1.35 + 218 = 226.1 V.
  // Without it the reference point is 32 counts at 109 V.
  return coil200 ? (u - calibration - 64) * 1.35 + 218 : (u - calibration - 32) * 1.35 + 109;
}

double TOvrexRules::HalfWave(int syncRelease, int delay) {
  // The delay counts down from 256, so a larger value shortens the result. Sync release 31 and
  // delay 156 give 30 * 0.256 + 0.052 + 100 / 250 = 8.132 ms. The divisor must stay a double, or
  // the last term would be cut to whole numbers.
  return (syncRelease - 1) * 0.256 + 0.052 + (256 - delay) / 250.0;
}

QString TOvrexRules::OperatingTime(int tenths) {
  if (tenths < 0) return OvrexNoValue;
  // A tenth of an hour is 6 minutes: 125 gives h = 12 and t = 5, shown as "12:30". Only t = 0 and
  // t = 1 yield one-digit minutes and need the zero, so 121 becomes "12:06". Hours above 99 simply
  // take more digits.
  const int h = tenths / 10, t = tenths % 10;
  return (h <= 9 ? QStringLiteral("0") : QString()) + QString::number(h) + QLatin1Char(':') +
         (t <= 1 ? QStringLiteral("0") : QString()) + QString::number(t * 6);
}

QString TOvrexRules::TemperatureText(double raw) {
  const std::optional<double> t = NtcTemperature(raw);
  return t ? Rounded(*t) : OvrexNoValue;
}

void TOvrexRules::EvaluateProcess(TCompactWindowCore& core) const {
  TEepromForm& form = core.Form();
  const QString params = core.Description().ParamLists.value(0);
  const TEepromImage& device = core.Images().DeviceImage;
  // Coil flag and calibration come from the device image, not from the form, so unsaved edits in
  // the parameter rows do not shift the displayed voltage.
  const std::optional<double> coil = BoundValue(core, params, QStringLiteral("ba_u_200V"), device);
  const std::optional<double> calibration = BoundValue(core, params, QStringLiteral("ep_u_cal_u8"), device);
  const std::optional<int> u = ProcessByte(core, "U_Ist_AM_filt_p1_u8");
  // All four conditions are needed: before the first read or write, BoundValue would deliver zeros
  // that look like a real coil flag and calibration.
  if (m_parametersKnown && coil && calibration && u)
    form.SetText(QStringLiteral("EgrpValuesPara/1"),
                 Rounded(MainsVoltage(std::lround(*coil) > 0, *u, int(std::lround(*calibration)))));
  else
    form.SetText(QStringLiteral("EgrpValuesPara/1"), OvrexNoValue);
  const std::optional<int> temperature = ProcessByte(core, "temp_p1_u8");
  form.SetText(QStringLiteral("EgrpValuesPara/4"),
               temperature ? TemperatureText(*temperature) : OvrexNoValue);
  const std::optional<int> sync = ProcessByte(core, "sync_release_time_u8");
  const std::optional<int> delay = ProcessByte(core, "ep_t_delay");
  form.SetText(QStringLiteral("EgrpValuesPara/0"),
               sync && delay ? FormatFixed(HalfWave(*sync, *delay), 4, 1) : OvrexNoValue);
}

void TOvrexRules::AfterStatisticsRead(TCompactWindowCore& core) const {
  TEepromForm& form = core.Form();
  const QString hours = QStringLiteral("EGrpCounter/1");
  // The row is both source and target: it must still hold the raw count of tenths the read put
  // there, so this may run only once per statistics read. The temperature extremes below come from
  // the image instead and could be repeated.
  form.SetText(hours, OperatingTime(int(std::lround(RowValue(form, hours)))));
  const std::optional<int> highest = EepromByte(core, "eea_max_temp");
  const std::optional<int> lowest = EepromByte(core, "eea_min_temp");
  form.SetText(QStringLiteral("EGrpCounter/5"), highest ? TemperatureText(*highest) : OvrexNoValue);
  form.SetText(QStringLiteral("EGrpCounter/6"), lowest ? TemperatureText(*lowest) : OvrexNoValue);
}

void TOvrexRules::CalcTemperatures(TEepromForm& form) {
  auto text = [&](const QString& row) {
    // Converts the row's current text, so a threshold can be checked in °C before it is written; 0
    // or a value above 255 shows "--".
    const std::optional<double> t = NtcTemperature(RowValue(form, row));
    return t ? FormatFixed(*t, 4, 2) : OvrexNoValue;
  };
  form.SetText(QStringLiteral("EdtAusschalttemp"), text(QStringLiteral("EGrpPRestFS/16")));
  form.SetText(QStringLiteral("EdtEinschalttemp"), text(QStringLiteral("EGrpPRestFS/17")));
}

void TOvrexRules::CalcVoltages(TEepromForm& form) {
  const TFormControl* coil = form.Control(QStringLiteral("ChkGrpBits.0"));
  // Coil flag and calibration are taken from the form here, unlike in EvaluateProcess, so the
  // result fits the values being edited and needs no earlier read. A missing check box counts as
  // no 200 V coil.
  const bool f = coil && coil->Checked;
  const int c = int(std::lround(RowValue(form, QStringLiteral("EGrpPRestFS/3"))));
  auto text = [&](const QString& row) {
    return FormatFixed(MainsVoltage(f, int(std::lround(RowValue(form, row))), c), 4, 2);
  };
  form.SetText(QStringLiteral("EdtUMaxEin"), text(QStringLiteral("EGrpPRestFS/7")));
  form.SetText(QStringLiteral("EdtUMinEin"), text(QStringLiteral("EGrpPRestFS/8")));
}

TCompactHooks TOvrexRules::Hooks() {
  // Shared by the hooks so that the flag set after a read or write is the one the next poll
  // evaluation sees; each window's hooks need their own object.
  auto rules = std::make_shared<TOvrexRules>();
  TCompactHooks h;
  h.PollEvaluated = [rules](TCompactWindowCore& core, const QString&) { rules->EvaluateProcess(core); };
  h.AfterRead = [rules](TCompactWindowCore&) { rules->SetParametersKnown(true); };
  h.AfterWrite = [rules](TCompactWindowCore& core) {
    // Set before the message, so a poll evaluated while the message stands already finds the
    // parameters known. None of these hooks clears the flag again.
    rules->SetParametersKnown(true);
    ShowMessage(core.Text(QStringLiteral("strcRestartValve")));
  };
  h.AfterStatisticsRead = [rules](TCompactWindowCore& core) { rules->AfterStatisticsRead(core); };
  h.ButtonClicked = [](TCompactWindowCore& core, const QString& button) {
    if (button == QLatin1String("BtnCalcTemp")) CalcTemperatures(core.Form());
    if (button == QLatin1String("BtnCalcVoltage")) CalcVoltages(core.Form());
  };
  return h;
}
