// Tyn.Ini: every key's default and how it is read and written, what the file
// keeps that the program does not know, finding the file whatever the case of
// its name, failed saves, and the language steps of the start.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "bus/portsettings.h"
#include "core/inifile.h"
#include "core/langtexts.h"
#include "shell/tynini.h"
#include "tests/support/filebytes.h"

using namespace Qt::StringLiterals;

namespace {
std::optional<TTynKey> KeyNamed(const QString& section, const QString& name) {
  for (const TTynIni::KeyInfo& info : TTynIni::Keys()) {
    if (section == QLatin1String(info.Section) && name == QLatin1String(info.Name)) return info.Key;
  }
  return std::nullopt;
}

// Every key of the file with the text its default is written as.
struct DefaultRow {
  const char* Section;
  const char* Key;
  const char* Written;
};
const DefaultRow kDefaults[] = {
    {"Statusbar", "Logo", "VK"},
    {"Statusbar", "Name", "TynLab"},
    {"Interface", "Protocol", "SCom"},
    {"Interface", "Inst", "0"},
    {"Interface", "Port", "2"},
    {"Interface", "Baudrate", "2400"},
    {"Interface", "Echo", "1"},
    {"Interface", "DTR", "1"},
    {"Interface", "RTS", "0"},
    {"Interface", "Parity", "N"},
    {"Interface", "USB", "0"},
    {"Interface", "Bluetooth", "0"},
    {"Interface", "PC_Adr", "255"},
    {"Interface", "ConnectionType", "1"},
    {"Interface", "StopCntr", "25"},
    {"Language", "SelectLang", "0"},
    {"Language", "SetupLang", "0"},
    {"Language", "InstLang", "0"},
    {"Language", "Lang", "2"},
    {"Web", "Home", ""},
    {"Web", "Mail", ""},
    {"Dlgs", "PWPara", "0"},
    {"Dlgs", "HWPara", "0"},
    {"Extras", "DL", "0"},
    {"Extras", "PBMaster", ""},
    {"UDP", "RemoteHost", "192.168.0.10"},
    {"UDP", "SchalterAdr", "001"},
    {"Entwicklung", "M51", ""},
    {"Entwicklung", "MAP", ""},
    {"ParaFile", "ServiceNo_Pelm", ""},
    {"ParaFile", "ServiceName_Pelm", ""},
    {"ParaFile", "Builder", ""},
    {"ParaFile", "ServiceNo_Builder", ""},
    {"ParaFile", "Contact_Builder", ""},
    {"ParaFile", "Customer", ""},
    {"ParaFile", "ServiceNo_Customer", ""},
    {"ParaFile", "Contact_Customer", ""},
    {"ParaFile", "Plant_Customer", ""},
    {"ParaFile", "IDBurner", ""},
    {"ParaFile", "TypeCode", ""},
    {"ParaFile", "IDNo", ""},
    {"ParaFile", "ConstStage", ""},
    {"ParaFile", "SerialNo", ""},
    {"ParaFile", "Info1", ""},
    {"ParaFile", "Info2", ""},
};

// A Tyn.Ini as installations leave it: Windows-1252, CR LF, comments, the
// port map's section, a section and a key of nobody, and unreadable numbers.
const QByteArray kLegacyIni =
    "; configuration\r\n"
    "[Statusbar]\r\n"
    "Logo=ACME\r\n"
    "Name=Pr\xFC"
    "fLab\r\n"
    "\r\n"
    "[Interface]\r\n"
    "Protocol=ccom\r\n"
    "Inst=1\r\n"
    "Port=COM3\r\n"
    "Baudrate=fast\r\n"
    "Echo=0\r\n"
    "Parity=Even\r\n"
    "Wiring=twisted\r\n"
    "\r\n"
    "[Ports]\r\n"
    "COM1=/dev/ttyUSB0\r\n"
    "\r\n"
    "[Garage]\r\n"
    "Door=open\r\n"
    "\r\n"
    "[ParaFile]\r\n"
    "Customer=M\xFCller & S\xF6hne\r\n";

class RestoreLanguage {
 public:
  RestoreLanguage() : m_language(TLangTexts::Instance().Language()) {}
  ~RestoreLanguage() { TLangTexts::Instance().SetLanguage(m_language); }

 private:
  int m_language;
};
}  // namespace

class TestTynIni : public QObject {
  Q_OBJECT
 private slots:
  void everyKeyHasItsDefault_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("written");
    for (const DefaultRow& row : kDefaults) {
      QTest::addRow("%s/%s", row.Section, row.Key)
          << QString::fromLatin1(row.Section) << QString::fromLatin1(row.Key)
          << QString::fromLatin1(row.Written);
    }
  }
  void everyKeyHasItsDefault() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, written);
    const std::optional<TTynKey> tynKey = KeyNamed(section, key);
    QVERIFY2(tynKey, "the key is not known");

    // A missing file reads as the defaults; writing one creates the file with it.
    QTemporaryDir dir;
    TTynIni tyn(dir.path());
    QVERIFY(!tyn.Exists());
    QCOMPARE(tyn.ValueText(*tynKey), written);
    tyn.Write(*tynKey);
    QVERIFY(tyn.Save());
    QVERIFY(tyn.Exists());
    const TIniFile file(dir.filePath(u"Tyn.Ini"_s));
    QVERIFY(file.ValueExists(section, key));
    QCOMPARE(file.ReadString(section, key, u"<missing>"_s), written);
    QCOMPARE(file.ReadSections(), QStringList{section});
  }

  void everyKnownKeyIsCovered() {
    QCOMPARE(TTynIni::Keys().size(), qsizetype(std::size(kDefaults)));
    for (const TTynIni::KeyInfo& info : TTynIni::Keys()) {
      const bool listed = std::any_of(std::begin(kDefaults), std::end(kDefaults), [&](const DefaultRow& row) {
        return qstrcmp(row.Section, info.Section) == 0 && qstrcmp(row.Key, info.Name) == 0;
      });
      QVERIFY2(listed, info.Name);
      QCOMPARE(TTynIni::Info(info.Key).Name, info.Name);
    }
  }

  void readsAndWritesBack_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("fileValue");
    QTest::addColumn<QString>("written");
    QTest::newRow("integer") << "Interface"
                             << "Port" << QByteArray("7") << "7";
    QTest::newRow("integer with blanks") << "Interface"
                                         << "Baudrate" << QByteArray(" 19200 ") << "19200";
    QTest::newRow("integer not a number") << "Interface"
                                          << "Port" << QByteArray("COM3") << "2";
    QTest::newRow("integer empty") << "Interface"
                                   << "StopCntr" << QByteArray("") << "25";
    QTest::newRow("integer overflow") << "Interface"
                                      << "PC_Adr" << QByteArray("99999999999") << "255";
    QTest::newRow("boolean 0") << "Interface"
                               << "Echo" << QByteArray("0") << "0";
    QTest::newRow("boolean other number") << "Interface"
                                          << "Inst" << QByteArray("-1") << "1";
    QTest::newRow("boolean word, default true") << "Interface"
                                                << "DTR" << QByteArray("no") << "1";
    QTest::newRow("boolean word, default false") << "Dlgs"
                                                 << "HWPara" << QByteArray("yes") << "0";
    QTest::newRow("parity first character") << "Interface"
                                            << "Parity" << QByteArray("Even") << "E";
    QTest::newRow("parity case kept") << "Interface"
                                      << "Parity" << QByteArray("o") << "o";
    QTest::newRow("parity empty") << "Interface"
                                  << "Parity" << QByteArray("") << "N";
    QTest::newRow("protocol any case") << "Interface"
                                       << "Protocol" << QByteArray("eBUS") << "eBUS";
    QTest::newRow("lang kept as found") << "Language"
                                        << "Lang" << QByteArray("9") << "9";
    QTest::newRow("text with umlauts") << "ParaFile"
                                       << "Customer" << QByteArray("M\xFCller") << u"Müller"_s;
    QTest::newRow("text empty") << "Statusbar"
                                << "Name" << QByteArray("") << "";
    QTest::newRow("text quoted") << "UDP"
                                 << "RemoteHost" << QByteArray("\"10.0.0.7\"") << "10.0.0.7";
  }
  void readsAndWritesBack() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, fileValue);
    QFETCH(QString, written);
    const std::optional<TTynKey> tynKey = KeyNamed(section, key);
    QVERIFY(tynKey);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"Tyn.Ini"_s);
    QVERIFY(WriteBytes(path, "[" + section.toLatin1() + "]\r\n" + key.toLatin1() + "=" + fileValue + "\r\n"));
    TTynIni tyn(dir.path());
    QCOMPARE(tyn.ValueText(*tynKey), written);
    tyn.Write(*tynKey);
    QVERIFY(tyn.Save());
    QCOMPARE(TIniFile(path).ReadString(section, key), written);
  }

  void readsTypedSettings() {
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath(u"Tyn.Ini"_s), kLegacyIni));
    const TTynIni tyn(dir.path());
    const TTynSettings& s = tyn.Settings;
    QCOMPARE(s.Logo, u"ACME"_s);
    QCOMPARE(s.Name, u"PrüfLab"_s);
    QCOMPARE(s.Protocol, u"ccom"_s);
    QCOMPARE(s.Inst, true);
    QCOMPARE(s.Port, 2);
    QCOMPARE(s.Baudrate, 2400);
    QCOMPARE(s.Echo, false);
    QCOMPARE(s.DTR, true);
    QCOMPARE(s.Parity, QChar(u'E'));
    QCOMPARE(s.Customer, u"Müller & Söhne"_s);
    QCOMPARE(s.Lang, 2);
    QCOMPARE(s.SchalterAdr, u"001"_s);
  }

  void keepsWhatItDoesNotKnow() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Tyn.Ini"_s);
    QVERIFY(WriteBytes(path, kLegacyIni));
    TTynIni tyn(dir.path());
    tyn.Settings.Port = 5;
    tyn.Settings.Customer = u"Weiß"_s;
    tyn.Write(TynSerialKeys);
    tyn.Write(TTynKey::Customer);
    QVERIFY(tyn.Save());

    // Only the written keys change; comments, blank lines, [Ports], unknown
    // sections and keys and the file's encoding stay as they were.
    const QByteArray expected =
        "; configuration\r\n"
        "[Statusbar]\r\n"
        "Logo=ACME\r\n"
        "Name=Pr\xFC"
        "fLab\r\n"
        "\r\n"
        "[Interface]\r\n"
        "Protocol=ccom\r\n"
        "Inst=1\r\n"
        "Port=5\r\n"
        "Baudrate=2400\r\n"
        "Echo=0\r\n"
        "Parity=E\r\n"
        "Wiring=twisted\r\n"
        "DTR=1\r\n"
        "RTS=0\r\n"
        "USB=0\r\n"
        "Bluetooth=0\r\n"
        "\r\n"
        "[Ports]\r\n"
        "COM1=/dev/ttyUSB0\r\n"
        "\r\n"
        "[Garage]\r\n"
        "Door=open\r\n"
        "\r\n"
        "[ParaFile]\r\n"
        "Customer=Wei\xDF\r\n";
    QCOMPARE(ReadBytes(path), expected);
    QCOMPARE(tyn.Ini().ReadString(u"Ports"_s, u"COM1"_s), u"/dev/ttyUSB0"_s);
  }

  void findsTheFileWhateverItsCase_data() {
    QTest::addColumn<QString>("onDisk");
    QTest::newRow("Tyn.Ini") << "Tyn.Ini";
    QTest::newRow("Tyn.ini") << "Tyn.ini";
    QTest::newRow("tyn.ini") << "tyn.ini";
    QTest::newRow("TYN.INI") << "TYN.INI";
  }
  void findsTheFileWhateverItsCase() {
    QFETCH(QString, onDisk);
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath(onDisk), "[Interface]\r\nPort=9\r\n"));
    QCOMPARE(TTynIni::Locate(dir.path()), dir.filePath(onDisk));

    TTynIni tyn(dir.path());
    QVERIFY(tyn.Exists());
    QCOMPARE(tyn.Settings.Port, 9);
    tyn.Settings.Port = 4;
    tyn.Write(TTynKey::Port);
    QVERIFY(tyn.Save());
    // The same file is written; no second spelling appears.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{onDisk});
    QCOMPARE(ReadBytes(dir.filePath(onDisk)), QByteArray("[Interface]\r\nPort=4\r\n"));
  }

  void newFileIsCreatedAsTynIni() {
    QTemporaryDir dir;
    QVERIFY(TTynIni::Locate(dir.path()).isEmpty());
    TTynIni tyn(dir.path());
    tyn.Write(TTynKey::InstLang);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());  // nothing before Save
    QVERIFY(tyn.Save());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Tyn.Ini"_s});
  }

  void failedSaveIsReported_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("folder cannot be made") << "/proc/varnik-no-such-folder";
    QTest::newRow("name taken by a folder") << "folder";
  }
  void failedSaveIsReported() {
    QFETCH(QString, where);
    QTemporaryDir temp;
    QString dir = where;
    if (where == QLatin1String("folder")) {
      dir = temp.path();
      QVERIFY(QDir(dir).mkdir(u"Tyn.Ini"_s));
    }
    TTynIni tyn(dir);
    QCOMPARE(tyn.Settings.Port, 2);
    tyn.Settings.Lang = 4;
    tyn.Write(TTynKey::Lang);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not write"_s));
    QVERIFY(!tyn.Save());
    QVERIFY(!tyn.ErrorString().isEmpty());
    QVERIFY(!QFileInfo(dir + u"/Tyn.Ini"_s).isFile());
  }

  void reloadDropsUnsavedWrites() {
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath(u"tyn.ini"_s), "[Language]\r\nLang=4\r\n"));
    TTynIni tyn(dir.path());
    tyn.Settings.Lang = 6;
    tyn.Write(TTynKey::Lang);
    tyn.Reload();
    QCOMPARE(tyn.Settings.Lang, 4);
    QCOMPARE(tyn.FilePath(), dir.filePath(u"tyn.ini"_s));
  }

  void serialSettingsRecord_data() {
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baudrate");
    QTest::addColumn<char>("parity");
    QTest::addColumn<bool>("bluetooth");
    QTest::newRow("defaults") << QByteArray() << 2 << 2400 << 'N' << false;
    QTest::newRow("as written") << QByteArray("Port=12\r\nBaudrate=9600\r\nParity=O\r\nBluetooth=1\r\n") << 12
                                << 9600 << 'O' << true;
    QTest::newRow("highest port") << QByteArray("Port=255\r\n") << 255 << 2400 << 'N' << false;
    QTest::newRow("port beyond a byte is none") << QByteArray("Port=258\r\n") << 0 << 2400 << 'N' << false;
    QTest::newRow("negative port is none") << QByteArray("Port=-1\r\n") << 0 << 2400 << 'N' << false;
    QTest::newRow("negative baud rate") << QByteArray("Baudrate=-9600\r\n") << 2 << 0 << 'N' << false;
    QTest::newRow("parity not ascii") << QByteArray("Parity=\xE9ven\r\n") << 2 << 2400 << 'N' << false;
  }
  void serialSettingsRecord() {
    QFETCH(QByteArray, interface);
    QFETCH(int, port);
    QFETCH(int, baudrate);
    QFETCH(char, parity);
    QFETCH(bool, bluetooth);
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath(u"Tyn.Ini"_s), "[Interface]\r\n" + interface));
    TTynIni tyn(dir.path());
    const TPortSettings settings = tyn.SerialSettings();
    QCOMPARE(int(settings.Port), port);
    QCOMPARE(int(settings.Baudrate), baudrate);
    QCOMPARE(settings.Parity, parity);
    QCOMPARE(settings.Bluetooth, bluetooth);
    QCOMPARE(settings.Echo, true);

    // And back: a record the set-up dialog changed is written as the file's keys.
    TPortSettings changed = settings;
    changed.Port = 3;
    changed.Baudrate = 115200;
    changed.RTS = true;
    tyn.SetSerialSettings(changed);
    tyn.Write(TynSerialKeys);
    QVERIFY(tyn.Save());
    const TIniFile file(dir.filePath(u"Tyn.Ini"_s));
    QCOMPARE(file.ReadString(u"Interface"_s, u"Port"_s), u"3"_s);
    QCOMPARE(file.ReadString(u"Interface"_s, u"Baudrate"_s), u"115200"_s);
    QCOMPARE(file.ReadString(u"Interface"_s, u"RTS"_s), u"1"_s);
    QCOMPARE(file.ReadString(u"Interface"_s, u"Parity"_s), QString(QChar::fromLatin1(parity)));
  }

  void protocolText_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("taken");
    QTest::newRow("SCom") << "SCom"
                          << "SCom";
    QTest::newRow("ccom") << "ccom"
                          << "ccom";
    QTest::newRow("ebus") << "ebus"
                          << "ebus";
    QTest::newRow("fEnK") << "fEnK"
                          << "fEnK";
    QTest::newRow("unknown") << "RAdi2"
                             << "SCom";
    QTest::newRow("empty") << ""
                           << "SCom";
    QTest::newRow("with blank") << "CCom x"
                                << "SCom";
  }
  void protocolText() {
    QFETCH(QString, value);
    QFETCH(QString, taken);
    QCOMPARE(TTynIni::ValidProtocolText(value), taken);
  }

  void setupLangSetsLang_data() {
    QTest::addColumn<int>("setupLang");
    QTest::addColumn<int>("lang");
    QTest::newRow("1029 Czech") << 1029 << 7;
    QTest::newRow("1031 German") << 1031 << 1;
    QTest::newRow("1033 US English is English") << 1033 << 2;
    QTest::newRow("1034 Spanish") << 1034 << 5;
    QTest::newRow("1036 French") << 1036 << 4;
    QTest::newRow("1040 Italian") << 1040 << 6;
    QTest::newRow("1032 unknown") << 1032 << 0;
    QTest::newRow("0 none") << 0 << 0;
  }
  void setupLangSetsLang() {
    QFETCH(int, setupLang);
    QFETCH(int, lang);
    QCOMPARE(LangOfSetupLang(setupLang), lang);
  }

  void langOutsideRangeIsEnglish_data() {
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("used");
    QTest::newRow("0") << 0 << 2;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("7") << 7 << 7;
    QTest::newRow("8") << 8 << 2;
    QTest::newRow("-3") << -3 << 2;
  }
  void langOutsideRangeIsEnglish() {
    QFETCH(int, lang);
    QFETCH(int, used);
    QCOMPARE(ValidLang(lang), used);
  }

  void choiceIndexGivesLang_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("lang");
    QTest::newRow("-1 nothing chosen") << -1 << 2;
    QTest::newRow("0 Deutsch") << 0 << 1;
    QTest::newRow("1 English") << 1 << 2;
    QTest::newRow("5 Italian") << 5 << 6;
    QTest::newRow("6") << 6 << 7;
    QTest::newRow("7") << 7 << 2;
  }
  void choiceIndexGivesLang() {
    QFETCH(int, index);
    QFETCH(int, lang);
    QCOMPARE(LangOfChoiceIndex(index), lang);
  }

  void startLanguage_data() {
    QTest::addColumn<QByteArray>("file");  // empty: no Tyn.Ini
    QTest::addColumn<int>("choice");       // -2: the choice must not be asked
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("fileLang");  // empty: the file is left as it was
    QTest::newRow("no file: the choice creates it") << QByteArray() << 1 << 2 << "2";
    QTest::newRow("no file: French chosen") << QByteArray() << 3 << 4 << "4";
    QTest::newRow("no file: nothing chosen") << QByteArray() << -1 << 2 << "2";
    QTest::newRow("installed, Lang 9 is English")
        << QByteArray("[Language]\r\nInstLang=1\r\nLang=9\r\n") << -2 << 2 << "";
    QTest::newRow("installed, Italian")
        << QByteArray("[Language]\r\nInstLang=1\r\nLang=6\r\n") << -2 << 6 << "";
    QTest::newRow("installer German")
        << QByteArray("[Language]\r\nInstLang=1\r\nSetupLang=1031\r\nLang=2\r\n") << -2 << 1 << "1";
    QTest::newRow("installer US English")
        << QByteArray("[Language]\r\nInstLang=1\r\nSetupLang=1033\r\nLang=5\r\n") << -2 << 2 << "2";
    QTest::newRow("installer id unknown")
        << QByteArray("[Language]\r\nInstLang=1\r\nSetupLang=2052\r\nLang=5\r\n") << -2 << 5 << "";
    QTest::newRow("installer, then the choice")
        << QByteArray("[Language]\r\nSetupLang=1031\r\n") << 4 << 5 << "5";
  }
  void startLanguage() {
    QFETCH(QByteArray, file);
    QFETCH(int, choice);
    QFETCH(int, lang);
    QFETCH(QString, fileLang);
    const RestoreLanguage restore;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Tyn.Ini"_s);
    if (!file.isEmpty()) QVERIFY(WriteBytes(path, file));

    TTynIni tyn(dir.path());
    int asked = 0;
    QCOMPARE(StartLanguage(tyn,
                           [&] {
                             ++asked;
                             return choice;
                           }),
             lang);
    QCOMPARE(asked, choice == -2 ? 0 : 1);
    QCOMPARE(TLangTexts::Instance().Language(), lang - 1);

    // What the steps wrote is on disk already; a start that wrote nothing leaves the file alone.
    if (fileLang.isEmpty()) {
      QCOMPARE(ReadBytes(path), file);
    } else {
      const TIniFile saved(path);
      QVERIFY(saved.Exists());
      QCOMPARE(saved.ReadString(u"Language"_s, u"Lang"_s), fileLang);
      QCOMPARE(saved.ReadString(u"Language"_s, u"InstLang"_s), u"1"_s);
    }
  }

  void startLanguageWhereNoFileCanBeMade() {
    const RestoreLanguage restore;
    const QString dir = u"/proc/varnik-no-such-folder"_s;
    TTynIni tyn(dir);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not write"_s));
    QCOMPARE(StartLanguage(tyn, [] { return 0; }), 1);
    // The start finds no file and quits; the choice still counts for this run.
    QVERIFY(!tyn.Exists());
    QCOMPARE(TLangTexts::Instance().Language(), int(LangGerman));
  }
};

QTEST_GUILESS_MAIN(TestTynIni)
#include "tst_tynini.moc"
