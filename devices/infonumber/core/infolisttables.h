#pragma once
// The ten info-number lists of the VTK 570 and HLD 500 windows, built from
// their list files. A row binds one info number to a control (or to a row of
// an edit group, a box of a check group, or to nothing) with its value kind,
// display kind, scaling, limits and the firmware generations that have it.
//
// The windows build their lists in one fixed order (hardware, parameters,
// history, test bench, module ids, device name, the two statistics lists,
// power-module counters); every list gets its id list and reads and writes
// two info numbers per telegram, except that a statistics list gets neither
// until its warning rows exist (the fixed rows of an HLD 500 below generation
// 3, otherwise the rows the device's warning bitmap adds later).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>

#include "core/viewlistccom.h"
#include "devices/infonumber/core/infodata.h"

class QWidget;

// A row without a control shows its value nowhere.
inline constexpr quint8 ckNone = 9;
// Info numbers per read and per write telegram in both windows.
inline constexpr int InfoIdsPerTelegram = 2;
// First info numbers of the warning rows: maker statistics 3200 + code,
// operator statistics 3500 + code.
inline constexpr int TotalWarningBase = 3200;
inline constexpr int OperatorWarningBase = 3500;

// An exact factor: numerator / denominator (both non-zero).
struct TFactor {
  qint64 Num = 1;
  qint64 Den = 1;
  double Value() const { return double(Num) / double(Den); }
};

struct TInfoListRow {
  QString List;     // the list key of the file (HWList, ..., TotalCounters, ...)
  qint32 InfoNr = 0;
  QString Control;  // empty: no control
  int Part = -1;    // row of an edit group or box of a check group; -1: the control itself
  quint8 ValueKind = cvUChar;
  quint8 DisplayKind = ckEdit;
  TFactor Factor;
  double Offset = 0;
  int Decimals = 0;
  int Precision = 4;
  bool HasLimits = false;
  double Min = 0;
  double Max = 0;
  QString Caption;  // the limits caption (HasLimits only)
  bool Held = false;  // Min..Max without a caption: not checked, the value written is held to them
  int FirstGen = 0;
  int LastGen = INT_MAX;
  QString Where;    // "file:line"

  bool InGeneration(int gen) const { return gen >= FirstGen && gen <= LastGen; }
};

enum class TInfoList {
  HW,
  Parameter,
  History,
  TestBench,
  KLSId,
  PowerModId,
  CustomerName,
  TotalStat,
  OperatorStat,
  PowerModCounter,
};
inline constexpr int InfoListCount = 10;
// "HWList", "ParameterList", ...: the lists' names.
QString InfoListName(TInfoList list);

// The ten lists of one window.
struct TInfoLists {
  TViewListCCom HWList, ParameterList, HistoryList, TestBenchList, KLSIdList, PowerModIdList, CustomerNameList,
      TotalStatList, OperatorStatList, PowerModCounterList;
  TViewListCCom& operator[](TInfoList list);
};

// Finds the widget a row is bound to: the control by name, or its row
// (edit group) or box (check group) for a part of 0 or more; null when the
// layout has no such control or part.
using TControlLookup = std::function<QWidget*(const QString& control, int part)>;

class TInfoListTables {
 public:
  // Reads the model's list file and the module lists; false with the
  // "file:line: reason" of every row that could not be taken.
  bool Load(TInfoModel model, QStringList* errors);
  // The rows of one list file.
  static bool ParseRows(const QString& name, const QString& content, QList<TInfoListRow>* rows,
                        QStringList* errors);

  // The rows of a list key for a generation, in file order.
  QList<TInfoListRow> RowsOf(const QString& listKey, int gen) const;
  // The file keys whose rows make up a list, in order (TotalStatList:
  // "TotalWarnings", "TotalCounters").
  static QStringList KeysOf(TInfoList list);

  // Fills the ten lists for a generation in the windows' creation order (they
  // are emptied first). False, with "file:line: reason", when a row names a
  // control or part the lookup does not know; the lists are then incomplete.
  bool Build(TInfoLists& lists, int gen, const TControlLookup& lookup, QStringList* errors) const;
  // Fills one list of a family's own (ExpertList, SafetyList) for a generation, emptied first, with its id
  // list; false with "file:line: reason" for a row whose control or part the lookup does not know.
  bool BuildList(TViewListCCom& list, const QString& key, int gen, const TControlLookup& lookup,
                 QStringList* errors) const;
  // Appends the counter pairs of the maker / operator statistics; no id list.
  bool AddTotalCounterRows(TViewListCCom& list, int gen, const TControlLookup& lookup, QStringList* errors) const;
  bool AddOperatorCounterRows(TViewListCCom& list, int gen, const TControlLookup& lookup,
                              QStringList* errors) const;

  // The row of a warning code the device reports: info number base + code on
  // control, cvWord shown whole in an edit (precision 8).
  static void AddWarningRow(TViewListCCom& list, int base, int code, QWidget* control);
  // BuildIdList and two info numbers per read and per write.
  static void FinishList(TViewListCCom& list);

  TInfoModel Model{};
  QList<TInfoListRow> Rows;

 private:
  bool AddRows(TViewListCCom& list, const QString& key, int gen, const TControlLookup& lookup,
               QStringList* errors) const;
};

// The warning codes a bitmap (or a piece of it starting at byte offset)
// holds: bit b of byte k set gives code 8k + b + 1, in rising order.
QList<int> WarningCodesOfBitmap(const QByteArray& bitmap, int offset = 0);
