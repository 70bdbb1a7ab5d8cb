/*
 * Runs a device window from data: layout, bindings and symbol file give the pages, controls and
 * addresses, and the hooks of the kind replace or extend single steps. The constructor loads
 * these, builds the widgets and then follows changes of language. Bytes read by the job engine go
 * through the bindings into the form and from there to the widgets; a write takes the form into
 * the edit image, seals the blocks and leaves the sending to the engine. Pollers fill the process
 * page on a path of their own. Loading that stops early leaves m_usable false and the window
 * offline.
 */
#include "devices/eeprom/ui/eepromwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLocale>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/textfile.h"
#include "core/windowhandles.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/typinglimit.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/ui/pagegrid.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"

namespace {

// The digits of a value box whose field gives no length: a 16-bit value.
constexpr int EepromGroupDigits = 5;

}  // namespace

// Loading comes first because the widgets are built from the form and the bindings. The kind's
// Built hook finds all widgets in place. The forwarding of SelectionChanged is set after it, so
// selections changed while the window is being built don't reach the kind this way.
TEepromWindow::TEepromWindow(const TWindowContext& context, const TEepromWindowKind& kind, QWidget* parent)
    : QWidget(parent), m_kind(kind) {
  setObjectName(kind.FormName);
  m_caption = context.DeviceName();
  m_typeText = m_caption;
  m_reports = &context.Reports();
  loadData(context);
  setWindowTitle(m_caption);
  buildWidgets();
  if (m_kind.Built) m_kind.Built(*this);
  m_form.SelectionChanged = [this](const QString& control, TChangeSource source) {
    if (m_kind.SelectionChanged) m_kind.SelectionChanged(*this, control, source);
  };
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] {
    // Every page is read again when shown next (unless the kind keeps them); the variant stays.
    if (m_kind.LanguageRereads) m_readOnce.clear();
    retranslate();
    if (m_kind.LanguageSwitched) m_kind.LanguageSwitched(*this);
    ApplyLevel();
  });
  ApplyLevel();
}

// Pollers and engine are closed while the members their callbacks use still exist. The pollers are
// children of the window, so Qt deletes them only after this destructor's body and the members are
// gone.
TEepromWindow::~TEepromWindow() {
  for (const TWindowPoll& p : m_polls) p.Poller->Close();
  if (m_engine) m_engine->Close();
}

// Window texts are kept under the form name: for a form F the key "BtnX.items" is looked up as
// "F.BtnX.items".
QString TEepromWindow::text(const QString& key, const QString& fallback) const {
  return LangText(m_kind.FormName + QLatin1Char('.') + key, fallback);
}

// Loads in stages, from what needs no device to what needs everything: layout and bindings,
// symbols, blocks, the kind's hooks, engine, pollers. Every early return leaves m_usable false,
// which makes ApplyLevel keep the window offline, while a layout loaded by then still gives the
// pages and controls.
void TEepromWindow::loadData(const TWindowContext& context) {
  const TDeviceEntry* entry = context.Device();
  m_ident = entry ? entry->Ident : QString();
  if (m_kind.Opening) m_kind.Opening(m_caption, m_ident);
  // The identity items are checked against the ident the scan read, as it
  // stood when the window was made (a later scan changes nothing here). With
  // none, no write passes the identity check.
  m_expectedIdent = context.Table() ? context.Table()->LastIdent : QString();
  // Reads m_caption when called, not when defined, so the second call after AdjustCaption gives
  // the variant of the new caption.
  auto variantOf = [this] {
    return m_kind.VariantOfCaption ? m_kind.VariantOfCaption(m_caption, m_ident)
                                   : VariantOf(m_caption, m_ident, m_kind.Digits);
  };
  m_variant = variantOf();

  QString error;
  if (!m_form.LoadLayout(EepromDataFile(m_kind.FormName + QStringLiteral(".layout")), m_kind.FormName + QStringLiteral(".layout"), &error) ||
      !m_bindings.Load(EepromDataFile(m_kind.FormName + QStringLiteral(".bind")), m_kind.FormName + QStringLiteral(".bind"), &error)) {
    ShowError(error);
    return;
  }
  // Applied before the symbols are looked for, so a window that ends up without them still shows
  // the pages and controls of its variant.
  m_form.ApplyRules(m_variant);

  m_symbols.Load(m_kind.DescriptionName, m_ident);
  if (!m_symbols.Loaded()) {
    SymbolFileHint(m_ident);
    return;
  }
  // Returns true when something is missing, after telling the user. m_missing keeps the names of
  // the last check and is empty after one that found nothing missing; the symbols and later the
  // checksums go through the same check.
  const auto lacking = [this](const QStringList& missing) {
    m_missing = missing;
    if (!m_missing.isEmpty())
      ShowMessage(LangText(QStringLiteral("strcSymbolsMissing"), QStringLiteral("Symbols missing in the symbol file %1:\n%2"))
                      .arg(TEepromSymbols::SymbolFileName(m_ident), m_missing.join(QStringLiteral(", "))));
    return !m_missing.isEmpty();
  };
  if (lacking(m_symbols.MissingSymbols(m_bindings.AllRequired()))) return;
  if (!m_bindings.ResolveBlocks(m_symbols)) return;
  m_images.SetBlockCount(int(m_bindings.Blocks().size()));
  // A changed caption can mean another variant, so the variant and the form's rules are taken
  // again before Bind uses them. The device table's entry is renamed only when the kind can also
  // give the type name, which keeps its two names in step.
  if (m_kind.AdjustCaption) {
    const QString caption = m_kind.AdjustCaption(*this, m_caption);
    if (caption != m_caption) {
      m_caption = caption;
      m_variant = variantOf();
      m_form.ApplyRules(m_variant);
      if (TDeviceEntry* own = context.Device(); own && m_kind.EntryTypeName) {
        own->Name = m_caption;
        own->TypeName = m_kind.EntryTypeName(m_caption);
      }
    }
  }
  // A kind that answers false here keeps its layout and symbols but gets no engine and no pollers,
  // so its page buttons stay disabled.
  if (m_kind.GoesOnline && !m_kind.GoesOnline(*this)) return;
  m_bindings.Bind(m_symbols, m_variant);

  // The engine and all polls share this one address object. The entry's master and slave addresses
  // go into bytes 1 and 2; without an entry the object keeps the bytes it came with. It has to be
  // complete before the engine and the pollers receive it.
  TBusAddrPtr link = m_symbols.Device()->BusAddr;
  if (!link) link = std::make_shared<TBusAddr>();
  if (entry) {
    link->Bytes[1] = quint8(entry->MasterAdr);
    link->Bytes[2] = quint8(entry->SlaveAdr);
  }
  m_engine = std::make_unique<TEepromJobEngine>(m_images, m_bindings.ResolvedBlocks(), this);
  m_engine->SetExpectedIdent(m_expectedIdent);
  m_engine->SetLink(link);
  for (const TPageBinding& pb : m_bindings.Pages()) {
    // A page whose read spans give no range gets no engine page, and ReadPage and writePage turn
    // it down by its negative number. With the ranges 10..20 and 40..50 the first becomes
    // ReadFirst and ReadLast, the second goes into MoreReads.
    const QList<std::pair<int, int>> reads = readRanges(pb);
    if (reads.isEmpty()) continue;
    TEepromPageSpec spec;
    spec.Name = pb.Page;
    spec.ReadFirst = reads.first().first;
    spec.ReadLast = reads.first().second;
    spec.MoreReads = reads.mid(1);
    for (const auto& [cmd, name] : pb.ReadSingles) {
      // Command 'X' takes the address from the XRAM symbols, any other command from the RAM
      // symbols. A name without an address is left out of the tail, and the page is still read.
      const std::optional<int> a = cmd == 'X' ? m_symbols.XramAddress(name) : m_symbols.RamAddress(name);
      if (a) spec.ReadTail << std::pair<char, int>{cmd, *a};
    }
    if (const auto w = m_bindings.SpanRange(pb.WriteSpan, m_symbols)) {
      spec.WriteFirst = w->first;
      spec.WriteLast = w->second;
    }
    for (const QString& b : pb.Blocks) spec.Blocks << m_bindings.BlockIndex(b);
    for (const QString& b : pb.VerifyBlocks) spec.VerifyBlocks << m_bindings.BlockIndex(b);
    // The hook gets the finished spec and a copy of the kind's policy, and can change both for
    // this page alone. It has to run before AddPage takes the spec. Pages without an entry in
    // m_policies are written under the kind's own policy.
    if (m_kind.PageSetup) {
      TComposerPolicy policy = m_kind.Policy;
      m_kind.PageSetup(*this, pb.Page, spec, policy);
      m_policies.insert(pb.Page, policy);
    }
    m_enginePages.insert(pb.Page, m_engine->AddPage(spec));
  }
  // The RAM checksums only the pages that confirm their writes need.
  if (lacking(m_engine->MissingChecksums())) {
    // Ends like an earlier failure: the engine goes, and the maps are emptied so that no page
    // keeps a number belonging to it.
    m_engine.reset();
    m_enginePages.clear();
    m_policies.clear();
    return;
  }
  setupPoller(link);
  connect(m_engine.get(), &TEepromJobEngine::ItemAnswered, this, &TEepromWindow::itemAnswered);
  connect(m_engine.get(), &TEepromJobEngine::JobEnded, this, &TEepromWindow::jobEnded);
  // Reached when the engine finds nothing to send only after a first read of its own. When Write
  // can tell at once, writePage sees it in the return value; both ways end in nothingChanged.
  connect(m_engine.get(), &TEepromJobEngine::NothingChanged, this,
          [this](int page) { nothingChanged(pageOfEngine(page)); });
  m_usable = true;
}

// The first page marked Process gets the polls, and the return ends the search there, so a window
// has one process page at most. Its name in m_processPage is what processShown compares with the
// current tab.
void TEepromWindow::setupPoller(const TBusAddrPtr& link) {
  for (const TPageBinding& pb : m_bindings.Pages()) {
    if (!pb.Process) continue;
    m_processPage = pb.Page;
    for (const TPollSpec& p : m_bindings.Polls())
      if (p.Page == pb.Page)
        addPoll(link, p.Name, p.Lists, p.PeriodMs, p.FirstDelayMs, p.FailureDelayMs, /*blank=*/false);
    // Without poll lines: one poll over the page's lists, blank on silence.
    if (m_polls.empty())
      addPoll(link, pb.Page, pb.Lists, -1, 0, TProcessPoller::DefaultFailureDelayMs, /*blank=*/true);
    return;
  }
}

void TEepromWindow::addPoll(const TBusAddrPtr& link, const QString& name, const QStringList& lists, int period,
                            int firstDelay, int failureDelay, bool blank) {
  // The poller is given the window as parent, and copies of a TWindowPoll share the same poller
  // pointer. Its callback lets it ask whether the process page is on view.
  TWindowPoll poll{name, lists, firstDelay, new TProcessPoller([this] { return processShown(); }, this), {}, link};
  poll.Poller->SetPeriod(period);
  poll.Poller->SetFailureDelay(failureDelay);
  fillPoll(poll, poll.Poller->Buffer());
  // The slot captures the position and not a reference, since m_polls may move its elements as it
  // grows. The position stays right because new polls are appended. The poll is filled before it
  // is copied in, so the stored one has its Index.
  const size_t at = m_polls.size();
  connect(poll.Poller, &TProcessPoller::ItemAnswered, this, [this, at](int item) { pollAnswered(m_polls.at(at), item); });
  if (blank) connect(poll.Poller, &TProcessPoller::Blank, this, &TEepromWindow::pollBlank);
  m_polls.push_back(poll);
}

// Index runs parallel to the buffer: item n carries the byte whose index is Index[n], and
// pollAnswered relies on that. A two-byte variable with index 10 and address 64 gives items for 64
// and 65 and the entries 10 and 11. A second row bound to the same bytes adds no items, yet is
// shown from them.
void TEepromWindow::fillPoll(TWindowPoll& poll, TXChgBytes& buffer) const {
  // One item per byte of each variable, each byte once.
  QSet<int> taken;
  poll.Index.clear();
  for (const TBoundRow& b : m_bindings.Bound()) {
    if (!poll.Lists.contains(b.Row.List)) continue;
    for (int i = 0; i < b.Bytes; ++i)
      if (!taken.contains(b.Index + i)) {
        taken.insert(b.Index + i);
        buffer.Add(b.Var.ReadCmd, quint16(b.Var.Addr + i), 0, poll.Link);
        poll.Index << b.Index + i;
      }
  }
}

// Adds a list to an existing poll and sends again after delayMs. It returns false for an unknown
// name, a list the poll already has, a poll still queued, or a poller that doesn't take the new
// items.
bool TEepromWindow::ExtendPoll(const QString& name, const QString& list, int delayMs) {
  for (TWindowPoll& p : m_polls) {
    if (p.Name != name) continue;
    if (p.Lists.contains(list) || p.Poller->Queued()) return false;
    // The new items and their Index are built on a copy. If the exchange is turned down, the poll
    // keeps the Lists and Index that match its old buffer.
    TWindowPoll grown = p;
    grown.Lists << list;
    if (!p.Poller->ReplaceItems([&](TXChgBytes& buffer) { fillPoll(grown, buffer); })) return false;
    p.Lists = grown.Lists;
    p.Index = grown.Index;
    p.Poller->SendNextAfter(delayMs);
    return true;
  }
  return false;
}

TProcessPoller* TEepromWindow::Poller(const QString& name) const {
  for (const TWindowPoll& p : m_polls)
    if (p.Name == name) return p.Poller;
  return nullptr;
}

// The pollers ask this through their callback and followPoll uses the same answer, so both agree
// on when the process page is on view. A window that is hidden or has no current tab counts as not
// showing it.
bool TEepromWindow::processShown() const {
  return isVisible() && m_tabs && m_tabs->currentWidget() && m_tabs->currentWidget()->objectName() == m_processPage;
}

// Takes one answered byte into m_processValues, which all polls share and which keeps the latest
// value of an index, then shows the rows of this poll's lists that the byte belongs to. An item
// number beyond Index is ignored.
void TEepromWindow::pollAnswered(const TWindowPoll& poll, int item) {
  const TXChgByte* it = poll.Poller->Buffer().Items(item);
  if (!it || item >= poll.Index.size()) return;
  const int index = poll.Index.at(item);
  m_processValues.insert(index, it->Value);
  // A byte that hasn't been answered yet gives nullopt, which keeps it apart from an answered 0
  // when a row needs several bytes.
  const auto byteAt = [this](int i) -> std::optional<quint8> {
    const auto v = m_processValues.constFind(i);
    return v == m_processValues.constEnd() ? std::nullopt : std::optional<quint8>(*v);
  };
  m_binder.Show(m_bindings.ShowAnswered(index, byteAt, m_form, TChangeSource::Read, poll.Lists));
  if (m_kind.ProcessAnswered) m_kind.ProcessAnswered(*this);
}

void TEepromWindow::pollBlank() {
  // No answer for a while: the page shows nothing rather than old values.
  for (const TFormControl& c : m_form.Controls())
    if (c.Page == m_processPage) m_form.Clear(c.Name);
  m_binder.ShowAll();
}

// A poll that is already queued is left alone, so another show or change of page doesn't start its
// first delay again.
void TEepromWindow::followPoll() {
  const bool shown = processShown();
  for (const TWindowPoll& p : m_polls) {
    if (!shown)
      p.Poller->Hide();
    else if (!p.Poller->Queued())
      p.Poller->Show(p.FirstDelayMs);
  }
}

// Spans the symbols can't resolve drop out. The order of the bindings is kept, as loadData makes
// the first range the main one. jobEnded uses the same ranges to see what a read has covered.
QList<std::pair<int, int>> TEepromWindow::readRanges(const TPageBinding& pb) const {
  QList<std::pair<int, int>> out;
  for (const QString& s : pb.ReadSpans)
    if (const auto r = m_bindings.SpanRange(s, m_symbols)) out << *r;
  return out;
}

// Goes back from an engine number to a page name by searching the map's values. A number that
// isn't in the map gives an empty name.
QString TEepromWindow::pageOfEngine(int page) const {
  for (auto it = m_enginePages.constBegin(); it != m_enginePages.constEnd(); ++it)
    if (it.value() == page) return it.key();
  return {};
}

// Tabs and buttons are made first, then texts, variant and values are put on them. m_buttons
// collects the buttons from here, buildPage and buildFileGroup, and they are found again by name
// when they are connected, labelled or enabled.
void TEepromWindow::buildWidgets() {
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("PgeCtrl"));
  layout->addWidget(m_tabs);
  for (const QString& page : m_form.Pages()) {
    auto* sheet = new QWidget(m_tabs);
    sheet->setObjectName(page);
    m_tabs->addTab(sheet, page);
    buildPage(page, sheet);
  }
  auto* bar = new QHBoxLayout;
  layout->addLayout(bar);
  bar->addStretch(1);
  for (const QString& name : {m_kind.LoadButton, m_kind.SaveButton, m_kind.ReportButton}) {
    // A kind without one of these buttons leaves its name empty. Nothing is then entered in
    // m_buttons, and the lookups below get a null pointer and connect nothing.
    if (name.isEmpty()) continue;
    auto* button = new QPushButton(this);
    button->setObjectName(name);
    bar->addWidget(button);
    m_buttons.insert(name, button);
  }
  if (QPushButton* save = m_buttons.value(m_kind.SaveButton))
    connect(save, &QPushButton::clicked, this, [this] {
      QString name;
      if (ExecuteSaveDialog(LangText(QStringLiteral("strcParamDateiSpeichern"), QStringLiteral("Save parameter file")),
                            m_kind.FileFilter, m_kind.FileExt, name))
        SaveParameters(name);
    });
  if (QPushButton* load = m_buttons.value(m_kind.LoadButton))
    connect(load, &QPushButton::clicked, this, [this] {
      QString name;
      if (ExecuteOpenDialog(LangText(QStringLiteral("strcParamDateiOeffnen"), QStringLiteral("Open parameter file")),
                            m_kind.LoadFileFilter.isEmpty() ? m_kind.FileFilter : m_kind.LoadFileFilter,
                            m_kind.LoadFileExt.isEmpty() ? m_kind.FileExt : m_kind.LoadFileExt, name))
        LoadParameters(name);
    });
  if (QPushButton* report = m_buttons.value(m_kind.ReportButton))
    connect(report, &QPushButton::clicked, this, [this] {
      if (m_kind.ReportClicked)
        m_kind.ReportClicked(*this);
      else
        SaveReport();
    });
  retranslate();
  showVariant();
  m_binder.ShowAll();
  // Connected after the tabs are in and the variant has hidden some of them. QTabWidget already
  // reports a change when its first tab is added, and that must not start a read during
  // construction.
  connect(m_tabs, &QTabWidget::currentChanged, this, &TEepromWindow::pageChanged);
  for (const TPageBinding& pb : m_bindings.Pages()) {
    if (QPushButton* read = m_buttons.value(pb.ReadButton))
      connect(read, &QPushButton::clicked, this, [this, page = pb.Page] { ReadPage(page); });
    if (QPushButton* write = m_buttons.value(pb.WriteButton))
      connect(write, &QPushButton::clicked, this, [this, page = pb.Page] { WritePage(page); });
  }
}

// Finds the content widget by the page's name followed by "Content". A missing tab widget, page or
// content, or a layout that isn't a box layout, gives nullptr, so callers have to check.
QBoxLayout* TEepromWindow::PageColumn(const QString& page) const {
  QWidget* sheet = m_tabs ? m_tabs->findChild<QWidget*>(page) : nullptr;
  QWidget* content = sheet ? sheet->findChild<QWidget*>(page + QStringLiteral("Content")) : nullptr;
  return content ? qobject_cast<QBoxLayout*>(content->layout()) : nullptr;
}

// Works in two passes over the page's controls. The first finds the row count and digits of each
// edit group, because a group is created at full size when its first row turns up; the second
// makes the widgets and attaches them to the binder.
void TEepromWindow::buildPage(const QString& page, QWidget* sheet) {
  TPageGrid grid(sheet);
  // Edit-group rows come together in their group, placed where the first row stands.
  QHash<QString, int> rowCounts;
  QHash<QString, int> digits;
  for (const TFormControl& c : m_form.Controls()) {
    if (c.Page != page) continue;
    const auto [group, row] = TFormBinder::GroupRow(c.Name);
    if (row < 0) continue;
    // The highest row number decides the size, not the number of rows: rows 0 and 3 give a group
    // of four, and rows 1 and 2 are hidden further down because laidOut doesn't hold them.
    rowCounts[group] = qMax(rowCounts.value(group), row + 1);
    // The edits as wide as the longest value of the group's rows; a 16-bit value where no row says.
    const int length = m_bindings.TextLength(c);
    digits[group] = qMax(digits.value(group), length > 0 ? length : EepromGroupDigits);
  }
  const TPageBinding* pb = m_bindings.Page(page);
  QHash<QString, TEditGroup*> groups;
  QHash<QString, QList<int>> laidOut;
  for (const TFormControl& c : m_form.Controls()) {
    if (c.Page != page) continue;
    // Qt passes the disabled state of a group box down to its children, so a disabled frame greys
    // everything in it.
    if (QGroupBox* box = grid.Frame(c.Frame))
      if (const TFormFrame* f = m_form.Frame(c.Frame)) box->setEnabled(f->Enabled);
    QWidget* owner = grid.Owner(c.Frame);
    const auto [groupName, row] = TFormBinder::GroupRow(c.Name);
    if (row >= 0) {
      TEditGroup* group = groups.value(groupName);
      if (!group) {
        group = TFormBinder::NewGroup(owner, groupName, digits.value(groupName), rowCounts.value(groupName));
        // Rows of a statistics page show counters and can't be typed into; that page's write
        // button clears them instead of sending them.
        group->SetpReadOnly(pb && pb->Statistics);
        groups.insert(groupName, group);
        grid.AddWide(c.Frame, group);
      }
      // Each row takes what its own value needs, whatever its neighbours hold.
      group->SetRowMaxLength(row, m_bindings.TextLength(c));
      m_binder.Attach(c.Name, group->GetEdit(row), group, row);
      laidOut[groupName] << row;
      continue;
    }
    // A plain control: made under the layout's name, on a row of its own, bound as it is.
    auto plain = [&]<typename W>() {
      auto* w = new W(owner);
      w->setObjectName(c.Name);
      grid.AddWide(c.Frame, w);
      m_binder.Attach(c.Name, w);
    };
    switch (c.Kind) {
      case TFormKind::Radio:
        // The widget type is a template argument that no parameter lets the compiler deduce, so
        // the calls have to spell out operator().
        plain.operator()<RadioGroup>();
        break;
      case TFormKind::Combo: {
        // The caption left of its combo; both are shown and hidden together.
        auto* label = new QLabel(owner);
        label->setObjectName(ComboLabelName(c));
        auto* combo = new QComboBox(owner);
        combo->setObjectName(c.Name);
        // Items filled after the page was first shown (a read's counters, a language's texts) widen it.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        grid.AddRow(c.Frame, label, combo);
        m_binder.Attach(c.Name, combo, nullptr, -1, label);
        break;
      }
      case TFormKind::Check:
        plain.operator()<QCheckBox>();
        break;
      case TFormKind::Led: {
        // An LED without a caption stands alone in its row. ShowCaptions makes the same test
        // before it looks for the label, so the two conditions have to stay alike.
        if (c.CaptionKey.isEmpty() && c.CaptionText.isEmpty()) {
          plain.operator()<Led>();
          break;
        }
        // The lamp with the text of its signal beside it; both are shown and hidden together.
        auto* led = new Led(owner);
        led->setObjectName(c.Name);
        auto* label = new QLabel(owner);
        label->setObjectName(ComboLabelName(c));
        label->setBuddy(led);
        grid.AddRow(c.Frame, label, led);
        m_binder.Attach(c.Name, led, nullptr, -1, label);
        break;
      }
      case TFormKind::Edit:
        // A plain edit with a length is one the user types into; the others only show.
        if (c.Length > 0) {
          plain.operator()<QLineEdit>();
          if (auto* edit = qobject_cast<QLineEdit*>(m_binder.Widget(c.Name)))
            LimitTyping(edit, m_bindings.TextLength(c));
        } else {
          plain.operator()<QLabel>();
        }
        break;
      case TFormKind::Label:
        plain.operator()<QLabel>();
        break;
      case TFormKind::Button:
        plain.operator()<QPushButton>();
        break;
      case TFormKind::List:
        plain.operator()<QListWidget>();
        break;
    }
  }
  // Rows the layout does not name stay hidden.
  for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
    for (int i = 0; i < it.value()->RowCount(); ++i)
      if (!laidOut.value(it.key()).contains(i)) it.value()->SetRowHidden(i, true);
  QBoxLayout* buttons = grid.Buttons();
  // The stretch keeps the read and write buttons at the far end of the row. buildFileGroup inserts
  // its boxes at position 0, ahead of the stretch, so a later file group stands before an earlier
  // one.
  buttons->addStretch(1);
  for (const TPageBinding& p : m_bindings.Pages()) {
    if (p.Page != page) continue;
    for (const QString& name : {p.ReadButton, p.WriteButton}) {
      if (name.isEmpty()) continue;
      auto* button = new QPushButton(sheet);
      button->setObjectName(name);
      buttons->addWidget(button);
      m_buttons.insert(name, button);
    }
  }
  for (const TFormFileGroup& g : m_form.FileGroups())
    if (g.Page == page) buildFileGroup(g, sheet, buttons);
}

// Makes one box with a save and a load button. Each click handler keeps only the group's name and
// looks the group up when clicked, so it holds no pointer into the form's list.
void TEepromWindow::buildFileGroup(const TFormFileGroup& g, QWidget* sheet, QBoxLayout* row) {
  auto* box = new QGroupBox(sheet);
  box->setObjectName(g.Name);
  auto* inner = new QHBoxLayout(box);
  row->insertWidget(0, box);
  for (const QString& name : {g.SaveButton, g.LoadButton}) {
    auto* button = new QPushButton(box);
    button->setObjectName(name);
    inner->addWidget(button);
    m_buttons.insert(name, button);
  }
  connect(m_buttons.value(g.SaveButton), &QPushButton::clicked, this, [this, group = g.Name] {
    const TFormFileGroup* fg = m_form.FileGroup(group);
    if (fg && m_kind.BeforeFileDialog) {
      // The hook may run a dialog, and the window may be deleted while it is open. The guard is
      // therefore tested before any member is used again; the same holds for the load button.
      QPointer<TEepromWindow> alive(this);
      const bool go = m_kind.BeforeFileDialog(*this, group, true);
      if (!alive || !go) return;
    }
    QString name;
    if (fg && ExecuteSaveDialog(fileDialogTitle(*fg, true), LangText(fg->FilterKey), LangText(fg->ExtKey), name))
      SavePageFile(group, name);
  });
  connect(m_buttons.value(g.LoadButton), &QPushButton::clicked, this, [this, group = g.Name] {
    const TFormFileGroup* fg = m_form.FileGroup(group);
    if (fg && m_kind.BeforeFileDialog) {
      QPointer<TEepromWindow> alive(this);
      const bool go = m_kind.BeforeFileDialog(*this, group, false);
      if (!alive || !go) return;
    }
    QString name;
    if (fg && ExecuteOpenDialog(fileDialogTitle(*fg, false), LangText(fg->FilterKey), LangText(fg->ExtKey), name))
      LoadPageFile(group, name);
  });
}

QString TEepromWindow::fileDialogTitle(const TFormFileGroup& g, bool save) const {
  // The titles by the file's kind, in the current language.
  if (g.Kind == TFileGroupKind::Statistics)
    return save ? LangText(QStringLiteral("strcStatDateiSpeichern"), QStringLiteral("Save statistic file"))
                : LangText(QStringLiteral("strcStatDateiOeffnen"), QStringLiteral("Open statistic file"));
  return save ? LangText(QStringLiteral("strcParamDateiSpeichern"), QStringLiteral("Save parameter file"))
              : LangText(QStringLiteral("strcParamDateiOeffnen"), QStringLiteral("Open parameter file"));
}

// Writes a single page. A statistics page is written as it stands, with the present date and time.
// A parameter page has to pass validate first, and that happens before the file is opened, so a
// refused value leaves the file alone.
bool TEepromWindow::SavePageFile(const QString& group, const QString& fileName) {
  const TFormFileGroup* g = m_form.FileGroup(group);
  if (!g) return false;
  if (m_kind.SaveGroupFile) return m_kind.SaveGroupFile(*this, group, fileName);
  QStringList lines;
  if (g->Kind == TFileGroupKind::Statistics) {
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    lines = StatisticsFileLines(m_form, g->Page, m_caption, now, FileTexts());
  } else {
    if (!validate({g->Page})) return false;
    lines = SinglePageFileLines(m_form, g->Page, m_caption, FileTexts());
  }
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

// Reads a single page's file in two steps: the first line is checked as a header against the facts
// of this device and page, and only if it passes are the rows loaded. The header also tells which
// language the item texts are in.
bool TEepromWindow::LoadPageFile(const QString& group, const QString& fileName) {
  const TFormFileGroup* g = m_form.FileGroup(group);
  if (!g) return false;
  if (m_kind.LoadGroupFile) return m_kind.LoadGroupFile(*this, group, fileName);
  QStringList lines;
  if (!ReadParamTextLines(fileName, lines)) return false;
  const bool statistics = g->Kind == TFileGroupKind::Statistics;
  const QString pageKey = m_form.PageCaptionKey(g->Page);
  THeaderFacts facts;
  facts.Caption = m_caption;
  facts.TypeText = m_typeText;
  facts.KindText = statistics ? StatisticsFileHeader() : LangText(pageKey, pageKey);
  facts.Firmware = m_variant.Firmware;
  facts.FileKind = statistics ? THeaderFileKind::Statistics : THeaderFileKind::Other;
  // The page's caption in every language, so that a header written under another program language
  // can still be matched.
  for (int n = 0; n < LanguageCount; ++n) facts.PageCaptions << TLangTexts::Instance().TextIn(n, pageKey);
  facts.CurrentLanguage = TLangTexts::Instance().Language();
  // lines.value(0) gives an empty string for an empty file, so such a file goes through the header
  // check like any other. A header policy name that isn't known falls back to Captions.
  const THeaderCheck header =
      CheckHeader(HeaderPolicyNamed(g->Header).value_or(THeaderPolicy::Captions), lines.value(0), facts,
                  THeaderMessages::Current());
  const QString name = QFileInfo(fileName).fileName();
  std::optional<QString> refused;
  if (header.Refusal)
    refused = FileLineError(name, 0, *header.Refusal);
  else if (statistics)
    refused = LoadStatisticsRows(m_form, lines, name, g->Page);
  else if (header.Language >= 0 && header.Language != facts.CurrentLanguage)
    // A file in another language: its item lists, the labels stay as they are.
    refused = LoadSinglePageRows(m_form, lines, name, g->Page,
                                 ParamFileTextsIn(header.Language, m_kind.FormName,
                                                  [this](const TFormControl& c) { return itemsOf(c); }));
  else
    refused = LoadSinglePageRows(m_form, lines, name, g->Page, FileTexts());
  // The widgets are refreshed before the refusal is looked at, so they match the form whatever the
  // loader had put into it by then.
  m_binder.ShowAll();
  if (refused) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

// The item texts count only when there are exactly as many as the layout states. Otherwise the
// items are numbered: Items 3 with only two texts gives 0, 1, 2, so each index still has an item.
// The kind's AdjustItems is applied last, in either case.
QStringList TEepromWindow::itemsOf(const TFormControl& c) const {
  QStringList items = ItemListToStrings(text(c.Name + QStringLiteral(".items"), QString()));
  if (items.size() != c.Items) {
    items.clear();
    for (int i = 0; i < c.Items; ++i) items << QString::number(i);
  }
  return m_kind.AdjustItems ? m_kind.AdjustItems(*this, c, items) : items;
}

// A caption key without a text stands for itself. Two of the functions capture this window, so the
// result must not outlive it.
TParamFileTexts TEepromWindow::FileTexts() const {
  return {[](const QString& key) { return LangText(key, key); }, [this](const TFormControl& c) { return itemsOf(c); },
          [this](const TFormControl& c) { return FormItemsInLanguages(m_kind.FormName, c); }};
}

// The pages a parameter file covers: visible under the variant, neither statistics nor process,
// and with at least one control that has a file row. The break enters a page once, however many
// such controls it has.
QStringList TEepromWindow::ParameterPages() const {
  QStringList pages;
  for (const TPageBinding& pb : m_bindings.Pages()) {
    if (pb.Statistics || pb.Process || !m_form.PageVisible(pb.Page)) continue;
    for (const TFormControl& c : m_form.Controls())
      if (c.Page == pb.Page && HasFileRow(c)) {
        pages << pb.Page;
        break;
      }
  }
  return pages;
}

bool TEepromWindow::validate(const QStringList& pages) {
  // Without symbols there is nothing to check against: the file is written as the controls stand.
  if (!m_usable) return true;
  // The values go through the same conversion as a write, but into a copy, so checking for a file
  // leaves EditImage as it is.
  TEepromImage scratch = m_images.EditImage;
  for (const QString& page : pages) {
    const TPageBinding* pb = m_bindings.Page(page);
    if (!pb) continue;
    for (const QString& list : pb->Lists)
      if (const auto refusal = m_bindings.FormToImage(list, m_form, scratch, true)) {
        m_binder.Show(refusal->Control);
        // The first refusal ends the check. Its own message is shown if it has one; without one,
        // the focused control has to speak for itself, and the general warning appears only when
        // the control couldn't take the focus.
        const bool focused = m_binder.Focus(refusal->Control);
        if (!refusal->Message.isEmpty())
          ShowWarning(refusal->Message);
        else if (!focused)
          ShowWarning(LangText(QStringLiteral("strcDisabledParameterOutOfLimits"),
                               QStringLiteral("Disabled parameter out of limits!")));
        return false;
      }
  }
  return true;
}

// A kind's SaveFile replaces all of this, the check included. Otherwise the values are checked
// before the file is opened, so a refusal doesn't touch it.
bool TEepromWindow::SaveParameters(const QString& fileName) {
  if (m_kind.SaveFile) return m_kind.SaveFile(*this, fileName);
  const QStringList pages = ParameterPages();
  if (!validate(pages)) return false;
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : ParamFileLines(m_form, m_caption, pages, FileTexts())) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

bool TEepromWindow::LoadParameters(const QString& fileName) {
  if (m_kind.LoadFile) return m_kind.LoadFile(*this, fileName);
  QStringList lines;
  if (!ReadParamTextLines(fileName, lines)) return false;
  // A file written in another of the languages is read through that language's captions and item lists.
  QList<TParamFileTexts> languages{FileTexts()};
  // Entry 0 of the list is the current language and entry n + 1 is language n. The Language of a
  // fit found below is a position in this list, not a language number.
  for (int n = 0; n < LanguageCount; ++n)
    languages << ParamFileTextsIn(n, m_kind.FormName, [this](const TFormControl& c) { return itemsOf(c); });
  QStringList pages = ParameterPages();
  // Any other file than a complete one holds one section, of whichever page its caption names.
  if (!QFileInfo(fileName).fileName().toUpper().contains(QLatin1String(".EPC"))) {
    // Reached for names without ".EPC", compared in upper case, so "a.epc" counts as a complete
    // file and passes this by. Pages and languages are then narrowed to the one fit, so that
    // LoadParamFile looks for that section alone.
    const std::optional<TSectionFit> fit = FindOneSection(m_form, lines, pages, languages);
    if (!fit) {
      ShowWarning(QStringLiteral("Loading of Parameters not possible"));
      return false;
    }
    pages = QStringList{fit->Page};
    languages = QList<TParamFileTexts>{languages.at(fit->Language)};
  }
  const std::optional<QString> refused =
      LoadParamFile(m_form, lines, QFileInfo(fileName).fileName(), m_caption, pages, languages,
                    LangText(QStringLiteral("strcDifferentDevice"), QStringLiteral("Different device! Scan,please")));
  m_binder.ShowAll();
  if (refused) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

QStringList TEepromWindow::ReportLines(int* widthOut) const {
  if (m_kind.Report) return m_kind.Report(*this, widthOut);
  const TParamFileTexts t = FileTexts();
  QStringList pages = ParameterPages();
  QStringList statistics;
  for (const TPageBinding& pb : m_bindings.Pages())
    if (pb.Statistics) statistics << pb.Page;
  // One width is taken over parameter and statistics pages together, so the values of both parts
  // line up in a single column. The caller gets it through widthOut, which may be null.
  const int width = ParamFileWidth(m_form, pages + statistics, t);
  QStringList lines{QString()};
  lines << ParamSections(m_form, pages, width, t);
  for (const QString& page : statistics) {
    lines << QString() << t.Caption(m_form.PageCaptionKey(page));
    // Only the counters shown and enabled.
    for (const TFormControl& c : m_form.Controls())
      if (c.Page == page && HasFileRow(c) && c.Enabled)
        lines << LabelValueLine(t.Caption(c.CaptionKey).trimmed(), width, c.Text + (c.Unit.isEmpty() ? QString() : QLatin1Char(' ') + c.Unit));
  }
  if (widthOut) *widthOut = width;
  return lines;
}

void TEepromWindow::SaveReport() {
  int width = 0;
  const QStringList lines = ReportLines(&width);
  if (!m_reports) return;
  // The message carries only the width, so the lines have to be in the report buffer before it is
  // sent.
  m_reports->Lines() = lines;
  SendMessage(MainWindowHandle.data(), WM_SAVE_REPORT, width, this);
}

// Puts captions, units and item texts on the widgets, with one branch for each widget type. A
// caption text set on the control, as a loaded file can do, goes before the text of its key.
// Controls without a widget are passed over.
void TEepromWindow::ShowCaptions() {
  for (const TFormControl& c : m_form.Controls()) {
    QWidget* w = m_binder.Widget(c.Name);
    if (!w) continue;
    const QString caption = c.CaptionText.isEmpty() ? LangText(c.CaptionKey, c.Name) : c.CaptionText;
    const QStringList items = itemsOf(c);
    const auto [groupName, row] = TFormBinder::GroupRow(c.Name);
    if (row >= 0) {
      if (auto* group = findChild<TEditGroup*>(groupName)) {
        group->SetLabelText(row, caption);
        group->SetUnitText(row, c.Unit);
      }
    } else if (auto* radio = qobject_cast<RadioGroup*>(w)) {
      radio->SetCaption(caption);
      // Setting items makes new radio buttons, which lose what the variant hid or disabled, so it
      // is done only when the texts differ.
      if (radio->Items() != items) radio->SetItems(items);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (auto* label = findChild<QLabel*>(ComboLabelName(c))) label->setText(caption);
      // Clearing and refilling would otherwise signal index changes that look like the user's
      // choice. The selection is put back by index: 1 stays 1, while 4 in a list that now has
      // three items becomes -1, no selection.
      const QSignalBlocker block(combo);
      const int index = combo->currentIndex();
      combo->clear();
      combo->addItems(items);
      combo->setCurrentIndex(index < combo->count() ? index : -1);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      box->setText(caption);
    } else if (auto* led = qobject_cast<Led*>(w); led && (!c.CaptionKey.isEmpty() || !c.CaptionText.isEmpty())) {
      if (auto* label = findChild<QLabel*>(ComboLabelName(c))) label->setText(caption);
      led->setToolTip(caption);
    } else if (auto* button = qobject_cast<QPushButton*>(w); button && !c.CaptionKey.isEmpty()) {
      button->setText(caption);
    }
  }
}

// The texts of the window in the current language, and nothing else: what the variant's rules and the pages' own
// rules (an operating mode greying rows, an output's function hiding others) made shown, hidden, enabled or
// disabled stays as it is.
void TEepromWindow::retranslate() {
  // Gives an empty string for a key without a text, so DerivedPageTitle can tell a missing text
  // from a real one.
  const auto known = [](const QString& key) { return LangText(key, QString()); };
  for (int i = 0; i < m_tabs->count(); ++i) {
    const QString page = m_tabs->widget(i)->objectName();
    // A page without a caption of its own is titled from its controls.
    QString title = LangText(m_form.PageCaptionKey(page), QString());
    if (title.isEmpty()) title = DerivedPageTitle(m_form, page, QString(), known);
    m_tabs->setTabText(i, title);
  }
  ShowCaptions();
  auto fileButton = [this](const QString& name) -> QString {
    for (const TFormFileGroup& g : m_form.FileGroups()) {
      if (g.SaveButton == name) return QStringLiteral("Save");
      if (g.LoadButton == name) return QStringLiteral("Load");
    }
    return {};
  };
  for (auto it = m_buttons.constBegin(); it != m_buttons.constEnd(); ++it) {
    // A button is matched as a file group's first, then as one of the window's own three. What is
    // left belongs to a page, and is labelled as a write button if some page names it so,
    // otherwise as a read button.
    if (const QString fallback = fileButton(it.key()); !fallback.isEmpty()) {
      it.value()->setText(text(it.key(), fallback));
      continue;
    }
    if (it.key() == m_kind.SaveButton || it.key() == m_kind.LoadButton || it.key() == m_kind.ReportButton) {
      const QString fallback = it.key() == m_kind.SaveButton   ? QStringLiteral("Save")
                               : it.key() == m_kind.LoadButton ? QStringLiteral("Load")
                                                               : QStringLiteral("Save/Print");
      it.value()->setText(text(it.key(), fallback));
      continue;
    }
    const bool write = [&] {
      for (const TPageBinding& p : m_bindings.Pages())
        if (p.WriteButton == it.key()) return true;
      return false;
    }();
    it.value()->setText(text(it.key(), write ? QStringLiteral("&Write") : QStringLiteral("&Read")));
  }
  for (const TFormFrame& f : m_form.Frames())
    if (auto* box = findChild<QGroupBox*>(f.Name)) {
      QString title = f.CaptionKey.isEmpty() ? QString() : LangText(f.CaptionKey, QString());
      if (title.isEmpty()) title = DerivedPageTitle(m_form, f.Page, f.Name, known);
      box->setTitle(title);
    }
  for (const TFormFileGroup& g : m_form.FileGroups())
    if (auto* box = findChild<QGroupBox*>(g.Name))
      box->setTitle(g.CaptionKey.isEmpty() ? QString() : LangText(g.CaptionKey, QString()));
  // A radio group whose item texts changed has new buttons: they take the items the variant hides or disables.
  showVariantItems();
  m_binder.ShowAll();
}

// Touches the buttons only where the variant names hidden or disabled items; other radio groups
// keep the state they have.
void TEepromWindow::showVariantItems() {
  for (const TFormControl& c : m_form.Controls())
    if (auto* radio = qobject_cast<RadioGroup*>(m_binder.Widget(c.Name)))
      for (int i = 0; i < radio->Count(); ++i)
        if (QRadioButton* b = radio->Button(i)) {
          if (!c.HiddenItems.isEmpty()) b->setVisible(!c.HiddenItems.contains(i));
          if (!c.DisabledItems.isEmpty()) b->setEnabled(!c.DisabledItems.contains(i));
        }
}

// What the variant's rules show and hide of pages, frames and file groups, once the widgets stand.
void TEepromWindow::showVariant() {
  for (int i = 0; i < m_tabs->count(); ++i) m_tabs->setTabVisible(i, m_form.PageVisible(m_tabs->widget(i)->objectName()));
  for (const TFormFrame& f : m_form.Frames())
    if (auto* box = findChild<QGroupBox*>(f.Name)) box->setVisible(f.Visible);
  for (const TFormFileGroup& g : m_form.FileGroups())
    if (auto* box = findChild<QGroupBox*>(g.Name)) box->setVisible(g.Visible);
  showVariantItems();
}

// Online takes both loaded device data and an open protocol. A page with a running job keeps its
// buttons disabled while those of other pages are free. It has to be called again after whatever
// changes the protocol, the page shown or a job, because nothing else here enables these buttons.
void TEepromWindow::ApplyLevel() {
  m_level = m_usable && TEepromJobEngine::ProtocolOpen() ? LevelOnline : LevelOffline;
  for (const TPageBinding& pb : m_bindings.Pages()) {
    const bool free = m_level == LevelOnline && !PageBusy(pb.Page);
    for (const QString& name : {pb.ReadButton, pb.WriteButton})
      if (QPushButton* b = m_buttons.value(name)) b->setEnabled(free);
  }
  if (m_kind.LevelApplied) m_kind.LevelApplied(*this);
}

bool TEepromWindow::PageBusy(const QString& page) const {
  return m_engine && m_engine->Busy(enginePage(page));
}

void TEepromWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!m_activationHooked)
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
      // parentWidget() is a sub-window only once the window has been put into an MDI area, so the
      // hook waits for a show event. The flag keeps later shows from connecting a second time.
      m_activationHooked = true;
      connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
        // The window's device becomes the current one once the window is the active child.
        QTimer::singleShot(0, this, [] { SelectActiveWindowDevice(); });
        ApplyLevel();
        // Activation starts a poll that stopped (another protocol answered, say).
        for (const TWindowPoll& p : m_polls) p.Poller->Restart();
      });
    }
  ApplyLevel();
  followPoll();
}

// Pollers are only hidden here and go on with the next show; closeEvent and the destructor close
// them.
void TEepromWindow::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  for (const TWindowPoll& p : m_polls) p.Poller->Hide();
}

// Closing can happen while a question or check of this window is still open. The methods that ask
// such questions therefore test the engine's Closed() afterwards.
void TEepromWindow::closeEvent(QCloseEvent* e) {
  for (const TWindowPoll& p : m_polls) p.Poller->Close();
  if (m_engine) m_engine->Close();
  QWidget::closeEvent(e);
}

// ApplyLevel goes first because m_level is tested below. An index of -1 means that no tab is
// current.
void TEepromWindow::pageChanged(int index) {
  ApplyLevel();
  followPoll();
  if (index < 0) return;
  const QString page = m_tabs->widget(index)->objectName();
  // A page filled from the window's own controls, with or without a device.
  if (m_kind.PageShown) m_kind.PageShown(*this, page);
  if (m_level != LevelOnline) return;
  const TPageBinding* pb = m_bindings.Page(page);
  if (!pb || !pb->ReadOnShow || pb->ReadSpans.isEmpty() || m_readOnce.contains(page)) return;
  // Entered only when the read has started, so a page that was turned down is tried again at its
  // next visit. The buttons can still read it at any time it is free.
  if (ReadPage(page)) m_readOnce.insert(page);
}

// Starts a read and returns at once; true means that the job has started, and the values come
// later through itemAnswered. The controls are emptied only after all the checks, so a refused
// read leaves them as they were.
bool TEepromWindow::ReadPage(const QString& page) {
  const int ep = enginePage(page);
  const TPageBinding* pb = m_bindings.Page(page);
  if (!m_engine || ep < 0 || !pb || m_engine->Busy(ep)) return false;
  // The check may pump events: the window may have closed or started the job meanwhile.
  if (m_kind.BeforeRead && (!m_kind.BeforeRead(*this, page) || !m_engine || m_engine->Closed() || m_engine->Busy(ep)))
    return false;
  // The page's controls are emptied; the answers fill them again. Captions a
  // file gave are the key's again.
  for (const TBoundRow& b : m_bindings.Bound())
    if (pb->Lists.contains(b.Row.List)) m_form.Clear(b.Row.Control);
  bool relabelled = false;
  for (const TFormControl& c : m_form.Controls())
    if (c.Page == page && !c.CaptionText.isEmpty()) {
      m_form.SetCaptionText(c.Name, QString());
      relabelled = true;
    }
  if (relabelled) ShowCaptions();
  m_binder.ShowAll();
  const bool started = m_engine->Read(ep);
  // The page is busy now, so its buttons are disabled; jobEnded calls this again to free them.
  ApplyLevel();
  return started;
}

TWriteStart TEepromWindow::WritePage(const QString& page) { return writePage(page, false, m_kind.WriteReadsFirst); }

// WritePage passes all as false; nothingChanged calls again with true once the user agrees to
// transfer everything. A statistics page is never sent from its controls: writing it means
// clearing it.
TWriteStart TEepromWindow::writePage(const QString& page, bool all, bool readFirst) {
  const int ep = enginePage(page);
  const TPageBinding* pb = m_bindings.Page(page);
  if (!m_engine || ep < 0 || !pb) return TWriteStart::Offline;
  if (m_engine->Busy(ep)) return TWriteStart::Busy;
  if (pb->Statistics) return clearPage(page, *pb);
  if (m_kind.BeforeWrite && !m_kind.BeforeWrite(*this, page)) return TWriteStart::Refused;
  const QStringList lists = pb->Lists;
  QList<int> blocks;
  for (const QString& b : pb->Blocks) blocks << m_bindings.BlockIndex(b);
  // Captures copies of the page name, lists and blocks, so it doesn't depend on this call's locals
  // when the engine runs it later, as after a first read.
  auto prepare = [this, page, lists, blocks] {
    // With a hook of the kind the loop runs exactly once, over one empty name, because the hook
    // converts the whole page. Otherwise it runs once for each list and stops at the first
    // refusal.
    for (const QString& list : m_kind.FormToImage ? QStringList{QString()} : lists) {
      const auto refusal = m_kind.FormToImage ? m_kind.FormToImage(*this, page)
                                              : m_bindings.FormToImage(list, m_form, m_images.EditImage, true);
      if (!refusal) continue;
      m_binder.Show(refusal->Control);
      const bool focused = m_binder.Focus(refusal->Control);
      if (!refusal->Message.isEmpty())
        ShowWarning(refusal->Message);
      else if (!focused)
        ShowWarning(LangText(QStringLiteral("strcDisabledParameterOutOfLimits"),
                             QStringLiteral("Disabled parameter out of limits!")));
      return false;
    }
    // Sealing works on the contents of EditImage, so it has to wait until the last list has been
    // taken in.
    for (int b : blocks) m_bindings.Blocks().at(b).Seal(m_images.EditImage);
    return true;
  };
  const TWriteStart r = m_engine->Write(ep, all, m_policies.value(page, m_kind.Policy), prepare, readFirst);
  ApplyLevel();
  if (r == TWriteStart::NothingChanged) return nothingChanged(page);
  return r;
}

// Pages listed in TransferAllPages offer to send everything although nothing differs; the others
// only tell the user.
TWriteStart TEepromWindow::nothingChanged(const QString& page) {
  if (!m_kind.TransferAllPages.contains(page)) {
    ShowMessage(LangText(QStringLiteral("strcKeineDatenGeaendert"), QStringLiteral("No data changed.")));
    return TWriteStart::NothingChanged;
  }
  if (!AskYesNo(LangText(QStringLiteral("strcDatenAendern"), QStringLiteral("No data changed. Transfer all data?"))))
    return TWriteStart::NothingChanged;
  // The question pumps events: the window may have closed, gone offline or
  // started a job meanwhile; writePage and the engine check each of them.
  // The device's bytes were just taken into the images: no second copy read.
  if (!m_engine || m_engine->Closed()) return TWriteStart::Offline;
  return writePage(page, true, false);
}

// Clears counters in one of two ways: with the items the kind's BeforeClear has composed, or, when
// it leaves the list empty, over the page's write span. Both use only the identity part of the
// page's policy.
TWriteStart TEepromWindow::clearPage(const QString& page, const TPageBinding& pb) {
  if (m_kind.ClearAsks &&
      !AskYesNo(LangText(QStringLiteral("strcStatistikRuecksetzen"), QStringLiteral("Reset statistics?"))))
    return TWriteStart::Refused;
  QList<TComposedItem> items;
  if (m_kind.BeforeClear && !m_kind.BeforeClear(*this, page, items)) return TWriteStart::Refused;
  // A question or a check pumps events: the window may have gone offline or started a job meanwhile.
  const int ep = enginePage(page);
  if (!m_engine || m_engine->Closed() || !TEepromJobEngine::ProtocolOpen()) return TWriteStart::Offline;
  if (m_engine->Busy(ep)) return TWriteStart::Busy;
  if (!items.isEmpty()) {
    // With composed items no span tells which counters are meant, so all rows of the page are
    // blanked.
    for (const TBoundRow& b : m_bindings.Bound())
      if (pb.Lists.contains(b.Row.List)) m_form.Clear(b.Row.Control);
    m_binder.ShowAll();
    const bool started = m_engine->Clear(ep, m_policies.value(page, m_kind.Policy).Identity, items);
    ApplyLevel();
    return started ? TWriteStart::Started : TWriteStart::Refused;
  }
  // Only rows lying wholly inside the span are blanked. With a span of 100..119 a two-byte row at
  // 118 ends at 119 and is cleared, while one at 119 ends at 120 and keeps its value.
  const auto span = m_bindings.SpanRange(pb.WriteSpan, m_symbols);
  if (!span) return TWriteStart::Refused;
  // The counters the clear covers show blank until their zeros are answered.
  for (const TBoundRow& b : m_bindings.Bound())
    if (pb.Lists.contains(b.Row.List) && b.Index >= span->first && b.Last() <= span->second)
      m_form.Clear(b.Row.Control);
  m_binder.ShowAll();
  const bool started = m_engine->Clear(ep, m_policies.value(page, m_kind.Policy).Identity);
  ApplyLevel();
  return started ? TWriteStart::Started : TWriteStart::Refused;
}

void TEepromWindow::itemAnswered(int page, char cmd, int address) {
  const QString name = pageOfEngine(page);
  const TPageBinding* pb = m_bindings.Page(name);
  if (!pb) return;
  // Pages already read are left out below so that their values, perhaps edited since, aren't
  // overwritten, and busy ones because their own job fills them.
  QStringList lists = pb->Lists;
  // A read also fills the pages that were never read and whose rows it answers.
  if (cmd == 'R')
    for (const TPageBinding& other : m_bindings.Pages())
      if (other.Page != name && !m_readOnce.contains(other.Page) && !PageBusy(other.Page)) lists << other.Lists;
  m_binder.Show(m_bindings.ShowAnswered(address, m_images.DeviceImage, m_form, TChangeSource::Read, lists));
}

// Runs after every job, failed ones included. Pages are marked as read before AfterRead is called,
// and the kind's JobEnded comes last, when widgets and buttons already show the new state.
void TEepromWindow::jobEnded(int page, TEepromJob job, bool ok) {
  const QString name = pageOfEngine(page);
  // A copy write that ends well found nothing to write after its re-read; the
  // engine's NothingChanged tells the user (nothingChanged), so nothing here.
  if (job == TEepromJob::Read && ok) {
    // Pages whose spans this read covered are read as well.
    const TPageBinding* pb = m_bindings.Page(name);
    const QList<std::pair<int, int>> covered = pb ? readRanges(*pb) : QList<std::pair<int, int>>{};
    for (const TPageBinding& other : m_bindings.Pages()) {
      const QList<std::pair<int, int>> theirs = readRanges(other);
      // A page without ranges is never marked. Each range of the others has to lie inside a single
      // range just read: after 0..63 a page with 10..19 and 40..49 counts as read, after 0..30 it
      // doesn't, and 0..9 with 10..19 doesn't cover 5..15.
      bool inside = !theirs.isEmpty();
      for (const auto& [first, last] : theirs) {
        bool any = false;
        for (const auto& [a, b] : covered) any = any || (first >= a && last <= b);
        inside = inside && any;
      }
      if (inside) m_readOnce.insert(other.Page);
    }
    if (m_kind.AfterRead) m_kind.AfterRead(*this, name);
  }
  m_binder.ShowAll();
  ApplyLevel();
  if (m_kind.JobEnded) m_kind.JobEnded(*this, name, job, ok);
}
