/*
 * Looks up a rule text by key in the language table of the given model.
 */
#include "devices/infonumber/core/paramrowtexts.h"

#include "devices/infonumber/core/infolang.h"

namespace paramrow {

QString RuleText(TInfoModel model, const char* key, int language) {
  return InfoText(InfoLangTable(model), QString::fromLatin1(key), language);
}

}  // namespace paramrow
