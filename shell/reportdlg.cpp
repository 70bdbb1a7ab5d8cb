/*
 * Asks for the service data of a report, saves the report as a text file and has it printed. The
 * edits are filled from the program's settings when the dialog is built and written back when it
 * closes. The report body lies in the shared ReportLines list: saving converts it in place and
 * writes it behind a fresh header, printing puts the header in front of it for the main window,
 * and closing empties it. Printing is possible only after a successful save, because the header
 * names the saved file. ReportFormatter does the pure text work for both.
 */
#include "shell/reportdlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/textfile.h"
#include "core/widgets/typinglimit.h"
#include "core/windowhandles.h"
#include "core/workdir.h"
#include "shell/langtables.h"
#include "shell/reportlines.h"
#include "shell/tynini.h"

namespace {

constexpr int FieldLimit = 40;
constexpr int IdentNoLimit = 8;
constexpr int BaustandLimit = 6;

// Turns null by itself when the dialog is destroyed, so Current() never returns a dead dialog.
QPointer<TfrmSaveVTKData> s_current;

// The [ParaFile] keys in the order of the dialog's edits.
struct ParaField {
  TTynKey Key;
  QString TTynSettings::*Value;
};
// FormCreate and FormClose pair this table with ParaEdits() by index alone, so both must keep the
// same order; the compile-time check there covers only the count. A swapped pair would load and
// store a field under another one's key.
constexpr ParaField ParaFields[] = {
    {TTynKey::ServiceNo_Pelm, &TTynSettings::ServiceNo_Pelm},
    {TTynKey::ServiceName_Pelm, &TTynSettings::ServiceName_Pelm},
    {TTynKey::Builder, &TTynSettings::Builder},
    {TTynKey::ServiceNo_Builder, &TTynSettings::ServiceNo_Builder},
    {TTynKey::Contact_Builder, &TTynSettings::Contact_Builder},
    {TTynKey::Customer, &TTynSettings::Customer},
    {TTynKey::ServiceNo_Customer, &TTynSettings::ServiceNo_Customer},
    {TTynKey::Contact_Customer, &TTynSettings::Contact_Customer},
    {TTynKey::Plant_Customer, &TTynSettings::Plant_Customer},
    {TTynKey::IDBurner, &TTynSettings::IDBurner},
    {TTynKey::TypeCode, &TTynSettings::TypeCode},
    {TTynKey::IDNo, &TTynSettings::IDNo},
    {TTynKey::ConstStage, &TTynSettings::ConstStage},
    {TTynKey::SerialNo, &TTynSettings::SerialNo},
    {TTynKey::Info1, &TTynSettings::Info1},
    {TTynKey::Info2, &TTynSettings::Info2},
};

}  // namespace

// ---- ReportFormatter -----------------------------------------------------------

QString ReportFormatter::PadCaption(const QString& text, int width) {
  // A caption up to width long is filled to width + 1, so the equals signs line up: with width 10,
  // "File" becomes 11 characters and " = " follows. A longer caption is kept whole, and its sign
  // can stand further right.
  QString out = text;
  if (out.size() <= width) out = out.leftJustified(width + 1, QLatin1Char(' '));
  return out + QLatin1String(" = ");
}

QString ReportFormatter::ConvertLine(const QString& line) {
  QString out = line;
  // Moves the first "(P" and the four characters after it to the front: "Pressure (P123) = 5"
  // becomes "(P123)Pressure  = 5". Near the end of the line fewer characters are taken, which is
  // why the removal uses the size of what was cut.
  const qsizetype p = out.indexOf(QLatin1String("(P"));
  if (p >= 0) {
    const QString moved = out.mid(p, 6);
    out.remove(p, moved.size());
    out.prepend(moved);
  }
  // Searched after the move, which can shift the position. In "Gas    = 1" the match starts at the
  // last of the four blanks, and the loop turns the three before it into dots: "Gas... = 1". A
  // line without this sign gets no dots.
  const qsizetype n = out.indexOf(QLatin1String(" = "));
  if (n < 0) return out;
  // Left to right, each change seen by the next step: every run of blanks
  // before the first " = " keeps only its last blank.
  for (qsizetype j = 0; j <= n && j + 1 < out.size(); ++j)
    if (out.at(j) == QLatin1Char(' ') && out.at(j + 1) == QLatin1Char(' ')) out[j] = QLatin1Char('.');
  return out;
}

QStringList ReportFormatter::ConvertLines(const QStringList& lines) {
  QStringList out;
  out.reserve(lines.size());
  for (const QString& line : lines) out << ConvertLine(line);
  return out;
}

QString ReportFormatter::DateText(const QDate& date, const QLocale& locale) {
  return locale.toString(date, QLocale::ShortFormat);
}

QString ReportFormatter::TimeText(const QTime& time, const QLocale& locale) {
  // The long format may carry the time zone ("t" letters); the report shows
  // the clock time only. Quoted literal text is left alone.
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString stripped;
  // Quotes are kept in the copy, so the locale still sees literal text as such. A doubled quote
  // flips the flag twice and leaves it as it was.
  bool quoted = false;
  for (const QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    stripped += c;
  }
  // Taking out the "t" can leave a blank behind: "HH:mm:ss t" becomes "HH:mm:ss " and is tidied to
  // "HH:mm:ss".
  return locale.toString(time, stripped.simplified()).trimmed();
}

// Five fixed lines come first, then one per field. The dialog passes 14 fields, which makes 19
// lines. TPrintService::PrintReport takes away ReportHeaderLineCount lines after printing, so that
// constant has to follow any change in the number.
QStringList ReportFormatter::HeaderLines(const Header& header, int width) {
  QStringList lines;
  lines << header.Caption;
  lines << PadCaption(QStringLiteral("File"), width) + header.FileName;
  lines << PadCaption(QStringLiteral("eMail"), width) + header.Mail;
  lines << PadCaption(QStringLiteral("Date"), width) + header.Date;
  lines << PadCaption(QStringLiteral("Time"), width) + header.Time;
  for (const auto& field : header.Fields) lines << PadCaption(field.first, width) + field.second;
  return lines;
}

// ---- TfrmSaveVTKData -------------------------------------------------------------

TfrmSaveVTKData::TfrmSaveVTKData(QWidget* parent) : QDialog(parent) {
  LoadLangTables();
  setObjectName(QStringLiteral("frmSaveVTKData"));
  setModal(true);

  auto* grid = new QGridLayout(this);
  int row = 0;
  const auto field = [&](QLabel*& label, QLineEdit*& edit, const char* labelName, const char* editName) {
    label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(labelName));
    edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(editName));
    LimitTyping(edit, FieldLimit);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  };
  field(lblKD_AuftragNr, edtKD_AuftragNr, "lblKD_AuftragNr", "edtKD_AuftragNr");
  field(lblKD_Techniker, edtKD_Techniker, "lblKD_Techniker", "edtKD_Techniker");
  field(lblAuftraggeber, EdtAuftraggeber, "lblAuftraggeber", "EdtAuftraggeber");
  field(LblKundeNr_1, EdtKundeNr_1, "LblKundeNr_1", "EdtKundeNr_1");
  field(LblAnsprechKunde_1, EdtAnsprechKunde_1, "LblAnsprechKunde_1", "EdtAnsprechKunde_1");
  field(lblBetreiber, edtBetreiber, "lblBetreiber", "edtBetreiber");
  field(LblKundeNr_2, edtEdtKundeNr_2, "LblKundeNr_2", "edtEdtKundeNr_2");
  field(LblAnsprechKunde_2, EdtAnsprechKunde_2, "LblAnsprechKunde_2", "EdtAnsprechKunde_2");
  field(LblAnlage, EdtAnlage, "LblAnlage", "EdtAnlage");
  field(lblIDBrenner, EdtIDBrenner, "lblIDBrenner", "EdtIDBrenner");
  field(LblTypschluessel, EdtTypschluessel, "LblTypschluessel", "EdtTypschluessel");

  // The type label: ident number / construction stage - serial number.
  LblTypschild = new QLabel(this);
  LblTypschild->setObjectName(QStringLiteral("LblTypschild"));
  edtIdentNo = new QLineEdit(this);
  edtIdentNo->setObjectName(QStringLiteral("edtIdentNo"));
  LimitTyping(edtIdentNo, IdentNoLimit);
  edtIdentNo->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtIdentNo));
  EdtBaustand = new QLineEdit(this);
  EdtBaustand->setObjectName(QStringLiteral("EdtBaustand"));
  LimitTyping(EdtBaustand, BaustandLimit);
  // Allows capitals only; eventFilter turns typed small letters into capitals before they get this
  // far.
  EdtBaustand->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Z0-9]*")), EdtBaustand));
  EdtSerNr = new QLineEdit(this);
  EdtSerNr->setObjectName(QStringLiteral("EdtSerNr"));
  EdtSerNr->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtSerNr));
  // eventFilter treats every watched edit other than EdtBaustand as digits only, so an edit with
  // other contents must not be added here without a change there.
  for (QLineEdit* edit : {edtIdentNo, EdtBaustand, EdtSerNr}) edit->installEventFilter(this);
  auto* plate = new QHBoxLayout;
  plate->addWidget(edtIdentNo);
  plate->addWidget(new QLabel(QStringLiteral("/"), this));
  plate->addWidget(EdtBaustand);
  plate->addWidget(new QLabel(QStringLiteral("-"), this));
  plate->addWidget(EdtSerNr);
  LblTypschild->setBuddy(edtIdentNo);
  grid->addWidget(LblTypschild, row, 0);
  grid->addLayout(plate, row, 1);
  ++row;

  field(LblInfo1, EdtInfo1, "LblInfo1", "EdtInfo1");
  field(LblInfo2, EdtInfo2, "LblInfo2", "EdtInfo2");

  btnSaveConfig = new QPushButton(this);
  btnSaveConfig->setObjectName(QStringLiteral("btnSaveConfig"));
  BtnPrint = new QPushButton(this);
  BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Without this, Enter in an edit would press one of the buttons, as QDialog does with
  // auto-default buttons.
  for (QPushButton* button : {btnSaveConfig, BtnPrint, btnCancel}) button->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSaveConfig);
  buttons->addWidget(BtnPrint);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, row, 0, 1, 2);

  connect(btnSaveConfig, &QPushButton::clicked, this, &TfrmSaveVTKData::btnSaveConfigClick);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmSaveVTKData::BtnPrintClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSaveVTKData::btnCancelClick);
  connect(&TLangTexts::Instance(), &TLangTexts::LanguageChanged, this, [this] { UpdateStrings(); });

  UpdateStrings();
  setWindowTitle(OwnCaption());
  FormCreate();
  s_current = this;
}

TfrmSaveVTKData::~TfrmSaveVTKData() = default;

TfrmSaveVTKData* TfrmSaveVTKData::Current() { return s_current.data(); }

QString TfrmSaveVTKData::OwnCaption() {
  LoadLangTables();
  return LangText(QStringLiteral("frmSaveVTKData.Caption"), QStringLiteral("Protokolldatei"));
}

// Starts from the plain caption each time, so repeated calls do not pile up device names. The
// title also becomes the first line of the report header.
void TfrmSaveVTKData::SetDeviceCaption(const QString& deviceCaption) {
  setWindowTitle(OwnCaption() + QLatin1Char(' ') + deviceCaption);
}

// These label texts are also the captions in the report header, so a change of language changes
// the next header saved or printed.
void TfrmSaveVTKData::UpdateStrings() {
  lblKD_AuftragNr->setText(
      LangText(QStringLiteral("frmSaveVTKData.lblKD_AuftragNr"), QStringLiteral("Kundendienst-Auftrag Nr")));
  lblKD_Techniker->setText(
      LangText(QStringLiteral("frmSaveVTKData.lblKD_Techniker"), QStringLiteral("Kundendiensttechniker")));
  lblAuftraggeber->setText(
      LangText(QStringLiteral("frmSaveVTKData.lblAuftraggeber"), QStringLiteral("Auftraggeber")));
  LblKundeNr_1->setText(
      LangText(QStringLiteral("frmSaveVTKData.LblKundeNr_1"), QStringLiteral("Kunden-Nr Auftraggeber")));
  LblAnsprechKunde_1->setText(LangText(QStringLiteral("frmSaveVTKData.LblAnsprechKunde_1"),
                                       QStringLiteral("Ansprechpartner Auftraggeber")));
  lblBetreiber->setText(LangText(QStringLiteral("frmSaveVTKData.lblBetreiber"), QStringLiteral("Betreiber")));
  LblKundeNr_2->setText(
      LangText(QStringLiteral("frmSaveVTKData.LblKundeNr_2"), QStringLiteral("Kunden-Nr Betreiber")));
  LblAnsprechKunde_2->setText(LangText(QStringLiteral("frmSaveVTKData.LblAnsprechKunde_2"),
                                       QStringLiteral("Ansprechpartner Betreiber")));
  LblAnlage->setText(LangText(QStringLiteral("frmSaveVTKData.LblAnlage"), QStringLiteral("Anlage")));
  lblIDBrenner->setText(
      LangText(QStringLiteral("frmSaveVTKData.lblIDBrenner"), QStringLiteral("Identifikation Brenner")));
  LblTypschluessel->setText(
      LangText(QStringLiteral("frmSaveVTKData.LblTypschluessel"), QStringLiteral("Typschlüssel")));
  LblTypschild->setText(LangText(QStringLiteral("frmSaveVTKData.LblTypschild"), QStringLiteral("Typschild")));
  LblInfo1->setText(LangText(QStringLiteral("frmSaveVTKData.LblInfo1"), QStringLiteral("Zusatztext 1")));
  LblInfo2->setText(LangText(QStringLiteral("frmSaveVTKData.LblInfo2"), QStringLiteral("Zusatztext 2")));
  btnSaveConfig->setText(
      LangText(QStringLiteral("frmSaveVTKData.btnSaveConfig"), QStringLiteral("&Speichern")));
  BtnPrint->setText(LangText(QStringLiteral("frmSaveVTKData.BtnPrint"), QStringLiteral("&Drucken")));
  btnCancel->setText(LangText(QStringLiteral("frmSaveVTKData.btnCancel"), QStringLiteral("&Abbrechen")));
}

// The order here is the order in the report header. The type label and the two info rows are left
// out because HeaderLines adds them itself, the type label as one value joined from three edits.
QList<QPair<QLabel*, QLineEdit*>> TfrmSaveVTKData::PlainRows() const {
  return {{lblKD_AuftragNr, edtKD_AuftragNr},
          {lblKD_Techniker, edtKD_Techniker},
          {lblAuftraggeber, EdtAuftraggeber},
          {LblKundeNr_1, EdtKundeNr_1},
          {LblAnsprechKunde_1, EdtAnsprechKunde_1},
          {lblBetreiber, edtBetreiber},
          {LblKundeNr_2, edtEdtKundeNr_2},
          {LblAnsprechKunde_2, EdtAnsprechKunde_2},
          {LblAnlage, EdtAnlage},
          {lblIDBrenner, EdtIDBrenner},
          {LblTypschluessel, EdtTypschluessel}};
}

std::array<QLineEdit*, TfrmSaveVTKData::ParaFieldCount> TfrmSaveVTKData::ParaEdits() const {
  static_assert(std::size(ParaFields) == ParaFieldCount);
  return {edtKD_AuftragNr,    edtKD_Techniker, EdtAuftraggeber,  EdtKundeNr_1,
          EdtAnsprechKunde_1, edtBetreiber,    edtEdtKundeNr_2,  EdtAnsprechKunde_2,
          EdtAnlage,          EdtIDBrenner,    EdtTypschluessel, edtIdentNo,
          EdtBaustand,        EdtSerNr,        EdtInfo1,         EdtInfo2};
}

void TfrmSaveVTKData::FormCreate() {
  const TTynIni ini(WorkDir);
  const auto edits = ParaEdits();
  for (size_t i = 0; i < edits.size(); ++i) edits[i]->setText(ini.Settings.*ParaFields[i].Value);
  BtnPrint->setEnabled(false);
}

// Runs once per dialog, through done(). The report body is dropped whether or not it was saved or
// printed, so the lines must be filled again for the next dialog.
void TfrmSaveVTKData::FormClose() {
  ReportLines().clear();
  TTynIni ini(WorkDir);
  const auto edits = ParaEdits();
  for (size_t i = 0; i < edits.size(); ++i) {
    ini.Settings.*ParaFields[i].Value = edits[i]->text();
    ini.Write(ParaFields[i].Key);
  }
  // The typed fields must not be lost silently.
  if (!ini.Save()) ShowError(SaveErrorText(ini.FilePath(), ini.ErrorString()));
}

// Accepting, rejecting and closing the window all end here in QDialog, so the fields are stored in
// each of these cases. The flag keeps a second call from storing and clearing again.
void TfrmSaveVTKData::done(int result) {
  if (!m_closed) {
    m_closed = true;
    FormClose();
  }
  QDialog::done(result);
}

QStringList TfrmSaveVTKData::HeaderLines(const QString& fileName) const {
  // Read once, so that date and time belong to the same moment even around midnight.
  const QDateTime now = Now();
  ReportFormatter::Header header;
  header.Caption = windowTitle();
  header.FileName = fileName;
  header.Date = ReportFormatter::DateText(now.date());
  header.Time = ReportFormatter::TimeText(now.time());
  for (const auto& row : PlainRows()) header.Fields.append({row.first->text(), row.second->text()});
  // Three edits form one value: 123, A1 and 42 give "123/A1-42". The separators stay even when an
  // edit is empty.
  header.Fields.append({LblTypschild->text(), edtIdentNo->text() + QLatin1Char('/') + EdtBaustand->text() +
                                                  QLatin1Char('-') + EdtSerNr->text()});
  header.Fields.append({LblInfo1->text(), EdtInfo1->text()});
  header.Fields.append({LblInfo2->text(), EdtInfo2->text()});
  return ReportFormatter::HeaderLines(header, LabelWidth);
}

void TfrmSaveVTKData::btnSaveConfigClick() {
  QString fileName;
  if (!ExecuteSaveDialog(
          LangText(QStringLiteral("strcProtDateiSpeichern"), QStringLiteral("Save protocol file")),
          LangText(QStringLiteral("strcFilterTXT"), QStringLiteral("Protocol (*.TXT)|*.TXT")),
          LangText(QStringLiteral("strcDefaultExtTXT"), QStringLiteral("*.TXT")), fileName))
    return;
  // Asks before overwriting; the file is replaced only when the whole text
  // has been written (CloseTextFile), so a failed write keeps the old one.
  if (!OpenTextFileWrite(fileName)) return;
  // Converted only once the file is open, and in place, so a later print shows the converted lines
  // too. Saving again changes nothing more, since ConvertLine leaves a converted line as it is.
  ReportLines() = ReportFormatter::ConvertLines(ReportLines());
  TextFile& file = SharedTextFile();
  for (const QString& line : HeaderLines(fileName)) file.WriteLine(line);
  for (const QString& line : ReportLines()) file.WriteLine(line);
  if (!CloseTextFile()) return;  // reported there; the dialog stays open
  // Set only after a complete write. When a later save fails or is cancelled, printing goes on
  // with the name of the last good one.
  m_lastFile = fileName;
  BtnPrint->setEnabled(true);
}

void TfrmSaveVTKData::BtnPrintClick() {
  if (m_lastFile.isEmpty()) return;
  QStringList& lines = ReportLines();
  // Built anew, so it carries the current time and the fields as they are now, which may differ
  // from the saved file.
  const QStringList header = HeaderLines(m_lastFile);
  for (qsizetype i = header.size() - 1; i >= 0; --i) lines.prepend(header.at(i));
  // The main window prints and then removes the header again; without one
  // nothing prints and the header must not stay in front of the body.
  if (MainWindowHandle)
    SendMessage(MainWindowHandle.data(), WM_PRINT_REPORT, 0, qintptr(0));
  else
    RemoveLeadingLines(lines, int(header.size()));
}

void TfrmSaveVTKData::btnCancelClick() { reject(); }

QChar TfrmSaveVTKData::BaustandKey(QChar c) {
  // Only the plain letters a to z are raised: b gives B, 7 stays 7, and a hyphen or an umlaut
  // gives a null QChar, which means refused.
  if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) return c.toUpper();
  if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
      c == QLatin1Char('\b'))
    return c;
  return QChar();
}

QChar TfrmSaveVTKData::DigitKey(QChar c) {
  if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b')) return c;
  return QChar();
}

bool TfrmSaveVTKData::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  // Only typed characters are filtered; editing and moving keys pass.
  if (text.size() != 1 || text.at(0) < QLatin1Char(' ') || text.at(0) == QChar(0x7f))
    return QDialog::eventFilter(watched, event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return QDialog::eventFilter(watched, event);
  const QChar typed = text.at(0);
  const QChar taken = edit == EdtBaustand ? BaustandKey(typed) : DigitKey(typed);
  // Returning true swallows the key, so a refused character does not reach the edit. Pasted text
  // does not pass this test; there the validators apply.
  if (taken.isNull()) return true;
  if (taken == typed) return QDialog::eventFilter(watched, event);
  // insert() acts like typing: it replaces a selection and takes the result only if the validator
  // accepts it.
  edit->insert(QString(taken));
  return true;
}

// Blocks until the dialog is closed. ReportLines must hold the report body before the call and has
// been emptied by the time it returns. The label width has to be set before exec(), since saving
// and printing build the header with it.
int ShowSaveReportDialog(QWidget* parent, const QString& deviceCaption, int labelWidth) {
  TfrmSaveVTKData dialog(parent);
  dialog.LabelWidth = labelWidth;
  dialog.SetDeviceCaption(deviceCaption);
  return dialog.exec();
}
