// The display side of the statistics tab without widgets: the diagnosis
// display over a recording view (navigation over the history slots, the
// state LEDs' colours and texts, the clear), and the service report built
// from a fixture state of a window (the width, a long label, a hidden
// optional section, hidden operator rows, the diagnosis lines by generation)
// and handed to the report road only when the report is ready.

#include <QHash>
#include <QSet>
#include <QTest>

#include "devices/infonumber/core/diagnosisdisplay.h"
#include "devices/infonumber/core/statisticsreportaction.h"
#include "shell/windowcontext.h"

namespace {

const QString kDontCare = QString::fromUtf8("Don\xc2\xb4t care");
const QColor kMenu(0xF0, 0xF0, 0xF0);

// The display's writes, as the controls would hold them.
class TRecordingView final : public IDiagnosisView {
 public:
  bool Shown = true;
  quint8 Inputs1 = 0xFF;
  quint16 Inputs2 = 0xFFFF;
  TDiagnosisLed Leds[2][9];
  QString Rows[3];
  QStringList History;
  QList<int> Focused;

  bool DiagnosisShown() const override { return Shown; }
  void SetInputLeds(quint8 i1, quint16 i2) override {
    Inputs1 = i1;
    Inputs2 = i2;
  }
  void SetStateLed(int group, int index, const TDiagnosisLed& led) override {
    TDiagnosisLed& l = Leds[group - 1][index];
    if (led.On.isValid()) l.On = led.On;
    if (led.Off.isValid()) l.Off = led.Off;
    l.Caption = led.Caption;
    l.Lit = led.Lit;
  }
  void SetDiagnosisRow(TDiagnosisRow row, const QString& text) override { Rows[int(row)] = text; }
  QStringList HistoryTexts() const override { return History; }
  void FocusHistoryRow(int index) override { Focused << index; }
  QColor MenuColour() const override { return kMenu; }
};

TDiagnosisEntry Entry(quint8 step, quint16 moduleCode = 0) {
  TDiagnosisEntry e;
  e.Step = step;
  e.ModuleFaultCode = moduleCode;
  return e;
}

// History slots 0..3 filled, 4..9 empty; records 0..3 read with step 10 + index.
void FillFour(TRecordingView& view, TDiagnosisDisplay& display) {
  view.History = QStringList{"F1 Flammenausfall", "F2 Luftmangel", "F3 Gasmangel", "F4 Not-Halt"};
  while (view.History.size() < 10) view.History << QStringLiteral("--           ");
  for (int i = 0; i < 4; ++i) display.SetRecord(i, Entry(quint8(10 + i), quint16(0x0100 + i)));
}

// ---- a window's state for the report -------------------------------------------------------------

class TFixtureSource final : public IReportSource {
 public:
  TInfoModel Model = TInfoModel::VTK570;
  int Gen = 2;
  QSet<QString> Hidden;  // pages whose tab is hidden
  QHash<QString, QString> Captions;
  QHash<QString, TReportRow> Params;  // by control
  QHash<QString, QList<TReportRow>> Groups;
  QHash<QString, QStringList> Texts;
  QHash<QString, QStringList> Items;
  QList<std::optional<TDiagnosisEntry>> Records;

  TInfoModel ReportModel() const override { return Model; }
  int ReportFirmwareGen() const override { return Gen; }
  bool PageShown(const QString& page) const override { return !Hidden.contains(page); }
  QString Caption(const QString& control) const override { return Captions.value(control, QStringLiteral("?") + control); }
  TReportRow SectionRow(const TSectionRow& row) override { return Params.value(row.Control); }
  QList<TReportRow> GroupRows(const QString& group) const override { return Groups.value(group); }
  QStringList EditTexts(const QString& group) const override { return Texts.value(group); }
  QStringList ItemCaptions(const QString& control) const override { return Items.value(control); }
  QList<std::optional<TDiagnosisEntry>> DiagnosisRecords() const override { return Records; }
};

TSection Section(const char* page, bool optional, std::initializer_list<const char*> controls) {
  TSection s{QString::fromLatin1(page), optional, {}, {}};
  for (const char* c : controls) s.Rows << TSectionRow{QString::fromLatin1(c), -1, QString(), QString(), 0};
  return s;
}

TReportRow Row(const QString& label, const QString& value, bool visible = true) { return {label, value, visible}; }

// The statistics, history and power groups both models share.
void FillStatistics(TFixtureSource& s, const QString& counterCaption) {
  s.Captions.insert(QHash<QString, QString>{{"TbShtStat", "Statistik"},
                     {"GrpBxWarnings", "Fehler/Warnungen"},
                     {"GrpBxCounter", counterCaption},
                     {"TbShtStatCustom", "Betreiber"},
                     {"GrpBxCustomWarnings", "Fehler/Warnungen"},
                     {"GrpBxCustomCounter", counterCaption},
                     {"TbShtStatHist", "Fehlerhistorie"},
                     {"TbShtStatPower", "Leistungsmodul"}});
  s.Groups.insert("EGrpWarnings", {Row("10 Zu oft", "3      ")});
  s.Groups.insert("EgrpCounter", {Row("[h] Betrieb", "1200   "), Row("[n] Versteckt", "4      ", false)});
  s.Groups.insert("EGrpCustomWarnings", {Row("10 Zu oft", "1      ")});
  s.Groups.insert("EGrpCustomCounter", {Row("[h] Betrieb", "17     "), Row("[n] Versteckt", "2      ", false)});
  s.Groups.insert("EGrpHistStr", {Row("Letzte:", "F1 Flammenausfall "), Row("2:", "--                ")});
  s.Texts.insert("EgrpBetriebsstd", {"1187", "0"});
  s.Groups.insert("EGrpPowerModulCounter", {Row("[n] Gasventil V1", "88     ")});
}

// The statistics part of a golden body at width w.
QStringList StatisticsLines(int w, const QString& counterCaption) {
  const auto line = [w](const QString& label, const QString& value) {
    return label.leftJustified(w + 1, QLatin1Char(' ')) + QStringLiteral(" = ") + value;
  };
  return {QString(), "Statistik", "Fehler/Warnungen", line("10 Zu oft", "3      "), counterCaption,
          line("[h] Betrieb", "1200   "), line("[n] Versteckt", "4      "),
          // the operator's hidden counter row is left out
          QString(), "Betreiber", "Fehler/Warnungen", line("10 Zu oft", "1      "), counterCaption,
          line("[h] Betrieb", "17     "),
          QString(), "Fehlerhistorie"};
}

TFixtureSource VtkSource() {
  TFixtureSource s;
  s.Model = TInfoModel::VTK570;
  s.Hidden << QStringLiteral("TbShtParaTC");
  s.Captions.insert(QHash<QString, QString>{{"TbShtParaBrenner", "Brenner"},
                     {"TbShtParaTC", QString::fromUtf8("Ventilüberwachungssystem")},
                     {"TbShtKDName", QString::fromUtf8("Gerätebezeichnung")}});
  s.Params.insert("CbbxP78", Row("Betriebsart", "(1) Intermittierend"));
  s.Params.insert("CbbxP09",
                  Row(QString::fromUtf8("Verhalten bei Flammenausfall während des Betriebs nach der Sicherheitszeit"),
                      "(0) Sofortige Abschaltung"));
  s.Params.insert("CbbxP51", Row("Ventilkontrolle", "(1) Vor dem Anlauf"));
  s.Params.insert("EdtKundeName", Row("Name:", "Kessel 2"));
  // The hardware page's box captions and row labels count for W: 26 + 1.
  s.Items.insert("ChkGrpMB0003", {"Kundenspezifische Variante", "Busmodul"});
  s.Groups.insert("EGrpHWParas", {Row(QString::fromUtf8("Gerätetyp Teil 2"), "  ")});
  FillStatistics(s, QStringLiteral("Betriebsstunden/Schaltspielzahl"));
  return s;
}

QList<TSection> VtkSections() {
  return {Section("TbShtParaBrenner", false, {"CbbxP78", "CbbxP09"}), Section("TbShtParaTC", true, {"CbbxP51"}),
          Section("TbShtKDName", false, {"EdtKundeName"})};
}

TFixtureSource HldSource(int gen) {
  TFixtureSource s;
  s.Model = TInfoModel::HLD500;
  s.Gen = gen;
  s.Captions.insert(QHash<QString, QString>{{"TbShtParaLimits", "Limits"},
                     {"TbShtPruef", QString::fromUtf8("Prüfstand/KLS")},
                     {"GrpBxKLS", "KLS-Parameter"},
                     {"GrpBxPowerMod", "Powermodul-Parameter"}});
  s.Params.insert("CbbxP10", Row("Not-Halt (P10)", "(0) Aus"));
  s.Groups.insert("EgrpPruefParas", {Row("ID KLS-Modul", "3      ")});
  s.Groups.insert("EGrpKLS", {Row("ID KLS-Ausf", "1      ")});
  s.Groups.insert("EGrpPowerMod", {Row("ID Power-Version", "2      ")});
  // Not counted for the HLD 500's width.
  s.Items.insert("ChkGrpMB0003", {"Kundenspezifische Variante"});
  s.Items.insert("LEDInputs1", {"(1) Ofenstart", "(2) Gebläse", "(3) Fernentriegelung", "(4) Betrieb-Brenner",
                                "(44) RM Gebläse", "(45) Ventilüberwachung/POC", "(46) Not-Halt", "(47) Luft min."});
  s.Items.insert("LEDInputs2", {"(48) Luftströmung", "(49) Gas min", "(50) Gas max", "(51) Option",
                                "(52) Rückmeldung Klappe", "(65) Option", "(66) Option", "(67) Option",
                                "(68) Option"});
  FillStatistics(s, QString::fromUtf8("Zähler"));
  // Record 0 without a module fault code adds nothing; record 1 adds its eleven lines.
  TDiagnosisEntry quiet = Entry(4, 0);
  TDiagnosisEntry fault = Entry(7, 0x0203);
  fault.States1[0] = TDiagnosisState::Error;
  fault.States1[1] = TDiagnosisState::Ok;
  fault.States2[0] = TDiagnosisState::Unknown;
  fault.States2[8] = TDiagnosisState::Error;
  s.Records = {quiet, fault};
  return s;
}

QList<TSection> HldSections() {
  return {Section("TbShtParaLimits", false, {"CbbxP10"}), Section("TbShtParaTemp", true, {"CbbxP20"})};
}

// A road that keeps what reached it.
class TKeptReports final : public IReportRoad {
 public:
  QStringList& Lines() override { return m_lines; }
  void SaveReport(QWidget*, int captionWidth) override {
    Saved << m_lines;
    Widths << captionWidth;
    m_lines.clear();
  }
  QList<QStringList> Saved;
  QList<int> Widths;

 private:
  QStringList m_lines;
};

}  // namespace

class TstStatisticsView : public QObject {
  Q_OBJECT

 private slots:
  // ">" and "<" with entries 0..3 filled: each click's shown record (its
  // "Index" row and the focused history row), or none when the click lands
  // on an empty slot.
  void navigation_data() {
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("> from none to 3, then wraps to 0") << ">>>>>" << QList<int>{0, 1, 2, 3, 0};
    QTest::newRow("< from 0: 9 is empty, ends at 0") << "><" << QList<int>{0, 0};
    QTest::newRow("< from 2 back to 0, then 0 again") << ">>><<<" << QList<int>{0, 1, 2, 1, 0, 0};
    QTest::newRow("< from none") << "<" << QList<int>{0};
  }
  void navigation() {
    QFETCH(QString, clicks);
    QFETCH(QList<int>, shown);
    TRecordingView view;
    TDiagnosisDisplay display(&view);
    FillFour(view, display);
    QList<int> indexes;
    for (const QChar c : clicks) {
      c == u'>' ? display.Forward() : display.Back();
      indexes << view.Rows[int(TDiagnosisRow::Index)].toInt();
      QCOMPARE(display.ShownIndex(), indexes.last());
      QCOMPARE(view.Rows[int(TDiagnosisRow::Step)], QString::number(10 + indexes.last()));
      QCOMPARE(view.Rows[int(TDiagnosisRow::Errorcode)], QStringLiteral("M1:FC%1").arg(indexes.last()));
    }
    QCOMPARE(indexes, shown);
    QCOMPARE(view.Focused, shown);
    // The read's end: nothing counts as shown, ">" starts at 0 again.
    display.ReadDone();
    QCOMPARE(display.ShownIndex(), -1);
    display.Forward();
    QCOMPARE(display.ShownIndex(), 0);
  }

  // With every slot empty a click moves to 0 but shows nothing.
  void navigationWithoutEntries() {
    TRecordingView view;
    view.History = QStringList(10, QStringLiteral("--"));
    TDiagnosisDisplay display(&view);
    view.Rows[2] = QStringLiteral("untouched");
    display.Back();
    QCOMPARE(display.ShownIndex(), 0);
    QVERIFY(view.Focused.isEmpty());
    QCOMPARE(view.Rows[2], QStringLiteral("untouched"));
  }

  // Each state LED: on in its state's colour with its text, off in the menu
  // colour; the input LEDs show the record's bits.
  void stateLeds_data() {
    QTest::addColumn<QByteArray>("record");  // the 20 data bytes
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("led");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("text");
    const auto rec = [](const char* hex) { return QByteArray::fromHex(hex); };
    QTest::newRow("low 0x01, high 0x01: red Error")
        << rec("0000000001000000010000000000000000000000") << 1 << 0 << QColor(Qt::red) << "Error";
    QTest::newRow("low 0x01 only: yellow Unknown")
        << rec("0000000001000000000000000000000000000000") << 1 << 0 << QColor(Qt::yellow) << "Unknown";
    QTest::newRow("high bit of LED 3: lime OK")
        << rec("0000000000000000080000000000000000000000") << 1 << 3 << QColor(0, 255, 0) << "OK";
    QTest::newRow("neither: white") << rec("0000000000000000000000000000000000000000") << 1 << 7
                                    << QColor(Qt::white) << kDontCare;
    QTest::newRow("group 2, LED 8 (bit 8 of both words): red")
        << rec("0000000000000100000001000000000000000000") << 2 << 8 << QColor(Qt::red) << "Error";
  }
  void stateLeds() {
    QFETCH(QByteArray, record);
    QFETCH(int, group);
    QFETCH(int, led);
    QFETCH(QColor, colour);
    QFETCH(QString, text);
    TRecordingView view;
    TDiagnosisDisplay display(&view);
    record[0] = char(0xA5);  // inputs 1
    record[1] = char(0x03);  // inputs 2, low byte
    record[2] = char(0xFF);  // inputs 2, high byte: only bit 8 is an input
    display.SetRecord(2, *DecodeDiagnosisEntry(record));
    display.ShowDiagnosisEntry(2);
    const TDiagnosisLed& l = view.Leds[group - 1][led];
    QCOMPARE(l.On, colour);
    QCOMPARE(l.Off, kMenu);
    QCOMPARE(l.Caption, text);
    QVERIFY(l.Lit);
    QCOMPARE(view.Inputs1, quint8(0xA5));
    QCOMPARE(view.Inputs2, quint16(0x0103));
    QCOMPARE(view.Rows[int(TDiagnosisRow::Index)], QStringLiteral("2"));
  }

  // The clear: every LED off, the state captions "OK", the rows blank, the
  // colours kept; nothing while the group is hidden (before generation 3).
  void clearDisplay_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
  }
  void clearDisplay() {
    QFETCH(bool, shown);
    TRecordingView view;
    TDiagnosisDisplay display(&view);
    FillFour(view, display);
    display.Forward();
    QVERIFY(view.Leds[0][0].Lit);
    view.Shown = shown;
    display.ClearDiagnosisDisplay();
    for (int g = 0; g < 2; ++g)
      for (int i = 0; i < (g ? 9 : 8); ++i) {
        QCOMPARE(view.Leds[g][i].Lit, !shown);
        QCOMPARE(view.Leds[g][i].Caption, shown ? QStringLiteral("OK") : kDontCare);
        QCOMPARE(view.Leds[g][i].On, QColor(Qt::white));
      }
    QCOMPARE(view.Rows[int(TDiagnosisRow::Step)], shown ? QStringLiteral(" ") : QStringLiteral("10"));
    QCOMPARE(view.Inputs1, quint8(0));
  }

  // A record index outside 0..9 is not kept.
  void recordsOutOfRange() {
    TRecordingView view;
    TDiagnosisDisplay display(&view);
    display.SetRecord(10, Entry(1));
    display.SetRecord(-1, Entry(1));
    display.SetRecord(9, Entry(5));
    QCOMPARE(display.Records().size(), 10);
    QVERIFY(!display.Record(10));
    QCOMPARE(display.Record(9)->Step, quint8(5));
  }

  // VTK 570: W from the statistics labels and the hardware captions; a
  // parameter label longer than W + 1 followed directly by " = "; the hidden
  // valve-proving section left out; the operator's hidden counter row left
  // out, the maker's kept; history padded to 15 with the hours behind it.
  void reportVtk() {
    TFixtureSource source = VtkSource();
    const TStatisticsReportAction action(&source, VtkSections());
    int width = 0;
    const QStringList body = action.Body(&width);
    QCOMPARE(width, 27);
    QStringList golden{
        "Brenner",
        "Betriebsart                  = (1) Intermittierend",
        QString::fromUtf8("Verhalten bei Flammenausfall während des Betriebs nach der Sicherheitszeit = "
                          "(0) Sofortige Abschaltung"),
        QString(),
        QString::fromUtf8("Gerätebezeichnung"),
        "Name:                        = Kessel 2"};
    golden << StatisticsLines(27, "Betriebsstunden/Schaltspielzahl");
    golden << "Letzte:          = F1 Flammenausfall  1187"
           << "2:               = --                 0" << QString() << "Leistungsmodul"
           << "[n] Gasventil V1             = 88     ";
    QCOMPARE(body, golden);
  }

  // HLD 500: the test-bench and module sections, "Powermodul"; from
  // generation 3 a record with a module fault code adds its eleven lines
  // after its history row, one without adds none; below generation 3 no
  // diagnosis lines whatever was read.
  void reportHld_data() {
    QTest::addColumn<int>("gen");
    QTest::newRow("generation 2") << 2;
    QTest::newRow("generation 3") << 3;
  }
  void reportHld() {
    QFETCH(int, gen);
    TFixtureSource source = HldSource(gen);
    source.Hidden << QStringLiteral("TbShtParaTemp");
    const TStatisticsReportAction action(&source, HldSections());
    int width = 0;
    const QStringList body = action.Body(&width);
    QCOMPARE(width, 14);  // "[n] Versteckt" and "[h] Betrieb"...: "[n] Versteckt" is 13
    QStringList golden{"Limits",
                       "Not-Halt (P10)  = (0) Aus",
                       QString(),
                       QString::fromUtf8("Prüfstand/KLS"),
                       "ID KLS-Modul    = 3      ",
                       QString(),
                       "KLS-Parameter",
                       "ID KLS-Ausf     = 1      ",
                       QString(),
                       "Powermodul-Parameter",
                       "ID Power-Version = 2      "};
    golden << StatisticsLines(14, QString::fromUtf8("Zähler"));
    golden << "Letzte:          = F1 Flammenausfall  1187";
    golden << "2:               = --                 0";
    if (gen >= 3) {
      golden << QString::fromUtf8("(1) Ofenstart = Error (48) Luftströmung = Unknown")
             << QString::fromUtf8("(2) Gebläse = OK (49) Gas min = ") + kDontCare
             << "(3) Fernentriegelung = " + kDontCare + " (50) Gas max = " + kDontCare
             << "(4) Betrieb-Brenner = " + kDontCare + " (51) Option = " + kDontCare
             << QString::fromUtf8("(44) RM Gebläse = ") + kDontCare +
                    QString::fromUtf8(" (52) Rückmeldung Klappe = ") + kDontCare
             << QString::fromUtf8("(45) Ventilüberwachung/POC = ") + kDontCare + " (65) Option = " + kDontCare
             << "(46) Not-Halt = " + kDontCare + " (66) Option = " + kDontCare
             << "(47) Luft min. = " + kDontCare + " (67) Option = " + kDontCare << "(68) Option = Error"
             << "Step: 7"
             << "Errorcode: 515";
    }
    golden << QString() << "Powermodul" << "[n] Gasventil V1 = 88     ";
    QCOMPARE(body, golden);
  }

  // The button: nothing before the report is ready; then the body and W
  // reach the road once.
  void saveOnlyWhenReady() {
    TFixtureSource source = VtkSource();
    TStatisticsReportAction action(&source, VtkSections());
    TKeptReports road;
    QVERIFY(!action.BtnProtocolSaveClick(road, nullptr));
    QVERIFY(road.Saved.isEmpty());
    action.SetReportReady(true);
    QVERIFY(action.BtnProtocolSaveClick(road, nullptr));
    QCOMPARE(road.Saved.size(), 1);
    QCOMPARE(road.Widths, QList<int>{27});
    QCOMPARE(road.Saved.first(), action.Body());
  }
};

QTEST_GUILESS_MAIN(TstStatisticsView)
#include "tst_statisticsview.moc"
