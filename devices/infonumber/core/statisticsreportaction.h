#pragma once
// The service report button of the VTK 570 and HLD 500 windows: collects
// what the window shows (through IReportSource, so a test supplies a fixture
// state without widgets), builds the body and hands it to the report road,
// whose dialog adds the header and saves. The button is free only once the
// window says every page it reports has been read since it opened.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/sectiondescriptions.h"
#include "devices/infonumber/core/statisticsreport.h"

class IReportRoad;
class QWidget;

// What the report reads of the window.
class IReportSource {
 public:
  virtual ~IReportSource() = default;
  virtual TInfoModel ReportModel() const = 0;
  virtual int ReportFirmwareGen() const = 0;
  // A page's tab is shown (optional parameter sections are left out otherwise).
  virtual bool PageShown(const QString& page) const = 0;
  // The caption of a page or group box as the window shows it.
  virtual QString Caption(const QString& control) const = 0;
  // One parameter row: label and value as the window shows them (a combo box
  // without a selection gets its first item selected first).
  virtual TReportRow SectionRow(const TSectionRow& row) = 0;
  // Every row of an edit group: label, value (edit text padded, a blank, the
  // unit) and whether the row is shown.
  virtual QList<TReportRow> GroupRows(const QString& group) const = 0;
  // The bare edit texts of an edit group's rows.
  virtual QStringList EditTexts(const QString& group) const = 0;
  // The edit texts padded to the edits' maximum length (the bare texts by default).
  virtual QStringList PaddedEditTexts(const QString& group) const { return EditTexts(group); }
  // The captions of a check group's boxes or of a LED group's LEDs.
  virtual QStringList ItemCaptions(const QString& control) const = 0;
  // A control (a group box) is not hidden by the variant (true by default).
  virtual bool ControlShown(const QString& control) const {
    (void)control;
    return true;
  }
  // A check group's boxes: caption and "1" or "0" (none by default).
  virtual QList<TReportRow> CheckRows(const QString& control) const {
    (void)control;
    return {};
  }
  // The diagnosis records read (HLD 500 from generation 3), by history row.
  virtual QList<std::optional<TDiagnosisEntry>> DiagnosisRecords() const = 0;
};

// The fault history as the coordinators and flame units report it: its caption, a heading line with the
// fault and hours captions (LblStoerung, lblBetriebsstd) and the current hours (EGrpHistHoursAkt), then each
// row of EGrpHistStr at the history width with its hours (EgrpBetriebsstd) after a ";".
// A report saved by the window itself: the save dialog (strcParamDateiSpeichern, "Protokoll (*.TXT)"), then
// lines written whole with CR LF in the 8-bit code page over the chosen file, an existing one replaced without a
// question; a failed write says why and leaves the old file as it was. False when nothing was written.
bool SaveReportTextFile(const QStringList& lines);

void AddHoursHistory(IReportSource& source, TReportInput& in);
// A statistics page after the history: its shown error rows and all its counters, each under its group's
// caption.
TReportPage ReportStatisticsPage(IReportSource& source, const QString& page, const QString& errorsBox,
                                 const QString& errors, const QString& counterBox, const QString& counter);

class TStatisticsReportAction {
 public:
  // sections: the model's section descriptions (the parameter file's order).
  TStatisticsReportAction(IReportSource* source, QList<TSection> sections);

  // The window's state as the body's input.
  TReportInput Collect() const;
  // The body and its column width W.
  QStringList Body(int* width = nullptr) const;

  // Every page the report shows has been read since the window opened.
  void SetReportReady(bool ready) { m_ready = ready; }
  bool ReportReady() const { return m_ready; }

  // The button: the body into the road's list, then the road's dialog (it
  // returns when the dialog has closed). Nothing while the report is not ready.
  bool BtnProtocolSaveClick(IReportRoad& road, QWidget* window) const;

 private:
  IReportSource* m_source;
  QList<TSection> m_sections;
  bool m_ready = false;
};
