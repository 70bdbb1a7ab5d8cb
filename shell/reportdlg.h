#pragma once
// The service report dialog: the technician fills in the order, customer and
// plant data (kept in Tyn.Ini [ParaFile]), saves the report in ReportLines as
// a text file with a header built from those fields, and can then have the
// main window print it (WM_PRINT_REPORT).

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The report's text rules, free of any window.
struct ReportFormatter {
  // The address in header line 2: a neutral placeholder, not a real one.
  static constexpr const char* ServiceMail = "service@example.com";

  // text padded with blanks to width + 1 characters (a longer text is not
  // cut), then " = ".
  static QString PadCaption(const QString& text, int width);

  // A body line as saved: the six characters from the first "(P" moved to the
  // front, then every blank before the first " = " that is followed by a
  // blank turned into ".". Converting a converted line changes nothing.
  static QString ConvertLine(const QString& line);
  static QStringList ConvertLines(const QStringList& lines);

  // The date in the locale's short format, the time in its long format
  // without the time zone.
  static QString DateText(const QDate& date, const QLocale& locale = QLocale());
  static QString TimeText(const QTime& time, const QLocale& locale = QLocale());

  struct Header {
    QString Caption;
    QString FileName;
    QString Mail = QString::fromLatin1(ServiceMail);
    QString Date;
    QString Time;
    // The 14 field rows: label caption and text (the type label row already
    // joined as "ident/stage-serial").
    QList<QPair<QString, QString>> Fields;
  };
  // The header lines: caption, File, eMail, Date, Time, then one per field.
  static QStringList HeaderLines(const Header& header, int width);
};

class TfrmSaveVTKData : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSaveVTKData(QWidget* parent = nullptr);
  ~TfrmSaveVTKData() override;

  // The column width the device window used (WM_SAVE_REPORT's WParam).
  int LabelWidth = 0;
  // Where the present date and time come from (tests fix it).
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

  // The dialog's own caption in the active language.
  static QString OwnCaption();
  // Caption := own caption + " " + the device window's caption.
  void SetDeviceCaption(const QString& deviceCaption);

  // The name saved last in this opening; empty before the first save.
  QString LastFileName() const { return m_lastFile; }

  // The header for fileName, dated now, with the labels as shown.
  QStringList HeaderLines(const QString& fileName) const;

  // The report dialog shown now, if any (the main window prints with its caption).
  static TfrmSaveVTKData* Current();

  // Edit characters: the character to insert, or a null QChar to drop it.
  static QChar BaustandKey(QChar c);
  static QChar DigitKey(QChar c);

  void btnSaveConfigClick();
  void BtnPrintClick();
  void btnCancelClick();

  QLabel *lblKD_AuftragNr, *lblKD_Techniker, *lblAuftraggeber, *LblKundeNr_1, *LblAnsprechKunde_1,
      *lblBetreiber, *LblKundeNr_2, *LblAnsprechKunde_2, *LblAnlage, *lblIDBrenner, *LblTypschluessel,
      *LblTypschild, *LblInfo1, *LblInfo2;
  QLineEdit *edtKD_AuftragNr, *edtKD_Techniker, *EdtAuftraggeber, *EdtKundeNr_1, *EdtAnsprechKunde_1,
      *edtBetreiber, *edtEdtKundeNr_2, *EdtAnsprechKunde_2, *EdtAnlage, *EdtIDBrenner, *EdtTypschluessel,
      *edtIdentNo, *EdtBaustand, *EdtSerNr, *EdtInfo1, *EdtInfo2;
  QPushButton *btnSaveConfig, *BtnPrint, *btnCancel;

 public slots:
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormClose();
  void UpdateStrings();
  QList<QPair<QLabel*, QLineEdit*>> PlainRows() const;  // rows 1 to 11
  static constexpr size_t ParaFieldCount = 16;
  // The edits in the order of their [ParaFile] keys.
  std::array<QLineEdit*, ParaFieldCount> ParaEdits() const;

  QString m_lastFile;
  bool m_closed = false;
};

// The main window's WM_SAVE_REPORT: a new dialog for the device window with
// the given caption and column width, shown modally. Answers its result.
int ShowSaveReportDialog(QWidget* parent, const QString& deviceCaption, int labelWidth);
