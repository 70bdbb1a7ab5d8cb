/*
 * Builds the window of a compact device from its description and ties it to a TCompactWindowCore,
 * which does the device and file work. Each page becomes a tab whose widgets are made from the
 * form model and attached to the binder, while button clicks call the core directly. The core
 * answers with FormChanged, which redraws bound controls, and StateChanged, which sets the job
 * buttons and the cursor. Showing, hiding and closing the window are passed on to the core. The
 * functions at the end register a factory for each form name, through which the windows are made.
 */
#include "devices/eeprom/ui/compactwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/func.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/ui/pagegrid.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "shell/windowregistry.h"

namespace {

// The digits of a value box whose field gives no length: a 16-bit value.
constexpr int CompactGroupDigits = 5;

// "ChkGrpInlets.2" is box 2 of the check group ChkGrpInlets, "LEDGrpTasten.1"
// LED 1 of the LED group LEDGrpTasten.
std::pair<QString, int> GroupMember(const TFormControl& c) {
  // Other kinds keep their whole name even if it ends in a dot and a number. The last dot counts,
  // and a name without a valid number after it comes back whole with -1, which callers read as
  // "not in a group".
  if (c.Kind != TFormKind::Check && c.Kind != TFormKind::Led) return {c.Name, -1};
  const int dot = int(c.Name.lastIndexOf(QLatin1Char('.')));
  bool ok = false;
  const int box = dot > 0 ? c.Name.mid(dot + 1).toInt(&ok) : -1;
  return ok && box >= 0 ? std::pair{c.Name.left(dot), box} : std::pair{c.Name, -1};
}

TCompactContext ContextOf(const TWindowContext& context) {
  TCompactContext c;
  c.Caption = context.DeviceName();
  // Without a device entry the ident and both addresses keep their defaults. The entry is passed
  // on as a plain pointer, so the context does not own it.
  if (TDeviceEntry* entry = context.Device()) {
    c.Ident = entry->Ident;
    c.MasterAdr = entry->MasterAdr;
    c.SlaveAdr = entry->SlaveAdr;
    c.Entry = entry;
  }
  // The identity items are checked against the ident the scan read, as it
  // stood when the window was made.
  if (context.Table()) c.ExpectedIdent = context.Table()->LastIdent;
  return c;
}

}  // namespace

// The binder is built on the core's form, so the core must be constructed before it. The widgets
// are made and filled first and the signals connected afterwards; building the tabs therefore does
// not reach the core as a change of page.
TCompactWindow::TCompactWindow(const TWindowContext& context, const TCompactKind& kind, QWidget* parent)
    : QWidget(parent),
      m_core(std::make_unique<TCompactWindowCore>(kind, ContextOf(context))),
      m_binder(m_core->Form()) {
  setObjectName(kind.FormName);
  setWindowTitle(m_core->Caption());
  setFixedSize(ClientWidth, ClientHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("PgeCtrlZIR"));
  layout->addWidget(m_tabs);
  const TCompactDescription& description = m_core->Description();
  for (const TCompactPage& page : description.Pages) {
    auto* sheet = new QWidget(m_tabs);
    sheet->setObjectName(page.Name);
    // A page without a caption of its own is titled from its controls.
    const QString key = m_core->Form().PageCaptionKey(page.Name);
    // A key without a text gives an empty string, which is what sends the title on to
    // DerivedPageTitle.
    const auto known = [this](const QString& k) { return m_core->Texts().Has(k) ? m_core->Text(k) : QString(); };
    QString title = known(key);
    if (title.isEmpty()) title = DerivedPageTitle(m_core->Form(), page.Name, QString(), known);
    m_tabs->addTab(sheet, title);
    buildPage(page, sheet);
    // The page's index serves as the tab number, so the description must list its pages in index
    // order from 0. A hidden page is built and keeps its tab, otherwise the numbers of those after
    // it would shift.
    m_tabs->setTabVisible(page.Index, !page.Hidden);
  }
  if (const TCompactPage* first = description.Page(description.FirstPage)) m_tabs->setCurrentIndex(first->Index);
  m_binder.ShowAll();

  m_core->FocusControl = [this](const QString& control) { return m_binder.Focus(control); };
  // An empty list means that the whole form changed, not that nothing did.
  connect(m_core.get(), &TCompactWindowCore::FormChanged, this, [this](const QStringList& controls) {
    if (controls.isEmpty())
      m_binder.ShowAll();
    else
      m_binder.Show(controls);
  });
  connect(m_core.get(), &TCompactWindowCore::StateChanged, this, &TCompactWindow::showState);
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    m_core->ApplyOnlineState();
    m_core->SetActivePage(index);
  });
  // StateChanged has not reached this window yet, so the buttons get their first state here.
  showState();
}

// Covers a window that is deleted without a close event. After a normal close this is the second
// call, so the core's Close must bear being called twice.
TCompactWindow::~TCompactWindow() { m_core->Close(); }

// Makes a button whose name is also its text key, with an optional tooltip under the name plus
// ".hint". It is entered in m_buttons, where the click wiring and showState look it up; a name
// used twice would replace the earlier entry.
QPushButton* TCompactWindow::button(const QString& name, QWidget* parent) {
  auto* b = new QPushButton(m_core->Text(name), parent);
  b->setObjectName(name);
  if (const QString hint = name + QStringLiteral(".hint"); m_core->Texts().Has(hint)) b->setToolTip(m_core->Text(hint));
  m_buttons.insert(name, b);
  return b;
}

// Goes through the form's controls twice. The first pass gathers row counts, widths and box
// captions, because a group widget is created whole when its first member turns up. The second
// pass makes the widgets in the order of the form's controls, and the job buttons and the device's
// own buttons follow.
void TCompactWindow::buildPage(const TCompactPage& page, QWidget* sheet) {
  TPageGrid grid(sheet);
  TEepromForm& form = m_core->Form();
  QHash<QString, int> rowCounts;
  QHash<QString, int> digits;
  QHash<QString, QStringList> boxCaptions;
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != page.Name) continue;
    const auto [group, row] = TFormBinder::GroupRow(c.Name);
    if (row >= 0) {
      // The count comes from the highest row number: a group with rows 0 and 3 gets four rows.
      rowCounts[group] = qMax(rowCounts.value(group), row + 1);
      // The edits as wide as the longest value of the group's rows; a 16-bit value where no row says.
      const int length = m_core->Bindings().TextLength(c);
      // A row without a length counts as five digits, so lengths 3, 0 and 4 make the group five
      // wide.
      digits[group] = qMax(digits.value(group), length > 0 ? length : CompactGroupDigits);
    }
    if (const auto [checks, box] = GroupMember(c); box >= 0) {
      // The list grows up to the box number and gaps stay blank: boxes 0 and 2 give three captions
      // with an empty middle one. The position in the list therefore equals the box number.
      QStringList& captions = boxCaptions[checks];
      while (captions.size() <= box) captions << QString();
      captions[box] = m_core->Text(c.CaptionKey, c.Name);
    }
  }
  QHash<QString, TEditGroup*> groups;
  QHash<QString, TCheckGroup*> checkGroups;
  QHash<QString, LedGroup*> ledGroups;
  // A frame is a group box in the page's columns, titled with its caption or, without one, its first control's.
  const auto known = [this](const QString& key) { return m_core->Texts().Has(key) ? m_core->Text(key) : QString(); };
  QSet<QString> made;
  // Runs for each control, but enables and titles a frame just once, when it is first met. It
  // returns the widget that must be the parent of what goes into that frame.
  const auto frameBox = [&](const QString& frameName) {
    QGroupBox* box = grid.Frame(frameName);
    if (box && !made.contains(frameName))
      if (const TFormFrame* frame = form.Frame(frameName)) {
        made.insert(frameName);
        box->setEnabled(frame->Enabled);
        box->setTitle(frame->CaptionKey.isEmpty() ? DerivedPageTitle(form, page.Name, frameName, known)
                                                  : m_core->Text(frame->CaptionKey));
      }
    return grid.Owner(frameName);
  };
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != page.Name) continue;
    const QString frameName = c.Frame;
    QWidget* owner = frameBox(frameName);
    const QString caption = m_core->Text(c.CaptionKey, c.Name);
    const auto [groupName, row] = TFormBinder::GroupRow(c.Name);
    // A control with a row number is finished in this branch, whatever its kind, and does not
    // reach the switch.
    if (row >= 0) {
      TEditGroup* group = groups.value(groupName);
      // The first row met creates the group for all its rows; later rows find it in the hash and
      // fill in their own label, unit and edit.
      if (!group) {
        group = TFormBinder::NewGroup(owner, groupName, digits.value(groupName), rowCounts.value(groupName));
        // The counters are a display only.
        group->SetpReadOnly(page.Kind == TCompactPageKind::Statistics);
        groups.insert(groupName, group);
        grid.AddWide(frameName, group);
      }
      // Each row takes as many characters as its own value may have, whatever its neighbours hold.
      group->SetRowMaxLength(row, m_core->Bindings().RowLength(c));
      group->SetLabelText(row, caption);
      group->SetUnitText(row, c.Unit);
      // The binder gets the group and the row along with the edit, since the three belong
      // together.
      m_binder.Attach(c.Name, group->GetEdit(row), group, row);
      continue;
    }
    switch (c.Kind) {
      case TFormKind::Radio: {
        auto* radio = new RadioGroup(owner);
        radio->setObjectName(c.Name);
        radio->SetCaption(caption);
        radio->SetItems(m_core->ItemsOf(c));
        grid.AddWide(frameName, radio);
        m_binder.Attach(c.Name, radio);
        break;
      }
      case TFormKind::Combo: {
        // The caption left of its combo; both are shown and hidden together.
        auto* label = new QLabel(caption, owner);
        auto* combo = new QComboBox(owner);
        combo->setObjectName(c.Name);
        combo->addItems(m_core->ItemsOf(c));
        grid.AddRow(frameName, label, combo);
        m_binder.Attach(c.Name, combo, nullptr, -1, label);
        break;
      }
      case TFormKind::Check: {
        if (const auto [checksName, index] = GroupMember(c); index >= 0) {
          TCheckGroup* checks = checkGroups.value(checksName);
          if (!checks) {
            checks = new TCheckGroup(owner);
            checks->setObjectName(checksName);
            checks->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            // The group's own caption; the group shows it nowhere.
            if (m_core->Texts().Has(checksName)) checks->SetCaption(m_core->Text(checksName));
            // The boxes come from this list, so it has to be set before GetBox is asked for one.
            // It reaches up to the highest box number, so each index of the group has its box.
            checks->SetItems(boxCaptions.value(checksName));
            checkGroups.insert(checksName, checks);
            grid.AddWide(frameName, checks);
          }
          TChkGroupButton* box = checks->GetBox(index);
          box->setObjectName(c.Name);
          m_binder.Attach(c.Name, box);
          break;
        }
        auto* box = new QCheckBox(caption, owner);
        box->setObjectName(c.Name);
        grid.AddWide(frameName, box);
        m_binder.Attach(c.Name, box);
        break;
      }
      case TFormKind::Led: {
        if (const auto [ledsName, index] = GroupMember(c); index >= 0) {
          LedGroup* leds = ledGroups.value(ledsName);
          if (!leds) {
            const QStringList captions = boxCaptions.value(ledsName);
            // The number of LEDs is fixed here from the captions, so the first pass must already
            // have seen the members of the group.
            leds = new LedGroup(int(captions.size()), owner);
            leds->setObjectName(ledsName);
            if (m_core->Texts().Has(ledsName)) leds->setTitle(m_core->Text(ledsName));
            leds->SetCaptions(captions);
            ledGroups.insert(ledsName, leds);
            grid.AddWide(frameName, leds);
          }
          Led* led = leds->LedAt(index);
          led->setObjectName(c.Name);
          m_binder.Attach(c.Name, led);
          break;
        }
        // The LED with its caption beside it, shown and hidden together.
        auto* led = new Led(owner);
        led->setObjectName(c.Name);
        led->setToolTip(caption);
        auto* label = new QLabel(caption, owner);
        grid.AddRow(frameName, label, led);
        m_binder.Attach(c.Name, led, nullptr, -1, label);
        break;
      }
      case TFormKind::Edit:
      case TFormKind::Label: {
        // An edit outside a row group is made as a label: it shows its value and takes no typing.
        auto* label = new QLabel(owner);
        label->setObjectName(c.Name);
        grid.AddWide(frameName, label);
        m_binder.Attach(c.Name, label);
        break;
      }
      case TFormKind::Button: {
        // A button of the form is run through the binder and is not entered in m_buttons, so
        // showState does not touch it.
        auto* b = new QPushButton(caption, owner);
        b->setObjectName(c.Name);
        grid.AddWide(frameName, b);
        m_binder.Attach(c.Name, b);
        break;
      }
      case TFormKind::List: {
        auto* list = new QListWidget(owner);
        list->setObjectName(c.Name);
        list->addItems(m_core->ItemsOf(c));
        grid.AddWide(frameName, list);
        m_binder.Attach(c.Name, list);
        break;
      }
    }
  }
  QBoxLayout* bar = grid.Buttons();
  // Makes a titled box of buttons in the button bar. It has to run before the connects below,
  // which fetch the buttons from m_buttons by name and would get null.
  auto group = [&](const QString& name, const QStringList& buttons) {
    auto* box = new QGroupBox(m_core->Text(name), sheet);
    box->setObjectName(name);
    auto* line = new QHBoxLayout(box);
    for (const QString& b : buttons) line->addWidget(button(b, box));
    bar->addWidget(box);
  };
  // Pages of other kinds get no job buttons, just the device's own ones if they name the page.
  if (page.Kind == TCompactPageKind::Params) {
    group(QStringLiteral("GrpBxFS"), {CompactFSRead, CompactFSWrite});
    group(QStringLiteral("GrpBxFSFile"), {QStringLiteral("BtnFSLoad"), QStringLiteral("BtnFSSave")});
    connect(m_buttons.value(CompactFSRead), &QPushButton::clicked, this, [this] { m_core->ReadParameters(); });
    connect(m_buttons.value(CompactFSWrite), &QPushButton::clicked, this, [this] { m_core->WriteParameters(); });
    connect(m_buttons.value(QStringLiteral("BtnFSLoad")), &QPushButton::clicked, this,
            [this] { m_core->LoadParametersClick(); });
    connect(m_buttons.value(QStringLiteral("BtnFSSave")), &QPushButton::clicked, this,
            [this] { m_core->SaveParametersClick(); });
  } else if (page.Kind == TCompactPageKind::Statistics) {
    group(QStringLiteral("GrpBxStatistic"), {CompactStatisticRead, CompactStatisticClear});
    group(QStringLiteral("GrpBxStatisticFile"), {QStringLiteral("BtnStatisticSave")});
    connect(m_buttons.value(CompactStatisticRead), &QPushButton::clicked, this, [this] { m_core->ReadStatistics(); });
    connect(m_buttons.value(CompactStatisticClear), &QPushButton::clicked, this,
            [this] { m_core->ClearStatistics(); });
    connect(m_buttons.value(QStringLiteral("BtnStatisticSave")), &QPushButton::clicked, this,
            [this] { m_core->SaveStatisticsClick(); });
  }
  // The device's own buttons on this page: in their frame, or beside the job buttons.
  for (const TCompactButton& b : m_core->Description().Buttons)
    if (b.Page == page.Name) {
      QPushButton* own = nullptr;
      // A frame the form does not know is treated like no frame, and the button goes into the bar.
      // A known frame is set up here if no control has used it yet.
      if (!b.Frame.isEmpty() && form.Frame(b.Frame)) {
        own = button(b.Name, frameBox(b.Frame));
        grid.AddWide(b.Frame, own);
      } else {
        own = button(b.Name, sheet);
        bar->addWidget(own);
      }
      // The name is copied into the lambda because the click comes long after the loop variable is
      // gone.
      connect(own, &QPushButton::clicked, this, [this, name = b.Name] { m_core->ClickButton(name); });
    }
  // The stretch comes last so that it takes up the space left after the device's own buttons too.
  bar->addStretch(1);
}

void TCompactWindow::showState() {
  // A device without a parameter or statistics page has no such button, and the lookup then gives
  // null. The load and save buttons are not in the list, so their enabling does not follow the job
  // state here.
  for (const QString& name : {CompactFSRead, CompactFSWrite, CompactStatisticRead, CompactStatisticClear})
    if (QPushButton* b = m_buttons.value(name)) b->setEnabled(m_core->ButtonEnabled(name));
  // The hourglass while a job runs, on this window only.
  if (m_core->Busy())
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

// The frame is set up here and not in the constructor because the parent is a QMdiSubWindow only
// once the window has been put into the MDI area. If it is not one yet, the next show tries again;
// once done, m_activationHooked prevents a second connection.
void TCompactWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!m_activationHooked)
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
      // Set before the frame is touched, because changing flags and showing the frame can bring
      // another show event in here.
      m_activationHooked = true;
      // A fixed frame: system menu and minimise button only, at the area's corner.
      sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint);
      // Qt hides a widget when its window flags change, so the frame has to be shown again.
      if (!sub->isVisible()) sub->show();
      sub->move(0, 0);
      // The device selection waits for the next turn of the event loop, while the core is
      // activated at once. The timer is bound to this window and does not fire if the window is
      // deleted first.
      connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
        // The window's device becomes the current one once the window is the active child.
        QTimer::singleShot(0, this, [] { SelectActiveWindowDevice(); });
        m_core->Activate();
      });
    }
  m_core->SetWindowShown(true);
  m_core->Activate();
  // The tab chosen in the constructor was set before currentChanged was connected, so the core
  // learns of it here.
  m_core->SetActivePage(m_tabs->currentIndex());
}

// The counterpart of showEvent: the core is told that the window is out of sight, but it is not
// closed and can be shown again.
void TCompactWindow::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  m_core->SetWindowShown(false);
}

// The core is closed before the event goes on to Qt. The wait cursor is cleared directly, without
// relying on a last StateChanged from a job that was still running.
void TCompactWindow::closeEvent(QCloseEvent* e) {
  m_core->Close();
  unsetCursor();
  QWidget::closeEvent(e);
}

void RegisterCompactWindow(TWindowRegistry& registry, const TCompactKind& kind) {
  // The factory runs later, when a window is opened, so it holds its own copy of the kind; a
  // reference would point at the loop variable of RegisterCompactWindows. The new window is handed
  // over without a parent.
  registry.Register(kind.FormName, [kind](const TWindowContext& context) { return new TCompactWindow(context, kind); });
}

void RegisterCompactWindows(TWindowRegistry& registry) {
  for (const QString& form : CompactFormNames()) {
    // A fresh kind for each form keeps the resources of one from carrying over to the next. A form
    // whose resources do not load is left out and the others are still registered.
    TCompactKind kind;
    if (kind.LoadResources(form)) RegisterCompactWindow(registry, kind);
  }
}
