#pragma once
// The JNP 121's fault history, maker statistics, JNP history and extra data
// on the window's statistics jobs: the pages' reads (each due 300 ms after its
// button), the clears in the device's status form (the JNP history's in two
// commands, each started once the one before is done), the fault texts that
// follow the device variant and the firmware, the error-99 switch and the
// test-bench rows derived from the extra data.

#include <QObject>
#include <QStringList>
#include <functional>

#include "core/viewlistccom.h"
#include "devices/infonumber/core/statisticsjobs.h"

class TfrmJNP121;
struct TProcessTexts;
class QWidget;

// The pages in TStatPage order: none in the operator place, the maker statistics, the fault history, and the
// JNP history in the fourth place.
TInfoStatisticsStyle JnpStatisticsStyle();

// The test-bench rows 8..11 from the record's values (value(number), rounded to whole numbers): "8-Nummer" as
// a signed 32-bit number of 4005 (low) and 4006 (high), "DD-MM" and "KK-YY" as high byte "." / "/" low byte
// of 4008 and 4009, "Ser-Nr" as the groups d c b a of the signed 32-bit number of 4011 (low) and 4012 (high).
QStringList JnpTestBenchDerivedRows(const std::function<double(int number)>& value);

// The process page's fault and warning texts: the window's fault texts (control: a control of the window).
void JnpProcessFaultTexts(TProcessTexts& texts, const std::function<QWidget*(const char*)>& control);

// The window's side of the pages: the JNP-history and extra-data lists, its fault texts, the error-99 switch
// and the derived rows after an extra-data read.
class TJnpStatistics final : public QObject {
  Q_OBJECT
 public:
  explicit TJnpStatistics(TfrmJNP121& form);

  // Ticked: the error-99 causes in place of the fault and warning counts.
  void ChkBoxShowF99sClick();
  void ShowTestBenchDerivedRows();

 private:
  TfrmJNP121& m_form;
  TViewListCCom m_jnpHistory;
  TViewListCCom m_extraData;
};
