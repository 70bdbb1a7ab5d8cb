/*
 * Polls the variables of a fixed table from the chosen device, keeps their display texts, and
 * sends single commands to it. The constructor picks the symbol file and enters the variables into
 * the poller's buffer. StartCom then starts the poll, whose answers come back through onItem,
 * onCycle and onFailed. Commands go through the job engine, while cold start and programming mode
 * use raw telegram jobs of their own. The flags m_running and m_closed govern polling, and after
 * Close nothing new is started.
 */
#include "tools/spi/spicore.h"

#include "bus/busprot.h"
#include "bus/chipcomservices.h"
#include "core/busdevice.h"
#include "core/chipcomcodes.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/workdir.h"
#include "devices/eeprom/core/processpoller.h"
#include "shell/devicetable.h"
#include "shell/windowcontext.h"
#include "tools/common/devsymbolfile.h"
#include "tools/spi/spitables.h"

using namespace Qt::StringLiterals;

TSpiCore::TSpiCore(const TWindowContext& context, QObject* requester, QObject* parent)
    : QObject(parent),
      m_tool(std::make_unique<TToolCore>(context, [this] { return m_closed; })),
      m_access(&context.Access()),
      m_requester(requester) {
  m_poller = new TProcessPoller([this] { return m_running && !m_closed; }, this);
  m_poller->setObjectName(u"ProcessXChg"_s);
  m_poller->SetPeriod(PeriodMs);
  connect(m_poller, &TProcessPoller::ItemAnswered, this, &TSpiCore::onItem);
  connect(m_poller, &TProcessPoller::Refreshed, this, &TSpiCore::onCycle);
  connect(m_poller, &TProcessPoller::Failed, this, &TSpiCore::onFailed);
  m_coldStart = new TCComJob(requester, this);
  m_progMode = new TCComJob(requester, this);
  connect(m_progMode, &TCComJob::Finished, this, [this](TCComOutcome, const QByteArray& request, const QByteArray& reply) {
    // The length is tested first so that both bytes exist. For such a request any reply other than
    // the single byte CCOM_ACK, an empty one included, leads to an access request; the outcome
    // argument is not consulted.
    const bool on = request.size() >= 3 && quint8(request[1]) == 0x10 && quint8(request[2]) == 0xFF;
    if (on && reply != QByteArray(1, char(CCOM_ACK)) && m_access && !m_closed) m_access->RequestAccess(m_requester);
  });
  m_commandPage = m_tool->AddItemsPage(u"Command"_s, CommandDelayMs);
  connect(&m_tool->Engine, &TEepromJobEngine::JobEnded, this, &TSpiCore::Changed);

  choose(context);
  // Without a device the list stays empty and StartCom and Command refuse. ColdStart and ProgMode
  // test only m_closed and remain usable.
  if (!m_device) return;
  // The list, m_texts and m_items grow together, so one row number serves all three; onItem relies
  // on this. An item index of -1 stands until a value arrives.
  for (const TSpiRow& row : SpiTables().Rows) {
    m_list.Add(std::make_unique<TViewItem>(TViewItemArgs{
        .Name = row.Variable, .DataTyp = dtUChar, .ViewKind = vkEdit, .Precision = 4, .Decimals = 0, .Device = m_device}));
    m_texts << QString();
    m_items << -1;
  }
  // Unknown names are told here; the poll carries the variables found.
  m_list.createXChgBytes(&m_poller->Buffer());
}

TSpiCore::~TSpiCore() { Close(); }

void TSpiCore::choose(const TWindowContext& context) {
  TDeviceTable& table = m_tool->Table();
  // Set before the symbol file is chosen, so the caption is there even when no device results.
  m_caption = table.Current().Name;
  TDevSymbolFile file(TDevTool::Spi, table, WorkDir);
  const TDevSymbolChoice choice = file.Choose(nullptr);
  Q_UNUSED(context);
  if (choice.Outcome == TDevSymbolOutcome::Invalid) {
    ShowMessage(choice.Path + u":Not valid"_s);
    return;
  }
  if (!choice.Device) return;
  m_device = choice.Device;
  m_tool->Adopt(m_device);
}

bool TSpiCore::ProgModeShown() const { return ActiveProtocol && ActiveProtocol->Name.toUpper() == u"CCOM"_s; }

bool TSpiCore::StartCom() {
  if (m_closed || !m_device) return false;
  // Must be set before Show, because the poller's condition reads it.
  m_running = true;
  // A poll still queued is taken out and queued again: one in the queue.
  m_poller->Show(0);
  emit Changed();
  return m_poller->Queued();
}

void TSpiCore::StopCom() {
  m_running = false;
  m_poller->Hide();
  emit Changed();
}

void TSpiCore::onItem(int i) {
  const TXChgBytes& buffer = m_poller->Buffer();
  m_list.Distribute(&buffer, i);
  const auto& rows = SpiTables().Rows;
  for (int r = 0; r < m_list.Count() && r < rows.size(); ++r) {
    // One answered item may serve several rows, so the loop goes on after a match.
    if (m_list.FindMatch(&buffer, i, r) != r) continue;
    const int value = qRound(m_list[r]->LastValue);
    m_texts[r] = QString::number(value);
    if (!rows[r].Combo.isEmpty()) m_items[r] = ComboIndexOfValue(value, int(SpiTables().Items.value(rows[r].Combo).size()));
  }
  emit Changed();
}

void TSpiCore::onCycle() {
  // Derived once per completed cycle, not per item as the row texts are.
  m_busError = BusErrorIndex(qRound(m_list.ValueByName(u"bus_err_u8"_s)));
  emit Changed();
}

void TSpiCore::onFailed() {
  // The fields would keep values that look live: the poll stops and says so.
  m_running = false;
  m_poller->Hide();
  emit Changed();
  ShowMessage(LangText(u"strcErrorDuringTranslation"_s, u"Error during data transfer!"_s));
}

bool TSpiCore::Command(const QString& button) {
  if (m_closed || !m_device) return false;
  const auto& commands = SpiTables().Commands;
  const auto it = std::find_if(commands.begin(), commands.end(), [&](const TSpiCommand& c) { return c.Button == button; });
  // One command at a time: while the page is busy a further one is refused, not queued.
  if (it == commands.end() || m_tool->Engine.Busy(m_commandPage)) return false;
  TmueC_Var var(QString(), QString(), it->Variable, dtUChar, 0, 1);
  if (!var.Resolve(m_device, true)) return false;
  // Asked last, so an unknown button, a busy page or an unresolved variable ends the call before
  // the offline test.
  if (TToolCore::RefuseOffline()) return false;
  // The variable's own write letter, whatever its memory class.
  return m_tool->Engine.Items(m_commandPage, {TComposedItem{var.WriteCmd, var.Addr, it->Value, true}});
}

// True means only that the telegram was queued, not that the device has answered.
bool TSpiCore::ColdStart() {
  if (m_closed) return false;
  const QByteArray telegram = CComK8(K8_COMMAND, ColdStartCode, QByteArray(4, '\0'));
  return m_coldStart->Start(telegram, -1, RawDelayMs) == TCComStart::Queued;
}

// The reply is judged later by the handler connected in the constructor.
bool TSpiCore::ProgMode(bool on) {
  if (m_closed) return false;
  return m_progMode->Start(CComProgMode(on), -1, RawDelayMs) == TCComStart::Queued;
}

void TSpiCore::Close() {
  if (m_closed) return;
  // Set before the jobs are cancelled: should cancelling report a result, the programming-mode
  // handler sees the flag and requests no access. It also makes a second call, such as the
  // destructor's, do nothing.
  m_closed = true;
  m_running = false;
  m_poller->Close();
  m_coldStart->Cancel();
  m_progMode->Cancel();
  m_tool->Engine.Close();
}
