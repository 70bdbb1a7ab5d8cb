/*
 * Maps form names to window creators. A static table pairs the forms that have a window class of
 * their own with that class and its kind; a form without a row gets the generic window and a
 * default kind. RegisterEepromWindows adds the text tables, then resolves kind and row once per
 * form and leaves both in the creator it registers, so no lookup happens when a window opens.
 * ShowDecodedIdent stands apart from this and rewrites two rows of a window that is already open.
 */
#include "devices/eeprom/ui/eepromwindows.h"

#include "core/widgets/binding.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/formpage.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromfiles.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/rq40/rq40manualwindow.h"
#include "devices/eeprom/rqx/rqx.h"
#include "devices/eeprom/ui/compactwindow.h"
#include "devices/eeprom/vtk/vtk.h"
#include "devices/eeprom/vtk2460/vtk2460.h"
#include "devices/eeprom/vtk300/vtk300.h"
#include "devices/eeprom/vtk370/vtk370.h"
#include "devices/eeprom/vtk465/vtk465.h"
#include "devices/eeprom/vtk465fw2/vtk465fw2.h"
#include "devices/eeprom/vtkfw12/vtkfw12.h"
#include "shell/langtables.h"
#include "shell/windowregistry.h"

// Both rows are read and parsed before either is written, so they change together or not at all; a
// missing row or a text that is no number leaves them as they were. The rows are input and output
// at once, so this must follow a fresh read: a second run would take the decoded ident for the raw
// number.
void ShowDecodedIdent(TEepromWindow& window, const QString& page, const QString& group) {
  const TPageBinding* pb = window.Bindings().Page(page);
  if (!pb || !pb->Statistics) return;
  TEepromForm& form = window.Form();
  const QString identRow = group + QStringLiteral("/0"), setRow = group + QStringLiteral("/1");
  const TFormControl* ident = form.Control(identRow);
  const TFormControl* set = form.Control(setRow);
  if (!ident || !set) return;
  const std::optional<double> idNr = NumberOfText(ident->Text), paraNr = NumberOfText(set->Text);
  if (!idNr || !paraNr) return;
  const TDecodedIdent d = DecodeIdentNumber(qRound64(*idNr), qRound64(*paraNr));
  const QString identText = QString::number(d.Ident);
  form.SetText(identRow, identText);
  form.SetText(setRow, d.ParameterSet);
  // The rows were sized for the 16-bit values the device holds; the decoded ident has eight digits or more.
  if (auto* rows = window.findChild<TEditGroup*>(group)) WidenToFit(*rows, {identText, d.ParameterSet});
  // SetText changed the model only; this brings the two texts to their widgets.
  window.Binder().Show(QStringList{identRow, setRow});
}

namespace {

// The windows with rules of their own: a row each, form name → kind and
// window. A form without a row is the plain EEPROM-image window.
struct TOwnWindow {
  const QString& FormName;
  // A function, not a stored kind: the kind is built when it is asked for, not while the static
  // table is set up.
  TEepromWindowKind (*Kind)();
  TEepromWindow* (*Create)(const TWindowContext& context);
};

const TOwnWindow OwnWindows[] = {
    {Vtk::FormName, Vtk::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Vtk::TfrmVTK(context); }},
    {Vtkfw12::FormName, Vtkfw12::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Vtkfw12::TfrmVTKFW12(context); }},
    {Rq40::FormName, Rq40::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Rq40::TfrmRQ40_neu(context); }},
    {Vtk370::FormName, Vtk370::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Vtk370::TfrmVTK300KS(context); }},
    {Vtk2460::FormName, Vtk2460::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Vtk2460::TfrmVTK2460(context); }},
    {Vtk300::FormName, Vtk300::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Vtk300::TfrmVTK300(context); }},
    {Vtk465::FormName, Vtk465::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Vtk465::TfrmVTK465(context); }},
    {Vtk465fw2::FormName, Vtk465fw2::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Vtk465fw2::TfrmVTK465_FW2(context); }},
    {Rqx::FormName, Rqx::WindowKind,
     [](const TWindowContext& context) -> TEepromWindow* { return new Rqx::TfrmRQX(context); }},
};

// The match ignores case. The pointer leads into the static table, so a registered creator may
// keep it; null means the form has no row.
const TOwnWindow* OwnWindow(const QString& formName) {
  for (const TOwnWindow& own : OwnWindows)
    if (formName.compare(own.FormName, Qt::CaseInsensitive) == 0) return &own;
  return nullptr;
}

}  // namespace

TEepromWindowKind EepromWindowKind(const QString& formName) {
  if (const TOwnWindow* own = OwnWindow(formName)) return own->Kind();
  TEepromWindowKind kind;
  kind.FormName = formName;
  // Apart from the name and these digits the kind stays as TEepromWindowKind initialises it.
  kind.Digits = TFirmwareDigits::Chars3To4;
  return kind;
}

void RegisterEepromWindows(TWindowRegistry& registry) {
  // The program-wide tables load once; this library's come in here.
  for (const QString& fileName : EepromLangTableFiles()) {
    TLangTable table;
    // A table that cannot be read is skipped and the loop goes on with the next file.
    if (ReadLangTable(fileName, table)) AddLangTable(table);
  }
  for (const QString& form : EepromFormNames()) {
    const TEepromWindowKind kind = EepromWindowKind(form);
    const TOwnWindow* own = OwnWindow(form);
    // Captured by value, because kind and own are gone after this turn of the loop while the
    // creator is kept. A window class of its own is given the context alone, so kind serves only
    // the generic window.
    registry.Register(form, [kind, own](const TWindowContext& context) -> TEepromWindow* {
      if (own) return own->Create(context);
      return new TEepromWindow(context, kind);
    });
  }
  // The RQ 40 manual operation works on the RQ 40 window open at the time.
  registry.Register(Rq40::ManualFormName,
                    [](const TWindowContext& context) -> QWidget* { return new Rq40::TFrmRQ40HB(context); });
  RegisterCompactWindows(registry);
}
