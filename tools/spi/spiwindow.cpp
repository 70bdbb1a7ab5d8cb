/*
 * Builds the SPI test window from the loaded tables and links it to the core that talks to the
 * device. Clicks go straight to the core; its Changed signal leads to fromCore, which copies texts
 * and combo items back by row number. Edits, Combos and the core's lists therefore share the
 * table's row order. Labels and buttons are found again by object name when updateStrings sets
 * captions, at construction and after each change of language. Both closing and destruction close
 * the core.
 */
#include "tools/spi/spiwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "tools/spi/spitables.h"

using namespace Qt::StringLiterals;

namespace {
QString SPIText(const QString& key, const QString& german) { return LangText(u"frmSPI."_s + key, german); }

// addItems on an empty combo box selects its first item, so the index goes back to -1 afterwards;
// otherwise a value would show before any was read.
QComboBox* SimpleCombo(QWidget* parent, const QString& name, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->addItems(items);
  c->setCurrentIndex(-1);
  return c;
}
}  // namespace

TfrmSPI::TfrmSPI(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  m_core = std::make_unique<TSpiCore>(context, this);
  auto* top = new QGridLayout(this);
  const TSpiTables& tables = SpiTables();
  int r = 0;
  for (const TSpiRow& row : tables.Rows) {
    // The label's name is "Lbl" plus the edit's name; updateStrings builds the same name to find
    // it, so both places must change together.
    top->addWidget(Named(new QLabel(this), ("Lbl" + row.Edit.toLatin1()).constData()), r, 0);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(row.Edit);
    edit->setReadOnly(true);
    top->addWidget(edit, r, 1);
    Edits << edit;
    QComboBox* combo = row.Combo.isEmpty() ? nullptr : SimpleCombo(this, row.Combo, tables.Items.value(row.Combo));
    if (combo) top->addWidget(combo, r, 2);
    // A null is stored for a row without a combo box, which keeps the index in Combos equal to the
    // row number.
    Combos << combo;
    ++r;
  }
  CbbxBusError = SimpleCombo(this, u"CbbxBusError"_s, tables.BusErrorTexts);
  top->addWidget(CbbxBusError, r++, 1, 1, 2);
  auto* buttons = new QGridLayout;
  BtnStartCom = Named(new QPushButton(this), "BtnStartCom");
  BtnStopCom = Named(new QPushButton(this), "BtnStopCom");
  BtnKaltstart = Named(new QPushButton(this), "BtnKaltstart");
  buttons->addWidget(BtnStartCom, 0, 0);
  buttons->addWidget(BtnStopCom, 0, 1);
  buttons->addWidget(BtnKaltstart, 0, 2);
  int c = 0;
  for (const TSpiCommand& command : tables.Commands) {
    auto* b = new QPushButton(this);
    b->setObjectName(command.Button);
    buttons->addWidget(b, 1, c++);
    // The button's name is copied into the lambda, because the loop's command is gone by the time
    // of the click; the core is given the command by that name.
    connect(b, &QPushButton::clicked, this, [this, name = command.Button] { m_core->Command(name); });
  }
  top->addLayout(buttons, r++, 0, 1, 3);
  GrpBxMenuDevice = Named(new QGroupBox(this), "GrpBxMenuDevice");
  auto* mode = new QVBoxLayout(GrpBxMenuDevice);
  BtnProgModeON = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeON");
  BtnProgModeOFF = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeOFF");
  mode->addWidget(BtnProgModeON);
  mode->addWidget(BtnProgModeOFF);
  GrpBxMenuDevice->setVisible(m_core->ProgModeShown());
  top->addWidget(GrpBxMenuDevice, r++, 0, 1, 3);

  connect(BtnStartCom, &QPushButton::clicked, this, [this] { m_core->StartCom(); });
  connect(BtnStopCom, &QPushButton::clicked, this, [this] { m_core->StopCom(); });
  connect(BtnKaltstart, &QPushButton::clicked, this, [this] { m_core->ColdStart(); });
  connect(BtnProgModeON, &QPushButton::clicked, this, [this] { m_core->ProgMode(true); });
  connect(BtnProgModeOFF, &QPushButton::clicked, this, [this] { m_core->ProgMode(false); });
  connect(m_core.get(), &TSpiCore::Changed, this, &TfrmSPI::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();
  fromCore();
  if (m_core->Empty()) {
    // Nothing to work on: the window goes once it has opened.
    QTimer::singleShot(0, this, [this] {
      // The parent is asked for only when the timer fires, so a frame that took the window in
      // after construction is found and closed with it.
      if (QWidget* frame = parentWidget()) frame->close(); else close();
    });
  }
}

// Covers a window deleted without a close event; after an ordinary close this is a second call.
TfrmSPI::~TfrmSPI() { m_core->Close(); }

void TfrmSPI::closeEvent(QCloseEvent* e) {
  m_core->Close();
  QWidget::closeEvent(e);
}

// Activation makes this window's device the current one only while there is none; a device that is
// already current stays.
bool TfrmSPI::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !CurrentBusDevice && m_core->Device()) CurrentBusDevice = m_core->Device();
  // The access answer needs nothing more here: the next press goes out as it is.
  if (AsWinMessage(e)) return true;
  return QWidget::event(e);
}

// Runs on every Changed and once at construction. Rows beyond the core's list are left as they
// are, and an item of -1 clears the combo box's selection.
void TfrmSPI::fromCore() {
  const TSpiCore& core = *m_core;
  for (int i = 0; i < Edits.size() && i < core.RowTexts().size(); ++i) {
    Edits[i]->setText(core.RowTexts()[i]);
    if (Combos[i]) Combos[i]->setCurrentIndex(core.RowItems()[i]);
  }
  CbbxBusError->setCurrentIndex(core.BusErrorItem());
  BtnStartCom->setEnabled(!core.Empty());
}

void TfrmSPI::updateStrings() {
  ShowToolTitle(this, m_core->Caption());
  const TSpiTables& tables = SpiTables();
  static const char* const labels[] = {"Letzter Fehler SPI", "SPI State", "Letzter Fehler BUS", "BUS State",
                                       "SPI Repeat Count"};
  // These captions go by position, not by variable: reordering the rows of the table needs the
  // same order in labels. A row after the fifth gets no caption here.
  for (int i = 0; i < tables.Rows.size() && i < 5; ++i) {
    const QString name = u"Lbl"_s + tables.Rows[i].Edit;
    SetToolCaption(this, name.toLatin1().constData(), SPIText(name, QString::fromUtf8(labels[i])));
  }
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, SPIText(QLatin1StringView(name), QString::fromUtf8(german)));
  };
  caption("BtnStartCom", "Com starten");
  caption("BtnStopCom", "Com stoppen");
  caption("BtnKaltstart", "Kaltstart");
  caption("BtnResetSpiError", "Reset");
  caption("BtnResetBusError", "Reset");
  caption("BtnResetSpi", "Reset SPI");
  caption("BtnConfigSpi", "Config SPI");
  caption("BtnProgModeON", "ProgMode ON");
  caption("BtnProgModeOFF", "ProgMode OFF");
}
