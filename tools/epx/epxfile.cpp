/*
 * Builds the window in code and keeps its memo and the core's lines in step. The read, write, KPX
 * and save buttons first copy the memo into the core and then start the action; the core answers
 * with signals that reload the memo, append a line or refresh the buttons, title, progress and
 * checksum fields. The constructor connects these signals before it opens the core, and a refused
 * opening leads to a queued close. Closing and destruction both stop the core.
 */
#include "tools/epx/epxfile.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/workdir.h"
#include "core/widgets/editgroup.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "tools/common/devsymbolfile.h"
#include "tools/common/toolcore.h"
#include "tools/epx/epxcore.h"

using namespace Qt::StringLiterals;

TfrmEPXFile::TfrmEPXFile(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(FormName));
  // The core keeps a reference to the tool, so the tool is made first; as members they are
  // destroyed in the reverse order.
  m_tool = std::make_unique<TToolCore>(context, [this] { return m_closing; });
  m_core = std::make_unique<TEpxCore>(*m_tool, this, &context.Access());

  auto* top = new QVBoxLayout(this);
  memoEpxFile = Named(new QPlainTextEdit(this), "memoEpxFile");
  QFont courier(u"Courier New"_s);
  courier.setStyleHint(QFont::Monospace);
  memoEpxFile->setFont(courier);
  memoEpxFile->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoEpxFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoEpxFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  top->addWidget(memoEpxFile, 1);
  pBarEpxFile = Named(new QProgressBar(this), "pBarEpxFile");
  top->addWidget(pBarEpxFile);

  GrpBxMenuDevice = Named(new QGroupBox(this), "GrpBxMenuDevice");
  auto* menu = new QGridLayout(GrpBxMenuDevice);
  BtnEpxcancel = Named(new QPushButton(GrpBxMenuDevice), "BtnEpxcancel");
  BtnEpxWrite = Named(new QPushButton(GrpBxMenuDevice), "BtnEpxWrite");
  BtnEpxRead = Named(new QPushButton(GrpBxMenuDevice), "BtnEpxRead");
  BtnEpxLoad = Named(new QPushButton(GrpBxMenuDevice), "BtnEpxLoad");
  BtnEpxSave = Named(new QPushButton(GrpBxMenuDevice), "BtnEpxSave");
  BtnCreateKPX = Named(new QPushButton(GrpBxMenuDevice), "BtnCreateKPX");
  BtnProgModeON = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeON");
  BtnProgModeOFF = Named(new QPushButton(GrpBxMenuDevice), "BtnProgModeOFF");
  int column = 0;
  for (QPushButton* b : {BtnEpxcancel, BtnEpxWrite, BtnEpxRead, BtnEpxLoad, BtnEpxSave, BtnCreateKPX, BtnProgModeON,
                         BtnProgModeOFF})
    menu->addWidget(b, 0, column++);
  top->addWidget(GrpBxMenuDevice);

  GrpBxCRCs = Named(new QGroupBox(this), "GrpBxCRCs");
  EGrpCRCs = Named(new TEditGroup(GrpBxCRCs), "EGrpCRCs");
  EGrpCRCs->SetColumns(6);
  EGrpCRCs->SetEditRight(true);
  EGrpCRCs->SetMaxLength(10);
  // The order matters: fromCore fills these fields by index from TEpxCore::CrcRows.
  EGrpCRCs->SetItems({u"FS"_s, u"NFS"_s, u"Menü"_s, u"Prüfdaten"_s, u"Ion1"_s, u"Ion2"_s});
  (new QVBoxLayout(GrpBxCRCs))->addWidget(EGrpCRCs);
  top->addWidget(GrpBxCRCs);

  // Hidden until the core has opened; load, write and cancel stay visible.
  for (QWidget* w : std::initializer_list<QWidget*>{BtnEpxRead, BtnEpxSave, BtnCreateKPX, BtnProgModeON,
                                                    BtnProgModeOFF, GrpBxCRCs})
    w->setVisible(false);

  connect(BtnEpxRead, &QPushButton::clicked, this, [this] { press(&TEpxCore::Read); });
  connect(BtnEpxWrite, &QPushButton::clicked, this, [this] { press(&TEpxCore::Write); });
  connect(BtnCreateKPX, &QPushButton::clicked, this, [this] { press(&TEpxCore::CreateKpx); });
  connect(BtnEpxcancel, &QPushButton::clicked, this, [this] { m_core->Cancel(); });
  connect(BtnEpxLoad, &QPushButton::clicked, this, [this] { m_core->Load(); });
  // Save returns a bool and so does not fit press, which takes void methods; the memo is copied
  // here instead.
  connect(BtnEpxSave, &QPushButton::clicked, this, [this] {
    m_core->SetLines(memoEpxFile->toPlainText().split(u'\n'));
    m_core->Save();
  });
  connect(BtnProgModeON, &QPushButton::clicked, this, [this] { m_core->ProgMode(true); });
  connect(BtnProgModeOFF, &QPushButton::clicked, this, [this] { m_core->ProgMode(false); });
  connect(m_core.get(), &TEpxCore::Changed, this, &TfrmEPXFile::fromCore);
  connect(m_core.get(), &TEpxCore::LinesReset, this, &TfrmEPXFile::resetMemo);
  // Appending spares a reload of the full text for each byte transferred.
  connect(m_core.get(), &TEpxCore::LineAdded, this,
          [this](const QString& line) { memoEpxFile->appendPlainText(line); });
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();

  const TDeviceEntry& entry = m_tool->Table().Current();
  TDevSymbolFile symbols(TDevTool::Epx, m_tool->Table(), WorkDir);
  const TDevSymbolChoice choice = symbols.Choose(CurrentBusDevice);
  if (!m_core->Open(entry.Name, choice.Device)) {
    BtnEpxLoad->setEnabled(false);
    m_closing = true;
    // Queued, because the constructor is still running and the MDI frame that closeWindow looks
    // for may not be around the widget yet.
    QMetaObject::invokeMethod(this, [this] { closeWindow(); }, Qt::QueuedConnection);
    return;
  }
  m_usable = true;
  for (QWidget* w : std::initializer_list<QWidget*>{BtnEpxRead, BtnEpxSave, BtnCreateKPX, GrpBxCRCs})
    w->setVisible(true);
  const bool chipCom = ActiveProtocol && ActiveProtocol->Name.toUpper() == u"CCOM"_s;
  BtnProgModeON->setVisible(chipCom);
  BtnProgModeOFF->setVisible(chipCom);
  // Open has already emitted Changed, but with m_usable still false; this call lets the write
  // button follow the core.
  fromCore();
}

TfrmEPXFile::~TfrmEPXFile() {
  m_closing = true;
  m_core->Close();
}

void TfrmEPXFile::closeWindow() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    close();
}

// TEpxCore::Close emits no signal, so the write button is switched off by hand.
void TfrmEPXFile::closeEvent(QCloseEvent* e) {
  m_closing = true;
  BtnEpxWrite->setEnabled(false);
  m_core->Close();
  QWidget::closeEvent(e);
}

void TfrmEPXFile::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The frame may not exist yet in the constructor, so it is set up once, at the first show inside
  // one.
  if (m_framed) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    m_framed = true;
    // A fixed frame: system menu and minimise button only.
    sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint);
    // Changing the window flags hides the frame, so it is shown again. If that brings another show
    // event here, m_framed is already set and stops it.
    if (!sub->isVisible()) sub->show();
    connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
      // Only fills an empty current device; one chosen elsewhere stays.
      if (m_tool->Device() && !CurrentBusDevice) CurrentBusDevice = m_tool->Device();
    });
  }
}

bool TfrmEPXFile::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    if (m->Msg == WM_ACCESS_RESULT) m_core->AccessResult(m->WParam == 1);
    // Window messages with other numbers end here too and do not reach QWidget.
    return true;
  }
  return QWidget::event(e);
}

// While a transfer runs the core's lines lead, so the memo is not copied over them, and the action
// itself returns without effect. An empty memo becomes a list with one empty line, not an empty
// list.
void TfrmEPXFile::press(void (TEpxCore::*what)()) {
  if (!m_core->Busy()) m_core->SetLines(memoEpxFile->toPlainText().split(u'\n'));
  (m_core.get()->*what)();
}

void TfrmEPXFile::resetMemo() { memoEpxFile->setPlainText(m_core->Lines().join(u'\n')); }

void TfrmEPXFile::fromCore() {
  const TEpxCore& c = *m_core;
  ShowToolTitle(this, c.Caption());
  BtnEpxcancel->setEnabled(c.CancelEnabled());
  BtnEpxWrite->setEnabled(c.WriteEnabled() && m_usable);
  BtnEpxSave->setEnabled(c.SaveEnabled());
  // The maximum comes first, because the value is bounded by it. One item gives a ProgressMax of
  // 0, and a bar from 0 to 0 would show as endlessly busy, hence at least 1.
  pBarEpxFile->setMaximum(qMax(1, c.ProgressMax()));
  pBarEpxFile->setValue(qBound(0, c.Progress(), pBarEpxFile->maximum()));
  for (int i = 0; i < EpxCrcRowCount; ++i) EGrpCRCs->SetEditText(i, c.CrcRows()[size_t(i)]);
}

void TfrmEPXFile::updateStrings() {
  // The name serves as the widget's object name and as the key in the language table, so the two
  // must stay the same.
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, TEpxCore::Text(name, german));
  };
  caption("BtnEpxcancel", "&Abbrechen");
  caption("BtnEpxWrite", "&Eintragen");
  caption("BtnEpxRead", "A&uslesen");
  caption("BtnEpxLoad", "&Laden");
  caption("BtnEpxSave", "&Speichern");
  caption("BtnCreateKPX", "KPX-Datei");
  caption("BtnProgModeON", "ProgMode ON");
  caption("BtnProgModeOFF", "ProgMode OFF");
  caption("GrpBxCRCs", "CRCs");
}
