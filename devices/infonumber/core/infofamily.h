#pragma once
// The info-number device families as one table. Each family's folder fills
// an entry (its names, its data key, the core's config, the write policies,
// the parameter rules); the shared code asks the entry of a model instead of
// naming the model. The table is built once, before the first window opens:
// an entry that lacks what every window needs is refused there, with the
// family's name, never when a user clicks.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "devices/infonumber/core/blockpass.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/infowindowcore.h"
#include "devices/infonumber/core/parameterjobs.h"
#include "devices/infonumber/core/paramfiles.h"
#include "devices/infonumber/core/processdisplay.h"
#include "devices/infonumber/core/servicecommands.h"
#include "devices/infonumber/core/statisticsjobs.h"
#include "devices/infonumber/core/statisticsreport.h"
#include "devices/infonumber/core/writesequence.h"

class IParamForm;
class IReportSource;
class QWidget;
class TInfoNumberForm;
class TParamRules;
class TWindowContext;
class TWindowRegistry;

struct TInfoFamily {
  TInfoModel Model{};
  QString Name;      // the family in messages: "VTK 570"
  QString FormName;  // the window's form: "frmVTK500"
  QString DataKey;   // the part of its data file names: "vtk570"
  // The core's buffers, jobs, failures, poll and read gate at a firmware generation.
  std::function<TInfoWindowConfig(int gen)> Config;
  // The protected write's blocks and policies at a firmware generation.
  std::function<TWriteSequenceSpec(int gen)> WriteSpec;
  // The parameter page's plausibility rules over its controls.
  std::function<std::unique_ptr<TParamRules>(IParamForm& form)> ParamRules;
  // The window the registry opens for a device of the family (family: this entry, as the table holds it).
  std::function<QWidget*(const TInfoFamily& family, const TWindowContext& context)> OpenWindow;
  // Valid: the window keeps a fixed frame around a client area of this size at the top left corner of the main
  // window's client area, its pages scrolling inside; invalid: it opens at the size its pages need.
  QSize FixedClientSize;

  // ---- what the form asks of its family ----
  // The variant from the hardware list's values (value(number)) and the window ident.
  std::function<TInfoVariant(const std::function<double(int)>& value, const QString& windowIdent)> Variant;
  // Not empty: the check box ("Ohne Check der Variante") that, ticked, keeps the caption as it is and the
  // variant's warning unsaid.
  QString VariantCheckBox;
  // A family whose model the caption names: the identity the read gate compares, from the window caption
  // (set, it replaces the variant's).
  std::function<QByteArray(const QString& caption)> CaptionIdentity;
  // Offline the window asks "Insert Type:" with this default, turns the answer into hardware list values
  // (number, value) and builds its caption with the simulated ident of its generation.
  QString OfflineHardware;
  // False: offline the window asks nothing; its caption (the offline entry's name) is the type text.
  bool OfflineAsksHardware = true;
  std::function<QList<std::pair<int, int>>(const QString& text)> SimulatedHardware;
  std::function<QString(int gen)> SimulatedIdent;
  // Not empty: offline the window first asks for the firmware ("Choose Fw:") and shows this text with the
  // answer as its caption.
  QString OfflineFirmwareCaption;
  // The window's page control, and the read buttons its pages click when first shown (by page index; empty:
  // the VTK 570 / HLD 500 pages); pages from ReadAgainFrom to ReadAgainTo read again at every change.
  QString PageControl = QStringLiteral("PgeCtrlVTK");
  QList<QStringList> PageReads;
  int ReadAgainFrom = 0, ReadAgainTo = -1;
  // The last page the report needs read before its button is free (-1: every page of PageReads).
  int ReportReadTo = -1;
  // A list job's write button (the HW page's): at the first row out of its limits its control takes the focus
  // (a disabled one: strcDisabledParameterOutOfLimits); nothing changed asks strcDatenAendern and Yes writes
  // every row; a combo without a selection is left out (the device keeps its value).
  struct {
    bool FocusOutOfLimits = false;
    bool AskWhenUnchanged = false;
    bool SkipUnselectedCombos = false;
  } ListWrites;
  // The window has the test-bench, module-id and device-name lists (lists_modules.txt).
  bool ModuleLists = true;
  // The HW list read at opening, due this many ms after creation (-1: the form's HWReadDelayMs).
  int OpeningHWReadMs = -1;
  // The first firmware generation with the warning block (read at opening) and the bus-module page.
  int WarningBlockFrom = 0;
  // The texts of the statistics rows' warning and fault codes in a language (a TLanguage).
  std::function<QString(quint32 code, int language)> WarningText;
  std::function<QString(quint32 code, int language)> FaultText;
  // The code file the family shares with another (empty: codes_<DataKey>.txt); where its seventh column has a
  // text, this family shows that text (German only) in place of the row's.
  QString CodeFile;
  // A variant combo whose language table has no items keeps the items it has (else it is left empty).
  bool KeepsComboItems = false;
  // A parameter file's load enables the parameter controls after the variant caption (not before) and builds
  // the caption again once the file's values stand.
  bool VariantAroundParameterLoad = false;
  // The K8 group's output check boxes, in bit order.
  QStringList ServiceOutputs;
  // The bit each box of a single outputs group (ChkGrpOutputs) sets in its 16-bit mask, box by box.
  QList<int> ServiceOutputBits;
  // The service group's caption.
  QString ServiceGroupCaption = QStringLiteral("K8");
  // The K8 group's commands (a static table); empty: the VTK 570 / HLD 500 table.
  std::span<const TServiceCommandRow> ServiceRows;
  // The process layout a firmware generation shows (process_<key>.txt); none: layout 1.
  std::function<int(int gen)> ProcessLayout;
  // The process layout by the window ident as well (the type text in it picks the layout); set, it is asked
  // instead of ProcessLayout.
  std::function<int(int gen, const QString& windowIdent)> IdentProcessLayout;
  // The family's own process layout file, read with process_layouts.txt (empty: its layouts are there).
  QString ProcessLayoutFile;
  // Every image that carries the Com-Access byte stores it for the write's check (else only an image that
  // arrives while another page is shown does).
  bool ProcessSetsComAccess = false;
  // A module page's write asks for the process image (its Com-Access byte) before the identity.
  bool ProcessBeforeModuleWrite = false;
  // ---- the process page ----
  // What an image shows (picture, raw-data view, manual-operation controls); none: the page shows nothing.
  std::function<TProcessView(const TProcessImage& image, const TProcessLayout& layout, const TProcessTexts& texts,
                             const TProcessInputs& in)>
      ProcessView;
  // The code texts of the page's code lists (control(name): a control of the form).
  std::function<void(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control)> ProcessCodeTexts;
  // The client number of the manual-operation telegrams before the first image, and whether each image sets
  // it from the link (4 on a network link, else 3).
  int ManualClientAtStart = 0;
  bool ManualClientByNetMode = false;
  // Builds the family's manual-operation page on the form (owned by it); none: the window has none.
  std::function<void(TInfoNumberForm& form)> ManualPage;

  // The parameter file's dialect.
  TInfoParamFileStyle ParamFile;
  // The parameter page's reading, mirrors and writes.
  TInfoParamStyle Parameters;
  // The "Init All" block pass.
  TBlockPassPlan BlockPass;
  // The statistics tab's readings.
  TInfoStatisticsStyle Statistics;
  // The service report: the test-bench, KLS and power-module sections after the pages' (else the hardware
  // page's captions count for the width), and the power-module counters' caption (empty: its tab's).
  struct {
    bool ModuleSections = false;
    QString PowerCaption;
    // The family's own report layout from what the window shows (sections: the parameter file's order);
    // none: the VTK 570 / HLD 500 tab's.
    std::function<TReportInput(IReportSource& source, const QList<TSection>& sections)> Collect;
    // Set: the window writes its report itself (window: the report's parent for its dialogs) instead of
    // handing it to the report dialog.
    std::function<void(IReportSource& source, QWidget* window)> SaveItself;
  } Report;

  // ---- a family whose device describes its pages ----
  // Online, the family's window starts its own reads at opening in place of the HW list and the warning block
  // (it holds its pages until they end).
  bool OwnOpeningReads = false;
  // The window binds its own parameter and HW file buttons (its rows are the device's, not the section
  // descriptions').
  bool OwnFileButtons = false;
  // The core's config by the window ident as well (the type text in it picks the variant); set, it is asked
  // instead of Config.
  std::function<TInfoWindowConfig(int gen, const QString& windowIdent)> IdentConfig;
  // "RawDataK1" ticked shows the raw-data view and hides what it stands over; unticked the reverse.
  QString RawDataView = QStringLiteral("GrpBxBurner");
  QString RawDataCovers = QStringLiteral("GrpBxPic");
  // What the process watchdog blanks; none: every picture LED and the layout's blank list (ProcessBlank).
  std::function<TProcessView(const TProcessLayout& layout)> ProcessBlank;

  // ---- a family with firmware levels and a device variant of its own ----
  // The firmware levels a generation has, as the control rules name them ("fwlevel1", "fwlevel2").
  std::function<QStringList(int gen)> RuleFlags;
  // Every language but German shows English (Japanese too; else Japanese shows German).
  bool JapaneseShowsEnglish = false;
  // A list read is due this many ms after its button (-1: the form's GatedReadDelayMs).
  int ListReadStartMs = -1;
};

class TInfoFamilies {
 public:
  // Takes the entry when it names itself and its form, has a data key, a
  // config, write policies, parameter rules and a window, and its model and form name are
  // new; otherwise false with "<family>: <what is missing>" in errors.
  bool Add(TInfoFamily family, QStringList* errors);
  const TInfoFamily* Find(TInfoModel model) const;
  const TInfoFamily* FindForm(const QString& formName) const;
  // The entries stay where they are while the table grows: windows keep them by reference.
  const std::deque<TInfoFamily>& All() const { return m_families; }
  // Enters each entry's window under its form name.
  void RegisterWindows(TWindowRegistry& registry) const;

 private:
  std::deque<TInfoFamily> m_families;
};

// The program's table, holding every family folder's entries (built on the
// first call; a refused entry is warned then). Tests may add families of
// their own.
TInfoFamilies& InfoFamilies();
// The model's entry; the program's families are all in the table, so a
// model without one is a fault of the caller.
const TInfoFamily& InfoFamily(TInfoModel model);
