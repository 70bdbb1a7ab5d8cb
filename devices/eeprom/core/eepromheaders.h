#pragma once
// What the first line of a parameter or statistics file must hold before any
// row is read, as named policies a window picks by name in its data (a file
// group's header=) or by one line of code. The checks run in the order given;
// the first that fails refuses the file with its message.
//
//   captions           the file kind's text (a page caption, "Statistic Data"):
//                      else wrong format; the whole window caption, firmware
//                      part included: else another device
//   caption-before-fw  the file kind's text, when there is one; the window
//                      caption cut before " -Fw": files of the same model load
//                      whatever their firmware
//   typetext           the older windows' checks: the file kind's text; the
//                      first seven characters of the type text (statistics
//                      file: of the caption); the firmware generation
//                      (service and statistics files, not on a 440); "L",
//                      "KTV" and "Pb" in line 1 only when the caption has them
//   page-language      the page caption in the current language: the caption
//                      cut before " -Fw" must follow; else the first language
//                      whose page caption line 1 holds is the file's, and line 1
//                      must hold the type text and the firmware number; no
//                      language's caption: wrong format
//   vtk370             the page caption, then "VTK 370"
//   rq-older           the older RQ layouts: a file of the other window (the
//                      file kind's text, e.g. "Service Parameters") must hold
//                      the type text (and the firmware, in the window that
//                      writes that kind); else the first language whose page
//                      caption line 1 holds is the file's, and line 1 must
//                      hold the type text and the firmware: the number after
//                      "-Fw" equal to it, or (no "-Fw") its decimal text
//                      anywhere; no language's caption: wrong format
//   rq-firmware        the file kind's text: else wrong format; the type text
//                      (the caption's first four characters) and the number
//                      after "-Fw" equal to the firmware: else another device
//                      (a window whose firmware is unknown, Firmware < 0,
//                      takes no file; a date in the line never passes for it)

#include <QString>
#include <QStringList>
#include <optional>

enum class THeaderPolicy { Captions, CaptionBeforeFw, TypeText, PageLanguage, Vtk370, RqOlder, RqFirmware };

// The policy of a name as the data write it ("captions", ...); nullopt for another.
std::optional<THeaderPolicy> HeaderPolicyNamed(const QString& name);
QString HeaderPolicyName(THeaderPolicy policy);

enum class THeaderFileKind { Other, Service, Statistics };

struct THeaderFacts {
  QString Caption;   // the window caption
  QString TypeText;  // the caption taken at creation (older windows)
  QString KindText;  // the file kind's text: a page caption, "Service Parameters", "Statistic Data"
  int Firmware = 0;
  THeaderFileKind FileKind = THeaderFileKind::Other;
  // page-language, rq-older: the page caption in each language (index = language) and the current one.
  QStringList PageCaptions;
  int CurrentLanguage = 0;
  // rq-older: a file found by its kind text must name the firmware as well
  // (in the window that writes that kind; the other window takes any).
  bool KindFirmware = false;
};

struct THeaderMessages {
  QString WrongFormat = QStringLiteral("Wrong format of file");
  QString DifferentDevice = QStringLiteral("Different device! Scan,please");
  QString DifferentFirmware = QStringLiteral("Different firmware");
  QString DifferentTypeAV = QStringLiteral("Different type: AV<>no AV");
  QString DifferentTypeZID = QStringLiteral("Different type: KTV<>no KTV");
  QString DifferentTypePb = QStringLiteral("Different type: Pb<>no Pb");
  // The same texts in the current language (strcWrongFormatOfFile, ...).
  static THeaderMessages Current();
};

struct THeaderCheck {
  std::optional<QString> Refusal;  // nullopt: the header passed
  int Language = -1;               // page-language: the file's language; else -1
};

THeaderCheck CheckHeader(THeaderPolicy policy, const QString& firstLine, const THeaderFacts& facts,
                         const THeaderMessages& messages = THeaderMessages());
