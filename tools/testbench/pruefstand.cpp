/*
 * Shows the test-bench data and passes the user's actions to the core, which decides what is sent
 * and what is displayed. Typed text goes to the core through Edit; every Changed signal then runs
 * fromCore, which refills the controls from the core's fields, so the core's copy is the one that
 * counts. The constructor builds both groups and afterwards shows the one that fits the core's
 * path. Captions are set by object name in updateStrings, which runs once before the first
 * fromCore and again on each change of language. Closing and destruction share finish, which does
 * its work once.
 */
#include "tools/testbench/pruefstand.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/waitcursor.h"
#include "core/widgets/checkgroup.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "tools/ccom/ccomtoolwindow.h"
#include "tools/common/toolcore.h"
#include "tools/testbench/testbenchcore.h"

using namespace Qt::StringLiterals;

namespace {


// The rows' edits take at most this many characters.
constexpr int RowMaxLength = 10;

// The language key of a row's caption: its letters ("KW/Jahr" -> "RowKWJahr").
QByteArray RowKey(const QString& row) {
  // Digits, blanks and punctuation drop out of the key, so two rows whose names differ only in
  // those would share one translation.
  QByteArray key = "Row";
  for (QChar c : row)
    if (c.isLetter()) key += c.toLatin1();
  return key;
}

}  // namespace

TfrmPruefstand::TfrmPruefstand(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(FormName));
  // The tool comes before the core, which keeps a reference to it; as members they are destroyed
  // the other way round. The predicate lets the tool ask whether this window is closing.
  m_tool = std::make_unique<TToolCore>(context, [this] { return m_closing; });
  // Entry 1 may be absent: the core then gets an empty ident and form name, and without a current
  // device it has no description to load.
  const TDeviceEntry* entry = m_tool->Table().Entry(1);
  m_core = std::make_unique<TTestBenchCore>(*m_tool, ActiveProtocol ? ActiveProtocol->Name : QString(),
                                            entry ? entry->Ident : QString(), entry ? entry->FormName : QString());

  auto* top = new QHBoxLayout(this);
  GrpBxRadi2 = Named(new QGroupBox(this), "GrpBxRadi2");
  top->addWidget(GrpBxRadi2);
  auto* grid = new QGridLayout(GrpBxRadi2);
  grid->addWidget(Named(new QLabel(GrpBxRadi2), "LblBaustand"), 0, 0);
  EdtBaustand = Named(new QLineEdit(GrpBxRadi2), "EdtBaustand");
  grid->addWidget(EdtBaustand, 0, 1);
  LblKunde_IDNr = Named(new QLabel(GrpBxRadi2), "LblKunde_IDNr");
  grid->addWidget(LblKunde_IDNr, 1, 0);
  CbBxKunde = Named(new QComboBox(GrpBxRadi2), "CbBxKunde");
  CbBxKunde->addItems(TestBenchCustomers());
  grid->addWidget(CbBxKunde, 1, 1);
  EdtIdNr = Named(new QLineEdit(GrpBxRadi2), "EdtIdNr");
  // The ident number's edit shares its grid cell with the customer's combo box; further down
  // exactly one of the two is made visible.
  grid->addWidget(EdtIdNr, 1, 1);
  LblParaNr = Named(new QLabel(GrpBxRadi2), "LblParaNr");
  grid->addWidget(LblParaNr, 2, 0);
  edtParaNr = Named(new QLineEdit(GrpBxRadi2), "edtParaNr");
  grid->addWidget(edtParaNr, 2, 1);
  grid->addWidget(Named(new QLabel(GrpBxRadi2), "LblVariante"), 3, 0);
  EdtVariante = Named(new QLineEdit(GrpBxRadi2), "EdtVariante");
  grid->addWidget(EdtVariante, 3, 1);
  grid->addWidget(Named(new QLabel(GrpBxRadi2), "LblSerNr"), 4, 0);
  EdtSerNr = Named(new QLineEdit(GrpBxRadi2), "EdtSerNr");
  grid->addWidget(EdtSerNr, 4, 1);
  grid->addWidget(Named(new QLabel(GrpBxRadi2), "LblCRC"), 5, 0);
  EdtCRC = Named(new QLineEdit(GrpBxRadi2), "EdtCRC");
  // The checksum is shown only: a write computes its own from the block's bytes.
  EdtCRC->setReadOnly(true);
  grid->addWidget(EdtCRC, 5, 1);
  ChkBxMSB = Named(new QCheckBox(GrpBxRadi2), "ChkBxMSB");
  grid->addWidget(ChkBxMSB, 6, 0, 1, 2);
  ChkBxVTK370Fw03 = Named(new QCheckBox(GrpBxRadi2), "ChkBxVTK370Fw03");
  // Disabled because it reports the core's firmware check; the user cannot choose the address
  // shift here.
  ChkBxVTK370Fw03->setEnabled(false);
  grid->addWidget(ChkBxVTK370Fw03, 7, 0, 1, 2);
  btnPruefRead = Named(new QPushButton(GrpBxRadi2), "btnPruefRead");
  btnPruefWrite = Named(new QPushButton(GrpBxRadi2), "btnPruefWrite");
  btnClearstatistic = Named(new QPushButton(GrpBxRadi2), "btnClearstatistic");
  grid->addWidget(btnPruefRead, 8, 0);
  grid->addWidget(btnPruefWrite, 8, 1);
  grid->addWidget(btnClearstatistic, 9, 0, 1, 2);
  GroupBox1 = Named(new QGroupBox(GrpBxRadi2), "GroupBox1");
  auto* options = new QVBoxLayout(GroupBox1);
  ChkGrpOptions = Named(new TCheckGroup(GroupBox1), "ChkGrpOptions");
  options->addWidget(ChkGrpOptions);
  Btnreset = Named(new QPushButton(GroupBox1), "Btnreset");
  options->addWidget(Btnreset);
  grid->addWidget(GroupBox1, 10, 0, 1, 2);

  GrpBxCCOM = Named(new QGroupBox(this), "GrpBxCCOM");
  top->addWidget(GrpBxCCOM);
  auto* ccom = new QVBoxLayout(GrpBxCCOM);
  EGrpPruefdata = Named(new QWidget(GrpBxCCOM), "EGrpPruefdata");
  auto* rows = new QFormLayout(EGrpPruefdata);
  for (const TCComRow& r : TestBenchCComRows()) {
    // An entry without a row name has no edit; its number is still part of the core's read.
    if (r.Row.isEmpty()) continue;
    auto* edit = new QLineEdit(EGrpPruefdata);
    edit->setObjectName(r.Row);
    edit->setMaxLength(RowMaxLength);
    edit->setReadOnly(true);
    if (r.Secret) edit->setEchoMode(QLineEdit::Password);
  }
  // The order on screen comes from TestBenchRowNames, not from the order of creation. The edits
  // must exist by now, since Row finds them by name among the direct children.
  for (const QString& name : TestBenchRowNames()) rows->addRow(name, Row(name));
  ccom->addWidget(EGrpPruefdata);
  BtnRead = Named(new QPushButton(GrpBxCCOM), "BtnRead");
  ccom->addWidget(BtnRead);

  // One group by the path; the ident variant shows the ident number instead of the customer.
  const bool radi2 = m_core->Path() == TTestBenchPath::Radi2;
  GrpBxRadi2->setVisible(radi2);
  // The second group serves two paths, ChipCom and the one addressed by symbols; both fill the
  // same rows.
  GrpBxCCOM->setVisible(!radi2);
  const bool identVariant = m_core->IdentVariant();
  CbBxKunde->setVisible(!identVariant);
  EdtIdNr->setVisible(identVariant);
  LblParaNr->setVisible(identVariant);
  edtParaNr->setVisible(identVariant);

  connect(btnPruefRead, &QPushButton::clicked, this, [this] { m_core->Read(); });
  connect(btnPruefWrite, &QPushButton::clicked, this, [this] {
    // The untrimmed text is stored first, so a refused write leaves the controls as typed; the
    // write itself takes the trimmed text.
    m_core->Edit(input(false));
    m_core->Write(input(true));
  });
  // What the user types is the core's until a read or a write replaces it: a refused write, or any
  // other job's end, shows it again as typed.
  for (QLineEdit* edit : {EdtBaustand, EdtVariante, EdtSerNr, EdtIdNr, edtParaNr})
    connect(edit, &QLineEdit::textEdited, this, [this] { m_core->Edit(input(false)); });
  // Like textEdited, activated and clicked report only what the user does. When fromCore fills the
  // controls they stay silent, so a refresh does not come back as an edit.
  connect(CbBxKunde, &QComboBox::activated, this, [this] { m_core->Edit(input(false)); });
  connect(ChkBxMSB, &QCheckBox::clicked, this, [this] { m_core->Edit(input(false)); });
  connect(btnClearstatistic, &QPushButton::clicked, this, [this] { m_core->ClearStatistics(); });
  connect(Btnreset, &QPushButton::clicked, this, [this] {
    QList<TResetOption> chosen;
    // A box's position is the number of its reset option, so the order of the texts given to
    // SetItems must follow TResetOption.
    for (int i = 0; i < ResetOptionCount; ++i)
      if (ChkGrpOptions->IsChecked(i)) chosen << TResetOption(i);
    // Clearing the Kess bits exchanges with the device and waits inside the call, so the wait
    // cursor covers the whole of Reset.
    TWaitCursor busy;
    m_core->Reset(chosen);
  });
  connect(BtnRead, &QPushButton::clicked, this, [this] { m_core->ReadRows(); });
  // Unlike clicked, toggled also fires when fromCore sets the box, so the label follows a value
  // read from the device as well.
  connect(ChkBxMSB, &QCheckBox::toggled, this,
          [this](bool msb) { SetToolCaption(this, "LblParaNr", ParaNrLabel(msb)); });
  connect(m_core.get(), &TTestBenchCore::Changed, this, &TfrmPruefstand::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  updateStrings();
  // Has to follow updateStrings, which creates the boxes; before that there would be nothing to
  // tick.
  ChkGrpOptions->CheckAll();
  fromCore();
}

// A window deleted without a close event still ends the core's jobs here, while the members are
// alive.
TfrmPruefstand::~TfrmPruefstand() { finish(); }

// Collects the controls without judging them: limits are checked by the core's Write. With no
// customer selected, Customer is -1.
TTestBenchInput TfrmPruefstand::input(bool trimmed) const {
  const auto text = [trimmed](const QLineEdit* edit) { return trimmed ? edit->text().trimmed() : edit->text(); };
  TTestBenchInput in;
  in.BuildLevel = text(EdtBaustand);
  in.Variant = text(EdtVariante);
  in.Serial = text(EdtSerNr);
  in.IdNr = text(EdtIdNr);
  in.ParaNr = text(edtParaNr);
  in.Customer = CbBxKunde->currentIndex();
  in.Msb = ChkBxMSB->isChecked();
  return in;
}

// Gives null for an unknown name, which fromCore uses to skip rows that have no edit.
QLineEdit* TfrmPruefstand::Row(const QString& name) const {
  return EGrpPruefdata->findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
}

// m_closing is set before the core closes, so the tool's predicate already answers true while jobs
// are being aborted.
void TfrmPruefstand::finish() {
  if (m_finished) return;
  m_finished = true;
  m_closing = true;
  m_core->Close();
}

void TfrmPruefstand::closeEvent(QCloseEvent* e) {
  finish();
  QWidget::closeEvent(e);
}

// Overwrites every field on each Changed, also during a read when the block's bytes arrive one by
// one. Text that had not gone through Edit would be lost here.
void TfrmPruefstand::fromCore() {
  const TTestBenchCore& c = *m_core;
  const TTestBenchFields& f = c.Fields();
  EdtBaustand->setText(f.BuildLevel);
  EdtVariante->setText(f.Variant);
  EdtSerNr->setText(f.Serial);
  EdtCRC->setText(f.Crc);
  EdtIdNr->setText(f.IdNr);
  edtParaNr->setText(f.ParaNr);
  CbBxKunde->setCurrentIndex(f.Customer);
  ChkBxMSB->setChecked(f.Msb);
  ChkBxVTK370Fw03->setChecked(c.Fw03());
  // In the ident variant this label depends on the parameter word read from the device, so the
  // core supplies its text.
  if (c.IdentVariant()) SetToolCaption(this, "LblKunde_IDNr", f.IdentLabel);
  SetToolCaption(this, "LblParaNr", ParaNrLabel(ChkBxMSB->isChecked()));
  btnPruefRead->setEnabled(c.ReadEnabled());
  btnPruefWrite->setEnabled(c.WriteEnabled());
  btnClearstatistic->setEnabled(c.ClearEnabled());
  for (auto it = c.Rows().cbegin(); it != c.Rows().cend(); ++it)
    if (QLineEdit* edit = Row(it.key())) edit->setText(it.value());
}

void TfrmPruefstand::updateStrings() {
  ShowToolTitle(this,  TestBenchText("Caption", "Prüfstandsdaten"));
  auto caption = [this](const char* name, const char* german) { SetToolCaption(this, name,  TestBenchText(name, german)); };
  caption("GrpBxRadi2", "RAdi2");
  caption("LblBaustand", "Baustand:");
  // Skipped for the ident variant, where a change of language would otherwise replace the label
  // that fromCore took from the core.
  if (!m_core->IdentVariant()) caption("LblKunde_IDNr", "Kunde:");
  caption("LblVariante", "Variante:");
  caption("LblSerNr", "Seriennummer:");
  caption("LblCRC", "Prüf-CRC:");
  SetToolCaption(this, "LblParaNr", ParaNrLabel(ChkBxMSB->isChecked()));
  caption("btnPruefRead", "&Auslesen");
  caption("btnPruefWrite", "&Eintragen");
  caption("btnClearstatistic", "&Statistik löschen");
  caption("GroupBox1", "Optionen");
  caption("Btnreset", "&Reset");
  caption("GrpBxCCOM", "ChipCom/RAdi2");
  caption("BtnRead", "&Auslesen");
  // The form layout made these labels itself and they carry no object name, so they are reached
  // through the edit they belong to.
  if (auto* rows = qobject_cast<QFormLayout*>(EGrpPruefdata->layout()))
    for (const QString& name : TestBenchRowNames())
      if (auto* label = qobject_cast<QLabel*>(rows->labelForField(Row(name))))
        label->setText(TestBenchText(RowKey(name).constData(), name.toUtf8().constData()));
  ChkBxMSB->setText(TestBenchText("ChkBxMSB", "MSB für Variantenmanagement"));
  ChkBxVTK370Fw03->setText(TestBenchText("ChkBxVTK370Fw03", "Adresskorrektur VTK370 Fw03"));
  // Rebuilding the group ticks its last clicked box again; the user's choice
  // of what Reset clears must outlive a change of language.
  const quint32 options = ChkGrpOptions->GetMask();
  ChkGrpOptions->SetItems({TestBenchText("OptStatistik", "Statistik"),
                            TestBenchText("OptHistorie", "Fehlerhistorie + Pointer-Initialisierung"),
                            TestBenchText("OptKls", "KLS-ID + Redundanz"),  TestBenchText("OptKess", "Kessbits + Redundanz")});
  ChkGrpOptions->Rebuild();
  ChkGrpOptions->SetMask(options);
}
