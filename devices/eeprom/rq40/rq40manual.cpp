/*
 * Turns the window's requests into lists of composed items and hands them to the job engine, which
 * answers through onValue, onItem and onEnded; those keep the results and emit the signals. Two
 * engine pages separate the traffic: m_job for operating commands, m_positionsPage for reading and
 * transferring the stored positions. A transfer is a chain of three jobs, and m_transfer tells
 * onEnded which of them has just finished. Open has to run first, since it reads the full travel
 * that Drive needs and starts the status poll.
 */
#include "devices/eeprom/rq40/rq40manual.h"

#include <QPointer>

#include "core/messages.h"
#include "core/windowhandles.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/rq/funccode.h"
#include "devices/eeprom/rq/rqfamily.h"
#include "devices/eeprom/rq/rqmanual.h"

namespace Rq40 {

namespace {

// The order counts: onEnded pairs entry i with m_hundredths[i], filled as open, intermediate, low,
// and readPositions starts its six-byte span at the first entry.
const QStringList PositionSymbols{QStringLiteral("RQP_OPPOS"), QStringLiteral("RQP_ZWPOS"), QStringLiteral("RQP_KLPOS")};
// The six position bytes read back: open, low, intermediate (as the device lays them out from the open one).
constexpr int PositionBytes = 6;

}  // namespace

// The block is resolved and counted before the engine is made from it. m_link takes its copy in
// the initialiser list because link is moved into the engine further down and the status poll
// needs the address record too.
TRq40Manual::TRq40Manual(const TEepromSymbols& symbols, const QString& expectedIdent, TBusAddrPtr link,
                         QObject* parent)
    : QObject(parent), m_symbols(symbols), m_link(link) {
  TBlockSpec params;
  params.Name = QStringLiteral("params");
  params.First = QStringLiteral("EEAEPVANF");
  params.Crc = QStringLiteral("EEAEPVCRC");
  params.Resolve(symbols);
  m_blocks << params;
  m_images.SetBlockCount(int(m_blocks.size()));
  // The unique_ptr deletes the engine before the QObject base deletes its children, so having a
  // parent as well causes no second delete. m_images and m_blocks are declared earlier and
  // therefore outlive it.
  m_engine = std::make_unique<TEepromJobEngine>(m_images, m_blocks, this);
  m_engine->SetExpectedIdent(expectedIdent);
  m_engine->SetLink(std::move(link));
  TEepromPageSpec job;
  job.Name = QStringLiteral("job");
  job.Verify = false;
  m_job = m_engine->AddPage(job);
  TEepromPageSpec positions;
  positions.Name = QStringLiteral("positions");
  positions.Verify = false;
  m_positionsPage = m_engine->AddPage(positions);
  connect(m_engine.get(), &TEepromJobEngine::ValueAnswered, this, &TRq40Manual::onValue);
  connect(m_engine.get(), &TEepromJobEngine::ItemAnswered, this, &TRq40Manual::onItem);
  connect(m_engine.get(), &TEepromJobEngine::JobEnded, this, &TRq40Manual::onEnded);
}

// m_status is null when the poll was not started, as when offline or when a status symbol is
// missing.
TRq40Manual::~TRq40Manual() {
  if (m_status) m_status->Close();
  m_engine->Close();
}

// Covers both pages, so a transfer also waits for a running command; command() tests just its own
// page.
bool TRq40Manual::Busy() const { return CommandBusy() || m_engine->Busy(m_positionsPage); }

bool TRq40Manual::CommandBusy() const { return m_engine->Busy(m_job); }

// The analog input is sent as 'Y' too, so the address tells the two apart. A command holds at most
// one 'Y' item, which is why the first one found settles the answer.
std::optional<quint8> TRq40Manual::RunningInputs() const {
  const std::optional<int> at = m_symbols.XramAddress(QStringLiteral("EB00Varnik"));
  const TXChgBytes* buffer = m_engine->Buffer(m_job);
  if (!at || !CommandBusy() || !buffer) return std::nullopt;
  for (int i = 0; i < buffer->Count(); ++i)
    if (buffer->GetCmd(i) == 'Y') return buffer->GetAddr(i) == *at ? std::optional<quint8>(quint8(buffer->GetValue(i))) : std::nullopt;
  return std::nullopt;
}

bool TRq40Manual::Open() {
  if (!m_symbols.Loaded()) {
    // Without a symbol file the window shows the usual full travel, offline.
    m_fullTravel = Rq::DefaultStepsFor100;
    return false;
  }
  if (!TEepromJobEngine::ProtocolOpen()) return false;
  // Becomes null if this object is destroyed while a blocking read waits; the reader gets the same
  // test.
  QPointer<TRq40Manual> alive(this);
  TSyncReader reader([alive] { return !alive; });
  // Three bytes in a row: flags, then the full travel with its high byte first. Bytes 4 and 176
  // give 4 * 256 + 176 = 1200 steps.
  if (const std::optional<int> at = m_symbols.EepromAddress(QStringLiteral("EEA_CONST_ANF"))) {
    const std::optional<quint8> flags = reader.Read('R', quint16(*at));
    m_analog = flags && (*flags & Rq::AnalogFlag);
    const std::optional<quint8> high = alive ? reader.Read('R', quint16(*at + 1)) : std::nullopt;
    const std::optional<quint8> low = alive ? reader.Read('R', quint16(*at + 2)) : std::nullopt;
    if (Rq::StepsValid(high, low)) m_fullTravel = *high * 256 + *low;
  }
  if (!alive) return false;
  if (const std::optional<int> at = m_symbols.XramAddress(QStringLiteral("HAND_AUTO")))
    if (const std::optional<quint8> state = reader.Read('X', quint16(*at))) m_manual = *state;
  if (!alive) return false;
  // The low byte is not asked for when the high byte stays unanswered, so half a position is never
  // stored.
  if (const std::optional<int> at = m_symbols.RamAddress(QStringLiteral("XIST"))) {
    const std::optional<quint8> high = reader.Read('D', quint16(*at));
    const std::optional<quint8> low = high && alive ? reader.Read('D', quint16(*at + 1)) : std::nullopt;
    if (high && low) m_position = *high * 256 + *low;
  }
  if (!alive) return false;
  startStatusPoll();
  // The result is not passed on: true from Open means the device was asked, not that the stored
  // positions are on their way.
  readPositions();
  return true;
}

// Needs both status addresses; the test of m_status makes a second call do nothing.
void TRq40Manual::startStatusPoll() {
  const std::optional<int> status = m_symbols.XramAddress(QStringLiteral("InfoXIst"));
  const std::optional<int> io = m_symbols.XramAddress(QStringLiteral("InfoIO"));
  if (!status || !io || m_status) return;
  // The window shows the status as long as it is open; silence blanks nothing.
  m_status = new TProcessPoller([] { return true; }, this);
  m_status->SetPeriod(StatusPeriodMs);
  m_status->SetFailureDelay(StatusPeriodMs);
  // The order of these two items fixes the indexes 0 and 1 that statusAnswered reads.
  m_status->Buffer().Add('X', quint16(*status), 0, m_link);
  m_status->Buffer().Add('X', quint16(*io), 0, m_link);
  connect(m_status, &TProcessPoller::Refreshed, this, &TRq40Manual::statusAnswered);
  m_status->Show();
}

// A negative value stands for an item without an answer, and then no signal goes out. Status 130
// with io 2 is told as manual, DI1 off, DI2 on.
void TRq40Manual::statusAnswered() {
  const TXChgBytes& b = m_status->Buffer();
  const int status = b.GetValue(0), io = b.GetValue(1);
  if (status < 0 || io < 0) return;
  emit StatusRead(status >= ManualStatus, io & 1, io & 2);
}

// The position symbols are RAM addresses, while the engine reads EEPROM; the distance between the
// two block starts converts them. With APPL_ANF 0x40, EEAEPVANF 0x10 and a symbol at 0x48 the
// result is 0x48 - 0x30 = 0x18. One missing symbol gives nullopt for the whole list.
std::optional<QList<int>> TRq40Manual::positionAddresses() const {
  const std::optional<int> appl = m_symbols.RamAddress(QStringLiteral("APPL_ANF"));
  const std::optional<int> first = m_symbols.EepromAddress(QStringLiteral("EEAEPVANF"));
  if (!appl || !first) return std::nullopt;
  QList<int> out;
  for (const QString& name : PositionSymbols) {
    const std::optional<int> ram = m_symbols.RamAddress(name);
    if (!ram) return std::nullopt;
    out << *ram - (*appl - *first);
  }
  return out;
}

// The step is set before the request because onItem posts bytes in step 3 alone; a refused request
// puts it back to 0.
bool TRq40Manual::readPositions() {
  const std::optional<QList<int>> positions = positionAddresses();
  if (!positions) return false;
  m_transfer = 3;
  if (m_engine->ReadSpan(m_positionsPage, positions->first(), positions->first() + PositionBytes - 1)) return true;
  m_transfer = 0;
  return false;
}

// A code goes out together with its check byte. An empty list means the symbols lack the
// addresses, which the callers take as a refusal.
QList<TComposedItem> TRq40Manual::functionCode(quint8 code) const {
  const std::optional<TFunctionAddresses> at = FunctionCodeAddresses(m_symbols);
  if (!at) return {};
  return {{'S', quint16(at->Code), code, true}, {'S', quint16(at->Check), FunctionCodeCheckByte(code), true}};
}

// The common gate of the operating commands: one at a time, and an empty list is never sent.
// Function codes ask for the identity items, plain value writes do not.
bool TRq40Manual::command(QList<TComposedItem> items, bool identity) {
  if (items.isEmpty() || CommandBusy()) return false;
  return m_engine->Clear(m_job, identity ? TIdentityItems::Partial : TIdentityItems::None, items);
}

// The two 'D' items read the position back, high byte before low, as onValue expects. Without XIST
// nothing is sent, although the function code alone could be.
bool TRq40Manual::Activate(bool positions) {
  QList<TComposedItem> items =
      functionCode(quint8(positions ? TFunctionCode::ManualPositions : TFunctionCode::ManualInputs));
  const std::optional<int> xist = m_symbols.RamAddress(QStringLiteral("XIST"));
  if (items.isEmpty() || !xist) return false;
  items << TComposedItem{'D', quint16(*xist), 0, true} << TComposedItem{'D', quint16(*xist + 1), 0, true};
  return command(items, true);
}

bool TRq40Manual::Deactivate() {
  QList<TComposedItem> items = functionCode(quint8(TFunctionCode::LeaveManual));
  const std::optional<int> xist = m_symbols.RamAddress(QStringLiteral("XIST"));
  if (items.isEmpty() || !xist) return false;
  items << TComposedItem{'D', quint16(*xist), 0, true} << TComposedItem{'D', quint16(*xist + 1), 0, true};
  return command(items, true);
}

// The set point is clamped to the travel, and 1200 steps (0x04B0) go out as 0xB0, then 0x84. A
// travel read from the device is at most 5000 (0x1388), so bit 7 of the high byte is free for the
// flag.
bool TRq40Manual::Drive(int steps) {
  const std::optional<int> xext = m_symbols.RamAddress(QStringLiteral("XEXT"));
  if (!xext || !m_fullTravel) return false;
  const Rq::TDriveBytes b = Rq::DriveBytes(qBound(0, steps, *m_fullTravel));
  return command({{'S', quint16(*xext + 1), b.Low, true}, {'S', quint16(*xext), b.FlaggedHigh, true}}, false);
}

bool TRq40Manual::SimulateInputs(bool di1, bool di2) {
  const std::optional<int> at = m_symbols.XramAddress(QStringLiteral("EB00Varnik"));
  if (!at) return false;
  return command({{'Y', quint16(*at), quint8((di1 ? 1 : 0) | (di2 ? 2 : 0)), true}}, false);
}

// A value outside 0 to 20.0 mA is refused, not clamped as in Drive; 12.5 mA is sent as 125.
bool TRq40Manual::SetAnalogInput(int tenths) {
  const std::optional<int> at = m_symbols.XramAddress(QStringLiteral("AnaVarnik"));
  if (!at || tenths < 0 || tenths > 200) return false;
  return command({{'Y', quint16(*at), quint8(tenths), true}}, false);
}

// Starts step 1 of the chain; true means that this first job was accepted. The rest runs from
// onEnded.
bool TRq40Manual::TransferPositions(const QString& open, const QString& intermediate, const QString& low) {
  // A click while the positions are read or written is ignored.
  if (Busy() || !Rq::PositionsValid(open, intermediate, low)) return false;
  const std::optional<int> first = m_symbols.EepromAddress(QStringLiteral("EEAEPVANF"));
  const std::optional<int> last = m_symbols.EepromAddress(QStringLiteral("EEAEPVCRC"));
  QList<TComposedItem> items = functionCode(quint8(TFunctionCode::StopMotor));
  if (!first || !last || items.isEmpty() || !m_blocks.first().IsResolved()) return false;
  // Kept in a member because they are written after the block has been read, long after this call
  // returned.
  m_hundredths.clear();
  for (const QString& t : {open, intermediate, low}) m_hundredths << Rq::PositionHundredths(t).value_or(0);
  // The whole block is read, checksum included, because the new checksum also covers the bytes a
  // transfer leaves alone.
  for (int a = *first; a <= *last; ++a) items << TComposedItem{'R', quint16(a), 0, true};
  m_transfer = 1;
  if (m_engine->Clear(m_positionsPage, TIdentityItems::Partial, items)) return true;
  m_transfer = 0;
  return false;
}

// The high byte waits in m_positionHigh until the low byte arrives, so the signal carries a
// complete position: 2 and then 88 give 600.
void TRq40Manual::onValue(int page, char cmd, int address, quint8 value) {
  const std::optional<int> xist = m_symbols.RamAddress(QStringLiteral("XIST"));
  if (page != m_job || cmd != 'D' || !xist) return;
  if (address == *xist) m_positionHigh = value;
  if (address != *xist + 1) return;
  m_position = m_positionHigh * 256 + value;
  emit PositionRead(*m_position);
}

// The block read in step 1 also answers with 'R' items; the test for step 3 keeps those from being
// posted.
void TRq40Manual::onItem(int page, char cmd, int address) {
  if (page != m_positionsPage || cmd != 'R' || m_transfer != 3) return;
  const std::optional<quint8> value = m_images.DeviceImage.At(address);
  // Nothing goes anywhere while the RQ 40 window is closed.
  if (value && RQ40WindowHandle) PostMessage(RQ40WindowHandle, WM_RQ40_POSITION_BYTE, address, *value);
}

// Moves the transfer on: after step 1 the write, after step 2 the read back, after step 3 the
// result. JobEnded is held back between the steps, so a listener hears of the transfer once, at
// its end or failure.
void TRq40Manual::onEnded(int page, TEepromJob, bool ok) {
  if (page == m_job) {
    emit JobEnded(ok);
    return;
  }
  if (page != m_positionsPage) return;
  const int step = m_transfer;
  // Cleared before anything else, so an early return leaves no step behind; a following job sets
  // it anew.
  m_transfer = 0;
  const std::optional<QList<int>> positions = positionAddresses();
  if (ok && step == 3 && positions) {
    QList<quint8> bytes;
    for (int a = positions->first(); a < positions->first() + PositionBytes; ++a)
      bytes << m_images.DeviceImage.At(a).value_or(0);
    const Rq::TPositionTexts t = Rq::PositionsOfBytes(bytes);
    emit PositionsRead(t.Open, t.Intermediate, t.Low);
  }
  if (!ok || step == 3 || step == 0) {
    emit JobEnded(ok);
    return;
  }
  const std::optional<int> appl = m_symbols.RamAddress(QStringLiteral("APPL_ANF"));
  const std::optional<int> first = m_symbols.EepromAddress(QStringLiteral("EEAEPVANF"));
  const std::optional<int> crc = m_symbols.EepromAddress(QStringLiteral("EEAEPVCRC"));
  if (!appl || !first || !crc || !positions) {
    emit JobEnded(false);
    return;
  }
  // The reverse of the conversion in positionAddresses: an EEPROM address plus base is its place
  // in the RAM copy.
  const int base = *appl - *first;
  if (step == 1) {
    // The block as the device holds it, the three positions in it, sealed; into the RAM copy, then code 1.
    TEepromImage& edit = m_images.EditImage;
    QList<TComposedItem> items;
    for (int i = 0; i < positions->size(); ++i) {
      const int at = positions->at(i);
      // Two bytes, high first: 5000 becomes 0x13 and 0x88.
      const int v = qBound(0, m_hundredths.value(i), 0xFFFF);
      edit.Set(at, quint8(v >> 8));
      edit.Set(at + 1, quint8(v & 0xFF));
      items << TComposedItem{'S', quint16(at + base), quint8(v >> 8), true}
            << TComposedItem{'S', quint16(at + base + 1), quint8(v & 0xFF), true};
    }
    // Has to come after the positions are set and before the checksum is read from the image, or
    // the old checksum would be sent.
    m_blocks.first().Seal(edit);
    items << TComposedItem{'S', quint16(*crc + base), edit.At(*crc).value_or(0), true};
    // Last in the list, so the RAM copy and its checksum are complete when the device gets the
    // code.
    items << functionCode(quint8(TFunctionCode::TakeOver));
    m_transfer = 2;
    if (!m_engine->Clear(m_positionsPage, TIdentityItems::Partial, items)) {
      m_transfer = 0;
      emit JobEnded(false);
    }
    return;
  }
  // step 2: the positions read back and handed to the RQ 40 window.
  if (!readPositions()) emit JobEnded(false);
}

}  // namespace Rq40
