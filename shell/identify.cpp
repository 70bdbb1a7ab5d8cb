#include "shell/identify.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include "core/func.h"

static void InitIdentifyResource() { Q_INIT_RESOURCE(identify); }

namespace {

struct TFamilyRow {
  TSComFamily Family;
  QStringList Codes;
};

struct TChipComRow {
  QString Code;
  QString NameStart;
  QString NameRule;
  QString FormName;
  QString TypeName;
  bool Password = false;
};

// One alternative of a window-row term.
struct TWindowTest {
  enum Kind { Contains, NotContains, BeginsWith, Equals, FirmwareAtLeast };
  Kind Test = Contains;
  QString Text;
  int Firmware = 0;
};
using TWindowTerm = QList<TWindowTest>;       // one of them holds
using TWindowCondition = QList<TWindowTerm>;  // all of them hold

struct TWindowRow {
  TWindowCondition Form;
  TWindowCondition Ident;
  QString Window;
};

struct TIdentTables {
  QList<TFamilyRow> Families;
  QStringList BaseNameCodes;
  QStringList IdentBaseNameCodes;
  QHash<QString, QString> Words;
  QList<TChipComRow> ChipCom;
  QList<TWindowRow> Windows;
};

TWindowTest WindowTestOf(const QString& text) {
  static const QString firmware = QStringLiteral("fw>=");
  if (text.startsWith(firmware))
    return {TWindowTest::FirmwareAtLeast, QString(), text.mid(firmware.size()).toInt()};
  if (text.startsWith(QLatin1Char('^'))) return {TWindowTest::BeginsWith, text.mid(1), 0};
  if (text.startsWith(QLatin1Char('!'))) return {TWindowTest::NotContains, text.mid(1), 0};
  if (text.startsWith(QLatin1Char('='))) return {TWindowTest::Equals, text.mid(1), 0};
  return {TWindowTest::Contains, text, 0};
}

TWindowCondition WindowConditionOf(const QString& field) {
  TWindowCondition condition;
  if (field == QLatin1String("-")) return condition;
  for (const QString& term : field.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    TWindowTerm alternatives;
    for (const QString& alternative : term.split(QLatin1Char('|'), Qt::SkipEmptyParts))
      alternatives.append(WindowTestOf(alternative));
    condition.append(alternatives);
  }
  return condition;
}

TSComFamily FamilyOfKey(const QString& key) {
  static const QHash<QString, TSComFamily> keys{
      {QStringLiteral("yj"), TSComFamily::YJ},      {QStringLiteral("vtk"), TSComFamily::VTK},
      {QStringLiteral("mrq"), TSComFamily::MRQ},    {QStringLiteral("vtk400"), TSComFamily::VTK400},
      {QStringLiteral("rq"), TSComFamily::RQ},      {QStringLiteral("firm"), TSComFamily::VTK400Firm},
      {QStringLiteral("ukn"), TSComFamily::UKN110}, {QStringLiteral("ukp"), TSComFamily::UKP45x},
      {QStringLiteral("ovrex"), TSComFamily::Ovrex}};
  return keys.value(key, TSComFamily::Raw);
}

TIdentTables LoadTables() {
  InitIdentifyResource();
  TIdentTables t;
  QFile file(QStringLiteral(":/shell/identify_tables.txt"));
  if (!file.open(QIODevice::ReadOnly)) qFatal("identification tables missing from the resources");
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.split(QLatin1Char('\t'));
    const QString& kind = f.at(0);
    if (kind == QLatin1String("family") && f.size() >= 3) {
      t.Families.append({FamilyOfKey(f.at(1)), f.at(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
    } else if (kind == QLatin1String("basename") && f.size() >= 2) {
      t.BaseNameCodes = f.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else if (kind == QLatin1String("identbasename") && f.size() >= 2) {
      t.IdentBaseNameCodes = f.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    } else if (kind == QLatin1String("word") && f.size() >= 3) {
      t.Words.insert(f.at(1), f.at(2));
    } else if (kind == QLatin1String("chipcom") && f.size() >= 7) {
      t.ChipCom.append({f.at(1), f.at(2), f.at(3), f.at(4), f.at(5), f.at(6) == QLatin1String("1")});
    } else if (kind == QLatin1String("window") && f.size() >= 4) {
      t.Windows.append({WindowConditionOf(f.at(1)), WindowConditionOf(f.at(2)), f.at(3)});
    }
  }
  return t;
}

const TIdentTables& Tables() {
  static const TIdentTables tables = LoadTables();
  return tables;
}

bool ContainsAny(const QString& text, const QStringList& codes) {
  for (const QString& c : codes)
    if (text.contains(c)) return true;
  return false;
}

bool ContainsAny(const QString& text, std::initializer_list<const char*> codes) {
  for (const char* c : codes)
    if (text.contains(QLatin1String(c))) return true;
  return false;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Character n (1-based); a null character when the text is shorter.
QChar CharAt(const QString& text, int n) { return n >= 1 && n <= text.size() ? text.at(n - 1) : QChar(); }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Characters 1-4, 7-9 and 11 on, character 10 only when it is a digit; or all digits.
QString BaseNameOf(const QString& text, bool firstForm) {
  QString name;
  if (firstForm) {
    name = text.left(4) + text.mid(6, 3);
    if (IsDigit(CharAt(text, 10))) name += CharAt(text, 10);
    name += text.mid(10);
  } else {
    for (QChar c : text)
      if (IsDigit(c)) name += c;
  }
  return name;
}

QString CustomerWord(QChar digit) { return IdentWord(QStringLiteral("customer") + digit); }

}  // namespace

QString IdentWord(const QString& key) { return Tables().Words.value(key); }

TSComFamily SComFamily(const QString& identText) {
  for (const TFamilyRow& row : Tables().Families)
    if (ContainsAny(identText, row.Codes)) return row.Family;
  return TSComFamily::Raw;
}

int SComVariantNumber(const QString& identText) {
  if (!IsDigit(CharAt(identText, 11)) || !IsDigit(CharAt(identText, 12))) return 1;
  QString digits;
  for (int n = 11; n <= 13 && IsDigit(CharAt(identText, n)); ++n) digits += CharAt(identText, n);
  return digits.toInt();
}

QString SComFileBaseName(const QString& identText) {
  return BaseNameOf(identText, ContainsAny(identText, Tables().BaseNameCodes));
}

QString SComIdentBaseName(const QString& shortIdent, const QString& displayName) {
  QStringList codes = Tables().BaseNameCodes;
  codes.removeAll(QStringLiteral("715"));
  codes += Tables().IdentBaseNameCodes;
  const bool first = ContainsAny(shortIdent, codes) || displayName.contains(QLatin1String("715")) ||
                     (shortIdent.contains(QLatin1String("001")) && shortIdent.contains(QLatin1String("KS")));
  return BaseNameOf(shortIdent, first);
}

namespace {

QString VtkName(const QString& t, int variant) {
  auto has = [&](const char* code) { return t.contains(QLatin1String(code)); };
  const QString c79 = t.mid(6, 3);
  const QChar c10 = CharAt(t, 10);
  QString name = QStringLiteral("VTK ") + c79;
  if (variant == 1 && has("460")) name += QLatin1String("L");
  if (variant == 5 && has("300")) name += QLatin1String(" Oil");
  if (has("461") || has("466")) {
    name = QStringLiteral("VTK 465");
    if (variant == 2) name += QLatin1String("T");
    if (has("466")) name += QLatin1String(" Pb");
  } else if (variant == 2) {
    name += has("460") && (has("0011") || has("0012")) ? QLatin1String("LT") : QLatin1String("T");
  }
  if ((has("485") || has("465")) && (!IsDigit(c10) || c10 == QLatin1Char('2') || c10 == QLatin1Char('0'))) {
    name = QStringLiteral("VTK ") + t.mid(6, 2) + QLatin1String("0");
    if (variant == 1 && has("465")) name += QLatin1String("L");
    if (variant == 2) {
      if (has("465") && has("0001")) name += QLatin1String("L");
      name += QLatin1String("T");
    }
    name += QLatin1String(" Pb");
  }
  if (c10 == QLatin1Char('2')) name += QLatin1String(" KTV");
  if (c10 == QLatin1Char('0')) name += QLatin1String(" Z0001");
  name += QStringLiteral(" -Fw") + t.mid(2, 2);
  if (name.contains(QLatin1String("VTK 460L -Fw02"))) name = QStringLiteral("VTK 460 -Fw02");
  return name;
}

QString Vtk400Name(const QString& t) {
  const QString fw = t.mid(2, 2);
  QString name;
  auto on = [&](const char* code, const QString& text) {
    if (t.contains(QLatin1String(code))) name = text + fw;
  };
  on("100", QStringLiteral("VTK400 CBF -Fw"));
  on("200", QStringLiteral("VTK400 CBFF -Fw"));
  on("220", QStringLiteral("MRQ700 CCFF -Fw"));
  if (t.contains(QLatin1String("210")))
    name = QStringLiteral("VTK400 CBFFR -Fw") + fw + IdentWord(QStringLiteral("cbffr"));
  on("105", QStringLiteral("VTK400 CBF Pb -Fw"));
  on("205", QStringLiteral("VTK400 CBFF Pb -Fw"));
  on("215", QStringLiteral("VTK400 CBFFR Pb -Fw"));
  return name;
}

QString YjName(const QString& t, int variant) {
  const QString c79 = t.mid(6, 3);
  const QString fw = t.mid(2, 2);
  const QChar c10 = CharAt(t, 10);
  QString name;
  if (!IsDigit(c10)) {
    const bool qy = ContainsAny(t, {"221", "222", "155"});
    name = (qy ? QStringLiteral("QY") : QStringLiteral("YJ")) + c79 + QStringLiteral(" -Fw") + fw;
    if (name == QLatin1String("YJ628 -Fw11")) name += QLatin1String(" R600");
    if (variant == 8)
      name = QStringLiteral("YJ") + c79 + QStringLiteral(" -Fw") + fw + QLatin1Char(' ') +
             CustomerWord(QLatin1Char('8'));
  } else {
    name = QStringLiteral("YJ") + c79 + QStringLiteral(" -Fw") + fw;
    if (QStringLiteral("28134").contains(c10)) name += QLatin1Char(' ') + CustomerWord(c10);
  }
  return name;
}

bool CarriesWord(const QString& name, QChar digit) {
  const QString word = CustomerWord(digit);
  return !word.isEmpty() && name.contains(QLatin1Char(' ') + word);
}

QString SComFormName(const QString& name, QString* displayName, const QString& t, const QString& ident) {
  auto in = [&](const char* code) { return name.contains(QLatin1String(code)); };
  auto id = [&](const char* code) { return ident.contains(QLatin1String(code)); };
  QString form = QStringLiteral("frm") + name.left(3);
  if (in("YJ715")) {
    form = QStringLiteral("frmYJ");
    if (id("EC") || id("EA")) form = QStringLiteral("frmYJ715_ECA");
    if (id("E3")) form = QStringLiteral("frmYJ715_ECA_E3");
    if (id("MA")) form = QStringLiteral("frmYJ715_MT");
    if (id("TA")) form = QStringLiteral("frmYJ715_TA");
    if (id("HB")) form = IdentWord(QStringLiteral("form.yj715hb"));
  }
  if (in("YJ721")) {
    static const std::pair<const char*, const char*> extras[] = {
        {"HC", " HC"}, {"HO", " HO"}, {"HL", " LC"}, {"EC", " ECA"}, {"E2", " ECA E2"}, {"E3", " ECA E3"}};
    for (const auto& [code, extra] : extras)
      if (id(code)) *displayName += QLatin1String(extra);
  }
  if (in("YJ710")) form = QStringLiteral("frmYJ710");
  if (in("VTK 465"))
    form = ident == QLatin1String("0001461") ? QStringLiteral("frmVTK465") : QStringLiteral("frmVTK465_FW2");
  if (in("VTK 300")) form = QStringLiteral("frmVTK300");
  if (in("VTK 370")) form = QStringLiteral("frmVTK300KS");
  if (in("QY221")) form = QStringLiteral("frmQY221");
  if (t.contains(QLatin1String("222"))) form = QStringLiteral("frmQY222");
  if (t.contains(QLatin1String("155"))) form = QStringLiteral("frmQY155");
  if (in("YJ6") || in("YJ3")) form = QStringLiteral("frm") + name.left(5);
  if (in("YJ721")) {
    form = QStringLiteral("frm") + name.left(5);
    if (id("HL")) form = QStringLiteral("frmYJ721LC");
    if (id("EC")) form = QStringLiteral("frmYJ721_ECA");
    if (id("E2")) form = QStringLiteral("frmYJ721_ECA_E2");
    if (id("E3")) form = QStringLiteral("frmYJ721_ECA_E3");
  }
  for (QChar digit : {QLatin1Char('8'), QLatin1Char('4'), QLatin1Char('3')})
    if (CarriesWord(name, digit)) form = IdentWord(QStringLiteral("form.customer") + digit);
  if (in("R600")) form = QStringLiteral("frmYJ628_FW11");
  if (in("CBFFR")) form = QStringLiteral("frmCBFFR");
  if (in("MRQ 999") || in("MRQ 700")) form = QStringLiteral("frmVTK_MRQ700");
  if (form == QLatin1String("frmMRQ")) form = QStringLiteral("frmVTK");
  if (in("VTK") && (in("Fw13") || in("Fw14"))) form = QStringLiteral("frmVTKFW12");
  if (in("VTK") && (ident == QLatin1String("0002460") || ident == QLatin1String("0001440")))
    form = QStringLiteral("frmVTK2460");
  if (in("UKN")) form = QStringLiteral("frmUKN110");
  if (in("UKP")) form = QStringLiteral("frmUKP45x");
  if (name.startsWith(QLatin1String("RQ"))) {
    if (in("RQ40")) form = QStringLiteral("frmRQX");
    if (in("RQ20") || in("RQ50")) form = QStringLiteral("frmRQ20");
  }
  if (in("Ovrex")) form = QStringLiteral("frmOvrex");
  return form;
}

QString SComTypeName(const QString& name, const QString& ident) {
  auto in = [&](const char* code) { return name.contains(QLatin1String(code)); };
  auto id = [&](const char* code) { return ident.contains(QLatin1String(code)); };
  QString type = name.left(5);
  if (id("MA")) type = QStringLiteral("YJ715_MA");
  if (id("NA")) type = QStringLiteral("YJ715_NA");
  if (id("EC") || id("E2") || id("E3")) {
    if (id("721")) type = QStringLiteral("YJ721_EC");
    if (id("715")) type = QStringLiteral("YJ715_EC");
  }
  if (id("EA") && id("715")) type = QStringLiteral("YJ715_EC");
  if (id("TA") && id("715")) type = QStringLiteral("YJ715_TA");
  if (id("HL")) type = QStringLiteral("YJ721_LC");
  if (id("HB")) type = QStringLiteral("YJ715_HB");
  if (CarriesWord(name, QLatin1Char('8'))) type = QStringLiteral("YJ") + CustomerWord(QLatin1Char('8'));
  if (in("VTK 300")) type = name.left(in("VTK 300 Oil") ? 11 : 7);
  if (name.startsWith(QLatin1String("RQ"))) type = name.left(4);
  if (in("VTK 4") || in("MRQ")) type = name.left(7);
  if (in("VTK 460L")) type = in("Z") ? QStringLiteral("VTK 460LZ") : QStringLiteral("VTK 460L");
  if (in("VTK 460") && !in("VTK 460L") && in("Z")) type = QStringLiteral("VTK 460Z");
  if (in("VTK 370")) type = QStringLiteral("VTK 300M");
  if (in("UKN 110IM")) type = QStringLiteral("UKN 110IM");
  if (in("UKP 45x")) type = QStringLiteral("UKP 45x");
  return type.left(12);
}

}  // namespace

TSComIdentity IdentifySCom(const QString& identText, qint32 articleNumber) {
  TSComIdentity r;
  r.LastIdent = identText;
  r.Family = SComFamily(identText);
  r.Variant = SComVariantNumber(identText);
  if (r.Family == TSComFamily::VTK && r.Variant != 2 && IsListedDeviceNumber(articleNumber)) r.Variant = 2;
  QString t = identText;
  if (t.size() > 10) t.remove(10, 3);
  r.ShortIdent = t;
  const QString fw = t.mid(2, 2);

  QString name;
  switch (r.Family) {
    case TSComFamily::VTK:
      name = VtkName(t, r.Variant);
      break;
    case TSComFamily::MRQ:
      name = QStringLiteral("MRQ ") + t.mid(6, 3) +
             (IsDigit(CharAt(t, 10)) ? QStringLiteral(" KTV") : QString()) + QStringLiteral(" -Fw") + fw;
      break;
    case TSComFamily::VTK400:
      name = Vtk400Name(t);
      break;
    case TSComFamily::RQ:
      name = QStringLiteral("RQ") + t.mid(7, 2) + ((r.Variant & 2) ? QStringLiteral(" 4-20mA") : QString()) +
             QStringLiteral(" -Fw") + fw;
      if (t.contains(QLatin1String("041"))) name = QStringLiteral("RQ40 VAC -Fw") + fw;
      r.LastIdent.remove(9, 3);
      r.LastIdent.remove(4, 2);
      break;
    case TSComFamily::VTK400Firm:
      name = QStringLiteral("VTK400 ") + IdentWord(QStringLiteral("firm")) + QStringLiteral(" -Fw") + fw;
      break;
    case TSComFamily::UKN110:
      name = QStringLiteral("UKN 110IM -Fw") + fw;
      break;
    case TSComFamily::UKP45x:
      name = QStringLiteral("UKP 45x -Fw") + fw;
      break;
    case TSComFamily::Ovrex:
      name = QStringLiteral("Ovrex -Fw") + fw;
      break;
    case TSComFamily::YJ:
      name = YjName(t, r.Variant);
      break;
    case TSComFamily::Raw:
      name = t;
      break;
  }

  r.ShowPasswordMenu = t.contains(QLatin1String("370"));
  r.TreeName = name;
  r.Ident = SComIdentBaseName(t, name);
  r.Name = name;
  r.FormName = SComFormName(name, &r.Name, t, r.Ident);
  r.TypeName = SComTypeName(r.Name, r.Ident);
  return r;
}

TChipComIdentity IdentifyChipCom(const QString& identText, int typeNumber) {
  TChipComIdentity r;
  const QString fw = identText.mid(2, 2);
  const QChar typeChar = identText.size() > 10 ? identText.at(10) : QChar(0);
  const QString code = QString::number(typeChar.unicode()).rightJustified(2, QLatin1Char('0'));
  for (const TChipComRow& row : Tables().ChipCom) {
    if (!identText.contains(row.Code)) continue;
    QString name = row.NameStart;
    if (row.NameRule == QLatin1String("mrq")) {
      name += typeChar == QLatin1Char('=')   ? QStringLiteral("60")
              : typeChar == QLatin1Char('Q') ? QStringLiteral("80")
                                             : code;
    } else if (row.NameRule == QLatin1String("code")) {
      name += code;
    } else if (row.NameRule == QLatin1String("hld")) {
      name += typeNumber > 0 ? QLatin1Char(' ') + QString::number(typeNumber) : QStringLiteral(" 5") + code;
    } else if (row.NameRule == QLatin1String("vtk5")) {
      const int value = typeNumber > 0 ? typeNumber : code.toInt();
      static const QHash<int, QString> sizes{{60, QStringLiteral("60")},  {65, QStringLiteral("65")},
                                             {80, QStringLiteral("80")},  {560, QStringLiteral("60")},
                                             {565, QStringLiteral("65")}, {580, QStringLiteral("80")}};
      name += sizes.value(value, QStringLiteral("60"));
    }
    name += QStringLiteral(" Fw ") + fw;
    r.Known = true;
    r.Name = name;
    r.FormName = row.FormName;
    r.TypeName = row.TypeName;
    if (row.NameRule == QLatin1String("hld") && fw.toInt() > 2) r.TypeName = QStringLiteral("HLD_FW3");
    r.ShowPasswordMenu = row.Password;
    return r;
  }
  r.Name = QStringLiteral("Unknown device!");
  return r;
}

int IdentFirmware(const QString& ident) {
  bool ok = false;
  const int fw = ident.mid(2, 2).toInt(&ok);
  return ok && ident.size() >= 4 && IsDigit(ident.at(2)) && IsDigit(ident.at(3)) ? fw : 0;
}

namespace {

bool Holds(const TWindowTest& test, const QString& text) {
  switch (test.Test) {
    case TWindowTest::Contains:
      return text.contains(test.Text);
    case TWindowTest::NotContains:
      return !text.contains(test.Text);
    case TWindowTest::BeginsWith:
      return text.startsWith(test.Text);
    case TWindowTest::Equals:
      return text == test.Text;
    case TWindowTest::FirmwareAtLeast:
      return IdentFirmware(text) >= test.Firmware;
  }
  return false;
}

bool Holds(const TWindowCondition& condition, const QString& text) {
  for (const TWindowTerm& term : condition) {
    bool any = false;
    for (const TWindowTest& test : term) any = any || Holds(test, text);
    if (!any) return false;
  }
  return true;
}

}  // namespace

QString DeviceWindowForm(const QString& formName, const QString& ident) {
  for (const TWindowRow& row : Tables().Windows)
    if (Holds(row.Form, formName) && Holds(row.Ident, ident)) return row.Window;
  return QString();
}

namespace {
// The window is the one the entry's form name opens: by that name or by the
// name of the class the dispatch resolves it to.
bool IsEntryWindow(const QString& window, const QString& formName, const QString& ident) {
  if (SameName(window, formName)) return true;
  const QString resolved = DeviceWindowForm(formName, ident);
  return !resolved.isEmpty() && SameName(window, resolved);
}

bool ContainsAnyNoCase(const QString& text, std::initializer_list<const char*> parts) {
  for (const char* p : parts)
    if (text.contains(QLatin1String(p), Qt::CaseInsensitive)) return true;
  return false;
}
}  // namespace

int SComStaleWindow(const QList<TOpenWindow>& windows, const QString& formName, const QString& ident,
                    const QString& newName, bool* newNameShown) {
  for (int i = 0; i < windows.size(); ++i) {
    const TOpenWindow& w = windows.at(i);
    const bool own = IsEntryWindow(w.FormName, formName, ident);
    if (own && w.Caption != newName) {
      if (newNameShown) *newNameShown = true;
      return i;
    }
    if (!own && ContainsAnyNoCase(w.FormName, {"frmVTK", "frmRQX", "frmRQ40_neu", "frmRQ20", "frmYJ"})) {
      if (newNameShown) *newNameShown = false;
      return i;
    }
  }
  return -1;
}

int ChipComStaleWindow(const QList<TOpenWindow>& windows, const QString& formName, const QString& ident,
                       const QString& modelName) {
  for (int i = 0; i < windows.size(); ++i) {
    const TOpenWindow& w = windows.at(i);
    if (ContainsAnyNoCase(w.FormName,
                          {"frmVTK_MRQ700", "frmMRZ", "frmHLD500", "frmVTK500", "frmVTK560", "frmUKN2xx"}) &&
        !w.Caption.toUpper().contains(modelName))
      return i;
    if (ContainsAnyNoCase(w.FormName, {"frmVTK", "frmRQX", "frmRQ40_neu", "frmRQ20"}) &&
        !IsEntryWindow(w.FormName, formName, ident))
      return i;
  }
  return -1;
}
