#include "core/viewlist.h"

#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QLoggingCategory>
#include <QPainter>
#include <array>
#include <cmath>
#include <limits>

#include "core/busdevice.h"
#include "core/formatfixed.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/symbols.h"
#include "core/textfile.h"
#include "core/widgets/binding.h"
#include "core/xchgbyte.h"

Q_LOGGING_CATEGORY(lcViewList, "varnik.viewlist")

namespace {

bool IsWhole(double e) {
  if (!std::isfinite(e)) return false;
  // Tolerates the binary noise of repeated scaling (0.07 x 10 x 10).
  return std::fabs(e - std::nearbyint(e)) <= 1e-9 * std::fabs(e);
}

double UsableFactor(double factor, const QString& name) {
  if (factor != 0 && std::isfinite(factor)) return factor;
  qCWarning(lcViewList) << "variable" << name << ": factor" << factor << "unusable, 1 kept";
  return 1;
}

// The burner process values in the order the process views show them.
const char* const kProcessValueOrder[] = {
    "mS_Relais",
    "V1ZG",
    "V2HG",
    "Zuend",
    "aLV",
    "mk_ZG",
    "mk_HG",
    "mk_Ready",
    "SK1",
    "SK2",
    "TH",
    "TH_2",
    "H_FL",
    "eFE",
    "ePP",
    "eLV",
    "eDP_OCS",
    "Z_FL",
    "tFE",
    "Z_ION_DMUEA",
    "H_ION_DMUEA",
    "EPZ_IONOFFDMUEA",
    "EPH_IONOFFDMUEA",
};

// How each display kind shows a value, and in which controls. The kinds not
// set here (0, 1, 8, 10, a fault code shown by the window itself, a graph
// item without control) show nothing and take any control.
constexpr int kViewKindCount = vkVisible + 1;
constexpr std::array<TBinding, kViewKindCount + 1> MakeViewBindings() {
  std::array<TBinding, kViewKindCount + 1> b{};
  b[vkEdit] = {TShowAs::Number, TControl::Edit};
  b[vkText] = {TShowAs::Number, TControl::Label};
  b[vkCheckBox] = {TShowAs::Checked, TControl::CheckBox};
  b[vkCheckBoxExact] = {TShowAs::CheckedExact, TControl::CheckBox};
  b[vkRadioGroup] = {TShowAs::IndexTruncated, TControl::RadioGroup};
  b[vkComboBox] = {TShowAs::Index, TControl::ComboBox};
  b[vkListBox] = {TShowAs::Index, TControl::ListBox};
  b[vkLed] = {TShowAs::Checked, TControl::Led};
  b[vkVisible] = {TShowAs::Visible, AnyControl};
  return b;
}
constexpr std::array<TBinding, kViewKindCount + 1> kViewBindings = MakeViewBindings();
// Kinds beyond the table take its last row, which shows nothing.
const TBinding& ViewBindingOf(quint8 kind) { return kViewBindings[size_t(qMin(int(kind), kViewKindCount))]; }

TViewItemArgs GraphArgs(const QString& name) {
  TViewItemArgs a{.Name = name, .DataTyp = dtSChar, .ViewKind = vkGraph, .Precision = 4, .Decimals = 0};
  if (CurrentBusDevice) {
    if (const TProcessVar* pv = FindVarByName(CurrentBusDevice->ProcessVars, name)) {
      a.DataTyp = pv->DataTyp;
      a.Offset = pv->Offset;
      a.Factor = pv->Factor;
    }
  }
  return a;
}

}  // namespace

int AutoDecimals(double factor, double offset, int precision) {
  if (factor == 0 || !std::isfinite(factor)) factor = 1;
  int decimals = 0;
  double e = factor + offset;
  while (!IsWhole(e) && decimals < 6) {
    ++decimals;
    e *= 10;
  }
  if (decimals > 1) {
    const QString t = QString::number(std::nearbyint(1 / factor) - 1, 'f', 0);
    if (t.size() < decimals) decimals = int(t.size());
  }
  if (decimals > 0 && QString::number(9999.0, 'f', decimals).size() > precision) --decimals;
  return decimals;
}

// ---------------------------------------------------------------------------
// TViewItem

TViewItem::TViewItem(const TViewItemArgs& a)
    : TmueC_Var(QString(), QString(), a.Name, a.DataTyp, a.Offset, UsableFactor(a.Factor, a.Name)),
      Control(a.Control),
      Precision(a.Precision),
      Decimals(a.Decimals) {
  ViewKind = a.ViewKind;
  Device = a.Device ? a.Device : CurrentBusDevice;
  if (Decimals < 0) Decimals = AutoDecimals(Factor, Offset, Precision);
  if (Precision <= Decimals) Precision = Decimals + 4;
}

TViewItem::~TViewItem() = default;

QWidget* TViewItem::ShownControl() const { return BoundControl(Control.data(), ViewBindingOf(ViewKind)); }

void TViewItem::ShowValue(const TXChgBytes* buffer, int i) {
  bool ok = false;
  const double v = toValue(buffer, i, &ok);
  if (!ok) return;
  LastValue = v;
  showInControl(v);
}

void TViewItem::showInControl(double v) {
  QWidget* c = ShownControl();
  if (!c) return;
  if (ViewKind == vkEdit) {
    if (SubstituteText != QLatin1String("#") && v < MinValue)
      ShowText(c, SubstituteText);
    else
      ShowNumber(c, v, qMax(4, Precision), Decimals);  // an edit shows at least four digits
    return;
  }
  ShowAs(c, ViewBindingOf(ViewKind).As, v, Precision, Decimals);
}

// ---------------------------------------------------------------------------
// TParaItem

TParaItem::TParaItem(const TParaItemArgs& a)
    : TViewItem({.Name = a.Name,
                 .DataTyp = a.DataTyp,
                 .Offset = a.Offset,
                 .Factor = a.Factor,
                 .Control = a.Control,
                 .ViewKind = a.ViewKind,
                 .Precision = a.Precision,
                 .Decimals = a.Decimals,
                 .Device = a.Device}),
      LabelControl(a.LabelControl),
      ParaTag(a.Tag) {
  MinValue = a.Min;
  MaxValue = a.Max;
  RangeText = a.RangeText
                  ? *a.RangeText
                  : QLatin1Char(' ') + FormatFixed(a.Min, Precision, Decimals) + QStringLiteral("...") +
                        FormatFixed(a.Max, Precision, Decimals) + QLatin1Char(' ');
  if (ViewKind == vkEdit) SetControlHint(ShownControl(), RangeText);
  Resolve(Device.lock(), true);
}

TParaItem::~TParaItem() = default;

bool TParaItem::CheckRange(double& value) const {
  if (ViewKind == vkEdit) {
    if (value >= MinValue && value <= MaxValue) return true;
    ShowWarning(RangeText + LangText(QStringLiteral("IDS_7"), QStringLiteral(" Value out of limits!")));
    return false;
  }
  if (value > MaxValue) value = MaxValue;
  if (value < MinValue) value = MinValue;
  return true;
}

bool TParaItem::ControlToImage(std::span<quint8> image, int base) {
  if (ViewKind == 0) return true;
  QWidget* c = ShownControl();
  // Nothing to write: the user was told of an unknown name when the item was made.
  if (!c || !IsResolved()) return true;
  double value = 0;
  switch (ViewKind) {
    case vkEdit: {
      if (SubstituteText != QLatin1String("#") && ControlText(c) == SubstituteText) {
        // One raw step below the minimum, unchecked: the device's "off".
        return fromValue(image, base, ((MinValue - Offset) / Factor - 1) * Factor + Offset);
      }
      const std::optional<double> number = ReadAs(c, TShowAs::Number);
      if (!number) {
        ShowText(c, QStringLiteral("??"));
        return false;
      }
      value = *number;
      if (!CheckRange(value)) return false;
      return fromValue(image, base, value);
    }
    case vkCheckBox:
    case vkCheckBoxExact:
    case vkRadioGroup:
    case vkComboBox:
      // No item selected reads as -1, which the range check clamps.
      value = ReadAs(c, ViewBindingOf(ViewKind).As).value_or(0);
      break;
    default:
      break;  // the other kinds write 0
  }
  CheckRange(value);
  return fromValue(image, base, value);
}

bool TParaItem::ControlToImage(QByteArray& image, int base) {
  return ControlToImage(std::span<quint8>(reinterpret_cast<quint8*>(image.data()), size_t(image.size())),
                        base);
}

QString TParaItem::ValueText() const {
  QWidget* c = ShownControl();
  switch (ViewKind) {
    case vkEdit:
    case vkRadioGroup:
    case vkComboBox:
      return ControlText(c).value_or(QString());
    case vkCheckBox:
    case vkCheckBoxExact:
      if (const std::optional<bool> on = ControlChecked(c))
        return *on ? LangText(QStringLiteral("IDS_8"), QStringLiteral("On"))
                   : LangText(QStringLiteral("IDS_9"), QStringLiteral("Off"));
      return {};
    default:
      return {};
  }
}

bool TParaItem::WriteLine(TextFile& file) const {
  return file.WriteLine(ValueText() + QStringLiteral(": ") + ControlCaption(LabelControl.data()) +
                        QStringLiteral(" ; ") + Name);
}

// ---------------------------------------------------------------------------
// TGraphItem

TGraphItem::TGraphItem(const TGraphItemArgs& a)
    : TViewItem(GraphArgs(a.Name)),
      Canvas(a.Canvas),
      Colour(a.Colour),
      Series(a.Series),
      StartTime(a.StartTime) {
  const TProcessVar* pv = CurrentBusDevice ? FindVarByName(CurrentBusDevice->ProcessVars, a.Name) : nullptr;
  MinValue = pv ? pv->MinValue : 0;
  MaxValue = pv ? pv->MaxValue : 127;
}

TGraphItem::~TGraphItem() {
  if (QLineSeries* s = Series.data()) {
    // A chart owns the series it shows; take it back before freeing it.
    if (QChart* chart = s->chart()) chart->removeSeries(s);
    delete s;
  }
}

int TGraphItem::GraphY(double v) const {
  if (!Scale) return 0;
  const double y = std::nearbyint(Scale->a * v + Scale->b);
  if (std::isnan(y)) return 0;
  if (y >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (y <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(y);
}

void TGraphItem::ShowValue(const TXChgBytes* buffer, int i) {
  bool ok = false;
  double v = toValue(buffer, i, &ok);
  if (!ok) return;
  if (v > MaxValue) v = MaxValue;
  if (v < MinValue) v = MinValue;
  LastValue = v;

  if (QLineSeries* s = Series.data()) {
    if (StartTime) {
      if (s->color() != Colour) s->setColor(Colour);
      s->append(double(StartTime->msecsTo(QDateTime::currentDateTime())), v);
    } else {
      s->append(double(QDateTime::currentMSecsSinceEpoch()), v);
    }
    return;
  }
  if (!Scale || !XPos || !Canvas || Canvas->isNull()) return;
  const int y = GraphY(v);
  const int x = *XPos;
  QPainter p(Canvas);
  p.setPen(QPen(Colour, 1));
  p.drawLine(x, LastY, x + 1, y);
  LastY = y;
}

// ---------------------------------------------------------------------------
// The list

bool AddVarItems(const TmueC_Var& var, char letter, TXChgBytes* buffer) {
  if (!buffer) return false;
  const auto device = var.Device.lock();
  if (!device || !device->BusAddr) return false;
  const TBusAddrPtr& link = device->BusAddr;
  const int n = quint16(var.LastAddr - var.Addr) + 1;

  // Already read as a whole? Only a complete run of adjacent items in address
  // order lets the variable decode its value from them.
  for (int k = 0; k + n <= buffer->Count(); ++k) {
    const TXChgByte* head = buffer->Items(k);
    if (!head->Link || head->Link->Bytes[2] != link->Bytes[2]) continue;
    bool whole = true;
    for (int j = 0; j < n && whole; ++j) {
      const TXChgByte* item = buffer->Items(k + j);
      whole = item->Cmd == letter && item->Addr == quint16(var.Addr + j) && item->Link == head->Link;
    }
    if (whole) return false;
  }
  for (int j = 0; j < n; ++j) buffer->Add(letter, quint16(var.Addr + j), 0, link);
  return true;
}

TViewList::TViewList() = default;
TViewList::~TViewList() = default;

int TViewList::Add(std::unique_ptr<TViewItem> item) {
  if (!item) return -1;
  m_items.push_back(std::move(item));
  return Count() - 1;
}

TViewItem* TViewList::Items(int i) const {
  return i >= 0 && i < Count() ? m_items[size_t(i)].get() : nullptr;
}

void TViewList::Clear() { m_items.clear(); }

bool TViewList::Delete(int i) {
  if (i < 0 || i >= Count()) return false;
  m_items.erase(m_items.begin() + i);
  return true;
}

void TViewList::createXChgBytes(TXChgBytes* buffer) {
  if (!buffer) {
    ShowMessage(QStringLiteral("%createXChgBytes: XChgBytes=nil --> exit !!"));
    return;
  }
  buffer->Clear();
  for (const auto& item : m_items) {
    if (item->Resolve(item->Device.lock(), true)) AddVarItems(*item, item->CurCmd, buffer);
  }
  buffer->SetRange(0, 0);
}

double TViewList::ValueByName(const QString& name) const {
  const int k = IndexOfName(name);
  return k >= 0 ? m_items[size_t(k)]->LastValue : 0;
}

int TViewList::IndexOfName(const QString& name) const {
  for (int k = 0; k < Count(); ++k) {
    const TViewItem* item = m_items[size_t(k)].get();
    if (item && item->Name.compare(name, Qt::CaseInsensitive) == 0) return k;
  }
  return -1;
}

int TViewList::FindMatch(const TXChgBytes* buffer, int i, int start) const {
  const TXChgByte* reply = buffer ? buffer->Items(i) : nullptr;
  if (!reply) return -1;
  const int b = reply->Cmd == xcReadEeprom || reply->Cmd == xcWriteEeprom ? Base : 0;
  for (int k = qMax(0, start); k < Count(); ++k) {
    const TViewItem* item = m_items[size_t(k)].get();
    // An unresolved item has no address to match.
    if (!item->IsResolved()) continue;
    if (b != 0) {
      // The EEPROM copy in RAM: only the low byte of the address counts.
      if ((item->LastAddr & 0xFF) == ((reply->Addr + b) & 0xFF)) return k;
      continue;
    }
    if (item->LastAddr != reply->Addr) continue;
    if (item->ReadCmd != reply->Cmd && item->WriteCmd != reply->Cmd) continue;
    if (!reply->Link) continue;
    const auto device = item->Device.lock();
    if (!device || !device->BusAddr || device->BusAddr->Bytes[2] != reply->Link->Bytes[2]) continue;
    return k;
  }
  return -1;
}

void TViewList::Distribute(const TXChgBytes* buffer, int i) {
  if (m_items.empty() || !buffer || i < 0 || i >= buffer->Count()) return;
  for (int k = FindMatch(buffer, i, 0); k >= 0; k = FindMatch(buffer, i, k + 1))
    m_items[size_t(k)]->ShowValue(buffer, i);
}

void TViewList::OrderProcessValues(TViewList& list) {
  std::vector<std::unique_ptr<TViewItem>> kept;
  for (const char* name : kProcessValueOrder) {
    const int k = list.IndexOfName(QLatin1StringView(name));
    if (k >= 0) kept.push_back(std::move(list.m_items[size_t(k)]));
  }
  list.m_items = std::move(kept);
}
