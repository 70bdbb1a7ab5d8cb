/*
 * Turns the text tables of info numbers into the view lists a window reads and writes. Load parses
 * a model's files into Rows, checking each row in full, so the later steps can rely on its kinds,
 * ranges and pairing. Build, or BuildList for a single key, then picks the rows of one firmware
 * generation, finds their controls through the caller's lookup and adds them in file order.
 * FinishList must come after the last row of a list, because it builds the id list from the rows.
 * Errors are collected and the work goes on, so a false result can still leave usable rows.
 */
#include "devices/infonumber/core/infolisttables.h"

#include <QHash>
#include <cmath>

#include "devices/infonumber/core/infofamily.h"

namespace {

// The names must match exactly, including case; ParseRows refuses a row whose kind is not listed
// here.
const QHash<QString, quint8>& ValueKinds() {
  static const QHash<QString, quint8> kinds{
      {QStringLiteral("cvUChar"), cvUChar},     {QStringLiteral("cvSChar"), cvSChar},
      {QStringLiteral("cvUInt"), cvUInt},       {QStringLiteral("cvSInt"), cvSInt},
      {QStringLiteral("cvBit0"), cvBit0},       {QStringLiteral("cvWord"), cvWord},
      {QStringLiteral("cvLongHigh"), cvLongHigh}, {QStringLiteral("cvDateDot"), cvDateDot},
      {QStringLiteral("cvDateSlash"), cvDateSlash}, {QStringLiteral("cvTime"), cvTime},
      {QStringLiteral("cvHighByteDigits"), cvHighByteDigits}, {QStringLiteral("cvLowByte"), cvLowByte},
      {QStringLiteral("cvHighByte"), cvHighByte},
  };
  return kinds;
}

const QHash<QString, quint8>& DisplayKinds() {
  static const QHash<QString, quint8> kinds{
      {QStringLiteral("ckEdit"), ckEdit},
      {QStringLiteral("ckText"), ckText},
      {QStringLiteral("ckCheckBox"), ckCheckBox},
      {QStringLiteral("ckRadioGroup"), ckRadioGroup},
      {QStringLiteral("ckComboBox"), ckComboBox},
      {QStringLiteral("ckListBox"), ckListBox},
      {QStringLiteral("ckComboUnset128"), ckComboUnset128},
      {QStringLiteral("ckComboUnset255"), ckComboUnset255},
      {QStringLiteral("none"), ckNone},
  };
  return kinds;
}

// The keys a row may carry in its first column. The two statistics lists have no key of their own:
// each is fed by a warnings key and a counters key (see KeysOf). ExpertList, SafetyList,
// JnpHistoryList and ExtraDataList are not filled by Build and have to be asked for by key.
const QStringList& ListKeys() {
  static const QStringList keys{
      QStringLiteral("HWList"),         QStringLiteral("ParameterList"),     QStringLiteral("HistoryList"),
      QStringLiteral("TestBenchList"),  QStringLiteral("KLSIdList"),         QStringLiteral("PowerModIdList"),
      QStringLiteral("CustomerNameList"), QStringLiteral("TotalWarnings"),   QStringLiteral("TotalCounters"),
      QStringLiteral("OperatorWarnings"), QStringLiteral("OperatorCounters"), QStringLiteral("PowerModCounterList"),
      QStringLiteral("ExpertList"),     QStringLiteral("SafetyList"),
      QStringLiteral("JnpHistoryList"), QStringLiteral("ExtraDataList"),
  };
  return keys;
}

bool ParseDouble(const QString& text, double* value) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

bool ParseInt(const QString& text, int min, int max, int* value) {
  bool ok = false;
  // Base 10 is fixed, so "010" is ten and "0x10" is refused. On failure *value keeps what it had.
  const int v = text.toInt(&ok, 10);
  if (!ok || v < min || v > max) return false;
  *value = v;
  return true;
}

// "3", "0.1" or "1/600": an exact fraction.
bool ParseFactor(const QString& text, TFactor* factor) {
  const qsizetype slash = text.indexOf(QLatin1Char('/'));
  if (slash >= 0) {
    bool okNum = false, okDen = false;
    const qint64 num = text.left(slash).toLongLong(&okNum);
    const qint64 den = text.mid(slash + 1).toLongLong(&okDen);
    // The denominator must be positive, so a minus sign can only stand in the numerator; zero is
    // refused on both sides.
    if (!okNum || !okDen || num == 0 || den <= 0) return false;
    *factor = {num, den};
    return true;
  }
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  // The point is taken out and the places after it become a power of ten, which avoids binary
  // rounding: "0.1" gives digits "01" and the fraction 1/10, "2.50" gives 250/100 (not reduced),
  // "-0.5" gives -5/10.
  const QString digits = point < 0 ? text : text.left(point) + text.mid(point + 1);
  bool ok = false;
  const qint64 num = digits.toLongLong(&ok);
  if (!ok || num == 0 || digits.contains(QLatin1Char('+'))) return false;
  qint64 den = 1;
  if (point >= 0)
    for (qsizetype i = point + 1; i < text.size(); ++i) den *= 10;
  *factor = {num, den};
  return true;
}

// "N" (N and later) or "N-M".
bool ParseGenerations(const QString& text, int* first, int* last) {
  // "3" means 3 to INT_MAX and "2-4" means 2 to 4. A leading minus leaves nothing before the dash,
  // so "-1" fails instead of being read as a negative number.
  const qsizetype dash = text.indexOf(QLatin1Char('-'));
  if (dash < 0) {
    *last = INT_MAX;
    return ParseInt(text, 0, 99, first);
  }
  return ParseInt(text.left(dash), 0, 99, first) && ParseInt(text.mid(dash + 1), 0, 99, last) && *first <= *last;
}

}  // namespace

QString InfoListName(TInfoList list) {
  // The order must be that of TInfoList, whose value is the index. "TotalStatList" and
  // "OperatorStatList" are names only, not keys that rows can carry.
  static const char* const names[InfoListCount] = {
      "HWList",         "ParameterList",    "HistoryList",   "TestBenchList",    "KLSIdList",
      "PowerModIdList", "CustomerNameList", "TotalStatList", "OperatorStatList", "PowerModCounterList"};
  return QLatin1String(names[int(list)]);
}

TViewListCCom& TInfoLists::operator[](TInfoList list) {
  switch (list) {
    case TInfoList::HW: return HWList;
    case TInfoList::Parameter: return ParameterList;
    case TInfoList::History: return HistoryList;
    case TInfoList::TestBench: return TestBenchList;
    case TInfoList::KLSId: return KLSIdList;
    case TInfoList::PowerModId: return PowerModIdList;
    case TInfoList::CustomerName: return CustomerNameList;
    case TInfoList::TotalStat: return TotalStatList;
    case TInfoList::OperatorStat: return OperatorStatList;
    case TInfoList::PowerModCounter: break;
  }
  // Reached for PowerModCounter, and for a value outside the enumeration, so a reference is
  // returned in every case.
  return PowerModCounterList;
}

// Appends the good rows of one file to rows and returns false if a row was refused. A row is
// dropped at its first fault, so it yields one message, and the loop goes on to the next line.
// rows is not cleared, which lets Load gather several files in one list.
bool TInfoListTables::ParseRows(const QString& name, const QString& content, QList<TInfoListRow>* rows,
                                QStringList* errors) {
  bool good = true;
  for (const TDataLine& line : DataLines(content)) {
    const TRowReport fail(name, line, errors, &good);
    if (!fail.HasFields(13)) continue;
    const QStringList& f = line.Fields;
    TInfoListRow row;
    row.Where = fail.Where();
    row.List = f[0];
    if (!ListKeys().contains(row.List)) {
      fail(QStringLiteral("unknown list \"%1\"").arg(f[0]));
      continue;
    }
    if (!ParseInt(f[1], 0, 0xFFFF, &row.InfoNr)) {
      fail(QStringLiteral("info number \"%1\" is not 0..65535").arg(f[1]));
      continue;
    }
    row.Control = f[2] == QLatin1String("-") ? QString() : f[2];
    // "-" leaves Part at its default; a negative Part means the control as a whole.
    if (f[3] != QLatin1String("-") && !ParseInt(f[3], 0, 255, &row.Part)) {
      fail(QStringLiteral("part \"%1\" is not a row or box number").arg(f[3]));
      continue;
    }
    if (row.Control.isEmpty() && row.Part >= 0) {
      fail(QStringLiteral("a part without a control"));
      continue;
    }
    if (!ValueKinds().contains(f[4])) {
      fail(QStringLiteral("unknown value kind \"%1\"").arg(f[4]));
      continue;
    }
    row.ValueKind = ValueKinds().value(f[4]);
    if (!DisplayKinds().contains(f[5])) {
      fail(QStringLiteral("unknown display kind \"%1\"").arg(f[5]));
      continue;
    }
    row.DisplayKind = DisplayKinds().value(f[5]);
    // Both sides must agree: a row without a control needs "none", and a row with one must not
    // have it.
    if ((row.DisplayKind == ckNone) != row.Control.isEmpty()) {
      fail(QStringLiteral("display kind \"none\" goes with no control, and only with none"));
      continue;
    }
    if (!ParseFactor(f[6], &row.Factor)) {
      fail(QStringLiteral("factor \"%1\" is not a non-zero number or fraction").arg(f[6]));
      continue;
    }
    if (!ParseDouble(f[7], &row.Offset)) {
      fail(QStringLiteral("offset \"%1\" is not a number").arg(f[7]));
      continue;
    }
    if (!ParseInt(f[8], 0, 9, &row.Decimals) || !ParseInt(f[9], 1, 20, &row.Precision)) {
      fail(QStringLiteral("decimals 0..9 and precision 1..20 expected"));
      continue;
    }
    if (f[10] == QLatin1String("-")) {
      if (f[11] != QLatin1String("-")) {
        fail(QStringLiteral("a limits caption without limits"));
        continue;
      }
    } else {
      // Splits at the first "..": in "0.5..2.5" it stands at index 3, so the parts are "0.5" and
      // "2.5". Equal limits are accepted, reversed ones are not.
      const qsizetype dots = f[10].indexOf(QLatin1String(".."));
      if (dots < 0 || !ParseDouble(f[10].left(dots), &row.Min) || !ParseDouble(f[10].mid(dots + 2), &row.Max) ||
          row.Min > row.Max) {
        fail(QStringLiteral("limits \"%1\" are not min..max").arg(f[10]));
        continue;
      }
      if (f[11] == QLatin1String("-")) {
        // No limits to check: the value written is held to them.
        row.Held = true;
      } else if (f[11].size() < 2 || !f[11].startsWith(QLatin1Char('"')) || !f[11].endsWith(QLatin1Char('"'))) {
        // A single quote mark both starts and ends with a quote, hence the length check before it;
        // two quote marks give an empty caption.
        fail(QStringLiteral("the limits caption must stand in double quotes, or be \"-\" for held limits"));
        continue;
      } else {
        row.HasLimits = true;
        row.Caption = f[11].mid(1, f[11].size() - 2);
      }
    }
    if (!ParseGenerations(f[12], &row.FirstGen, &row.LastGen)) {
      fail(QStringLiteral("generations \"%1\" are not N or N-M").arg(f[12]));
      continue;
    }
    if (row.ValueKind == cvLongHigh) {
      // The high word belongs to the row accepted just before it, so a refused cvWord row takes
      // its cvLongHigh row down too. The low row's generations must cover the high row's, or some
      // generation would get a high word alone: low 2-5 with high 3-4 passes, low 2-5 with high
      // "3" fails because that one is open-ended.
      const TInfoListRow* prev = rows->isEmpty() ? nullptr : &rows->constLast();
      if (!prev || prev->List != row.List || prev->ValueKind != cvWord || prev->Control != row.Control ||
          prev->Part != row.Part || prev->FirstGen > row.FirstGen || prev->LastGen < row.LastGen) {
        fail(QStringLiteral("a cvLongHigh row must follow the cvWord row of its control part"));
        continue;
      }
    }
    rows->append(row);
  }
  return good;
}

bool TInfoListTables::Load(TInfoModel model, QStringList* errors) {
  Model = model;
  // Clearing first makes a repeated Load replace the rows instead of doubling them.
  Rows.clear();
  bool good = true;
  QStringList names{QStringLiteral("lists_%1.txt").arg(InfoModelKey(model))};
  if (InfoFamily(model).ModuleLists) names << QStringLiteral("lists_modules.txt");
  for (const QString& name : names) {
    QString content, error;
    if (!ReadInfoData(name, &content, &error)) {
      if (errors) errors->append(error);
      good = false;
      continue;
    }
    // ParseRows stands left of && so that it runs even after an earlier file failed; the other way
    // round its rows and messages would be lost.
    good = ParseRows(name, content, &Rows, errors) && good;
  }
  return good;
}

QList<TInfoListRow> TInfoListTables::RowsOf(const QString& listKey, int gen) const {
  QList<TInfoListRow> rows;
  for (const TInfoListRow& row : Rows)
    if (row.List == listKey && row.InGeneration(gen)) rows.append(row);
  return rows;
}

// Build relies on the order for the statistics lists: the warnings key first, the counters key
// second.
QStringList TInfoListTables::KeysOf(TInfoList list) {
  switch (list) {
    case TInfoList::TotalStat: return {QStringLiteral("TotalWarnings"), QStringLiteral("TotalCounters")};
    case TInfoList::OperatorStat: return {QStringLiteral("OperatorWarnings"), QStringLiteral("OperatorCounters")};
    default: return {InfoListName(list)};
  }
}

bool TInfoListTables::AddRows(TViewListCCom& list, const QString& key, int gen, const TControlLookup& lookup,
                              QStringList* errors) const {
  bool good = true;
  for (const TInfoListRow& row : Rows) {
    if (row.List != key || !row.InGeneration(gen)) continue;
    QWidget* control = nullptr;
    if (!row.Control.isEmpty()) {
      // Without a lookup, each row that names a control fails here, while rows without a control
      // are still added with a null one.
      control = lookup ? lookup(row.Control, row.Part) : nullptr;
      if (!control) {
        if (errors)
          errors->append(row.Part < 0 ? QStringLiteral("%1: no control %2").arg(row.Where, row.Control)
                                      : QStringLiteral("%1: no part %2 of control %3")
                                            .arg(row.Where)
                                            .arg(row.Part)
                                            .arg(row.Control));
        good = false;
        continue;
      }
    }
    list.Add({.InfoNr = row.InfoNr,
              .ValueKind = row.ValueKind,
              .Offset = row.Offset,
              .Factor = row.Factor.Value(),
              .Control = control,
              .DisplayKind = row.DisplayKind,
              .Precision = row.Precision,
              .Decimals = row.Decimals});
    // Count() - 1 is the index of the row just added, so the limits must be set before the next
    // Add.
    if (row.HasLimits) list.SetLimits(row.Caption, list.Count() - 1, row.Min, row.Max);
    if (TViewItemCCom* item = row.Held ? list[list.Count() - 1] : nullptr) {
      // Without a range text the item clamps the value it reads from its control.
      item->MinValue = row.Min;
      item->MaxValue = row.Max;
    }
  }
  return good;
}

bool TInfoListTables::Build(TInfoLists& lists, int gen, const TControlLookup& lookup, QStringList* errors) const {
  bool good = true;
  // Every list is emptied before the first is filled. The telegram sizes set here last only until
  // FinishList replaces them, so a statistics list left unfinished below keeps 15 and 7 and has no
  // id list.
  for (int i = 0; i < InfoListCount; ++i) {
    TViewListCCom& list = lists[TInfoList(i)];
    list.Clear();
    list.IdList.reset();
    list.IdsPerRead = 15;
    list.IdsPerWrite = 7;
  }
  // The order the windows create their lists in.
  for (TInfoList which : {TInfoList::HW, TInfoList::Parameter, TInfoList::History, TInfoList::TestBench,
                          TInfoList::KLSId, TInfoList::PowerModId, TInfoList::CustomerName}) {
    good = AddRows(lists[which], InfoListName(which), gen, lookup, errors) && good;
    FinishList(lists[which]);
  }
  for (TInfoList which : {TInfoList::TotalStat, TInfoList::OperatorStat}) {
    const QStringList keys = KeysOf(which);
    TViewListCCom& list = lists[which];
    good = AddRows(list, keys[0], gen, lookup, errors) && good;
    // Must be taken between the two calls: after the second one the count would include the
    // counter rows. Only warning rows of this generation count.
    const bool hasWarnings = list.Count() > 0;
    good = AddRows(list, keys[1], gen, lookup, errors) && good;
    // Without warning rows the list waits for the device's warning bitmap.
    if (hasWarnings) FinishList(list);
  }
  good = AddRows(lists.PowerModCounterList, InfoListName(TInfoList::PowerModCounter), gen, lookup, errors) && good;
  FinishList(lists.PowerModCounterList);
  return good;
}

// Fills one list from one key, including keys that Build leaves out. A key without rows in this
// generation gives an empty list and true, as only a missing control is an error.
bool TInfoListTables::BuildList(TViewListCCom& list, const QString& key, int gen, const TControlLookup& lookup,
                                QStringList* errors) const {
  list.Clear();
  list.IdList.reset();
  const bool good = AddRows(list, key, gen, lookup, errors);
  FinishList(list);
  return good;
}

bool TInfoListTables::AddTotalCounterRows(TViewListCCom& list, int gen, const TControlLookup& lookup,
                                          QStringList* errors) const {
  // Appends without clearing the list or rebuilding its id list, so the caller must run FinishList
  // once the last row is in.
  return AddRows(list, QStringLiteral("TotalCounters"), gen, lookup, errors);
}

bool TInfoListTables::AddOperatorCounterRows(TViewListCCom& list, int gen, const TControlLookup& lookup,
                                             QStringList* errors) const {
  return AddRows(list, QStringLiteral("OperatorCounters"), gen, lookup, errors);
}

void TInfoListTables::AddWarningRow(TViewListCCom& list, int base, int code, QWidget* control) {
  // The info number is the sum of both: base 1000 and code 17 give 1017. The row is added without
  // checking a generation or the control, and needs a FinishList afterwards.
  list.Add({.InfoNr = base + code,
            .ValueKind = cvWord,
            .Offset = 0,
            .Factor = 1,
            .Control = control,
            .DisplayKind = ckEdit,
            .Precision = 8,
            .Decimals = 0});
}

void TInfoListTables::FinishList(TViewListCCom& list) {
  // Rows added after this call are not in the id list until it is called again.
  list.BuildIdList();
  list.IdsPerRead = InfoIdsPerTelegram;
  list.IdsPerWrite = InfoIdsPerTelegram;
}

// Codes count from 1, lowest bit first, and offset is the number of bytes before this piece of the
// bitmap. With offset 2 and a first byte of 0x05, bits 0 and 2 give 8 * 2 + 0 + 1 = 17 and 8 * 2 +
// 2 + 1 = 19. The codes come out in ascending order, and an empty bitmap gives none.
QList<int> WarningCodesOfBitmap(const QByteArray& bitmap, int offset) {
  QList<int> codes;
  for (int k = 0; k < bitmap.size(); ++k)
    for (int b = 0; b < 8; ++b)
      if (quint8(bitmap.at(k)) & (1u << b)) codes.append(8 * (offset + k) + b + 1);
  return codes;
}
