/*
 * Looks up a rule's text by key in the language table of the model.
 */
#include "devices/infonumber/paramrowtexts.h"

#include "devices/infonumber/infolang.h"

namespace paramrow {

QString RuleText(TInfoModel model, const char* key, int language) {
  return InfoText(InfoLangTable(model), QString::fromLatin1(key), language);
}

}  // namespace paramrow
