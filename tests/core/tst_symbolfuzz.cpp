// Robustness of the symbol and list-file readers: every fixture, cut at every
// byte and with seeded random byte changes, is read without a crash (the
// sanitizer build catches reads past the input), and every refusal names the
// file and the line or byte offset.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include "core/symbolfiles.h"

namespace {

enum class Reader { Syc, Sym, M51, Map, Struct, P, Ptx, Pv };

QByteArray fixture(const QString& name) {
  QFile file(QFINDTESTDATA(QStringLiteral("fixtures/") + name));
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

// Reads bytes with the reader, lists pre-filled so that the structure file
// has variables to expand. Answers a failure text, empty when all is well.
QString readAndCheck(Reader reader, const QByteArray& bytes, const QByteArray& structBytes) {
  const QString name = QStringLiteral("fuzzed.file");
  TSymbolLists lists;
  lists.XramList.Add(QStringLiteral("KESSEL_ST"), 0x0340);
  lists.XramList.Add(QStringLiteral("FLAGS_ST"), 0x0350);
  lists.XramList.Add(QStringLiteral("BITS_un8_ST"), 0x0360);
  lists.RamList.Add(QStringLiteral("TAB_ARR"), 0x20);
  lists.RamList.Add(QStringLiteral("WERTE_AU8"), 0xFFFF);
  TListFileContents contents;
  TReadResult r;
  switch (reader) {
    case Reader::Syc:
      r = ReadSycFile(bytes, name, lists);
      break;
    case Reader::Sym:
      r = ReadSymFile(bytes, name, lists);
      break;
    case Reader::M51:
      r = ReadM51File(bytes, name, lists);
      break;
    case Reader::Map:
      r = ReadMapFile(bytes, name, lists, structBytes);
      break;
    case Reader::Struct:
      r = ReadStructFile(bytes, name, lists);
      break;
    case Reader::P:
      r = ReadListFile(bytes, name, TListKind::P, contents);
      break;
    case Reader::Ptx:
      r = ReadListFile(bytes, name, TListKind::PTX, contents);
      break;
    case Reader::Pv:
      r = ReadListFile(bytes, name, TListKind::PV, contents);
      break;
  }
  for (const TFileDiag& d : r.Diags) {
    if (d.File != name) return QStringLiteral("finding without the file name: ") + d.ToString();
    if (d.Offset > bytes.size()) return QStringLiteral("offset past the end: ") + d.ToString();
    if (d.Line < 0) return QStringLiteral("negative line: ") + d.ToString();
  }
  if (r.Refused) {
    const QStringList errors = r.Messages(TFileDiag::Error);
    if (errors.isEmpty()) return QStringLiteral("refused without an error");
    for (const TFileDiag& d : r.Diags)
      if (d.Severity == TFileDiag::Error && d.Line <= 0 && d.Offset < 0)
        return QStringLiteral("refusal without line or offset: ") + d.ToString();
    if (reader != Reader::Struct && !lists.RamList.IsEmpty()) return QStringLiteral("refused but lists kept");
  }
  return QString();
}

}  // namespace

Q_DECLARE_METATYPE(Reader)

class TestSymbolFuzz : public QObject {
  Q_OBJECT

 private slots:
  void fixtures_data() {
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("file");
    QTest::newRow("syc") << Reader::Syc << "symbols.syc";
    QTest::newRow("sym") << Reader::Sym << "symbols.sym";
    QTest::newRow("m51 A") << Reader::M51 << "layout_a.m51";
    QTest::newRow("m51 B") << Reader::M51 << "layout_b.m51";
    QTest::newRow("map 78K0") << Reader::Map << "nec78k0.map";
    QTest::newRow("map RL78") << Reader::Map << "rl78.map";
    QTest::newRow("structure") << Reader::Struct << "fixture_z.str";
    QTest::newRow("P") << Reader::P << "fixture.p";
    QTest::newRow("PTX") << Reader::Ptx << "fixture.ptx";
    QTest::newRow("PV") << Reader::Pv << "fixture.pv";
  }

  void truncatedAtEveryByte_data() { fixtures_data(); }
  void truncatedAtEveryByte() {
    QFETCH(Reader, reader);
    QFETCH(QString, file);
    const QByteArray bytes = fixture(file);
    const QByteArray structBytes = fixture(QStringLiteral("fixture_z.str"));
    QVERIFY(!bytes.isEmpty());
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
      const QString failure = readAndCheck(reader, bytes.left(cut), structBytes.left(cut));
      if (!failure.isEmpty()) QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(failure)));
    }
  }

  // Byte changes biased to the characters the formats are built of.
  void seededByteChanges_data() { fixtures_data(); }
  void seededByteChanges() {
    QFETCH(Reader, reader);
    QFETCH(QString, file);
    const QByteArray bytes = fixture(file);
    const QByteArray structBytes = fixture(QStringLiteral("fixture_z.str"));
    static const char kSignificant[] = {'\x7A', '\x05', '\x79', '\x00', '\xFF', '\n', '\r', '=', ';', ':',
                                        '[',    ']',    '.',    '_',    ' ',    '$',  'H',  '0', 'F', '\x80'};
    QRandomGenerator random(20240514u + quint32(qHash(file)));
    for (int round = 0; round < 400; ++round) {
      QByteArray changed = bytes;
      const int changes = 1 + int(random.bounded(4));
      for (int k = 0; k < changes; ++k) {
        const qsizetype at = qsizetype(random.bounded(quint32(changed.size())));
        changed[at] = random.bounded(2) ? kSignificant[random.bounded(quint32(sizeof kSignificant))]
                                        : char(random.bounded(256));
      }
      const QString failure = readAndCheck(reader, changed, structBytes);
      if (!failure.isEmpty()) QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(failure)));
    }
  }
};

QTEST_MAIN(TestSymbolFuzz)
#include "tst_symbolfuzz.moc"
