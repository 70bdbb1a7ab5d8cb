#include "devices/eeprom/ui/eepromwindows.h"

#include "devices/eeprom/core/eepromdata.h"
#include "shell/langtables.h"
#include "shell/windowregistry.h"

TEepromWindowKind EepromWindowKind(const QString& formName) {
  TEepromWindowKind kind;
  kind.FormName = formName;
  // The VTK 4xx window of the newer firmware reads its firmware from the
  // ident's first four characters; the others from the third and fourth.
  kind.Digits = formName.compare(QStringLiteral("frmVTKFW12"), Qt::CaseInsensitive) == 0 ? TFirmwareDigits::First4
                                                                                        : TFirmwareDigits::Chars3To4;
  return kind;
}

void RegisterEepromWindows(TWindowRegistry& registry) {
  // The program-wide tables load once; this library's come in here.
  for (const QString& fileName : EepromLangTableFiles()) {
    TLangTable table;
    if (ReadLangTable(fileName, table)) AddLangTable(table);
  }
  for (const QString& form : EepromFormNames()) {
    const TEepromWindowKind kind = EepromWindowKind(form);
    registry.Register(form, [kind](const TWindowContext& context) { return new TEepromWindow(context, kind); });
  }
}
