#pragma once
// A report source of fixed texts for the service-report builders of the
// info-number families: what a window would show, without a window. A
// section row reports its label control and its control's name as
// "label = value" unless SectionRows holds a row for the control.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

#include "core/paramlines.h"
#include "devices/infonumber/core/statisticsreportaction.h"

class TFakeReportSource final : public IReportSource {
 public:
  explicit TFakeReportSource(TInfoModel model) : Model(model) {}

  TInfoModel Model;
  QHash<QString, QString> Captions;              // by control; a control without one is its own caption
  QHash<QString, QList<TReportRow>> Groups;      // edit-group rows
  QHash<QString, QStringList> Padded;            // padded edit texts by group
  QHash<QString, QList<TReportRow>> Checks;      // check-group boxes
  QHash<QString, TReportRow> SectionRows;        // by control
  QSet<QString> Hidden;                          // pages and controls the window does not show
  QStringList Edits;                             // every group's edit texts

  TInfoModel ReportModel() const override { return Model; }
  int ReportFirmwareGen() const override { return 1; }
  bool PageShown(const QString& page) const override { return !Hidden.contains(page); }
  bool ControlShown(const QString& control) const override { return !Hidden.contains(control); }
  QString Caption(const QString& control) const override { return Captions.value(control, control); }
  TReportRow SectionRow(const TSectionRow& row) override {
    return SectionRows.value(row.Control, TReportRow{row.Label, row.Control, true});
  }
  QList<TReportRow> GroupRows(const QString& group) const override { return Groups.value(group); }
  QStringList EditTexts(const QString&) const override { return Edits; }
  QStringList PaddedEditTexts(const QString& group) const override { return Padded.value(group); }
  QStringList ItemCaptions(const QString&) const override { return {}; }
  QList<TReportRow> CheckRows(const QString& control) const override { return Checks.value(control); }
  QList<std::optional<TDiagnosisEntry>> DiagnosisRecords() const override { return {}; }
};

// Rows of label and value; the rows from hiddenFrom on are not shown.
inline QList<TReportRow> ReportRows(std::initializer_list<std::pair<const char*, const char*>> rows,
                                    int hiddenFrom = 99) {
  QList<TReportRow> out;
  int i = 0;
  for (const auto& [label, value] : rows)
    out << TReportRow{QString::fromUtf8(label), QString::fromUtf8(value), i++ < hiddenFrom};
  return out;
}

// What a coordinator's or flame unit's window shows of its fault history (the current hours, each row's text
// and its hours padded) and of its maker statistics ("Statistik Pelm": two error rows, the second hidden and
// the longest label, and one counter), as the MRZ and UKN reports read them.
inline void AddHoursHistoryAndMaker(TFakeReportSource& f) {
  f.Captions.insert(QStringLiteral("TbShtHistory"), QStringLiteral("Historie"));
  f.Captions.insert(QStringLiteral("LblStoerung"), QStringLiteral("Störung"));
  f.Captions.insert(QStringLiteral("lblBetriebsstd"), QStringLiteral("Betriebsstunden"));
  f.Captions.insert(QStringLiteral("TbShtStatPelm"), QStringLiteral("Statistik Pelm"));
  f.Captions.insert(QStringLiteral("GrpBxPelmErrors"), QStringLiteral("Fehler"));
  f.Captions.insert(QStringLiteral("GrpBxPelmCounter"), QStringLiteral("Zähler"));
  f.Groups.insert(QStringLiteral("EGrpHistHoursAkt"), ReportRows({{"Aktuell:", "1234 h"}}));
  f.Groups.insert(QStringLiteral("EGrpHistStr"), ReportRows({{"Letzte:", "Fremdlicht"}, {"2:", "--"}}));
  f.Groups.insert(QStringLiteral("EGrpPelmErrors"),
                  ReportRows({{"01: Fremdlicht", "3"}, {"99: eine sehr lange Fehlerbezeichnung", "0"}}, 1));
  f.Groups.insert(QStringLiteral("EGrpPelmCounter"), ReportRows({{"Netz ein", "17"}}));
  f.Padded.insert(QStringLiteral("EgrpBetriebsstd"), {QStringLiteral("  12"), QStringLiteral("   7")});
}

// The report lines of what AddHoursHistoryAndMaker sets, at the column width w: an empty line, the history
// with its heading line and each row's hours after a ";", an empty line, the maker page with its shown rows.
inline QStringList HoursHistoryAndMakerLines(int w) {
  const auto l = [](const char* label, int width, const char* value) {
    return LabelValueLine(QString::fromUtf8(label), width, QString::fromUtf8(value));
  };
  return {QString(),
          QStringLiteral("Historie"),
          QStringLiteral("Störung\tBetriebsstunden\t") + l("Aktuell:", 15, "1234 h"),
          l("Letzte:", 15, "Fremdlicht") + QStringLiteral(";  12"),
          l("2:", 15, "--") + QStringLiteral(";   7"),
          QString(),
          QStringLiteral("Statistik Pelm"),
          QStringLiteral("Fehler"),
          l("01: Fremdlicht", w, "3"),
          QStringLiteral("Zähler"),
          l("Netz ein", w, "17")};
}
