// The EEPROM editor's developer files: the pure line builder and parser as a
// table (round trip, rows in another order, a missing label, padded values,
// labels no row carries, rows sharing a label, the refusals with their line),
// and end to end over a pseudo-terminal: a file of another firmware revision; an
// FS file saved from the laboratory device's rows, loaded into a fresh
// editor, written; a refused file changes nothing; a cancelled or refused
// save leaves the old file whole.

#include <QFile>
#include <QTest>

#include "core/savefile.h"
#include "core/textfile.h"
#include "tests/tools/editorlabrig.h"
#include "tools/editor/editorfiles.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList Labels{u"fsA"_s, u"2B fsWord"_s, u"UI fsU16"_s};

QString Shown(const TDevFileValues& v) {
  QStringList rows;
  for (const auto& r : v.Rows) rows << (r ? *r : u"-"_s);
  QString shown = u"%1|%2|%3"_s.arg(v.ByteText.value_or(u"-"_s), rows.join(u','), QString::number(v.ErrorLine));
  if (!v.Skipped.isEmpty()) shown += u'|' + v.Skipped.join(u',');
  return shown;
}

}  // namespace

class TstEditorFiles : public QObject {
  Q_OBJECT

 private slots:
  void init() { TEepromJobEngine::ReadDelayMs = 0; }

  // The lines a save writes: caption line, empty line, byte line (not on
  // *.EMR), the rows padded to 10.
  void lines() {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QStringList ebp =
        DevFileLines(TDevFileKind::EBP, u"Lab"_s, when, u"5"_s, Labels, {u"20"_s, u"4660"_s, u"1234567890"_s});
    QCOMPARE(ebp.size(), 6);
    QVERIFY(ebp[0].startsWith(u"Lab "_s));
    QVERIFY(ebp[1].isEmpty());
    QCOMPARE(ebp.mid(2), QStringList({u"FS-Byte=5         "_s, u"fsA=20        "_s, u"2B fsWord=4660      "_s,
                                      u"UI fsU16=1234567890"_s}));
    const QStringList emr = DevFileLines(TDevFileKind::EMR, u"Lab"_s, when, u"5"_s, {u"mr"_s}, {u"1"_s});
    QCOMPARE(emr.mid(2), QStringList{u"mr=1         "_s});
    QCOMPARE(DevFileLines(TDevFileKind::EKP, u"L"_s, when, u"0"_s, {}, {}).at(2), u"NFS-Byte=0         "_s);
  }

  // "byte|rows (- keeps)|error line".
  void parse_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("body");  // the lines after the two header lines
    QTest::addColumn<QString>("expected");
    const int ebp = int(TDevFileKind::EBP), emr = int(TDevFileKind::EMR);
    QTest::newRow("round trip") << ebp << QStringList{u"FS-Byte=5         "_s, u"fsA=20        "_s,
                                                      u"2B fsWord=4660      "_s, u"UI fsU16=9         "_s}
                                << u"5|20,4660,9|0"_s;
    QTest::newRow("another order") << ebp << QStringList{u"FS-Byte=1"_s, u"UI fsU16=3"_s, u"fsA=1"_s, u"2B fsWord=2"_s}
                                   << u"1|1,2,3|0"_s;
    QTest::newRow("missing label keeps") << ebp << QStringList{u"FS-Byte=0"_s, u"fsA=7"_s} << u"0|7,-,-|0"_s;
    QTest::newRow("first line of a label") << emr << QStringList{u"fsA=1"_s, u"fsA=2"_s} << u"-|1,-,-|0"_s;
    QTest::newRow("ends early") << ebp << QStringList{} << u"-|-,-,-|0"_s;
    QTest::newRow("empty lines") << emr << QStringList{u""_s, u"fsA= 4 "_s, u"  "_s} << u"-|4,-,-|0"_s;
    // A label no row carries is skipped and named; the rest of the file loads.
    QTest::newRow("unknown label") << ebp << QStringList{u"FS-Byte=0"_s, u"fsA=1"_s, u"fsB=2"_s} << u"0|1,-,-|0|fsB"_s;
    QTest::newRow("label case") << emr << QStringList{u"FSA=1"_s} << u"-|-,-,-|0|FSA"_s;
    // Another firmware revision: one parameter more (named once), one less (its row keeps its value).
    QTest::newRow("another revision") << ebp
                                      << QStringList{u"FS-Byte=3"_s, u"fsA=1"_s, u"fsNew=4"_s, u"UI fsU16=2"_s,
                                                     u"fsNew=6"_s}
                                      << u"3|1,-,2|0|fsNew"_s;
    QTest::newRow("malformed after an unknown label")
        << ebp << QStringList{u"FS-Byte=3"_s, u"fsNew=4"_s, u"fsA 1"_s} << u"-|-,-,-|5"_s;
    QTest::newRow("no =") << emr << QStringList{u"fsA=1"_s, u"fsWord 2"_s} << u"-|-,-,-|4"_s;
    QTest::newRow("not a number") << ebp << QStringList{u"FS-Byte=1"_s, u"fsA=x1"_s} << u"-|-,-,-|4"_s;
    QTest::newRow("byte not a number") << ebp << QStringList{u"FS-Byte=abc"_s} << u"-|-,-,-|3"_s;
    QTest::newRow("byte label of 1 MB") << ebp << QStringList{QString(1 << 20, u'F') + u"=5"_s, u"fsA=1"_s}
                                        << u"-|-,-,-|3"_s;
  }
  void parse() {
    QFETCH(int, kind);
    QFETCH(QStringList, body);
    QFETCH(QString, expected);
    const QStringList lines = QStringList{u"Lab 04.03.26 05:06:07"_s, QString()} + body;
    QCOMPARE(Shown(ParseDevFile(TDevFileKind(kind), lines, Labels)), expected);
  }

  // Rows that share a label (builder rows with an empty name, or only their
  // "UI " or "2B " prefix): the n-th row of a label takes the n-th line of it,
  // lines beyond the rows of their label are left out.
  void sharedLabels_data() {
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in turn") << QStringList{u"UI =1"_s, u"fsA=5"_s, u"UI =2"_s, u"=3"_s, u"=4"_s}
                             << u"-|1,2,5,3,4|0"_s;
    QTest::newRow("more lines than rows") << QStringList{u"UI =1"_s, u"UI =2"_s, u"UI =9"_s} << u"-|1,2,-,-,-|0"_s;
    QTest::newRow("fewer lines") << QStringList{u"=7"_s} << u"-|-,-,-,7,-|0"_s;
  }
  void sharedLabels() {
    QFETCH(QStringList, body);
    QFETCH(QString, expected);
    const QStringList labels{u"UI "_s, u"UI "_s, u"fsA"_s, QString(), QString()};
    const QStringList lines = QStringList{u"Lab 04.03.26 05:06:07"_s, QString()} + body;
    QCOMPARE(Shown(ParseDevFile(TDevFileKind::EMR, lines, labels)), expected);
  }

  // Saved from the device's rows, loaded into a fresh editor (rows and the
  // bit group only, nothing sent), written: the device holds the file's values.
  void saveLoadWrite() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Editor->Read(EpFS) && rig.WaitIdle(EpFS));
    rig.Editor->SetRowText(EpFS, 0, u"33"_s);
    rig.Editor->SetBox(EpFS, 1, true);
    const QString file = rig.Dir.filePath(u"lab.EBP"_s);
    rig.Prompts.ExpectSaveFile(file);
    QVERIFY(rig.Editor->SaveFile(EpFS, u"Entwicklung"_s));
    QCOMPARE(rig.Prompts.LastFileRequest().Title, u"Entwicklung: Brenner-Parameter"_s);
    QStringList lines;
    QVERIFY(ReadTextFileLines(file, lines));
    QCOMPARE(lines.size(), 3 + rig.Editor->RowTexts(EpFS).size());
    const QStringList saved = rig.Editor->RowTexts(EpFS);
    const QString byte = rig.Editor->ByteText(EpFS);

    TEditorLabRig fresh;
    QVERIFY(fresh.Start());
    // A refused file first: nothing changes.
    const QString bad = fresh.Dir.filePath(u"bad.EBP"_s);
    QVERIFY(SaveFileWhole(bad, "x\r\n\r\nFS-Byte=1\r\nfsZuendZeit=1\r\nnoSuchRow 2\r\n"));
    fresh.Prompts.ExpectOpenFile(bad).ExpectMessage(u"bad.EBP:5: Wrong format of file"_s);
    QVERIFY(!fresh.Editor->LoadFile(EpFS));
    QCOMPARE(fresh.Editor->RowTexts(EpFS).first(), QString());
    fresh.Prompts.ExpectOpenFile(file);
    QVERIFY(fresh.Editor->LoadFile(EpFS));
    QCOMPARE(fresh.Editor->RowTexts(EpFS), saved);
    QCOMPARE(fresh.Editor->ByteText(EpFS), byte);
    QCOMPARE(fresh.Editor->BitMask(EpFS), quint8(byte.toInt()));
    QVERIFY(fresh.Wire().isEmpty());
    fresh.Prompts.ExpectMessage(QString::fromUtf8(TEditorCore::RestartText));
    QCOMPARE(fresh.Editor->Write(EpFS), TWriteStart::Started);
    QVERIFY(fresh.WaitIdle(EpFS));
    QVERIFY(fresh.Prompts.AllAnswered());
    QCOMPARE(fresh.Editor->RowTexts(EpFS).first(), u"33"_s);
    QCOMPARE(fresh.Editor->ByteText(EpFS), byte);
    const int anf = fresh.Ee("EEA_CONST_ANF");
    const QByteArray held = fresh.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, anf, 3);
    QCOMPARE(int(quint8(held[0])), byte.toInt());
    QCOMPARE(int(quint8(held[2])), 33);
  }

  // A file of another firmware revision (one parameter more, one less): the
  // rows it names load, the unknown label is named in one notice, the row it
  // lacks keeps the device's value; the write sends what the page shows.
  void anotherRevision() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    QVERIFY(rig.Editor->Read(EpFS) && rig.WaitIdle(EpFS));
    const QStringList labels = rig.Editor->RowLabels(EpFS);
    const QStringList read = rig.Editor->RowTexts(EpFS);
    QVERIFY(labels.size() >= 2);
    const QString file = rig.Dir.filePath(u"rev.EBP"_s);
    QByteArray text = "Rev 01.01.26 00:00:00\r\n\r\nFS-Byte=0\r\n";
    text += labels.first().toUtf8() + "=44\r\nfsNeuPara=9\r\n";
    QVERIFY(SaveFileWhole(file, text));
    rig.Prompts.ExpectOpenFile(file).ExpectMessage(
        u"rev.EBP: %1 fsNeuPara"_s.arg(QString::fromUtf8(TEditorCore::SkippedLabelsText)));
    QVERIFY(rig.Editor->LoadFile(EpFS));
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    QCOMPARE(rig.Editor->RowTexts(EpFS).first(), u"44"_s);
    QCOMPARE(rig.Editor->RowTexts(EpFS).mid(1), read.mid(1));
    rig.Prompts.ExpectMessage(QString::fromUtf8(TEditorCore::RestartText));
    QCOMPARE(rig.Editor->Write(EpFS), TWriteStart::Started);
    QVERIFY(rig.WaitIdle(EpFS));
    QVERIFY(rig.Prompts.AllAnswered());
    QCOMPARE(int(quint8(rig.Sim->Radi2Memory().Bytes(SimRadi2Memory::Eeprom, rig.Ee("EEA_CONST_ANF") + 2, 1)[0])), 44);
    // The rows the file lacked went out as read (the checksum row follows the new value).
    QCOMPARE(rig.Editor->RowTexts(EpFS).mid(1, read.size() - 2), read.mid(1, read.size() - 2));
  }

  // A cancelled save and a refused overwrite write nothing; the old file stays whole.
  void saveRefused() {
    TEditorLabRig rig;
    QVERIFY(rig.Start());
    const QString file = rig.Dir.filePath(u"old.EMR"_s);
    QVERIFY(SaveFileWhole(file, "old\r\n"));
    rig.Prompts.ExpectSaveFile(QString());
    QVERIFY(!rig.Editor->SaveFile(EpMR, u"Lab"_s));
    rig.Prompts.ExpectSaveFile(file).ExpectMessage(u"already exists"_s, PbNo);
    QVERIFY(!rig.Editor->SaveFile(EpMR, u"Lab"_s));
    QVERIFY(rig.Prompts.AllAnswered());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old\r\n"));
  }
};

QTEST_MAIN(TstEditorFiles)
#include "tst_editorfiles.moc"
