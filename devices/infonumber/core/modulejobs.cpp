/*
 * Packs and checks device and network names, and runs the read and write jobs of the module pages
 * on the window's core. The constructor puts its own functions in front of the core's
 * ListReadComplete, RoleDone and RoleFailed hooks, through which the results of started jobs come
 * back. ReadNetwork starts two independent transfers, one for the address switch and one for the
 * name block, and their pending flags tell which answers belong here. Whichever ends last calls
 * networkEnded, which releases the busy cursor and checks the name if the block came whole.
 */
#include "devices/infonumber/core/modulejobs.h"
#include "devices/infonumber/core/infofamily.h"

#include <QWidget>

#include "bus/chipcomservices.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/viewlistccom.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infolisttables.h"
#include "devices/infonumber/core/inforoles.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/writesequence.h"

// ---- the device name -------------------------------------------------------------------------------

bool DeviceNameCharAllowed(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || u == u'-' || u == u'.' || u == u'/' || u == u'_' || (u >= u'0' && u <= u'9') ||
         (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Packs two characters into a number, the first in the high byte: "ABC" gives 0x4142, then 0x4320
// with a blank filled in, then eight times 0x2020. An empty name is valid and packs as blanks.
bool PackDeviceName(const QString& name, QList<quint16>* values, QChar* bad) {
  // The whole name is checked before it is cut to 20 characters, so a symbol that is not allowed
  // at position 25 still refuses it. *values is left untouched in that case.
  for (QChar c : name)
    if (!DeviceNameCharAllowed(c)) {
      if (bad) *bad = c;
      return false;
    }
  // Every character that passed is one byte; the missing ones are blanks.
  const QString text = name.left(DeviceNameMaxLength).leftJustified(DeviceNameMaxLength, QLatin1Char(' '));
  // A null list makes this a pure check of the characters.
  if (values) {
    values->clear();
    for (int i = 0; i < DeviceNameNumbers; ++i)
      values->append(quint16(text[2 * i].unicode() << 8 | text[2 * i + 1].unicode()));
  }
  return true;
}

QString UnpackDeviceName(const QList<quint16>& values) {
  QString name;
  for (quint16 w : values) {
    // 0x4142 gives "AB" and 0x0041 gives " A". Two characters come out per value, so the padding
    // blanks of a short name stay at its end.
    name += w >= 256 ? QChar(char16_t(w >> 8)) : QLatin1Char(' ');
    name += (w & 0xFF) ? QChar(char16_t(w & 0xFF)) : QLatin1Char(' ');
  }
  return name;
}

// ---- the network page ------------------------------------------------------------------------------

QString SwitchAddressText(quint16 value) {
  // 0x0ABC becomes "0ABC" and then "ABC", while 0x1234 keeps its four digits. One zero goes at
  // most: 0x0001 gives "001".
  QString text = QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
  if (text.startsWith(QLatin1Char('0'))) text.remove(0, 1);
  return text;
}

// The order of the tests decides which message appears: a missing name comes before an unread P80,
// and the address matters only with P80 at item 1.
QString NetworkNameCheck(const QString& name, int p80, const QString& switchText, bool switchKnown,
                         const QString& unknownText) {
  if (name.isEmpty()) return QStringLiteral("No Networkname in Device!");
  if (p80 < 0) return QStringLiteral("Please read out P80!");
  if (p80 != 1) return {};
  // Without an answered address switch there is nothing to look for: say so rather than pass.
  if (!switchKnown) return unknownText;
  // SwitchAddressText has already dropped one leading zero and a second one may go here: 0x0012 is
  // shown as "012" and searched as "12". The search is case-sensitive, so hexadecimal letters must
  // stand in the name as capitals.
  QString address = switchText;
  if (address.startsWith(QLatin1Char('0'))) address.remove(0, 1);
  if (name.contains(address)) return {};
  return QStringLiteral("Error: Networkname must contain address-switch-number(") + address +
         QStringLiteral(")\r\n") + name;
}

// ---- the jobs --------------------------------------------------------------------------------------

namespace {

struct TModulePage {
  int Job;
  const char* Group;
  const char* Read;
  const char* Write;
};

// Ties a job to its page's edit group and buttons. Handles, Read and Write accept exactly the jobs
// listed here, so a further page needs a row in this table.
constexpr TModulePage kPages[] = {
    {infojob::TestBench, "EgrpPruefParas", "BtnPruefRead", "BtnPruefWrite"},
    {infojob::KLSId, "EGrpKLS", "BtnKLSRead", "BtnKLSWrite"},
    {infojob::PowerModId, "EGrpPowerMod", "BtnPowerModRead", "BtnPowerModWrite"},
    {infojob::DeviceName, "EGrpKundeName", "BtnReadKundeName", "BtnWriteKundeName"},
};

const TModulePage* PageOf(int job) {
  for (const TModulePage& p : kPages)
    if (p.Job == job) return &p;
  return nullptr;
}

const QString kName = QStringLiteral("EdtKundeName");

// Compares the complete telegram, because the access buffer's role alone does not tell which
// number was asked for.
bool isSwitchRead(const QByteArray& request) {
  const quint16 number = SwitchAddressNumber;
  return request == CComRead({&number, 1});
}
const QString kSwitch = QStringLiteral("EdtSwitchAdr");

}  // namespace

bool ModuleJobs::Handles(int job) { return PageOf(job) != nullptr; }
QString ModuleJobs::GroupOf(int job) { return PageOf(job) ? QString::fromLatin1(PageOf(job)->Group) : QString(); }
QString ModuleJobs::ReadButtonOf(int job) { return PageOf(job) ? QString::fromLatin1(PageOf(job)->Read) : QString(); }
QString ModuleJobs::WriteButtonOf(int job) {
  return PageOf(job) ? QString::fromLatin1(PageOf(job)->Write) : QString();
}

ModuleJobs::ModuleJobs(TInfoModel model, TInfoWindowCore* core, TWriteSequence* writes, IModulePageView* view,
                       QObject* parent)
    : QObject(parent), m_model(model), m_core(core), m_writes(writes), m_view(view) {
  // A negative index means the window has no such buffer; the two network reads test for that
  // before they send.
  m_accessRole = core->Config().RoleIndex(QLatin1String(inforole::Access));
  m_networkRole = core->Config().RoleIndex(QLatin1String(inforole::NetworkBlock));
  // The window's hooks keep running; this class looks at its own jobs and replies first.
  auto complete = std::move(core->ListReadComplete);
  // The earlier hook runs after the name has been unpacked, so it already finds the finished name
  // in the edit.
  core->ListReadComplete = [this, complete](int job) {
    if (job == infojob::DeviceName) nameReadComplete();
    if (complete) complete(job);
  };
  auto done = std::move(core->RoleDone);
  core->RoleDone = [this, done](int role, TXChgBytes_CCom& buffer) {
    if (role == m_accessRole && m_switchPending && isSwitchRead(buffer.Request)) {
      // A reply of the single byte NACK is a refusal. It ends the switch read without a value,
      // just as a failed transfer does.
      const bool refused = buffer.Reply.size() == 1 && quint8(buffer.Reply[0]) == CCOM_NACK;
      return switchDone(refused ? nullptr : &buffer);
    }
    // Replies taken here or above are not passed on to the earlier hook.
    if (role == m_networkRole && m_blockPending) return networkBlockReply(buffer.Reply);
    if (done) done(role, buffer);
  };
  auto failed = std::move(core->RoleFailed);
  core->RoleFailed = [this, failed](int role, TInfoEvent event) {
    if (role == m_accessRole && m_switchPending && isSwitchRead(m_core->Buffer(role)->Request))
      return switchDone(nullptr);
    // A refusal names the stage it hit, K9.0 for the block's information and K9.1 for a piece of
    // it. Other failures end the read with an empty text, so no message box opens.
    if (role == m_networkRole && m_blockPending)
      return networkBlockFailed(event == TInfoEvent::Refusal ? (m_blockInfo ? QStringLiteral("Error K9.0")
                                                                            : QStringLiteral("Error K9.1"))
                                                             : QString());
    if (failed) failed(role, event);
  };
}

ModuleJobs::~ModuleJobs() = default;

bool ModuleJobs::Read(int job) {
  const TModulePage* page = PageOf(job);
  // Blanking the rows of a running job would wipe what it is filling in, so nothing is touched
  // unless the job is idle.
  if (!page || m_core->State(job) != TInfoJobState::Idle) return false;
  IInfoWindowView* view = m_core->View();
  if (view) view->EnableControl(QString::fromLatin1(page->Write), false);
  m_view->SetRowsText(QString::fromLatin1(page->Group), QStringLiteral(" "));
  if (job == infojob::DeviceName) m_view->SetText(kName, QString());
  // The name is read at once; the others after the identity chain.
  return m_core->StartListRead(job, ReadDelayMs, job != infojob::DeviceName);
}

// Checks first, then asks, then starts: a return of false before the final call means that no
// telegram was sent. The device name is turned into its ten numbers beforehand, so it passes
// through the same list checks as the other pages.
bool ModuleJobs::Write(int job) {
  const TModulePage* page = PageOf(job);
  const TInfoJobSpec* spec = m_core->Config().JobSpec(job);
  TViewListCCom* list = spec ? m_core->List(spec->List) : nullptr;
  if (!page || !list || m_core->State(job) != TInfoJobState::Idle) return false;
  if (job == infojob::DeviceName) {
    QList<quint16> values;
    QChar bad;
    if (!PackDeviceName(m_view->Text(kName), &values, &bad)) {
      ShowMessage(QStringLiteral("Incorrect symbol :") + bad);
      return false;
    }
    // The rows show the values; the list takes them from there.
    for (int i = 0; i < values.size(); ++i)
      if (TViewItemCCom* item = (*list)[list->IndexOfId(DeviceNameFirstNumber + i)]) {
        if (QWidget* w = item->ShownControl()) w->setProperty("text", QString::number(values[i]));
      }
  }
  list->ReadControls();
  for (int i = 0; i < list->Count(); ++i) {
    TViewItemCCom* item = (*list)[i];
    // The first value out of limits stops the write. If the user can reach its edit it gets the
    // focus; a hidden or disabled one can't be corrected there, so a warning tells why nothing
    // happens.
    if (!item || item->CheckLimits()) continue;
    QWidget* w = item->ShownControl();
    if (w && w->isEnabled() && w->isVisible()) {
      w->setFocus();
    } else {
      ShowWarning(LangText(QStringLiteral("strcDisabledParameterOutOfLimits"),
                           QStringLiteral("Disabled parameter out of limits!")));
    }
    return false;
  }
  if (!list->HasChanges()) {
    if (!AskYesNo(LangText(QStringLiteral("strcDatenAendern"), QStringLiteral("No data changed. Transfer all data?"))))
      return false;
    // The write covers changed items, so after a Yes they are marked as changed; otherwise there
    // would be nothing to transfer.
    list->MarkAllChanged();
  }
  if (IInfoWindowView* view = m_core->View()) view->EnableControl(QString::fromLatin1(page->Read), false);
  // A family may ask for its process image (its Com-Access byte) before the identity.
  const int process = m_core->Config().Poll.ProcessRole;
  // A process transfer that is already under way is left to finish; a second start needs the
  // buffer idle.
  if (InfoFamily(m_model).ProcessBeforeModuleWrite && process >= 0 && m_core->Buffer(process)->State == xsIdle)
    m_core->StartTransfer(process, ProcessDelayMs);
  return m_writes->Start(job);
}

void ModuleJobs::nameReadComplete() {
  TViewListCCom* list = m_core->List(int(TInfoList::CustomerName));
  if (!list) return;
  QList<quint16> values;
  for (int i = 0; i < DeviceNameNumbers; ++i) values.append(quint16(list->GetValue(DeviceNameFirstNumber + i)));
  m_view->SetText(kName, UnpackDeviceName(values));
}

// Refused while a network read runs, since both parts share one set of flags and one block
// transfer.
bool ModuleJobs::ReadNetwork() {
  if (m_network || !m_core->ProtocolReady() || m_core->Closing()) return false;
  m_view->SetText(QStringLiteral("EdtNetzwerkname"), QString());
  m_view->SetHint(QStringLiteral("EdtNetzwerkname"), QString());
  m_view->SetText(kSwitch, QString());
  m_switchKnown = false;
  m_switchPending = readSwitchAddress();
  m_blockPending = startNetworkBlock();
  // One part is enough to go on: a window without the access buffer still reads the name, and the
  // check then reports the switch as unknown.
  if (!m_switchPending && !m_blockPending) return false;
  m_network = true;
  // Paired with the Release in networkEnded, which runs once per read because m_network guards it.
  m_cursor.Acquire();
  return true;
}

bool ModuleJobs::readSwitchAddress() {
  if (m_accessRole < 0) return false;
  const quint16 number = SwitchAddressNumber;
  m_core->SetRequest(m_accessRole, CComRead({&number, 1}));
  return m_core->StartTransfer(m_accessRole, SwitchReadDelayMs);
}

// Null stands for a refused or failed read. The edit then stays empty and m_switchKnown false,
// which NetworkNameCheck turns into the unknown text.
void ModuleJobs::switchDone(const TXChgBytes_CCom* buffer) {
  if (!m_switchPending) return;
  m_switchPending = false;
  if (buffer) {
    const TCComParsed<QList<quint16>> values = ParseReadReply(buffer->Reply, 1);
    if (values.Ok() && !values.Value.isEmpty()) {
      m_view->SetText(kSwitch, SwitchAddressText(values.Value.first()));
      m_switchKnown = true;
    }
  }
  if (!m_blockPending) networkEnded();
}

void ModuleJobs::networkEnded() {
  if (!m_network) return;
  m_network = false;
  m_cursor.Release();
  if (m_core->Buttons) m_core->Buttons();
  // Done last because the check may open a message box; by then the cursor is released and the
  // buttons are updated.
  if (m_blockRead) CheckNetworkName();
}

bool ModuleJobs::startNetworkBlock() {
  m_blockRead = false;
  // The first reply on this buffer is the block's information and later ones are pieces;
  // networkBlockReply clears the flag when it takes the first.
  m_blockInfo = true;
  m_block.Stop();
  if (m_networkRole < 0) return false;
  m_core->SetRequest(m_networkRole, CComBlockInfoRead(NetworkNameBlock));
  return m_core->StartTransfer(m_networkRole, NetworkBlockDelayMs);
}

bool ModuleJobs::sendNetworkStep(const TCComBlockStep& step) {
  m_core->SetRequest(m_networkRole, step.Telegram);
  return m_core->StartTransfer(m_networkRole, NetworkPieceDelayMs);
}

// Runs once per reply and sends at most one further telegram, so the block arrives as a chain of
// request and answer until the transfer reports its end.
void ModuleJobs::networkBlockReply(const QByteArray& reply) {
  if (m_blockInfo) {
    m_blockInfo = false;
    // The information is [05][size hi][size lo][piece size][level]: anything shorter is no answer.
    const TCComParsed<TCComBlockLayout> layout = ParseK9InfoReply(reply);
    if (reply.size() <= 5 || !layout.Ok()) return networkBlockFailed(QStringLiteral("Error K9.0"));
    // The whole 16-bit size counts; a piece size of 0 would never move on.
    const TCComBlockStep step = m_block.StartRead(NetworkNameBlock, layout.Value);
    if (!step.Send) return networkBlockFailed(QStringLiteral("Error K9.0"));
    m_view->SetText(QStringLiteral("EdtNetzwerkname"), QString());
    if (!sendNetworkStep(step)) networkBlockFailed(QString());
    return;
  }
  const TCComBlockStep step = m_block.Take(reply);
  if (step.Send) {
    if (!sendNetworkStep(step)) networkBlockFailed(QString());
    return;
  }
  if (step.End != TCComBlockEnd::Done) return networkBlockFailed(QStringLiteral("Error K9.1"));
  QByteArray text = m_block.Collected();
  // Makes sure indexOf finds an end below, even when the name fills the whole block. With "AB", a
  // zero byte and "xy" the edit shows "AB".
  if (!text.contains('\0')) text.append('\0');
  m_view->SetHint(QStringLiteral("EdtNetzwerkname"), QString::fromLatin1(text));
  m_view->SetText(QStringLiteral("EdtNetzwerkname"), QString::fromLatin1(text.left(text.indexOf('\0'))));
  // The flags change before networkEnded, which reads m_blockRead to decide on the name check.
  m_blockPending = false;
  m_blockRead = true;
  if (!m_switchPending) networkEnded();
}

// Also reached when a follow-up telegram could not be sent; the text is then empty and the read
// ends quietly.
void ModuleJobs::networkBlockFailed(const QString& text) {
  m_block.Stop();
  m_core->Withdraw(m_networkRole);
  m_blockPending = false;
  m_blockRead = false;
  m_view->SetText(QStringLiteral("EdtNetzwerkname"), QString());
  // The read is over (unless 3958 is still out) before the message waits for the user.
  if (!m_switchPending) networkEnded();
  if (!text.isEmpty()) ShowMessage(text);
}

QString ModuleJobs::CheckNetworkName() {
  const QString unknown = InfoText(InfoLangTable(m_model), QStringLiteral("strcAddressSwitchUnknown"),
                                   TLangTexts::Instance().Language());
  const QString text = NetworkNameCheck(m_view->Text(QStringLiteral("EdtNetzwerkname")),
                                        m_view->ComboIndex(QStringLiteral("CbBxP80")), m_view->Text(kSwitch),
                                        m_switchKnown, unknown);
  if (!text.isEmpty()) ShowMessage(text);
  return text;
}
