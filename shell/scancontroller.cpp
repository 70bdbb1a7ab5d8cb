#include "shell/scancontroller.h"

#include <QFile>
#include <QPointer>
#include <QTextStream>

#include "bus/busprot.h"
#include "bus/chipcomservices.h"
#include "core/busdevice.h"
#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/safename.h"
#include "core/ticks.h"
#include "core/xchgbyte.h"

static void InitScanTextResource() { Q_INIT_RESOURCE(identify); }

namespace {

constexpr quint16 IdentFirstAddress = 239;
constexpr quint16 IdentLastAddress = 248;
constexpr quint16 DefaultVariantAddress = 121;
constexpr int SComFirstDueMs = 50;
constexpr int ChainFirstDueMs = 500;
constexpr int ChainNextDueMs = 100;
constexpr int EBusNextDueMs = 10;
constexpr int ProgressHideDelayMs = 200;
constexpr int FindAdrWaitMs = 300;

constexpr quint8 EBusHomeMaster = 3;
constexpr quint8 EBusHomeSlave = 8;
constexpr quint8 EBusWalk[] = {0x08, 0xF8, 0x18, 0x38, 0x78};

// The info numbers the ChipCom identity chain reads, step by step.
constexpr quint16 ChainNumbers[][2] = {{0x0219, 0x021A}, {0x021B, 0x021C}, {0x021D, 0}, {0x0C5F, 0}};
constexpr int ChainNumberCount[] = {2, 2, 1, 1};
// The request of a step (K5_READ), CRC included.
QByteArray ChainRequest(int step) {
  const int i = qBound(1, step, 4) - 1;
  return CComRead(std::span<const quint16>(ChainNumbers[i], size_t(ChainNumberCount[i])));
}
// How many reply bytes after the length byte each step reads.
constexpr int ChainReplyBytes[] = {4, 4, 2, 2};

// The answer of a device that has no such info number: [05]"0000".
QByteArray ZeroReply() {
  return QByteArray(
      "\x05"
      "0000",
      5);
}

// A reply byte as identity text: a character above 47, else its number.
QString ByteText(quint8 b) { return b > 47 ? QString(QChar(b)) : QString::number(b); }

bool SameText(const QString& a, const char* b) {
  return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool SerialProtocolActive() {
  return ActiveProtocol && (SameText(ActiveProtocol->Name, "SCom") || SameText(ActiveProtocol->Name, "CCom"));
}

}  // namespace

void LoadScanTexts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  InitScanTextResource();
  QFile file(QStringLiteral(":/shell/scan_texts.txt"));
  if (!file.open(QIODevice::ReadOnly)) return;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() != 3) continue;
    bool ok = false;
    const int language = parts[1].toInt(&ok);
    if (!ok || language < 1 || language > LanguageCount) continue;
    QString text = parts[2];
    text.replace(QLatin1String("\\n"), QLatin1String("\n"))
        .replace(QLatin1String("\\r"), QLatin1String("\r"));
    TLangTexts::Instance().AddText(language - 1, parts[0], text);
  }
}

QString ScanText(const char* key, const char* english) {
  LoadScanTexts();
  return LangText(QString::fromLatin1(key), QString::fromUtf8(english));
}

TScanController::TScanController(IScanHost* host, TDeviceTable& table, QObject* parent)
    : QObject(parent), m_host(host), m_table(table) {
  LoadScanTexts();
}

TScanController::~TScanController() {
  for (TXChgBytes* b : {m_scanBuffer.get(), static_cast<TXChgBytes*>(m_identBuffer.get()),
                        static_cast<TXChgBytes*>(m_eBusBuffer.get())}) {
    if (b && ActiveProtocol) ActiveProtocol->RemoveService(b);
  }
}

TXChgBytes* TScanController::ScanBuffer() {
  if (!m_scanBuffer) {
    m_scanBuffer = std::make_unique<TXChgBytes>(this);
    m_scanBuffer->Wnd = this;
  }
  return m_scanBuffer.get();
}

TXChgBytes_CCom* TScanController::IdentBuffer() {
  if (!m_identBuffer) {
    m_identBuffer = std::make_unique<TXChgBytes_CCom>(this);
    m_identBuffer->InitRaw(this);
  }
  return m_identBuffer.get();
}

TXChgBytes_eBus* TScanController::EBusScanBuffer() {
  if (!m_eBusBuffer) {
    m_eBusBuffer = std::make_unique<TXChgBytes_eBus>(this);
    m_eBusBuffer->Add(xcReadEeprom, 0, 0);
    m_eBusBuffer->IsRaw = true;
    m_eBusBuffer->Wnd = this;
    m_eBusBuffer->Kind = ebMasterSlave;
    m_eBusBuffer->DstMaster = EBusHomeMaster;
    m_eBusBuffer->DstSlave = EBusHomeSlave;
    m_eBusBuffer->PB = 0x07;
    m_eBusBuffer->SB = 0x04;
    m_eBusBuffer->TxCount = 0;
  }
  return m_eBusBuffer.get();
}

// ---- start and stop ------------------------------------------------------------------

void TScanController::BusScanClick() {
  m_table.Reset();
  m_host->ResetBusTree();
  m_host->SetPanel3(ScanText("strcScan", "Scanning..."));
  if (m_table.ScanActive) {
    ShowMessage(ScanText("strcScanActive", "Scan active!"));
    return;
  }
  m_table.ScanActive = true;
  m_host->SetPasswordMenuVisible(false);
  m_host->SetBusyCursor(true);

  const QString kind = m_host->ProtocolText().toUpper();
  if (kind == QLatin1String("CCOM")) {
    IdentText.clear();
    TypeNumber = 0;
    SendChainStep(1, ChainFirstDueMs);
  } else if (kind == QLatin1String("EBUS")) {
    m_host->ShowScanProgress(5, 0);
    TXChgBytes_eBus* b = EBusScanBuffer();
    b->DstMaster = EBusHomeMaster;
    b->DstSlave = EBusHomeSlave;
    if (!Queue(b, 0)) EBusWalkStep();
  } else {
    m_host->SetOfflineMenuEnabled(false);
    IdentText.clear();
    ArticleNumber = 0;
    FillIdentityItems();
    if (!Queue(ScanBuffer(), SComFirstDueMs)) ScanFailed(ScanBuffer());
  }
}

void TScanController::StopScanClick() {
  if (!m_table.ScanActive) return;
  if (m_scanBuffer) {
    if (ActiveProtocol) ActiveProtocol->RemoveService(m_scanBuffer.get());
    m_scanBuffer->Cancel();
  }
  m_host->SetBusyCursor(false);
  m_table.ScanActive = false;
}

void TScanController::EndScan() {
  for (TXChgBytes* b : {m_scanBuffer.get(), static_cast<TXChgBytes*>(m_identBuffer.get()),
                        static_cast<TXChgBytes*>(m_eBusBuffer.get())}) {
    if (!b) continue;
    if (ActiveProtocol) ActiveProtocol->RemoveService(b);
    b->Cancel();
  }
  if (m_table.ScanActive) {
    m_table.ScanActive = false;
    m_host->SetBusyCursor(false);
  }
}

bool TScanController::Queue(TXChgBytes* buffer, qint64 dueMs) {
  if (!ActiveProtocol) return false;
  // A buffer still waiting from an earlier scan is taken back first.
  ActiveProtocol->RemoveService(buffer);
  buffer->Cancel();
  buffer->SetRange(0, 0);
  return buffer->Schedule(dueMs) && ActiveProtocol->Send(buffer);
}

void TScanController::FillIdentityItems() {
  TXChgBytes* b = ScanBuffer();
  b->Cancel();
  b->Clear();
  b->AddRange(xcReadCode, IdentFirstAddress, IdentLastAddress);
}

// ---- messages ----------------------------------------------------------------------------

bool TScanController::event(QEvent* e) {
  if (TWinMessage* m = AsWinMessage(e)) {
    switch (m->Msg) {
      case WM_XCHG_ITEM_DONE:
        WMXChgItemDone(*m);
        break;
      case WM_XCHG_DONE:
        WMXChgDone(*m);
        break;
      case WM_XCHG_FAILED:
        WMXChgFailed(*m);
        break;
      case WM_XCHG_REJECTED:
        WMXChgRejected(*m);
        break;
      case WM_XCHG_OTHER_PROTOCOL:
        m_host->OtherProtocol(*m);
        break;
      default:
        break;
    }
    return true;
  }
  return QObject::event(e);
}

void TScanController::WMXChgItemDone(TWinMessage& m) {
  if (!m_scanBuffer || m.LObject != m_scanBuffer.get() || !SerialProtocolActive()) return;
  const int index = int(m.WParam);
  const TXChgByte* item = m_scanBuffer->Items(index);
  if (!item) return;
  if (item->Cmd == xcReadCode) {
    IdentText += item->Value >= 48 ? QString(QChar(item->Value)) : QString::number(item->Value);
    return;
  }
  if (index == 0) {
    IdentText += QLatin1Char('0');
  } else if (index == 1) {
    IdentText += item->Value >= 11 ? QStringLiteral("1") : QString::number(item->Value);
  } else if (index == 5 && m_scanBuffer->Count() >= 6) {
    auto byte = [&](int i) { return qint32(m_scanBuffer->Items(i)->Value); };
    ArticleNumber = byte(2) + 256 * byte(3);
    if (byte(5) <= 128)
      ArticleNumber += 84600000;
    else
      ArticleNumber += (byte(4) + 256 * (byte(5) - 128)) * 100000;
  }
}

void TScanController::WMXChgDone(TWinMessage& m) {
  if (m_scanBuffer && m.LObject == m_scanBuffer.get()) {
    SComStepDone();
  } else if (m_identBuffer && m.LObject == m_identBuffer.get()) {
    ChipComReply(m_identBuffer->Reply);
  } else if (m_eBusBuffer && m.LObject == m_eBusBuffer.get()) {
    // A slave answered: the walk ends here; the scan enters nothing for it.
    m_eBusBuffer->DstMaster = EBusHomeMaster;
    m_eBusBuffer->DstSlave = EBusHomeSlave;
    m_host->HideScanProgress();
    ScanEnded();
  }
}

void TScanController::WMXChgFailed(TWinMessage& m) {
  if (m_eBusBuffer && m.LObject == m_eBusBuffer.get()) {
    m_eBusBuffer->Cancel();
    if (ActiveProtocol) ActiveProtocol->RemoveService(m_eBusBuffer.get());
    const QPointer<TScanController> self(this);
    ShowScanProgress(m_eBusBuffer->DstSlave);  // may wait: everything else runs meanwhile
    if (!self || !m_table.ScanActive) return;
    EBusWalkStep();
  } else if ((m_scanBuffer && m.LObject == m_scanBuffer.get()) ||
             (m_identBuffer && m.LObject == m_identBuffer.get())) {
    ScanFailed(static_cast<TXChgBytes*>(m.LObject.data()));
  }
}

void TScanController::WMXChgRejected(TWinMessage& m) {
  if (!m_identBuffer || m.LObject != m_identBuffer.get()) return;
  if (ChainStep == 4)
    ChipComReply(ZeroReply());
  else
    ScanFailed(m_identBuffer.get());
}

// ---- SCom -------------------------------------------------------------------------------

std::shared_ptr<TBusDevice> TScanController::LoadDescription(const QString& name, const QString& base,
                                                             const TDeviceEntry& entry) {
  // Device-supplied text: only a plain file name in WorkDir (or the program's directory).
  const QString safe = SafeFileNamePart(base);
  std::shared_ptr<TBusDevice> device = TBusDevice::Create(name, safe + QStringLiteral(".syc"));
  if (device && device->BusAddr) {
    device->BusAddr->Bytes[1] = quint8(entry.MasterAdr);
    device->BusAddr->Bytes[2] = quint8(entry.SlaveAdr);
  }
  return device;
}

void TScanController::SComStepDone() {
  m_host->CloseOfflineWindows();
  TXChgBytes* b = ScanBuffer();
  const TXChgByte* first = b->Items(0);
  if (!first) return;
  if (first->Cmd == xcReadCode) {
    const QPointer<TScanController> self(this);
    const int index = m_table.CurrentDevice();
    TDeviceEntry* entry = m_table.Entry(index);
    std::shared_ptr<TBusDevice> test =
        LoadDescription(QStringLiteral("Test"), SComFileBaseName(IdentText), *entry);
    if (!self) return;
    entry = m_table.Entry(index);
    entry->BusDevice = test;
    // Loading may have shown a message, and a new Bus scan may have cleared
    // the entry meanwhile: the description counts only while it is still there.
    const bool held = test && entry->BusDevice == test;
    if (held && test->Found && IdentText != QLatin1String("KS01AA700A") &&
        IdentText != QLatin1String("0000AA999A")) {
      b->Cancel();
      b->Clear();
      const int v = test->ConstList.IndexValue(QStringLiteral("EEA_VARIANTE"));
      const quint16 variant = v < 0 ? DefaultVariantAddress : quint16(v);
      b->Add(xcReadEeprom, variant);
      b->Add(xcReadEeprom, quint16(variant + 1));
      const int i = test->ConstList.IndexValue(QStringLiteral("EEA_IDNR"));
      if (i >= 0) {
        const quint16 p = quint16(qMax(0, test->ConstList.IndexValue(QStringLiteral("EEA_PARANR"))));
        b->Add(xcReadEeprom, quint16(i));
        b->Add(xcReadEeprom, quint16(i + 1));
        b->Add(xcReadEeprom, p);
        b->Add(xcReadEeprom, quint16(p + 1));
      }
      entry->BusDevice.reset();
      if (!Queue(b, 0)) ScanFailed(b);
      return;
    }
    IdentText += QLatin1String("01");
    entry->BusDevice.reset();
    b->Cancel();
    b->Clear();
    b->Add(xcReadEeprom, 0);
    b->Add(xcReadEeprom, 1);
  }
  // The variant step (or its fallback): the device is known.
  const bool identNumberRead = b->Count() >= 6;
  FillIdentityItems();
  m_table.ScanActive = false;
  if (m_table.AddDevice() < 0) {
    ScanEnded();
    return;
  }
  if (!identNumberRead) ArticleNumber = 0;
  m_table.Current().BusDevice.reset();
  m_table.LastIdent = IdentText;
  IdentifySComDevice();
}

void TScanController::IdentifySComDevice() {
  const TSComIdentity id = IdentifySCom(IdentText, ArticleNumber);
  const int index = m_table.CurrentDevice();
  m_table.LastIdent = id.LastIdent;
  m_host->SetPasswordMenuVisible(id.ShowPasswordMenu);
  m_host->AddDeviceNode(id.TreeName);
  TDeviceEntry* entry = m_table.Entry(index);
  entry->Ident = id.Ident;
  entry->FormName = id.FormName;
  IdentText.clear();
  m_host->SetBusyCursor(false);
  m_host->SetPanel3(QStringLiteral(" "));
  const QPointer<TScanController> self(this);
  std::shared_ptr<TBusDevice> device = LoadDescription(entry->Name, entry->Ident, *entry);
  if (!self) return;
  entry = m_table.Entry(index);
  entry->BusDevice = device;

  bool namesShown = false;
  const QList<TOpenWindow> windows = m_host->OpenWindows();
  const int stale = SComStaleWindow(windows, id.FormName, id.Ident, id.Name, &namesShown);
  if (stale >= 0) {
    const QString found = ScanText("strcNewDeviceFound", "New device found!");
    m_host->CloseStaleWindow(stale, namesShown ? windows.at(stale).Caption + QStringLiteral("<>") + id.Name +
                                                     QLatin1Char('\n') + found
                                               : found);
    if (!self) return;
    entry = m_table.Entry(index);
  }
  entry->Name = id.Name;
  entry->TypeName = id.TypeName;
  entry->Limit();
}

// ---- ChipCom ----------------------------------------------------------------------------

void TScanController::SendChainStep(int step, qint64 dueMs) {
  TXChgBytes_CCom* b = IdentBuffer();
  ChainStep = step;
  b->Cancel();
  b->Request = ChainRequest(step);
  b->Reply.clear();
  if (!Queue(b, dueMs)) ScanFailed(b);
}

void TScanController::ChipComReply(QByteArray reply) {
  if (ChainStep < 1 || ChainStep > 4) return;
  if (!reply.isEmpty() && quint8(reply.at(0)) > 128) reply = ZeroReply();
  const int needed = ChainReplyBytes[ChainStep - 1];
  // A reply too short for the bytes this step reads is no identity. The
  // length byte counts itself and the data; the CRC follows.
  const int available = reply.isEmpty() ? 0 : qMin(int(quint8(reply.at(0))), int(reply.size())) - 1;
  if (available < needed) {
    ScanFailed(IdentBuffer());
    return;
  }
  auto at = [&](int i) { return quint8(reply.at(i)); };
  if (ChainStep == 1) IdentText.clear();
  if (ChainStep < 4) {
    for (int i = 1; i <= needed; ++i) IdentText += ByteText(at(i));
    SendChainStep(ChainStep + 1, ChainNextDueMs);
    return;
  }
  const int value = 256 * at(1) + at(2);
  if (value < 255) {
    IdentText += QChar(value);
    TypeNumber = 0;
  } else {
    TypeNumber = value;
    IdentText += QChar(0);
  }
  ChainStep = 0;
  if (m_table.AddDevice() < 0) {
    ScanEnded();
    return;
  }
  IdentifyChipComDevice();
}

void TScanController::IdentifyChipComDevice() {
  const TChipComIdentity id = IdentifyChipCom(IdentText, TypeNumber);
  const int index = m_table.CurrentDevice();
  TDeviceEntry* entry = m_table.Entry(index);
  if (id.Known) {
    entry->FormName = id.FormName;
    entry->TypeName = id.TypeName;
    entry->Ident = IdentText;
    entry->BusDevice.reset();
  }
  m_host->SetPasswordMenuVisible(id.ShowPasswordMenu);
  m_host->AddDeviceNode(id.Name);
  entry->Name = id.Name;
  entry->Limit();
  m_host->SetBusyCursor(false);
  m_host->SetPanel3(QStringLiteral(" "));
  m_table.ScanActive = false;
  IdentText.clear();
  m_host->CloseOfflineWindows();
  const QList<TOpenWindow> windows = m_host->OpenWindows();
  const int stale = ChipComStaleWindow(windows, entry->FormName, entry->Ident, id.ModelName());
  if (stale >= 0) m_host->CloseStaleWindow(stale, ScanText("strcNewDeviceFound", "New device found!"));
}

// ---- eBUS -------------------------------------------------------------------------------

void TScanController::EBusWalkStep() {
  TXChgBytes_eBus* b = EBusScanBuffer();
  int next = -1;
  for (size_t i = 0; i + 1 < std::size(EBusWalk); ++i)
    if (b->DstSlave == EBusWalk[i]) next = EBusWalk[i + 1];
  if (next >= 0) {
    b->DstSlave = quint8(next);
    b->DstMaster = quint8(next - 5);
    if (Queue(b, EBusNextDueMs)) return;
    // A refused buffer ends the walk as a silent bus would.
    ShowScanProgress(EBusWalk[std::size(EBusWalk) - 1]);
  }
  b->DstMaster = EBusHomeMaster;
  b->DstSlave = EBusHomeSlave;
  ScanEnded();
  const TDeviceEntry* first = m_table.Entry(1);
  if (first->Name.isEmpty())
    ShowMessage(ScanText("strcNoDeviceFound", "No device found!\nPlease check connection!"));
}

void TScanController::ShowScanProgress(int slaveAddress) {
  if (!m_host->HasBusTree()) return;
  int position = 0;
  switch (slaveAddress) {
    case 0x08:
      position = 1;
      break;
    case 0xF8:
      position = 2;
      break;
    case 0x18:
      position = 3;
      break;
    case 0x38:
      position = 4;
      break;
    case 0x78:
      position = 5;
      break;
    case 0x24:
      position = 6;
      break;
    case 0x44:
      position = 7;
      break;
    case 0x84:
      position = 8;
      break;
    default:
      break;
  }
  m_host->ShowScanProgress(5, position);
  if (position == 5) {
    const QPointer<TScanController> self(this);
    DelayMs(ProgressHideDelayMs);
    if (!self) return;
    m_host->HideScanProgress();
  }
}

// ---- endings ----------------------------------------------------------------------------

void TScanController::ScanEnded() {
  m_table.ScanActive = false;
  m_host->SetBusyCursor(false);
  m_host->SetPanel3(QStringLiteral(" "));
}

void TScanController::ScanFailed(TXChgBytes* buffer) {
  if (buffer) {
    if (ActiveProtocol) ActiveProtocol->RemoveService(buffer);
    buffer->Cancel();
  }
  ChainStep = 0;
  ScanEnded();
  m_host->SetOfflineMenuEnabled(true);
  ShowMessage(ScanText("strcNoDeviceFound", "No device found!\nPlease check connection!"));
}

// ---- "&Find Adr" --------------------------------------------------------------------------

void TScanController::FindAdrClick() {
  if (!ActiveProtocol || ActiveProtocol->Name != QLatin1String("SCom")) return;
  const QPointer<TBusProtocol> protocol = ActiveProtocol;
  const QPointer<TScanController> self(this);
  m_table.ScanActive = false;
  // The exchanges and waits let everything else run: the same protocol must
  // still be open after each, else the search ends quietly.
  auto alive = [&] { return self && protocol && protocol == ActiveProtocol && protocol->IsOpen(); };
  auto exchange = [&](quint16 address) { return protocol->TelXchg(xcAdapter, address, nullptr, 0); };
  auto wait = [&] {
    DelayMs(FindAdrWaitMs);
    return alive();
  };

  exchange(240);
  if (!alive() || !wait()) return;
  for (int i = 1; i <= 8; ++i) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      const qint32 answer = exchange(quint16(128 + i));
      if (!alive() || !wait()) return;
      if (answer == 255 - i) {
        m_host->ClickBusScan();
        return;
      }
      if (!wait()) return;
    }
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    const qint32 answer = exchange(253);
    if (!alive() || !wait()) return;
    if (answer == 130) {
      m_host->ClickBusScan();
      return;
    }
  }
  ShowMessage(ScanText("strYJAddressNotFound", "YJ-Address not found"));
}
