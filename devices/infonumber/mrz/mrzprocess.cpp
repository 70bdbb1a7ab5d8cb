#include "devices/infonumber/mrz/mrzprocess.h"

#include "bus/chipcomcrc.h"

using namespace Qt::StringLiterals;

namespace {

// The controls bytes 12 to 19 go to.
const QString SlaveAddress = u"EdtSlaveAdr"_s;
const QString Pno = u"EdtPNO"_s;
const QString Status = u"cbBxStatus"_s;
const QString FaultText = u"EdtFCodeStr"_s;
const QString WarningText = u"EdtWCodeStr"_s;
const QString Tens = u"LEDZehner"_s;
const QString Ones = u"LEDEiner"_s;
// The status texts cbBxStatus holds.
constexpr int StatusItems = 8;

QString LedGroupName(int index) { return u"LEDGrpS%1"_s.arg(7 + index); }

// The signals of unit n (1..9) and of the outputs and inputs, as positions in the eleven groups (group * 8 + bit).
QList<TMrzPictureLed> BuildPictureLeds() {
  QList<TMrzPictureLed> out;
  const auto at = [&out](const QString& led, int position) { out.append({led, position / 8, position % 8}); };
  for (int n = 1; n <= 9; ++n) {
    at(u"LedMRQ%1_Th1"_s.arg(n), n - 1);                // "TH MRQ n": S7 bit 0 on
    at(u"LedMRQ%1_Air"_s.arg(n), 8 + n);                // "ext. Luft MRQ n": S8 bit 1 on
    at(u"LedMRQ%1_Stdby"_s.arg(n), 5 * 8 + n - 1);      // "Bereit MRQ n": S12 bit 0 on
    at(u"LedMRQ%1_Br1"_s.arg(n), 6 * 8 + n);            // "Betrieb MRQ n": S13 bit 1 on
    at(u"LedMRQ%1_Fault"_s.arg(n), 7 * 8 + n + 1);      // "Störung MRQ n": S14 bit 2 on
  }
  for (int n = 1; n <= 8; ++n) {
    at(u"LedMRQ%1_Th2"_s.arg(n), 3 * 8 + n - 1);        // "TH HB MRQ n": S10
    at(u"LedMRQ%1_Br2"_s.arg(n), 9 * 8 + n - 1);        // "Betrieb HB n": S16
  }
  at(u"Led_Out_Reset"_s, 2 * 8 + 2);
  at(u"Led_Out_Purge"_s, 2 * 8 + 3);
  for (int i = 1; i <= 4; ++i) {
    at(u"Led_Out_%1"_s.arg(i), 2 * 8 + 3 + i);          // "ZBV1" .. "ZBV4"
    at(u"Led_Input_%1"_s.arg(i), 8 * 8 + 2 + i);        // "Eingang 1" .. "Eingang 4"
  }
  at(u"Led_Input_Purge"_s, 8 * 8 + 7);
  at(u"Led_Input_HB"_s, 10 * 8);                        // "Handbetrieb" of LEDGrpS17
  return out;
}

}  // namespace

const QList<TMrzPictureLed>& MrzPictureLeds() {
  static const QList<TMrzPictureLed> leds = BuildPictureLeds();
  return leds;
}

QHash<QString, bool> MrzShowPictureLeds(const std::array<quint32, 11>& masks) {
  QHash<QString, bool> out;
  for (const TMrzPictureLed& led : MrzPictureLeds()) out[led.Led] = (masks[size_t(led.Group)] >> led.Bit & 1) != 0;
  return out;
}

QHash<QString, bool> MrzVariantLeds(bool is700, bool is710) {
  QHash<QString, bool> out;
  for (const char* kind : {"Th1", "Air", "Br1", "Stdby", "Fault"}) out[u"LedMRQ9_%1"_s.arg(QLatin1String(kind))] = is700;
  for (int n = 1; n <= 8; ++n) {
    out[u"LedMRQ%1_Th2"_s.arg(n)] = is710;
    out[u"LedMRQ%1_Br2"_s.arg(n)] = is710;
  }
  return out;
}

bool MrzImageUsable(const QByteArray& reply) {
  if (reply.size() < MrzImageBytes) return false;  // also the single refusal byte
  return quint8(reply[MrzImageBytes - 1]) == ChipComCrc(reply.left(MrzImageBytes - 1));
}

TProcessView MrzProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs&) {
  TProcessView v;
  // Image byte n is the layout's one-byte row n - RestFirst.
  const auto byte = [&](int n) -> std::optional<int> {
    const int i = n - layout.RestFirst;
    return i >= 0 && i < image.Rest.size() ? image.Rest.at(i) : std::nullopt;
  };
  if (image.Length < MrzImageBytes || !byte(19)) return v;
  std::array<quint32, MrzLedGroups> masks{};
  for (int g = 0; g < MrzLedGroups; ++g) v.Groups[LedGroupName(g)] = masks[size_t(g)] = quint32(*byte(1 + g));
  v.Leds = MrzShowPictureLeds(masks);
  v.Texts[SlaveAddress] = QString::number(*byte(12));
  v.Texts[Pno] = QString::number(*byte(13) << 8 | *byte(14));
  v.Combos[Status] = *byte(15) < StatusItems ? *byte(15) : -1;
  const auto text = [](const std::function<QString(quint32)>& lookup, int code) {
    return lookup ? lookup(quint32(code)) : QString();
  };
  v.Texts[FaultText] = text(texts.FaultText, *byte(16));
  v.Texts[WarningText] = text(texts.WarningText, *byte(17));
  v.Texts[Tens] = QString(QChar(*byte(18)));
  v.Texts[Ones] = QString(QChar(*byte(19)));
  return v;
}

TProcessView MrzProcessBlank(const TProcessLayout&) {
  TProcessView v;
  for (int g = 0; g < MrzLedGroups; ++g) v.Groups[LedGroupName(g)] = 0;
  v.Leds = MrzShowPictureLeds({});
  for (const QString& t : {SlaveAddress, Pno, FaultText, WarningText, Tens, Ones}) v.Texts[t] = QString();
  v.Combos[Status] = -1;
  v.Combos[u"CbBxFCode"_s] = -1;
  return v;
}
