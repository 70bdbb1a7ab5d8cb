/*
 * Builds the parameter-set window and mirrors the state of its core in the controls. Clicks and
 * edits go to the core; its Changed signal comes back to fromCore, which redraws everything from
 * the core's getters, so the window holds no copy of that state. An opening that CanOpen refuses
 * leaves the window unusable and closes it from the event loop. Closing and destruction share
 * finish, which stops the core before it stores the two fields.
 */
#include "tools/setparas/setparas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/waitcursor.h"
#include "core/widgets/led.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "tools/common/toolcore.h"
#include "tools/setparas/setparascore.h"

TfrmSetParas::TfrmSetParas(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(FormName));
  // The core keeps a reference to the tool, so the tool is created first. The members are declared
  // in the same order, which destroys the core before the tool.
  m_tool = std::make_unique<TToolCore>(context, [this] { return m_closing; });
  m_core = std::make_unique<TSetParasCore>(*m_tool);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Named(new QLabel(this), "LblIdentNr"), 0, 0);
  EdtIdentNr = Named(new QLineEdit(this), "EdtIdentNr");
  grid->addWidget(EdtIdentNr, 0, 1);
  grid->addWidget(Named(new QLabel(this), "LblParaSet"), 1, 0);
  EdtParaSet = Named(new QLineEdit(this), "EdtParaSet");
  grid->addWidget(EdtParaSet, 1, 1);
  BtnLoad = Named(new QPushButton(this), "BtnLoad");
  grid->addWidget(BtnLoad, 1, 2);
  EdtTyp = Named(new QLineEdit(this), "EdtTyp");
  EdtTyp->setReadOnly(true);
  grid->addWidget(EdtTyp, 2, 0, 1, 2);
  ChkBxPB = Named(new QCheckBox(this), "ChkBxPB");
  ChkBxKTV = Named(new QCheckBox(this), "ChkBxKTV");
  // Both boxes only display what the loaded type says, so the user cannot change them.
  ChkBxPB->setEnabled(false);
  ChkBxKTV->setEnabled(false);
  grid->addWidget(ChkBxPB, 3, 0);
  grid->addWidget(ChkBxKTV, 3, 1);
  btnGo = Named(new QPushButton(this), "btnGo");
  grid->addWidget(btnGo, 4, 0);
  LEDOK = Named(new Led(this), "LEDOK");
  LEDOK->SetColour(Qt::green);
  LEDError = Named(new Led(this), "LEDError");
  LEDError->SetColour(Qt::red);
  grid->addWidget(LEDOK, 4, 1);
  grid->addWidget(LEDError, 4, 2);
  grid->addWidget(Named(new QLabel(this), "LblOK"), 5, 1);
  grid->addWidget(Named(new QLabel(this), "LblError"), 5, 2);
  ProgBar = Named(new QProgressBar(this), "ProgBar");
  grid->addWidget(ProgBar, 6, 0, 1, 3);

  // Load runs to its end within this call, so a cursor local to the handler covers it. Go returns
  // while its writes are still queued, and fromCore keeps the cursor for it.
  connect(BtnLoad, &QPushButton::clicked, this, [this] {
    TWaitCursor busy;
    m_core->Load(EdtIdentNr->text(), EdtParaSet->text());
  });
  connect(btnGo, &QPushButton::clicked, this, [this] { m_core->Go(); });
  // A number edited after a Load is not what the Load read: Go waits for the next one.
  for (QLineEdit* field : {EdtIdentNr, EdtParaSet})
    connect(field, &QLineEdit::textEdited, this, [this] { m_core->FieldsEdited(); });
  connect(m_core.get(), &TSetParasCore::Changed, this, &TfrmSetParas::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();

  const QString entryName = m_tool->Table().Current().Name;
  // Without an active protocol an empty name is passed, which does not count as ChipCom.
  if (!TSetParasCore::CanOpen(entryName, ActiveProtocol ? ActiveProtocol->Name : QString())) {
    ShowMessage(TSetParasCore::Text("Impossible", "Copy parameters is impossible!"));
    m_closing = true;
    // Closing has to wait for the event loop: the constructor is still running and the caller may
    // not have put the widget into its sub-window yet. As m_usable stays false, finish will not
    // write TestBox.ini.
    QMetaObject::invokeMethod(this, [this] { closeWindow(); }, Qt::QueuedConnection);
    return;
  }
  m_usable = true;
  QString identNr, paraSet;
  TSetParasCore::ReadTestBox(identNr, paraSet);
  // setText does not emit textEdited, so filling the fields here does not reach FieldsEdited.
  EdtIdentNr->setText(identNr);
  EdtParaSet->setText(paraSet);
  // Called again now that m_usable is true; before that, both buttons would stay disabled whatever
  // the core says.
  fromCore();
}

// A window deleted without a close event still has to stop the core and keep its fields. The field
// widgets are still alive here, as the base class deletes them later.
TfrmSetParas::~TfrmSetParas() { finish(); }

// Inside an MDI area the frame is what has to close; closing just the inner widget would not close
// the sub-window itself.
void TfrmSetParas::closeWindow() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

void TfrmSetParas::finish() {
  // Normally reached twice, from closeEvent and from the destructor; the second call must not save
  // or report an error again.
  if (m_finished) return;
  m_finished = true;
  // Set before the core is closed, so whoever asks the tool's callback during the shutdown already
  // gets true.
  m_closing = true;
  m_core->Close();
  m_goCursor.reset();
  // The fields are kept for the next opening; a refused opening leaves TestBox.ini as it was.
  if (m_usable && !TSetParasCore::WriteTestBox(EdtIdentNr->text(), EdtParaSet->text()))
    ShowMessage(TSetParasCore::Text("Error", "Error occurred!"));
}

void TfrmSetParas::closeEvent(QCloseEvent* e) {
  finish();
  QWidget::closeEvent(e);
}

// Safe to call at any time and as often as needed: it derives each control from the core's present
// state and keeps none of its own but the cursor.
void TfrmSetParas::fromCore() {
  const TSetParasCore& c = *m_core;
  EdtTyp->setText(c.TypeText());
  ChkBxPB->setChecked(c.Pb());
  ChkBxKTV->setChecked(c.Ktv());
  BtnLoad->setEnabled(c.LoadEnabled() && m_usable);
  btnGo->setEnabled(c.GoEnabled() && m_usable);
  LEDOK->SetLit(c.Lamp() == TSetParasLamp::Ok);
  LEDError->SetLit(c.Lamp() == TSetParasLamp::Error);
  // The hourglass while Go's queued writes and the read-back run.
  if (c.Running() && !m_goCursor)
    m_goCursor.emplace();
  else if (!c.Running())
    m_goCursor.reset();
  // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. The value is capped
  // because QProgressBar ignores one outside its range.
  ProgBar->setMaximum(qMax(1, c.ProgressMax()));
  ProgBar->setValue(qMin(c.Progress(), ProgBar->maximum()));
}

void TfrmSetParas::updateStrings() {
  ShowToolTitle(this, TSetParasCore::Text("Caption", "VTK/MRQ configuration"));
  // The same name finds the control and the translated text, so renaming a control in the
  // constructor means renaming it here and in the language texts.
  auto caption = [this](const char* name, const char* english) {
    SetToolCaption(this, name, TSetParasCore::Text(name, english));
  };
  caption("LblIdentNr", "Ident No.");
  caption("LblParaSet", "Parameter set No.");
  caption("BtnLoad", "Load");
  caption("ChkBxPB", "PB");
  caption("ChkBxKTV", "KTV");
  caption("btnGo", "Go");
  caption("LblOK", "OK");
  caption("LblError", "Error");
}
