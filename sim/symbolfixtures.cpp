#include "sim/symbolfixtures.h"

#include <QDir>

#include "core/savefile.h"

namespace {

QByteArray latin1(const QString& text) { return text.toLatin1(); }

QByteArray hex(quint32 value, int digits) {
  return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

QByteArray padded(const QByteArray& text, int width) { return text.leftJustified(width, ' '); }

void appendWord(QByteArray& out, quint16 value) {
  out += char(value & 0xFF);
  out += char(value >> 8);
}

quint16 fw(char high, char low) { return quint16(quint8(high) << 8 | quint8(low)); }

// ------------------------------------------------------------------- .SYC

QByteArray writeSyc(const SimSymbolTable& t) {
  QByteArray out;
  const QList<SimSymbol>* sections[] = {&t.Ram, &t.Bit, &t.Sfr, &t.Const, &t.Xram};
  const char* trailers[] = {"RAM", "BIT", "SFR", "CONST", "XRAM"};
  int n = 0;
  for (const QList<SimSymbol>* list : sections) {
    out += QByteArray("\x11\x22", 2);  // bytes between sections are skipped
    out += char(0x7A);
    out += QByteArray("\x01\x02", 2);  // and so are bytes before the 0x05
    out += char(0x05);
    appendWord(out, quint16(list->size()));
    out += QByteArray("\x33\x33\x33\x33", 4);  // four skipped bytes
    for (const SimSymbol& s : *list) {
      out += char(0x79);
      out += char(0x05);
      const QByteArray name = latin1(s.Name);
      out += char(name.size());
      out += name;
      appendWord(out, s.Value);
    }
    const QByteArray trailer = trailers[n++];
    out += char(0);
    out += char(trailer.size());
    out += trailer;
  }
  return out;
}

// ------------------------------------------------------------------- .SYM / .SLW

QByteArray writeSym(const SimSymbolTable& t, const char* comment) {
  QByteArray out = QByteArray("; ") + comment + " of " + latin1(t.Ident) + "\r\n";
  const struct {
    const char* Section;
    const QList<SimSymbol>* List;
  } sections[] = {{"RAMLIST", &t.Ram},
                  {"BITLIST", &t.Bit},
                  {"SFRLIST", &t.Sfr},
                  {"CONSTLIST", &t.Const},
                  {"XRAMLIST", &t.Xram}};
  for (const auto& s : sections) {
    out += QByteArray("\r\n[") + s.Section + "]\r\n";
    int i = 0;
    for (const SimSymbol& sym : *s.List) {
      // Every other value in hexadecimal.
      const QByteArray value = (i++ % 2) ? "$" + hex(sym.Value, 4) : QByteArray::number(sym.Value);
      out += latin1(sym.Name) + "=" + value + "\r\n";
    }
  }
  return out;
}

// ------------------------------------------------------------------- .M51

QByteArray m51Line(const char* lead, char cls, quint16 address, int bit, const char* kind,
                   const QString& name) {
  QByteArray field = "H";
  if (bit >= 0) field += "." + QByteArray::number(bit);
  return QByteArray(lead) + cls + ':' + hex(address, 4) + padded(field, 10) + padded(kind, 14) +
         latin1(name) + "\r\n";
}

QByteArray writeM51(const SimSymbolTable& t, bool layoutB) {
  const char* lead = layoutB ? "  " : "";
  QByteArray out;
  out +=
      "BL51 BANKED LINKER/LOCATER V6.22                                  01/01/2024  12:00:00  PAGE "
      "1\r\n\r\n";
  out += "SYMBOL TABLE OF MODULE:  " + latin1(t.BaseName) + " (MAIN)\r\n\r\n";
  out += QByteArray(lead) + "VALUE           TYPE          NAME\r\n";
  out += QByteArray(lead) + "----------------------------------\r\n\r\n";
  out += QByteArray(lead) + "-------         MODULE        MAIN\r\n";
  // Code symbols come first: class C: does not select the layout, and without
  // a "ROM" prefix they are not constants.
  out += m51Line(lead, 'C', 0x0000, -1, "SYMBOL", QStringLiteral("_ICE_DUMMY_"));
  out += m51Line(lead, 'C', 0x0123, -1, "PUBLIC", QStringLiteral("MAIN"));
  int i = 0;
  for (const SimSymbol& s : t.Ram)
    out += m51Line(lead, s.Value < 0x80 ? 'D' : 'I', s.Value, -1, (i++ % 2) ? "SYMBOL" : "PUBLIC", s.Name);
  for (const SimSymbol& s : t.Bit)
    out += m51Line(lead, 'B', quint16(0x20 + s.Value / 8), s.Value % 8, "SYMBOL", s.Name);
  for (const SimSymbol& s : t.Sfr) out += m51Line(lead, 'D', s.Value, -1, "PUBLIC", s.Name);
  for (const SimSymbol& s : t.Const) out += m51Line(lead, 'N', s.Value, -1, "PUBLIC", s.Name);
  for (const SimSymbol& s : t.Xram) out += m51Line(lead, 'X', s.Value, -1, "PUBLIC", s.Name);
  out += QByteArray(lead) + "-------         ENDMOD        MAIN\r\n\r\n";
  out += "LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)\r\n";
  return out;
}

// ------------------------------------------------------------------- .MAP

constexpr int kNameColumn = 20;
constexpr int kAddressColumn = 40;

QByteArray mapEntry(const QString& name, quint32 address, int digits) {
  const QByteArray n = latin1(name);
  const QByteArray a = hex(address, digits);
  if (kNameColumn + n.size() >= kAddressColumn)  // too long: the address goes on the next line
    return QByteArray(kNameColumn, ' ') + n + "\r\n" + QByteArray(kAddressColumn, ' ') + a + "\r\n";
  return padded(QByteArray(kNameColumn, ' ') + n, kAddressColumn) + a + "\r\n";
}

QByteArray writeMap(const SimSymbolTable& t, bool rl78) {
  const quint32 shift = rl78 ? 0xF0000 : 0;
  const int digits = rl78 ? 8 : 4;
  QByteArray out;
  out += rl78 ? "RL78 Linker V1.10 [01 Jan 2024]\r\n" : "78K0 Linker W4.01 [01 Jan 2024]\r\n";
  out += "Input file : " + latin1(t.BaseName) + ".lmf\r\n";
  if (rl78) out += "Device option : -D__core=rl78_2\r\n";
  out += "\r\n*** Public symbol list ***\r\n\r\n";
  out += padded(padded("MODULE", kNameColumn) + "ENTRY", kAddressColumn) + "ADDRESS\r\n";
  out += "\r\n" + latin1(t.BaseName) + "\r\n";
  for (const SimSymbol& s : t.Const) out += mapEntry(s.Name, s.Value, digits);
  for (const SimSymbol& s : t.Xram) out += mapEntry(s.Name, s.Value + shift, digits);
  for (const SimSymbol& s : t.Ram) out += mapEntry(s.Name, 0xFE00 + shift + s.Value, digits);
  for (const SimSymbol& s : t.Sfr) out += mapEntry(s.Name, 0xFF00 + shift + s.Value, digits);
  out += "\r\nTotal public symbols: " +
         QByteArray::number(t.Const.size() + t.Xram.size() + t.Ram.size() + t.Sfr.size()) + "\r\n";
  return out;
}

}  // namespace

int SimSymbolTable::XramPage() const {
  for (const SimSymbol& s : Const)
    if (s.Name == QLatin1StringView("XRAM_PAGE_DEFAULT")) return s.Value;
  return 255;
}

std::optional<SimSymbolPlace> SimSymbolTable::PlaceOf(const QString& name) const {
  auto find = [&](const QList<SimSymbol>& list) -> const SimSymbol* {
    for (const SimSymbol& s : list)
      if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
  };
  if (const SimSymbol* s = find(Ram)) return SimSymbolPlace{'D', s->Value, 0};
  if (const SimSymbol* s = find(Xram)) return SimSymbolPlace{'X', s->Value, 0};
  if (const SimSymbol* s = find(Bit))
    return SimSymbolPlace{'D', quint16(0x20 + s->Value / 8), quint8(1u << (s->Value % 8))};
  if (const SimSymbol* s = find(Sfr)) return SimSymbolPlace{'G', s->Value, 0};
  if (const SimSymbol* s = find(Const))
    return SimSymbolPlace{name.startsWith(QLatin1StringView("EEA"), Qt::CaseInsensitive) ? 'R' : 'C',
                          s->Value, 0};
  return std::nullopt;
}

SimSymbolTable StandardSymbolTable() {
  SimSymbolTable t;
  t.Ident = QStringLiteral("0312AA447A");
  t.BaseName = QStringLiteral("0312447");
  t.Ram = {
      {QStringLiteral("F_CODE"), 0x30},      {QStringLiteral("TVIST"), 0x40},
      {QStringLiteral("TVSOLL"), 0x42},      {QStringLiteral("TWWIST"), 0x44},
      {QStringLiteral("TAUSSEN"), 0x46},     {QStringLiteral("TABGAS"), 0x48},
      {QStringLiteral("YPWM"), 0x4A},        {QStringLiteral("PUHZPWM"), 0x4B},
      {QStringLiteral("Betriebsart"), 0x7F}, {QStringLiteral("NG_IST"), 0x90},
      {QStringLiteral("NG_SOLL"), 0x92},
  };
  t.Bit = {
      {QStringLiteral("BRENNER_EIN"), 0},
      {QStringLiteral("PUMPE"), 11},
      {QStringLiteral("FLAG1"), 13},
      {QStringLiteral("VENTIL"), 31},
  };
  t.Sfr = {
      {QStringLiteral("P0"), 0x80},  {QStringLiteral("P1"), 0x90}, {QStringLiteral("PSW"), 0xD0},
      {QStringLiteral("ACC"), 0xE0}, {QStringLiteral("B"), 0xF0},
  };
  t.Const = {
      {QStringLiteral("FW_1FIRMW_H"), fw('0', '3')}, {QStringLiteral("FW_2FIRMW_L"), fw('1', '2')},
      {QStringLiteral("FW_3RELEASE"), fw('A', 'A')}, {QStringLiteral("FW_4APPL_H"), fw('4', '4')},
      {QStringLiteral("FW_5APPL_L"), fw('7', 'A')},  {QStringLiteral("XRAM_PAGE_DEFAULT"), 0xFB},
      {QStringLiteral("EEA_VARIANTE"), 0x0010},      {QStringLiteral("EEA_Password"), 0x0020},
      {QStringLiteral("EEA_BAUSTAND"), 0x0030},      {QStringLiteral("EEA_KUNDE"), 0x0040},
      {QStringLiteral("EEA_SERIAL_NO"), 0x0044},     {QStringLiteral("EEA_FC_01"), 0x0100},
      {QStringLiteral("EEA_PRUEF_CRC"), 0x07FE},
  };
  t.Xram = {
      {QStringLiteral("BETRIEBSSTD"), 0xFB00},
      {QStringLiteral("STARTS"), 0xFB04},
      {QStringLiteral("STOERUNG"), 0xFB10},
      {QStringLiteral("MODULATIONSGRAD"), 0xFB20},
      {QStringLiteral("BRENNER_BETRIEBSSTD_GES"), 0xFB24},
      {QStringLiteral("HIST_BUF"), 0xFB40},
  };
  return t;
}

const QList<SimSymbolFormat>& AllSymbolFormats() {
  static const QList<SimSymbolFormat> all = {
      SimSymbolFormat::Syc,  SimSymbolFormat::Sym,     SimSymbolFormat::Slw,    SimSymbolFormat::M51A,
      SimSymbolFormat::M51B, SimSymbolFormat::Map78K0, SimSymbolFormat::MapRl78};
  return all;
}

QString SymbolFixtureFileName(const SimSymbolTable& table, SimSymbolFormat format) {
  switch (format) {
    case SimSymbolFormat::Syc:
      return table.BaseName + QStringLiteral(".SYC");
    case SimSymbolFormat::Sym:
      return table.BaseName + QStringLiteral(".SYM");
    case SimSymbolFormat::Slw:
      return table.BaseName + QStringLiteral(".SLW");
    case SimSymbolFormat::M51A:
    case SimSymbolFormat::M51B:
      return table.BaseName + QStringLiteral(".M51");
    case SimSymbolFormat::Map78K0:
    case SimSymbolFormat::MapRl78:
      return table.BaseName + QStringLiteral(".MAP");
  }
  return QString();
}

QByteArray WriteSymbolFixture(const SimSymbolTable& table, SimSymbolFormat format) {
  switch (format) {
    case SimSymbolFormat::Syc:
      return writeSyc(table);
    case SimSymbolFormat::Sym:
      return writeSym(table, "Symbols");
    case SimSymbolFormat::Slw:
      return writeSym(table, "Symbol list");
    case SimSymbolFormat::M51A:
      return writeM51(table, false);
    case SimSymbolFormat::M51B:
      return writeM51(table, true);
    case SimSymbolFormat::Map78K0:
      return writeMap(table, false);
    case SimSymbolFormat::MapRl78:
      return writeMap(table, true);
  }
  return QByteArray();
}

QString WriteSymbolFixtureFile(const QString& dir, const SimSymbolTable& table, SimSymbolFormat format) {
  const QString path = QDir(dir).filePath(SymbolFixtureFileName(table, format));
  return SaveFileWhole(path, WriteSymbolFixture(table, format)) ? path : QString();
}

namespace {

struct SimFormatName {
  const char* Name;
  SimSymbolFormat Format;
};
constexpr SimFormatName FormatNames[] = {
    {"syc", SimSymbolFormat::Syc},   {"sym", SimSymbolFormat::Sym},         {"slw", SimSymbolFormat::Slw},
    {"m51a", SimSymbolFormat::M51A}, {"m51b", SimSymbolFormat::M51B},       {"map78k0", SimSymbolFormat::Map78K0},
    {"maprl78", SimSymbolFormat::MapRl78},
};

}  // namespace

std::optional<SimSymbolFormat> SymbolFormatNamed(const QString& name) {
  for (const SimFormatName& f : FormatNames)
    if (name.compare(QLatin1String(f.Name), Qt::CaseInsensitive) == 0) return f.Format;
  return std::nullopt;
}

QStringList SymbolFormatNames() {
  QStringList names;
  for (const SimFormatName& f : FormatNames) names << QString::fromLatin1(f.Name);
  return names;
}
