#pragma once
// The parameter files of TfrmVTKFW12 on its form model: the complete file
// (*.EPC) with the burner, main-burner and air-valve sections, and the
// single-section files (*.EPB, *.EPM, *.EPK) read through the same section
// readers. A line is the caption or label padded, " = " and the value:
//
//   radio group, combo box  the chosen item's text (item 0 when none)
//   edit row                the edit's text, " ", its unit
//
// The rows of a page are its shown radio groups, combo boxes and edit rows
// in the layout's order (check boxes carry no row).
//
// Reading. The header must hold the window caption cut before " -Fw" (files
// of the same model load whatever their firmware). A section is recognised by
// its caption line, compared trimmed and whole (never as a part of a longer
// caption): first in the current language, then in each language of the
// window's table (the burner also by its pilot-burner caption). A section in
// another language reads its radio groups and the transformer through that
// language's item lists: P22, P14, P24 and the transformer fall back to the
// current items when the language has none; P10 and P11 always take the
// current items; a text absent from the current items chooses item 0, one
// absent from a translated list chooses none. Edit rows take their value.
// Rows go only into enabled controls (air-valve rows always). The whole file
// is parsed first: a row without " = " refuses it with "name:line: why" and
// nothing changes.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "devices/eeprom/core/eepromform.h"

namespace Vtkfw12 {

inline constexpr int NoLanguage = -1;

struct TFileTexts {
  int Current = 0;  // the current language (0 German, 1 English, ...)
  int Languages = 1;
  // The text of a key in a language; empty when that language has none.
  std::function<QString(const QString& key, int language)> Text;
  // The items of a radio group or combo box as shown now.
  std::function<QStringList(const TFormControl& control)> CurrentItems;
  // The burner page's caption key on this model (the pilot-burner text on the VTK 480).
  QString BurnerCaptionKey;
};

// The caption keys of the three sections and of the pilot burner.
QString SectionCaptionKey(const QString& page, const TFileTexts& texts);

// The rows of a page, in order.
QStringList FileRowControls(const TEepromForm& form, const QString& page);
// The width of the complete file: the longest caption or label of the three pages, plus one.
int FileWidth(const TEepromForm& form, const TFileTexts& texts);
// The lines of one section (caption first) in the current language.
QStringList SectionLines(const TEepromForm& form, const QString& page, int width, const TFileTexts& texts);
// The complete file: the caption, an empty line, the burner section, then
// each further shown page after an empty line.
QStringList CompleteFileLines(const TEepromForm& form, const QString& caption, const QStringList& pages,
                              const TFileTexts& texts);

struct TLoadMessages {
  QString DifferentDevice;  // strcDifferentDevice
  QString NotPossible = QStringLiteral("Loading of Parameters not possible");
};

// Reads a file into the form; nullopt when it loaded, else the message to show.
std::optional<QString> LoadParameterFile(TEepromForm& form, const QStringList& lines, const QString& fileName,
                                         const QString& caption, const QStringList& shownPages,
                                         const TFileTexts& texts, const TLoadMessages& messages);

}  // namespace Vtkfw12
