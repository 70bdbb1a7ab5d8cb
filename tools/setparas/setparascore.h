#pragma once
// The production parameter-set loader without widgets: it puts the factory
// configuration of an ordered type into a connected VTK 4xx or MRQ 7xx.
//
// Load reads the device's ident, loads its symbol file, takes the type
// description "<IdentNr>.txt" and the parameter set "<prefix><ParaSet>.pms"
// from the type archive (named by TestBox.ini [Files] ZipPath, opened with the
// key file's ArchivePassword; read in memory, a private temporary folder
// standing ready beside it), and builds the
// image to write from them: the constants block with its option bits, the
// variant byte, the sealed service block. The image is cleared at every Load,
// so a second load never mixes two configurations.
//
// Go checks that the device is still the loaded one (equal, non-empty idents)
// and fits the type key, then reads all it needs from the device (the ion
// calibration bytes it keeps, the test-bench block) before it writes
// anything: a failed read leaves the device untouched. It then zeroes the
// device's checksum bytes, writes the constants block, the service block,
// the variant byte and the test-bench checksum as one items job, sends the
// closing item, reads both blocks back after ReadBackDelayMs and lights the
// OK lamp when both checksums are right, else the Error lamp.
//
// Everything runs in the user-interface thread; the reads of Go pump events,
// and a window closed meanwhile ends Go without a further write.

#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "tools/setparas/setparasrules.h"

class TToolCore;

enum class TSetParasLamp { None, Ok, Error };

class TSetParasCore : public QObject {
  Q_OBJECT
 public:
  // The wait before the read-back (the device stores the blocks meanwhile); tests shorten it.
  static inline int ReadBackDelayMs = 1000;

  explicit TSetParasCore(TToolCore& tool, QObject* parent = nullptr);
  ~TSetParasCore() override;

  // Whether the window may open for this device-table entry and protocol
  // (a VTK 4 or MRQ 7 entry, not on ChipCom); else "Copy parameters is impossible!".
  static bool CanOpen(const QString& entryName, const QString& protocolName);

  // TestBox.ini in WorkDir: [DEVICE] ID and ParaNo read at opening and written at closing. A file
  // that is there but cannot be read (over the size limit) is said with its reason; the fields stay empty.
  static void ReadTestBox(QString& identNr, QString& paraSet);
  static bool WriteTestBox(const QString& identNr, const QString& paraSet);

  // The folder the archive's members belong to could not be made: Load
  // refuses with "Temporary folder cannot be created:" and why. Members are
  // read in memory, decrypted text never stored.
  bool Load(const QString& identNr, const QString& paraSet);
  // The ident or the set number was edited after a Load: Go stays off and
  // the type (with its PB and KTV boxes) is cleared until the next Load.
  void FieldsEdited();
  bool Go();
  // Closing: the jobs withdrawn, no further exchange; the temporary folder goes with the object.
  void Close();

  // What the window shows.
  const QString& TypeText() const { return m_typeText; }
  bool Pb() const { return m_pb; }
  bool Ktv() const { return m_ktv; }
  bool LoadEnabled() const { return m_loadEnabled; }
  bool GoEnabled() const { return m_goEnabled; }
  TSetParasLamp Lamp() const { return m_lamp; }
  int Progress() const { return m_progress; }
  int ProgressMax() const { return m_progressMax; }
  bool Running() const { return m_stage != TStage::Idle; }

  const QString& LoadedIdent() const { return m_loadedIdent; }
  const TSetParasBlocks& Blocks() const { return m_blocks; }
  const TEepromImage& WriteImage() const;
  const TEepromImage& ReadBack() const { return m_readBack; }
  // The private folder the members are extracted into (tests).
  QString ExtractFolder() const { return m_folder.path(); }

  // The texts (English as given, through the library's language table).
  static QString Text(const char* key, const char* english);

 signals:
  // Buttons, lamps, fields or progress changed.
  void Changed();
  // Go ended: ok with the OK lamp, else the Error lamp.
  void Finished(bool ok);

 private:
  enum class TStage { Idle, Write, Closing, ReadBack };
  std::optional<QString> readIdent();
  bool resolveBlocks();
  bool loadMember(const QString& zipPath, const QString& member, QString& text, const QString& notFound);
  bool apply(TSetParasMember which, const QString& member, const QString& text, const QString& section);
  void fail(bool tell = true);
  void onEnded(int page, TEepromJob job, bool ok);
  void onValue(int page, char cmd, int address, quint8 value);
  bool send(const QList<TComposedItem>& items, TStage stage, int delayMs);

  TToolCore& m_tool;
  int m_page = -1;
  QTemporaryDir m_folder;
  QString m_loadedIdent;
  TSetParasBlocks m_blocks;
  int m_b = -1, m_p = -1;  // the test-bench block
  TEepromImage m_readBack;
  QString m_typeText;
  bool m_pb = false, m_ktv = false;
  bool m_loadEnabled = true, m_goEnabled = false;
  TSetParasLamp m_lamp = TSetParasLamp::None;
  int m_progress = 0, m_progressMax = 0;
  TStage m_stage = TStage::Idle;
  bool m_closed = false;
};
