#include "bus/setupdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

#include "bus/btport.h"
#include "bus/busprot.h"
#include "bus/comport.h"
#include "bus/portmap.h"
#include "bus/protchipcom.h"
#include "bus/protscom.h"
#include "core/accesskeys.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/sinks.h"
#include "core/strtools.h"
#include "core/ticks.h"
#include "core/widgets/radiogroup.h"

namespace {

constexpr quint8 AdapterTestByte = 0xEF;
constexpr int WiredTestWaitMs = 100;
constexpr int WirelessTestWaitMs = 500;

QString msgAdapterOk() { return QStringLiteral("Adapter Test OK!"); }
QString msgAdapterFailed() { return QStringLiteral("Adapter Test failed!"); }

// The texts the dialogs' language tables translate, German first.
struct TDlgText {
  const char* Key;
  const char* German;
  const char* English;  // null: the German text in every language
};

const TDlgText DlgTexts[] = {
    {"btnConnect", "&Verbinden", "Connect"},
    {"btnTrennen", "&Trennen", "Disconnect"},
    {"BtnClose", "&Schließen", "Close"},
    {"BtnFindCom", "&COM-Port finden", "Find COM-Port"},
    {"verbunden", "verbunden", "connected"},
    {"getrennt", "getrennt", "disconnected"},
    {"cbxDTR", "&DTR", nullptr},
    {"cbxRTS", "&RTS", nullptr},
    {"cbxHardWareEcho", "&Hardware-Echo", nullptr},
    {"ChkBxUSB", "USB", nullptr},
    {"ChkBxBluetooth", "Bluetooth", nullptr},
    {"btnOptoTest", "&Opto-Adapter-Test", nullptr},
};

const char* const DevicesKey = "strcUnterstuetzteGeraete";

void RegisterDlgTexts(const QString& formName) {
  TLangTexts& texts = TLangTexts::Instance();
  for (const TDlgText& t : DlgTexts) {
    const QString key = formName + QLatin1Char('.') + QLatin1String(t.Key);
    if (!texts.Has(key)) texts.AddText(LangGerman, key, QString::fromUtf8(t.German));
    if (t.English) {
      texts.AddText(LangEnglish, key, QString::fromUtf8(t.English));
      texts.AddText(LangUsEnglish, key, QString::fromUtf8(t.English));
    }
  }
  const QString devices = QString::fromLatin1(DevicesKey);
  texts.AddText(LangGerman, devices, QStringLiteral("Unterstütze Geräte:"));
  texts.AddText(LangEnglish, devices, QStringLiteral("Supported devices:"));
  texts.AddText(LangUsEnglish, devices, QStringLiteral("Supported devices:"));
}

QString DlgText(const QString& formName, const char* key) {
  for (const TDlgText& t : DlgTexts)
    if (qstrcmp(t.Key, key) == 0)
      return LangText(formName + QLatin1Char('.') + QLatin1String(key), QString::fromUtf8(t.German));
  return QString();
}

QString PortItemText(int port, const QString& location) {
  const QString name = ComPortName(port);
  if (location.isEmpty() || location == name) return name;
  return name + QStringLiteral(" (") + location + QLatin1Char(')');
}

}  // namespace

// ---------------------------------------------------------------------------

TComStpDlg::TComStpDlg(const TSerialSetupVariant& variant, TBusProtocol* protocol, QWidget* parent)
    : QDialog(parent), m_variant(variant), m_protocol(protocol) {
  setObjectName(variant.FormName);
  setWindowTitle(variant.Caption);
  setModal(true);
  RegisterDlgTexts(variant.FormName);
  if (variant.Settings) m_copy = *variant.Settings;
  buildControls();
  UpdateStrings();
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { UpdateStrings(); });
}

TComStpDlg::~TComStpDlg() = default;

void TComStpDlg::buildControls() {
  CbBxComPort = new QComboBox(this);
  CbBxComPort->setObjectName(QStringLiteral("CbBxComPort"));
  CbBxComPort->setEditable(true);  // a location the user types names a port
  CbBxComPort->setInsertPolicy(QComboBox::NoInsert);
  CbBxComPort->setMinimumContentsLength(24);

  comboBaudRate = new QComboBox(this);
  comboBaudRate->setObjectName(QStringLiteral("comboBaudRate"));
  comboBaudRate->setEditable(true);
  comboBaudRate->setInsertPolicy(QComboBox::NoInsert);
  comboBaudRate->addItems(m_variant.BaudItems);
  comboBaudRate->setEnabled(false);  // the level enables it

  auto box = [this](const char* name) {
    auto* b = new QCheckBox(this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  cbxDTR = box("cbxDTR");
  cbxRTS = box("cbxRTS");
  cbxHardWareEcho = box("cbxHardWareEcho");
  ChkBxUSB = box("ChkBxUSB");
  ChkBxBluetooth = box("ChkBxBluetooth");
  cbxDTR->setEnabled(false);
  cbxRTS->setEnabled(false);
  ChkBxBluetooth->setVisible(false);  // the level shows it

  auto button = [this](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
  };
  btnConnect = button("btnConnect");
  btnTrennen = button("btnTrennen");
  btnOptoTest = button("btnOptoTest");
  BtnFindCom = button("BtnFindCom");
  BtnClose = button("BtnClose");

  RGrpConnectState = new RadioGroup(this);
  RGrpConnectState->setObjectName(QStringLiteral("RGrpConnectState"));
  RGrpConnectState->setEnabled(false);  // it only shows the state

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("COM-Port"), this), 0, 0);
  grid->addWidget(CbBxComPort, 0, 1);
  grid->addWidget(BtnFindCom, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Baudrate"), this), 1, 0);
  grid->addWidget(comboBaudRate, 1, 1);

  auto* boxes = new QVBoxLayout;
  for (QCheckBox* b : {cbxDTR, cbxRTS, cbxHardWareEcho, ChkBxUSB, ChkBxBluetooth}) boxes->addWidget(b);
  boxes->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addLayout(boxes);
  middle->addWidget(RGrpConnectState);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnConnect, btnTrennen, btnOptoTest}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnClose);

  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(middle);
  top->addLayout(buttons);

  connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
  connect(btnTrennen, &QPushButton::clicked, this, [this] { btnTrennenClick(); });
  connect(btnOptoTest, &QPushButton::clicked, this, [this] { btnOptoTestClick(); });
  connect(BtnFindCom, &QPushButton::clicked, this, [this] { BtnFindComClick(); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
  connect(cbxDTR, &QCheckBox::clicked, this, [this] { cbxDTRClick(cbxDTR); });
  connect(cbxRTS, &QCheckBox::clicked, this, [this] { cbxDTRClick(cbxRTS); });
  connect(ChkBxBluetooth, &QCheckBox::clicked, this, [this] { ChkBxBluetoothClick(); });
  connect(cbxHardWareEcho, &QCheckBox::clicked, this, [this] { cbxHardWareEchoClick(); });
}

void TComStpDlg::UpdateStrings() {
  const QString& f = m_variant.FormName;
  btnConnect->setText(DlgText(f, "btnConnect"));
  btnTrennen->setText(DlgText(f, "btnTrennen"));
  BtnClose->setText(DlgText(f, "BtnClose"));
  BtnFindCom->setText(DlgText(f, "BtnFindCom"));
  btnOptoTest->setText(DlgText(f, "btnOptoTest"));
  cbxDTR->setText(DlgText(f, "cbxDTR"));
  cbxRTS->setText(DlgText(f, "cbxRTS"));
  cbxHardWareEcho->setText(DlgText(f, "cbxHardWareEcho"));
  ChkBxUSB->setText(DlgText(f, "ChkBxUSB"));
  ChkBxBluetooth->setText(DlgText(f, "ChkBxBluetooth"));
  RGrpConnectState->SetItems({DlgText(f, "verbunden"), DlgText(f, "getrennt")});
  btnConnect->setToolTip(LangText(QString::fromLatin1(DevicesKey), QStringLiteral("Unterstütze Geräte:")) +
                         QStringLiteral("\n\r") + m_variant.Devices);
}

void TComStpDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// ---- port numbers and lists --------------------------------------------------

int TComStpDlg::PortFromItem(const QString& text) {
  const QString t = text.trimmed();
  if (!t.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return 1;
  qsizetype end = 3;
  while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128) ++end;
  if (end == 3) return 1;
  bool ok = false;
  const int n = t.mid(3, end - 3).toInt(&ok);
  // A number no port can have is no port at all.
  return ok && n >= 1 && n <= TPortMap::MaxPort ? n : 0;
}

QStringList TComStpDlg::PortItems() {
  InvalidatePortPresence();  // "find" means: look now
  const QMap<int, QString> entries = TPortMap::Entries();
  QStringList items;
  for (auto it = entries.cbegin(); it != entries.cend(); ++it)
    if (PortPresent(it.value())) items.append(PortItemText(it.key(), it.value()));
  return items.isEmpty() ? PortNameTable : items;
}

bool TComStpDlg::BaudAccepted(const QString& text) { return BaudTable.contains(text); }

int TComStpDlg::portForConnect(bool& newlyMapped) {
  newlyMapped = false;
  const QString text = CbBxComPort->currentText().trimmed();
  if (text.isEmpty() || text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return PortFromItem(text);
  // A location the user typed: its number in the map, or the lowest free one.
  if (const int known = TPortMap::PortOf(text); known > 0) return known;
  const QMap<int, QString> entries = TPortMap::Entries();
  int n = 1;
  while (n <= TPortMap::MaxPort && entries.contains(n)) ++n;
  if (n > TPortMap::MaxPort) return 0;
  newlyMapped = TPortMap::SetLocation(n, text);
  InvalidatePortPresence();
  return n;
}

void TComStpDlg::BtnFindComClick() {
  CbBxComPort->clear();
  CbBxComPort->addItems(PortItems());
  CbBxComPort->setCurrentIndex(0);
}

// ---- showing ------------------------------------------------------------------

void TComStpDlg::FormShow() {
  if (m_variant.Settings) m_copy = *m_variant.Settings;
  BtnFindComClick();
  cbxDTR->setChecked(m_copy.DTR);
  cbxRTS->setChecked(m_copy.RTS);
  ChkBxUSB->setChecked(m_copy.USB);
  ChkBxBluetooth->setChecked(m_copy.Bluetooth);
  cbxHardWareEcho->setChecked(m_copy.Echo);

  int selected = -1;
  for (int i = 0; i < CbBxComPort->count(); ++i) {
    if (PortFromItem(CbBxComPort->itemText(i)) == m_copy.Port) {
      selected = i;
      break;
    }
  }
  CbBxComPort->setCurrentIndex(selected);
  if (selected < 0) CbBxComPort->setEditText(QString());
  comboBaudRate->setEditText(QString::number(m_copy.Baudrate));

  showConnectState();
  if (ChkBxBluetooth->isHidden()) {
    ChkBxBluetooth->setChecked(false);
    cbxHardWareEcho->setVisible(true);
    ChkBxUSB->setVisible(true);
  }
  const bool bt = ChkBxBluetooth->isChecked();
  cbxHardWareEcho->setEnabled(!bt);
  ChkBxUSB->setEnabled(!bt);
  enableButtons();
  btnOptoTest->setVisible(true);
  BtnFindCom->setVisible(true);
}

void TComStpDlg::ApplyLevel(int level) {
  const bool full = level >= 4;
  comboBaudRate->setEnabled(full);
  cbxDTR->setEnabled(full);
  cbxRTS->setEnabled(full);
  ChkBxBluetooth->setVisible(full);
}

void TComStpDlg::showConnectState() {
  RGrpConnectState->SetItemIndex(m_protocol && m_protocol->IsOpen() ? 0 : 1);
}

void TComStpDlg::enableButtons() {
  const bool open = m_protocol && m_protocol->IsOpen();
  btnConnect->setEnabled(!open);
  BtnFindCom->setEnabled(!open);
  btnTrennen->setEnabled(open);
  btnOptoTest->setEnabled(open);
}

// ---- connecting ---------------------------------------------------------------

void TComStpDlg::btnConnectClick() {
  if (!m_protocol) return;
  const QString baudText = comboBaudRate->currentText();
  if (!BaudAccepted(baudText)) {
    ShowMessage(QStringLiteral("ungültige Baudrate !"));
    const TComPort* port = PortComponent();
    comboBaudRate->setEditText(QString::number(port ? quint32(port->BaudRate()) : m_copy.Baudrate));
    return;
  }
  bool newlyMapped = false;
  const int port = portForConnect(newlyMapped);
  if (port < 1) {
    // "COM0", "COM300": no port has that number; nothing is changed.
    QString digits;
    for (const QChar c : CbBxComPort->currentText().trimmed().mid(3)) {
      if (!c.isDigit()) break;
      digits += c;
    }
    ShowMessage(QStringLiteral("Can not open Com-") + digits);
    showConnectState();
    return;
  }
  m_copy.Port = quint8(port);
  m_copy.Baudrate = baudText.toUInt();
  m_copy.Echo = cbxHardWareEcho->isChecked();
  m_copy.DTR = cbxDTR->isChecked();
  m_copy.RTS = cbxRTS->isChecked();
  m_copy.USB = ChkBxUSB->isChecked();
  m_copy.Bluetooth = ChkBxBluetooth->isChecked();
  if (m_copy.Bluetooth) m_copy.USB = false;

  SetProtocolFlags(m_copy.Echo, m_copy.USB, m_copy.Bluetooth);
  OpenProtocolPort(m_copy);
  if (!m_protocol) return;
  // A typed location that could not be opened is no port: it does not stay
  // in the map (and so not in Tyn.Ini).
  if (newlyMapped && !m_protocol->IsOpen()) TPortMap::Remove(port);
  showConnectState();
  if (m_copy.Bluetooth) {
    // The test also learns the adapter's version; through a port that did
    // not open it could only fail.
    if (m_protocol->IsOpen())
      btnOptoTestClick();
    else
      ShowMessage(QStringLiteral("Can not open Com-") + QString::number(port));
  }
  if (!m_protocol) return;
  enableButtons();
  if (m_variant.Settings) *m_variant.Settings = m_copy;
  BtnClose->setFocus();
}

void TComStpDlg::btnTrennenClick() {
  if (!m_protocol) return;
  // Closing the protocol closes whichever port it uses and ends the request
  // in transfer at once instead of through its time-outs.
  m_protocol->Close();
  showConnectState();
  enableButtons();
  BtnClose->setFocus();
}

void TComStpDlg::cbxDTRClick(QCheckBox* box) {
  const bool on = box->isChecked();
  TComPort* port = PortComponent();
  if (box == cbxDTR) {
    m_copy.DTR = on;
    if (port && port->IsOpen()) port->SetDTR(on);
  } else if (box == cbxRTS) {
    m_copy.RTS = on;
    if (port && port->IsOpen()) port->SetRTS(on);
  }
}

void TComStpDlg::ChkBxBluetoothClick() {
  const bool bt = ChkBxBluetooth->isChecked();
  cbxHardWareEcho->setEnabled(!bt);
  ChkBxUSB->setEnabled(!bt);
  // The adapter never echoes: the echo box flips, and its own click handler
  // runs as for a click (clearing it again while Bluetooth is ticked).
  cbxHardWareEcho->setChecked(!cbxHardWareEcho->isChecked());
  cbxHardWareEchoClick();
  if (bt) ChkBxUSB->setChecked(false);
}

void TComStpDlg::cbxHardWareEchoClick() {
  if (ChkBxBluetooth->isChecked()) cbxHardWareEcho->setChecked(false);
}

void TComStpDlg::BtnCloseClick() { accept(); }

// ---- adapter tests --------------------------------------------------------------

void TComStpDlg::AdapterLog(const QString& line) {
  if (TerminalLog().IsLogging()) TerminalLog().LogLine(line);
}

bool TComStpDlg::btnOptoTestClick() {
  if (!m_protocol) return false;
  const bool ok = ChkBxBluetooth->isChecked() ? wirelessAdapterTest() : WiredAdapterTest();
  ShowMessage(ok ? msgAdapterOk() : msgAdapterFailed());
  return ok;
}

bool TComStpDlg::wirelessAdapterTest() {
  TBTPort* bt = WirelessPort();
  if (!bt) return false;
  const bool wasPolling = m_protocol->PollTimer->isActive();
  bt->Purge();
  m_protocol->PollTimer->stop();
  const QByteArray request = QByteArray::fromHex("FFF000");
  AdapterLog(QStringLiteral("Adapter Test SendStr: ") + BytesToHex(request));
  bt->Write(request);
  DelayMs(WirelessTestWaitMs);
  // Anything may have happened while waiting: the protocol or its port may be gone.
  if (!m_protocol) return false;
  bt = WirelessPort();
  bool ok = false;
  QByteArray answer;
  if (bt && bt->Read(answer) == TBTPort::btOk) {
    AdapterLog(QStringLiteral("Adapter Test ReadStr: ") + BytesToHex(answer));
    const QByteArray expected =
        QByteArray::fromHex("FFF00B00") + TAccessKeys::Instance().WirelessIdent().toLatin1().left(6);
    ok = answer.contains(expected);
    // Only an adapter that identified itself tells its telegram version.
    if (ok) {
      const quint8 last = quint8(answer.back());
      m_protocol->AdapterVersion = last >= '0' ? last - 0x30 : last;
    }
  }
  if (wasPolling || (bt && bt->connected())) m_protocol->PollTimer->start();
  return ok;
}

// ---- the ChipCom dialog ------------------------------------------------------------

const TSerialSetupVariant& TCComStpDlg::Table() {
  static const TSerialSetupVariant table{
      QStringLiteral("CComStpDlg"),
      QStringLiteral("COM-Port ChipCom"),
      {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
       QStringLiteral("187500")},
      QStringLiteral("MRQ760,MRQ780"),
      &CComSettings,
  };
  return table;
}

TCComStpDlg::TCComStpDlg(TChipComProtocol* protocol, QWidget* parent)
    : TComStpDlg(Table(), protocol, parent) {}

TChipComProtocol* TCComStpDlg::chipCom() const { return qobject_cast<TChipComProtocol*>(Protocol()); }

TComPort* TCComStpDlg::PortComponent() const {
  TChipComProtocol* p = chipCom();
  return p ? p->ComPort : nullptr;
}

TBTPort* TCComStpDlg::WirelessPort() const {
  TChipComProtocol* p = chipCom();
  return p ? p->BTPort.get() : nullptr;
}

void TCComStpDlg::SetProtocolFlags(bool echo, bool usb, bool bluetooth) {
  TChipComProtocol* p = chipCom();
  if (!p) return;
  p->HwEcho = echo;
  p->USB = usb;
  p->Bluetooth = bluetooth;
}

void TCComStpDlg::OpenProtocolPort(const TPortSettings& settings) {
  if (TChipComProtocol* p = chipCom()) p->OpenPort(true, settings);
}

bool TCComStpDlg::WiredAdapterTest() {
  ShowMessage(QStringLiteral("Remove Adapter from device!"));
  TComPort* port = PortComponent();
  if (!port) return false;
  const QPointer<TComPort> guard(port);
  // The bytes are read here, not by the protocol.
  const std::function<void()> receive = port->OnReceive;
  port->OnReceive = nullptr;
  port->Write(QByteArray(1, char(AdapterTestByte)));
  DelayMs(WiredTestWaitMs);
  QByteArray got;
  if (guard) {
    got = guard->ReadAll();
    guard->OnReceive = receive;
  }
  AdapterLog(QStringLiteral("Adapter Test: ") + BytesToHex(got) + QLatin1Char(' ') +
             QString::number(got.size()));
  return got.size() == 1 && quint8(got.at(0)) == AdapterTestByte;
}

// ---- the RAdi2 dialog ----------------------------------------------------------------

const TSerialSetupVariant& TSComStpDlg::Table() {
  static const TSerialSetupVariant table{
      QStringLiteral("SComStpDlg"),
      QStringLiteral("COM-Port RAdi2"),
      {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"),
       QStringLiteral("19200"), QStringLiteral("187500")},
      QStringLiteral("VTK4xx,MRQ778,MRQ798,RQ40,VTK370"),
      &SComSettings,
  };
  return table;
}

TSComStpDlg::TSComStpDlg(TSComProtocol* protocol, QWidget* parent) : TComStpDlg(Table(), protocol, parent) {}

TSComProtocol* TSComStpDlg::sCom() const { return qobject_cast<TSComProtocol*>(Protocol()); }

TComPort* TSComStpDlg::PortComponent() const {
  TSComProtocol* p = sCom();
  return p ? p->ComPort : nullptr;
}

TBTPort* TSComStpDlg::WirelessPort() const {
  TSComProtocol* p = sCom();
  return p ? p->BTPort.get() : nullptr;
}

void TSComStpDlg::SetProtocolFlags(bool echo, bool usb, bool bluetooth) {
  TSComProtocol* p = sCom();
  if (!p) return;
  p->HwEcho = echo;
  p->USB = usb;
  p->Bluetooth = bluetooth;
}

void TSComStpDlg::OpenProtocolPort(const TPortSettings& settings) {
  if (TSComProtocol* p = sCom()) p->OpenPort(true, settings);
}

bool TSComStpDlg::WiredAdapterTest() {
  const QPointer<TSComProtocol> p = sCom();
  if (!p) return false;
  // The adapter's own echo would be taken for the answer.
  const bool echo = p->HwEcho;
  p->HwEcho = false;
  ShowMessage(QStringLiteral("Remove Adapter from device!"));
  const qint32 answer = p ? p->TelXchg(':', AdapterTestByte, nullptr, 0) : -1;
  if (p) p->HwEcho = echo;
  return answer == AdapterTestByte;
}

// ---------------------------------------------------------------------------

void InstallSerialSetupDialogs() {
  SetCComSetupDialog([](TChipComProtocol* protocol, int level) {
    TCComStpDlg dialog(protocol, PromptParent());
    if (level >= 0) dialog.ApplyLevel(level);
    dialog.exec();
  });
  SetSComSetupDialog([](TSComProtocol* protocol, int level) {
    TSComStpDlg dialog(protocol, PromptParent());
    if (level >= 0) dialog.ApplyLevel(level);
    dialog.exec();
  });
}
