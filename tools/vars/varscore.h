#pragma once
// The controller-variables dialog without widgets: the description current
// when it opened, its symbol lists by page, one variable read or written at a
// time on the tool's job engine (one items job, result bytes as they come),
// the text each page's value edit shows, the ROM ident block and the
// constant list's file.
//
// The pages are those of the dialog's table (tools/vars/varstables.h). The
// "ROM" page keeps the binding of the page shown before: reads and writes go
// to the bound page; the ROM ident read shows its bytes only while "ROM" is
// the active page. The page changes only while no job runs.
//
// A read resolves the name over all symbol lists (an unknown name is told and
// nothing is sent) and reads the bytes of the page's data type. A write asks
// for the value ("Wert von <name> ändern"), takes a whole decimal number or
// "$" and hex digits, lays it out in the variable's bytes (with the automatic
// type: as many as the display kind says, in the order a read takes them
// back) and sends them with the variable's own write letter; a value its width cannot hold is refused
// with its message and nothing is sent. A failed job changes no value edit;
// the engine says what went wrong and the next request works.

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "tools/common/toolcore.h"
#include "tools/vars/varstables.h"

class TBusDevice;
class TViewItem;
class TWindowContext;

class TVarsCore : public QObject {
  Q_OBJECT
 public:
  // The file BtnSave writes in WorkDir.
  static constexpr const char* ConstListFile = "constlist.txt";
  // The delay of every job (ms).
  static constexpr int JobDelayMs = 1;

  explicit TVarsCore(const TWindowContext& context, QObject* parent = nullptr);
  ~TVarsCore() override;

  // No description when the dialog opened: it was told, and nothing is sent.
  bool Inert() const { return !m_device; }
  const std::shared_ptr<TBusDevice>& Device() const { return m_device; }
  // The description's symbol-file text.
  QString Caption() const;

  // The lines of a page's list box (name "/" decimal value, in the list's order).
  QStringList Lines(int page) const;
  bool PageEnabled(int page) const;
  int Page() const { return m_page; }
  // The page a read or write goes to ("ROM" keeps the one before).
  int BoundPage() const { return m_bound; }
  // False while a job runs or for a disabled page: the page stays.
  bool SetPage(int page);

  QString Name(int page) const { return at(page).Name; }
  void SetName(int page, const QString& name);
  QString Value(int page) const { return at(page).Value; }
  int Display(int page) const { return at(page).Display; }
  void SetDisplay(int page, int index);
  bool AutoType(int page) const { return at(page).AutoType; }
  void SetAutoType(int page, bool on);
  // The SFR page's representation (0 decimal, 1 binary, 2 hex).
  int SfrRepresentation() const { return m_sfrRep; }
  void SetSfrRepresentation(int index) { m_sfrRep = index; }
  // lblAdrBit.
  QString BitAddress() const { return m_bitAddress; }

  // A click on row of a page's list: its symbol's name into the name edit.
  void ListClick(int page, int row);
  // A right click: the page's list between by name and by address.
  void ToggleSort(int page);

  // The variable in the bound page's name edit (not from "&Konstanten").
  bool Read();
  // A new value for it (not from "Bits").
  bool Write();
  // The ROM ident block (addresses 239..255, letter 'C').
  bool ReadRom();
  const QStringList& RomRows() const { return m_romRows; }
  const TRomIdent& Rom() const { return m_rom; }
  // constlist.txt written whole in WorkDir, replacing one there; its path,
  // empty after the told failure.
  QString SaveConstList();

  // RGrpAdr: shown under ChipCom and eBUS; the item of the device's master
  // address (0 for one not in the list); a choice sets master and slave (+5).
  bool AddressShown() const;
  int AddressItem() const;
  void SetAddressItem(int item);

  bool Busy() const;
  TToolCore& Tool() { return *m_tool; }
  // Every buffer withdrawn; nothing is sent afterwards.
  void Close();

 signals:
  void Changed();

 private:
  struct TPageState {
    QString Name;
    QString Value;
    int Display = 0;
    bool AutoType = true;
  };
  enum class TJob { None, Variable, Rom };
  TPageState& at(int page);
  const TPageState& at(int page) const;
  const TSymbsColl* list(int page) const;
  TSymbsColl* list(int page);
  bool canStart() const;
  bool makeItem(int page);
  TDataTyp pageType(int page) const;
  void onValue(int page, char cmd, int address, quint8 value);
  void showVariableByte(int index, quint8 value);

  std::unique_ptr<TToolCore> m_tool;
  std::shared_ptr<TBusDevice> m_device;
  std::unique_ptr<TViewItem> m_item;
  std::array<TPageState, VarsPageCount> m_pages{};
  int m_enginePage = -1;
  int m_page = VpRam;
  int m_bound = VpRam;
  int m_sfrRep = 0;
  QString m_bitAddress = QStringLiteral("32.0");
  QStringList m_romRows;
  TRomIdent m_rom;
  TJob m_job = TJob::None;
  bool m_closed = false;
};
