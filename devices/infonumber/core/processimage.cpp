/*
 * Reads text files that describe process replies byte by byte, and decodes raw replies with them.
 * Load passes each file to Parse, which builds one layout per model and layout number and then
 * checks that referenced fields exist. ProcessLayouts keeps the loaded set for the life of the
 * program, Find picks a layout from it, and DecodeProcessImage turns the bytes into optional field
 * values. A faulty line is reported and parsing goes on, so the other lines still take effect.
 */
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/core/infofamily.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Indexed by TProcessField, so the order must follow the enum. The data files use the same
// spellings. A new enum value without a name here would leave a null entry for the lookups to trip
// on.
const char* const kFieldNames[int(TProcessField::Count)] = {
    "S7",        "S8",          "S9",    "S10",  "S11",  "S12",         "Mains",         "ValveCheckTime", "Temp1",
    "Temp2",     "FaultCode",   "WarningCode", "Step", "Mode", "Tens",  "Ones",          "DisplayMode",    "RemainingTime",
    "DeviceStatus", "ComAccess", "OperatingStatus", "StatusBits", "FlameCurrent", "BusOut0", "BusOut1", "BusIn0",
    "Inputs1", "Inputs2", "Outputs", "Messages", "Flame1", "Flame2", "StatusKey", "StatusDigit", "Lamps", "Purge",
    "S13", "FlameCurrent2", "BusIn1",
    "Power", "FanPwm", "Input10V", "Input20mA", "FanSpeed",
};

std::optional<TInfoModel> ModelOf(const QString& key) {
  for (const TInfoFamily& family : InfoFamilies().All())
    if (family.DataKey == key) return family.Model;
  return std::nullopt;
}

// Finds the layout or appends an empty one. The reference points into the list, and a later append
// may move the elements, so use it before the next call.
TProcessLayout& LayoutFor(TProcessLayouts* layouts, TInfoModel model, int number) {
  for (TProcessLayout& l : layouts->Layouts)
    if (l.Model == model && l.Number == number) return l;
  TProcessLayout l;
  l.Model = model;
  l.Number = number;
  layouts->Layouts.append(l);
  return layouts->Layouts.last();
}

// The value is written even on failure: 0 for text that is no number, or the number that was out
// of range. Callers must go by the result.
bool ToInt(const QString& text, int low, int high, int* value) {
  bool ok = false;
  *value = text.toInt(&ok);
  return ok && *value >= low && *value <= high;
}

}  // namespace

// Exact, case-sensitive match; -1 for an unknown name.
int ProcessFieldIndex(const QString& name) {
  for (int i = 0; i < int(TProcessField::Count); ++i)
    if (name == QLatin1String(kFieldNames[i])) return i;
  return -1;
}

QString ProcessFieldName(TProcessField field) {
  const int i = int(field);
  return i >= 0 && i < int(TProcessField::Count) ? QString::fromLatin1(kFieldNames[i]) : QString();
}

QStringList TProcessLayout::ItemsOf(const QString& combo, int language) const {
  // A language other than 0 uses the second list, and falls back to the first when that combo has
  // no entry there. An unknown combo gives an empty list.
  if (language != 0 && Items[1].contains(combo)) return Items[1].value(combo);
  return Items[0].value(combo);
}

// Tells whether the LED applies to a reply of this size. A reply of 20 bytes counts as 19, so
// "len=19" holds and "len>19" does not. Without a length condition it applies to any size.
bool TProcessGroupLed::HoldsAt(int bytes) const {
  const int counted = bytes - 1;  // the checksum is not counted
  if (LengthOp == u'=') return counted == Length;
  if (LengthOp == u'>') return counted > Length;
  return true;
}

// Full reply size that the fields need: a last field at byte 10 with width 2 ends at byte 11,
// giving 13 bytes. The rest block is not counted, and a layout without fields gives 2.
int TProcessLayout::Length() const {
  int last = 0;
  for (const auto& f : Fields)
    if (f) last = std::max(last, f->Byte + f->Width - 1);
  return last + 2;  // the length byte counts as byte 0, the checksum follows
}

// Columns are model, layout numbers, kind and then the kind's own data. The layouts are added to
// the given set, so several files can build it up together.
bool TProcessLayouts::Parse(const QString& name, const QString& content, TProcessLayouts* layouts,
                            QStringList* errors) {
  bool good = true;
  for (const TDataLine& line : DataLines(content)) {
    const TRowReport bad(name, line, errors, &good);
    const QStringList& f = line.Fields;
    if (f.size() < 4) {
      bad(QStringLiteral("too few fields"));
      continue;
    }
    const std::optional<TInfoModel> model = ModelOf(f[0]);
    if (!model) {
      bad(QStringLiteral("unknown model \"%1\"").arg(f[0]));
      continue;
    }
    QList<int> numbers;
    bool numbersOk = true;
    // One line can serve several layouts: "1,3" applies it to layouts 1 and 3. One bad number
    // rejects the whole line.
    for (const QString& n : f[1].split(u',')) {
      int v = 0;
      numbersOk = numbersOk && ToInt(n, 1, 255, &v);
      numbers << v;
    }
    if (!numbersOk) {
      bad(QStringLiteral("bad layouts \"%1\"").arg(f[1]));
      continue;
    }
    const QString& kind = f[2];
    // Reports an unknown name and still stores a valid enum value; callers must skip the line on
    // false, or field 0 would be used in its place.
    const auto fieldOf = [&](const QString& text, TProcessField* field) {
      const int i = ProcessFieldIndex(text);
      if (i < 0) bad(QStringLiteral("unknown field \"%1\"").arg(text));
      *field = TProcessField(std::max(i, 0));
      return i >= 0;
    };
    if (kind == QLatin1String("field")) {
      // An eighth column is accepted but not read here.
      if (!bad.HasFields(f.size() > 7 ? 8 : 7)) continue;
      TProcessField field;
      TProcessFieldSpec spec;
      if (!fieldOf(f[3], &field)) continue;
      static const QStringList signs{QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("ul"),
                                     QStringLiteral("sl")};
      // "ul" and "sl" mean low byte first, which makes sense only for two bytes, so they are
      // refused with width 1. Byte 0 is refused because it holds the length.
      if (!ToInt(f[4], 1, 254, &spec.Byte) || !ToInt(f[5], 1, 2, &spec.Width) || !signs.contains(f[6]) ||
          (f[6].size() > 1 && spec.Width != 2)) {
        bad(QStringLiteral("bad byte, width or sign"));
        continue;
      }
      spec.Signed = f[6].startsWith(u's');
      spec.LowFirst = f[6].size() > 1;
      for (int n : numbers) {
        TProcessLayout& l = LayoutFor(layouts, *model, n);
        // A repeated field is reported, and the later line replaces the earlier one.
        if (l.Fields[int(field)]) bad(QStringLiteral("field %1 given twice").arg(f[3]));
        l.Fields[int(field)] = spec;
      }
    } else if (kind == QLatin1String("led")) {
      if (!bad.HasFields(6)) continue;
      TProcessLed led;
      led.Led = f[3];
      if (!fieldOf(f[4], &led.Field)) continue;
      if (!ToInt(f[5], 0, 7, &led.Bit)) {
        bad(QStringLiteral("bad bit \"%1\"").arg(f[5]));
        continue;
      }
      for (int n : numbers) LayoutFor(layouts, *model, n).Leds.append(led);
    } else if (kind == QLatin1String("group")) {
      if (!bad.HasFields(6)) continue;
      TProcessGroup group;
      group.Group = f[3];
      if (!fieldOf(f[4], &group.Field)) continue;
      // Empty parts count, so a place without a label still needs its separator to reach 8.
      group.Labels = f[5].split(u'|');
      if (group.Labels.size() != 8) {
        bad(QStringLiteral("a group needs 8 labels"));
        continue;
      }
      for (int n : numbers) LayoutFor(layouts, *model, n).Groups.append(group);
    } else if (kind == QLatin1String("rest")) {
      if (!bad.HasFields(f.size() > 5 ? 6 : 5)) continue;
      int first = 0, count = 0;
      if (!ToInt(f[3], 1, 254, &first) || !ToInt(f[4], 0, 254, &count)) {
        bad(QStringLiteral("bad first byte or count"));
        continue;
      }
      // Optional: the rows' labels, separated by "|"; labels past the count are rows that show no byte.
      QStringList labels;
      if (f.size() > 5)
        for (const QString& t : f[5].split(u'|')) labels << UnescapeDataText(t);
      // With a count of 3, two labels are refused while five are accepted, the last two naming
      // rows without a byte.
      if (!labels.isEmpty() && labels.size() < count) {
        bad(QStringLiteral("%1 labels for %2 rows").arg(labels.size()).arg(count));
        continue;
      }
      for (int n : numbers) {
        TProcessLayout& l = LayoutFor(layouts, *model, n);
        // A layout has one rest block, so a later line replaces it.
        l.RestFirst = first;
        l.RestCount = count;
        l.RestLabels = labels;
      }
    } else if (kind == QLatin1String("rawgroup")) {
      if (!bad.HasFields(4)) continue;
      // "-" stands for no raw group and is stored as an empty name.
      for (int n : numbers) LayoutFor(layouts, *model, n).RawGroup = f[3] == QLatin1String("-") ? QString() : f[3];
    } else if (kind == QLatin1String("groupled")) {
      if (!bad.HasFields(f.size() > 7 ? 8 : 7)) continue;
      TProcessGroupLed led;
      led.Group = f[3];
      if (!fieldOf(f[5], &led.Field)) continue;
      // The LED index comes before the field name in the line, and the bit after it. The index
      // range of 0 to 31 fits a 32-bit mask.
      if (!ToInt(f[4], 0, 31, &led.Index) || !ToInt(f[6], 0, 7, &led.Bit)) {
        bad(QStringLiteral("bad LED or bit"));
        continue;
      }
      if (f.size() > 7) {
        // The optional condition looks like "len=12" or "len>12" and is tested by HoldsAt against
        // the length without the checksum.
        static const QRegularExpression length(QStringLiteral("^len([=>])(\\d+)$"));
        const QRegularExpressionMatch m = length.match(f[7]);
        if (!m.hasMatch()) {
          bad(QStringLiteral("bad reply length \"%1\"").arg(f[7]));
          continue;
        }
        led.LengthOp = m.captured(1).at(0);
        led.Length = m.captured(2).toInt();
      }
      for (int n : numbers) LayoutFor(layouts, *model, n).GroupLeds.append(led);
    } else if (kind == QLatin1String("row")) {
      if (!bad.HasFields(5)) continue;
      TProcessRow row;
      row.Label = f[3];
      if (!fieldOf(f[4], &row.Field)) continue;
      for (int n : numbers) LayoutFor(layouts, *model, n).Rows.append(row);
    } else if (kind == QLatin1String("items")) {
      if (!bad.HasFields(6)) continue;
      // The number is the index into Items, so German must stay 0 as the fallback in ItemsOf.
      const int language = f[4] == QLatin1String("de") ? 0 : f[4] == QLatin1String("en") ? 1 : -1;
      if (language < 0) {
        bad(QStringLiteral("language \"%1\" is not de or en").arg(f[4]));
        continue;
      }
      QStringList texts;
      for (const QString& t : f[5].split(u'|')) texts << UnescapeDataText(t);
      for (int n : numbers) LayoutFor(layouts, *model, n).Items[language].insert(f[3], texts);
    } else if (kind == QLatin1String("blank")) {
      if (!bad.HasFields(5)) continue;
      static const QStringList actions{QStringLiteral("off"), QStringLiteral("empty"), QStringLiteral("space"),
                                       QStringLiteral("zero")};
      if (!actions.contains(f[4])) {
        bad(QStringLiteral("unknown blank action \"%1\"").arg(f[4]));
        continue;
      }
      // Actions are appended in file order and carry the name as text; only the action word is
      // checked here.
      for (int n : numbers) LayoutFor(layouts, *model, n).Blank.append({f[3], f[4]});
    } else {
      bad(QStringLiteral("unknown kind \"%1\"").arg(kind));
    }
  }
  // What refers to a field needs the field in its layout.
  for (const TProcessLayout& l : layouts->Layouts) {
    const auto missing = [&](TProcessField field, const QString& what) {
      if (l.Has(field)) return;
      good = false;
      if (errors)
        *errors << QStringLiteral("%1: %2 %3: field %4 is not in layout %5")
                       .arg(name, InfoModelKey(l.Model), what, ProcessFieldName(field))
                       .arg(l.Number);
    };
    for (const TProcessLed& led : l.Leds) missing(led.Field, led.Led);
    for (const TProcessGroup& g : l.Groups) missing(g.Field, g.Group);
    for (const TProcessRow& r : l.Rows) missing(r.Field, r.Label);
    for (const TProcessGroupLed& g : l.GroupLeds) missing(g.Field, g.Group);
  }
  return good;
}

// The common file is read first, then the files the families name. An unreadable file is recorded
// and the rest are still loaded.
bool TProcessLayouts::Load(QStringList* errors) {
  QStringList names{QStringLiteral("process_layouts.txt")};
  for (const TInfoFamily& family : InfoFamilies().All())
    if (!family.ProcessLayoutFile.isEmpty()) names << family.ProcessLayoutFile;
  bool good = true;
  for (const QString& name : names) {
    QString content, error;
    if (!ReadInfoData(name, &content, &error)) {
      if (errors) *errors << error;
      good = false;
      continue;
    }
    // Parse stands on the left of && so that it runs even after an earlier file has failed.
    good = Parse(name, content, this, errors) && good;
  }
  return good;
}

// The pointer refers into the list and holds only while no layout is added. Null when the pair is
// unknown.
const TProcessLayout* TProcessLayouts::Find(TInfoModel model, int number) const {
  for (const TProcessLayout& l : Layouts)
    if (l.Model == model && l.Number == number) return &l;
  return nullptr;
}

const TProcessLayouts& ProcessLayouts() {
  // Loaded once, on the first call. Errors go to the log only, and whatever could be read is used.
  static const TProcessLayouts layouts = [] {
    TProcessLayouts l;
    QStringList errors;
    if (!l.Load(&errors))
      for (const QString& e : errors) qWarning("%s", qPrintable(e));
    return l;
  }();
  return layouts;
}

int ProcessLayoutNumber(TInfoModel model, int gen) {
  const TInfoFamily& family = InfoFamily(model);
  // Families without their own function use layout 1 for every generation.
  return family.ProcessLayout ? family.ProcessLayout(gen) : 1;
}

TProcessImage DecodeProcessImage(const TProcessLayout* layout, const QByteArray& bytes) {
  TProcessImage image;
  image.Length = int(bytes.size());
  // Without a layout the image carries only its length, with no field set.
  if (!layout) return image;
  // The checksum is the last byte and never a field.
  const int usable = image.Length - 1;
  const auto byteAt = [&](int i) -> std::optional<int> {
    // Byte 0 and the checksum cannot be read as data: a reply of 10 bytes allows indexes 1 to 8.
    // An empty reply allows none.
    if (i < 1 || i >= usable) return std::nullopt;
    return quint8(bytes.at(i));
  };
  for (int i = 0; i < int(TProcessField::Count); ++i) {
    const auto& spec = layout->Fields[i];
    if (!spec) continue;
    const std::optional<int> hi = byteAt(spec->Byte);
    // A field past the end of a short reply stays unset, which keeps it apart from a real 0.
    if (!hi) continue;
    if (spec->Width == 1) {
      image.Fields[i] = spec->Signed ? int(qint8(*hi)) : *hi;
      continue;
    }
    const std::optional<int> lo = byteAt(spec->Byte + 1);
    // Half a word is not decoded; both bytes must be there.
    if (!lo) continue;
    // Bytes 0x12 and 0x34 give 0x1234, or 0x3412 with the low byte first.
    const int word = spec->LowFirst ? *lo << 8 | *hi : *hi << 8 | *lo;
    // The 16-bit cast brings in the sign: 0xFFFE becomes -2 when signed and 65534 otherwise.
    image.Fields[i] = spec->Signed ? int(qint16(quint16(word))) : word;
  }
  // Absent bytes are added as empty entries, so the positions keep matching RestLabels.
  for (int r = 0; r < layout->RestCount; ++r) image.Rest << byteAt(layout->RestFirst + r);
  return image;
}

TProcessImage DecodeProcessImage(TInfoModel model, int layout, const QByteArray& bytes) {
  // An unknown layout number passes null on, which gives an image with the length alone.
  return DecodeProcessImage(ProcessLayouts().Find(model, layout), bytes);
}
