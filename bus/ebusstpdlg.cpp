#include "bus/ebusstpdlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "bus/ebus_dyn.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/radiogroup.h"

qint32 eBusAutoSynTime = 0;

namespace {

constexpr int PortCount = 8;
constexpr int ConnectionTypeCount = 4;
constexpr int ModemTypeIndex = 2;
constexpr qint32 KindAdapter = EBUS_KIND_ADAPTER;
constexpr qint32 KindVxD = EBUS_KIND_VXD;
constexpr qint32 KindModem = EBUS_KIND_MODEM;
constexpr qint32 AutoSynMin = 30;
constexpr qint32 AutoSynMax = 500;

QString Text(const char* key, const char* german) {
  return LangText(QStringLiteral("eBusStpDlg.") + QLatin1String(key), QString::fromUtf8(german));
}

QString AutoSynCaptionText() { return Text("btnAutoSyn", "AutoS&yn"); }
QString ConnectedText() { return Text("RGrpConnectState.0", "verbunden"); }
QString DisconnectedText() { return Text("RGrpConnectState.1", "getrennt"); }

// Asks for a number in label's range; false when cancelled, not a number or
// outside min..max (the value then stays as it was).
bool AskNumber(const QString& title, const QString& label, qint32 current, qint32 min, qint32 max,
               qint32& value) {
  QString text = QString::number(current);
  if (!Prompt().InputText(title, label, text)) return false;
  qint32 n = 0;
  if (!eBusParseNumber(text, n) || n < min || n > max) return false;
  value = n;
  return true;
}

TeBusProtocol* ActiveEBusProtocol() { return qobject_cast<TeBusProtocol*>(ActiveProtocol); }

}  // namespace

bool eBusParseNumber(const QString& text, qint32& value) {
  const QString t = text.trimmed();
  bool ok = false;
  qint64 n = 0;
  if (t.startsWith(QLatin1Char('$')))
    n = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    n = t.mid(2).toLongLong(&ok, 16);
  else
    n = t.toLongLong(&ok, 10);
  if (!ok || n < INT32_MIN || n > INT32_MAX) return false;
  value = qint32(n);
  return true;
}

bool eBusSetAutoSyn(qint32 interval) {
  if (interval < AutoSynMin || interval > AutoSynMax) return false;
  TeBusProtocol* protocol = ActiveEBusProtocol();
  if (!protocol || !protocol->IsOpen() || protocol->ConnKind != KindVxD) return false;
  if (!eBusLibraryLoaded() || !eBusSetAutoSYN || !eBUSSetAutoSYNTime) return false;
  eBusAutoSynTime = interval;
  eBusSettings.AutoSyn = interval;
  eBusSetAutoSYN(-1);
  eBUSSetAutoSYNTime(interval);
  return true;
}

QList<TeBusAdrRow> eBusMasterAddressTable() {
  static const quint8 nibbles[] = {0x0, 0x1, 0x3, 0x7, 0xF};
  static const char* const functions[25] = {"PC / Modem",
                                            "Heizungsregler #0",
                                            "Heizungsregler #1",
                                            "Heizungsregler #2",
                                            "Heizungsregler #3",
                                            "Handprogrammiergerät",
                                            "Businterface",
                                            "Businterface",
                                            "",
                                            "Wärmesteuerung",
                                            "Brennersteuerung #1",
                                            "Brennersteuerung #2",
                                            "Brennersteuerung #3",
                                            "Brennersteuerung #4",
                                            "Brennersteuerung #5",
                                            "",
                                            "Heizungsregler #4*",
                                            "Heizungsregler #5*",
                                            "Heizungsregler #6*",
                                            "Heizungsregler #7*",
                                            "Funkuhrmodul",
                                            "",
                                            "",
                                            "",
                                            "PC / Modem"};
  QList<TeBusAdrRow> rows;
  for (int i = 0; i < 25; ++i) {
    TeBusAdrRow row;
    row.Master = quint8(nibbles[i % 5] << 4 | nibbles[i / 5]);
    row.Slave = quint8(row.Master + 5);
    row.Function = QString::fromUtf8(functions[i]);
    rows.append(row);
  }
  return rows;
}

QString eBusAddressText(quint8 address) {
  return QLatin1Char('$') + QString::number(address, 16).toUpper().rightJustified(2, QLatin1Char('0')) +
         QStringLiteral(" = ") + QString::number(address);
}

// ---- presenter --------------------------------------------------------------------

TeBusStpPresenter::TeBusStpPresenter(TeBusProtocol* protocol) : m_protocol(protocol) {
  ConnectStateText0 = ConnectedText();
  AutoSynCaption = AutoSynCaptionText();
}

bool TeBusStpPresenter::ProtocolOpen() const { return m_protocol && m_protocol->IsOpen(); }

int TeBusStpPresenter::ConnKind() const { return m_protocol ? m_protocol->ConnKind : 0; }

QString TeBusStpPresenter::VersionText(qint32 version) {
  QString text = QString::number(version);
  text.insert(1, QLatin1Char('.'));
  return text;
}

void TeBusStpPresenter::ApplyLevel(int level) {
  Level = level;
  PortGroupEnabled = true;
  ConnectionTypeVisible = true;
}

void TeBusStpPresenter::FormShow() {
  Copy = eBusSettings;
  PortIndex = Copy.Port >= 1 && Copy.Port <= PortCount ? Copy.Port - 1 : -1;
  ConnectionTypeIndex =
      Copy.ConnectionType >= 0 && Copy.ConnectionType < ConnectionTypeCount ? Copy.ConnectionType : -1;
  AdrIndex = Copy.PCAddress == 0 ? 0 : Copy.PCAddress == 255 ? 1 : 2;
  UpdateState();
}

void TeBusStpPresenter::ReadControls(bool ask) {
  // A port or type that the groups cannot show stays as it was.
  if (PortIndex >= 0 && PortIndex < PortCount) Copy.Port = PortIndex + 1;
  if (ConnectionTypeIndex >= 0 && ConnectionTypeIndex < ConnectionTypeCount)
    Copy.ConnectionType = ConnectionTypeIndex;
  switch (AdrIndex) {
    case 0:
      Copy.PCAddress = 0;
      break;
    case 1:
      Copy.PCAddress = 255;
      break;
    case 2:
      if (ask) {
        // The address reaches the library as one byte: 0..255 only.
        AskNumber(QStringLiteral("Einstellung der PC Ebus-Adresse"), QStringLiteral("eBus-Master-Adresse"),
                  Copy.PCAddress, 0, 255, Copy.PCAddress);
      }
      break;
    default:
      break;
  }
}

void TeBusStpPresenter::UpdateState() {
  const int kind = ConnKind();
  ConnectStateText0 = eBusConnectionText(kind);
  if (ProtocolOpen()) {
    ConnectEnabled = false;
    DisconnectEnabled = true;
    Focus = FocusDisconnect;
    ConnectStateIndex = 0;
    StopCounterEnabled = eBusStopCounterSupported && (kind == KindAdapter || kind == KindModem);
    AutoSynEnabled = eBusStopCounterSupported && kind == KindVxD;
  } else {
    ConnectEnabled = true;
    DisconnectEnabled = false;
    Focus = FocusConnect;
    ConnectStateIndex = 1;
    // Without a connection the adapter functions have nothing to act on.
    StopCounterEnabled = false;
    AutoSynEnabled = false;
  }
  AutoSynCaption = AutoSynCaptionText();
  if (eBusAutoSynTime > 0)
    AutoSynCaption += QStringLiteral(" = ") + QString::number(eBusAutoSynTime) + QStringLiteral("mSec");
}

void TeBusStpPresenter::ConnectClick() {
  ReadControls(true);
  eBusSettings = Copy;
  if (m_protocol && m_protocol->Open()) {
    // Opening may change the port and the type.
    Copy = eBusSettings;
    PortIndex = Copy.Port >= 1 && Copy.Port <= PortCount ? Copy.Port - 1 : -1;
    ConnectionTypeIndex =
        Copy.ConnectionType >= 0 && Copy.ConnectionType < ConnectionTypeCount ? Copy.ConnectionType : -1;
  }
  UpdateState();
}

void TeBusStpPresenter::DisconnectClick() {
  if (m_protocol) m_protocol->Close();
  if (ProtocolOpen()) {
    ConnectStateIndex = 0;
    return;
  }
  if (eBusLibraryLoaded()) eBusFreeLibrary();
  ConnectEnabled = true;
  DisconnectEnabled = false;
  ConnectStateIndex = 1;
  UpdateState();
}

void TeBusStpPresenter::VersionClick() {
  if (!eBusLoadLibrary()) {
    VersionEnabled = false;
    return;
  }
  qint32 library = 0;
  qint32 driver = 0;
  if (!eBusGetVersion(&library, &driver)) {
    ShowMessage(QStringLiteral("Funktion \"eBusGetVersion\" liefert \"FALSE\" ???"));
    return;
  }
  const QChar br = QLatin1Char('\n');
  ShowMessage(QStringLiteral("eBus DLL Version ") + VersionText(library) + br +
              Text("IDS_9", "VxD-Treiber Version ") + (driver != 0 ? VersionText(driver) : QString()) + br +
              Text("IDS_10", "Verbindungstyp: ") + eBusConnectionText(ConnKind()) + br);
}

void TeBusStpPresenter::DebugWinClick() {
  if (!eBusLoadLibrary()) {
    DebugWinEnabled = false;
    return;
  }
  eBusDebugWinOn();
}

void TeBusStpPresenter::StopCounterClick() {
  if (!eBusLibraryLoaded() || !eBusStopCounterSupported) return;
  const QString modeFailed =
      QStringLiteral("Funktionaufruf \"eBUS_SetAdapterConfigMode\" liefert \"false\" zur\u00fcck !???");
  if (!eBUS_SetAdapterConfigMode(-1)) {
    ShowMessage(modeFailed);
    return;
  }
  qint32 stopCounter = 0;
  if (!eBUS_GetAdapterStopCounter(&stopCounter)) {
    ShowMessage(QStringLiteral("Funktionaufruf \"eBUS_GetStopCounter\" ist ung\u00fcltig !???"));
  } else {
    qint32 entered = 0;
    if (AskNumber(Text("IDS_14", "Einstellung des Sperrzählers für diesen PC"),
                  Text("IDS_15", "Sperrzähler [1..25] ="), stopCounter, 1, TeBusProtocol::MaxStopCounter,
                  entered) &&
        eBusLibraryLoaded()) {
      eBUS_SetAdapterStopCounter(entered);
      Copy.StopCounter = entered;
    }
  }
  // The adapter is never left in its configuration mode.
  if (eBusLibraryLoaded() && !eBUS_SetAdapterConfigMode(0)) ShowMessage(modeFailed);
}

void TeBusStpPresenter::AutoSynClick() {
  if (ConnKind() != KindVxD) {
    ShowMessage(
        QStringLiteral("Der PC kann nur mit dem passiven eBus-Adapter als AutoSyn-Generator fungieren !"));
    return;
  }
  qint32 interval = 0;
  if (AskNumber(QStringLiteral("PC als AutoSyn-Geneartor"), Text("IDS_19", "AutoSyn-Zeit [30..500] mSec ="),
                eBusAutoSynTime, AutoSynMin, AutoSynMax, interval)) {
    // The working copy follows, or closing the dialog would undo the setting.
    if (eBusSetAutoSyn(interval)) Copy.AutoSyn = interval;
  } else if (eBusAutoSynTime >= AutoSynMin &&
             AskYesNo(Text("IDS_20", "Soll der VxD-AutoSyn-Generator abgeschaltet werden ?"))) {
    if (eBusLibraryLoaded() && eBusSetAutoSYN) eBusSetAutoSYN(0);
    eBusAutoSynTime = 0;
    eBusSettings.AutoSyn = 0;
    Copy.AutoSyn = 0;
  }
  UpdateState();
}

void TeBusStpPresenter::AutoRepeatClick() {
  AskNumber(Text("IDS_21", "Automatische Wiederholung von Telegrammen"),
            Text("IDS_22", "Anzahl Wiederholversuche [1..25] ="), Copy.RepeatCount, 1,
            TeBusProtocol::MaxRepeatCount, Copy.RepeatCount);
}

void TeBusStpPresenter::FormClose() {
  if (!ProtocolOpen() && eBusLibraryLoaded()) eBusFreeLibrary();
}

void TeBusStpPresenter::FormHide() {
  ReadControls(false);
  eBusSettings = Copy;
}

// ---- dialog -----------------------------------------------------------------------

TeBusStpDlg::TeBusStpDlg(TeBusProtocol* protocol, QWidget* parent) : QDialog(parent), m_presenter(protocol) {
  setObjectName(QStringLiteral("eBusStpDlg"));
  setWindowTitle(Text("Caption", "eBus einstellen"));

  QStringList ports;
  for (int i = 1; i <= PortCount; ++i) ports << QLatin1Char('&') + QString::number(i);
  RGrpComPort = new RadioGroup(Text("RGrpComPort", "COM-Port"), ports, this);
  RGrpConnectionType = new RadioGroup(Text("RGrpConnectionType", "Adaptertyp"),
                                      {Text("RGrpConnectionType.0", "passiv (VxD-Verbindung)"),
                                       Text("RGrpConnectionType.1", "aktiv (direkte Verbindung)"),
                                       Text("RGrpConnectionType.2", "aktiv (Modem-Verbindung)"),
                                       Text("RGrpConnectionType.3", "Dialog (USB)")},
                                      this);
  // The modem connection is not offered.
  if (QRadioButton* modem = RGrpConnectionType->Button(ModemTypeIndex)) modem->hide();
  RGrpAdr = new RadioGroup(Text("RGrpAdr", "eBus-Adresse des PCs"),
                           {QStringLiteral("$00"), QStringLiteral("$FF"), Text("RGrpAdr.2", "sonst")}, this);
  RGrpConnectState =
      new RadioGroup(Text("RGrpConnectState", "Status"), {ConnectedText(), DisconnectedText()}, this);
  RGrpConnectState->setEnabled(false);

  btnConnect = new QPushButton(Text("btnConnect", "&Verbinden"), this);
  btnTrennen = new QPushButton(Text("btnTrennen", "&Trennen"), this);
  btnVersion = new QPushButton(Text("btnVersion", "Vers&ion"), this);
  btnDebugWin = new QPushButton(Text("btnDebugWin", "&DebugWindow"), this);
  btnStopCounter = new QPushButton(Text("btnStopCounter", "Sperr&Zähler"), this);
  btnAutoRepeat = new QPushButton(Text("btnAutoRepeat", "Auto&Wiederholen"), this);
  btnAutoSyn = new QPushButton(AutoSynCaptionText(), this);
  btnClose = new QPushButton(Text("btnClose", "&Schließen"), this);
  for (QPushButton* b :
       {btnConnect, btnTrennen, btnVersion, btnDebugWin, btnStopCounter, btnAutoRepeat, btnAutoSyn, btnClose})
    b->setAutoDefault(false);

  auto* left = new QVBoxLayout;
  left->addWidget(RGrpComPort);
  left->addWidget(RGrpConnectionType);
  left->addWidget(RGrpAdr);
  left->addWidget(RGrpConnectState);
  auto* right = new QVBoxLayout;
  for (QPushButton* b :
       {btnConnect, btnTrennen, btnVersion, btnDebugWin, btnStopCounter, btnAutoRepeat, btnAutoSyn})
    right->addWidget(b);
  right->addStretch();
  right->addWidget(btnClose);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right);

  connect(btnConnect, &QPushButton::clicked, this, [this] { handle(&TeBusStpPresenter::ConnectClick); });
  connect(btnTrennen, &QPushButton::clicked, this, [this] { handle(&TeBusStpPresenter::DisconnectClick); });
  connect(btnVersion, &QPushButton::clicked, this, [this] { handle(&TeBusStpPresenter::VersionClick); });
  connect(btnDebugWin, &QPushButton::clicked, this, [this] { handle(&TeBusStpPresenter::DebugWinClick); });
  connect(btnStopCounter, &QPushButton::clicked, this,
          [this] { handle(&TeBusStpPresenter::StopCounterClick); });
  connect(btnAutoRepeat, &QPushButton::clicked, this,
          [this] { handle(&TeBusStpPresenter::AutoRepeatClick); });
  connect(btnAutoSyn, &QPushButton::clicked, this, [this] { handle(&TeBusStpPresenter::AutoSynClick); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

  render();
}

template <typename Handler>
void TeBusStpDlg::handle(Handler handler) {
  pull();
  (m_presenter.*handler)();
  render();
}

void TeBusStpDlg::pull() {
  m_presenter.PortIndex = RGrpComPort->ItemIndex();
  m_presenter.ConnectionTypeIndex = RGrpConnectionType->ItemIndex();
  m_presenter.AdrIndex = RGrpAdr->ItemIndex();
}

void TeBusStpDlg::render() {
  const TeBusStpPresenter& p = m_presenter;
  RGrpComPort->setEnabled(p.PortGroupEnabled);
  RGrpComPort->SetItemIndex(p.PortIndex);
  RGrpConnectionType->setVisible(p.ConnectionTypeVisible);
  RGrpConnectionType->SetItemIndex(p.ConnectionTypeIndex);
  RGrpAdr->SetItemIndex(p.AdrIndex);
  RGrpConnectState->SetItems({p.ConnectStateText0, DisconnectedText()});
  RGrpConnectState->SetItemIndex(p.ConnectStateIndex);
  btnConnect->setEnabled(p.ConnectEnabled);
  btnTrennen->setEnabled(p.DisconnectEnabled);
  btnVersion->setEnabled(p.VersionEnabled);
  btnDebugWin->setEnabled(p.DebugWinEnabled);
  btnStopCounter->setEnabled(p.StopCounterEnabled);
  btnAutoSyn->setEnabled(p.AutoSynEnabled);
  btnAutoSyn->setText(p.AutoSynCaption);
  if (p.Focus == TeBusStpPresenter::FocusConnect && btnConnect->isEnabled())
    btnConnect->setFocus();
  else if (p.Focus == TeBusStpPresenter::FocusDisconnect && btnTrennen->isEnabled())
    btnTrennen->setFocus();
}

void TeBusStpDlg::ApplyLevel(int level) {
  m_presenter.ApplyLevel(level);
  render();
}

void TeBusStpDlg::FormShow() {
  m_presenter.FormShow();
  render();
}

void TeBusStpDlg::ReadControls(bool ask) {
  pull();
  m_presenter.ReadControls(ask);
}

void TeBusStpDlg::UpdateState() {
  m_presenter.UpdateState();
  render();
}

void TeBusStpDlg::ShowAddressTable() {
  auto* table = new TeBusAdr(this);
  table->show();
}

void TeBusStpDlg::done(int result) {
  pull();
  m_presenter.FormClose();
  m_presenter.FormHide();
  QDialog::done(result);
}

void TeBusStpDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TeBusStpDlg::keyPressEvent(QKeyEvent* event) {
  if (event->text() == QStringLiteral("?")) {
    ShowAddressTable();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape closes
}

void TeBusStpDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  ShowAddressTable();
  QDialog::mouseDoubleClickEvent(event);
}

// ---- address table ----------------------------------------------------------------

TeBusAdr::TeBusAdr(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("eBusAdr"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(LangText(QStringLiteral("eBusAdr.Caption"), QStringLiteral("Zuordnung MasterAdressen")));
  Grid = new QTableWidget(26, 4, this);
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid);
  resize(520, 640);
}

void TeBusAdr::FormShow() {
  auto set = [this](int row, int column, const QString& text) {
    Grid->setItem(row, column, new QTableWidgetItem(text));
  };
  set(0, 1, QStringLiteral("MasterAdresse"));
  set(0, 2, QStringLiteral("SlaveAdresse"));
  set(0, 3, QStringLiteral("Funktion"));
  const QList<TeBusAdrRow> rows = eBusMasterAddressTable();
  for (int i = 0; i < rows.size(); ++i) {
    const int row = i + 1;
    set(row, 0, QStringLiteral("Master #") + QString::number(row));
    set(row, 1, eBusAddressText(rows[i].Master));
    set(row, 2, eBusAddressText(rows[i].Slave));
    set(row, 3, rows[i].Function);
  }
  Grid->resizeColumnsToContents();
}

void TeBusAdr::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}
