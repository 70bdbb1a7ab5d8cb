#include "core/viewlistccom.h"

#include <QLoggingCategory>
#include <array>
#include <cmath>
#include <limits>

#include "core/prompt.h"
#include "core/widgets/binding.h"
#include "core/xchgbyte.h"

Q_LOGGING_CATEGORY(lcViewListCCom, "varnik.viewlist.ccom")

namespace {

// round((v - offset) / factor) as a 32-bit number: halves to even, beyond
// the 32-bit range saturated, a NaN taken as 0.
qint64 ScaledRaw(double v, double offset, double factor) {
  const double r = std::nearbyint((v - offset) / factor);
  if (std::isnan(r)) return 0;
  if (r >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
  if (r <= double(std::numeric_limits<qint32>::min())) return std::numeric_limits<qint32>::min();
  return qint64(r);
}

QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// How each display kind shows a value, and in which controls; kinds from 9
// on show nothing. The "not set" combo boxes map values to items themselves.
constexpr int kCComKindCount = ckComboUnset255 + 1;
constexpr std::array<TBinding, kCComKindCount + 1> MakeCComBindings() {
  std::array<TBinding, kCComKindCount + 1> b{};
  b[ckEdit] = {TShowAs::Number, TControl::Edit};
  b[ckText] = {TShowAs::Number, TControl::Label | TControl::Edit};
  b[ckCheckBox] = {TShowAs::Checked, TControl::CheckBox};
  b[ckCheckBox + 1] = b[ckCheckBox];
  b[ckRadioGroup] = {TShowAs::IndexTruncated, TControl::RadioGroup};
  b[ckComboBox] = {TShowAs::Index, TControl::ComboBox};
  b[ckListBox] = {TShowAs::Index, TControl::ListBox};
  b[ckComboUnset128] = {TShowAs::Index, TControl::ComboBox};
  b[ckComboUnset255] = b[ckComboUnset128];
  return b;
}
constexpr std::array<TBinding, kCComKindCount + 1> kCComBindings = MakeCComBindings();
// Kinds beyond the table take its last row, which shows nothing.
const TBinding& CComBindingOf(quint8 kind) { return kCComBindings[size_t(qMin(int(kind), kCComKindCount))]; }

// The item index a combo box of display kind 7 or 8 shows for value v:
// values 0..96 select the item after them, anything else item 0 ("not set").
int UnsetComboIndex(double v) {
  const double r = std::nearbyint(v);
  return r >= 0 && r <= 96 ? int(r) + 1 : 0;
}

void AppendId(QByteArray& t, qint32 id) {
  t.append(char((id >> 8) & 0xFF));
  t.append(char(id & 0xFF));
}

int Word(const QByteArray& bytes, int at) { return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)); }

}  // namespace

// ---------------------------------------------------------------------------
// TViewItemCCom

TViewItemCCom::TViewItemCCom(const TViewItemCComArgs& a)
    : InfoNr(a.InfoNr),
      ValueKind(a.ValueKind),
      Control(a.Control),
      DisplayKind(a.DisplayKind),
      Offset(a.Offset),
      Factor(a.Factor),
      Precision(a.Precision),
      Decimals(a.Decimals) {
  if (Factor == 0 || !std::isfinite(Factor)) {
    qCWarning(lcViewListCCom) << "info number" << InfoNr << ": factor" << Factor << "unusable, 1 kept";
    Factor = 1;
  }
}

TViewItemCCom::~TViewItemCCom() = default;

bool TViewItemCCom::IsReadOnlyKind() const {
  return ValueKind == cvLongHigh || (ValueKind >= cvDateDot && ValueKind <= cvHighByteDigits);
}

void TViewItemCCom::SetRaw(qint32 raw) {
  RawValue = raw;
  if (raw == CComNoRaw) {
    Value = CComNoValue;
    return;
  }
  const double f = Factor, o = Offset;
  switch (ValueKind) {
    case cvUChar:
    case cvLowByte:
      Value = (raw & 0xFF) * f + o;
      break;
    case cvSChar:
      Value = qint8(quint8(raw & 0xFF)) * f + o;
      break;
    case cvUInt:
    case cvWord:
      Value = raw * f + o;
      break;
    case cvSInt:
      Value = qint16(quint16(raw & 0xFFFF)) * f + o;
      break;
    case cvBit0:
      Value = raw & 1;
      break;
    case cvLongHigh:
      // The combined 32-bit number is unsigned.
      Value = double(quint32(raw)) * f + o;
      break;
    case cvHighByte:
      Value = ((raw >> 8) & 0xFF) * f + o;
      break;
    default:
      Value = 0;
      break;
  }
}

void TViewItemCCom::ValueToRaw() {
  if (Value == CComNoValue) {
    RawValue = CComNoRaw;
    return;
  }
  switch (ValueKind) {
    case cvUChar:
    case cvSChar:
    case cvUInt:
    case cvSInt:
    case cvWord:
      RawValue = qint32(ScaledRaw(Value, Offset, Factor) & 0xFFFF);
      break;
    case cvBit0:
      RawValue = qint32(ScaledRaw(Value, 0, 1) & 1);
      break;
    case cvLowByte:
      RawValue = qint32(ScaledRaw(Value, Offset, Factor) & 0xFF);
      break;
    case cvHighByte:
      RawValue = qint32((ScaledRaw(Value, Offset, Factor) << 8) & 0xFF00);
      break;
    default:
      RawValue = 0;
      break;
  }
}

QWidget* TViewItemCCom::ShownControl() const {
  return BoundControl(Control.data(), CComBindingOf(DisplayKind));
}

QString TViewItemCCom::byteDigitsText() const {
  const QString h = TwoDigits((RawValue >> 8) & 0xFF);
  const QString l = TwoDigits(RawValue & 0xFF);
  switch (ValueKind) {
    case cvDateDot:
      return l + QLatin1Char('.') + h;
    case cvDateSlash:
      return l + QLatin1Char('/') + h;
    case cvTime:
      return h + QLatin1Char(':') + l;
    default:
      return h;
  }
}

void TViewItemCCom::ShowValue(qint32 raw) {
  SetRaw(raw);
  if (QWidget* c = ShownControl()) showText(c);
}

void TViewItemCCom::showText(QWidget* c) {
  // The text kinds are shown in an edit only, bypassing the display kinds.
  if (ValueKind >= cvDateDot && ValueKind <= cvHighByteDigits) {
    if (DisplayKind == ckEdit) ShowText(c, byteDigitsText());
    return;
  }
  const bool substitute = SubstituteText != QLatin1String("#");
  switch (DisplayKind) {
    case ckEdit:
      if (substitute && !(Value > Threshold))
        ShowText(c, SubstituteText);
      else
        ShowNumber(c, Value, qMax(4, Precision), Decimals);  // an edit shows at least four digits
      return;
    case ckComboBox:
      if (substitute && Value == Threshold) {
        bool ok = false;
        const int v = SubstituteText.trimmed().toInt(&ok);
        if (ok) Value = v;
      }
      break;
    case ckComboUnset128:
    case ckComboUnset255:
      ShowIndex(c, UnsetComboIndex(Value));
      return;
    default:
      break;
  }
  ShowAs(c, CComBindingOf(DisplayKind).As, Value, Precision, Decimals);
}

qint32 TViewItemCCom::ReadControl() {
  QWidget* c = ShownControl();
  if (!c) return 0;
  // Read-only kinds show text that is not meant to be read back; they keep
  // what was read, so that writing a page never overwrites them.
  if (IsReadOnlyKind()) return RawValue;
  readValue(c);
  if (Value != CComNoValue && RangeText == QLatin1String("#")) {
    if (Value > MaxValue) Value = MaxValue;
    if (Value < MinValue) Value = MinValue;
  }
  ValueToRaw();
  return RawValue;
}

void TViewItemCCom::readValue(QWidget* c) {
  const bool substitute = SubstituteText != QLatin1String("#");
  const TShowAs as = CComBindingOf(DisplayKind).As;
  switch (DisplayKind) {
    case ckEdit:
      if (substitute && ControlText(c) == SubstituteText) {
        Value = Threshold;
      } else if (const std::optional<double> v = ReadAs(c, as)) {
        Value = *v;
      } else {
        ShowText(c, QStringLiteral("??"));  // Value stays as it was
      }
      return;
    case ckComboUnset128:
    case ckComboUnset255: {
      const int index = ControlIndex(c).value_or(-1);
      Value = index >= 1 && index <= 97 ? index - 1 : DisplayKind == ckComboUnset128 ? 128 : 255;
      return;
    }
    default:
      break;
  }
  // A label holds only what ShowValue wrote: a text that is no number, like
  // a kind that reads nothing, leaves Value as it was.
  const std::optional<double> v = ReadAs(c, as);
  if (!v) return;
  const bool isIndex = as == TShowAs::Index || as == TShowAs::IndexTruncated;
  Value = isIndex && *v < 0 ? CComNoValue : *v;  // no item selected: no value
  if (DisplayKind == ckComboBox && substitute &&
      QString::number(qint64(std::nearbyint(Value))).compare(SubstituteText, Qt::CaseInsensitive) == 0)
    Value = Threshold;
}

bool TViewItemCCom::CheckLimits() const {
  if (!LimitsOn || Value == CComNoValue || (MinValue <= Value && Value <= MaxValue)) return true;
  if (RangeText != QLatin1String("#")) ShowWarning(RangeText + QStringLiteral(" Value out of limits!"));
  return false;
}

// ---------------------------------------------------------------------------
// TViewListCCom

TViewListCCom::TViewListCCom() = default;
TViewListCCom::~TViewListCCom() = default;

int TViewListCCom::Add(std::unique_ptr<TViewItemCCom> item) {
  if (!item) return -1;
  m_items.push_back(std::move(item));
  return Count() - 1;
}

TViewItemCCom* TViewListCCom::Add(const TViewItemCComArgs& args) {
  m_items.push_back(std::make_unique<TViewItemCCom>(args));
  return m_items.back().get();
}

TViewItemCCom* TViewListCCom::Items(int i) const {
  return i >= 0 && i < Count() ? m_items[size_t(i)].get() : nullptr;
}

void TViewListCCom::Clear() { m_items.clear(); }

bool TViewListCCom::Delete(int i) {
  if (i < 0 || i >= Count()) return false;
  m_items.erase(m_items.begin() + i);
  return true;
}

void TViewListCCom::SetLimits(const QString& caption, int index, double min, double max) {
  TViewItemCCom* item = Items(index);
  if (!item) return;
  item->MinValue = min;
  item->MaxValue = max;
  item->LimitsOn = true;
  item->RangeText = caption;
  SetControlHint(item->ShownControl(), caption);
}

double TViewListCCom::GetValue(qint32 id) const {
  for (const auto& item : m_items)
    if (item->InfoNr == id) return item->Value;
  return 0;
}

void TViewListCCom::SetValue(qint32 id, double value) {
  for (const auto& item : m_items)
    if (item->InfoNr == id) {
      item->Value = value;
      return;
    }
}

qint32 TViewListCCom::FirstId() const { return m_items.empty() ? 0 : m_items.front()->InfoNr; }

qint32 TViewListCCom::LastId() const { return m_items.empty() ? 0 : m_items.back()->InfoNr; }

qint32 TViewListCCom::NextId(qint32 id) const {
  int i = 0;
  while (i < Count() && m_items[size_t(i)]->InfoNr != id) ++i;
  while (i < Count() && m_items[size_t(i)]->InfoNr == id) ++i;
  return i < Count() ? m_items[size_t(i)]->InfoNr : FirstId();
}

int TViewListCCom::IndexOfId(qint32 id) const {
  for (int i = 0; i < Count(); ++i)
    if (m_items[size_t(i)]->InfoNr == id) return i;
  return 0;
}

void TViewListCCom::BuildIdList() {
  if (!IdList) IdList.emplace();
  IdList->clear();
  if (m_items.empty()) return;
  const qint32 last = LastId();
  qint32 id = FirstId();
  IdList->push_back({.InfoNr = id});
  for (int k = 1; k < Count() && id != last; ++k) {
    id = NextId(id);
    IdList->push_back({.InfoNr = id});
  }
}

void TViewListCCom::ApplyRaw(qint32 id, qint32 raw) {
  qint32 shown = raw;
  for (int i = 0; i < Count(); ++i) {
    TViewItemCCom* item = m_items[size_t(i)].get();
    if (item->InfoNr != id) continue;
    item->ShowValue(shown);
    if (item->ValueKind != cvLongHigh || shown == CComNoRaw) continue;
    if (i == 0) {
      if (!m_warnedLongHighFirst)
        qCWarning(lcViewListCCom) << "info number" << id
                                  << ": a high-word item stands first, nothing to combine";
      m_warnedLongHighFirst = true;
      continue;
    }
    const quint32 low = quint32(m_items[size_t(i) - 1]->RawValue);
    shown = qint32(low + quint32(item->RawValue) * 65536u);
    item->ShowValue(shown);
  }
  if (!IdList) return;
  for (TXChgListItem& entry : *IdList)
    if (entry.InfoNr == id) {
      entry.ReadValue = raw;
      entry.Changed = false;
    }
}

int TViewListCCom::ReadLimit() const { return qBound(0, IdsPerRead, CComMaxIdsPerTelegram); }

int TViewListCCom::WriteLimit() const { return qBound(0, IdsPerWrite, CComMaxIdsPerTelegram); }

QByteArray TViewListCCom::BuildReadTelegram(qint32 startId) const {
  if (m_items.empty()) return {};
  const int limit = ReadLimit();
  const qint32 first = FirstId();
  QByteArray ids;
  int n = 0;
  qint32 a = startId;
  while (n < limit) {
    AppendId(ids, a);
    ++n;
    a = NextId(a);
    if (a == first) break;
  }
  QByteArray t;
  t.append(char(2 + 2 * n));
  t.append(char(K5_READ + n));
  return t + ids;
}

qint32 TViewListCCom::StoreReadReply(const TXChgBytes_CCom* buffer, bool* ok) {
  if (ok) *ok = false;
  if (!buffer) return FirstId();
  const QByteArray& request = buffer->Request;
  const QByteArray& reply = buffer->Reply;
  const int n = request.size() >= 3 ? int(request.size() - 3) / 2 : 0;
  if (n == 0) {
    if (ok) *ok = true;
    return FirstId();
  }
  // Every requested id needs its value: a reply that is shorter, or whose
  // length byte says so, is not applied at all.
  const int needed = 1 + 2 * n;
  if (reply.size() < needed || quint8(reply.at(0)) < needed) {
    qCWarning(lcViewListCCom) << "read reply of" << reply.size() << "bytes for" << n << "ids refused";
    return FirstId();
  }
  qint32 id = FirstId();
  for (int i = 0; i < n; ++i) {
    id = Word(request, 2 + 2 * i);
    ApplyRaw(id, Word(reply, 1 + 2 * i));
  }
  if (ok) *ok = true;
  return id;
}

QByteArray TViewListCCom::BuildWriteTelegram() const {
  if (m_items.empty()) return {};
  const int limit = WriteLimit();
  QByteArray pairs;
  int n = 0;
  if (IdList) {
    for (const TXChgListItem& entry : *IdList) {
      if (n >= limit) break;
      if (!entry.Changed) continue;
      AppendId(pairs, entry.InfoNr);
      AppendId(pairs, entry.WriteValue);
      ++n;
    }
  }
  QByteArray t;
  t.append(char(2 + 4 * n));
  t.append(char(K6_WRITE + n));
  return t + pairs;
}

qint32 TViewListCCom::StoreWrittenValues(const TXChgBytes_CCom* buffer, bool* ok) {
  if (ok) *ok = false;
  if (!buffer) return FirstId();
  const QByteArray& request = buffer->Request;
  const int n = request.size() >= 3 ? int(request.size() - 3) / 4 : 0;
  qint32 id = FirstId();
  for (int i = 0; i < n; ++i) {
    id = Word(request, 2 + 4 * i);
    ApplyRaw(id, Word(request, 4 + 4 * i));
  }
  if (ok) *ok = true;
  return id;
}

void TViewListCCom::ReadControls() {
  for (const auto& item : m_items) item->ReadControl();
  if (!IdList) return;
  for (TXChgListItem& entry : *IdList) entry.WriteValue = 0;
  for (const auto& item : m_items) {
    for (TXChgListItem& entry : *IdList) {
      if (entry.InfoNr != item->InfoNr) continue;
      // A read-only item leaves its id as it was read.
      entry.WriteValue |= item->IsReadOnlyKind() ? entry.ReadValue : item->RawValue;
      entry.Changed = entry.WriteValue != entry.ReadValue;
    }
  }
}

bool TViewListCCom::HasChanges() const {
  if (!IdList) return false;
  for (const TXChgListItem& entry : *IdList)
    if (entry.Changed) return true;
  return false;
}

void TViewListCCom::MarkAllChanged() {
  if (!IdList) return;
  for (TXChgListItem& entry : *IdList) {
    entry.Changed = true;
    entry.WriteValue = entry.ReadValue;
  }
}

void TViewListCCom::SetChanged(qint32 id, bool flag) {
  if (!IdList) return;
  for (TXChgListItem& entry : *IdList)
    if (entry.InfoNr == id) {
      entry.Changed = flag;
      return;
    }
}
