// The type archive: members read by exact name with the password from the
// key file, a wrong password or a damaged member refused without the password
// in any message, and no member put outside the folder it is extracted into.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/accesskeys.h"
#include "core/workdir.h"
#include "tests/tools/setparas/typearchivefixture.h"
#include "tools/setparas/typearchive.h"

namespace {

// File-scope state, because a Qt message handler is a plain function pointer and cannot reach the
// test object. init() empties the log, so each row judges only its own lines.
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Passes every message on after noting it, so the test's normal output is not lost while the log
// is collected.
void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  g_log << text;
  if (g_previous) g_previous(type, context, text);
}

// Kept as raw bytes, with a two-byte UTF-8 umlaut and CRLF line ends, so the byte comparison after
// extraction also catches any text or line-end conversion.
const QByteArray kIdentText = "[Typenschl\xC3\xBCssel]\r\nSDCOM_TSCHL1=VTK460\r\n";

}  // namespace

class TstTypeArchive : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before every data row, while m_dir lives as long as the test object. What a
  // row changes outside its own locals therefore has to be put back in cleanup().
  void init() {
    QVERIFY(m_dir.isValid());
    m_savedWorkDir = WorkDir;
    WorkDir = m_dir.path();
    TAccessKeys::Instance().SetFilePath(QString());
    g_log.clear();
    g_previous = qInstallMessageHandler(Collect);
  }
  void cleanup() {
    qInstallMessageHandler(g_previous);
    WorkDir = m_savedWorkDir;
    TAccessKeys::Instance().SetFilePath(QString());
    // Without this, a key file written by one row would still set the password in the next row,
    // which expects the placeholder.
    QFile::remove(m_dir.filePath(QStringLiteral("VarnikKeys.ini")));
  }

  void readsMember_data() {
    QTest::addColumn<QString>("archivePassword");
    QTest::addColumn<QString>("keyFile");  // the key file's lines; empty: no key file
    QTest::addColumn<QString>("member");
    // The result travels as int, so the column needs no registered metatype and a failed
    // comparison prints both values.
    QTest::addColumn<int>("result");
    using R = TTypeArchive::TResult;
    QTest::newRow("placeholder password reads") << "type_archive" << "" << "7460123.txt" << int(R::Ok);
    QTest::newRow("key file replaces it") << "site_secret1" << "ArchivePassword=site_secret1\r\n"
                                          << "7460123.txt" << int(R::Ok);
    // The archive is sealed with the placeholder while the key file names another password, so the
    // lookup must yield the key file's value and the read must fail.
    QTest::newRow("placeholder no longer opens") << "type_archive" << "ArchivePassword=site_secret1\r\n"
                                                 << "7460123.txt" << int(R::Unreadable);
    QTest::newRow("wrong password") << "another_one9" << "" << "7460123.txt" << int(R::Unreadable);
    QTest::newRow("missing member") << "type_archive" << "" << "7460999.txt" << int(R::NoMember);
    QTest::newRow("exact name only") << "type_archive" << "" << "7460123.TXT" << int(R::NoMember);
    // Unlike 7460999.txt, this member really is in the archive, so NoMember here means the name
    // was refused, not that it was absent.
    QTest::newRow("folder part never read") << "type_archive" << "" << "../x.txt" << int(R::NoMember);
  }
  void readsMember() {
    QFETCH(QString, archivePassword);
    QFETCH(QString, keyFile);
    QFETCH(QString, member);
    QFETCH(int, result);
    if (!keyFile.isEmpty()) {
      // The inner scope matters: the destructor closes and flushes the file before the password is
      // looked up below.
      QFile keys(m_dir.filePath(QStringLiteral("VarnikKeys.ini")));
      QVERIFY(keys.open(QIODevice::WriteOnly));
      keys.write(keyFile.toLatin1());
    }
    const QString zipPath = m_dir.filePath(QStringLiteral("types.zip"));
    QVERIFY(WriteTypeArchive(zipPath,
                             {{QStringLiteral("7460123.txt"), kIdentText},
                              {QStringLiteral("../x.txt"), QByteArrayLiteral("escaped")},
                              {QStringLiteral("VTK_P12.pms"), QByteArrayLiteral("[VTK_P12]\r\nA=1\r\n")}},
                             archivePassword));

    const QString password = TAccessKeys::Instance().Value(QString::fromLatin1(TAccessKeys::ArchivePasswordName));
    // QTemporaryDir does not create missing parents. The extra level also keeps an escape
    // observable: from sub/paras-XXXXXX, "../x.txt" would land in sub, still inside m_dir.
    QDir().mkpath(m_dir.filePath(QStringLiteral("sub")));
    QTemporaryDir into(m_dir.filePath(QStringLiteral("sub/paras-XXXXXX")));
    QVERIFY(into.isValid());
    QList<int> progress;
    QString path;
    const auto got = TTypeArchive(zipPath).ExtractMember(member, password, into.path(), &path,
                                                         [&progress](int percent) { progress << percent; });
    QCOMPARE(int(got), result);
    if (result == int(TTypeArchive::TResult::Ok)) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), kIdentText);
      QCOMPARE(QFileInfo(path).dir(), QDir(into.path()));
      QVERIFY(!progress.isEmpty());
      QCOMPARE(progress.last(), 100);
    } else {
      // A refused member must leave nothing behind, not even a partly written file.
      QVERIFY(QDir(into.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
    // Nothing climbed out of the folder, and the password is in no log line.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("sub/x.txt"))));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.txt"))));
    for (const QString& line : std::as_const(g_log)) {
      // Both passwords are checked because they differ in some rows: the one tried and the one the
      // archive was sealed with.
      QVERIFY2(!line.contains(password), qPrintable(QStringLiteral("password logged")));
      QVERIFY(!line.contains(archivePassword));
    }
  }

  void refusesDamagedArchive_data() {
    QTest::addColumn<QByteArray>("bytes");  // empty: the archive file is missing
    QTest::addColumn<int>("result");
    QTest::newRow("no file") << QByteArray() << int(TTypeArchive::TResult::NoArchive);
    QTest::newRow("not a zip") << QByteArray("plain text, no archive") << int(TTypeArchive::TResult::NoArchive);
    // A ZIP's directory stands at its end, so half a file has lost it and cannot be opened as an
    // archive. Flipped bytes leave the directory whole, and only reading the member fails.
    QTest::newRow("cut short") << QByteArray("truncate") << int(TTypeArchive::TResult::NoArchive);
    QTest::newRow("member data damaged") << QByteArray("flip") << int(TTypeArchive::TResult::Unreadable);
  }
  void refusesDamagedArchive() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    const QString zipPath = m_dir.filePath(QStringLiteral("damaged.zip"));
    // The folder is shared by the rows, so a file left by another row would spoil the one that
    // needs it missing.
    QFile::remove(zipPath);
    if (!bytes.isEmpty()) {
      // The column holds either literal file content or one of two keywords, "truncate" and
      // "flip", which build a valid archive first and then damage it.
      QByteArray content = bytes;
      if (bytes == "truncate" || bytes == "flip") {
        QByteArray member(4000, '\0');
        for (int i = 0; i < member.size(); ++i) member[i] = char('A' + (i * 7919) % 26);
        QVERIFY(WriteTypeArchive(zipPath, {{QStringLiteral("7460123.txt"), member}}, QStringLiteral("type_archive")));
        QFile file(zipPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        content = file.readAll();
        file.close();
        // The local header takes 30 bytes, the name 11 and the encryption header 12, so without
        // extra fields the compressed data starts at offset 53, before the flipped range 60 to 89.
        if (bytes == "truncate")
          content.truncate(content.size() / 2);
        else
          for (int i = 60; i < 90; ++i) content[i] = char(content[i] ^ 0x5A);  // inside the member's data
      }
      QFile file(zipPath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(content);
    }
    QByteArray read;
    QCOMPARE(int(TTypeArchive(zipPath).ReadMember(QStringLiteral("7460123.txt"), QStringLiteral("type_archive"), read)),
             result);
    // Holds for damaged data too: bytes decoded before the error was noticed must not reach the
    // caller.
    QVERIFY(read.isEmpty());
  }

 private:
  QTemporaryDir m_dir;
  QString m_savedWorkDir;
};

QTEST_GUILESS_MAIN(TstTypeArchive)
#include "tst_typearchive.moc"
