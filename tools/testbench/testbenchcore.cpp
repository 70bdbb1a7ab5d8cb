/*
 * Reads, edits and writes a block of EEPROM test data, clears statistics and reads test-data rows,
 * over ChipCom telegrams or by symbol address. The constructor loads a description, picks the path
 * and turns symbol names into addresses. Requests go through send to the job engine; onValue
 * collects the answers and onEnded closes the request and gives the buttons back. ChipCom rows
 * instead alternate between sendCCom and onCCom until the table is done. Write needs a complete
 * Read before it and starts another one after it. Block and extra page each have a stage that
 * admits one request at a time.
 */
#include "tools/testbench/testbenchcore.h"

#include <QDir>

#include "bus/busprot.h"
#include "bus/ccomjob.h"
#include "bus/chipcomservices.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/safename.h"
#include "core/ticks.h"
#include "core/workdir.h"
#include "core/xchgbyte.h"
#include "shell/anycasefile.h"
#include "tools/common/toolcore.h"

using namespace Qt::StringLiterals;

namespace {

// The block's field symbols, its first and its checksum byte.
const QString Baustand = u"EEA_BAUSTAND"_s;
const QString Kunde = u"EEA_KUNDE"_s;
const QString IdNr = u"EEA_IDNR"_s;
const QString ParaNr = u"EEA_PARANR"_s;
const QString Variante = u"EEA_VARIANTE"_s;
const QString Serial = u"EEA_SERIAL_NO"_s;
const QString PruefCrc = u"EEA_PRUEF_CRC"_s;

// The info numbers a read telegram asks for.
constexpr int CComIdsPerRead = 2;

// A description made while no device is current takes these bus addresses.
constexpr quint8 BenchDefaultMasterAdr = 3;
constexpr quint8 BenchDefaultSlaveAdr = 8;


}  // namespace

// The protocol decides first: under CCOM neither ident nor form matters. Otherwise an ident
// holding both "001" and "KS", in any order, or the form frmOvrex selects the symbol path, and all
// else is Radi2.
TTestBenchPath TTestBenchCore::PathFor(const QString& protocolName, const QString& firmwareIdent,
                                       const QString& entryForm) {
  if (protocolName.toUpper() == u"CCOM"_s) return TTestBenchPath::CCom;
  if ((firmwareIdent.contains(u"001"_s) && firmwareIdent.contains(u"KS"_s)) || entryForm == u"frmOvrex"_s)
    return TTestBenchPath::SymbolAddressed;
  return TTestBenchPath::Radi2;
}

TTestBenchCore::TTestBenchCore(TToolCore& tool, const QString& protocolName, const QString& entryIdent,
                               const QString& entryForm, QObject* parent)
    : QObject(parent), m_tool(tool), m_entryIdent(entryIdent) {
  // Two engine pages keep the block's jobs apart from clearing and resetting, so onEnded can tell
  // by the page number which stage to end.
  TEepromPageSpec spec;
  spec.Name = u"Pruefstand"_s;
  spec.Verify = false;
  spec.DelayMs = 0;
  m_blockPage = m_tool.Engine.AddPage(spec);
  spec.Name = u"PruefstandReset"_s;
  m_extraPage = m_tool.Engine.AddPage(spec);
  connect(&m_tool.Engine, &TEepromJobEngine::ValueAnswered, this, &TTestBenchCore::onValue);
  connect(&m_tool.Engine, &TEepromJobEngine::JobEnded, this, &TTestBenchCore::onEnded);

  // The order matters: the firmware ident comes from the device adopted here, and the variant
  // below depends on the addresses taken from its symbols.
  m_described = loadDescription(entryIdent);
  const QString firmware = m_tool.Device() ? m_tool.Device()->Ident : QString();
  m_path = PathFor(protocolName, firmware, entryForm);
  takeAddresses();
  // Without the customer symbol the block is taken to hold ident and parameter numbers. An
  // unloaded description leaves the map empty and also ends up here.
  m_identVariant = !m_a.contains(Kunde);
  clearFields();  // the ident variant's label reads "IdentNr 846" before any read
  if (m_path == TTestBenchPath::CCom) {
    m_ccom = std::make_unique<TCComJob>(this);
    connect(m_ccom.get(), &TCComJob::Finished, this, &TTestBenchCore::onCCom);
  }
}

TTestBenchCore::~TTestBenchCore() { Close(); }

// The flag is set before the aborts, so signals they may raise are ignored by onValue, onEnded and
// onCCom. A second call, as from the destructor, does nothing.
void TTestBenchCore::Close() {
  if (m_closed) return;
  m_closed = true;
  m_tool.Engine.Abort(m_blockPage);
  m_tool.Engine.Abort(m_extraPage);
  if (m_ccom) m_ccom->Cancel();
}

bool TTestBenchCore::loadDescription(const QString& entryIdent) {
  // A current device wins over files named after the table entry, and it keeps its own bus
  // addresses.
  if (CurrentBusDevice) {
    m_tool.Adopt(CurrentBusDevice);
    m_descriptionFiles = CurrentBusDevice->SymbolPath;
    return m_tool.Symbols.Loaded();
  }
  const QString safe = SafeFileNamePart(entryIdent);
  if (safe.isEmpty()) {
    m_descriptionFiles = TestBenchText("NoEntryIdent", "Eintrag 1 der Gerätetabelle ohne Ident");
    return false;
  }
  const QString slw = QDir(WorkDir).filePath(safe + u".slw"_s);
  m_descriptionFiles = safe + u".syc, "_s + QDir::toNativeSeparators(slw);
  // The .syc file is looked for in any letter case and preferred; the .slw path is the fallback.
  // Both names were stored above so that refuseMissing can tell what was looked for.
  QString path = FindFileAnyCase(WorkDir, safe + u".syc"_s);
  if (path.isEmpty()) path = slw;
  std::shared_ptr<TBusDevice> device = TBusDevice::Create(u"Default"_s, path);
  if (!device || !device->Found) return false;
  device->BusAddr->Bytes[1] = BenchDefaultMasterAdr;
  device->BusAddr->Bytes[2] = BenchDefaultSlaveAdr;
  m_tool.Adopt(device);
  return m_tool.Symbols.Loaded();
}

std::optional<int> TTestBenchCore::ee(const QString& name) const { return m_tool.Symbols.EepromAddress(name); }
std::optional<int> TTestBenchCore::ram(const QString& name) const { return m_tool.Symbols.RamAddress(name); }

// Rebuilds the map from scratch, because the firmware check may change the shift. A symbol the
// description lacks is left out, never entered as 0; refuseMissing relies on that.
void TTestBenchCore::takeAddresses() {
  m_a.clear();
  if (!m_described) return;
  QStringList eeprom{Baustand, Kunde, IdNr, ParaNr, Variante, Serial, PruefCrc};
  eeprom << ClearStatisticsSymbols() << ResetSymbols(TResetOption::FaultHistory) << ResetSymbols(TResetOption::KlsId)
         << SymbolPathSymbols();
  const int shift = m_fw03 ? Vtk370Fw03Shift : 0;
  const QStringList block{Baustand, Kunde, IdNr, ParaNr, Variante, Serial, PruefCrc};
  for (const QString& name : std::as_const(eeprom)) {
    const std::optional<int> v = ee(name);
    if (!v) continue;
    // Only the block moves on a VTK 370 firmware 03.
    const int addr = block.contains(name) ? *v - shift : *v;
    // A block address smaller than the shift would become negative; it is dropped and later told
    // as a missing symbol.
    if (addr >= 0) m_a.insert(name, addr);
  }
  // RAM symbols share the map with the EEPROM ones but are never shifted.
  for (const QString& name : ResetSymbols(TResetOption::KessBits))
    if (const std::optional<int> v = ram(name)) m_a.insert(name, *v);
}

// -1 stands for a missing symbol; Read gets here only after refuseMissing has found both ends.
int TTestBenchCore::BlockFirst() const { return m_a.value(Baustand, -1); }
int TTestBenchCore::BlockLast() const { return m_a.value(PruefCrc, -1); }

// Has to run before a request uses block addresses, since it may move them. Read and Write ignore
// the result.
bool TTestBenchCore::checkFw03() {
  const bool fw03 = IsVtk370Fw03(m_tool.Symbols.IndexValue(u"FW_1FIRMW_H"_s),
                                 m_tool.Symbols.IndexValue(u"FW_2FIRMW_L"_s));
  m_fw03 = fw03;
  takeAddresses();
  emit Changed();
  // Said before every read and write; the job goes on with the addresses as they stand.
  if (!fw03) ShowMessage(TestBenchText("NoVtk370", "Keine VTK370 verbunden!"));
  return fw03;
}

// True means the user has been told and the caller must stop; false means every name has an
// address.
bool TTestBenchCore::refuseMissing(const QStringList& names) {
  // Without a description every address would be 0: nothing is sent, and the files looked for are named.
  if (!m_described) {
    ShowMessage(TestBenchText("NoDescription", "Keine Gerätebeschreibung geladen:") + u' ' + m_descriptionFiles);
    return true;
  }
  QStringList missing = MissingSymbols(names, m_a);
  if (missing.isEmpty()) return false;
  ShowMessage(TestBenchText("MissingSymbols", "Symbole fehlen in der Gerätebeschreibung:") + u' ' + missing.join(u", "_s));
  return true;
}

// The ident label outlives a clear, so it does not jump back while a new read runs; only the first
// call derives it, from a parameter word of 0.
void TTestBenchCore::clearFields() {
  const QString label = m_fields.IdentLabel;
  m_fields = TTestBenchFields();
  m_fields.IdentLabel = label.isEmpty() ? ParaWordView(0, m_entryIdent).IdentLabel : label;
}

// A field is decoded when the answer for its last byte arrives, which works because Read asks in
// ascending order. With Serial at 100, the answers for 100 and 101 change nothing and 102 shows
// the number. The answer must already be in the device image.
void TTestBenchCore::decode(int address) {
  const TEepromImage& image = m_tool.Images.DeviceImage;
  auto byte = [&](const QString& name, int plus = 0) { return image.At(m_a.value(name) + plus).value_or(0); };
  auto lastOf = [&](const QString& name, int plus) { return m_a.contains(name) && address == m_a.value(name) + plus; };
  if (lastOf(Baustand, 1)) m_fields.BuildLevel = BuildLevelText(byte(Baustand), byte(Baustand, 1));
  if (lastOf(Variante, 1)) m_fields.Variant = VariantText(byte(Variante), byte(Variante, 1));
  if (lastOf(Serial, 2))
    m_fields.Serial = QString::number(SerialValue(byte(Serial), byte(Serial, 1), byte(Serial, 2)));
  if (lastOf(PruefCrc, 0)) m_fields.Crc = QString::number(byte(PruefCrc));
  if (m_identVariant) {
    // Low byte first: 0x34 followed by 0x12 gives 52 + 256 * 18 = 4660.
    if (lastOf(IdNr, 1)) m_fields.IdNr = QString::number(byte(IdNr) + 256 * byte(IdNr, 1));
    if (lastOf(ParaNr, 1)) {
      const TParaWordView v = ParaWordView(quint16(byte(ParaNr) + 256 * byte(ParaNr, 1)), m_entryIdent);
      m_fields.ParaNr = QString::number(v.Shown);
      m_fields.Msb = v.Msb;
      m_fields.IdentLabel = v.IdentLabel;
    }
  } else if (lastOf(Kunde, 0)) {
    const int index = byte(Kunde);
    // A number beyond the customer list selects nothing; Write then leaves that byte as it was
    // read.
    m_fields.Customer = index < TestBenchCustomers().size() ? index : -1;
  }
}

bool TTestBenchCore::send(int page, const QList<TComposedItem>& items, TStage stage) {
  if (m_closed) return false;
  // The stage is set before the engine gets the items, so a signal raised during the call finds
  // it; a refused job takes it back to Idle, or the page would stay blocked.
  if (TToolCore::RefuseOffline()) return false;
  (page == m_blockPage ? m_stage : m_extraStage) = stage;
  if (m_tool.Engine.Items(page, items)) return true;
  (page == m_blockPage ? m_stage : m_extraStage) = TStage::Idle;
  return false;
}

bool TTestBenchCore::Read() {
  if (m_closed || m_path != TTestBenchPath::Radi2 || m_stage != TStage::Idle) return false;
  clearFields();
  checkFw03();
  QStringList needed{Baustand, Variante, Serial, PruefCrc};
  needed << (m_identVariant ? QStringList{IdNr, ParaNr} : QStringList{Kunde});
  if (refuseMissing(needed)) return false;
  // Every needed field must lie between the first and the checksum byte, and the block must fit
  // the image; otherwise a field would never be answered or a write would miss it.
  const int first = BlockFirst(), last = BlockLast();
  for (const QString& name : std::as_const(needed))
    if (m_a.value(name) < first || m_a.value(name) > last || last >= TEepromImage::Size) {
      ShowMessage(TestBenchText("BlockOutside", "Feld außerhalb des Prüfblocks:") + u' ' + name);
      return false;
    }
  QList<TComposedItem> items;
  // The bytes between the fields are read too, because Write sends the whole block back: from 100
  // to 119 that makes 20 items.
  for (int addr = first; addr <= last; ++addr) items << TComposedItem{xcReadEeprom, quint16(addr), 0};
  m_answered.clear();
  // From here until the read has fully succeeded, Write refuses, since the image may mix old and
  // new bytes.
  m_blockRead = false;
  if (!send(m_blockPage, items, TStage::Read)) {
    emit Changed();
    return false;
  }
  m_writeEnabled = m_clearEnabled = false;
  emit Changed();
  return true;
}

bool TTestBenchCore::Write(const TTestBenchInput& input) {
  if (m_closed || m_path != TTestBenchPath::Radi2 || m_stage != TStage::Idle) return false;
  checkFw03();
  // The bytes between the fields come from this window's read of this block.
  if (!m_blockRead) {
    ShowMessage(TestBenchText("ReadFirst", "Bitte zuerst auslesen!"));
    return false;
  }
  auto refuse = [](const QString& text) {
    ShowWarning(text + LangText(u"IDS_7"_s, u" Value out of limits!"_s));
    return false;
  };
  // All inputs are packed before the edit image is touched, so a refusal sends nothing and leaves
  // both image and fields unchanged.
  const auto build = PackBuildLevel(input.BuildLevel);
  if (!build) return refuse(input.BuildLevel);
  const auto variant = PackVariant(input.Variant);
  if (!variant) return refuse(input.Variant);
  const auto serial = PackSerial(input.Serial);
  if (!serial) return refuse(input.Serial);
  std::optional<quint16> idNr, paraNr;
  if (m_identVariant) {
    idNr = PackIdentNumber(input.IdNr);
    if (!idNr) return refuse(input.IdNr);
    paraNr = PackParameterSetWord(input.ParaNr, input.Msb);
    if (!paraNr) return refuse(input.ParaNr);
  } else if (input.Customer >= TestBenchCustomers().size()) {
    return refuse(QString::number(input.Customer));
  }

  const int first = BlockFirst(), last = BlockLast();
  TEepromImage& edit = m_tool.Images.EditImage;
  // Starts from the bytes read, so those that belong to no field go back unchanged.
  for (int addr = first; addr <= last; ++addr) edit.Set(addr, m_tool.Images.DeviceImage.At(addr).value_or(0));
  auto put = [&](const QString& name, int plus, quint8 v) { edit.Set(m_a.value(name) + plus, v); };
  put(Baustand, 0, (*build)[0]);
  put(Baustand, 1, (*build)[1]);
  put(Variante, 0, (*variant)[0]);
  put(Variante, 1, (*variant)[1]);
  for (int i = 0; i < 3; ++i) put(Serial, i, (*serial)[size_t(i)]);
  if (m_identVariant) {
    // Low byte first, as decode reads it: 0x1234 is stored as 0x34, then 0x12.
    put(IdNr, 0, quint8(*idNr & 0xFF));
    put(IdNr, 1, quint8(*idNr >> 8));
    put(ParaNr, 0, quint8(*paraNr & 0xFF));
    put(ParaNr, 1, quint8(*paraNr >> 8));
  } else if (input.Customer >= 0) {
    put(Kunde, 0, quint8(input.Customer));
  }
  // Computed after the last field is in place and put into the block's last byte; a field set
  // later would no longer match it.
  edit.Set(last, quint8(BlockChecksum(edit.Data(), TEepromImage::Size, first, last, false)));
  QList<TComposedItem> items;
  for (int addr = first; addr <= last; ++addr)
    items << TComposedItem{xcWriteEeprom, quint16(addr), edit.At(addr).value_or(0)};
  if (!send(m_blockPage, items, TStage::Write)) return false;
  // Cleared only once the write is under way, so a refused one keeps the typed text. The read that
  // follows a successful write fills the fields again.
  clearFields();
  m_readEnabled = m_clearEnabled = false;
  emit Changed();
  return true;
}

// Emits no Changed: the values come from the controls, and a refresh would rewrite them during
// typing. The checksum and the ident label are not the user's and stay.
void TTestBenchCore::Edit(const TTestBenchInput& input) {
  m_fields.BuildLevel = input.BuildLevel;
  m_fields.Variant = input.Variant;
  m_fields.Serial = input.Serial;
  m_fields.IdNr = input.IdNr;
  m_fields.ParaNr = input.ParaNr;
  m_fields.Customer = input.Customer;
  m_fields.Msb = input.Msb;
}

bool TTestBenchCore::ClearStatistics() {
  if (m_closed || m_path != TTestBenchPath::Radi2 || m_extraStage != TStage::Idle) return false;
  if (refuseMissing(ClearStatisticsSymbols())) return false;
  const QList<TComposedItem> items = ClearStatisticsItems(m_a);
  if (items.isEmpty()) {
    ShowMessage(TestBenchText("MissingSymbols", "Symbole fehlen in der Gerätebeschreibung:") + u' ' +
                ClearStatisticsSymbols().join(u", "_s));
    return false;
  }
  if (!send(m_extraPage, items, TStage::Clear)) return false;
  m_readEnabled = m_writeEnabled = false;
  emit Changed();
  return true;
}

// Symbols and items of all options are settled before the first byte goes out, so a missing symbol
// in the last option does not leave the earlier ones half done.
bool TTestBenchCore::Reset(const QList<TResetOption>& options) {
  if (m_closed || m_path != TTestBenchPath::Radi2 || m_extraStage != TStage::Idle) return false;
  QStringList needed;
  for (TResetOption o : options) needed << ResetSymbols(o);
  if (refuseMissing(needed)) return false;
  QList<TComposedItem> items;
  for (TResetOption o : options) {
    const QList<TComposedItem> more = ResetItems(o, m_a);
    // The Kess bits are handled by direct exchanges below, so an empty list is expected for them;
    // for the other options it means nothing could be sent.
    if (o != TResetOption::KessBits && more.isEmpty()) {
      // The range is no symbol name, so refuseMissing reports it along with the option's symbols,
      // and the message shows which addresses are accepted.
      refuseMissing(ResetSymbols(o) << u"(0..16383)"_s);
      return false;
    }
    items << more;
  }
  if (options.contains(TResetOption::KessBits)) {
    if (TToolCore::RefuseOffline()) return false;
    // Goes past the job engine and blocks until answered. m_closed is asked again after each
    // exchange and after the wait, so a window closed meanwhile sends nothing more.
    const auto set = m_tool.Reader.Exchange(xcWriteRam, quint16(m_a.value(u"K_zust_bits"_s)), 0x10);
    if (m_closed) return false;
    std::optional<quint8> bits;
    if (set) {
      DelayMs(quint32(KessWaitMs));
      if (m_closed) return false;
      bits = m_tool.Reader.Read(xcReadRam, quint16(m_a.value(u"KESS_BITS"_s)));
      if (m_closed) return false;
    }
    // No answer counts as a failure, like a value other than 0. It is told, but the EEPROM items
    // of the other options still go out.
    if (!bits || *bits != 0) ShowMessage(TestBenchText("KessFailed", "Reset Kess-Bits ist fehlgeschlagen!"));
  }
  // With only the Kess bits chosen, or no option at all, there is no job: the buttons stay as they
  // are and Finished is not emitted.
  if (items.isEmpty()) return true;
  if (!send(m_extraPage, items, TStage::Clear)) return false;
  m_readEnabled = m_writeEnabled = false;
  emit Changed();
  return true;
}

// Asks for the next rows, at most two per telegram, starting at m_next: five rows take requests of
// 2, 2 and 1. m_next itself moves on only when onCCom stores values. False means nothing is under
// way, so the caller has to reset the stage.
bool TTestBenchCore::sendCCom(int delayMs) {
  const QList<TCComRow>& rows = TestBenchCComRows();
  std::array<quint16, CComIdsPerRead> ids{};
  int n = 0;
  for (; n < CComIdsPerRead && m_next + n < rows.size(); ++n) ids[size_t(n)] = rows[m_next + n].Number;
  if (n == 0) return false;
  const TCComStart started = m_ccom->Start(CComRead(std::span<const quint16>(ids.data(), size_t(n))), 9, delayMs);
  if (started == TCComStart::Queued) return true;
  if (started == TCComStart::NoProtocol) TToolCore::RefuseOffline();
  return false;
}

bool TTestBenchCore::ReadRows() {
  if (m_closed || m_stage != TStage::Idle || m_path == TTestBenchPath::Radi2) return false;
  // Blanks all rows first, so values of an earlier read are not taken for new ones if this read
  // fails.
  for (const QString& name : TestBenchRowNames()) m_rows.insert(name, u" "_s);
  emit Changed();
  if (m_path == TTestBenchPath::CCom) {
    if (TToolCore::RefuseOffline()) return false;
    m_values.clear();
    m_next = 0;
    // Set before sending, as onCCom ignores answers in any other stage.
    m_stage = TStage::Rows;
    if (sendCCom(CComFirstDelayMs)) return true;
    m_stage = TStage::Idle;
    return false;
  }
  if (refuseMissing(SymbolPathSymbols())) return false;
  const auto span = SymbolPathSpan(m_a);
  if (!span) {
    ShowMessage(TestBenchText("BlockOutside", "Feld außerhalb des Prüfblocks:") + u' ' + SymbolPathSymbols().join(u", "_s));
    return false;
  }
  QList<TComposedItem> items;
  for (int addr = span->first; addr <= span->second; ++addr) items << TComposedItem{xcReadEeprom, quint16(addr), 0};
  m_answered.clear();
  return send(m_blockPage, items, TStage::Rows);
}

void TTestBenchCore::onCCom(TCComOutcome outcome, const QByteArray& request, const QByteArray& reply) {
  if (m_closed || m_stage != TStage::Rows) return;
  // The low four bits of the request's second byte say how many numbers it asked for, which limits
  // the values taken from the reply.
  const int asked = request.size() > 1 ? quint8(request[1]) & 0x0F : 0;
  // A refusal (a reply shorter than one value) ends the read without a word.
  if (outcome != TCComOutcome::Reply || reply.size() < 4 || asked == 0) {
    m_stage = TStage::Idle;
    if (outcome != TCComOutcome::Reply && outcome != TCComOutcome::Refused)
      ShowMessage(LangText(u"strcErrorDuringTranslation"_s, u"Error during data transfer!"_s));
    emit Changed();
    emit Finished(false);
    return;
  }
  const QList<TCComRow>& rows = TestBenchCComRows();
  // Values start at byte 1, high byte first: 0x12, 0x34 gives 0x1234. A four-byte reply to two
  // numbers yields one value, as the second would need byte 4; m_next then stands on the
  // unanswered row, which the next telegram asks for again.
  for (int k = 0; k < asked && 2 + 2 * k < reply.size() && m_next < rows.size(); ++k, ++m_next)
    m_values.insert(rows[m_next].Number, quint16(quint8(reply[1 + 2 * k]) << 8 | quint8(reply[2 + 2 * k])));
  const bool complete = m_next >= rows.size();
  // The texts are made anew from all values so far, not just from the last reply.
  const QHash<QString, QString> texts = CComRowTexts(rows, m_values, complete);
  for (auto it = texts.cbegin(); it != texts.cend(); ++it) m_rows.insert(it.key(), it.value());
  if (!complete) {
    emit Changed();
    if (!sendCCom(CComNextDelayMs)) {
      m_stage = TStage::Idle;
      emit Changed();
      emit Finished(false);
    }
    return;
  }
  m_stage = TStage::Idle;
  emit Changed();
  // Checked only after the rows are shown: with a wrong checksum they stay visible, but Finished
  // reports false.
  const bool right = CComTestBenchChecksumRight(m_values);
  if (!right) ShowMessage(u"CRC-Error!"_s);
  emit Finished(right);
}

// Takes only read answers of the block page. Block fields are decoded as bytes come in; for the
// symbol rows the image is just filled, and onEnded builds the texts.
void TTestBenchCore::onValue(int page, char cmd, int address, quint8 value) {
  if (m_closed || cmd != xcReadEeprom) return;
  if (page == m_blockPage && (m_stage == TStage::Read || m_stage == TStage::Rows)) {
    m_tool.Images.ApplyAnswer(cmd, address, value);
    m_answered << address;
    if (m_stage == TStage::Read) {
      decode(address);
      emit Changed();
    }
  }
}

void TTestBenchCore::onEnded(int page, TEepromJob job, bool ok) {
  if (m_closed || job != TEepromJob::Items) return;
  if (page == m_extraPage) {
    if (m_extraStage == TStage::Idle) return;
    m_extraStage = TStage::Idle;
  } else if (page == m_blockPage) {
    if (m_stage == TStage::Idle) return;
    const TStage stage = m_stage;
    // Must be Idle before anything below runs, because the Read after a write refuses otherwise.
    m_stage = TStage::Idle;
    if (stage == TStage::Read && ok) {
      // A block counts as read only if the number of answers equals its length: 100 to 119 needs
      // 20. Write depends on this flag.
      m_blockRead = m_answered.size() == BlockLast() - BlockFirst() + 1;
      if (m_blockRead)
        BlockChecksum(m_tool.Images.DeviceImage.Data(), TEepromImage::Size, BlockFirst(), BlockLast(), true);
    } else if (stage == TStage::Rows && ok) {
      m_rows = SymbolPathRows(m_a, m_tool.Images.DeviceImage);
    } else if (stage == TStage::Write && ok) {
      // The device's block as it now stands, and its checksum checked.
      m_blockRead = false;
      // All three are given back before Read, which takes away write and clear again for its own
      // run; if it cannot start, they stay enabled.
      m_readEnabled = m_writeEnabled = m_clearEnabled = true;
      if (Read()) return;  // its end reports
      emit Changed();
      emit Finished(false);
      return;
    }
    // After a failed write the device may hold part of the new block, so the next write needs a
    // fresh read.
    if (stage == TStage::Write) m_blockRead = false;
  } else {
    return;
  }
  // Whatever the request disabled is given back, after a failure too.
  m_readEnabled = m_writeEnabled = m_clearEnabled = true;
  emit Changed();
  emit Finished(ok);
}
