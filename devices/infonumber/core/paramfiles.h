#pragma once
// The parameter files (*.EPK) and hardware parameter files (*.EPB) of the
// VTK 570 and HLD 500 windows: text lines "label = value", the labels padded
// to one column (the longest label of all rows plus one).
//
// Writing takes the controls as they stand, in the active language. Reading
// runs in two passes: the first reads the whole file against the model's
// section description without touching a control (header, model, the file's
// language, optional sections, the tolerances for files of older HLD 500
// firmware) and either refuses it with one message "<file>:<line>: <reason>"
// (or the header and model texts) or yields what each control is to take;
// the second applies that to the enabled controls. A file that is short,
// garbled or in an unknown language therefore changes nothing, and no
// enabled combo is left without a value that a later write would send.
// An edit an info list shows a number in takes only a number (either decimal
// separator) or nothing from a file; other edits, such as the customer's
// name, take any text.
//
// The windows hold German (language 1) and English (language 2) texts; both
// models accept files of either language whatever the interface shows, and
// the HLD family accepts "HLD 500" and "HLD 505" files alike.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/sectiondescriptions.h"

class QWidget;
class RadioGroup;

// A family's parameter file dialect.
struct TInfoParamFileStyle {
  // The model texts a file of the family may name in its heading.
  QStringList ModelTexts;
  // The line whose text tells the file's language, and the caption it holds.
  int LanguageLine = 2;
  QString LanguageKey = QStringLiteral("TbShtParaBrenner.Caption");
  // The heading's page caption gives the language a first guess, which stands when the language line
  // names none (else such a file is refused).
  bool LanguageFromHeading = false;
  // Older files of the family are read too: a P19 the list no longer has takes the first item, P27 may
  // stand at the end of the temperature section, the thermocouple section may end early, P23 and P26 may
  // be missing (both 50), and a file of an older firmware adapts the controls to it.
  bool OlderFiles = false;
  // The heading must hold the page caption of the window's language (else of either language).
  bool WindowLanguageOnly = false;
  // With WindowLanguageOnly: the parameter file (not the hardware file) is read in any of the languages.
  bool EpkAnyLanguage = false;
  // The heading, without "Fw" and its two digits, must hold the window caption without them (else one of
  // ModelTexts).
  bool CaptionIsModel = false;
  // The heading must hold the whole window caption, firmware included.
  bool WholeCaption = false;
  // A hardware file that ends early sets the controls it has lines for (else it is refused).
  bool ShortHWFileLoads = false;
  // The hardware file's radio group, its line after the boxes' (empty: none); a file naming no item of it
  // is refused.
  QString HWRadioGroup;
  // The hardware file's column width counts the HW rows' labels only, not the boxes' captions.
  bool HWWidthRowsOnly = false;
};

// What a file needs of its window.
struct TParamFileWindow {
  TInfoModel Model{};
  std::function<QWidget*(const QString& name)> Find;
  QString Caption;                                  // the window caption as shown
  int Language = 0;                                 // the window's language (a TLanguage)
  std::function<bool(const QString& page)> PageShown;  // a sub-page's tab is visible
  // The items a combo box or radio group of the window has in a language (a TLanguage); empty for none.
  std::function<QStringList(const QString& control, int language)> ItemsIn = nullptr;
};

// The item lists a file's item text for a combo box or radio group is matched against (core/itemtexts.h):
// the items it shows now (an unlisted device value among them), then its items in each of the window's
// languages.
QList<QStringList> FileItemLists(const TParamFileWindow& window, const QString& control);

// One control's value from a file.
struct TFileValue {
  QString Control;
  int Row = -1;         // edit-group row; -1: the control itself
  QString Line;         // the file line (prefix removed)
  int ComboIndex = -1;  // combos: the item named in the file
  bool Checked = false; // check boxes
  bool Label = false;   // the row's label is taken from the line too
};

// The first pass of a load.
struct TParamFileRead {
  bool Ok = false;
  QString Error;  // the message of a refusal
  QList<TFileValue> Values;
  int FileLanguage = -1;
  int FileFirmware = -1;    // the two digits after "Fw" in line 1; -1: none
  int WindowFirmware = -1;  // the same of the window caption
};

class TParameterFile {
 public:
  explicit TParameterFile(TParamFileWindow window);

  // False with the reasons when the model's description or layout is broken.
  bool Ready(QStringList* errors = nullptr) const;
  const TSectionDescriptions& Description() const { return m_sections; }

  // ---- EPK ----
  // W: 1 + the longest label of all rows (written or not).
  int ColumnWidth() const;
  QStringList EpkLines() const;
  TParamFileRead ReadEpk(const QString& fileName, const QStringList& lines) const;
  // Pass 2; the HLD 500 then fills what files of older firmware lack.
  void ApplyEpk(const TParamFileRead& read) const;
  // HLD 500: file firmware F below window firmware G fills P23/P26 (F = 1),
  // P80 and P60 (F = 1 with G > 2, or F = 2).
  void AdaptToFileFirmware(int fileFw, int windowFw) const;

  // ---- EPB ----
  int HwColumnWidth() const;
  QStringList EpbLines() const;
  TParamFileRead ReadEpb(const QString& fileName, const QStringList& lines) const;
  void ApplyEpb(const TParamFileRead& read) const;

  // One row as the file writes it ("label = value", the parameter number in
  // front where the row has one), and its label; the service report takes
  // its rows from here too.
  QString RowLine(const TSectionRow& row, int width) const;
  QString LabelOf(const TSectionRow& row) const;

  // The text of key in language from the model's table.
  QString Text(const QString& key, int language) const;
  // Two decimal digits after the first "Fw" of text; -1 when there are none.
  static int FirmwareOf(const QString& text);

 private:
  QString headerCheck(const QString& line1, const QString& pageKey) const;
  // The family's HW-file radio group in the window, or none.
  RadioGroup* hwRadio() const;

  TParamFileWindow m_window;
  // Before the two below: their reads report into it.
  QStringList m_errors;
  const TSectionDescriptions& m_sections;
  const TPageLayout& m_layout;
};

// The file dialogs and the shared text file of the parameter files. SaveParamFileLines: the save dialog (title
// "key|fallback"), the overwrite question, the lines written whole; false when cancelled or refused (the
// open or close has said why). ReadParamFileLines: the open dialog, the whole file into lines and its name; false when
// cancelled, unreadable or holding a line longer than any line of such a file (each said).
bool SaveParamFileLines(const QString& title, const QString& filterKey, const QString& filter, const QString& extKey,
               const QString& ext, const QStringList& lines);
bool ReadParamFileLines(const QString& filterKey, const QString& filter, const QString& extKey, const QString& ext,
               QString* fileName, QStringList* lines);
