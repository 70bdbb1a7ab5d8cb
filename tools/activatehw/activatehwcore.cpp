/*
 * Reads a block of the device's EEPROM through the job engine, turns it into the option view and
 * writes it back with changed options and a new checksum. The constructor settles the family, the
 * symbols and the addresses. A read sends identity and block items, onValue() takes the answers,
 * and onEnded() compares the checksum, which decides whether a write may start. A write hands the
 * engine a function that prepares the edit image. m_stage ties the engine's signals to the running
 * transfer, and m_closed silences them after Close().
 */
#include "tools/activatehw/activatehwcore.h"

#include "core/busdevice.h"
#include "core/func.h"
#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/xchgbyte.h"
#include "tools/common/toolcore.h"

using namespace Qt::StringLiterals;


TActivateHwCore::TActivateHwCore(TToolCore& tool, const QString& caption, const QString& ident, int masterAdr,
                                 int slaveAdr, const QString& lastIdent, QObject* parent)
    : QObject(parent), m_tool(tool), m_caption(caption), m_lastIdent(lastIdent) {
  TEepromPageSpec spec;
  spec.Name = u"ActivateHW"_s;
  spec.Verify = false;
  spec.DelayMs = 0;
  m_page = m_tool.Engine.AddPage(spec);
  m_tool.Engine.SetExpectedIdent(lastIdent);
  m_tool.Engine.SetFailureText(ActivateHwText("Error", "Error occurred. Please read again!"));
  connect(&m_tool.Engine, &TEepromJobEngine::ValueAnswered, this, &TActivateHwCore::onValue);
  connect(&m_tool.Engine, &TEepromJobEngine::JobEnded, this, &TActivateHwCore::onEnded);

  // Both early returns below leave m_usable false, which makes the window close itself.
  m_family = HwFamilyOf(caption);
  if (m_family == THwFamily::None) {
    ShowMessage(ActivateHwText("Impossible", "Activating of hardware impossible!"));
    return;
  }
  m_tool.Symbols.Load(u"VTK"_s, ident);
  if (!m_tool.Symbols.Loaded()) {
    ShowMessage(ActivateHwText("NoDevice", "No device found!") + u"\r\n"_s + ActivateHwText("CloseWindow", "Close window."));
    return;
  }
  std::shared_ptr<TBusDevice> device = m_tool.Symbols.Device();
  // The current entry's addresses, each cut to one byte, go into the device before the tool adopts
  // it.
  device->BusAddr->Bytes[1] = quint8(masterAdr & 0xFF);
  device->BusAddr->Bytes[2] = quint8(slaveAdr & 0xFF);
  m_tool.Adopt(device);
  m_usable = true;

  const TEepromSymbols& s = m_tool.Symbols;
  const QString option = m_family == THwFamily::Vtk370 ? u"VAR_VTK"_s : u"epSk2Mode"_s;
  m_at = HwOptionAddress(s.EepromAddress(u"EEA_CONST_ANF"_s), s.EepromAddress(u"EEA_CONST_CRC"_s),
                         s.RamAddress(u"MB_0003"_s), s.RamAddress(option), option);
  // Without a valid start and end no span is set; Read() makes the same test and refuses.
  if (m_at.A >= 0 && m_at.Ac > m_at.A) m_tool.Engine.SetSpan(m_page, m_at.A, m_at.Ac, {});
  const int bit = device->BitList.IndexOf(u"Opt460L"_s);
  // Only the position within a byte counts: a symbol value of 11 gives bit 3.
  if (bit >= 0) m_bit460L = device->BitList.At(bit).Value % 8;
  if (m_family == THwFamily::Vtk4) {
    // Judged by the scan's ident for now; onEnded() decides again with the ident the device itself
    // sent.
    m_view.L1Shown = L1BoxShown(ActivateHwL1Rules(), caption, lastIdent);
    // Without its bit symbol the box would write a guessed bit: it stays hidden.
    m_view.L460Shown = caption.contains(u"460"_s) && m_bit460L.has_value();
  }
  if (!GroupUsable())
    ShowMessage(ActivateHwText("MissingSymbol", "Option byte not in the device description:") + u' ' + m_at.Missing);
}

TActivateHwCore::~TActivateHwCore() { Close(); }

void TActivateHwCore::Close() {
  if (m_closed) return;
  // Set before the abort, so signals the engine sends while stopping are ignored.
  m_closed = true;
  m_tool.Engine.Abort(m_page);
}

bool TActivateHwCore::Read() {
  if (!m_usable || m_closed || Running() || m_at.A < 0 || m_at.Ac <= m_at.A) return false;
  if (TToolCore::RefuseOffline()) return false;
  // The old view goes first, so a read that fails leaves empty values and not those of an earlier
  // one.
  m_view.P33.reset();
  m_view.L1 = m_view.L460 = false;
  m_view.HwMask = 0;
  m_identText.clear();
  m_stopped = false;
  QList<TComposedItem> items;
  // The identity is queued ahead of the block, so onValue() can stop at a different device before
  // its option bytes are taken.
  for (int a = IdentityFirstAddress; a < IdentityFirstAddress + IdentityLength; ++a)
    items << TComposedItem{xcReadCode, quint16(a), 0, false};
  for (int a = m_at.A; a <= m_at.Ac; ++a) {
    // Clears the block in both images, so a byte that gets no answer cannot pass for one from an
    // earlier read.
    m_tool.Images.DeviceImage.Set(a, 0);
    m_tool.Images.EditImage.Set(a, 0);
    items << TComposedItem{xcReadEeprom, quint16(a), 0};
  }
  // Set before the items are queued, because onValue() drops answers in any other stage; taken
  // back if the engine refuses.
  m_stage = TStage::Read;
  if (!m_tool.Engine.Items(m_page, items)) {
    m_stage = TStage::Idle;
    return false;
  }
  m_writeAllowed = false;
  emit Changed();
  return true;
}

// The common part of both writes. A refused start puts the stage and the read permission back, so
// the user can try again.
bool TActivateHwCore::write(bool restart, std::function<bool()> prepare) {
  if (!m_usable || m_closed || Running() || !WriteEnabled()) return false;
  if (TToolCore::RefuseOffline()) return false;
  TComposerPolicy policy;
  policy.Identity = TIdentityItems::Full;
  policy.Tail = restart ? TWriteTail::Closing : TWriteTail::None;
  m_stage = TStage::Write;
  m_readEnabled = false;
  const TWriteStart started = m_tool.Engine.Write(m_page, true, policy, std::move(prepare));
  if (started != TWriteStart::Started) {
    m_stage = TStage::Idle;
    m_readEnabled = true;
    emit Changed();
    // Nothing went out: the user is told, never left with a button that did nothing.
    if (started == TWriteStart::Offline)
      ShowMessage(LangText(QString::fromLatin1(OfflineTextKey), QString::fromUtf8(ToolOfflineText)));
    else
      ShowMessage(ActivateHwText("Error", "Error occurred. Please read again!"));
    return false;
  }
  // Writing waits for the next good read.
  m_writeAllowed = false;
  emit Changed();
  return true;
}

// Refuses a disabled item unless the last read showed it: on a VTK 4xx that holds 4, item 4 may go
// back but item 1 is refused.
bool TActivateHwCore::WriteVtk4(std::optional<int> p33, bool l1, bool l460, bool restart) {
  if (m_family == THwFamily::Vtk370) return false;
  // The items a VTK 4xx cannot take are not offered, but a device that holds
  // one is written with it as read.
  if (p33 && !P33ItemEnabled(m_family, *p33) && p33 != m_view.P33) {
    ShowMessage(ActivateHwText("P33NotAllowed", "Dieser P33-Modus ist an diesem Gerät nicht wählbar."));
    return false;
  }
  TVtk4Options o;
  o.P33 = p33.value_or(0);
  // A hidden box leaves its option unset, so ApplyVtk4Options() keeps that bit as the device had
  // it instead of clearing it.
  if (m_view.L1Shown) o.L1 = l1;
  if (m_view.L460Shown && m_bit460L) {
    o.Bit460L = m_bit460L;
    o.L460 = l460;
  }
  // The options are captured by value, so the function does not depend on this call's locals. It
  // starts from the bytes as read, which drops whatever an earlier attempt left in the edit image.
  return write(restart, [this, o] {
    TEepromImagePair& images = m_tool.Images;
    for (int a = m_at.A; a <= m_at.Ac; ++a) images.EditImage.Set(a, images.DeviceImage.At(a).value_or(0));
    return ApplyVtk4Options(images.EditImage, m_at, o);
  });
}

// The mask replaces the whole option byte; apart from the checksum, the rest of the block goes
// back as read.
bool TActivateHwCore::WriteVtk370(quint8 mask, bool restart) {
  if (m_family != THwFamily::Vtk370) return false;
  return write(restart, [this, mask] {
    TEepromImagePair& images = m_tool.Images;
    for (int a = m_at.A; a <= m_at.Ac; ++a) images.EditImage.Set(a, images.DeviceImage.At(a).value_or(0));
    return ApplyVtk370Options(images.EditImage, m_at, mask);
  });
}

void TActivateHwCore::onValue(int page, char cmd, int address, quint8 value) {
  if (page != m_page || m_closed || m_stage != TStage::Read || m_stopped) return;
  if (cmd == xcReadCode) {
    // The text so far is looked up in the scan's ident after each character: with "AB12" expected,
    // A and AB pass, and a following X gives ABX and stops the read.
    m_identText += QChar(value);
    if (m_lastIdent.contains(m_identText)) return;
    // Another device answers: nothing more of this transfer.
    m_stopped = true;
    const QString shown = m_identText;
    m_identText.clear();
    m_tool.Engine.Abort(m_page);
    ShowMessage(shown + u"<>"_s + m_lastIdent + u"\r\n"_s +
                LangText(u"strcDifferentDevice"_s, u"Different device! Scan,please"_s));
    return;
  }
  if (cmd == xcReadEeprom) m_tool.Images.ApplyAnswer(cmd, address, value);
}

void TActivateHwCore::onEnded(int page, TEepromJob job, bool ok) {
  if (page != m_page || m_closed || m_stage == TStage::Idle) return;
  const TStage stage = m_stage;
  // Back to idle before the signals go out, as Running() would otherwise keep the window's buttons
  // disabled.
  m_stage = TStage::Idle;
  m_readEnabled = true;
  if (stage == TStage::Read && ok && !m_stopped && job == TEepromJob::Items) {
    const TEepromImage& image = m_tool.Images.DeviceImage;
    // Shows "CRC-Error!" on a mismatch; writing stays off then.
    const int sum = BlockChecksum(image.Data(), TEepromImage::Size, m_at.A, m_at.Ac, true);
    // A checksum byte without a value counts as -1, so it is not mistaken for a stored 0.
    m_writeAllowed = sum == image.At(m_at.Ac).value_or(-1);
    const quint8 first = image.At(m_at.A).value_or(0);
    if (m_family != THwFamily::Vtk370) {
      m_view.L1Shown = L1BoxShown(ActivateHwL1Rules(), m_caption, m_identText);
      // A hidden box shows nothing, ticked or not.
      m_view.L1 = m_view.L1Shown && (first & 0x80);
      // With bit 3 and a first byte of 0x88 the shift gives 0x11, whose lowest bit ticks the box;
      // the 0x80 in the same byte ticks L1.
      m_view.L460 = m_view.L460Shown && m_bit460L && (first >> *m_bit460L) & 1;
      if (GroupUsable()) {
        const int mode = image.At(m_at.Option).value_or(0);
        if (mode < P33Items) m_view.P33 = mode;
      }
    } else if (GroupUsable()) {
      m_view.HwMask = image.At(m_at.Option).value_or(0);
    }
  }
  // Changed comes first, so the window has set the boxes' visibility before its Finished slot
  // fills in the values.
  emit Changed();
  emit Finished(ok && !m_stopped);
}
