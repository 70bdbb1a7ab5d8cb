#pragma once
// Tyn.Ini, the program's one configuration file, lies in the working
// directory. This unit knows every key of it with its type and default: they
// are read into one typed record (TTynSettings) and written back key by key,
// only the keys each occasion writes.
//
// Values are text in the file: integers in decimal, booleans "1" and "0"
// (any integer other than 0 reads as true), texts as written. A missing key,
// and an integer or boolean that is not a number, reads as its default.
// Sections and keys this unit does not know, comments, order and the file's
// encoding stay as they were. The [Ports] section belongs to the port map of
// the bus layer: read and write it through Ini().
//
// The file is found whatever the letter case of its name ("tyn.ini"); a new
// one is created as "Tyn.Ini". Writes change the file in memory only; they
// reach the disk with Save(), which answers false when they could not.

#include <QChar>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

#include "core/inifile.h"
#include "core/workdir.h"

struct TPortSettings;

// Every setting of the file; the member initialisers are the defaults.
struct TTynSettings {
  // [Statusbar]
  QString Logo = QStringLiteral("VK");      // text of status panel 0; written back from the panel at close
  QString Name = QStringLiteral("TynLab");  // product name: the window title is Name + " 3.9.4f"

  // [Interface]: the interface of the active protocol
  QString Protocol = QStringLiteral("SCom");  // "SCom", "CCom", "eBus", "Fenk" (any case); else "SCom"
  bool Inst = false;                          // the interface has been set up: open it at start and scan
  int Port = 2;                               // COM port number of the active protocol
  int Baudrate = 2400;                        // SCom and ChipCom
  bool Echo = true;                           // the adapter echoes each byte sent
  bool DTR = true;                            // DTR line state
  bool RTS = false;                           // RTS line state
  QChar Parity = u'N';                        // first character of the text; one character is written
  bool USB = false;                           // USB adapter flag
  bool Bluetooth = false;  // use the wireless adapter port; when set at start, Inst is not honoured
  int PC_Adr = 255;        // eBUS: master address of the PC
  int ConnectionType = 1;  // eBUS: connection type
  int StopCntr = 25;       // eBUS: adapter stop counter

  // [Language]
  bool SelectLang = false;  // show the Language menu
  int SetupLang = 0;        // language id left by the installer; not 0: sets Lang at every start
  bool InstLang = false;    // false: the start shows the language choice
  int Lang = 2;  // 1 German, 2 English, 3 US English, 4 French, 5 Spanish, 6 Italian, 7 Czech; else 2

  // [Web]: captions of the homepage and mail items, shown when not empty
  QString Home;
  QString Mail;

  // [Dlgs]
  bool PWPara = false;  // parameter viewer items, offline model menu, Change PIN
  bool HWPara = false;  // expert and safety parameter viewer items, "&Find Adr"

  // [Extras]
  bool DL = false;   // show the Datalogger item
  QString PBMaster;  // folder of the outside Profibus master program

  // [UDP]: the bus module of the UDP link
  QString RemoteHost = QStringLiteral("192.168.0.10");  // offered in the connect question
  QString SchalterAdr = QStringLiteral("001");          // address switch of a new module, hexadecimal

  // [Entwicklung]
  QString M51;  // last symbol file of the EEPROM tools
  QString MAP;  // last symbol file of the platform window

  // [ParaFile]: header fields of the service report
  QString ServiceNo_Pelm;
  QString ServiceName_Pelm;
  QString Builder;
  QString ServiceNo_Builder;
  QString Contact_Builder;
  QString Customer;
  QString ServiceNo_Customer;
  QString Contact_Customer;
  QString Plant_Customer;
  QString IDBurner;
  QString TypeCode;
  QString IDNo;
  QString ConstStage;
  QString SerialNo;
  QString Info1;
  QString Info2;
};

// One name per key of TTynSettings, in file order.
enum class TTynKey {
  // [Statusbar]
  Logo,
  Name,
  // [Interface]
  Protocol,
  Inst,
  Port,
  Baudrate,
  Echo,
  DTR,
  RTS,
  Parity,
  USB,
  Bluetooth,
  PC_Adr,
  ConnectionType,
  StopCntr,
  // [Language]
  SelectLang,
  SetupLang,
  InstLang,
  Lang,
  // [Web]
  Home,
  Mail,
  // [Dlgs]
  PWPara,
  HWPara,
  // [Extras]
  DL,
  PBMaster,
  // [UDP]
  RemoteHost,
  SchalterAdr,
  // [Entwicklung]
  M51,
  MAP,
  // [ParaFile]
  ServiceNo_Pelm,
  ServiceName_Pelm,
  Builder,
  ServiceNo_Builder,
  Contact_Builder,
  Customer,
  ServiceNo_Customer,
  Contact_Customer,
  Plant_Customer,
  IDBurner,
  TypeCode,
  IDNo,
  ConstStage,
  SerialNo,
  Info1,
  Info2,
};

// The keys the serial protocols (SCom, ChipCom) read and write.
inline constexpr TTynKey TynSerialKeys[] = {TTynKey::Port, TTynKey::Baudrate, TTynKey::Echo,
                                            TTynKey::DTR,  TTynKey::RTS,      TTynKey::Parity,
                                            TTynKey::USB,  TTynKey::Bluetooth};
// The keys the eBUS protocol writes at close.
inline constexpr TTynKey TynEBusKeys[] = {TTynKey::Port, TTynKey::PC_Adr, TTynKey::ConnectionType,
                                          TTynKey::StopCntr};

class TTynIni {
 public:
  static constexpr const char* FileName = "Tyn.Ini";

  enum class Kind { Text, Integer, Boolean, Character };
  struct KeyInfo {
    TTynKey Key;
    const char* Section;
    const char* Name;
    Kind Type;
  };
  // Every key, in file order.
  static const QList<KeyInfo>& Keys();
  static KeyInfo Info(TTynKey key);

  // Loads the file in dir (any letter case of "Tyn.Ini") and reads every key.
  explicit TTynIni(const QString& dir = WorkDir);

  // The existing Tyn.Ini in dir whatever its letter case; empty when none.
  static QString Locate(const QString& dir);
  // The file is on disk now.
  bool Exists() const;
  // The path read and written: the file found, or dir + "/Tyn.Ini".
  QString FilePath() const;

  TTynSettings Settings;

  // Reads keys from the loaded text into Settings (missing or unreadable: default).
  void Read();
  void Read(TTynKey key);
  void Read(std::initializer_list<TTynKey> keys);
  template <size_t N>
  void Read(const TTynKey (&keys)[N]) {
    for (TTynKey key : keys) Read(key);
  }
  // Writes keys from Settings into the file text (memory only).
  void Write(TTynKey key);
  void Write(std::initializer_list<TTynKey> keys);
  template <size_t N>
  void Write(const TTynKey (&keys)[N]) {
    for (TTynKey key : keys) Write(key);
  }
  // The value of key as it is written.
  QString ValueText(TTynKey key) const;

  // Loads the file from disk again (dropping unsaved writes) and reads every key.
  void Reload();
  // Writes the whole file (TSaveFile); false when it could not, see ErrorString
  // (the system's reason: "No space left on device"); the old file then stays.
  bool Save();
  QString ErrorString() const;

  // The file itself, for the sections that belong to other units ([Ports]).
  TIniFile& Ini() { return m_ini; }
  const TIniFile& Ini() const { return m_ini; }

  // The serial settings record of the SCom and ChipCom protocols from the
  // [Interface] keys, and back. A port number outside 1..255 becomes 0 (no
  // port, so nothing is opened), a negative baud rate 0 (refused when opening).
  TPortSettings SerialSettings() const;
  void SetSerialSettings(const TPortSettings& settings);

  // [Interface] Protocol as the start takes it: the text when it is, letter
  // case ignored, "SCom", "CCom", "eBus" or "Fenk", otherwise "SCom".
  static QString ValidProtocolText(const QString& protocol);

 private:
  QString m_dir;
  TIniFile m_ini;
};

// The serial settings record of the [Interface] keys of s, as
// TTynIni::SerialSettings makes it.
TPortSettings SerialSettingsOf(const TTynSettings& s);

// Lang of an installer language id ([Language] SetupLang): 1029 -> 7,
// 1031 -> 1, 1033 -> 2, 1034 -> 5, 1036 -> 4, 1040 -> 6; 0 for every other
// id (it sets nothing).
int LangOfSetupLang(int setupLang);
// Lang as the program uses it: a value outside 1..7 means 2 (English).
int ValidLang(int lang);
// Lang of the language choice's item index: index + 1; outside 0..6, 2.
int LangOfChoiceIndex(int index);

// The language steps of the start. SetupLang, when it maps, sets Lang. While
// InstLang is false, chooseIndex shows the language choice and answers its
// item index; Lang := LangOfChoiceIndex(index) and InstLang := true. What was
// written is saved at once, so a missing file is created before the start
// looks for it. Then Lang (ValidLang) becomes the active language of the
// texts. Answers that Lang.
int StartLanguage(TTynIni& tyn, const std::function<int()>& chooseIndex);
