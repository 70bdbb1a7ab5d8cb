// Every edit-group row is as long and as wide as the longest value its own
// range holds, whatever its neighbours hold: windows of each kind opened as
// dispatch opens them (offline), a value of the row's greatest width typed
// into an edit (or put into a display as the window does) stays whole and
// inside its box, in German and in English.
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include "core/langtexts.h"
#include "core/widgets/editgroup.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "shell/identify.h"
#include "tests/support/devicewindowrig.h"

using namespace Qt::StringLiterals;

namespace {

// An ident dispatch opens form for; "-" when none does.
QString IdentFor(const QString& form) {
  for (const QString& ident : {u"Sim"_s, u"0013460"_s, u"0001461"_s, u"0002460"_s, u"0001040"_s, QString()})
    if (DeviceWindowForm(form, ident).compare(form, Qt::CaseInsensitive) == 0) return ident;
  return QStringLiteral("-");
}

}  // namespace

class TestRowLengths : public QObject {
  Q_OBJECT

 private slots:
  void widestValueWhole_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    struct TRow {
      const char* Name;
      const char* Form;
      const char* Group;
      int Row;
      const char* Text;
    };
    const TRow rows[] = {
        // The actuators: steps beside a three-digit row, a 16-bit time, a position with two decimals.
        {"RQ 40 steps for 100 %", "frmRQ40_neu", "EGrpFs", 0, "5000"},
        {"RQ 40 braking steps", "frmRQ40_neu", "EGrpFs", 1, "255"},
        {"RQ 40 16-bit time", "frmRQ40_neu", "EGrpFs", 2, "65535"},
        {"RQ 40 open position", "frmRQ40_neu", "EGrpNFS", 0, "100.00"},
        {"RQ 40 reset date, year byte beyond 99", "frmRQ40_neu", "EGrpResetDate", 0, "31.12.255"},
        {"RQX steps for 100 %", "frmRQX", "EGrpFs", 0, "5000"},
        {"RQX open position", "frmRQX", "EGrpNFS", 0, "100.00"},
        {"RQX reset date", "frmRQX", "EGrpCounterCustom", 4, "05.03.07."},
        // The burner controls: a scaled time beside whole numbers, the modification date.
        {"VTK 460 ignition time", "frmVTKFW12", "EGrpParasZB", 0, "25.5"},
        {"VTK 370 modification date", "frmVTK300KS", "EGrpModDate", 0, "31.12.15"},
        // A compact window: a 16-bit current beside bytes.
        {"Ovrex byte", "frmOvrex", "EGrpPRestFS", 0, "255"},
        {"Ovrex 16-bit current", "frmOvrex", "EGrpPRestFS", 1, "65535"},
    };
    for (const TRow& r : rows)
      for (const auto& [language, name] : {std::pair{int(LangGerman), "de"}, std::pair{int(LangEnglish), "en"}})
        QTest::addRow("%s %s", r.Name, name) << QString::fromLatin1(r.Form) << QString::fromLatin1(r.Group) << r.Row
                                             << QString::fromLatin1(r.Text);
  }
  void widestValueWhole() {
    QFETCH(QString, form);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(QString, text);
    TLangTexts::Instance().SetLanguage(QString::fromLatin1(QTest::currentDataTag()).endsWith(u"de"_s) ? LangGerman
                                                                                                       : LangEnglish);
    DeviceWindowRig rig;
    RegisterEepromWindows(rig.Registry);
    const QString ident = IdentFor(form);
    QVERIFY2(ident != u"-"_s, qPrintable(form));
    rig.EnterDevice(form.mid(3) + u" -Fw01"_s, form, form.mid(3), ident);
    // Offline, without the firmware's symbol file, the window says so once.
    rig.Prompts.ExpectMessage(u"Syc"_s);
    QMdiSubWindow* sub = rig.OpenDeviceWindow();
    QVERIFY(sub && sub->widget());
    QVERIFY(rig.Prompts.AllAnswered());
    auto* rows = sub->widget()->findChild<TEditGroup*>(group);
    QVERIFY(rows);
    QLineEdit* edit = rows->GetEdit(row);
    QVERIFY(edit);
    if (edit->isReadOnly() || !edit->isEnabled()) {
      rows->SetEditText(row, text);  // a display: the window puts the text in
    } else {
      edit->selectAll();
      QTest::keyClicks(edit, text);
    }
    QCOMPARE(edit->text(), text);
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QRect inside = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    QVERIFY2(edit->fontMetrics().horizontalAdvance(text) <= inside.width() - 4,
             qPrintable(u"%1 in %2"_s.arg(edit->fontMetrics().horizontalAdvance(text)).arg(inside.width())));
  }
};

QTEST_MAIN(TestRowLengths)

#include "tst_rowlengths.moc"
