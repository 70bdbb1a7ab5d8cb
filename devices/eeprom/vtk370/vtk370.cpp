#include "devices/eeprom/vtk370/vtk370.h"

#include <algorithm>

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QBoxLayout>
#include <QComboBox>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/textfile.h"
#include "core/ticks.h"
#include "core/widgets/binding.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/formpage.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromheaders.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/eeprom/ui/ledpanel.h"
#include "devices/eeprom/vtk370/checks.h"
#include "devices/eeprom/vtk370/decoders.h"
#include "devices/eeprom/vtk370/rules.h"
#include "devices/eeprom/vtk370/vtk370files.h"
#include "shell/accessleveldlg.h"

namespace Vtk370 {

namespace {

// What the window found at creation, kept on the window itself (the kind's
// hooks run while it is being made).
const char* const FlagsProperty = "vtk370VariantFlags";
const char* const FmCsaProperty = "vtk370FmCsa";
const QString CalibrationButton = QStringLiteral("BtnCalib");
const QString PelmSaveButton = QStringLiteral("BtnSavePelmHist");
// The pages whose reads the service report shows.
const QStringList ReportPages{BurnerPage, AirPage, StatisticsPage, OperatorPage, HistoryPage};
const char* const VariantUnreadProperty = "vtk370VariantUnread";
const char* const PollCountProperty = "vtk370ProcessPollCount";
// Whether the block read under way fills the air page's controls.
const char* const FillsAirPageProperty = "vtk370ReadFillsAirPage";
// The process poll proves the identity every this many answers.
constexpr int IdentityEveryAnswers = 10;

QString FormText(const QString& key, const QString& fallback) {
  return LangText(FormName + QLatin1Char('.') + key, fallback);
}
QString Text(const char* key, const char* fallback) {
  return LangText(QString::fromLatin1(key), QString::fromLatin1(fallback));
}

int Ram(const TEepromWindow& w, const char* name) {
  const TEepromSymbols& s = const_cast<TEepromWindow&>(w).Symbols();
  return s.RamAddress(QString::fromLatin1(name)).value_or(-1);
}
int Eeprom(const TEepromWindow& w, const char* name) {
  const TEepromSymbols& s = const_cast<TEepromWindow&>(w).Symbols();
  return s.EepromAddress(QString::fromLatin1(name)).value_or(-1);
}
// The fail-safe block's RAM copy lies this far above the block.
int MirrorDistance(const TEepromWindow& w) {
  const int mirror = Ram(w, "MB_0003"), block = Eeprom(w, "EEA_CONST_ANF");
  return mirror >= 0 && block >= 0 ? mirror - block : 0;
}

// One byte over the active protocol, outside the queue; -1 without an open line.
int TelRead(char cmd, int address) {
  if (!ActiveProtocol || !ActiveProtocol->IsOpen() || address < 0 || address > 0xFFFF) return -1;
  return ActiveProtocol->TelXchg(cmd, quint16(address), nullptr, 0);
}
void Wait(int ms) { DelayMs(quint32(qMax(0, ms))); }

TConfigAddresses ConfigOf(const TEepromWindow& w) {
  TConfigAddresses at;
  at.VarVtk = Ram(w, "VAR_VTK");
  at.FCode = Ram(w, "F_Code");
  at.VarVtkEeprom = at.VarVtk >= 0 ? at.VarVtk - MirrorDistance(w) : -1;
  const int second = Eeprom(w, "EEA_CONST_ANF2"), first = Eeprom(w, "EEA_CONST_ANF");
  at.SecondCopyOffset = second >= 0 && first >= 0 ? second - first : 0;
  at.FremdlOnDmueA = Ram(w, "EP_FREMDL_ONDMUEA");
  return at;
}

TVariantBits BitsOf(const TEepromWindow& w) {
  return {w.property(FlagsProperty).toInt(), w.property(FmCsaProperty).toBool()};
}

// The window goes once its handler returned; its buffers are withdrawn now.
void CloseWindow(TEepromWindow& w, const QString& message) {
  if (TEepromJobEngine* engine = w.Engine()) engine->Close();
  if (TProcessPoller* poller = w.Poller()) poller->Close();
  ShowError(message);
  QTimer::singleShot(0, &w, [window = QPointer<TEepromWindow>(&w)] {
    if (!window) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
      sub->close();
    else
      window->close();
  });
}

QString DifferentConfiguration() {
  return Text("strcDifferentConfiguration", "Different configuration!\r\nPlease scan.");
}

bool ConfigurationHolds(TEepromWindow& w) {
  Wait(TWaits::ConfigurationMs);
  return CheckConfiguration(TelRead, Wait, ConfigOf(w), w.Variant().Firmware, BitsOf(w));
}

TSymbolLookup LookupOf(TEepromWindow& w) {
  TSymbolLookup l;
  l.Find = [&w](const QString& name) { return w.Symbols().IndexValue(name); };
  l.NameByAddr = [&w](int ram) -> QString {
    const auto& device = w.Symbols().Device();
    return device ? device->RamList.NameByAddr(ram) : QString();
  };
  return l;
}

// The block's bytes of one image copied into the other.
void CopyBlock(const TEepromImage& from, TEepromImage& to, const TEepromWindow& w) {
  const int first = Eeprom(w, "EEA_CONST_ANF"), last = Eeprom(w, "EEA_CONST_CRC");
  for (int a = first; a >= 0 && a <= last; ++a) to.Set(a, from.At(a).value_or(0));
}

bool BeforeRead(TEepromWindow& w, const QString& page) {
  if (w.property(VariantUnreadProperty).toBool()) return false;
  if (page != BurnerPage && page != AirPage) return true;
  // The air page's controls take this read's answers only while that page
  // was never read; otherwise they keep what the user chose there.
  w.setProperty(FillsAirPageProperty, page == AirPage || (!w.PageReadOnce(AirPage) && !w.PageBusy(AirPage)));
  if (ConfigurationHolds(w)) return true;
  CloseWindow(w, DifferentConfiguration());
  return false;
}

// A row's value as a number (nullopt: none).
std::optional<double> ValueOf(const TEepromForm& form, const QString& row) {
  const TFormControl* c = form.Control(row);
  return c ? NumberOfText(c->Text) : std::nullopt;
}

// A row the device would refuse: set to what it takes, focused; the write stops.
bool Refuse(TEepromWindow& w, const QString& row, const QString& replacement) {
  w.Form().SetText(row, replacement);
  w.Binder().ShowAll();
  w.Binder().Focus(row);
  return false;
}

// A time in tenths plus one (P20, P21): below 0.5 s its minimum; whole seconds only.
bool WholeSeconds(TEepromWindow& w, const QString& row) {
  const std::optional<double> v = ValueOf(w.Form(), row);
  if (!v || *v < 0.5) {
    w.Form().SetText(row, QStringLiteral("0"));
    return true;
  }
  if (qRound(*v * 10) % 10 != 0) return Refuse(w, row, QStringLiteral("0"));
  return true;
}

// The page's own rules before a write: false when a row was set back and focused (or the TC message shown).
bool PageRulesHold(TEepromWindow& w, const QString& page) {
  TEepromForm& form = w.Form();
  auto index = [&](const char* name) {
    const TFormControl* c = form.Control(QString::fromLatin1(name));
    return c ? c->Index : -1;
  };
  if (page == AirPage) {
    if (!WholeSeconds(w, QStringLiteral("EgrpGeblVlz/0"))) return false;
    const int tc = index("CbBxTCPruefzeit");
    if (index("RGrpP24") == P24TcItem && tc >= 0) {
      // Pre-purge (and without pre-purge the post-purge) at least the TC test period.
      QStringList rows{QStringLiteral("EGRpVSP/0")};
      if (index("RGrpP6") == 0) rows << QStringLiteral("EGRpNSP/0");
      for (const QString& row : rows) {
        const std::optional<double> v = ValueOf(form, row);
        if (qRound(v.value_or(0)) >= 10 * (tc + 1)) continue;
        const TFormControl* c = form.Control(row);
        ShowWarning(LangText(c ? c->CaptionKey : QString()).mid(2) + QStringLiteral(" < ") +
                    FormText(QStringLiteral("CbBxTCPruefzeit"), QStringLiteral("P26: TC test period")));
        w.Binder().Focus(row);
        return false;
      }
    }
    return true;
  }
  if (w.Variant().Firmware > 2 && w.Variant().Has(QStringLiteral("FMCSA")))
    form.SetText(QStringLiteral("EGrpPRestFS/0"), QStringLiteral("1"));
  const QString p21 = QStringLiteral("EGrpPRestFS/2");
  if (!WholeSeconds(w, p21)) return false;
  for (int row = 3; row <= 6; ++row) {
    const QString name = QStringLiteral("EGrpPRestFS/%1").arg(row);
    if (const std::optional<QString> r = BurnerRowReplacement(row, ValueOf(form, name).value_or(-1))) return Refuse(w, name, *r);
  }
  const QString p29 = QStringLiteral("EGrpPRestFS/7");
  if (const std::optional<int> r = P29Replacement(qRound(ValueOf(form, p29).value_or(0))))
    return Refuse(w, p29, QString::number(*r));
  form.SetText(QStringLiteral("EGrpPRestFS/9"),
               QString::number(CycleTime(ValueOf(form, p21).value_or(0), ValueOf(form, QStringLiteral("EGrpPRestFS/3")).value_or(0),
                                         w.property(FlagsProperty).toInt())));
  w.Binder().ShowAll();
  return true;
}

bool BeforeWrite(TEepromWindow& w, const QString& page) {
  if (w.property(VariantUnreadProperty).toBool()) return false;
  if (page != BurnerPage && page != AirPage) return true;
  if (!ConfigurationHolds(w) || !CheckIdentity(TelRead, Wait, w.Ident())) {
    CloseWindow(w, DifferentConfiguration());
    return false;
  }
  TEepromForm& form = w.Form();
  if (!PageRulesHold(w, page)) return false;
  if (page == AirPage) {
    form.SetChecked(QStringLiteral("chkBxVSP11_250"), true, TChangeSource::Read);
    const TFormControl* p24 = form.Control(QStringLiteral("RGrpP24"));
    form.SetIndex(QStringLiteral("RGrpMB0004"), FieldOfP24Item(p24 ? p24->Index : -1), TChangeSource::Read);
  }
  w.Binder().ShowAll();
  return true;
}

// The device's PIN from the user, as the PIN entry takes it: "****" when
// cancelled or not four digits. Never logged.
QString AskDevicePin() {
  QString value;
  if (!Prompt().InputText(QStringLiteral("PIN VTK"), QStringLiteral("PIN"), value)) return PinEntrySession::NoPin();
  PinEntrySession session;
  session.SetPinEntryMode();
  return session.Confirm(value) ? session.PinText() : PinEntrySession::NoPin();
}

// The device's own rules over the block as it would be written, before the
// write is compared with the device (an implausible block is never offered
// for "Transfer all data?"); the edit image's block set back when they fail.
bool Plausible(TEepromWindow& w) {
  TEepromImagePair& images = w.Images();
  const TPlausibility p = CheckPlausibility(images.EditImage, LookupOf(w));
  for (const QString& m : p.Messages) ShowWarning(m);
  if (!p.Ok) CopyBlock(images.DeviceImage, images.EditImage, w);
  return p.Ok;
}

// The device's PIN: the last check before anything goes out.
bool BeforeSend(TEepromWindow& w) {
  TEepromImagePair& images = w.Images();
  // The protocol hides the PIN record's bytes from the terminal by the
  // current description: this window's while it reads them.
  const std::shared_ptr<TBusDevice> previous = CurrentBusDevice;
  CurrentBusDevice = w.Symbols().Device();
  const TPinCheck pin = CheckDevicePin(TelRead, Wait, Eeprom(w, "EEA_Password"), images.DeviceImage, [] {
    return AskDevicePin();
  });
  CurrentBusDevice = previous;
  if (pin == TPinCheck::RecordInvalid)
    ShowError(FormText(QStringLiteral("strcPasswordCRCInvalid"), QStringLiteral("Password CRC in VTK invalid!")));
  else if (pin == TPinCheck::Refused)
    ShowError(Text("strcInvalidPin", "Invalid PIN!"));
  if (pin == TPinCheck::Accepted) return true;
  images.EditImage = images.DeviceImage;
  return false;
}

// Raw bytes of the edit image the device would refuse: P14 and P32 of 0 are stored as 1.
std::optional<TEepromBindings::TRefusal> FormToImage(TEepromWindow& w, const QString& page) {
  TEepromImagePair& images = w.Images();
  CopyBlock(images.DeviceImage, images.EditImage, w);
  const QString list = page == AirPage ? QStringLiteral("AirList") : QStringLiteral("FSList");
  if (auto r = w.Bindings().FormToImage(list, w.Form(), images.EditImage, true)) {
    CopyBlock(images.DeviceImage, images.EditImage, w);
    return r;
  }
  const int d = MirrorDistance(w);
  for (const char* raised : {"tcSZA_HB", "ep_LKZUVAR"}) {
    if (qstrcmp(raised, "ep_LKZUVAR") == 0 && w.Variant().Firmware <= 2) continue;
    const int ram = Ram(w, raised);
    if (ram >= 0 && images.EditImage.At(ram - d) == quint8(0)) images.EditImage.Set(ram - d, 1);
  }
  return std::nullopt;
}

void ShowDates(TEepromWindow& w) {
  const int a = Eeprom(w, "EEA_Password");
  const TEepromImage& image = w.Images().DeviceImage;
  const QString date = FormatDeviceDate(image.At(a + 6).value_or(0), image.At(a + 7).value_or(0),
                                        QLocale().dateFormat(QLocale::ShortFormat).contains(QLatin1Char('/'))
                                            ? QLatin1Char('/')
                                            : QLatin1Char('.'),
                                        QDate::currentDate());
  for (const char* row : {"EGrpModDate/0", "EGrpModDate1/0"}) w.Form().SetText(QString::fromLatin1(row), date);
}

// What a read of the block shows beyond its rows: dates, P26 and P24 found
// back (only when the read filled the air page: its hidden rows are stale
// otherwise, and the user's unsaved choice stands), the block's checksum and
// the device's own rules.
void AfterBlockRead(TEepromWindow& w, bool filledAirPage) {
  TEepromForm& form = w.Form();
  ShowDates(w);
  if (filledAirPage) {
    TTcTimes t;
    auto raw = [&](const char* row) {
      const TFormControl* c = form.Control(QString::fromLatin1(row));
      return c ? qRound(NumberOfText(c->Text).value_or(0)) : 0;
    };
    t.Waiting = raw("EGrpTC/0");
    t.Testing = raw("EGrpTC/1");
    t.Opening = raw("EGrpTC/2");
    form.SetIndex(QStringLiteral("CbBxTCPruefzeit"), TcItemOfTimes(t), TChangeSource::Read);
    const TFormControl* field = form.Control(QStringLiteral("RGrpMB0004"));
    form.SetIndex(QStringLiteral("RGrpP24"), P24ItemOfField(field ? field->Index : 0), TChangeSource::Read);
  }
  const TEepromImage& device = w.Images().DeviceImage;
  const int first = Eeprom(w, "EEA_CONST_ANF"), crc = Eeprom(w, "EEA_CONST_CRC");
  for (int a = first; a >= 0 && a <= crc; ++a)
    if (device.At(a) != w.Images().EditImage.At(a)) {
      ShowWarning(QStringLiteral("Fehlerhafte Daten. Bitte neu einlesen!\n\rErrorneous data. Please read out data again!"));
      break;
    }
  for (const QString& m : CheckPlausibility(device, LookupOf(w)).Messages) ShowWarning(m);
  w.Binder().ShowAll();
}

QString DifferentDevice() { return Text("strcDifferentDevicePleaseScan", "Different Device!\r\nPlease scan."); }

// The clears ask nothing; each proves the device first. The device's own
// clears are orders; the additional history is zeroed with its pointer at
// the ring's end.
bool BeforeClear(TEepromWindow& w, const QString& page, QList<TComposedItem>& items) {
  if (w.property(VariantUnreadProperty).toBool()) return false;
  if (!CheckIdentity(TelRead, Wait, w.Ident())) {
    CloseWindow(w, DifferentDevice());
    return false;
  }
  constexpr quint8 ClearCode = 11, HistoryClear = 109, OperatorClear = 82;
  constexpr int OperatorSteps = 4, CycleCountLimit = 20;
  // A clear writes where the symbol file says: one without a symbol the clear
  // needs is refused before anything is sent, naming what is missing.
  QStringList needed;
  if (page == OperatorPage) needed << QStringLiteral("RAM:RES_CYCL_CNT");
  if (page == PelmHistoryPage)
    for (const char* name : {"EEA_ERRORREC_ANF", "EEA_ERRORREC_END", "EEA_ERRORREC_PTR_HIGH", "EEA_ERRORREC_PTR_LOW",
                             "EEA_N_PBReset", "EEA_N_V24CErr"})
      needed << QStringLiteral("EEPROM:") + QLatin1String(name);
  if (const QStringList missing = w.Symbols().MissingSymbols(needed); !missing.isEmpty()) {
    ShowError(LangText(QStringLiteral("strcSymbolsMissing"), QStringLiteral("Symbols missing in the symbol file %1:\n%2"))
                  .arg(TEepromSymbols::SymbolFileName(w.Ident()), missing.join(QStringLiteral(", "))));
    return false;
  }
  const int order = Ram(w, "init_order_byte");
  auto give = [&](quint8 argument) {
    items << TComposedItem{'S', quint16(order + 1), argument, true} << TComposedItem{'S', quint16(order), ClearCode, true};
  };
  auto zero = [&](int first, int last) {
    for (int a = first; a >= 0 && a <= last; ++a) items << TComposedItem{'W', quint16(a), 0, true};
  };
  if (page == OperatorPage) {
    for (int i = 0; i < OperatorSteps; ++i) Wait(TWaits::OperatorStepMs);
    if (ReadByteWithRetry(TelRead, Wait, 'D', Ram(w, "RES_CYCL_CNT")) <= CycleCountLimit) Wait(TWaits::OperatorCycleMs);
    give(OperatorClear);
  } else if (page == HistoryPage) {
    give(HistoryClear);
  } else if (page == PelmHistoryPage) {
    const int end = Eeprom(w, "EEA_ERRORREC_END");
    zero(Eeprom(w, "EEA_ERRORREC_ANF"), end);
    items << TComposedItem{'W', quint16(Eeprom(w, "EEA_ERRORREC_PTR_HIGH")), quint8(end >> 8), true}
          << TComposedItem{'W', quint16(Eeprom(w, "EEA_ERRORREC_PTR_LOW")), quint8(end & 0xFF), true};
    const int counters = Eeprom(w, "EEA_N_PBReset");
    zero(counters, Eeprom(w, "EEA_N_V24CErr") + 2);
  }
  return true;
}

// The fault groups' sums in their hidden row 0 and their combos; the sum chosen unless keep (a language switch)
// leaves the item the user chose.
void ShowSums(TEepromWindow& w, bool operatorPage, bool keep = false) {
  TEepromForm& form = w.Form();
  struct TSum {
    const char* Device;
    const char* Operator;
    const char* Combo;
    const char* OperatorCombo;
  };
  static constexpr TSum Sums[] = {{"EgrpDLFehler", "EGrpDLFehlerKunde", "CbBxDL", "CbBxDLKunde"},
                                  {"EgrpDGFehler", "EGrpDGFehlerKunde", "CbBxDG", "CbBxDGKunde"},
                                  {"EgrpDGMaxFehler", "EGrpDGMaxFehlerKunde", "CbBxDGMax", "CbBxDGmaxKunde"}};
  constexpr int Rows = 11, SumEditLength = 8;
  for (const TSum& sum : Sums) {
    const QString group = QString::fromLatin1(operatorPage ? sum.Operator : sum.Device);
    QStringList texts;
    for (int r = 1; r < Rows; ++r)
      if (const TFormControl* c = form.Control(group + u'/' + QString::number(r))) texts << c->Text;
    form.SetText(group + QStringLiteral("/0"), QString::number(RowSum(texts)));
    // The combo shows the hidden group: each row's value and caption, the sum first.
    QStringList values, captions;
    for (int r = 0; r < Rows; ++r)
      if (const TFormControl* c = form.Control(group + u'/' + QString::number(r))) {
        values << c->Text;
        captions << LangText(c->CaptionKey);
      }
    const QString combo = QString::fromLatin1(operatorPage ? sum.OperatorCombo : sum.Combo);
    const TFormControl* shown = form.Control(combo);
    const int chosen = keep && shown && shown->Index > 0 ? shown->Index : 0;
    w.Binder().ShowAll();
    if (auto* box = qobject_cast<QComboBox*>(w.Binder().Widget(combo))) {
      const QSignalBlocker block(box);
      box->clear();
      box->addItems(SumComboItems(values, captions, SumEditLength));
    }
    form.SetIndex(combo, chosen, TChangeSource::Read);
  }
  w.Binder().ShowAll();
}

// A history page's rows from the ring just read; a pointer outside the
// ring's records shows nothing and says so.
void ShowHistory(TEepromWindow& w, bool additional) {
  TEepromForm& form = w.Form();
  const TEepromImage& image = w.Images().DeviceImage;
  const QString hist = QLatin1String(additional ? "EGrpPelmHist" : "EGrpHist");
  const QString errors = QLatin1String(additional ? "EGrpPelmHist_error" : "EgrpHist_error");
  const QString hours = QLatin1String(additional ? "EGrpPelmBetrStd" : "EgrpBetriebsstd");
  form.SetText(hist + QStringLiteral("/0"), QString::number(CounterAt(image, Eeprom(w, "EEA_H_PON"), 3)));
  const THistoryRing ring = additional
      ? THistoryRing{Eeprom(w, "EEA_ERRORREC_ANF"), Eeprom(w, "EEA_ERRORREC_END"), Eeprom(w, "EEA_ERRORREC_PTR_HIGH"),
                     Eeprom(w, "EEA_ERRORREC_PTR_LOW")}
      : THistoryRing{Eeprom(w, "EEA_F_HIST_ANF"), Eeprom(w, "EEA_F_HIST_END"), Eeprom(w, "EEA_F_HIST_PTR_HIGH"),
                     Eeprom(w, "EEA_F_HIST_PTR_LOW")};
  const std::optional<QList<THistoryRecord>> rows = DecodeHistoryRing(image, ring);
  QStringList faults;
  if (const TFormControl* c = form.Control(QStringLiteral("CbBxFCode"))) faults = w.ItemsOf(*c);
  for (int r = 0; r < HistoryRows; ++r) {
    const THistoryRecord rec = rows ? rows->value(r) : THistoryRecord{};
    const bool none = rec.Code == 0;
    const QString code = additional ? QString::number(rec.Code) : faults.value(rec.Code, QString::number(rec.Code));
    form.SetText(errors + u'/' + QString::number(r), none ? QStringLiteral("--") : code);
    form.SetText(hours + u'/' + QString::number(r), none ? QStringLiteral("--") : QString::number(rec.Hours));
  }
  if (additional) {
    const char* counters[] = {"EEA_N_PBReset", "EEA_N_V24WAdr", "EEA_N_V24CErr"};
    for (int i = 0; i < 3; ++i)
      form.SetText(QStringLiteral("EGrpPelmHistCounter/%1").arg(i),
                   QString::number(CounterAt(image, Eeprom(w, counters[i]), 3)));
  }
  if (!rows) ShowWarning(Text("strcHistoryPointerInvalid", "The fault history's pointer lies outside its records."));
  w.Binder().ShowAll();
}

void JobEnded(TEepromWindow& w, const QString& page, TEepromJob job, bool ok) {
  if (!ok) return;
  // A clear is followed by a read of its page.
  if (job == TEepromJob::Clear) {
    w.ReadPage(page);
    return;
  }
  const bool read = job == TEepromJob::Read || job == TEepromJob::Statistics;
  if (read && page != BurnerPage && page != AirPage) {
    if (page == StatisticsPage || page == OperatorPage) ShowSums(w, page == OperatorPage);
    if (page == HistoryPage || page == PelmHistoryPage) ShowHistory(w, page == PelmHistoryPage);
    return;
  }
  if (page != BurnerPage && page != AirPage) return;
  if (job == TEepromJob::Read && ok) AfterBlockRead(w, page == AirPage || w.property(FillsAirPageProperty).toBool());
  if (job == TEepromJob::Write && ok)
    QTimer::singleShot(TWaits::ReReadAfterWriteMs, &w, [window = QPointer<TEepromWindow>(&w), page] {
      if (window) window->ReadPage(page);
    });
}

QString AdjustCaption(TEepromWindow& w, const QString& caption) {
  const TVariantRead r = ReadVariant(TelRead, Wait, ConfigOf(w), w.Variant().Firmware);
  if (!r.Flags) {
    // No variant known: nothing may be read or written as if it were.
    w.setProperty(VariantUnreadProperty, true);
    ShowError(Text("strcErrorDuringTranslation", "Error during data transfer!"));
    return caption;
  }
  w.setProperty(FlagsProperty, *r.Flags);
  w.setProperty(FmCsaProperty, r.FmCsa);
  if (!r.Trusted) return caption;
  return caption + CaptionSuffix(*r.Flags, w.Variant().Firmware, r.FmCsa);
}

QStringList AdjustItems(const TEepromWindow&, const TFormControl& c, QStringList items) {
  return c.Name == QLatin1String("CbBxFCode") ? FaultItems(std::move(items)) : items;
}

void SelectionChanged(TEepromWindow& w, const QString& control, TChangeSource source) {
  TEepromForm& form = w.Form();
  auto index = [&](const char* name) {
    const TFormControl* c = form.Control(QString::fromLatin1(name));
    return c ? c->Index : -1;
  };
  auto enable = [&](const char* name, bool on) {
    if (TFormControl* c = form.Control(QString::fromLatin1(name))) c->Enabled = on;
  };
  if (control == QLatin1String("RGrpP4")) {
    const bool on = index("RGrpP4") == 1;
    if (!on && source == TChangeSource::User) form.SetIndex(QStringLiteral("RGrpP5"), 0, source);
    enable("RGrpP5", on);
  } else if (control == QLatin1String("RGrpP6") || control == QLatin1String("RGRpP25")) {
    if (control == QLatin1String("RGRpP25") && w.Variant().Has(QStringLiteral("FMCSA"))) {
      if (index("RGrpP6") != 1) form.SetIndex(QStringLiteral("RGrpP6"), 1, source);
      enable("RGrpP6", false);
    }
    enable("RGrpP28", index("RGrpP6") != 1 && index("RGRpP25") == 1);
    enable("ChkBxP31", index("RGRpP25") == 1);
    enable("RGrpP32", index("RGRpP25") == 1);
  } else if (control == QLatin1String("RGrpP24")) {
    enable("CbBxTCPruefzeit", index("RGrpP24") == P24TcItem);
  } else if (control == QLatin1String("CbBxTCPruefzeit") && source != TChangeSource::Read && index("CbBxTCPruefzeit") >= 0) {
    const TTcTimes t = TcTimesOfItem(index("CbBxTCPruefzeit"));
    form.SetText(QStringLiteral("EGrpTC/0"), QString::number(t.Waiting));
    form.SetText(QStringLiteral("EGrpTC/1"), QString::number(t.Testing));
    form.SetText(QStringLiteral("EGrpTC/2"), QString::number(t.Opening));
  }
  w.Binder().ShowAll();
}

// The flame amplifier's calibration: the device proven first, then the block
// compared with its RAM copy, the live offset and test value taken into the
// block, each changed byte written and checked, the block read back. Any
// failure ends it with its reason; nothing is written after one.
void Calibrate(TEepromWindow& w) {
  if (!ConfigurationHolds(w) || !CheckIdentity(TelRead, Wait, w.Ident())) {
    CloseWindow(w, DifferentConfiguration());
    return;
  }
  ShowMessage(FormText(QStringLiteral("strcKalibrieren"), QStringLiteral("For calibration disconnect Io-input!")));
  const QString transferError = Text("strcErrorDuringTranslation", "Error during data transfer!");
  const int first = Eeprom(w, "EEA_CONST_ANF"), crc = Eeprom(w, "EEA_CONST_CRC"), d = MirrorDistance(w);
  TEepromImagePair& images = w.Images();
  auto sealed = [&](const TEepromImage& image) {
    const int sum = BlockChecksum(image.Data(), TEepromImage::Size, first, crc, false);
    return sum >= 0 && image.At(crc) == quint8(sum);
  };
  if (first < 0 || crc < first || !sealed(images.DeviceImage)) {
    ShowMessage(Text("strcCRCError", "CRC-Error!"));
    return;
  }
  // The RAM copy, byte by byte, at the block's EEPROM addresses.
  TEepromImage ram;
  for (int a = first; a <= crc; ++a) {
    const int v = TelRead('D', a + d);
    if (v < 0) {
      ShowError(transferError);
      return;
    }
    ram.Set(a, quint8(v));
  }
  if (!sealed(ram)) {
    ShowError(QStringLiteral("ERROR: RAM-CRC!"));
    return;
  }
  for (int a = first; a <= crc; ++a)
    if (ram.At(a) != images.DeviceImage.At(a)) {
      ShowError(QStringLiteral("ERROR: RAM-Data <> EE-Data!"));
      return;
    }
  const int offset = TelRead('D', Ram(w, "Z_Ion")), test = TelRead('D', Ram(w, "Ion_Tst_0"));
  if (offset < 0 || test < 0) {
    ShowError(transferError);
    return;
  }
  TEepromImage edit = images.DeviceImage;
  edit.Set(Ram(w, "epIonNull") - d, quint8(offset));
  edit.Set(Ram(w, "epIonTst0") - d, quint8(test));
  w.Form().SetText(QStringLiteral("EGrpFlParas/1"), QString::number(offset));
  w.Form().SetText(QStringLiteral("EGrpFlParas/2"), QString::number(test));
  w.Binder().ShowAll();
  edit.Set(crc, quint8(BlockChecksum(edit.Data(), TEepromImage::Size, first, crc, false)));
  bool changed = false;
  for (int a = first; a <= crc; ++a) {
    if (edit.At(a) == images.DeviceImage.At(a)) continue;
    changed = true;
    if (!ActiveProtocol || !ActiveProtocol->IsOpen() ||
        ActiveProtocol->TelXchg('W', quint16(a), nullptr, edit.At(a).value_or(0)) < 0) {
      ShowError(transferError);
      return;
    }
  }
  if (!changed) {
    ShowMessage(Text("strcKeineDatenGeaendert", "No data changed."));
    return;
  }
  // What the device holds now: the block read back.
  for (int a = first; a <= crc; ++a) {
    const int v = TelRead('R', a);
    if (v < 0 || quint8(v) != edit.At(a)) {
      ShowError(transferError);
      return;
    }
  }
  ShowMessage(FormText(QStringLiteral("strcGeraetAusschalten"), QStringLiteral("Switch off device!")));
}

// The inputs, monitors and outputs in LED groups (the fault output red), the
// status as two digits with their decimal points beside them.
const TLedPanelSpec& ProcessPanel() {
  static const TLedPanelSpec spec{QStringLiteral("TbShtBurner"),
                                  {{QStringLiteral("LEDGrpInputs1"), 5},
                                   {QStringLiteral("LEDGrpInputs2"), 4},
                                   {QStringLiteral("LEDGrpOutputs"), 10}},
                                  {{QStringLiteral("LEDZehner"), 1},
                                   {QStringLiteral("LEDZehnerDot"), 0},
                                   {QStringLiteral("LEDEiner"), 1},
                                   {QStringLiteral("LEDEinerDot"), 0}},
                                  QStringLiteral("LEDGrpOutputs"),
                                  8};
  return spec;
}

// The status digits as the device sends them; blank without an answer.
void ShowStatusDigits(TEepromWindow& w, const TSevenSegment& s) {
  TEepromForm& form = w.Form();
  form.SetText(QStringLiteral("LEDZehner"), s.Tens);
  form.SetText(QStringLiteral("LEDZehnerDot"), s.TensDot);
  form.SetText(QStringLiteral("LEDEiner"), s.Units);
  form.SetText(QStringLiteral("LEDEinerDot"), s.UnitsDot);
  w.Binder().ShowAll();
  ShowLedDigits(w, ProcessPanel());
}

// Every tenth answer of the process poll proves the device is still the one.
void PollRefreshed(TEepromWindow& w) {
  const int count = w.property(PollCountProperty).toInt() + 1;
  w.setProperty(PollCountProperty, count % IdentityEveryAnswers);
  if (count == IdentityEveryAnswers && !CheckIdentity(TelRead, Wait, w.Ident()))
    CloseWindow(w, DifferentDevice());
}

// Leaving the process page starts the count of answers before the next identity proof anew.
void PageShown(TEepromWindow& w, const QString& page) {
  if (page != ProcessPanel().Page) w.setProperty(PollCountProperty, 0);
}

void LevelApplied(TEepromWindow& w) {
  const bool unread = w.property(VariantUnreadProperty).toBool();
  if (QPushButton* report = w.Button(w.Kind().ReportButton))
    report->setEnabled(std::ranges::all_of(ReportPages, [&w](const QString& p) { return w.PageReadOnce(p); }));
  if (QPushButton* calib = w.Button(CalibrationButton))
    calib->setEnabled(w.Level() == TEepromWindow::LevelOnline && !unread && !w.PageBusy(BurnerPage));
  if (!unread) return;
  for (const TPageBinding& pb : w.Bindings().Pages())
    for (const QString& name : {pb.ReadButton, pb.WriteButton})
      if (QPushButton* b = w.Button(name)) b->setEnabled(false);
}

// What the layout rules of the caption cannot say, again after each language
// switch (the rules start from every control shown and enabled): the bus
// parameters P31 and P32 only with variant bit 4, and the control rules of
// the values shown.
// The fault history shows each fault's whole text: its edits as wide as the longest text of the fault list.
void FitHistoryTexts(TEepromWindow& w) {
  auto* rows = w.findChild<TEditGroup*>(QStringLiteral("EgrpHist_error"));
  const TFormControl* list = w.Form().Control(QStringLiteral("CbBxFCode"));
  if (!rows || !list) return;
  WidenToFit(*rows, w.ItemsOf(*list));
}

void UpdateStrings(TEepromWindow& w) {
  constexpr int BusParameters = 0x10;
  if (!(w.property(FlagsProperty).toInt() & BusParameters))
    for (const char* name : {"ChkBxP31", "RGrpP32"})
      if (TFormControl* c = w.Form().Control(QString::fromLatin1(name))) c->Visible = false;
  for (const char* control : {"RGrpP4", "RGRpP25", "RGrpP6", "RGrpP24"})
    SelectionChanged(w, QString::fromLatin1(control), TChangeSource::Read);
  w.Binder().ShowAll();
  ShowLedCaptions(w, ProcessPanel());
  // What was read, shown again with the texts of the new language.
  if (w.PageReadOnce(StatisticsPage)) ShowSums(w, false, true);
  if (w.PageReadOnce(OperatorPage)) ShowSums(w, true, true);
  if (w.PageReadOnce(HistoryPage)) ShowHistory(w, false);
  FitHistoryTexts(w);
}

void Built(TEepromWindow& w) {
  BuildLedPanel(w, ProcessPanel());
  UpdateStrings(w);
  // The calibration beside the burner page's buttons, at the online level only.
  if (QPushButton* read = w.Button(QStringLiteral("BtnFSRead")); read && read->parentWidget()) {
    auto* calib = new QPushButton(read->parentWidget());
    calib->setObjectName(CalibrationButton);
    calib->setText(FormText(CalibrationButton, QStringLiteral("Calibration")));
    if (auto* row = read->parentWidget()->layout()) row->addWidget(calib);
    w.AddButton(CalibrationButton, calib);
    QObject::connect(calib, &QPushButton::clicked, &w, [&w] { Calibrate(w); });
  }
  // The additional history's own text file.
  if (QBoxLayout* column = w.PageColumn(PelmHistoryPage)) {
    auto* save = new QPushButton(w.Pages()->findChild<QWidget*>(PelmHistoryPage));
    save->setObjectName(PelmSaveButton);
    save->setText(FormText(PelmSaveButton, QStringLiteral("Save")));
    column->addWidget(save);
    w.AddButton(PelmSaveButton, save);
    QObject::connect(save, &QPushButton::clicked, &w, [&w] {
      QString name;
      if (ExecuteSaveDialog(QStringLiteral("Fehlerprotokoll"),
                            LangText(QStringLiteral("strcFilterTXT"), QStringLiteral("Protocol (*.TXT)|*.TXT")),
                            LangText(QStringLiteral("strcDefaultExtTXT"), QStringLiteral("*.TXT")), name))
        SavePelmHistory(w, name);
    });
  }
  TProcessPoller* poller = w.Poller();
  if (!poller) return;
  poller->SetFailureDelay(0);  // a failed poll goes out again at once
  QObject::connect(poller, &TProcessPoller::Blank, &w, [&w] { ShowStatusDigits(w, {}); });
  QObject::connect(poller, &TProcessPoller::Refreshed, &w, [&w] { PollRefreshed(w); });
}

void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  auto number = [&](const char* name) {
    const TFormControl* c = form.Control(QString::fromLatin1(name));
    return c ? qRound(NumberOfText(c->Text).value_or(0)) : 0;
  };
  ShowStatusDigits(w, SevenSegmentDigits(number("LED_Zehner"), number("LED_Einer")));
  const TFormControl* fault = form.Control(QStringLiteral("CbBxFCode"));
  const TFormControl* start = form.Control(QStringLiteral("LEDGrpInputs1_0"));
  const TFormControl* air = form.Control(QStringLiteral("LEDGrpInputs1_2"));
  const int step = number("S5Step");
  // The controlled air flow of the purge step, without a start-up signal.
  constexpr int PurgeStep = 4, VentilatingItem = 15;
  int item = step;
  if (fault && fault->Index > 0)
    item = -1;
  else if (step == PurgeStep && start && !start->Checked && air && air->Checked)
    item = VentilatingItem;
  form.SetIndex(QStringLiteral("cbBxStatus"), item, TChangeSource::Read);
  w.Binder().ShowAll();
}

// A file written whole (the overwrite question first).
bool WriteTextFile(const QString& fileName, const QStringList& lines) {
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

// The file of a parameter page: the page caption and the window caption,
// an empty line, the page's rows.
bool SaveGroupFile(TEepromWindow& w, const QString& group, const QString& fileName) {
  const TFormFileGroup* g = w.Form().FileGroup(group);
  if (!g || !w.ValidatePages({g->Page})) return false;
  const TParamFileTexts t = w.FileTexts();
  const bool air = g->Page == AirPage;
  QStringList lines{t.Caption(w.Form().PageCaptionKey(g->Page)) + QLatin1Char(' ') + w.Caption(), QString()};
  lines << (air ? WriteServiceLines(w.Form(), ServiceFileWidth(w.Form(), t), t)
                : WriteFSLines(w.Form(), FSFileWidth(w.Form(), t), t));
  return WriteTextFile(fileName, lines);
}

// A parameter page's file: the air-control file by key, the burner file by
// position. Refused whole (header, a line no control takes) with the form unchanged.
bool LoadGroupFile(TEepromWindow& w, const QString& group, const QString& fileName) {
  const TFormFileGroup* g = w.Form().FileGroup(group);
  QStringList lines;
  if (!g || !ReadParamTextLines(fileName, lines)) return false;
  const TParamFileTexts t = w.FileTexts();
  const QString name = QFileInfo(fileName).fileName();
  THeaderFacts facts;
  facts.Caption = w.Caption();
  facts.KindText = t.Caption(w.Form().PageCaptionKey(g->Page));
  std::optional<QString> refused;
  if (const THeaderCheck header = CheckHeader(THeaderPolicy::Vtk370, lines.value(0), facts, THeaderMessages::Current());
      header.Refusal)
    refused = FileLineError(name, 0, *header.Refusal);
  else if (g->Page == AirPage)
    refused = LoadAirRows(w.Form(), lines, name, t);
  else
    refused = LoadSinglePageRows(w.Form(), lines, name, g->Page, t);
  if (!refused && g->Page == AirPage) {
    // The rules of the loaded values, and the loaded TC period split into its times.
    for (const char* control : {"RGRpP25", "RGrpP6", "CbBxTCPruefzeit"})
      SelectionChanged(w, QString::fromLatin1(control), TChangeSource::File);
  }
  w.Binder().ShowAll();
  if (refused) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

QStringList Report(const TEepromWindow& w, int* width) {
  return ServiceReportLines(w.Form(), w.FileTexts(), width);
}

void PageSetup(TEepromWindow& w, const QString& page, TEepromPageSpec& spec, TComposerPolicy& policy) {
  // The window proves the device itself before every job.
  policy.Identity = TIdentityItems::None;
  if (page != BurnerPage && page != AirPage) return;
  spec.Verify = false;
  if (w.Variant().Firmware == 1) {
    policy.Tail = TWriteTail::Closing;
  } else {
    constexpr quint8 StoreArgument = 199, StoreCode = 1;
    policy.Tail = TWriteTail::PackedDateOrder;
    policy.DateAddress = Eeprom(w, "EEA_Password") + 6;
    policy.OrderAddress = Ram(w, "init_order_byte");
    policy.OrderArgument = StoreArgument;
    policy.OrderValue = StoreCode;
  }
  spec.Prepared = [&w](int) { return Plausible(w); };
  spec.BeforeSend = [&w](int) { return BeforeSend(w); };
}

}  // namespace

bool SavePelmHistory(TEepromWindow& w, const QString& fileName) {
  const QStringList lines = PelmHistoryLines(w.Form(), w.Caption(),
                                             QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                                             w.FileTexts());
  return WriteTextFile(fileName, lines);
}

QStringList FaultItems(QStringList items) {
  // The one fault text whose quotation marks a quoted item list cannot carry.
  constexpr int QuotedFault = 86;
  if (items.size() > QuotedFault) items[QuotedFault] = FormText(QStringLiteral("strcFCode86"), items.at(QuotedFault));
  return items;
}

TVariant VariantOfCaption(const QString& caption, const QString& ident) {
  TVariant v = VariantOf(caption, ident, TFirmwareDigits::Chars3To4);
  if (caption.contains(QLatin1String(" TC"))) v.Flags.insert(QStringLiteral("TC"));
  if (caption.contains(QLatin1String("FM/CSA"))) v.Flags.insert(QStringLiteral("FMCSA"));
  return v;
}

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.DescriptionName = QStringLiteral("VTK300");
  kind.Digits = TFirmwareDigits::Chars3To4;
  kind.WriteReadsFirst = false;
  kind.TransferAllPages = {BurnerPage, AirPage};
  kind.VariantOfCaption = VariantOfCaption;
  kind.AdjustCaption = AdjustCaption;
  kind.AdjustItems = AdjustItems;
  kind.PageSetup = PageSetup;
  kind.BeforeRead = BeforeRead;
  kind.BeforeWrite = BeforeWrite;
  kind.FormToImage = FormToImage;
  kind.JobEnded = JobEnded;
  kind.ClearAsks = false;
  kind.BeforeClear = BeforeClear;
  kind.SelectionChanged = SelectionChanged;
  kind.ProcessAnswered = ProcessAnswered;
  kind.Built = Built;
  kind.LevelApplied = LevelApplied;
  kind.PageShown = PageShown;
  kind.LanguageSwitched = UpdateStrings;
  // The pages read stay read over a language switch (the report needs them).
  kind.LanguageRereads = false;
  kind.SaveButton.clear();
  kind.LoadButton.clear();
  kind.ReportButton = QStringLiteral("BtnStatisticSave");
  kind.SaveGroupFile = SaveGroupFile;
  kind.LoadGroupFile = LoadGroupFile;
  kind.Report = Report;
  return kind;
}

TfrmVTK300KS::TfrmVTK300KS(const TWindowContext& context, QWidget* parent)
    : TEepromWindow(context, WindowKind(), parent) {}

}  // namespace Vtk370
