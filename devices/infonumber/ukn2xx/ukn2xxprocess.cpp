/*
 * Turns one process image into the page's texts and LEDs, and supplies the texts for its codes.
 * UknProcessCodeTexts has to fill the TProcessTexts first: without it UknProcessDisplay leaves the
 * fault and warning texts empty and never sets the status. UknFCodeToError goes another way,
 * through the code table in a given language instead of the page's combo box.
 */
#include "devices/infonumber/ukn2xx/ukn2xxprocess.h"

#include <QComboBox>
#include <QPointer>

#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/processleds.h"

using namespace Qt::StringLiterals;

namespace {

using UknField = TProcessField;

// The last code the table has a text for.
constexpr quint32 UknHighestCode = 99;

// An absent value gives an empty text, so it cannot be mistaken for a measured 0.0; 123 tenths
// become "12.3".
QString TenthsText(const std::optional<int>& tenths) {
  return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QString();
}

}  // namespace

TProcessView UknProcessDisplay(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                               const TProcessInputs&) {
  TProcessView v;
  if (image.Length < UknImageBytes) return v;
  ShowProcessLeds(image, layout, &v);
  v.Texts[u"EGrpValues:0"_s] = TenthsText(image[UknField::Flame1]);
  v.Texts[u"EGrpValues:1"_s] = TenthsText(image[UknField::Flame2]);
  // Both the byte and the function are tested, because calling an empty std::function throws.
  const auto code = [](const std::function<QString(quint32)>& text, const std::optional<int>& byte) {
    return byte && text ? text(quint32(*byte)) : QString();
  };
  v.Texts[u"EdtFCodeStr"_s] = code(texts.FaultText, image[UknField::FaultCode]);
  v.Texts[u"EdtWCodeStr"_s] = code(texts.WarningText, image[UknField::WarningCode]);
  v.Texts[u"LEDZehner"_s] = ProcessCharacter(image[UknField::Tens]);
  v.Texts[u"LEDEiner"_s] = ProcessCharacter(image[UknField::Ones]);
  if (image.Has(UknField::StatusKey) && image.Has(UknField::StatusDigit)) {
    const QString key = ProcessStatusKey(*image[UknField::StatusKey], *image[UknField::StatusDigit]);
    // The loop runs on after a match, so a later match overwrites an earlier one.
    for (const QString& text : texts.StatusTexts)
      if (text.startsWith(key)) v.Texts[u"EdtGFA"_s] = text;
  }
  return v;
}

TProcessView UknProcessBlank(const TProcessLayout& layout) {
  return ProcessBlankWithGroups(layout);
}

QString UknFCodeToError(quint32 code, int language) {
  const TCodeText text =
      LookupCodeIn(InfoCodeTexts(TInfoModel::UKN2xx).Table(QLatin1Char('A')), true, code, language);
  // Code 0 keeps whatever the lookup returned; any other code needs a found item and must not
  // exceed 99.
  return code != 0 && (text.Item < 0 || code > UknHighestCode) ? QString() : text.Text;
}

void UknProcessCodeTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control) {
  // The lambda outlives this call, so it holds a QPointer: once the combo box is destroyed, codes
  // above 0 give an empty text.
  QPointer<QComboBox> codes = qobject_cast<QComboBox*>(control("CbBxFCode"));
  texts.FaultText = [codes](quint32 code) {
    if (code == 0) return u"--"_s;
    return codes && code <= UknHighestCode && int(code) < codes->count() ? codes->itemText(int(code)) : QString();
  };
  texts.WarningText = texts.FaultText;
  if (auto* status = qobject_cast<QComboBox*>(control("cbBxStatus")))
    for (int i = 0; i < status->count(); ++i) texts.StatusTexts << status->itemText(i);
}
