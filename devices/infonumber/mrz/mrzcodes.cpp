/*
 * Turns a fault or warning code into the text to show, once by looking it up in the code table for
 * a given language and once by reading the items of a combo box.
 */
#include "devices/infonumber/mrz/mrzcodes.h"

#include <QComboBox>
#include <QPointer>

#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/processdisplay.h"

namespace {
// The last code the table has a text for.
constexpr quint32 MrzHighestCode = 99;
}  // namespace

QString MrzFCodeToError(quint32 code, int language) {
  const TCodeText text = LookupCodeIn(InfoCodeTexts(TInfoModel::MRZ).Table(QLatin1Char('A')), true, code, language);
  return code != 0 && (text.Item < 0 || code > MrzHighestCode) ? QString() : text.Text;
}

void MrzProcessCodeTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control) {
  // The QPointer turns null when the combo is destroyed, so the stored function then answers a
  // nonzero code with an empty text.
  QPointer<QComboBox> codes = qobject_cast<QComboBox*>(control("CbBxFCode"));
  texts.FaultText = [codes](quint32 code) {
    if (code == 0) return QStringLiteral("--");
    return codes && code <= MrzHighestCode && int(code) < codes->count() ? codes->itemText(int(code)) : QString();
  };
  texts.WarningText = texts.FaultText;
}
