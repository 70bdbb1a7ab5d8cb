#pragma once
// The small pages of the VTK 570 and HLD 500 windows that belong to the
// device's production and its plug-in modules: the test-bench data, the KLS
// and power-module ids, the customer's device name and the network settings
// of a bus module. One class serves both models; it works on the window's
// core (jobs, buffers, read gate) and write sequence, and reaches the
// controls only through IModulePageView.
//
//  - Test bench, KLS ids, power-module ids: a read blanks the page's rows,
//    disables its write button and reads the list behind the read gate; a
//    write checks the limits, asks when nothing changed and runs the
//    protected write, whose block confirmation (blocks 5, 7, 9) is the write
//    sequence's.
//  - Device name: read without the gate and unpacked two characters per
//    number; written at level 10 without a block. One character set serves
//    the check and the packer, so what is written is what was typed.
//  - Network: info number 3958 on the access buffer fills the address-switch
//    edit, data block 1 (read by the ChipCom kit's block transfer on the
//    network-block buffer) the name up to its first zero byte and, whole, the
//    name's hint; the name check runs once both are in.
//
// Everything runs in the user-interface thread.

#include <QList>
#include <QObject>
#include <QString>

#include "bus/ccomblocks.h"
#include "devices/infonumber/core/infodata.h"
#include "devices/infonumber/core/infowindowcore.h"

class TWriteSequence;

// What the module pages need of their window's controls.
class IModulePageView {
 public:
  virtual ~IModulePageView() = default;
  // Every row edit of an edit group shows text.
  virtual void SetRowsText(const QString& group, const QString& text) = 0;
  virtual QString Text(const QString& control) const = 0;
  virtual void SetText(const QString& control, const QString& text) = 0;
  // The control's hint (tool tip), shown as plain text.
  virtual void SetHint(const QString& control, const QString& text) = 0;
  // The selected item of a combo box; -1 without a selection or combo.
  virtual int ComboIndex(const QString& combo) const = 0;
};

// ---- the device name -------------------------------------------------------------------------------

inline constexpr int DeviceNameNumbers = 10;         // 3886 .. 3895
inline constexpr quint16 DeviceNameFirstNumber = 3886;
inline constexpr int DeviceNameMaxLength = 20;

// The characters a device name may hold: blank, "-", ".", "/", digits, A-Z, a-z, "_".
bool DeviceNameCharAllowed(QChar c);
// The ten values of a name (two characters each, the first in the high byte,
// missing ones as blanks). False with the first character not allowed in *bad.
bool PackDeviceName(const QString& name, QList<quint16>* values, QChar* bad = nullptr);
// The name of the read values: per value the high byte's character (a blank
// below 256) and the low byte's (a blank for 0).
QString UnpackDeviceName(const QList<quint16>& values);

// ---- the network page ------------------------------------------------------------------------------

inline constexpr quint16 SwitchAddressNumber = 3958;

// 4 upper-case hexadecimal digits with one leading "0" removed: 0x0012 -> "012".
QString SwitchAddressText(quint16 value);

// The result of the network-name check: empty when it passes, else the message.
// p80 is the selected item of P80 (-1: none); switchText the address-switch
// edit; switchKnown false while 3958 is unanswered or failed, which gives
// unknownText with P80 at item 1 rather than a check against nothing.
QString NetworkNameCheck(const QString& name, int p80, const QString& switchText, bool switchKnown,
                         const QString& unknownText);

class ModuleJobs : public QObject {
  Q_OBJECT
 public:
  // Delays (ms); tests may shorten them.
  static inline int ReadDelayMs = 100;     // the gated read's identity chain, the name read
  static inline int SwitchReadDelayMs = 100;
  static inline int ProcessDelayMs = 50;   // HLD 500: the process image ahead of a write
  static inline int NetworkBlockDelayMs = 250;  // the network block's information
  static inline int NetworkPieceDelayMs = 10;   // each piece of the network block
  // The network name's data block.
  static constexpr quint16 NetworkNameBlock = 1;

  ModuleJobs(TInfoModel model, TInfoWindowCore* core, TWriteSequence* writes, IModulePageView* view,
             QObject* parent = nullptr);
  ~ModuleJobs() override;

  // The jobs whose buttons this class serves (the test bench, both id pages, the device name).
  static bool Handles(int job);
  // The page's edit group and buttons.
  static QString GroupOf(int job);
  static QString ReadButtonOf(int job);
  static QString WriteButtonOf(int job);

  // The read of a page; false when its job runs or nothing could be sent.
  bool Read(int job);
  // The write of a page; false when nothing was started (busy, refused
  // symbol, limits, no change and No).
  bool Write(int job);

  // The network page: empties both edits, reads 3958 on the access buffer
  // and the network name; the name check runs once both are in. False when
  // it runs already or nothing could be sent.
  bool ReadNetwork();
  bool NetworkRunning() const { return m_network; }
  bool SwitchKnown() const { return m_switchKnown; }
  int BusyCount() const { return m_cursor.Count(); }
  // The window's network-name check: the message (shown) or empty.
  QString CheckNetworkName();

 private:
  void nameReadComplete();
  bool readSwitchAddress();
  void switchDone(const TXChgBytes_CCom* buffer);
  void networkEnded();
  bool startNetworkBlock();
  void networkBlockReply(const QByteArray& reply);
  void networkBlockFailed(const QString& text);
  bool sendNetworkStep(const TCComBlockStep& step);

  TInfoModel m_model;
  TInfoWindowCore* m_core;
  TWriteSequence* m_writes;
  IModulePageView* m_view;
  int m_accessRole = -1;
  bool m_switchKnown = false;
  bool m_network = false;      // the network read runs
  bool m_switchPending = false;
  bool m_blockPending = false;
  bool m_blockInfo = false;    // the block's information is asked for (else a piece)
  bool m_blockRead = false;    // the block came whole: the name check runs at the end
  int m_networkRole = -1;
  TCComBlockTransfer m_block;
  TInfoBusyCursor m_cursor;
};
