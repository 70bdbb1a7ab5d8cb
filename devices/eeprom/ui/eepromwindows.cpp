#include "devices/eeprom/ui/eepromwindows.h"

#include "core/widgets/binding.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromfiles.h"
#include "devices/eeprom/ui/compactwindow.h"
#include "devices/eeprom/vtkfw12/vtkfw12.h"
#include "shell/langtables.h"
#include "shell/windowregistry.h"

void ShowDecodedIdent(TEepromWindow& window, const QString& page) {
  const TPageBinding* pb = window.Bindings().Page(page);
  if (!pb || !pb->Statistics) return;
  TEepromForm& form = window.Form();
  const QString identRow = QStringLiteral("EGrpIDNr/0"), setRow = QStringLiteral("EGrpIDNr/1");
  const TFormControl* ident = form.Control(identRow);
  const TFormControl* set = form.Control(setRow);
  if (!ident || !set) return;
  const std::optional<double> idNr = NumberOfText(ident->Text), paraNr = NumberOfText(set->Text);
  if (!idNr || !paraNr) return;
  const TDecodedIdent d = DecodeIdentNumber(qRound64(*idNr), qRound64(*paraNr));
  form.SetText(identRow, QString::number(d.Ident));
  form.SetText(setRow, d.ParameterSet);
  window.Binder().Show(QStringList{identRow, setRow});
}

TEepromWindowKind EepromWindowKind(const QString& formName) {
  if (formName.compare(Vtkfw12::FormName, Qt::CaseInsensitive) == 0) return Vtkfw12::WindowKind();
  TEepromWindowKind kind;
  kind.FormName = formName;
  // The VTK 4xx window of the newer firmware reads its firmware from the
  // ident's first four characters; the others from the third and fourth.
  kind.Digits = formName.compare(QStringLiteral("frmVTKFW12"), Qt::CaseInsensitive) == 0 ? TFirmwareDigits::First4
                                                                                        : TFirmwareDigits::Chars3To4;
  if (kind.Digits == TFirmwareDigits::First4) kind.AfterRead = ShowDecodedIdent;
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
    registry.Register(form, [kind](const TWindowContext& context) -> TEepromWindow* {
      if (kind.FormName.compare(Vtkfw12::FormName, Qt::CaseInsensitive) == 0) return new Vtkfw12::TfrmVTKFW12(context);
      return new TEepromWindow(context, kind);
    });
  }
  RegisterCompactWindows(registry);
}
