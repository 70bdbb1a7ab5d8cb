/*
 * Lays out a master and a slave page from one builder, adds a checking page, and moves text
 * between the controls and the core. A click runs through press, which calls toCore and then the
 * core's action; the core's Changed signal leads back through fromCore. The window keeps no values
 * of its own beyond what its controls show. Captions are set separately by updateStrings, which
 * finds the controls by object name, so those names have to match between buildPage and
 * updateStrings.
 */
#include "tools/ccom/fsoe.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "shell/windowcontext.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "tools/ccom/fsoecheck.h"

namespace {

QString FSoEText(const char* key, const char* german) {
  return LangText(QStringLiteral("frmFSoE.") + QLatin1String(key), QString::fromUtf8(german));
}

// name with the page's suffix.
QByteArray Suffixed(const char* name, TFSoEPage p) {
  // "EGrpID" becomes "EGrpID_M" or "EGrpID_S". The result is a temporary, so callers use its
  // constData() only within the same expression; Named copies the characters into the object name
  // before it ends.
  return QByteArray(name) + (p == TFSoEPage::Master ? "_M" : "_S");
}

// For controls whose names differ by more than a suffix, such as "BtnReadMaster" and
// "BtnReadSlave".
const char* PageName(const char* master, const char* slave, TFSoEPage p) {
  return p == TFSoEPage::Master ? master : slave;
}

// The characters of a field's longest value: 16-bit fields unsigned, 32-bit ones shown signed.
int FieldLength(const TFSoEField& f) { return f.Size == 2 ? ToolWordLength : ToolLongLength; }

// Each row of group takes its field's length, the fields of kinds in their order.
void FieldLengths(TEditGroup* group, TFSoEPage p, std::initializer_list<TFSoEFieldKind> kinds, int firstRow) {
  // The row moves on only for a field of a wanted kind, so the group's rows have to stand in the
  // order of FSoEFields. The order inside kinds does not matter. firstRow skips leading rows that
  // are no fields.
  int row = firstRow;
  for (const TFSoEField& f : FSoEFields(p))
    if (std::find(kinds.begin(), kinds.end(), f.Kind) != kinds.end()) group->SetRowMaxLength(row++, FieldLength(f));
}

}  // namespace

TfrmFSoE::TfrmFSoE(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QLatin1String(FormName));
  // The core has to exist before the first child is added: Qt then sends this window a child event
  // at once, and event() already dereferences m_core. The window passes itself as the requester,
  // so the access answer comes back to its own event().
  m_core = std::make_unique<TFSoECore>(this, &context.Access());
  auto* top = new QVBoxLayout(this);
  PageControl = Named(new QTabWidget(this), "PageControl");
  top->addWidget(PageControl);
  buildPage(TFSoEPage::Master);
  buildPage(TFSoEPage::Slave);
  TbShtFSoECheck = Named(new QWidget(PageControl), "TbShtFSoECheck");
  // The tabs start without text; updateStrings names them once all three exist.
  PageControl->addTab(TbShtFSoECheck, QString());
  new TFSoECheckPage(context, TbShtFSoECheck);
  PageControl->setCurrentWidget(Page(TFSoEPage::Slave).Sheet);

  connect(m_core.get(), &TFSoECore::Changed, this, &TfrmFSoE::fromCore);
  // With this as the context object the connection ends with the window, although the text table
  // lives on.
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();
  // The core's starting values have to be in the controls before the first press. press copies the
  // controls into the core, so empty controls would overwrite those values with blanks.
  fromCore();
  press([](TFSoECore& c) { c.Created(); });
}

// Runs once for each page and fills that page's TPage. The slave identification group is built for
// the master alone, so code using EGrpSlaveIdent, BtnBack or BtnForward must not assume one per
// page.
void TfrmFSoE::buildPage(TFSoEPage p) {
  TPage& g = Page(p);
  const bool master = p == TFSoEPage::Master;
  g.Sheet = Named(new QWidget(PageControl), PageName("TbShtMaster", "TbShtSlaves", p));
  PageControl->addTab(g.Sheet, QString());
  auto* sheet = new QVBoxLayout(g.Sheet);

  // The block: its number and what the device says of it.
  auto* head = new QHBoxLayout();
  sheet->addLayout(head);
  g.EGrpID = ToolRows(g.Sheet, Suffixed("EGrpID", p).constData(), {QStringLiteral("ID")}, false, ToolWordLength);
  g.GrpBxK9 = Named(new QGroupBox(g.Sheet), Suffixed("GrpBxK9", p).constData());
  g.EGrpK9_0 = ToolRows(g.GrpBxK9, Suffixed("EGrpK9_0", p).constData(),
                        {QStringLiteral("Size"), QStringLiteral("Tel-Size"), QStringLiteral("Accesslevel")}, true,
                        ToolWordLength);
  // The hidden info buttons stand outside their disabled groups, so that a click reaches them.
  g.BtnK9_0 = Named(new QPushButton(g.Sheet), Suffixed("BtnK9_0", p).constData());
  (new QVBoxLayout(g.GrpBxK9))->addWidget(g.EGrpK9_0);
  // Disabling the group disables its children too, and a disabled button ignores even a click made
  // by the program. That is why BtnK9_0 has the sheet as its parent.
  g.GrpBxK9->setEnabled(false);
  g.GrpBxK10 = Named(new QGroupBox(g.Sheet), Suffixed("GrpBxK10", p).constData());
  g.EGrpK10_0 = ToolRows(g.GrpBxK10, Suffixed("EGrpK10_0", p).constData(),
                         {QStringLiteral("Size"), QStringLiteral("Tel-Size"), QStringLiteral("Accesslevel"),
                          QStringLiteral("ProgMode")},
                         true, ToolWordLength);
  g.BtnK10_0 = Named(new QPushButton(g.Sheet), Suffixed("BtnK10_0", p).constData());
  (new QVBoxLayout(g.GrpBxK10))->addWidget(g.EGrpK10_0);
  g.GrpBxK10->setEnabled(false);
  // Neither button is added to a layout, so one made visible would also need a place.
  g.BtnK9_0->setVisible(false);
  g.BtnK10_0->setVisible(false);
  g.BtnRead = Named(new QPushButton(g.Sheet), PageName("BtnReadMaster", "BtnReadSlave", p));
  head->addWidget(g.EGrpID, 0, Qt::AlignTop);
  head->addWidget(g.GrpBxK9, 0, Qt::AlignTop);
  head->addWidget(g.GrpBxK10, 0, Qt::AlignTop);
  head->addWidget(g.BtnRead, 0, Qt::AlignTop);
  head->addStretch();

  // The configuration.
  auto* body = new QHBoxLayout();
  sheet->addLayout(body);
  auto* conf = new QVBoxLayout();
  body->addLayout(conf);
  g.EGrpConf = ToolRows(g.Sheet, PageName("EGrpMasterConf", "EGrpSlaveConf", p), FSoERowLabels(p), false,
                        ToolLongLength, 11);
  // All rows first got the 32-bit length of 11 characters; this narrows the 16-bit ones to 5. The
  // lengths go out by position from row 0, so FSoERowLabels and FSoEFields have to agree in order.
  FieldLengths(g.EGrpConf, p, {TFSoEFieldKind::Row, TFSoEFieldKind::Crc}, 0);
  g.EGrpConf->SetEditEnabled(g.EGrpConf->RowCount() - 1, false);  // the stored CRC is shown, never read back
  conf->addWidget(g.EGrpConf);
  conf->addWidget(Named(new QLabel(g.Sheet), PageName("LblProjektNameMaster", "LblProjektNameSlave", p)));
  g.EdtProjektName = Named(new QLineEdit(g.Sheet), PageName("EdtProjektNameMaster", "EdtProjektNameSlave", p));
  g.EdtProjektName->setMaxLength(FSoENameSize);
  conf->addWidget(g.EdtProjektName);
  if (master) {
    auto* ident = Named(new QGroupBox(g.Sheet), "GrpBxSlaveIdent");
    auto* identRows = new QVBoxLayout(ident);
    // The byte length of 3 is meant for the index row and at first applies to all three rows.
    EGrpSlaveIdent = ToolRows(ident, "EGrpSlaveIdent",
                              {QStringLiteral("Index"), QStringLiteral("SlaveDeviceID (uInt16)"),
                               QStringLiteral("ProfileTyp (uInt32)")},
                              false, ToolByteLength, 11);
    // Starts at row 1 because the index in row 0 is no field. The two entry rows get their own
    // lengths here, 5 characters for a field of size 2 and 11 otherwise; without this they would
    // keep the index's 3.
    FieldLengths(EGrpSlaveIdent, p, {TFSoEFieldKind::Entry}, 1);
    EGrpSlaveIdent->SetEditEnabled(0, false);  // the index moves with "<" and ">"
    identRows->addWidget(EGrpSlaveIdent);
    auto* paging = new QHBoxLayout();
    BtnBack = Named(new QPushButton(ident), "BtnBack");
    BtnForward = Named(new QPushButton(ident), "BtnForward");
    paging->addWidget(BtnBack);
    paging->addWidget(BtnForward);
    identRows->addLayout(paging);
    conf->addWidget(ident);
    // press hands the core the rows of the entry on show before the index moves, so what was typed
    // there reaches the core before paging.
    connect(BtnBack, &QPushButton::clicked, this, [this] { press([](TFSoECore& c) { c.PageClick(-1); }); });
    connect(BtnForward, &QPushButton::clicked, this, [this] { press([](TFSoECore& c) { c.PageClick(+1); }); });
  }
  conf->addStretch();

  auto* side = new QVBoxLayout();
  body->addLayout(side);
  g.BtnReset = Named(new QPushButton(g.Sheet), PageName("BtnResetMasterConf", "BtnResetSlaveConf", p));
  g.BtnStartWrite = Named(new QPushButton(g.Sheet), PageName("BtnStartWriteMaster", "BtnStartWriteSlave", p));
  side->addWidget(g.BtnReset);
  side->addWidget(g.BtnStartWrite);
  auto* info = Named(new QGroupBox(g.Sheet), Suffixed("GrpBxInfonummer", p).constData());
  auto* infoRows = new QVBoxLayout(info);
  g.EGrpCRC = ToolRows(info, PageName("EGrpMasterCRC", "EGrpSlaveCRC", p),
                       {master ? QStringLiteral("CRC (4237)") : QStringLiteral("CRC (4356)")}, true, ToolWordLength);
  g.BtnReadCRC = Named(new QPushButton(info), PageName("BtnReadMasterCRC", "BtnReadSlaveCRC", p));
  infoRows->addWidget(g.EGrpCRC);
  infoRows->addWidget(g.BtnReadCRC);
  side->addWidget(info);
  side->addStretch();
  body->addStretch();

  // p is captured by value in both lambdas, since the click comes long after buildPage has
  // returned.
  connect(g.BtnK9_0, &QPushButton::clicked, this, [this, p] { press([p](TFSoECore& c) { c.K9Click(p); }); });
  connect(g.BtnK10_0, &QPushButton::clicked, this, [this, p] { press([p](TFSoECore& c) { c.K10Click(p); }); });
  connect(g.BtnRead, &QPushButton::clicked, this, [this, p] { press([p](TFSoECore& c) { c.ReadClick(p); }); });
  connect(g.BtnReset, &QPushButton::clicked, this, [this, p] { press([p](TFSoECore& c) { c.ResetClick(p); }); });
  connect(g.BtnStartWrite, &QPushButton::clicked, this,
          [this, p] { press([p](TFSoECore& c) { c.WriteClick(p); }); });
  connect(g.BtnReadCRC, &QPushButton::clicked, this,
          [this, p] { press([p](TFSoECore& c) { c.CrcReadClick(p); }); });
}

// Covers a window that is deleted without a close event. After closeEvent this is a second Close
// on the same core, so Close has to bear being called twice.
TfrmFSoE::~TfrmFSoE() { m_core->Close(); }

void TfrmFSoE::closeEvent(QCloseEvent* e) {
  m_core->Close();
  QWidget::closeEvent(e);
}

// A window message ends here, whether or not it was an access answer; all other events go on to
// QWidget.
bool TfrmFSoE::event(QEvent* e) {
  if (TakeToolMessage(e, *m_core)) return true;
  return QWidget::event(e);
}

// Copies only what the user can enter, plus the rows shown beside it. The K9 and K10 values and
// the CRC cell go one way, from the core to the controls.
void TfrmFSoE::toCore() {
  for (const TFSoEPage p : {TFSoEPage::Master, TFSoEPage::Slave}) {
    // A page in work keeps what its job took.
    if (m_core->PageBusy(p)) continue;
    const TPage& g = Page(p);
    TFSoECore::TPageFields& f = m_core->Page(p);
    f.Id = g.EGrpID->GetEditText(0);
    // The rows are appended below, so the list has to be emptied first. With 8 rows, a second
    // press would otherwise leave 16 texts, and fromCore would keep showing the first 8, the old
    // ones.
    f.Controls.Rows.clear();
    for (int i = 0; i < g.EGrpConf->RowCount(); ++i) f.Controls.Rows << g.EGrpConf->GetEditText(i);
    f.Controls.Name = g.EdtProjektName->text();
    if (p == TFSoEPage::Master) {
      f.Controls.Index = EGrpSlaveIdent->GetEditText(0);
      f.Controls.SlaveDeviceID = EGrpSlaveIdent->GetEditText(1);
      f.Controls.ProfileTyp = EGrpSlaveIdent->GetEditText(2);
    }
  }
}

// Unlike toCore this does not skip a page in work, so what a running job puts into the fields
// shows as soon as Changed comes.
void TfrmFSoE::fromCore() {
  for (const TFSoEPage p : {TFSoEPage::Master, TFSoEPage::Slave}) {
    const TPage& g = Page(p);
    const TFSoECore::TPageFields& f = m_core->Page(p);
    g.EGrpID->SetEditText(0, f.Id);
    // The order has to follow the row labels given in buildPage: Size, Tel-Size, Accesslevel, and
    // for K10 ProgMode as the fourth.
    const QString k9[] = {f.K9Size, f.K9TelSize, f.K9Level};
    for (int i = 0; i < 3; ++i) g.EGrpK9_0->SetEditText(i, k9[i]);
    const QString k10[] = {f.K10Size, f.K10TelSize, f.K10Level, f.K10Mode};
    for (int i = 0; i < 4; ++i) g.EGrpK10_0->SetEditText(i, k10[i]);
    // value(i) gives an empty text past the end of the list, so a core with fewer rows than the
    // group clears the remaining edits.
    for (int i = 0; i < g.EGrpConf->RowCount(); ++i) g.EGrpConf->SetEditText(i, f.Controls.Rows.value(i));
    g.EdtProjektName->setText(f.Controls.Name);
    g.EGrpCRC->SetEditText(0, f.CrcCell);
    if (p == TFSoEPage::Master) {
      EGrpSlaveIdent->SetEditText(0, f.Controls.Index);
      EGrpSlaveIdent->SetEditText(1, f.Controls.SlaveDeviceID);
      EGrpSlaveIdent->SetEditText(2, f.Controls.ProfileTyp);
    }
  }
}

// Runs at construction and again at each language change. It needs all pages built, because a name
// that is not found is passed over silently.
void TfrmFSoE::updateStrings() {
  ShowToolTitle(this, FSoEText("Caption", "FSoE-Parameter"));
  // The tab is looked up by its sheet, so the texts stay right if the order of the pages changes.
  PageControl->setTabText(PageControl->indexOf(Page(TFSoEPage::Master).Sheet),
                          FSoEText("TbShtMaster", "Masterkonfig"));
  PageControl->setTabText(PageControl->indexOf(Page(TFSoEPage::Slave).Sheet),
                          FSoEText("TbShtSlaves", "Slavekonfig"));
  PageControl->setTabText(PageControl->indexOf(TbShtFSoECheck), FSoEText("TbShtFSoECheck", "Überprüfung"));
  // name finds the control and key finds the text. Both pages share one key: "BtnReadMaster" and
  // "BtnReadSlave" each take "frmFSoE.BtnRead", with the German text as the fallback.
  auto caption = [this](const char* name, const char* key, const char* german) {
    SetToolCaption(this, name, FSoEText(key, german));
  };
  for (const TFSoEPage p : {TFSoEPage::Master, TFSoEPage::Slave}) {
    caption(Suffixed("GrpBxK9", p).constData(), "GrpBxK9", "K9.0");
    caption(Suffixed("BtnK9_0", p).constData(), "BtnK9_0", "K9.0");
    caption(Suffixed("GrpBxK10", p).constData(), "GrpBxK10", "K10.0");
    caption(Suffixed("BtnK10_0", p).constData(), "BtnK10_0", "K10.0");
    caption(Suffixed("GrpBxInfonummer", p).constData(), "GrpBxInfonummer", "Infonummer");
    caption(PageName("BtnReadMaster", "BtnReadSlave", p), "BtnRead", "Auslesen");
    caption(PageName("BtnReadMasterCRC", "BtnReadSlaveCRC", p), "BtnReadCRC", "Auslesen");
    caption(PageName("BtnResetMasterConf", "BtnResetSlaveConf", p), "BtnReset", "Reset");
    // The ampersand makes the next letter the button's keyboard shortcut, so a translation needs
    // its own.
    caption(PageName("BtnStartWriteMaster", "BtnStartWriteSlave", p), "BtnStartWrite", "&Eintragen");
    caption(PageName("LblProjektNameMaster", "LblProjektNameSlave", p), "LblProjektName", "Projektname [20]");
  }
  caption("GrpBxSlaveIdent", "GrpBxSlaveIdent", "Struct_Slave_Ident");
  caption("BtnBack", "BtnBack", "<");
  caption("BtnForward", "BtnForward", ">");
}
