/*
 * Completes the statistics pages after a read and sends the customer and fault resets. While a
 * page is read, the engine's answers are matched with four counter symbols and kept by engine
 * page; StatisticsRead then adds them to the counter texts and rebuilds sums and dates.
 * StatisticsReadStarts has to run before the read, or bytes of the previous one could be added.
 * The two resets run on engine pages of their own, so the end of their jobs can be told from that
 * of a page read.
 */
#include "devices/eeprom/rq40/rq40statistics.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <optional>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "devices/eeprom/rq/funccode.h"
#include "devices/eeprom/rq/rqcommission.h"
#include "devices/eeprom/rq40/rq40.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace Rq40 {

namespace {

const char* const StatisticsStateName = "rq40Statistics";
const QString ResetCustomerButton = QStringLiteral("BtnStatisticResetCustomer");
const QString ResetFaultButton = QStringLiteral("BtnResetFCode");
// The low bytes in the order of counter rows 0..3.
constexpr std::array<std::pair<char, const char*>, 4> LowBytes{
    {{'D', "cycle_Lowb"}, {'D', "nOpen_Lowb"}, {'X', "nSWR1_Lowb"}, {'X', "nSWR2_Lowb"}}};
// Also the bound for indexing the four-element low byte array, so it must not exceed the size of
// LowBytes.
constexpr int CounterRowsWithLowByte = 4;
// The position in this list is the row of "EGrpResetData" that shows the date.
const QStringList AckDates{QStringLiteral("EEA_CYCLE_DATE"), QStringLiteral("EEA_OPEN_DATE"),
                           QStringLiteral("EEA_SWR_DATE")};
const QString UserDate = QStringLiteral("EEA_USER_DATE");
constexpr int DateBytes = 3;

struct TPageGroups {
  QString Page;
  QString Warnings, Errors, Counters;  // row groups
  QString WarningCombo, ErrorCombo;
  int WarningRows, ErrorRows;
};
const TPageGroups Groups[] = {
    {StatisticsPage, QStringLiteral("EGrpWarnings"), QStringLiteral("EGrpErrors"), QStringLiteral("EGrpCounter"),
     QStringLiteral("CbBxWarnings"), QStringLiteral("CbBxErrors"), 6, 5},
    {CustomerPage, QStringLiteral("EGrpWarningsCustomer"), QStringLiteral("EGrpErrorsCustomer"),
     QStringLiteral("EGrpCounterCustomer"), QStringLiteral("CbBxWarningsCustomer"),
     QStringLiteral("CbBxErrorsCustomer"), 6, 5}};

QString StatisticsText(const QString& key, const QString& fallback) {
  return LangText(FormName + QLatin1Char('.') + key, fallback);
}
QString StatisticsRow(const QString& group, int row) {
  return group + QLatin1Char('/') + QString::number(row);
}

class TStatState : public QObject {
 public:
  explicit TStatState(QObject* parent) : QObject(parent) {
    setObjectName(QString::fromLatin1(StatisticsStateName));
  }
  // Keyed by page because both statistics pages ask for the same four addresses; an empty entry
  // means that byte was not answered in this read.
  QHash<int, std::array<std::optional<quint8>, 4>> Low;  // by engine page
  // Both page numbers stay -1 when the window has no engine; the functions that would use them for
  // a job return before that.
  int ResetPage = -1;   // the customer reset's job
  int FaultPage = -1;   // the fault reset's job
};

TStatState& StatisticsStateOf(TEepromWindow& w) {
  if (auto* s =
          w.findChild<TStatState*>(QString::fromLatin1(StatisticsStateName), Qt::FindDirectChildrenOnly))
    return *s;
  return *new TStatState(&w);
}

const TPageGroups* GroupsOf(const QString& page) {
  for (const TPageGroups& g : Groups)
    if (g.Page == page) return &g;
  return nullptr;
}

// Receives the answers of every engine page, so it first drops those of pages without statistics
// groups. A symbol without an address matches nothing, and its counter then keeps the text the
// read gave it.
void LowByteAnswered(TEepromWindow& w, int page, char cmd, int address, quint8 value) {
  TStatState& s = StatisticsStateOf(w);
  const QString name = w.PageOfEngine(page);
  if (!GroupsOf(name)) return;
  for (size_t i = 0; i < LowBytes.size(); ++i) {
    const QString symbol = QString::fromLatin1(LowBytes[i].second);
    const std::optional<int> at =
        LowBytes[i].first == 'X' ? w.Symbols().XramAddress(symbol) : w.Symbols().RamAddress(symbol);
    // The command is compared as well as the address, because the same number can be an address in
    // RAM and in XRAM.
    if (cmd == LowBytes[i].first && at && *at == address) s.Low[page][i] = value;
  }
}

// The sum combo of a row group: item 0 the sum and its bare caption.
void RebuildSum(TEepromWindow& w, const QString& combo, const QString& group, int rows, const QString& captionKey,
                const QString& fallback) {
  auto* box = w.findChild<QComboBox*>(combo);
  if (!box) return;
  QList<Rq::TSumRow> sumRows;
  for (int r = 0; r < rows; ++r) {
    const TFormControl* c = w.Form().Control(StatisticsRow(group, r));
    // Hidden rows are left out of the list and so out of the sum.
    if (!c || !c->Visible) continue;
    // The length passed on is at least 5: a control of length 3 gives 5, one of length 8 stays 8.
    // A caption without a translation falls back to the control's name.
    sumRows << Rq::TSumRow{c->Text, qMax(c->Length, 5), LangText(c->CaptionKey, c->Name)};
  }
  box->clear();
  box->addItems(Rq::SumComboItems(StatisticsText(captionKey, fallback), sumRows));
  box->setCurrentIndex(0);
}

// A symbol without an address leaves the control as it is, while a byte missing from the device
// image blanks it. Day, month and year stand at consecutive addresses: with the symbol at 40 they
// are read from 40, 41 and 42.
void ShowDate(TEepromWindow& w, const QString& control, const QString& symbol) {
  const std::optional<int> at = w.Symbols().EepromAddress(symbol);
  if (!at) return;
  const TEepromImage& image = w.Images().DeviceImage;
  const std::optional<quint8> d = image.At(*at), m = image.At(*at + 1), y = image.At(*at + 2);
  w.Form().SetText(control, d && m && y ? Rq::FormatDeviceDate(*d, *m, *y) : QString());
}

// Writes today's date as three single-byte items at consecutive addresses. The list is empty when
// the symbol has no address, which callers can append without effect or test for.
QList<TComposedItem> DateItems(const TEepromSymbols& symbols, const QString& symbol) {
  const std::optional<int> at = symbols.EepromAddress(symbol);
  if (!at) return {};
  const QList<quint8> bytes = Rq::DeviceDateBytes(Rq::TClock::Today());
  QList<TComposedItem> items;
  for (int i = 0; i < DateBytes; ++i) items << TComposedItem{'W', quint16(*at + i), bytes.at(i), true};
  return items;
}

// The code goes out first and its check byte second. Without both addresses there is no value, and
// the callers then send nothing at all.
std::optional<QList<TComposedItem>> FunctionItems(const TEepromSymbols& symbols, TFunctionCode code) {
  const std::optional<TFunctionAddresses> fc = FunctionCodeAddresses(symbols);
  if (!fc) return std::nullopt;
  return QList<TComposedItem>{{'S', quint16(fc->Code), quint8(code), true},
                              {'S', quint16(fc->Check), FunctionCodeCheckByte(code), true}};
}

// The fault code the process page shows (both combos follow F_Code).
int ShownFaultCode(const TEepromWindow& w) {
  // A maintenance code (21 to 23) wins, looked for first in the warning combo and then in the
  // fault combo; the item index is taken as the code. Warning 22 with fault 7 gives 22, warning 5
  // with fault 7 gives 7, and a missing fault combo gives -1.
  for (const char* name : {"CbBxFCodeWarning", "CbBxFCode"})
    if (const TFormControl* c = w.Form().Control(QString::fromLatin1(name)); c && c->Index >= 21 && c->Index <= 23)
      return c->Index;
  const TFormControl* c = w.Form().Control(QStringLiteral("CbBxFCode"));
  return c ? c->Index : -1;
}

// Runs at the end of every engine job and picks out the two resets by page number. The read is
// started before the buttons are set, so their state can already take it into account. A failed
// customer reset reads nothing but still updates the buttons.
void StatisticsJobEnded(TEepromWindow& w, int page, bool ok) {
  TStatState& s = StatisticsStateOf(w);
  if (page == s.ResetPage && ok) w.ReadPage(CustomerPage);  // the cleared counters
  if (page == s.ResetPage || page == s.FaultPage) ApplyStatisticsButtons(w);
}

// Registers the button with the window under its name, which is how the language and enabling
// functions find it later. Returns null when the page does not exist, and the caller then connects
// nothing.
QPushButton* AddButton(TEepromWindow& w, const QString& page, const QString& name) {
  QBoxLayout* column = w.PageColumn(page);
  QWidget* sheet = w.Pages() ? w.Pages()->findChild<QWidget*>(page) : nullptr;
  if (!column || !sheet) return nullptr;
  auto* b = new QPushButton(sheet);
  b->setObjectName(name);
  column->addWidget(b);
  w.AddButton(name, b);
  return b;
}

}  // namespace

void BuildStatistics(TEepromWindow& w) {
  for (const TPageGroups& g : Groups) {
    QBoxLayout* column = w.PageColumn(g.Page);
    QWidget* sheet = w.Pages() ? w.Pages()->findChild<QWidget*>(g.Page) : nullptr;
    // A page this window lacks is skipped; RebuildSum and the relabelling likewise pass over a
    // combo that was not made.
    if (!column || !sheet) continue;
    for (const QString& name : {g.WarningCombo, g.ErrorCombo}) {
      auto* box = new QComboBox(sheet);
      box->setObjectName(name);
      column->addWidget(box);
    }
  }
  QPointer<TEepromWindow> alive(&w);
  if (QPushButton* b = AddButton(w, CustomerPage, ResetCustomerButton))
    QObject::connect(b, &QPushButton::clicked, &w, [alive] {
      if (alive) ResetCustomerStatistics(*alive);
    });
  if (QPushButton* b = AddButton(w, QStringLiteral("TbShtProcess"), ResetFaultButton))
    QObject::connect(b, &QPushButton::clicked, &w, [alive] {
      if (alive) ResetFault(*alive);
    });
  // Called before the engine is tested, so that a window without one gets its captions too.
  StatisticsLanguage(w);
  TEepromJobEngine* engine = w.Engine();
  if (!engine) return;
  // The pages are added before the signals are connected, so both handlers find valid page numbers
  // in the state.
  TStatState& s = StatisticsStateOf(w);
  TEepromPageSpec reset;
  reset.Name = QStringLiteral("customer reset");
  reset.Verify = false;
  s.ResetPage = engine->AddPage(reset);
  TEepromPageSpec fault;
  fault.Name = QStringLiteral("fault reset");
  fault.Verify = false;
  s.FaultPage = engine->AddPage(fault);
  QObject::connect(engine, &TEepromJobEngine::ValueAnswered, &w, [alive](int page, char cmd, int address, quint8 value) {
    if (alive) LowByteAnswered(*alive, page, cmd, address, value);
  });
  QObject::connect(engine, &TEepromJobEngine::JobEnded, &w, [alive](int page, TEepromJob, bool ok) {
    if (alive) StatisticsJobEnded(*alive, page, ok);
  });
}

void StatisticsLanguage(TEepromWindow& w) {
  if (QPushButton* b = w.Button(ResetCustomerButton))
    b->setText(StatisticsText(ResetCustomerButton, QStringLiteral("&Rücksetzen")));
  if (QPushButton* b = w.Button(ResetFaultButton))
    b->setText(StatisticsText(ResetFaultButton, QStringLiteral("Störung &rücksetzen")));
  for (const TPageGroups& g : Groups) {
    // The bare captions until the first read sums them; after it the sums in the new language, the item shown
    // kept (the page stays read).
    const auto relabel = [&w](const QString& combo, const QString& group, int rows, const QString& key,
                              const QString& fallback) {
      auto* box = w.findChild<QComboBox*>(combo);
      if (!box) return;
      // One item or none means that no sums have been built yet.
      if (box->count() <= 1) {
        box->clear();
        box->addItem(StatisticsText(key, fallback));
        return;
      }
      const int shown = box->currentIndex();
      RebuildSum(w, combo, group, rows, key, fallback);
      // The new list can be shorter if rows have been hidden since: with item 4 shown and three
      // items left, the selection goes back to the sum at 0.
      box->setCurrentIndex(shown < box->count() ? shown : 0);
    };
    relabel(g.WarningCombo, g.Warnings, g.WarningRows, QStringLiteral("strcSummeWarnungen"),
            QStringLiteral("Summe Warnungen"));
    relabel(g.ErrorCombo, g.Errors, g.ErrorRows, QStringLiteral("strcSummeStoerungen"),
            QStringLiteral("Summe Störungen"));
  }
}

void StatisticsReadStarts(TEepromWindow& w, const QString& page) {
  if (!GroupsOf(page)) return;
  // Without this, a byte left unanswered in the new read would be replaced by the one from the
  // read before.
  StatisticsStateOf(w).Low.remove(w.EnginePage(page));
}

void StatisticsRead(TEepromWindow& w, const QString& page) {
  const TPageGroups* g = GroupsOf(page);
  if (!g) return;
  TStatState& s = StatisticsStateOf(w);
  // When no answer came for this page, value() gives four empty entries and the counter texts stay
  // as read.
  const auto low = s.Low.value(w.EnginePage(page));
  for (int r = 0; r < CounterRowsWithLowByte; ++r) {
    const TFormControl* c = w.Form().Control(StatisticsRow(g->Counters, r));
    // The sum replaces the text it was made from, so a second call without a new read would start
    // from the already completed counter.
    if (c && low[size_t(r)]) w.Form().SetText(c->Name, Rq::AddCounterLowByte(c->Text, *low[size_t(r)]));
  }
  RebuildSum(w, g->WarningCombo, g->Warnings, g->WarningRows, QStringLiteral("strcSummeWarnungen"),
             QStringLiteral("Summe Warnungen"));
  RebuildSum(w, g->ErrorCombo, g->Errors, g->ErrorRows, QStringLiteral("strcSummeStoerungen"),
             QStringLiteral("Summe Störungen"));
  if (page == CustomerPage) {
    for (int r = 0; r < AckDates.size(); ++r)
      ShowDate(w, StatisticsRow(QStringLiteral("EGrpResetData"), r), AckDates.at(r));
    ShowDate(w, QStringLiteral("EGrpResetDate/0"), UserDate);
  }
  w.Binder().ShowAll();
}

void ApplyStatisticsButtons(TEepromWindow& w) {
  TStatState& s = StatisticsStateOf(w);
  const TEepromJobEngine* engine = w.Engine();
  // The engine test comes first here, and the buttons test this flag before they ask the engine,
  // so a null engine is not dereferenced.
  const bool online = engine && w.Level() != TEepromWindow::LevelOffline;
  // Held back during a read of the customer page too, since the reset ends by reading that page;
  // the fault reset waits for its own job alone.
  if (QPushButton* b = w.Button(ResetCustomerButton))
    b->setEnabled(online && !engine->Busy(s.ResetPage) && !w.PageBusy(CustomerPage));
  if (QPushButton* b = w.Button(ResetFaultButton)) b->setEnabled(online && !engine->Busy(s.FaultPage));
}

void ResetCustomerStatistics(TEepromWindow& w) {
  TStatState& s = StatisticsStateOf(w);
  TEepromJobEngine* engine = w.Engine();
  // The button's conditions are tested again because this function can also be called without a
  // click.
  if (!engine || engine->Busy(s.ResetPage) || w.PageBusy(CustomerPage)) return;
  // The window can be closed while the question is open, so it and the engine are looked at again
  // after the answer.
  QPointer<TEepromWindow> alive(&w);
  if (!AskYesNo(StatisticsText(QStringLiteral("strcStatistikRuecksetzen"),
                               QStringLiteral("Soll die Statistik wirklich rückgesetzt werden?"))))
    return;
  if (!alive || engine->Closed()) return;
  std::optional<QList<TComposedItem>> items = FunctionItems(w.Symbols(), TFunctionCode::ResetCustomerStats);
  if (!items) return;
  *items << DateItems(w.Symbols(), UserDate);
  // The function code and its check byte come first, then the three date bytes: five items. If the
  // date symbol has no address, the two function code items go out alone.
  engine->Clear(s.ResetPage, TIdentityItems::Partial, *items);
  ApplyStatisticsButtons(w);
}

void ResetFault(TEepromWindow& w) {
  TStatState& s = StatisticsStateOf(w);
  TEepromJobEngine* engine = w.Engine();
  if (!engine || engine->Busy(s.FaultPage)) return;
  std::optional<QList<TComposedItem>> items = FunctionItems(w.Symbols(), TFunctionCode::ResetFault);
  if (!items) return;
  const QString dateSymbol = Rq::MaintenanceDateSymbol(ShownFaultCode(w));
  const QList<TComposedItem> date = dateSymbol.isEmpty() ? QList<TComposedItem>{} : DateItems(w.Symbols(), dateSymbol);
  // For notice 22 with a known date address, two function code items and three date bytes go out
  // together through Clear. A code without a date symbol, or a symbol without an address, sends
  // the two items alone.
  if (date.isEmpty()) {
    engine->Items(s.FaultPage, *items);
  } else {
    // A date into the EEPROM: only behind the device's identity.
    engine->Clear(s.FaultPage, TIdentityItems::Partial, *items + date);
  }
  // The job just queued is taken into account at once, so a second click finds the button disabled
  // while it runs.
  ApplyStatisticsButtons(w);
}

}  // namespace Rq40
