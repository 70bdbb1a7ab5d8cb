#include "devices/eeprom/compact/compactcore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include "bus/busprot.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/itemtexts.h"
#include "core/paramlines.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "devices/eeprom/compact/flameunitrules.h"
#include "devices/eeprom/compact/ovrexrules.h"
#include "devices/eeprom/compact/rq20rules.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromvariants.h"
#include "devices/eeprom/core/processpoller.h"
#include "shell/devicetable.h"

namespace {

// "EGrpStatBrenner/2" is a row of an edit group.
bool IsEditRow(const TFormControl& c) { return c.Kind == TFormKind::Edit && c.Name.contains(QLatin1Char('/')); }

// An edit row's value in a file: the text padded to the row's length, a blank, the unit.
QString EditRowValue(const TFormControl& c, int length) {
  QString text = c.Text;
  if (length > 0 && text.size() < length) text = text.leftJustified(length);
  return text + QLatin1Char(' ') + c.Unit;
}

}  // namespace

bool TCompactKind::LoadResources(const QString& formName) {
  FormName = formName;
  const QString base = QStringLiteral("compact/") + formName;
  Layout = EepromDataFile(base + QStringLiteral(".layout"));
  Bindings = EepromDataFile(base + QStringLiteral(".bind"));
  Description = EepromDataFile(base + QStringLiteral(".txt"));
  Hooks = CompactHooksOf(formName);
  MakeHooks = [formName] { return CompactHooksOf(formName); };
  return !Layout.isEmpty() && !Bindings.isEmpty() && !Description.isEmpty();
}

TCompactHooks CompactHooksOf(const QString& formName) {
  if (formName == QLatin1String("frmUKN110")) return TFlameUnitRules::Hooks(false);
  if (formName == QLatin1String("frmUKP45x")) return TFlameUnitRules::Hooks(true);
  if (formName == QLatin1String("frmRQ20")) return TRq20Rules::Hooks();
  if (formName == QLatin1String("frmOvrex")) return TOvrexRules::Hooks();
  return {};
}

QStringList CompactFormNames() {
  return EepromFormNamesIn(QStringLiteral("compact"), {QStringLiteral(".layout"), QStringLiteral(".txt")});
}

TCompactWindowCore::TCompactWindowCore(const TCompactKind& kind, const TCompactContext& context, QObject* parent)
    : QObject(parent), m_kind(kind), m_context(context) {
  // This window's own rules: nothing of another window's state carries over.
  if (m_kind.MakeHooks) m_kind.Hooks = m_kind.MakeHooks();
  // As created: reading is possible, writing and clearing come after a read
  // or the first activation.
  m_buttons = {{CompactFSRead, true}, {CompactFSWrite, false}, {CompactStatisticRead, true},
               {CompactStatisticClear, false}};
  m_form.SelectionChanged = [this](const QString& control, TChangeSource source) {
    if (m_kind.Hooks.SelectionChanged) m_kind.Hooks.SelectionChanged(*this, control, source);
  };
  loadData();
  if (m_dataLoaded && m_kind.Hooks.Settle) m_kind.Hooks.Settle(*this);
  if (!Online())
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) it.value() = false;
}

TCompactWindowCore::~TCompactWindowCore() { Close(); }

void TCompactWindowCore::loadData() {
  QString error;
  const QString form = m_kind.FormName;
  std::optional<TCompactDescription> description = TCompactDescription::Parse(m_kind.Description, form + QStringLiteral(".txt"), &error);
  if (!description || !m_form.LoadLayout(m_kind.Layout, form + QStringLiteral(".layout"), &error) ||
      !m_bindings.Load(m_kind.Bindings, form + QStringLiteral(".bind"), &error)) {
    ShowError(error);
    return;
  }
  if (const QString why = description->CheckLayout(m_form); !why.isEmpty()) {
    ShowError(QStringLiteral("%1.txt: %2").arg(form, why));
    return;
  }
  m_description = *description;
  m_texts = TCompactTexts(m_description.Texts);
  m_variant = m_description.VariantOf(m_context.Ident);
  m_form.ApplyRules(m_variant);
  m_dataLoaded = true;

  const QString& ident = m_context.Ident;
  m_symbols.Load(m_description.Device, ident, m_description.SymbolSuffix);
  if (m_description.SymbolsAsEntryDevice && m_context.Entry) m_context.Entry->BusDevice = m_symbols.Device();
  if (!m_symbols.Loaded()) {
    SymbolFileHint(ident);
    return;
  }
  m_firmware = FirmwareOf(ident, TFirmwareDigits::Chars3To4);
  // Every symbol a range or a list base is made of, besides the ones the bindings require.
  QStringList required = m_bindings.AllRequired();
  for (const TSpanSpec& s : m_bindings.Spans())
    if (m_description.SpanNames().contains(s.Name)) required << QStringLiteral("EEPROM:") + s.From << QStringLiteral("EEPROM:") + s.To;
  for (const TListSpec& l : m_bindings.Lists()) {
    if (!l.Mirror.isEmpty()) required << QStringLiteral("RAM:") + l.Mirror;
    if (!l.Eeprom.isEmpty()) required << QStringLiteral("EEPROM:") + l.Eeprom;
  }
  required.removeDuplicates();
  const auto lacking = [&](const QStringList& missing) {
    m_missing = missing;
    if (!m_missing.isEmpty())
      ShowMessage(Text(QStringLiteral("strcSymbolsMissing"))
                      .arg(TEepromSymbols::SymbolFileName(ident, m_description.SymbolSuffix), m_missing.join(QStringLiteral(", "))));
    return !m_missing.isEmpty();
  };
  QStringList missing = m_symbols.MissingSymbols(required);
  for (const QString& span : m_description.SpanNames())
    if (missing.isEmpty() && !m_bindings.SpanRange(span, m_symbols)) missing << span;
  if (lacking(missing)) return;
  if (!m_bindings.ResolveBlocks(m_symbols)) return;
  for (const QString& b : m_description.ParamBlocks)
    if (m_bindings.BlockIndex(b) < 0) {
      ShowError(QStringLiteral("%1.txt: no block \"%2\"").arg(form, b));
      return;
    }
  m_images.SetBlockCount(int(m_bindings.Blocks().size()));
  m_bindings.Bind(m_symbols, m_variant);

  TBusAddrPtr link = m_symbols.Device()->BusAddr;
  if (!link) link = std::make_shared<TBusAddr>();
  link->Bytes[1] = quint8(m_context.MasterAdr);
  link->Bytes[2] = quint8(m_context.SlaveAdr);
  setupEngine(link);
  // A RAM checksum is wanted only where a page reads it back after a write.
  if (lacking(m_engine->MissingChecksums())) {
    m_engine.reset();
    return;
  }
  setupPolls(link);
  m_usable = true;
}

void TCompactWindowCore::setupEngine(const TBusAddrPtr& link) {
  m_engine = std::make_unique<TEepromJobEngine>(m_images, m_bindings.ResolvedBlocks(), this);
  m_engine->SetExpectedIdent(m_context.ExpectedIdent);
  m_engine->SetLink(link);
  m_engine->SetFailureText(Text(QStringLiteral("failure")));
  for (const char* key : {"strcDifferentDevice", "strcCRCError"})
    m_engine->SetText(QString::fromLatin1(key), Text(QString::fromLatin1(key)));

  const auto range = m_bindings.SpanRange(m_description.ParamRange, m_symbols);
  TEepromPageSpec params;
  params.Name = m_description.PageOf(TCompactPageKind::Params)->Name;
  params.ReadFirst = params.WriteFirst = range->first;
  params.ReadLast = params.WriteLast = range->second;
  for (const QString& b : m_description.ParamBlocks) params.Blocks << m_bindings.BlockIndex(b);
  params.Verify = false;
  params.DelayMs = 0;  // jobs go out at once
  m_paramPage = m_engine->AddPage(params);

  if (const TCompactPage* stats = m_description.PageOf(TCompactPageKind::Statistics); stats && !m_description.StatisticsRead.isEmpty()) {
    TEepromPageSpec s;
    s.Name = stats->Name;
    for (const QString& span : m_description.StatisticsRead) {
      const auto r = m_bindings.SpanRange(span, m_symbols);
      if (s.ReadLast < 0) {
        s.ReadFirst = r->first;
        s.ReadLast = r->second;
      } else {
        s.MoreReads << *r;
      }
    }
    s.Verify = false;
    s.DelayMs = 0;
    m_statsPage = m_engine->AddPage(s);
  }
  connect(m_engine.get(), &TEepromJobEngine::ItemAnswered, this, &TCompactWindowCore::itemAnswered);
  connect(m_engine.get(), &TEepromJobEngine::JobEnded, this, &TCompactWindowCore::jobEnded);
}

void TCompactWindowCore::setupPolls(const TBusAddrPtr& link) {
  for (const TCompactPoll& description : m_description.Polls) {
    TPoll poll{description, nullptr};
    poll.Poller = new TProcessPoller([this, description] { return pollShown(description); }, this);
    // A failed poll goes out again at once (while its page shows).
    poll.Poller->SetFailureDelay(0);
    poll.Poller->SetPeriod(description.PeriodMs);
    QSet<int> taken;
    for (const TBoundRow& b : m_bindings.Bound()) {
      if (b.Row.List != description.List) continue;
      for (int i = 0; i < b.Bytes; ++i)
        if (!taken.contains(b.Var.Addr + i)) {
          taken.insert(b.Var.Addr + i);
          poll.Poller->Buffer().Add(b.Var.ReadCmd, quint16(b.Var.Addr + i), 0, link);
        }
    }
    TProcessPoller* poller = poll.Poller;
    const QString list = description.List, name = description.Name;
    connect(poller, &TProcessPoller::ItemAnswered, this, [this, poller, list](int item) {
      const TXChgByte* it = poller->Buffer().Items(item);
      if (!it) return;
      m_processImage.Set(it->Addr, it->Value);
      emit FormChanged(m_bindings.ShowAnswered(it->Addr, m_processImage, m_form, TChangeSource::Read, {list}));
    });
    connect(poller, &TProcessPoller::Refreshed, this, [this, name] {
      if (m_kind.Hooks.PollEvaluated) {
        m_kind.Hooks.PollEvaluated(*this, name);
        emit FormChanged({});
      }
    });
    m_polls.push_back(poll);
  }
}

TProcessPoller* TCompactWindowCore::Poller(const QString& poll) const {
  for (const TPoll& p : m_polls)
    if (p.Description.Name == poll) return p.Poller;
  return nullptr;
}

bool TCompactWindowCore::Online() const { return m_usable && !m_closed && TEepromJobEngine::ProtocolOpen(); }

bool TCompactWindowCore::ParamBusy() const { return m_engine && m_engine->Busy(m_paramPage); }

bool TCompactWindowCore::StatisticsBusy() const { return m_engine && m_statsPage >= 0 && m_engine->Busy(m_statsPage); }

QStringList TCompactWindowCore::ItemsOf(const TFormControl& c) const {
  QStringList items = ItemListToStrings(Text(c.Name + QStringLiteral(".items"), QStringLiteral("-")));
  if (items.size() != c.Items) {
    items.clear();
    for (int i = 0; i < c.Items; ++i) items << QString::number(i);
  }
  return items;
}

QString TCompactWindowCore::pageCaption(TCompactPageKind kind) const {
  const TCompactPage* p = m_description.PageOf(kind);
  return p ? Text(m_form.PageCaptionKey(p->Name), p->Name) : QString();
}

// ---- state ------------------------------------------------------------------------------------

void TCompactWindowCore::ApplyOnlineState() {
  const bool online = Online();
  const TEepromJob param = m_engine ? m_engine->Job(m_paramPage) : TEepromJob::None;
  const TEepromJob stats = m_engine && m_statsPage >= 0 ? m_engine->Job(m_statsPage) : TEepromJob::None;
  // A running read keeps its write away and the other way round.
  m_buttons[CompactFSRead] = online && param != TEepromJob::Write;
  m_buttons[CompactFSWrite] = online && param != TEepromJob::Read && param != TEepromJob::Copy;
  m_buttons[CompactStatisticRead] = online && stats != TEepromJob::Clear;
  m_buttons[CompactStatisticClear] = online && stats != TEepromJob::Read;
  emit StateChanged();
}

void TCompactWindowCore::SetActivePage(int index) {
  m_activePage = index;
  followPolls();
  // The first visit of the parameter or the statistics page reads it.
  const TCompactPage* page = m_description.PageAt(index);
  if (!page || page->Kind == TCompactPageKind::Process || m_readOnce.contains(index) || !canRun()) return;
  if (page->Kind == TCompactPageKind::Params)
    ReadParameters();
  else
    ReadStatistics();
  m_readOnce.insert(index);
}

void TCompactWindowCore::SetWindowShown(bool shown) {
  m_shown = shown;
  followPolls();
}

void TCompactWindowCore::Activate() {
  ApplyOnlineState();
  for (const TPoll& p : m_polls) p.Poller->Restart();
}

bool TCompactWindowCore::pollShown(const TCompactPoll& poll) const {
  const TCompactPage* page = m_description.PageAt(m_activePage);
  return m_shown && page && poll.Pages.contains(page->Name);
}

void TCompactWindowCore::followPolls() {
  for (const TPoll& p : m_polls) {
    if (!pollShown(p.Description))
      p.Poller->Hide();
    else if (!p.Poller->Queued() && Online())
      p.Poller->Show(p.Description.PreDelayMs);
  }
}

// ---- jobs -------------------------------------------------------------------------------------

bool TCompactWindowCore::ReadParameters() {
  if (!canRun() || ParamBusy()) return false;
  for (const TBoundRow& b : m_bindings.Bound())
    if (m_description.ParamLists.contains(b.Row.List)) m_form.Clear(b.Row.Control);
  emit FormChanged({});
  const bool started = m_engine->Read(m_paramPage);
  ApplyOnlineState();
  return started;
}

void TCompactWindowCore::refused(const TEepromBindings::TRefusal& refusal) {
  emit FormChanged({refusal.Control});
  if (!refusal.Message.isEmpty()) ShowWarning(refusal.Message);
  const bool focused = FocusControl && FocusControl(refusal.Control);
  if (!focused) ShowWarning(Text(QStringLiteral("strcDisabledParameterOutOfLimits")));
}

bool TCompactWindowCore::convert(const QStringList& lists, TEepromImage& image) {
  for (const QString& list : lists)
    if (const auto refusal = m_bindings.FormToImage(list, m_form, image, false)) {
      refused(*refusal);
      return false;
    }
  return true;
}

TWriteStart TCompactWindowCore::WriteParameters() {
  if (!canRun()) return TWriteStart::Offline;
  if (ParamBusy()) return TWriteStart::Busy;
  if (m_kind.Hooks.PrepareWrite) {
    const bool go = m_kind.Hooks.PrepareWrite(*this);
    emit FormChanged({});
    // The hook may have asked: the window may have closed or started a job meanwhile.
    if (!go) return TWriteStart::Refused;
    if (!canRun()) return TWriteStart::Offline;
    if (ParamBusy()) return TWriteStart::Busy;
  }
  return startWrite(false);
}

TWriteStart TCompactWindowCore::startWrite(bool all) {
  TComposerPolicy policy;
  policy.Identity = m_description.Identity;
  policy.Tail = TWriteTail::Closing;
  const QStringList lists = m_description.ParamLists, blocks = m_description.ParamBlocks;
  auto prepare = [this, lists, blocks] {
    if (!convert(lists, m_images.EditImage)) return false;
    for (const QString& b : blocks) m_bindings.Blocks().at(m_bindings.BlockIndex(b)).Seal(m_images.EditImage);
    return true;
  };
  TWriteStart r = m_engine->Write(m_paramPage, all, policy, prepare, false);
  ApplyOnlineState();
  if (r == TWriteStart::NothingChanged && !all) r = askAll();
  return r;
}

TWriteStart TCompactWindowCore::askAll() {
  if (!AskYesNo(Text(QStringLiteral("strcDatenAendern")))) return TWriteStart::NothingChanged;
  if (!canRun()) return TWriteStart::Offline;
  if (ParamBusy()) return TWriteStart::Busy;
  return startWrite(true);
}

bool TCompactWindowCore::ReadStatistics() {
  if (!canRun() || m_statsPage < 0 || StatisticsBusy()) return false;
  for (const TBoundRow& b : m_bindings.Bound())
    if (b.Row.List == m_description.StatisticsList) m_form.Clear(b.Row.Control);
  emit FormChanged({});
  const bool started = m_engine->Read(m_statsPage);
  ApplyOnlineState();
  return started;
}

bool TCompactWindowCore::ClearStatistics() {
  if (!canRun() || m_statsPage < 0 || StatisticsBusy() || m_description.StatisticsClear.isEmpty()) return false;
  const TFormControl* wide = m_description.WideControl.isEmpty() ? nullptr : m_form.Control(m_description.WideControl);
  const QString spanName = wide && wide->Checked ? m_description.StatisticsWide : m_description.StatisticsClear;
  const auto span = m_bindings.SpanRange(spanName, m_symbols);
  if (!span) return false;
  QList<TComposedItem> items;
  for (int a = span->first; a <= span->second; ++a) items << TComposedItem{'W', quint16(a), 0, true};
  for (const TCompactFixed& f : m_description.Fixed)
    if (const auto r = m_bindings.SpanRange(f.Span, m_symbols))
      for (int a = r->first; a <= r->second; ++a) items << TComposedItem{'W', quint16(a), f.Value, true};
  // The counters the clear covers show blank until their zeros are answered.
  for (const TBoundRow& b : m_bindings.Bound())
    if (b.Row.List == m_description.StatisticsList && b.Index >= span->first && b.Last() <= span->second)
      m_form.Clear(b.Row.Control);
  emit FormChanged({});
  const bool started = m_engine->Clear(m_statsPage, m_description.Identity, items);
  ApplyOnlineState();
  return started;
}

void TCompactWindowCore::itemAnswered(int page, char cmd, int address) {
  Q_UNUSED(cmd);
  const QStringList lists = page == m_paramPage ? m_description.ParamLists : QStringList{m_description.StatisticsList};
  emit FormChanged(m_bindings.ShowAnswered(address, m_images.DeviceImage, m_form, TChangeSource::Read, lists));
}

void TCompactWindowCore::jobEnded(int page, TEepromJob job, bool ok) {
  if (m_closed) return;
  if (page == m_paramPage) {
    // A read may leave a group as it was (or blank, when it failed): its rule did not run.
    if (job == TEepromJob::Read && m_kind.Hooks.Settle) m_kind.Hooks.Settle(*this);
    if (job == TEepromJob::Read && ok && m_kind.Hooks.AfterRead) m_kind.Hooks.AfterRead(*this);
  } else if (page == m_statsPage && job == TEepromJob::Read && ok && m_kind.Hooks.AfterStatisticsRead) {
    m_kind.Hooks.AfterStatisticsRead(*this);
  }
  emit FormChanged({});
  ApplyOnlineState();
  // After the buttons and the cursor: what a device asks after a write (a message) comes last.
  if (page == m_paramPage && job == TEepromJob::Write && ok && m_kind.Hooks.AfterWrite) {
    m_kind.Hooks.AfterWrite(*this);
    if (m_closed) return;
    emit FormChanged({});
  }
  // The device's bytes were read before the write (a block was not valid)
  // and nothing differs from them: the question as for any write.
  if (page == m_paramPage && job == TEepromJob::Copy && ok) askAll();
}

void TCompactWindowCore::ClickButton(const QString& button) {
  if (m_closed || !m_kind.Hooks.ButtonClicked) return;
  m_kind.Hooks.ButtonClicked(*this, button);
  emit FormChanged({});
  ApplyOnlineState();
}

// ---- files ------------------------------------------------------------------------------------

QList<const TFormControl*> TCompactWindowCore::fileRows() const {
  QList<const TFormControl*> rows;
  for (const QString& name : m_description.FileOrder) {
    const TFormControl* c = m_form.Control(name);
    if (!c) continue;
    if (c->Kind == TFormKind::Check || (c->Visible && (IsEditRow(*c) || c->Kind == TFormKind::Radio ||
                                                       c->Kind == TFormKind::Combo)))
      rows << c;
  }
  return rows;
}

QStringList TCompactWindowCore::ParameterFileLines() {
  // The label column: the longest edit-row label of the file's controls (all
  // of them, shown or not) and the further captions the description names.
  int longest = 0;
  for (const QString& name : m_description.FileOrder)
    if (const TFormControl* c = m_form.Control(name); c && IsEditRow(*c))
      longest = qMax(longest, int(Text(c->CaptionKey).size()));
  for (const QString& name : m_description.FileWidth)
    if (const TFormControl* c = m_form.Control(name)) longest = qMax(longest, int(Text(c->CaptionKey).trimmed().size()));
  const int width = longest + 1;  // padded to two blanks more than the longest
  QStringList lines{pageCaption(TCompactPageKind::Params) + QLatin1Char(' ') + Caption(), QString()};
  for (const TFormControl* c : fileRows()) {
    const QString caption = Text(c->CaptionKey);
    if (IsEditRow(*c)) {
      lines << LabelValueLine(caption, width, EditRowValue(*c, m_bindings.RowLength(*c)));
    } else if (c->Kind == TFormKind::Check) {
      lines << LabelValueLine(caption, width, c->Checked ? QStringLiteral("1") : QStringLiteral("0"));
    } else {
      // No item chosen: item 0 is chosen first (its rule runs as on a click).
      if (c->Index < 0) m_form.SetIndex(c->Name, 0, TChangeSource::User);
      const TFormControl* now = m_form.Control(c->Name);
      const QString label = caption.startsWith(QLatin1Char(' ')) ? caption.mid(1) : caption;
      lines << LabelValueLine(label, width, ItemsOf(*now).value(now->Index));
    }
  }
  return lines;
}

bool TCompactWindowCore::SaveParameters(const QString& fileName) {
  // The rows are checked as for a write; nothing is sent or sealed.
  TEepromImage scratch = m_images.EditImage;
  if (m_usable && !convert(m_description.SaveLists, scratch)) return false;
  const QStringList lines = ParameterFileLines();
  emit FormChanged({});
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

std::optional<QString> TCompactWindowCore::applyFile(const QStringList& lines, const QString& name) {
  const QString header = lines.value(0);
  auto at = [&](int line, const QString& why) { return FileLineText(name, line - 1, why); };
  if (!header.contains(pageCaption(TCompactPageKind::Params))) return at(1, Text(QStringLiteral("strcWrongFormatOfFile")));
  if (!header.contains(Caption())) return at(1, Text(QStringLiteral("strcDifferentDevice")));
  // Every line is checked before anything changes.
  struct TApply {
    QString Control;
    TFormKind Kind;
    QString Value;
    int Index = -1;
  };
  QList<TApply> apply;
  int next = 2;  // the line after the empty one
  for (const TFormControl* c : fileRows()) {
    const int lineNo = next + 1;
    if (next >= lines.size() || !lines.at(next).contains(QStringLiteral(" = ")))
      return at(lineNo, Text(QStringLiteral("strcWrongFormatOfFile")));
    const QString value = LineValue(lines.at(next++));
    TApply a{c->Name, c->Kind, value};
    if (IsEditRow(*c)) {
      a.Value = FixDecimalSeparator(value.section(QLatin1Char(' '), 0, 0));
    } else if (c->Kind == TFormKind::Radio || c->Kind == TFormKind::Combo) {
      // An item this window does not know is never taken on to a device.
      // The window's items first, then the control's in every language (a file saved under another).
      const QStringList items = ItemsOf(*c);
      a.Index = ItemIndexOfText(value, QList<QStringList>{items} + FormItemsInLanguages(m_kind.FormName, *c));
      if (a.Index >= items.size()) a.Index = -1;
      if (a.Index < 0) return at(lineNo, Text(QStringLiteral("strcWrongFormatOfFile")));
    }
    apply << a;
  }
  for (const TApply& a : apply) {
    const TFormControl* c = m_form.Control(a.Control);
    if (a.Kind == TFormKind::Check)
      m_form.SetChecked(a.Control, a.Value.trimmed() == QLatin1String("1"), TChangeSource::File);
    else if (a.Index >= 0)
      m_form.SetIndex(a.Control, a.Index, TChangeSource::File);
    else if (c && c->Enabled)
      m_form.SetText(a.Control, a.Value);
  }
  return std::nullopt;
}

bool TCompactWindowCore::LoadParameters(const QString& fileName) {
  QStringList lines;
  if (!ReadParamTextLines(fileName, lines)) return false;
  const std::optional<QString> refused = applyFile(lines, QFileInfo(fileName).fileName());
  // A group the file left at its item ran no rule.
  if (!refused && m_kind.Hooks.Settle) m_kind.Hooks.Settle(*this);
  emit FormChanged({});
  if (refused) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

QStringList TCompactWindowCore::StatisticsFileLines(const QDateTime& now) const {
  const TCompactPage* page = m_description.PageOf(TCompactPageKind::Statistics);
  QList<const TFormControl*> rows;
  int longest = 0;
  for (const TFormControl& c : m_form.Controls())
    if (page && c.Page == page->Name && IsEditRow(c)) {
      rows << &c;
      longest = qMax(longest, int(Text(c.CaptionKey).size()));
    }
  const QLocale locale;
  QStringList lines{QStringLiteral("Statistic Data ") + Caption() + QLatin1Char(' ') +
                        locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + TimeText(now),
                    QString(), pageCaption(TCompactPageKind::Statistics)};
  // The counters only show: their rows keep what the layout gives.
  for (const TFormControl* c : rows) lines << LabelValueLine(Text(c->CaptionKey), longest, EditRowValue(*c, c->Length));
  return lines;
}

bool TCompactWindowCore::SaveStatistics(const QString& fileName) {
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : StatisticsFileLines(QDateTime::currentDateTime())) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

void TCompactWindowCore::SaveParametersClick() {
  QString name;
  if (ExecuteSaveDialog(LangText(QStringLiteral("strcParamDateiSpeichern"), QStringLiteral("Parameter-Datei speichern")),
                        LangText(QStringLiteral("strcFilterEPB"), QStringLiteral("Parameter (*.EPB)|*.EPB")),
                        LangText(QStringLiteral("strcDefaultExtEPB"), QStringLiteral("*.EPB")), name))
    SaveParameters(name);
}

void TCompactWindowCore::LoadParametersClick() {
  QString name;
  if (ExecuteOpenDialog(LangText(QStringLiteral("strcParamDateiOeffnen"), QStringLiteral("Parameter-Datei öffnen")),
                        LangText(QStringLiteral("strcFilterEPB"), QStringLiteral("Parameter (*.EPB)|*.EPB")),
                        LangText(QStringLiteral("strcDefaultExtEPB"), QStringLiteral("*.EPB")), name))
    LoadParameters(name);
}

void TCompactWindowCore::SaveStatisticsClick() {
  QString name;
  if (ExecuteSaveDialog(LangText(QStringLiteral("strcProtDateiSpeichern"), QStringLiteral("Protokoll-Datei speichern")),
                        LangText(QStringLiteral("strcFilterTXT"), QStringLiteral("Protokol (*.TXT)|*.TXT")),
                        LangText(QStringLiteral("strcDefaultExtTXT"), QStringLiteral("*.TXT")), name))
    SaveStatistics(name);
}

void TCompactWindowCore::Close() {
  if (m_closed) return;
  m_closed = true;
  for (const TPoll& p : m_polls) p.Poller->Close();
  if (m_engine) m_engine->Close();
}
