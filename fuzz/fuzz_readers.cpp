// libFuzzer entry for one reader, chosen when the target is built. The symbol
// and list readers take bytes only; the ini reader takes a file, so its
// target writes the bytes to a temporary folder first. The info-number
// parameter files are read against a window's controls, which need a
// (widget-less, offscreen) application.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/symbolfiles.h"
#include "core/textcodec.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/core/eepromform.h"
#include "logger/dlini.h"
#include "logger/loggerfiles.h"
#if defined(VARNIK_FUZZ_EPK)  // only that target links the info-number library
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/paramfiles.h"
#endif

namespace {

// The lines of a text file as the windows read them: decoded, split at CR LF, LF or CR.
[[maybe_unused]] QStringList TextLines(const QByteArray& bytes) {
  QStringList lines = DecodeFileText(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// bytes as the file fileName in a folder of this process; empty when it cannot be written.
[[maybe_unused]] QString AsFile(const QByteArray& bytes, const QString& fileName) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(fileName);
  QFile file(path);
  if (!dir.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    return {};
  return path;
}

// A small form with a control of every kind the parameter files carry, on three pages.
[[maybe_unused]] TEepromForm& EepromForm() {
  static TEepromForm form = [] {
    TEepromForm f;
    QString error;
    f.LoadLayout(QByteArray("page TbShtZB ft.TbShtZB alt=ft.Pilot\n"
                            "page TbShtLV ft.TbShtLV\n"
                            "page TbShtStat ft.TbShtStat\n"
                            "control RGrpP12 radio TbShtZB items=2 caption=ft.P12\n"
                            "control CmbP22 combo TbShtZB items=3 caption=ft.P22\n"
                            "control EGrpZB/0 edit TbShtZB caption=ft.P04 unit=uA\n"
                            "control ChkBxTh2 check TbShtZB caption=ft.Th2\n"
                            "control RGrpP31 radio TbShtLV items=2 caption=ft.P31\n"
                            "control EGrpStat/0 edit TbShtStat caption=ft.F01 length=8\n"),
                 QStringLiteral("layout"), &error);
    return f;
  }();
  return form;
}

#if defined(VARNIK_FUZZ_EPK)
// The controls of a model's window as its layout builds them, and what a
// parameter file needs of that window; one per model, made on first use.
const TParameterFile& InfoParamFile(TInfoModel model) {
  struct TWindow {
    explicit TWindow(TInfoModel model) {
      QStringList errors;
      Layout.Load(model, &errors);
      const bool vtk = model == TInfoModel::VTK570;
      Controls = BuildControlSet(Layout, &Parent, vtk ? 2 : 3, LangGerman);
      TParamFileWindow w;
      w.Model = model;
      w.Find = [this](const QString& name) { return Controls.Control(name); };
      w.Caption = vtk ? QStringLiteral("VTK 570 W C1 F1 Fw02") : QStringLiteral("HLD 500 W C1 F1 H1 Fw03");
      w.Language = LangGerman;
      w.PageShown = [](const QString&) { return true; };
      File = std::make_unique<TParameterFile>(w);
    }
    QWidget Parent;
    TPageLayout Layout;
    TControlSet Controls;
    std::unique_ptr<TParameterFile> File;
  };
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char program[] = "fuzz";
    static char* argv[] = {program, nullptr};
    // Never torn down: at exit Qt's per-thread font caches would outlive their
    // storage and be reported as leaks of the reader.
    static QApplication* app = new QApplication(argc, argv);
    Q_UNUSED(app);
  }
  static TWindow vtk(TInfoModel::VTK570), hld(TInfoModel::HLD500);
  return *(model == TInfoModel::VTK570 ? vtk : hld).File;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString name = QStringLiteral("fuzz");
  TSymbolLists lists;
  [[maybe_unused]] TListFileContents contents;
#if defined(VARNIK_FUZZ_SYC)
  ReadSycFile(bytes, name, lists);
#elif defined(VARNIK_FUZZ_SYM)
  ReadSymFile(bytes, name, lists);
#elif defined(VARNIK_FUZZ_M51)
  ReadM51File(bytes, name, lists);
#elif defined(VARNIK_FUZZ_MAP)
  // The same bytes also stand in for the structure file the page may come from.
  ReadMapFile(bytes, name, lists, bytes);
#elif defined(VARNIK_FUZZ_STRUCT)
  // Variables of every structured kind, so that the file has something to expand.
  lists.XramList.Add(QStringLiteral("KESSEL_ST"), 0x0340);
  lists.XramList.Add(QStringLiteral("BITS_un8_ST"), 0xFFF0);
  lists.RamList.Add(QStringLiteral("TAB_ARR"), 0x20);
  lists.RamList.Add(QStringLiteral("WERTE_AU8"), 0x30);
  lists.RamList.Add(QStringLiteral("WERTE_AS16"), 0x40);
  ReadStructFile(bytes, name, lists);
#elif defined(VARNIK_FUZZ_LIST)
  // The first byte chooses the kind of list file.
  const TListKind kind = size == 0 ? TListKind::P : TListKind(data[0] % 3);
  ReadListFile(bytes, name, kind, contents);
#elif defined(VARNIK_FUZZ_LOG)
  TLogFile file;
  if (ParseLogFile(TextLines(bytes), name, 1, file)) {
    for (const TLogRow& row : file.Rows) ApplyLogRow(file.Lines, row);
  }
#elif defined(VARNIK_FUZZ_DLINI)
  // Every section as a device type, its channels read for each source, and the logger's own section.
  const QString path = AsFile(bytes, QString::fromLatin1(DlIniFileName));
  if (path.isEmpty()) return 0;
  const TIniFile ini(path);
  for (const QString& section : ini.ReadSections()) {
    const TChannelCount count = ReadChannelCount(ini, section);
    for (int i = 0; i < count.Count; ++i) {
      for (const TChannelSource source : {TChannelSource::K1, TChannelSource::Symbol, TChannelSource::EBus})
        ReadChannelKeys(ini, section, i, source);
    }
  }
  ReadDataLoggerSettings(ini);
#elif defined(VARNIK_FUZZ_EPK)
  // The first byte chooses model and file: "0" VTK 570 *.EPK, "1" VTK 570 *.EPB, "2" HLD 500 *.EPK,
  // "3" HLD 500 *.EPB. A file the first pass accepts is applied to the controls as well.
  if (size == 0) return 0;
  const unsigned choice = uint8_t(data[0] - uint8_t('0')) % 4;
  const TParameterFile& file = InfoParamFile(choice < 2 ? TInfoModel::VTK570 : TInfoModel::HLD500);
  const QStringList lines = TextLines(bytes.mid(1));
  if (choice % 2 == 0) {
    const TParamFileRead read = file.ReadEpk(name, lines);
    if (read.Ok) file.ApplyEpk(read);
  } else {
    const TParamFileRead read = file.ReadEpb(name, lines);
    if (read.Ok) file.ApplyEpb(read);
  }
#elif defined(VARNIK_FUZZ_EEPROM)
  // The first byte chooses the layout read: "0" complete, "1" one section, "2" single
  // page, "3" keyed, "4" statistics.
  if (size == 0) return 0;
  TEepromForm form = EepromForm();
  const QStringList lines = TextLines(bytes.mid(1));
  const QStringList pages{QStringLiteral("TbShtZB"), QStringLiteral("TbShtLV"), QStringLiteral("TbShtStat")};
  const QString caption = QStringLiteral("VTK 460 -Fw13");
  const TParamFileTexts texts{[](const QString& key) { return key; },
                              [](const TFormControl& c) {
                                QStringList items;
                                for (int i = 0; i < c.Items; ++i) items << QString::number(i);
                                return items;
                              }};
  QList<TParamFileTexts> languages{texts};
  for (int n = 0; n < 2; ++n) languages << ParamFileTextsIn(n, QStringLiteral("frmFuzz"), texts.Items);
  const QString no = QStringLiteral("no");
  switch (uint8_t(data[0] - uint8_t('0')) % 5) {
    case 0:
      LoadParamFile(form, lines, name, caption, pages, languages, no);
      break;
    case 1:
      if (const auto fit = FindOneSection(form, lines, pages, languages))
        LoadSinglePageRows(form, lines, name, fit->Page, languages.value(fit->Language));
      break;
    case 2:
      LoadSinglePageFile(form, lines, name, pages.first(), caption, texts, no, no);
      break;
    case 3:
      LoadKeyedRows(form, lines, 0, name,
                    {{QStringLiteral("P12"), QStringLiteral("RGrpP12")},
                     {QStringLiteral("P04"), QStringLiteral("EGrpZB/0")},
                     {QStringLiteral("P22"), QStringLiteral("CmbP22")}},
                    texts);
      break;
    default:
      LoadStatisticsFile(form, lines, name, pages.last(), QStringLiteral("VTK"), no, no);
      break;
  }
#endif
  return 0;
}
