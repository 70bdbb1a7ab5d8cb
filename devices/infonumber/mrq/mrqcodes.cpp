#include "devices/infonumber/mrq/mrqcodes.h"

#include "devices/infonumber/core/codetexts.h"

QString MrqFCodeToError(quint32 code, int language) {
  const TCodeText text =
      LookupCodeIn(InfoCodeTexts(TInfoModel::MRQ700).Table(QLatin1Char('A')), true, code, language);
  return code != 0 && text.Item < 0 ? QString() : text.Text;
}
