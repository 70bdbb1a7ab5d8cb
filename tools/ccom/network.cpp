/*
 * Builds the network-parameter window and leaves the work on the bus to the core. Most buttons go
 * through press, which copies the widgets into the core and then calls the core method it was
 * given. Results come back through fromCore on the core's Changed signal, which overwrites the
 * edits and info rows but leaves the ID row and the check boxes alone. The constructor's last
 * steps depend on their order: connect, set the texts, fill the widgets, read them back, and only
 * then call Created.
 */
#include "tools/ccom/network.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "shell/windowcontext.h"

namespace {

QString NetworkText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmNetwork.") + QLatin1String(key), QString::fromUtf8(german));
}

}  // namespace

TfrmNetwork::TfrmNetwork(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  // Captioned with the device it was opened for, as it was when it opened.
  m_deviceName = context.CurrentDeviceName();
  m_core = std::make_unique<TNetworkCore>(this, &context.Access());
  auto* top = new QVBoxLayout(this);
  auto* edits = new QGridLayout();
  top->addLayout(edits);
  EdtName = Named(new QLineEdit(this), "EdtName");
  EdtIPAdr = Named(new QLineEdit(this), "EdtIPAdr");
  EdtSubNetAdr = Named(new QLineEdit(this), "EdtSubNetAdr");
  EdtGatewayAdr = Named(new QLineEdit(this), "EdtGatewayAdr");
  // Pairs each edit with the object name of its label. The labels are created without text and get
  // it in updateStrings under these same names.
  const std::array<std::pair<QLineEdit*, const char*>, 4> rows{
      {{EdtName, "LblName"}, {EdtIPAdr, "LblIPAdr"}, {EdtSubNetAdr, "LblSubNetAdr"}, {EdtGatewayAdr, "LblGatewayAdr"}}};
  for (int i = 0; i < 4; ++i) {
    edits->addWidget(Named(new QLabel(this), rows[size_t(i)].second), i, 0);
    edits->addWidget(rows[size_t(i)].first, i, 1);
  }

  auto* infos = new QHBoxLayout();
  top->addLayout(infos);
  GrpBxK9 = Named(new QGroupBox(this), "GrpBxK9");
  EGrpK9_0 = ToolRows(GrpBxK9, "EGrpK9_0", {QStringLiteral("Size"), QStringLiteral("Tel-Size"), QStringLiteral("Accesslevel")}, true,
                      ToolWordLength);
  (new QVBoxLayout(GrpBxK9))->addWidget(EGrpK9_0);
  // Disabling the box disables the rows inside it, as they only display what the core found. The
  // K10.0 box is treated the same way.
  GrpBxK9->setEnabled(false);
  GrpBxK10 = Named(new QGroupBox(this), "GrpBxK10");
  EGrpK10_0 = ToolRows(GrpBxK10, "EGrpK10_0",
                   {QStringLiteral("Size"), QStringLiteral("Tel-Size"), QStringLiteral("Accesslevel"),
                    QStringLiteral("ProgMode")},
                   true, ToolWordLength);
  (new QVBoxLayout(GrpBxK10))->addWidget(EGrpK10_0);
  GrpBxK10->setEnabled(false);
  EGrpID = ToolRows(this, "EGrpID", {QStringLiteral("ID")}, false, ToolWordLength);
  // fromCore does not write this row, so its starting value is set here, and what the user types
  // later survives each Changed.
  EGrpID->SetEditText(0, QStringLiteral("1"));
  infos->addWidget(GrpBxK9);
  infos->addWidget(GrpBxK10);
  infos->addWidget(EGrpID);
  QStringList numbers;
  // Row i stands for number NetFirstInfoNr + i. fromCore fills the rows by the same index, so
  // labels and values must keep this order.
  for (int i = 0; i < NetInfoNrs; ++i) numbers << QString::number(NetFirstInfoNr + i);
  EgrpInfonr = ToolRows(this, "EgrpInfonr", numbers, true, ToolWordLength);
  // The rows are hidden but still filled on each Changed.
  EgrpInfonr->setVisible(false);
  top->addWidget(EgrpInfonr);

  GrpBxMenuDevice = Named(new QGroupBox(this), "GrpBxMenuDevice");
  auto* menu = new QGridLayout(GrpBxMenuDevice);
  BtnReadNetwork = Named(new QPushButton(GrpBxMenuDevice), "BtnReadNetwork");
  BtnGetMode = Named(new QPushButton(GrpBxMenuDevice), "BtnGetMode");
  ChkBxShowButtons = Named(new QCheckBox(GrpBxMenuDevice), "ChkBxShowButtons");
  BtnWriteNetwork = Named(new QPushButton(GrpBxMenuDevice), "BtnWriteNetwork");
  BtnProgModeON = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeON");
  BtnProgModeOFF = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeOFF");
  BtnK9_0 = Named(new QPushButton(GrpBxMenuDevice), "BtnK9_0");
  BtnK10_0 = Named(new QPushButton(GrpBxMenuDevice), "BtnK10_0");
  BtnK5Read = Named(new QPushButton(GrpBxMenuDevice), "BtnK5Read");
  BtnK6Write = Named(new QPushButton(GrpBxMenuDevice), "BtnK6Write");
  ChkBxAutoK5_6 = Named(new QCheckBox(GrpBxMenuDevice), "ChkBxAutoK5_6");
  // Checked before the first toCore, so the core starts with AutoK5K6 on.
  ChkBxAutoK5_6->setChecked(true);
  menu->addWidget(BtnReadNetwork, 0, 0);
  menu->addWidget(BtnGetMode, 0, 1);
  menu->addWidget(ChkBxShowButtons, 0, 2);
  menu->addWidget(BtnWriteNetwork, 1, 0);
  menu->addWidget(BtnProgModeON, 1, 1);
  menu->addWidget(BtnProgModeOFF, 1, 2);
  menu->addWidget(BtnK9_0, 2, 0);
  menu->addWidget(BtnK10_0, 2, 1);
  menu->addWidget(BtnK5Read, 3, 0);
  menu->addWidget(BtnK6Write, 3, 1);
  menu->addWidget(ChkBxAutoK5_6, 3, 2);
  top->addWidget(GrpBxMenuDevice);
  // This button is not in the list of ChkBxShowButtonsClick, so ticking the check box does not
  // bring it back.
  BtnWriteNetwork->setVisible(false);
  // Called by hand because toggled is not connected yet. The check box starts unticked, so the
  // widgets it governs start hidden.
  ChkBxShowButtonsClick();

  connect(BtnReadNetwork, &QPushButton::clicked, this, [this] { press(&TNetworkCore::ReadClick); });
  connect(BtnGetMode, &QPushButton::clicked, this, [this] { press(&TNetworkCore::WriteClick); });
  connect(BtnWriteNetwork, &QPushButton::clicked, this, [this] { press(&TNetworkCore::BlockWriteClick); });
  connect(BtnK9_0, &QPushButton::clicked, this, [this] { press(&TNetworkCore::K9Click); });
  connect(BtnK10_0, &QPushButton::clicked, this, [this] { press(&TNetworkCore::K10Click); });
  connect(BtnK5Read, &QPushButton::clicked, this, [this] { press(&TNetworkCore::K5ReadClick); });
  connect(BtnK6Write, &QPushButton::clicked, this, [this] { press(&TNetworkCore::K6WriteClick); });
  // ProgModeClick takes an argument and does not fit the pointer type of press, so both mode
  // buttons spell out the same two steps.
  connect(BtnProgModeON, &QPushButton::clicked, this, [this] {
    toCore();
    m_core->ProgModeClick(true);
  });
  connect(BtnProgModeOFF, &QPushButton::clicked, this, [this] {
    toCore();
    m_core->ProgModeClick(false);
  });
  connect(ChkBxShowButtons, &QCheckBox::toggled, this, [this] { ChkBxShowButtonsClick(); });
  connect(m_core.get(), &TNetworkCore::Changed, this, &TfrmNetwork::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();
  // The core's own starting texts go into the edits first. toCore then returns them unchanged and
  // adds what the core has not been given yet: the ID "1" and the automatic K5/K6 setting. In the
  // other order the empty edits would wipe the core's texts.
  fromCore();
  toCore();
  // Comes last so that whatever it starts finds the fields set and the window already listening to
  // Changed.
  m_core->Created();
}

// Covers a window that is deleted without having been closed; after a normal close this is a
// second Close.
TfrmNetwork::~TfrmNetwork() { m_core->Close(); }

void TfrmNetwork::closeEvent(QCloseEvent* e) {
  // No method here enables the button again, so it stays disabled if the closed window is shown
  // once more.
  BtnWriteNetwork->setEnabled(false);
  m_core->Close();
  QWidget::closeEvent(e);
}

bool TfrmNetwork::event(QEvent* e) {
  // The tool's own messages are picked out first and go no further; other events get the normal
  // widget handling.
  if (TakeToolMessage(e, *m_core)) return true;
  return QWidget::event(e);
}

void TfrmNetwork::ChkBxShowButtonsClick() {
  const bool show = ChkBxShowButtons->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{BtnK9_0, BtnK10_0, BtnK5Read, BtnK6Write, BtnProgModeOFF,
                                                    BtnProgModeON, ChkBxAutoK5_6})
    w->setVisible(show);
}

// Takes a pointer to a core method without arguments, so one body serves all these buttons. toCore
// has to run first, as the core works on its fields and does not see the widgets. The get() is
// needed because unique_ptr has no ->* operator.
void TfrmNetwork::press(void (TNetworkCore::*what)()) {
  toCore();
  (m_core.get()->*what)();
}

void TfrmNetwork::toCore() {
  TNetworkCore& c = *m_core;
  if (c.Busy()) return;  // the job's own fields stay as they were taken
  c.Name = EdtName->text();
  c.IpAdr = EdtIPAdr->text();
  c.SubNetAdr = EdtSubNetAdr->text();
  c.GatewayAdr = EdtGatewayAdr->text();
  c.Id = EGrpID->GetEditText(0);
  c.AutoK5K6 = ChkBxAutoK5_6->isChecked();
}

// Runs on every Changed, also during a job, so text typed into the edits meanwhile is replaced by
// the core's.
void TfrmNetwork::fromCore() {
  const TNetworkCore& c = *m_core;
  EdtName->setText(c.Name);
  EdtName->setToolTip(c.NameHint);
  EdtIPAdr->setText(c.IpAdr);
  EdtSubNetAdr->setText(c.SubNetAdr);
  EdtGatewayAdr->setText(c.GatewayAdr);
  EGrpK9_0->SetEditText(0, c.K9Size);
  EGrpK9_0->SetEditText(1, c.K9TelSize);
  EGrpK9_0->SetEditText(2, c.K9Level);
  EGrpK10_0->SetEditText(0, c.K10Size);
  EGrpK10_0->SetEditText(1, c.K10TelSize);
  EGrpK10_0->SetEditText(2, c.K10Level);
  EGrpK10_0->SetEditText(3, c.K10Mode);
  for (int i = 0; i < NetInfoNrs; ++i) EgrpInfonr->SetEditText(i, c.InfoValues[size_t(i)]);
}

void TfrmNetwork::updateStrings() {
  // A device name is shown as it is and stays the same when the language changes; only the
  // fallback caption is translated.
  ShowToolTitle(this, m_deviceName.isEmpty() ? NetworkText("Caption", "Netzwerkparameter") : m_deviceName);
  // One name does two jobs: "BtnK9_0" picks the widget and is also looked up as the text
  // "frmNetwork.BtnK9_0".
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, NetworkText(name, german));
  };
  caption("LblName", "Networkname:");
  caption("LblIPAdr", "IP-Adr:");
  caption("LblSubNetAdr", "Subnet-Adr:");
  caption("LblGatewayAdr", "Gateway-Adr:");
  caption("GrpBxK9", "K9.0");
  caption("GrpBxK10", "K10.0");
  // Qt takes the letter after & as the button's shortcut, here R, and W for the next one. A
  // translated text can carry a different letter.
  caption("BtnReadNetwork", "&Read");
  caption("BtnGetMode", "&Write");
  caption("ChkBxShowButtons", "ShowButtons");
  caption("BtnWriteNetwork", "BtnWriteNetwork");
  caption("BtnProgModeON", "ProgMode ON");
  caption("BtnProgModeOFF", "ProgMode OFF");
  caption("BtnK9_0", "K9.0");
  caption("BtnK10_0", "K10.0");
  caption("BtnK5Read", "K5 Read");
  caption("BtnK6Write", "K6 Write");
  caption("ChkBxAutoK5_6", "K5/K6 auto anfordern");
}
