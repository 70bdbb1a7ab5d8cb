/*
 * Turns fault and warning codes into text in two ways: MrqFCodeToError looks a code up for a
 * language the caller names, while MrqProcessCodeTexts hands the process page functions that read
 * the window's own lists.
 */
#include "devices/infonumber/mrq/mrqcodes.h"

#include <QComboBox>
#include <QPointer>

#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/processdisplay.h"

QString MrqFCodeToError(quint32 code, int language) {
  const TCodeText text =
      LookupCodeIn(InfoCodeTexts(TInfoModel::MRQ700).Table(QLatin1Char('A')), true, code, language);
  // Code 0 keeps the text the lookup gave even without an item.
  return code != 0 && text.Item < 0 ? QString() : text.Text;
}

void MrqProcessCodeTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control) {
  // The lambda outlives this call, so the guarded pointer turns null if the combo box is destroyed
  // first.
  QPointer<QComboBox> codes = qobject_cast<QComboBox*>(control("CbBxFCode"));
  texts.FaultText = [codes](quint32 code) {
    if (code == 0) return QStringLiteral("--");
    const TCodeTable* table = InfoCodeTexts(TInfoModel::MRQ700).Table(QLatin1Char('A'));
    const int item = table ? table->FaultItem(code) : -1;
    return codes && item > 0 && item < codes->count() ? codes->itemText(item) : QString();
  };
  texts.WarningText = texts.FaultText;
  // Status texts are copied here, unlike the fault texts, which are read from the list at each
  // call.
  if (auto* status = qobject_cast<QComboBox*>(control("cbBxStatus")))
    for (int i = 0; i < status->count(); ++i) texts.StatusTexts << status->itemText(i);
}
