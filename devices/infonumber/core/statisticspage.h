#pragma once
// The statistics tab's display and report side of an info-number window:
// binds the diagnosis display (HLD 500 from generation 3) to the history
// page's LED groups, rows and ">"/"<" buttons, and the service report to
// BtnProtocolSave. The logic is TDiagnosisDisplay's and
// TStatisticsReportAction's; this class only reads and writes the controls.

#include <QObject>
#include <memory>

#include "devices/infonumber/core/diagnosisdisplay.h"
#include "devices/infonumber/core/statisticsreportaction.h"

class IReportRoad;
class TInfoNumberForm;

class TStatisticsPage final : public QObject, public IDiagnosisView, public IReportSource {
  Q_OBJECT
 public:
  TStatisticsPage(TInfoNumberForm& form, IReportRoad& reports);
  ~TStatisticsPage() override;

  TDiagnosisDisplay& Diagnosis() { return *m_display; }
  TStatisticsReportAction& Report() { return *m_report; }

  // The report button is free exactly when ready; the window asks this with
  // every change of what it has read.
  void SetReportReady(bool ready);
  void BtnProtocolSaveClick();

  // ---- IDiagnosisView ----
  bool DiagnosisShown() const override;
  void SetInputLeds(quint8 inputs1, quint16 inputs2) override;
  void SetStateLed(int group, int index, const TDiagnosisLed& led) override;
  void SetDiagnosisRow(TDiagnosisRow row, const QString& text) override;
  QStringList HistoryTexts() const override;
  void FocusHistoryRow(int index) override;
  QColor MenuColour() const override;

  // ---- IReportSource ----
  TInfoModel ReportModel() const override;
  int ReportFirmwareGen() const override;
  bool PageShown(const QString& page) const override;
  QString Caption(const QString& control) const override;
  TReportRow SectionRow(const TSectionRow& row) override;
  QList<TReportRow> GroupRows(const QString& group) const override;
  QStringList EditTexts(const QString& group) const override;
  QStringList PaddedEditTexts(const QString& group) const override;
  QStringList ItemCaptions(const QString& control) const override;
  QList<TReportRow> CheckRows(const QString& control) const override;
  bool ControlShown(const QString& control) const override;
  QList<std::optional<TDiagnosisEntry>> DiagnosisRecords() const override;

 private:
  TInfoNumberForm& m_form;
  IReportRoad& m_reports;
  std::unique_ptr<TDiagnosisDisplay> m_display;
  std::unique_ptr<TStatisticsReportAction> m_report;
};
