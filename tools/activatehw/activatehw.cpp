/*
 * Builds the window for reading and writing a device's hardware options and ties its controls to a
 * TActivateHwCore, which does the transfers. Clicks hand the ticked state to the core; the core
 * answers with Changed, which refreshes what is visible and enabled, and Finished, which puts its
 * values into the controls. The constructor works in a fixed order of controls, captions, core and
 * connections, and an unusable device ends it before a button is connected. Closing and
 * destruction share one shutdown step that stops the core.
 */
#include "tools/activatehw/activatehw.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/waitcursor.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/radiogroup.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "tools/activatehw/activatehwcore.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "tools/common/toolcore.h"

using namespace Qt::StringLiterals;


TfrmActivateHW::TfrmActivateHW(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(FormName));
  TWaitCursor busy;
  // The callback reads m_closing at the time it is called, so setting that flag is enough to tell
  // the tool that the window is going.
  m_tool = std::make_unique<TToolCore>(context, [this] { return m_closing; });
  const TDeviceEntry& entry = m_tool->Table().Current();

  auto* top = new QVBoxLayout(this);
  GrpBxVTK4 = Named(new QGroupBox(this), "GrpBxVTK4");
  auto* vtk4 = new QGridLayout(GrpBxVTK4);
  RGrpP33 = Named(new RadioGroup(GrpBxVTK4), "RGrpP33");
  vtk4->addWidget(RGrpP33, 0, 0, 1, 2);
  ChkBxOptE1 = Named(new QCheckBox(GrpBxVTK4), "ChkBxOptE1");
  ChkBxOptE1->setEnabled(false);  // shows the device's setting; not chosen here
  vtk4->addWidget(ChkBxOptE1, 1, 0, 1, 2);
  ChkBx460L = Named(new QCheckBox(GrpBxVTK4), "ChkBx460L");
  vtk4->addWidget(ChkBx460L, 2, 0, 1, 2);
  BtnReadVTK4 = Named(new QPushButton(GrpBxVTK4), "BtnReadVTK4");
  btnWriteVTK4 = Named(new QPushButton(GrpBxVTK4), "btnWriteVTK4");
  vtk4->addWidget(BtnReadVTK4, 3, 0);
  vtk4->addWidget(btnWriteVTK4, 3, 1);
  top->addWidget(GrpBxVTK4);

  GrpBxVTK370 = Named(new QGroupBox(this), "GrpBxVTK370");
  auto* vtk370 = new QGridLayout(GrpBxVTK370);
  GrpBxVarVTK = Named(new QGroupBox(GrpBxVTK370), "GrpBxVarVTK");
  auto* var = new QVBoxLayout(GrpBxVarVTK);
  ChkGrpVarVTK = Named(new TCheckGroup(GrpBxVarVTK), "ChkGrpVarVTK");
  ChkGrpVarVTK->SetColumns(2);
  var->addWidget(ChkGrpVarVTK);
  vtk370->addWidget(GrpBxVarVTK, 0, 0, 1, 2);
  btnReadVTK370 = Named(new QPushButton(GrpBxVTK370), "btnReadVTK370");
  btnWriteVTK370 = Named(new QPushButton(GrpBxVTK370), "btnWriteVTK370");
  vtk370->addWidget(btnReadVTK370, 1, 0);
  vtk370->addWidget(btnWriteVTK370, 1, 1);
  top->addWidget(GrpBxVTK370);
  ChkBxRestart = Named(new QCheckBox(this), "ChkBxRestart");
  ChkBxRestart->setChecked(true);
  top->addWidget(ChkBxRestart);
  updateStrings();

  // The core keeps a reference to *m_tool, so the tool is made first; as m_core is declared after
  // m_tool, it is also destroyed first.
  m_core = std::make_unique<TActivateHwCore>(*m_tool, entry.Name, entry.Ident, entry.MasterAdr, entry.SlaveAdr,
                                             m_tool->Table().LastIdent);
  ShowToolTitle(this, entry.Name);
  if (!m_core->Usable()) {
    m_closing = true;
    // The close is queued because the constructor is still running; it happens once control is
    // back in the event loop.
    QMetaObject::invokeMethod(this, [this] { closeWindow(); }, Qt::QueuedConnection);
    return;
  }
  const THwFamily family = m_core->Family();
  GrpBxVTK4->setVisible(family != THwFamily::Vtk370);
  GrpBxVTK370->setVisible(family == THwFamily::Vtk370);
  // Items the family does not offer are greyed but stay in the list, so a device that already
  // holds one can still show it.
  for (int i = 0; i < P33Items; ++i)
    if (QRadioButton* b = RGrpP33->Button(i)) b->setEnabled(P33ItemEnabled(family, i));

  connect(BtnReadVTK4, &QPushButton::clicked, this, [this] { m_core->Read(); });
  connect(btnReadVTK370, &QPushButton::clicked, this, [this] {
    ChkGrpVarVTK->ClearAll();
    m_core->Read();
  });
  connect(btnWriteVTK4, &QPushButton::clicked, this, [this] {
    // An index outside the item range, such as the -1 set when no mode is known, goes on as an
    // empty optional.
    const int item = RGrpP33->ItemIndex();
    m_core->WriteVtk4(item >= 0 && item < P33Items ? std::optional<int>(item) : std::nullopt,
                      ChkBxOptE1->isChecked(), ChkBx460L->isChecked(), ChkBxRestart->isChecked());
  });
  connect(btnWriteVTK370, &QPushButton::clicked, this, [this] {
    // The option is a single byte, so only the low eight bits go on, one for each entry of the
    // check group.
    m_core->WriteVtk370(quint8(ChkGrpVarVTK->GetMask() & 0xFF), ChkBxRestart->isChecked());
  });
  connect(m_core.get(), &TActivateHwCore::Changed, this, &TfrmActivateHW::fromCore);
  connect(m_core.get(), &TActivateHwCore::Finished, this, [this] {
    // What the device holds, shown after each read.
    const TActivateHwView& v = m_core->View();
    RGrpP33->SetItemIndex(v.P33.value_or(-1));
    ChkBxOptE1->setChecked(v.L1);
    ChkBx460L->setChecked(v.L460);
    if (m_core->Family() == THwFamily::Vtk370) ChkGrpVarVTK->SetMask(v.HwMask);
  });
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  // Sets the state before the first signal: reading is possible, writing stays off until a read
  // ends with the right checksum.
  fromCore();
}

// Covers a window deleted without a close event; after one, finish() returns at once.
TfrmActivateHW::~TfrmActivateHW() { finish(); }

void TfrmActivateHW::closeWindow() {
  // In an MDI area the parent is the subwindow with the frame, so that is what has to close, not
  // just the form inside it.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TfrmActivateHW::finish() {
  if (m_finished) return;
  m_finished = true;
  // Set before the core is closed, so the tool's callback already answers true while a running
  // transfer is stopped.
  m_closing = true;
  if (m_core) m_core->Close();
}

void TfrmActivateHW::closeEvent(QCloseEvent* e) {
  finish();
  QWidget::closeEvent(e);
}

void TfrmActivateHW::fromCore() {
  const TActivateHwCore& c = *m_core;
  const TActivateHwView& v = c.View();
  ChkBxOptE1->setVisible(v.L1Shown);
  ChkBx460L->setVisible(v.L460Shown);
  // ReadEnabled() does not look at a running transfer, so that test is added here; WriteEnabled()
  // includes it.
  BtnReadVTK4->setEnabled(c.ReadEnabled() && !c.Running());
  btnReadVTK370->setEnabled(c.ReadEnabled() && !c.Running());
  btnWriteVTK4->setEnabled(c.WriteEnabled());
  btnWriteVTK370->setEnabled(c.WriteEnabled());
  // A group whose option byte is not known to lie in the block cannot be used.
  RGrpP33->setEnabled(c.GroupUsable());
  GrpBxVarVTK->setEnabled(c.GroupUsable());
}

// First called from the constructor before the core exists and again after a language change, so
// it may use the controls but not m_core.
void TfrmActivateHW::updateStrings() {
  auto caption = [this](const char* name, const char* german) { SetToolCaption(this, name, ActivateHwText(name, german)); };
  caption("GrpBxVTK4", "VTK4xx/MRQ7xx");
  caption("BtnReadVTK4", "&Auslesen");
  caption("btnWriteVTK4", "&Eintragen");
  caption("GrpBxVTK370", "VTK370");
  caption("GrpBxVarVTK", "Hardware Optionen");
  caption("btnReadVTK370", "&Auslesen");
  caption("btnWriteVTK370", "&Eintragen");
  RGrpP33->SetCaption(ActivateHwText("RGrpP33", "Hochtemperaturbetrieb (P33) "));
  // An item's position is the P33 value itself, shown and written as such: the third entry stands
  // for byte 2. The order must therefore stay.
  RGrpP33->SetItems({ActivateHwText("P33_0", "(0) Nicht aktiv"), ActivateHwText("P33_1", "(1) D1 wie D2 + (Betriebskontakt öffnet )"),
                     ActivateHwText("P33_2", "(2) D2 Wiederanlauf nach Rückkehr aus HT-Betrieb"),
                     ActivateHwText("P33_3", "(3) D3 Brenner läuft weiter nach Rückkehr aus HT-Betrieb"),
                     ActivateHwText("P33_4", "(4) D4 wie D3 + (Betriebskontakt öffnet)")});
  ChkBxOptE1->setText(ActivateHwText("ChkBxOptE1", "Energie über Phase L1"));
  ChkBx460L->setText(ActivateHwText("ChkBx460L", "VTK460 L"));
  ChkBxRestart->setText(ActivateHwText("ChkBxRestart", "Gerät führt Neustart aus!"));
  // Kept aside over the rebuild, so a language change does not lose ticks that are set but not yet
  // written.
  const quint32 mask = ChkGrpVarVTK->GetMask();
  ChkGrpVarVTK->SetItems({u"TC "_s, u"KTV"_s, u"Pb"_s, ActivateHwText("ExtZuendung", "Ext. Zündung"),
                          ActivateHwText("DpsProfibus", "DPS über Profibus "), u"-"_s, u"-"_s, u"-"_s});
  ChkGrpVarVTK->Rebuild();
  ChkGrpVarVTK->SetMask(mask);
}
