/*
 * Joins the window form's named controls to the diagnosis display and the report action, handing
 * itself to both as the interface they work through. Controls are looked up by name on each call
 * and cast to the expected type; where the name or type does not fit, a setter does nothing and a
 * getter answers with an empty or placeholder value. The constructor wires the buttons and closes
 * the report, which SetReportReady opens later. The rows collected here go into the report as
 * label, value and visibility.
 */
#include "devices/infonumber/core/statisticspage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

#include "core/paramlines_editgroup.h"
#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/led.h"
#include "core/widgets/ledgroup.h"
#include "devices/infonumber/core/infofamily.h"
#include "devices/infonumber/core/infolang.h"
#include "devices/infonumber/core/infonumberform.h"
#include "shell/windowcontext.h"

namespace {

// An edit-group row as the report shows it.
TReportRow GroupRow(const TEditGroup* group, int row) {
  // Hidden rows are passed on with their flag instead of being left out here, so the report can
  // decide per section whether to print them.
  return {group->GetLabelText(row), EditGroupRowValue(group, row), group->IsRowVisible(row)};
}

QList<TSection> SectionsOf(TInfoModel model) {
  QStringList errors;
  // Load errors only go to the log; the page still opens with the sections that the descriptions
  // hold.
  const TSectionDescriptions& d = LoadedOnce<TSectionDescriptions>(model, &errors);
  for (const QString& e : errors) qWarning("%s", qPrintable(e));
  return d.Sections();
}

}  // namespace

// The form is the QObject parent and so owns this page. Both helpers must exist before the buttons
// are bound and before SetReportReady, because the handlers and that call use them unchecked.
TStatisticsPage::TStatisticsPage(TInfoNumberForm& form, IReportRoad& reports)
    : QObject(&form), m_form(form), m_reports(reports) {
  m_display = std::make_unique<TDiagnosisDisplay>(this);
  m_report = std::make_unique<TStatisticsReportAction>(this, SectionsOf(form.Model()));
  // A window without one of these buttons simply gets no connection. With this page as the context
  // object, Qt drops the connection when the page is destroyed.
  const auto bind = [this](const char* name, auto handler) {
    if (auto* b = qobject_cast<QPushButton*>(m_form.Control(QString::fromLatin1(name))))
      connect(b, &QPushButton::clicked, this, handler);
  };
  bind("BtnProtocolSave", [this] { BtnProtocolSaveClick(); });
  bind("btnDiagForward", [this] { m_display->Forward(); });
  bind("BtnDiagBack", [this] { m_display->Back(); });
  // Until the window says every page has been read, the report stays closed.
  SetReportReady(false);
}

TStatisticsPage::~TStatisticsPage() = default;

// The state goes to the action as well as the button, because BtnProtocolSaveClick is public and
// its family branch asks the action, not the button.
void TStatisticsPage::SetReportReady(bool ready) {
  m_report->SetReportReady(ready);
  m_form.EnableControl(QStringLiteral("BtnProtocolSave"), ready);
}

void TStatisticsPage::BtnProtocolSaveClick() {
  // A family with its own save function bypasses the report action's click, so readiness has to be
  // checked here first.
  if (const auto& save = m_form.Family().Report.SaveItself) {
    if (m_report->ReportReady()) save(*this, &m_form);
    return;
  }
  m_report->BtnProtocolSaveClick(m_reports, &m_form);
}

// ---- IDiagnosisView -------------------------------------------------------------------------------

bool TStatisticsPage::DiagnosisShown() const {
  // isHidden() asks only about the group's own hide state, so the group still counts as shown
  // while its tab is not in front; isVisible() would answer false then.
  QWidget* group = m_form.Control(QStringLiteral("GrpBxDiagHist"));
  return group && !group->isHidden();
}

void TStatisticsPage::SetInputLeds(quint8 inputs1, quint16 inputs2) {
  if (auto* g = qobject_cast<LedGroup*>(m_form.Control(QStringLiteral("LEDInputs1")))) g->SetMask(inputs1);
  if (auto* g = qobject_cast<LedGroup*>(m_form.Control(QStringLiteral("LEDInputs2")))) g->SetMask(inputs2);
}

// Group 1 means LEDDiag1; any other number ends at LEDDiag2.
void TStatisticsPage::SetStateLed(int group, int index, const TDiagnosisLed& led) {
  auto* g = qobject_cast<LedGroup*>(m_form.Control(group == 1 ? QStringLiteral("LEDDiag1") : QStringLiteral("LEDDiag2")));
  if (!g) return;
  // An invalid colour means no change: the LED keeps the one it had.
  if (led.On.isValid()) g->SetOnColour(index, led.On);
  if (led.Off.isValid()) g->SetOffColour(index, led.Off);
  g->SetCaption(index, led.Caption);
  g->SetLit(index, led.Lit);
}

// The enumerator's value is used directly as the row index, so the order of TDiagnosisRow must
// match the rows of EgrpDiag.
void TStatisticsPage::SetDiagnosisRow(TDiagnosisRow row, const QString& text) {
  if (auto* g = qobject_cast<TEditGroup*>(m_form.Control(QStringLiteral("EgrpDiag")))) g->SetEditText(int(row), text);
}

// The list has DiagnosisRecordCount entries even when the group is missing, so a caller can index
// it by record number.
QStringList TStatisticsPage::HistoryTexts() const {
  QStringList texts;
  auto* g = qobject_cast<TEditGroup*>(m_form.Control(QStringLiteral("EGrpHistStr")));
  for (int i = 0; i < DiagnosisRecordCount; ++i) texts << (g ? g->GetEditTextPadded(i) : QStringLiteral("--"));
  return texts;
}

void TStatisticsPage::FocusHistoryRow(int index) {
  if (auto* g = qobject_cast<TEditGroup*>(m_form.Control(QStringLiteral("EGrpHistStr")))) g->FocusEdit(index);
}

QColor TStatisticsPage::MenuColour() const { return QApplication::palette("QMenu").color(QPalette::Window); }

// ---- IReportSource --------------------------------------------------------------------------------

TInfoModel TStatisticsPage::ReportModel() const { return m_form.Model(); }

int TStatisticsPage::ReportFirmwareGen() const { return m_form.FirmwareGen; }

bool TStatisticsPage::PageShown(const QString& page) const { return m_form.FileWindow().PageShown(page); }

// A group box answers with its title even if that is empty. Other controls use their window title,
// and a missing control or an empty title falls back to the language table, for example under the
// key "GrpBxDiagHist.Caption".
QString TStatisticsPage::Caption(const QString& control) const {
  QWidget* w = m_form.Control(control);
  if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title();
  if (w && !w->windowTitle().isEmpty()) return w->windowTitle();
  return InfoText(InfoLangTable(m_form.Model()), control + QStringLiteral(".Caption"), m_form.Language);
}

TReportRow TStatisticsPage::SectionRow(const TSectionRow& row) {
  QWidget* w = m_form.Control(row.Control);
  if (auto* group = qobject_cast<TEditGroup*>(w)) return GroupRow(group, row.Row);
  if (auto* radio = qobject_cast<RadioGroup*>(w)) {
    // As in the parameter file: a radio group without a selection shows its first item.
    if (radio->ItemIndex() < 0 && radio->Count() > 0) radio->SetItemIndex(0);
    // For a group without items, value() yields an empty text instead of reading out of range.
    return TReportRow{radio->Caption(), radio->Items().value(radio->ItemIndex()), true};
  }
  auto* label = qobject_cast<QLabel*>(m_form.Control(row.Label));
  TReportRow out{label ? label->text() : QString(), QString(), true};
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // As in the parameter file: a combo box without a selection shows its first item.
    if (combo->currentIndex() < 0 && combo->count() > 0) combo->setCurrentIndex(0);
    out.Value = combo->currentText();
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    out.Value = edit->text();
  }
  // A control that is missing or of another type still gives a row, with an empty value.
  return out;
}

QList<TReportRow> TStatisticsPage::GroupRows(const QString& name) const {
  QList<TReportRow> rows;
  auto* group = qobject_cast<TEditGroup*>(m_form.Control(name));
  if (!group) return rows;
  for (int i = 0; i < group->RowCount(); ++i) rows << GroupRow(group, i);
  return rows;
}

QStringList TStatisticsPage::EditTexts(const QString& name) const {
  QStringList texts;
  if (auto* group = qobject_cast<TEditGroup*>(m_form.Control(name)))
    for (int i = 0; i < group->RowCount(); ++i) texts << group->GetEditText(i);
  return texts;
}

QStringList TStatisticsPage::PaddedEditTexts(const QString& name) const {
  QStringList texts;
  if (auto* group = qobject_cast<TEditGroup*>(m_form.Control(name)))
    for (int i = 0; i < group->RowCount(); ++i) texts << group->GetEditTextPadded(i);
  return texts;
}

// Serves check groups and LED groups alike; other controls give an empty list.
QStringList TStatisticsPage::ItemCaptions(const QString& name) const {
  QWidget* w = m_form.Control(name);
  if (auto* boxes = qobject_cast<TCheckGroup*>(w)) return boxes->Items();
  QStringList captions;
  if (auto* leds = qobject_cast<LedGroup*>(w))
    for (int i = 0; i < leds->Count(); ++i) captions << leds->Caption(i);
  return captions;
}

bool TStatisticsPage::ControlShown(const QString& control) const {
  QWidget* w = m_form.Control(control);
  return w && !w->isHidden();
}

// A box that GetBox does not deliver is skipped, so the result can be shorter than BoxCount(). The
// state is written as "1" or "0", and the rows count as visible whether or not the box is hidden.
QList<TReportRow> TStatisticsPage::CheckRows(const QString& name) const {
  QList<TReportRow> rows;
  if (auto* boxes = qobject_cast<TCheckGroup*>(m_form.Control(name)))
    for (int i = 0; i < boxes->BoxCount(); ++i)
      if (const QCheckBox* box = boxes->GetBox(i))
        rows << TReportRow{box->text(), box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), true};
  return rows;
}

QList<std::optional<TDiagnosisEntry>> TStatisticsPage::DiagnosisRecords() const { return m_display->Records(); }
