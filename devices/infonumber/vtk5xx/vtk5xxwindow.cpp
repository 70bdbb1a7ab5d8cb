#include "devices/infonumber/vtk5xx/vtk5xxwindow.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "devices/infonumber/core/servicecommands.h"
#include "devices/infonumber/vtk5xx/vtk5xxfiles.h"
#include "devices/infonumber/vtk5xx/vtk5xxhistory.h"
#include "devices/infonumber/vtk5xx/vtk5xxname.h"
#include "devices/infonumber/vtk5xx/vtk5xxrows.h"
#include "devices/infonumber/vtk5xx/vtk5xxstartchain.h"

TfrmVTKxxx::TfrmVTKxxx(const TWindowContext& context, QWidget* parent)
    : TInfoNumberForm(InfoFamily(TInfoModel::VTK5xx), context, parent),
      m_variant(Vtk5xxVariants().Of(WindowIdent)) {
  m_names = Vtk5xxReadNameFile(QLatin1String(Vtk5xxNamesFile));
  m_codes = Vtk5xxReadNameFile(QLatin1String(Vtk5xxCodesFile));
  if (auto* memo = qobject_cast<QPlainTextEdit*>(Control(QStringLiteral("MemoCSVFile"))))
    memo->setPlainText(m_names.join(QLatin1Char('\n')));
  if (auto* memo = qobject_cast<QPlainTextEdit*>(Control(QStringLiteral("MemoFCodes"))))
    memo->setPlainText(m_codes.join(QLatin1Char('\n')));
  // The block CRC is asked 16 bits wide while "CRC: 16Bit" is ticked (at creation), else 8 bits wide.
  if (auto* box = qobject_cast<QCheckBox*>(Control(QStringLiteral("CkBx16BitCRC")))) {
    connect(box, &QCheckBox::toggled, this, [this](bool on) { Writes().SetBlockCode(on ? Crc16Code : Crc8Code); });
    box->setChecked(true);
    Writes().SetBlockCode(Crc16Code);
  }
  // "Ohne Check der Variante": the identity gate reads its first step and passes (ticked for the WZE).
  if (auto* box = qobject_cast<QCheckBox*>(Control(QStringLiteral("ChkBxNoVarCheck")))) {
    connect(box, &QCheckBox::toggled, this, [this](bool on) { Core().NoVariantCheck = on; });
    box->setChecked(m_variant.Wze);
    Core().NoVariantCheck = m_variant.Wze;
  }
  // "InitHW" re-sealed the HW block: the caption and identity from the HW values again.
  connect(&Service(), &TServiceCommands::Finished, this, [this](TServiceButton button, bool ok) {
    if (button == TServiceButton::InitHW && ok) BuildVariantCaption();
  });
  if (auto* pages = Pages()) pages->setCurrentIndex(1);
  m_chain = new TVtk5xxStartChain(*this, m_variant.Wze, &m_names, &m_codes);
  m_history = new TVtk5xxHistory(*this, [this](int code) { return FCodeToError(code); });
  m_name = new TVtk5xxName(*this);
  m_files = new TVtk5xxFiles(*this);
  if (Online()) m_chain->Start();
}

QString TfrmVTKxxx::InfoNrName(int number) const { return Vtk5xxInfoNrName(m_names, number); }
QString TfrmVTKxxx::FCodeToError(int code) const { return Vtk5xxFCodeToError(m_codes, code); }
