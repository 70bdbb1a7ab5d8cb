// The fail-safe and statistics files of TfrmVTK2460 on its form model: what
// each model writes and reads back, the header checks (the file kind's text,
// the whole caption), what a load applies (P22 with its ignition time, never
// the three ignition lines) and what it refuses with the file's name and line.

#include <QTest>
#include <memory>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromfilevariants.h"
#include "devices/eeprom/vtk2460/vtk2460.h"
#include "devices/eeprom/vtk4/olderfiles.h"
#include "shell/langtables.h"

using namespace Qt::StringLiterals;
using Vtk4::TOlderFileKind;

namespace {

// The form of a caption with the P22 rule wired as the window wires it.
std::unique_ptr<TEepromForm> FormFor(const QString& caption) {
  auto form = std::make_unique<TEepromForm>();
  QString error;
  if (!form->LoadLayout(EepromDataFile(u"frmVTK2460.layout"_s), u"frmVTK2460.layout"_s, &error))
    qWarning("%s", qPrintable(error));
  form->ApplyRules(Vtk2460::VariantOfCaption(caption, QString()));
  TEepromForm* f = form.get();
  form->SelectionChanged = [f](const QString& control, TChangeSource) {
    Vtk4::SelectionChanged(*f, control, Vtk2460::RuleNames());
  };
  return form;
}

TParamFileTexts German() { return ParamFileTextsIn(LangGerman, u"frmVTK2460"_s, nullptr); }

// A read fixed page of a 460 (or 440): every row set as the device gave it.
void FillFailsafe(TEepromForm& form) {
  form.SetIndex(u"RGrpP12"_s, 1, TChangeSource::Read);
  form.SetIndex(u"RGrpP15"_s, 1, TChangeSource::Read);
  form.SetIndex(u"RGrpSZAZB"_s, 2, TChangeSource::Read);
  form.SetIndex(u"RGrpSZB"_s, 1, TChangeSource::Read);
  form.SetText(u"EGrpZuendzeit/1"_s, u"50"_s);
  form.SetText(u"EGrpZuendzeit/2"_s, u"20"_s);
  form.SetIndex(u"RGrpHTbetrieb"_s, 3, TChangeSource::Read);
  form.SetText(u"EgrpP1x/0"_s, u"7.5"_s);
  form.SetText(u"EgrpP1x/1"_s, u"2.0"_s);
}

QStringList Values(const TEepromForm& form, const QList<Vtk4::TOlderRow>& rows) {
  QStringList out;
  for (const Vtk4::TOlderRow& row : rows) {
    const TFormControl* c = form.Control(QString::fromLatin1(row.Control));
    if (!c->Visible) continue;
    out << (c->Kind == TFormKind::Radio ? QString::number(c->Index) : c->Text.trimmed());
  }
  return out;
}

std::optional<QString> Load(TEepromForm& form, TOlderFileKind kind, const QStringList& lines, const QString& caption) {
  const THeaderFacts facts = Vtk4::OlderHeaderFacts(kind, caption, caption, 0);
  return Vtk4::LoadOlderFile(form, Vtk2460::Files(), kind, lines, u"f.EPB"_s, facts, THeaderMessages(), German());
}

QStringList FailsafeFile(const QString& caption) {
  auto form = FormFor(caption);
  FillFailsafe(*form);
  return Vtk4::WriteFSLines(*form, Vtk2460::Files(), caption, German());
}

}  // namespace

class TestVtk2460Files : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    TLangTable table;
    QVERIFY(ReadLangTable(EepromLangTableFiles().filter(u"frmVTK2460."_s).value(0), table));
    AddLangTable(table);
    TLangTexts::Instance().SetLanguage(LangGerman);
    QLocale::setDefault(QLocale(QLocale::English));
  }

  // Each model's fail-safe file: its lines, the width of every caption, and
  // the file read back into a fresh window of that model gives its rows.
  void failsafeRoundTrip_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("lines");
    QTest::newRow("460") << u"VTK 460 -Fw02"_s << 12;
    QTest::newRow("440: no P15, no P33") << u"VTK 440 -Fw01"_s << 10;
  }
  void failsafeRoundTrip() {
    QFETCH(QString, caption);
    QFETCH(int, lines);
    const QStringList file = FailsafeFile(caption);
    QCOMPARE(file.size(), lines);
    QCOMPARE(file.at(0), u"Failsafe Parameters "_s + caption);
    QVERIFY(file.at(1).isEmpty());
    // P23's label is the longest of the page, every caption counting, shown or not; the
    // column one wider
    const int width = int(file.at(2).indexOf(u" = "_s));
    QCOMPARE(width, int(u"s     Flammenstabilisierungszeit Brenner (P23)"_s.size()) + 2);
    QCOMPARE(file.at(2), u"Brenner (P12) "_s.leftJustified(width) + u" = Wiederanlauf (1)"_s);
    QCOMPARE(file.last(), u"s     Flammenstabilisierungszeit Brenner (P23)"_s.leftJustified(width) + u" = 2.0"_s);
    QVERIFY(file.contains(u"s Zündzeit"_s.leftJustified(width) + u" = 6.0"_s));
    auto source = FormFor(caption);
    FillFailsafe(*source);
    auto target = FormFor(caption);
    target->SetText(u"EGrpZuendzeit/1"_s, u"50"_s);
    target->SetText(u"EGrpZuendzeit/2"_s, u"20"_s);
    QCOMPARE(Load(*target, TOlderFileKind::Failsafe, file, caption), std::nullopt);
    QCOMPARE(Values(*target, Vtk2460::Files().Failsafe), Values(*source, Vtk2460::Files().Failsafe));
  }

  // Line 1 by its two checks, in order; each refusal names the file and line, nothing changes.
  void headerChecks_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("a 440 file in the 460 window") << u"Failsafe Parameters VTK 440 -Fw01"_s
                                                 << int(TOlderFileKind::Failsafe)
                                                 << u"f.EPB:1: Different device! Scan,please"_s;
    QTest::newRow("a statistics file as fail-safe file") << u"Statistic Data VTK 460 -Fw02 1.1.2026"_s
                                                        << int(TOlderFileKind::Failsafe)
                                                        << u"f.EPB:1: Wrong format of file"_s;
    QTest::newRow("a fail-safe file as statistics file") << u"Failsafe Parameters VTK 460 -Fw02"_s
                                                        << int(TOlderFileKind::Statistics)
                                                        << u"f.EPB:1: Wrong format of file"_s;
    QTest::newRow("statistics of the 440") << u"Statistic Data VTK 440 -Fw01 1.1.2026"_s
                                           << int(TOlderFileKind::Statistics)
                                           << u"f.EPB:1: Different device! Scan,please"_s;
  }
  void headerChecks() {
    QFETCH(QString, first);
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    QStringList file = FailsafeFile(u"VTK 460 -Fw02"_s);
    file[0] = first;
    auto form = FormFor(u"VTK 460 -Fw02"_s);
    form->SetIndex(u"RGrpP12"_s, 0, TChangeSource::Read);
    QCOMPARE(Load(*form, TOlderFileKind(kind), file, u"VTK 460 -Fw02"_s), std::optional<QString>(refusal));
    QCOMPARE(form->Control(u"RGrpP12"_s)->Index, 0);
  }

  // P22 from a file shows its ignition time; the three ignition lines are
  // read and checked, never applied.
  void loadApplies() {
    QStringList file = FailsafeFile(u"VTK 460 -Fw02"_s);
    const int width = int(file.at(2).indexOf(u" = "_s));
    file[4] = u"im Anlauf Brenner (P22) "_s.leftJustified(width) + u" = 3 s"_s;
    file[6] = u"s Zündzeit"_s.leftJustified(width) + u" = 9.9"_s;
    file[7] = u"Flammenverstärker Offset"_s.leftJustified(width) + u" = 59"_s;
    file[8] = u"Flammenverstärker Testwert"_s.leftJustified(width) + u" = 11"_s;
    auto form = FormFor(u"VTK 460 -Fw02"_s);
    form->SetText(u"EGrpZuendzeit/1"_s, u"45"_s);
    form->SetText(u"EGrpZuendzeit/2"_s, u"15"_s);
    QCOMPARE(Load(*form, TOlderFileKind::Failsafe, file, u"VTK 460 -Fw02"_s), std::nullopt);
    QCOMPARE(form->Control(u"RGrpSZAZB"_s)->Index, 0);
    QCOMPARE(form->Control(u"EGrpZuendzeit/0"_s)->Text, u"1.8"_s);
    QCOMPARE(form->Control(u"EGrpZuendzeit/1"_s)->Text, u"45"_s);
    QCOMPARE(form->Control(u"EGrpZuendzeit/2"_s)->Text, u"15"_s);
  }

  // A malformed line or an item the control lacks refuses the whole file with its line and why.
  void refusals_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("unknown P14 item") << 5 << u"im Betrieb (P14) = 3 s"_s << u"f.EPB:6:"_s;
    QTest::newRow("no \" = \"") << 3 << u"Fremdlichtprüfung (P15) : 1"_s << u"f.EPB:4:"_s;
    QTest::newRow("P04 no number") << 10 << u"µA  Abschaltschwelle Brenner (P04) = viel µA"_s << u"f.EPB:11:"_s;
  }
  void refusals() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QStringList file = FailsafeFile(u"VTK 460 -Fw02"_s);
    file[line] = text;
    auto form = FormFor(u"VTK 460 -Fw02"_s);
    const std::optional<QString> r = Load(*form, TOlderFileKind::Failsafe, file, u"VTK 460 -Fw02"_s);
    QVERIFY(r);
    QVERIFY2(r->startsWith(refusal), qPrintable(*r));
    for (const Vtk4::TOlderRow& row : Vtk2460::Files().Failsafe) {
      const TFormControl* c = form->Control(QString::fromLatin1(row.Control));
      QVERIFY2(c->Index < 0 && c->Text.isEmpty(), row.Control);
    }
  }

  // The statistics file: "Statistic Data", the caption and the time; the
  // counters and their labels read back.
  void statisticsRoundTrip() {
    const QString caption = u"VTK 460 -Fw02"_s;
    auto form = FormFor(caption);
    form->SetText(u"EGrpStatZB/0"_s, u"3"_s);
    form->SetText(u"EGrpStatistic/1"_s, u"12345"_s);
    QStringList file = Vtk4::WriteStatisticLines(*form, Vtk2460::Files(), caption, u"1.1.2026 10:00"_s, German());
    QCOMPARE(file.size(), 11);
    QCOMPARE(file.at(0), u"Statistic Data VTK 460 -Fw02 1.1.2026 10:00"_s);
    QCOMPARE(file.at(1), u"3        x 01: Fremdlicht"_s);
    file[1] = u"44       x 01: Fremdlicht 2025"_s;
    auto target = FormFor(caption);
    QCOMPARE(Load(*target, TOlderFileKind::Statistics, file, caption), std::nullopt);
    QCOMPARE(target->Control(u"EGrpStatZB/0"_s)->Text.trimmed(), u"44"_s);
    QCOMPARE(target->Control(u"EGrpStatZB/0"_s)->CaptionText, u"01: Fremdlicht 2025"_s);
    QCOMPARE(target->Control(u"EGrpStatistic/1"_s)->Text.trimmed(), u"12345"_s);
  }
};

QTEST_MAIN(TestVtk2460Files)
#include "tst_vtk2460files.moc"
