/*
 * Loads a device type and a parameter set from an archive into an EEPROM image, then writes that
 * image to the connected device and checks it. Load reads the device's ident, resolves the block
 * addresses from its symbols and applies the type text before the parameter set; only a complete
 * run enables Go. Go checks that the same device is still there, reads the bytes it must preserve,
 * completes the checksums and queues the writes. From then on the engine's signals drive the
 * stages Write, Closing and ReadBack, and Finished reports the outcome. Both halves share the edit
 * image, the block addresses and the ident read by Load.
 */
#include "tools/setparas/setparascore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "bus/busprot.h"
#include "core/accesskeys.h"
#include "core/busdevice.h"
#include "core/func.h"
#include "core/inifile.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/textcodec.h"
#include "core/workdir.h"
#include "tools/common/toolcore.h"
#include "tools/setparas/typearchive.h"

using namespace Qt::StringLiterals;

namespace {

// The code-memory addresses of the ten ident characters.
constexpr int IdentFirst = 239;
constexpr int IdentLast = 248;

QString TestBoxPath() { return QDir(WorkDir).filePath(u"TestBox.ini"_s); }

}  // namespace

QString TSetParasCore::Text(const char* key, const char* english) {
  return LangText(u"frmSetParas."_s + QLatin1String(key), QString::fromUtf8(english));
}

TSetParasCore::TSetParasCore(TToolCore& tool, QObject* parent) : QObject(parent), m_tool(tool) {
  TEepromPageSpec spec;
  spec.Name = u"SetParas"_s;
  // The page does no verify of its own; after the closing item, onEnded queues a read-back of the
  // blocks and judges that instead.
  spec.Verify = false;
  // Just a starting value: send sets the delay anew for each batch.
  spec.DelayMs = 0;
  m_page = m_tool.Engine.AddPage(spec);
  // A failed queued step says what every failure of this window says.
  m_tool.Engine.SetFailureText(Text("Error", "Error occurred!"));
  m_tool.Images.EditImage = TEepromImage();
  connect(&m_tool.Engine, &TEepromJobEngine::JobEnded, this, &TSetParasCore::onEnded);
  connect(&m_tool.Engine, &TEepromJobEngine::ValueAnswered, this, &TSetParasCore::onValue);
}

TSetParasCore::~TSetParasCore() { Close(); }

// The entry needs to contain one of the two names anywhere, in this spelling; the protocol name is
// compared without regard to case.
bool TSetParasCore::CanOpen(const QString& entryName, const QString& protocolName) {
  if (!entryName.contains(u"VTK 4"_s) && !entryName.contains(u"MRQ 7"_s)) return false;
  return protocolName.toUpper() != u"CCOM"_s;
}

void TSetParasCore::ReadTestBox(QString& identNr, QString& paraSet) {
  const TIniFile ini(TestBoxPath());
  // A file that is there but could not be read (too large, no permission) is said, not taken as empty.
  if (ini.ReadFailed()) ShowWarning(ini.ErrorString());
  identNr = ini.ReadString(u"DEVICE"_s, u"ID"_s);
  paraSet = ini.ReadString(u"DEVICE"_s, u"ParaNo"_s);
}

bool TSetParasCore::WriteTestBox(const QString& identNr, const QString& paraSet) {
  TIniFile ini(TestBoxPath());
  ini.WriteString(u"DEVICE"_s, u"ID"_s, identNr);
  ini.WriteString(u"DEVICE"_s, u"ParaNo"_s, paraSet);
  return ini.Save();
}

const TEepromImage& TSetParasCore::WriteImage() const { return m_tool.Images.EditImage; }

void TSetParasCore::Close() {
  if (m_closed) return;
  m_closed = true;
  // The stage goes to Idle before the abort, so a signal the engine sends while aborting is
  // ignored by onValue and onEnded. m_closed is never reset, which makes later calls of Load and
  // Go return at once.
  m_stage = TStage::Idle;
  m_tool.Engine.Abort(m_page);
}

std::optional<QString> TSetParasCore::readIdent() {
  // The ident is all or nothing: one unanswered byte or a close in between gives nullopt, never a
  // shortened text that could match by chance.
  QList<std::optional<int>> answers;
  for (int addr = IdentFirst; addr <= IdentLast; ++addr) {
    if (m_closed) return std::nullopt;
    const std::optional<quint8> v = m_tool.Reader.Read(xcReadCode, quint16(addr));
    if (!v) return std::nullopt;
    answers << int(*v);
  }
  return SetParasIdentText(answers);
}

bool TSetParasCore::resolveBlocks() {
  const TEepromSymbols& s = m_tool.Symbols;
  // A missing symbol becomes -1, which the final test can tell from the valid address 0.
  auto ee = [&s](const char* name) { return s.EepromAddress(QString::fromLatin1(name)).value_or(-1); };
  auto ram = [&s](const char* name) { return s.RamAddress(QString::fromLatin1(name)).value_or(-1); };
  TSetParasBlocks b;
  b.A = ee("EEA_CONST_ANF");
  b.Ac = ee("EEA_CONST_CRC");
  b.V = ee("EEAEPVANF");
  b.Vc = ee("EEAEPVCRC");
  const int variant = ee("EEA_VARIANTE");
  // The variant byte lies one behind its symbol. The -1 is kept apart, since -1 + 1 would pass for
  // address 0.
  b.T = variant < 0 ? -1 : variant + 1;
  b.Mb0003 = ram("MB_0003");
  b.EpvAnf2 = ram("iraEPVAnf2");
  m_b = ee("EEA_BAUSTAND");
  m_p = ee("EEA_PRUEF_CRC");
  // Stored even when the test below fails; Load then stops with Go still disabled, so the
  // incomplete addresses are not used for writing.
  m_blocks = b;
  // Both blocks and the test-bench block must be there and hold their checksum
  // byte behind their first one, the variant byte inside the test-bench block.
  return b.A >= 0 && b.Ac > b.A && b.V >= 0 && b.Vc > b.V + 1 && b.Mb0003 >= 0 && b.EpvAnf2 >= 0 && m_b >= 0 &&
         m_p > m_b && b.T >= m_b && b.T < m_p && m_p < TEepromImage::Size && b.Ac < TEepromImage::Size &&
         b.Vc < TEepromImage::Size;
}

bool TSetParasCore::loadMember(const QString& zipPath, const QString& member, QString& text,
                               const QString& notFound) {
  // The decrypted member is read in memory only: nothing of the archive is left on disk.
  QByteArray bytes;
  const TTypeArchive archive(zipPath);
  const auto result = archive.ReadMember(
      member, TAccessKeys::Instance().Value(QString::fromLatin1(TAccessKeys::ArchivePasswordName)), bytes,
      [this](int percent) {
        // The archive reports percent while later stages count items, so the maximum is set along
        // with each value.
        m_progressMax = 100;
        m_progress = percent;
        emit Changed();
      });
  // Reset whatever the result, so a failed read does not leave a half-filled bar behind.
  m_progress = 0;
  switch (result) {
    case TTypeArchive::TResult::Ok:
      break;
    case TTypeArchive::TResult::NoMember:
      // Names the number the user typed, as passed in notFound, rather than the member's file
      // name.
      ShowMessage(notFound + Text("NotFound", " not found"));
      return false;
    case TTypeArchive::TResult::NoArchive:
    case TTypeArchive::TResult::Unreadable:
    case TTypeArchive::TResult::WriteFailed:
      ShowMessage(Text("ArchiveUnreadable", "Type archive cannot be read"));
      return false;
  }
  text = DecodeFileText(bytes);
  return true;
}

bool TSetParasCore::apply(TSetParasMember which, const QString& member, const QString& text, const QString& section) {
  const TEepromSymbols& s = m_tool.Symbols;
  TSetParasSymbols symbols;
  symbols.Ram = [&s](const QString& name) { return s.RamAddress(name); };
  // A negative index becomes nullopt, so an unknown bit name stays distinct from a bit whose value
  // is 0.
  symbols.Bit = [&s](const QString& name) -> std::optional<int> {
    const auto& list = s.Device()->BitList;
    const int i = list.IndexOf(name);
    return i < 0 ? std::nullopt : std::optional<int>(list.At(i).Value);
  };
  // The lines are applied straight to the edit image. A refused line can therefore leave earlier
  // ones in it; that does no harm, because Load then returns without enabling Go and the next Load
  // starts with a blank image.
  const std::optional<int> refused =
      ApplySetParasLines(which, SetParasSectionLines(text, section), symbols, m_blocks, m_tool.Images.EditImage);
  if (!refused) return true;
  ShowMessage(Text("BadLine", "Invalid value in") + u" %1:%2"_s.arg(member).arg(*refused));
  return false;
}

bool TSetParasCore::Load(const QString& identNr, const QString& paraSet) {
  if (Running() || m_closed) return false;
  // Everything shown from an earlier load is cleared before the first check that can fail, so no
  // early return leaves Go enabled for old data.
  m_lamp = TSetParasLamp::None;
  m_typeText.clear();
  m_pb = m_ktv = false;
  m_goEnabled = false;
  m_progress = 0;
  emit Changed();
  // The two fields become member names: nothing but plain characters.
  for (const QString& field : {identNr, paraSet})
    if (!IsSetParasFieldValid(field)) {
      ShowWarning(field + LangText(u"IDS_7"_s, u" Value out of limits!"_s));
      return false;
    }
  if (TToolCore::RefuseOffline()) return false;
  // The window's own folder for the archive's members: without it nothing is
  // unpacked anywhere else (the working folder least of all).
  if (!m_folder.isValid()) {
    ShowMessage(Text("NoFolder", "Temporary folder cannot be created:") + u' ' + m_folder.errorString());
    return false;
  }
  // A second load starts from nothing: no byte or option bit of the first stays.
  m_tool.Images.EditImage = TEepromImage();
  const std::optional<QString> ident = readIdent();
  if (!ident) {
    if (!m_closed) ShowMessage(Text("Error", "Error occurred!"));
    return false;
  }
  // Kept for Go, which compares it with a fresh read to notice a device exchanged in the meantime.
  m_loadedIdent = *ident;
  m_tool.Symbols.Load(u"VTK"_s, m_loadedIdent);
  if (!m_tool.Symbols.Loaded() || !resolveBlocks()) {
    ShowMessage(Text("NoSyc", "Device not valid! Syc-file is missing"));
    return false;
  }
  m_tool.Adopt(m_tool.Symbols.Device());
  const TIniFile testBox(TestBoxPath());
  if (testBox.ReadFailed()) {
    ShowWarning(testBox.ErrorString());
    return false;
  }
  const QString zipPath = testBox.ReadString(u"Files"_s, u"ZipPath"_s);
  if (zipPath.isEmpty()) {
    ShowMessage(Text("NoZip", "No ZipFile found"));
    return false;
  }
  if (!QFileInfo(zipPath).isFile()) {
    ShowMessage(Text("ZipMissing", "ZipFile not exists"));
    return false;
  }
  const QString typeMember = identNr + u".txt"_s;
  QString typeText;
  if (!loadMember(zipPath, typeMember, typeText, identNr)) return false;
  {
    const TIniFile ini = TIniFile::FromText(typeText);
    // The type text decides the member prefix below, and together with the two flags it is tested
    // against the ident in Go.
    m_typeText = ini.ReadString(u"Typenschlüssel"_s, u"SDCOM_TSCHL1"_s);
    m_pb = ini.ReadBool(u"HARDWARE"_s, u"BUS"_s);
    m_ktv = ini.ReadBool(u"HARDWARE"_s, u"KTV"_s);
  }
  emit Changed();
  // The type description goes in before the parameter set, so where both set the same byte the
  // parameter set wins.
  if (!apply(TSetParasMember::TypeDescription, typeMember, typeText, u"EPX"_s)) return false;

  const QString prefix = SetParasMemberPrefix(m_typeText);
  if (prefix.isEmpty()) {
    ShowMessage(paraSet + Text("NotFound", " not found"));
    return false;
  }
  // One name serves twice: with the prefix "AB" and the set "12" the member is "AB12.pms" and the
  // section read from it "AB12".
  const QString setName = prefix + paraSet;
  QString setText;
  if (!loadMember(zipPath, setName + u".pms"_s, setText, paraSet)) return false;
  if (!apply(TSetParasMember::ParameterSet, setName + u".pms"_s, setText, setName)) return false;

  TEepromImage& image = m_tool.Images.EditImage;
  // This sum can be formed now. Those of the other two blocks wait for Go, which first reads bytes
  // from the device into the image.
  image.Set(m_blocks.Vc, quint8(BlockChecksum(image.Data(), TEepromImage::Size, m_blocks.V, m_blocks.Vc, false)));
  m_goEnabled = true;
  emit Changed();
  return true;
}

void TSetParasCore::FieldsEdited() {
  // Nothing loaded means nothing to withdraw, so further keystrokes cause no signal. The type text
  // is tested as well because a load that stopped halfway has set it without enabling Go.
  if (m_closed || Running() || (!m_goEnabled && m_typeText.isEmpty())) return;
  // What was loaded no longer answers to the numbers on screen: no Go until they are loaded.
  m_goEnabled = false;
  m_typeText.clear();
  m_pb = m_ktv = false;
  emit Changed();
}

// Go is enabled again so the user can retry without a new load. tell is false where the engine has
// already shown the failure, which avoids a second message.
void TSetParasCore::fail(bool tell) {
  m_stage = TStage::Idle;
  m_loadEnabled = true;
  m_goEnabled = true;
  m_lamp = TSetParasLamp::Error;
  emit Changed();
  if (tell && !m_closed) ShowMessage(Text("Error", "Error occurred!"));
  emit Finished(false);
}

// True means the writes are queued, not that they succeeded; the result follows through Finished
// and the lamp.
bool TSetParasCore::Go() {
  if (Running() || m_closed || !m_goEnabled) return false;
  m_lamp = TSetParasLamp::None;
  m_progress = 0;
  emit Changed();
  if (TToolCore::RefuseOffline()) return false;
  m_loadEnabled = m_goEnabled = false;
  emit Changed();
  // For refusals before anything was written: the buttons come back, but the lamp stays dark and
  // Finished is not sent, unlike in fail.
  auto giveBack = [this] {
    m_loadEnabled = m_goEnabled = true;
    emit Changed();
  };
  // An unanswered ident byte is a failure, not a shorter ident that might pass.
  const std::optional<QString> ident = readIdent();
  if (m_closed) return false;
  if (!ident) {
    fail();
    return false;
  }
  if (ident->isEmpty() || *ident != m_loadedIdent) {
    giveBack();
    ShowMessage(Text("OtherDevice", "Current device <> selected device!"));
    return false;
  }
  if (!SetParasTypeFits(m_loadedIdent, m_typeText, m_pb, m_ktv)) {
    giveBack();
    ShowMessage(Text("OtherType", "Current device <> 8xx-number!"));
    return false;
  }
  TEepromImage& image = m_tool.Images.EditImage;
  // Every read before the first write: a failed read leaves the device as it was.
  QList<int> reads;
  // The symbols are RAM addresses and are moved to the EEPROM block by their distance from
  // MB_0003: with MB_0003 at 500 and the block at 10, RAM 520 is read from EEPROM 30. A symbol the
  // device lacks is skipped.
  for (const char* name : {"epIonNull", "epIonTst0"}) {
    const std::optional<int> ram = m_tool.Symbols.RamAddress(QString::fromLatin1(name));
    if (ram) reads << *ram - m_blocks.Mb0003 + m_blocks.A;
  }
  // The test-bench block is taken over from the device except for the variant byte, which keeps
  // its value from Load.
  for (int addr = m_b; addr <= m_p; ++addr)
    if (addr != m_blocks.T) reads << addr;
  for (int addr : std::as_const(reads)) {
    // An address outside the image is not read at all and counts as a failed read, before anything
    // has been written.
    const std::optional<quint8> v = image.Contains(addr) ? m_tool.Reader.Read(xcReadEeprom, quint16(addr)) : std::nullopt;
    if (m_closed) return false;
    if (!v) {
      fail();
      return false;
    }
    image.Set(addr, *v);
  }
  // Both sums have to follow the reads, which change bytes they cover. The second one replaces the
  // old checksum just read from m_p.
  image.Set(m_blocks.Ac, quint8(BlockChecksum(image.Data(), TEepromImage::Size, m_blocks.A, m_blocks.Ac, false)));
  image.Set(m_p, quint8(BlockChecksum(image.Data(), TEepromImage::Size, m_b, m_p, false)));
  // The device's checksum bytes zeroed first: a write cut short leaves blocks the device refuses.
  for (const char* name : {"EEA_CONST_CRC", "EEAEPVCRC", "EEA_CONST_CRC2", "EEAEPVCRC2"}) {
    const std::optional<int> addr = m_tool.Symbols.EepromAddress(QString::fromLatin1(name));
    // A device without one of these symbols has nothing to zero there and goes on with the next
    // name.
    if (!addr) continue;
    const std::optional<quint8> echo = m_tool.Reader.Exchange(xcWriteEeprom, quint16(*addr), 0);
    if (m_closed) return false;
    if (!echo) {
      fail();
      return false;
    }
  }
  const QList<TComposedItem> items = SetParasWriteItems(m_blocks, m_p, image);
  if (!send(items, TStage::Write, 0)) {
    fail();
    return false;
  }
  return true;
}

bool TSetParasCore::send(const QList<TComposedItem>& items, TStage stage, int delayMs) {
  if (m_closed) return false;
  if (TEepromPageSpec* spec = m_tool.Engine.Spec(m_page)) spec->DelayMs = delayMs;
  // The stage is set before the items are queued, because onValue and onEnded ignore signals while
  // it is Idle. If the engine refuses the batch, it is set back and the caller reports the
  // failure.
  m_stage = stage;
  m_progress = 0;
  m_progressMax = int(items.size());
  emit Changed();
  if (m_tool.Engine.Items(m_page, items)) return true;
  m_stage = TStage::Idle;
  return false;
}

void TSetParasCore::onValue(int page, char cmd, int address, quint8 value) {
  if (page != m_page || m_stage == TStage::Idle) return;
  // Replies to reads are collected by address for the comparison at the end; replies to writes
  // merely move the bar.
  if (cmd == xcReadEeprom) m_readBack.Set(address, value);
  if (cmd == xcReadEeprom || cmd == xcWriteEeprom) {
    ++m_progress;
    emit Changed();
  }
}

void TSetParasCore::onEnded(int page, TEepromJob job, bool ok) {
  // The engine's signals also cover other pages and jobs, and one may arrive after a failure or a
  // close; none of these may advance the stage.
  if (page != m_page || job != TEepromJob::Items || m_stage == TStage::Idle || m_closed) return;
  if (!ok) {
    fail(false);  // the engine has shown the failure
    return;
  }
  switch (m_stage) {
    case TStage::Write:
      // The closing item makes the device take the new blocks over.
      if (!send({TComposedItem{xcWriteRam, 0, 0}}, TStage::Closing, 0)) fail();
      return;
    case TStage::Closing: {
      // Starts blank, so no byte from an earlier run can stand in for one not read this time.
      m_readBack = TEepromImage();
      QList<TComposedItem> items;
      // One run from the start of the first block to the checksum of the second, both included: 16
      // to 300 makes 285 reads.
      for (int addr = m_blocks.A; addr <= m_blocks.Vc; ++addr) items << TComposedItem{xcReadEeprom, quint16(addr), 0};
      if (!send(items, TStage::ReadBack, ReadBackDelayMs)) fail();
      return;
    }
    case TStage::ReadBack: {
      // The state is settled before the signals go out, so a receiver of Changed or Finished
      // already sees the idle stage and the enabled buttons.
      m_stage = TStage::Idle;
      m_loadEnabled = m_goEnabled = true;
      const bool right = SetParasReadBackRight(m_blocks, m_readBack);
      // A mismatch lights the error lamp and reports false without a message box, as the transfer
      // itself went through.
      m_lamp = right ? TSetParasLamp::Ok : TSetParasLamp::Error;
      emit Changed();
      emit Finished(right);
      return;
    }
    case TStage::Idle:
      return;
  }
}
