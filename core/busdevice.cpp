#include "core/busdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "core/prompt.h"
#include "core/regularfile.h"
#include "core/waitcursor.h"
#include "core/strtools.h"
#include "core/symbolfiles.h"
#include "core/workdir.h"

// Outside any namespace, as the resource macro requires.
static void initBuiltInSymbolsResource() { Q_INIT_RESOURCE(builtinsymbols); }

Q_LOGGING_CATEGORY(lcSymbols, "varnik.symbols")

std::shared_ptr<TBusDevice> CurrentBusDevice;
TBusDevices BusDevices;

void ResetBusDevices() {
  CurrentBusDevice.reset();
  BusDevices.clear();
}

namespace {

QString g_programDir;

// How many findings of one file a message box lists; the rest are logged.
constexpr int kShownFindings = 30;

const char* const kIdentConstants[] = {"FW_1FIRMW_H", "FW_2FIRMW_L", "FW_3RELEASE", "FW_4APPL_H",
                                       "FW_5APPL_L"};

// Symbol, structure and list files are read only when they are regular
// files: a FIFO or device of that name is refused with a warning. A file over
// the symbol-file limit is refused with one message naming it; *tooLarge
// tells the caller that it has been said.
bool readWholeFile(const QString& path, QByteArray& bytes, int* error, bool* tooLarge = nullptr) {
  QString reason;
  if (ReadRegularFile(path, bytes, &reason, MaxSymbolFileBytes)) return true;
  if (error) *error = int(QFileDevice::OpenError);
  if (IsTooLargeReason(reason)) {
    ShowError(QLatin1Char('"') + path + QStringLiteral("\": ") + reason);
    if (tooLarge) *tooLarge = true;
  }
  return false;
}

// Opens a file that is read a piece at a time, as readWholeFile refuses it.
bool openSymbolFile(const QString& path, QFile& file, bool* tooLarge) {
  QString reason;
  if (OpenRegularFile(path, file, &reason, MaxSymbolFileBytes)) return true;
  if (IsTooLargeReason(reason)) {
    ShowError(QLatin1Char('"') + path + QStringLiteral("\": ") + reason);
    if (tooLarge) *tooLarge = true;
  }
  return false;
}

QString shownText(QStringList lines) {
  const qsizetype more = lines.size() - kShownFindings;
  if (more > 0) {
    lines = lines.mid(0, kShownFindings);
    lines.append(QStringLiteral("... (%1 more)").arg(more));
  }
  return lines.join(QLatin1Char('\n'));
}

QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

}  // namespace

QString ProgramDir() {
  if (!g_programDir.isEmpty()) return g_programDir;
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void SetProgramDir(const QString& dir) { g_programDir = dir; }

TBusDevice::TBusDevice(Key) : BusAddr(std::make_shared<TBusAddr>()) {}

TBusDevice::~TBusDevice() = default;

std::shared_ptr<TBusDevice> TBusDevice::Create(const QString& name, const QString& fileName) {
  auto device = std::make_shared<TBusDevice>(Key{});
  device->Name = name;
  device->load(fileName);
  return device;
}

QString TBusDevice::ReadIdentFromConsts() const {
  QString ident;
  for (const char* name : kIdentConstants) {
    const int value = ConstList.IndexValue(QLatin1StringView(name));
    if (value < 0) return QString();
    ident += QChar(uchar(value >> 8));
    ident += QChar(uchar(value & 0xFF));
  }
  return ident;
}

bool TBusDevice::SycNameMatches(const QString& fileName) const {
  auto pair = [&](const char* name) {
    const quint16 v = ConstList.Find(QLatin1StringView(name));
    return QString(QChar(uchar(v >> 8))) + QChar(uchar(v & 0xFF));
  };
  const quint16 appl = ConstList.Find(QLatin1StringView("FW_5APPL_L"));
  QString expected = pair("FW_1FIRMW_H") + pair("FW_2FIRMW_L") + pair("FW_4APPL_H") + QChar(uchar(appl >> 8));
  const uchar low = uchar(appl & 0xFF);
  if (low >= '0' && low <= '9') expected += QChar(low);
  expected += QLatin1StringView(".SYC");
  return QFileInfo(fileName).fileName().toUpper().contains(expected);
}

void TBusDevice::LoadBuiltInList() {
  initBuiltInSymbolsResource();
  BitList.Clear();
  RamList.Clear();
  XramList.Clear();
  SfrList.Clear();
  ConstList.Clear();
  QFile file(QStringLiteral(":/core/data/builtin_symbols.txt"));
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcSymbols) << "built-in symbol list missing";
    return;
  }
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (const QByteArray& raw : lines) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() != 3 || fields[0].size() != 1) continue;
    bool ok = false;
    const uint value = fields[2].toUInt(&ok);
    if (!ok || value > 0xFFFF) continue;
    TSymbsColl* list = nullptr;
    switch (fields[0][0]) {
      case skBit:
        list = &BitList;
        break;
      case skRam:
        list = &RamList;
        break;
      case skXram:
        list = &XramList;
        break;
      case skSfr:
        list = &SfrList;
        break;
      case skConst:
        list = &ConstList;
        break;
    }
    if (list) list->Add(QString::fromLatin1(fields[1]), quint16(value));
  }
}

namespace {

// Records a reader's findings and shows them: refusals in one error box,
// warnings in one warning box; notes are only logged.
void reportFindings(const TReadResult& result, QStringList& diagnostics) {
  for (const TFileDiag& d : result.Diags) {
    const QString text = d.ToString();
    diagnostics.append(text);
    if (d.Severity == TFileDiag::Note)
      qCInfo(lcSymbols).noquote() << text;
    else
      qCWarning(lcSymbols).noquote() << text;
  }
  const QStringList errors = result.Messages(TFileDiag::Error);
  if (!errors.isEmpty()) ShowError(shownText(errors));
  const QStringList warnings = result.Messages(TFileDiag::Warning);
  if (!warnings.isEmpty()) ShowWarning(shownText(warnings));
}

}  // namespace

void TBusDevice::load(const QString& f) {
  FileName = f;
  Number = QString::number(BusDevices.size());
  SymbolPath.clear();
  Ident.clear();
  Found = false;

  // The symbol file: as given (relative to WorkDir), else in the program's directory.
  QString path = LocateFileNoCase(f, {WorkDir});
  if (path.isEmpty() && !QFileInfo(f).isAbsolute()) path = LocateFileNoCase(f, {ProgramDir()});

  TSymbolLists lists;
  if (path.isEmpty()) {
    // An ident passed in place of a file name names the firmware.
    if (f.size() > 8 && f.at(0).isDigit())
      Ident = f;
    else
      LoadBuiltInList();
  } else {
    const TSymbolFileType type = SymbolFileTypeOf(path);
    QString structPath;
    QByteArray structBytes;
    if (type != TSymbolFileType::Unknown && path.size() > 4) {
      structPath = LocateFileNoCase(path.chopped(4) + QStringLiteral("_z.str"), {});
      bool tooLarge = false;
      if (!structPath.isEmpty() && !readWholeFile(structPath, structBytes, nullptr, &tooLarge)) {
        if (!tooLarge) ShowMessage(QStringLiteral("Can not open file ") + quoted(structPath) + QLatin1Char(' '));
        structPath.clear();
      }
    }

    // A map can run to tens of megabytes: it is read a piece at a time.
    QByteArray bytes;
    QFile mapFile;
    bool tooLarge = false;
    bool opened = type != TSymbolFileType::Unknown &&
                  (type == TSymbolFileType::Map ? openSymbolFile(path, mapFile, &tooLarge)
                                                : readWholeFile(path, bytes, nullptr, &tooLarge));
    if (type != TSymbolFileType::Unknown && !opened && !tooLarge) {
      switch (type) {
        case TSymbolFileType::M51:
          ShowMessage(QStringLiteral("File ") + quoted(path) + QStringLiteral(" does not exsist"));
          break;
        case TSymbolFileType::Map:
          ShowMessage(QStringLiteral("Datei ") + quoted(path) + QStringLiteral(" nicht vorhanden"));
          break;
        default:
          ShowMessage(QStringLiteral("Can not open file ") + quoted(path) + QLatin1Char(' '));
          break;
      }
    }

    TReadResult result;
    if (type == TSymbolFileType::Syc || type == TSymbolFileType::Sym) SymbolPath = path;
    if (type == TSymbolFileType::Sym) Ident = QFileInfo(path).fileName().chopped(4);
    if (opened) {
      // Parsing a large map takes a moment; the findings are shown after it.
      TWaitCursor hourglass;
      switch (type) {
        case TSymbolFileType::Syc:
          result = ReadSycFile(bytes, path, lists);
          break;
        case TSymbolFileType::Sym:
          result = ReadSymFile(bytes, path, lists);
          break;
        case TSymbolFileType::M51:
          result = ReadM51File(bytes, path, lists);
          break;
        case TSymbolFileType::Map:
          result = ReadMapFile(mapFile, path, lists, structBytes);
          break;
        case TSymbolFileType::Unknown:
          break;
      }
      bytes.clear();
      mapFile.close();
      hourglass.Restore();
      reportFindings(result, Diagnostics);
      Found = result.Answer && !result.Refused;
      if (result.Refused) lists.Clear();
    }

    // The structure file adds the members of structured variables.
    if (opened && !result.Refused && !structPath.isEmpty()) {
      const TReadResult structResult = ReadStructFile(structBytes, structPath, lists);
      reportFindings(structResult, Diagnostics);
      if (structResult.Refused) {
        lists.Clear();
        Found = false;
      }
    }

    BitList = std::move(lists.BitList);
    RamList = std::move(lists.RamList);
    XramList = std::move(lists.XramList);
    SfrList = std::move(lists.SfrList);
    ConstList = std::move(lists.ConstList);
    CcList = std::move(lists.CcList);
    // A binary symbol file counts only when its name fits its firmware constants.
    if (type == TSymbolFileType::Syc && Found) Found = SycNameMatches(path);
  }

  // The SFR and CC-code lists keep file order.
  RamList.SortBy('N');
  BitList.SortBy('N');
  XramList.SortBy('N');
  ConstList.SortBy('N');

  if (Ident.isEmpty() && Found) Ident = ReadIdentFromConsts();
  if (Ident.isEmpty()) Ident = QLatin1StringView(DefaultIdent);
  if (SymbolPath.isEmpty()) {
    QString digits;
    for (const QChar c : Ident)
      if (c.isDigit()) digits += c;
    SymbolPath = digits + QStringLiteral(".SYC");
  }
  // A window name, so only the file's own name counts, not its folder.
  const QString symbolName = QFileInfo(SymbolPath).fileName();
  const qsizetype dot = symbolName.indexOf(QLatin1Char('.'));
  FormName = QLatin1Char('F') + (dot > 0 ? symbolName.left(dot) : symbolName);
  int type = 0;
  DeviceType = StrToIntOk(Ident.left(4), type) ? type : 1;
  IdentPart = Ident.mid(6, 3);
  BusAddr->Bytes[1] = 3;
  BusAddr->Bytes[2] = 8;
  Host = QStringLiteral("127.0.0.1");
  EepromPage = ConstList.Find(QStringLiteral("EEA_PAGE_DEFAULT"));
  XramPage = ConstList.Find(QStringLiteral("XRAM_PAGE_DEFAULT"));
  if (XramPage == 0) XramPage = 255;
  ViAdrEeprom = ConstList.Find(QStringLiteral("VI_ADR_EEPROM_LO"));

  // List files: beside the symbol file, else in the program's directory, else
  // beside the file name passed.
  const QString passedDir = QDir(WorkDir).filePath(QFileInfo(FileName).path());
  auto readList = [&](const QString& suffix, TListKind kind, TListFileContents& contents) {
    if (SymbolPath.size() < 3) return;
    const QString named = SymbolPath.chopped(3) + suffix;
    QString listPath = LocateFileNoCase(named, {WorkDir});
    if (listPath.isEmpty())
      listPath = LocateFileNoCase(QFileInfo(named).fileName(), {ProgramDir(), passedDir});
    if (listPath.isEmpty()) return;
    QByteArray bytes;
    int error = 0;
    bool tooLarge = false;
    if (!readWholeFile(listPath, bytes, &error, &tooLarge)) {
      if (!tooLarge) ShowMessage(QStringLiteral("nach \"Reset(txt)\": IoResult=") + QString::number(error));
      return;
    }
    reportFindings(ReadListFile(bytes, listPath, kind, contents), Diagnostics);
  };

  TListFileContents params;
  readList(QStringLiteral("P"), TListKind::P, params);
  if (params.ParamSets.empty()) {
    params = TListFileContents();
    readList(QStringLiteral("PTX"), TListKind::PTX, params);
  }
  ParamSets = std::move(params.ParamSets);
  FormLines = params.FormLines;
  for (auto& set : ParamSets) set->Device = weak_from_this();

  TListFileContents values;
  readList(QStringLiteral("PV"), TListKind::PV, values);
  ProcessVars.clear();
  const auto self = shared_from_this();
  for (auto& var : values.ProcessVars) {
    if (var->Resolve(self, false)) {
      ProcessVars.push_back(std::move(var));
    } else {
      const QString text =
          QStringLiteral("%1: process value %2 dropped: name not found").arg(SymbolPath, var->Name);
      Diagnostics.append(text);
      qCInfo(lcSymbols).noquote() << text;
    }
  }
}
