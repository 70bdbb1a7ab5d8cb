/*
 * Shows the controller variables page by page and hands the user's actions to TVarsCore, which
 * holds the state. The constructor builds the pages from the rows of VarsTables and keeps their
 * controls in m_controls under the tab number. Before a variable is read or written, toCore passes
 * on names, display kinds and check boxes; the core answers with Changed, and fromCore writes its
 * state back into the controls. The lists are filled apart from this, by fillLists, at the start
 * and after a sort.
 */
#include "tools/vars/varsdlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/strtools.h"
#include "shell/windowcontext.h"
#include "tools/editor/editorchoices.h"
#include "tools/ccom/ccomtoolwindow.h"

using namespace Qt::StringLiterals;

namespace {
QString VarsDlgText(const char* key, const char* german) {
  return LangText(u"frmVarsDlg."_s + QLatin1StringView(key), QString::fromUtf8(german));
}
}  // namespace

TVarsDlg::TVarsDlg(const TWindowContext& context, QWidget* parent) : QWidget(parent) {
  // The core comes first because building the pages already asks it for the automatic type and for
  // the enabled pages.
  m_core = std::make_unique<TVarsCore>(context);
  auto* top = new QVBoxLayout(this);
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  top->addWidget(PageControl1);
  const TVarsTables& tables = VarsTables();
  for (const TVarsPageRow& row : tables.Pages) {
    auto* page = new QWidget(PageControl1);
    auto* grid = new QGridLayout(page);
    TPageControls& c = m_controls[size_t(row.Tab)];
    // The pointer from constData is valid only to the end of the statement that uses it, as the
    // byte array is a temporary.
    auto name = [](const QString& n) { return n.toLatin1(); };
    if (!row.ListBox.isEmpty()) {
      c.List = Named(new QListWidget(page), name(row.ListBox).constData());
      // Keys arrive at the list itself but mouse presses at its viewport, so the filter is needed
      // on both.
      c.List->installEventFilter(this);
      c.List->viewport()->installEventFilter(this);
      grid->addWidget(c.List, 0, 0, 6, 1);
      c.NameEdit = Named(new QLineEdit(page), name(row.NameEdit).constData());
      c.ValueEdit = Named(new QLineEdit(page), name(row.ValueEdit).constData());
      c.ValueEdit->setReadOnly(true);  // a value is typed into the box a click opens
      c.ValueEdit->installEventFilter(this);
      // An SFR is chosen from the list only; its name cannot be typed.
      if (row.Tab == VpSfr) c.NameEdit->setReadOnly(true);
      grid->addWidget(c.NameEdit, 0, 1);
      grid->addWidget(c.ValueEdit, 1, 1);
    }
    if (!row.DisplayGroup.isEmpty()) {
      QStringList items;
      if (row.Tab == VpSfr)
        items = tables.SfrItems;
      else
        for (const TVarsDisplayRow& d : tables.Displays)
          if (row.Tab != VpConst || !d.ConstItem.isEmpty()) items << (row.Tab == VpConst ? d.ConstItem : d.Item);
      c.Display = Named(new RadioGroup(page), name(row.DisplayGroup).constData());
      c.Display->SetItems(items);
      // Chosen before the click is connected, so building the page does not call toCore while
      // other controls are still missing.
      c.Display->SetItemIndex(0);
      grid->addWidget(c.Display, 2, 1);
      connect(c.Display, &RadioGroup::Click, this, [this] { toCore(); });
    }
    if (!row.AutoTypeBox.isEmpty()) {
      c.AutoType = Named(new QCheckBox(page), name(row.AutoTypeBox).constData());
      c.AutoType->setChecked(m_core->AutoType(row.Tab));
      grid->addWidget(c.AutoType, 3, 1);
      connect(c.AutoType, &QCheckBox::toggled, this, [this] { toCore(); });
    }
    if (row.Tab == VpBits) {
      lblAdrBit = Named(new QLabel(u"32.0"_s, page), "lblAdrBit");
      grid->addWidget(lblAdrBit, 4, 1);
    }
    if (row.Tab == VpConst) {
      BtnSave = Named(new QPushButton(page), "BtnSave");
      grid->addWidget(BtnSave, 4, 1);
      connect(BtnSave, &QPushButton::clicked, this, [this] { m_core->SaveConstList(); });
    }
    if (row.Tab == VpRom) {
      EGrpROM = Named(new TEditGroup(page), "EGrpROM");
      QStringList labels;
      // Label i belongs to address 239 + i, in step with the core's RomRows, which fromCore copies
      // by index.
      for (int a = RomFirstAddress; a <= RomLastAddress; ++a) labels << QString::number(a);
      // Rows sized for their byte values, so that they are arranged one below another.
      EGrpROM->SetFitDigits(5);
      EGrpROM->SetItems(labels);
      EGrpROM->setEnabled(false);
      grid->addWidget(EGrpROM, 0, 0, 6, 1);
      LblFw = Named(new QLabel(page), "LblFw");
      LblDate = Named(new QLabel(page), "LblDate");
      LblCRC = Named(new QLabel(page), "LblCRC");
      BtnReadROM = Named(new QPushButton(page), "BtnReadROM");
      grid->addWidget(Named(new QLabel(page), "LblFwCaption"), 0, 1);
      grid->addWidget(Named(new QLabel(page), "LblDateCaption"), 1, 1);
      grid->addWidget(Named(new QLabel(page), "LblCRCCaption"), 2, 1);
      grid->addWidget(LblFw, 0, 2);
      grid->addWidget(LblDate, 1, 2);
      grid->addWidget(LblCRC, 2, 2);
      grid->addWidget(BtnReadROM, 3, 1);
      connect(BtnReadROM, &QPushButton::clicked, this, [this] { m_core->ReadRom(); });
    }
    PageControl1->addTab(page, row.Caption);
    // addTab numbers the tabs in the order of the rows, so the table's rows must stand in the
    // order of their Tab numbers, or the wrong tab is disabled here.
    PageControl1->setTabEnabled(row.Tab, m_core->PageEnabled(row.Tab));
    if (c.List) {
      connect(c.List, &QListWidget::itemClicked, this, [this, tab = row.Tab](QListWidgetItem* item) {
        // ListClick raises Changed, and fromCore then rewrites all name edits. Text typed on any
        // page must be in the core by then, or it would be lost.
        toCore();
        m_core->ListClick(tab, m_controls[size_t(tab)].List->row(item));
      });
      // The arrow keys move the selection and put its name in the edit, as a click does.
      connect(c.List, &QListWidget::currentRowChanged, this, [this, tab = row.Tab](int current) {
        // An emptied list reports row -1, which names no symbol.
        if (current < 0) return;
        toCore();
        m_core->ListClick(tab, current);
      });
      // The click that begins a double click has already put the row's name in the edit, so only
      // the read is left to do.
      connect(c.List, &QListWidget::itemDoubleClicked, this, [this, tab = row.Tab] {
        toCore();
        if (tab != VpConst) m_core->Read();
      });
    }
  }
  RGrpAdr = Named(new RadioGroup(this), "RGrpAdr");
  QStringList addresses;
  // The items keep the order of EditorBusAddresses, since the item index is what AddressItem and
  // SetAddressItem exchange. 16 is shown as "10H".
  for (quint8 a : EditorBusAddresses()) addresses << IntToHexBytes(a, 1) + u'H';
  RGrpAdr->SetItems(addresses);
  RGrpAdr->setVisible(m_core->AddressShown());
  // Set before the click is connected. An address that is not in the list shows item 0, and
  // reporting that back would replace the device's address with the first entry.
  RGrpAdr->SetItemIndex(m_core->AddressItem());
  connect(RGrpAdr, &RadioGroup::Click, this, [this] { m_core->SetAddressItem(RGrpAdr->ItemIndex()); });
  top->addWidget(RGrpAdr);

  // Connected only now, because adding the first tab already changes the current index.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int tab) {
    toCore();
    // The page changes only while no job runs.
    if (!m_core->SetPage(tab)) {
      // Without the blocker, going back to the last accepted tab would enter this handler again.
      QSignalBlocker block(PageControl1);
      PageControl1->setCurrentIndex(m_shownTab);
      return;
    }
    m_shownTab = tab;
  });
  // fromCore uses the bit label, the ROM group and the ident labels without testing them, so it is
  // connected only after all pages are built.
  connect(m_core.get(), &TVarsCore::Changed, this, &TVarsDlg::fromCore);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { updateStrings(); });
  if (m_core->Inert()) PageControl1->setEnabled(false);
  fillLists();
  updateStrings();
  fromCore();
}

// Covers a dialog deleted without a close event; after one, the second Close does nothing.
TVarsDlg::~TVarsDlg() { m_core->Close(); }

void TVarsDlg::closeEvent(QCloseEvent* e) {
  m_core->Close();
  QWidget::closeEvent(e);
}

// control must not be null: on a page without a list the stored pointers are null and would match
// it.
int TVarsDlg::pageOf(const QObject* control) const {
  for (int p = 0; p < VarsPageCount; ++p) {
    const TPageControls& c = m_controls[size_t(p)];
    if (control == c.List || (c.List && control == c.List->viewport()) || control == c.ValueEdit) return p;
  }
  return -1;
}

// Returning true swallows the event, so the control does not see it; whatever is not handled here
// goes on to the control as usual.
bool TVarsDlg::eventFilter(QObject* watched, QEvent* e) {
  const int page = pageOf(watched);
  if (page < 0 || m_core->Inert()) return QWidget::eventFilter(watched, e);
  const TPageControls& c = m_controls[size_t(page)];
  const bool valueEdit = watched == c.ValueEdit;
  if (e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (!valueEdit && m->button() == Qt::RightButton) {
      // The core's list is now in another order, so the box is filled again at once; otherwise its
      // row numbers would point at other symbols.
      m_core->ToggleSort(page);
      fillLists();
      return true;
    }
    // A click writes from the RAM, XRAM and constants pages; the SFR value only takes keys.
    if (valueEdit && m->button() == Qt::LeftButton && page != VpSfr) {
      toCore();
      m_core->Write();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    // The key may start a read or write, which takes the name and display kind from the core and
    // not from the controls.
    toCore();
    // The value edit is read-only, so a key pressed there opens the box for the new value and is
    // itself used up.
    if (valueEdit) {
      m_core->Write();
      return true;
    }
    // Space reads and Return writes the selected variable. Both are kept from the list, which
    // would otherwise use them for its own selection.
    if (key == Qt::Key_Space) {
      if (page != VpConst) m_core->Read();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (page != VpBits) m_core->Write();
      return true;
    }
    if (key == Qt::Key_Escape) {
      // Inside a frame the frame has to go, or it would stay behind empty; without a parent the
      // dialog closes itself.
      if (QWidget* frame = parentWidget()) frame->close(); else close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// Passes on the controls of all pages, not just the shown one. The setters called here do not
// raise Changed, so this cannot run into fromCore and start a loop. The radio group of the SFR
// page is left out of the display kinds because its index is the representation, set at the end.
void TVarsDlg::toCore() {
  for (int p = 0; p < VarsPageCount; ++p) {
    const TPageControls& c = m_controls[size_t(p)];
    if (c.NameEdit) m_core->SetName(p, c.NameEdit->text());
    if (c.Display && p != VpSfr) m_core->SetDisplay(p, c.Display->ItemIndex());
    if (c.AutoType) m_core->SetAutoType(p, c.AutoType->isChecked());
  }
  if (const RadioGroup* sfr = m_controls[VpSfr].Display) m_core->SetSfrRepresentation(sfr->ItemIndex());
}

void TVarsDlg::fromCore() {
  const TVarsCore& core = *m_core;
  for (int p = 0; p < VarsPageCount; ++p) {
    const TPageControls& c = m_controls[size_t(p)];
    // Setting a text moves the cursor to its end, so an edit whose text already matches is left
    // alone and typing is not disturbed.
    if (c.NameEdit && c.NameEdit->text() != core.Name(p)) c.NameEdit->setText(core.Name(p));
    if (c.ValueEdit) c.ValueEdit->setText(core.Value(p));
    if (c.Display && p != VpSfr && c.Display->ItemIndex() != core.Display(p)) c.Display->SetItemIndex(core.Display(p));
  }
  lblAdrBit->setText(core.BitAddress());
  for (int i = 0; i < core.RomRows().size(); ++i) EGrpROM->SetEditText(i, core.RomRows()[i]);
  LblFw->setText(core.Rom().Fw);
  LblDate->setText(core.Rom().Date);
  LblCRC->setText(core.Rom().Crc);
}

void TVarsDlg::fillLists() {
  for (int p = 0; p < VarsPageCount; ++p) {
    const TPageControls& c = m_controls[size_t(p)];
    if (!c.List) continue;
    // The row is remembered by number, not by symbol, so after a sort the same line is selected
    // but may hold another name.
    const int row = c.List->currentRow();
    // Refilled, not moved by the user: the name edit keeps its text.
    const QSignalBlocker quiet(c.List);
    c.List->clear();
    c.List->addItems(m_core->Lines(p));
    // The first filling finds no current row and takes row 0. Later the row is held within the
    // list: row 7 of a list that now has 5 lines becomes row 4.
    if (c.List->count() > 0) c.List->setCurrentRow(row < 0 ? 0 : qMin(row, c.List->count() - 1));
  }
}

// Runs at the start and again after every change of language, so each text that depends on the
// language has to be set here.
void TVarsDlg::updateStrings() {
  ShowToolTitle(this, m_core->Inert() ? VarsDlgText("Caption", "Controller-Variablen") : m_core->Caption());
  // One name serves both as the control's object name and as the key of its text, so the two must
  // stay the same.
  auto caption = [this](const char* name, const char* german) {
    SetToolCaption(this, name, VarsDlgText(name, german));
  };
  caption("BtnReadROM", "&Auslesen");
  caption("BtnSave", "&Speichern");
  caption("LblFwCaption", "FW");
  caption("LblDateCaption", "Datum");
  caption("LblCRCCaption", "CRC");
  for (int p = 0; p < VarsPageCount; ++p) {
    const TPageControls& c = m_controls[size_t(p)];
    // All pages share one key for this caption and one for the check box; pages without the
    // control are passed over.
    if (c.Display) c.Display->SetCaption(VarsDlgText("Darstellung", "Darstellung"));
    if (c.AutoType) c.AutoType->setText(VarsDlgText("Autotype", "Auto-Typauswertung"));
  }
}
