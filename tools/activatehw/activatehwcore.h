#pragma once
// The hardware-option activation without widgets: it reads the fail-safe
// constants block (EEA_CONST_ANF..EEA_CONST_CRC) of a VTK 4xx, MRQ 7xx or
// VTK 370 and rewrites it with the P33 mode, the two option bits of its first
// byte or the VTK 370's hardware-option byte, sealed.
//
// Every read begins with the ten identity items; the first character that
// does not fit the ident the scan read stops it with both idents shown. A
// write goes through the job engine's identity guard: the identity items in a
// buffer of their own, compared before any 'W' is queued. Writing is allowed
// only after a read of this block in this window whose checksum is right,
// and a write changes only what the user chose: the P33 mode goes back as
// read unless another item is chosen, and with no item shown (a byte above
// the items) it is written as 0; an option byte whose symbol is missing or
// lies outside the block disables its group with the symbol named.
//
// Everything runs in the user-interface thread.

#include <QObject>
#include <QString>
#include <optional>

#include "devices/eeprom/core/eepromjobs.h"
#include "tools/activatehw/activatehwdata.h"

class TToolCore;

// What the window shows.
struct TActivateHwView {
  std::optional<int> P33;  // the item shown; none when the byte is above 4 or nothing read
  bool L1Shown = false, L1 = false;
  bool L460Shown = false, L460 = false;
  quint8 HwMask = 0;
};

class TActivateHwCore : public QObject {
  Q_OBJECT
 public:
  // caption: the current entry's name; ident and addresses: of that entry; lastIdent: the scan's.
  TActivateHwCore(TToolCore& tool, const QString& caption, const QString& ident, int masterAdr, int slaveAdr,
                  const QString& lastIdent, QObject* parent = nullptr);
  ~TActivateHwCore() override;

  // False when the window must close (its message shown).
  bool Usable() const { return m_usable; }
  THwFamily Family() const { return m_family; }
  const THwAddresses& Addresses() const { return m_at; }
  // The option group usable (its symbols there); else why not.
  bool GroupUsable() const { return m_at.Option >= 0; }
  const TActivateHwView& View() const { return m_view; }
  bool ReadEnabled() const { return m_readEnabled; }
  bool WriteEnabled() const { return m_writeAllowed && GroupUsable() && !Running(); }
  bool Running() const { return m_stage != TStage::Idle; }
  // The identity text the last read collected.
  const QString& IdentText() const { return m_identText; }

  bool Read();
  // VTK 4xx/MRQ 7xx: the P33 item chosen (none: 0), the boxes where shown.
  // An item the family does not offer is taken only when the device held it.
  // A write that does not start says why.
  bool WriteVtk4(std::optional<int> p33, bool l1, bool l460, bool restart);
  // VTK 370: the hardware-option mask.
  bool WriteVtk370(quint8 mask, bool restart);
  void Close();

 signals:
  void Changed();
  void Finished(bool ok);

 private:
  enum class TStage { Idle, Read, Write };
  bool write(bool restart, std::function<bool()> prepare);
  void onValue(int page, char cmd, int address, quint8 value);
  void onEnded(int page, TEepromJob job, bool ok);

  TToolCore& m_tool;
  QString m_caption, m_lastIdent;
  THwFamily m_family = THwFamily::None;
  THwAddresses m_at;
  std::optional<int> m_bit460L;
  int m_page = -1;
  bool m_usable = false;
  bool m_writeAllowed = false;
  bool m_readEnabled = true;
  bool m_stopped = false;  // the running read met another ident
  QString m_identText;
  TActivateHwView m_view;
  TStage m_stage = TStage::Idle;
  bool m_closed = false;
};
