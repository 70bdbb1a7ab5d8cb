#pragma once
// Symbol view lists: the binding of device variables, named by firmware
// symbol, to controls for the windows of the older devices. A view list
// builds the exchange buffer that reads all its variables, hands each
// answered byte to the items it completes, and each item converts its bytes
// and shows the value in its control. Parameter items also carry a range,
// check entries against it, write their control's value into a memory image
// and write a line of a parameter file; graph items plot a value on a canvas
// or a chart series.
//
// Everything here runs in the user-interface thread.

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/mucvar.h"

class QImage;
class QLineSeries;
class TBusDevice;
class TXChgBytes;
class TextFile;

// Display kinds of view items (ViewKind). 0, 1, 8 and 10 show nothing.
enum TViewKind : quint8 {
  vkEdit = 2,           // QLineEdit: number text, or the substitute text below the minimum
  vkText = 3,           // QLabel: number text
  vkCheckBox = 4,       // QCheckBox: checked when the value rounds to 1
  vkCheckBoxExact = 5,  // QCheckBox: checked when the value is exactly 1
  vkRadioGroup = 6,     // RadioGroup: item index = value truncated
  vkComboBox = 7,       // QComboBox: item index = value rounded
  vkFaultCode = 9,      // any control: nothing (the window shows fault codes itself)
  vkGraph = 11,         // no control: plotted by TGraphItem
  vkListBox = 12,       // QListWidget: item index = value rounded
  vkLed = 13,           // Led: lit when the value rounds to 1
  vkVisible = 14,       // any control: visible when the value rounds to 1
};

// The decimals for a factor and offset when a view item is created with
// negative decimals: as many as the factor needs (at most 6), no more than
// the digits of round(1/factor) - 1, and one less when 9999 with that many
// decimals is wider than precision.
int AutoDecimals(double factor, double offset, int precision);

// The arguments of a view item, in the order of its creation; callers name
// them: TViewItem({.Name = "TVIST", .DataTyp = dtSInt, .Factor = 0.1, ...}).
struct TViewItemArgs {
  QString Name = {};
  TDataTyp DataTyp = dtUChar;
  double Offset = 0;
  double Factor = 1;
  QWidget* Control = nullptr;
  quint8 ViewKind = 0;
  qint32 Precision = 4;
  qint32 Decimals = 0;
  std::shared_ptr<TBusDevice> Device = {};  // none: CurrentBusDevice
};

class TViewItem : public TmueC_Var {
 public:
  // Negative decimals are chosen by AutoDecimals; a precision not above the
  // decimals becomes decimals + 4. A factor of 0 (or one that is not finite)
  // is replaced by 1, and logged. The variable is resolved later, when a
  // list builds its buffer.
  explicit TViewItem(const TViewItemArgs& args);
  ~TViewItem() override;

  // LastValue := the variable's value from the answered items of buffer (item
  // i holding its last byte), shown in the control by the display kind. A
  // value the items do not make up (wrong letters, addresses or links before
  // item i) is not shown at all.
  virtual void ShowValue(const TXChgBytes* buffer, int i);
  // The control when it is of the type the display kind needs; null otherwise.
  QWidget* ShownControl() const;

  QPointer<QWidget> Control;  // null: not shown
  qint32 Precision = 4;
  qint32 Decimals = 0;
  double LastValue = 0;                          // the last value shown
  QString SubstituteText = QStringLiteral("#");  // "#": none

 protected:
  void showInControl(double v);
};

// The arguments of a parameter item, in the order of its creation. A given
// RangeText replaces the one made from the range (the create-with-text form).
struct TParaItemArgs {
  QString Name = {};
  TDataTyp DataTyp = dtUChar;
  double Offset = 0;
  double Factor = 1;
  QWidget* Control = nullptr;
  quint8 ViewKind = 0;
  qint32 Precision = 4;
  qint32 Decimals = 0;
  double Min = 0;
  double Max = 0;
  std::optional<QString> RangeText = {};
  QWidget* LabelControl = nullptr;
  qint32 Tag = 0;
  std::shared_ptr<TBusDevice> Device = {};  // none: CurrentBusDevice
};

class TParaItem : public TViewItem {
 public:
  // A view item with the range Min..Max and RangeText " <min>...<max> " (both
  // in the item's precision and decimals); an edit shows the range text as
  // its hint. Resolves the variable, telling the user when it is unknown.
  explicit TParaItem(const TParaItemArgs& args);
  ~TParaItem() override;

  // An edit: a value outside MinValue..MaxValue shows "<RangeText> Value out
  // of limits!" and answers false. Other kinds: the value is clamped into the
  // range; true.
  bool CheckRange(double& value) const;
  // Writes the control's value into image at Addr - base (see the .cpp for
  // the rules by display kind). An item without a control, or whose variable
  // did not resolve, writes nothing and answers true. False when an edit
  // holds no number (it then shows "??"), a value out of range, or a value the
  // variable cannot take.
  virtual bool ControlToImage(std::span<quint8> image, int base);
  bool ControlToImage(QByteArray& image, int base);
  // The control's value as text: an edit's text, "On"/"Off" of a check box,
  // the selected item of a radio group or combo box; otherwise empty.
  QString ValueText() const;
  // "<ValueText>: <label text> ; <Name>" and a line end.
  virtual bool WriteLine(TextFile& file) const;

  QPointer<QWidget> LabelControl;  // usually the row's label
  qint32 ParaTag = 0;              // for the owner
  QString RangeText;
};

// The pair a, b of the y = a * v + b pixel row a graph item plots a value at.
struct TGraphScale {
  double a = 1;
  double b = 0;
};

// The arguments of a graph item, in the order of its creation. The canvas and
// start time belong to the owner and must outlive the item; the item takes
// over the series.
struct TGraphItemArgs {
  QString Name = {};
  QColor Colour = {};
  QImage* Canvas = nullptr;
  QLineSeries* Series = nullptr;
  const QDateTime* StartTime = nullptr;
};

class TGraphItem : public TViewItem {
 public:
  // Takes data type, offset, factor and range from the process value of that
  // name of CurrentBusDevice; without one: SChar, offset 0, factor 1, range
  // 0..127. Display kind vkGraph, precision 4, no decimals, no control.
  explicit TGraphItem(const TGraphItemArgs& args);
  ~TGraphItem() override;  // frees the series
  TGraphItem(const TGraphItem&) = delete;
  TGraphItem& operator=(const TGraphItem&) = delete;

  // The value clamped to MinValue..MaxValue becomes LastValue. Without a
  // series: a line in Colour on Canvas from (x, LastY) to (x + 1, GraphY(v)),
  // x being *XPos, and LastY := that row (nothing drawn while Scale, XPos or
  // Canvas is missing). With a series: the point (ms since *StartTime, v) in
  // Colour, or without a start time (ms since the epoch, v).
  void ShowValue(const TXChgBytes* buffer, int i) override;
  // round(a * v + b) with the Scale pair (0 without one).
  int GraphY(double v) const;

  // Set by the owner.
  const TGraphScale* Scale = nullptr;
  qint32 LastY = 0;
  const int* XPos = nullptr;

  QImage* Canvas = nullptr;
  QColor Colour;
  QPointer<QLineSeries> Series;
  const QDateTime* StartTime = nullptr;
};

// Appends one exchange item per address Addr..LastAddr of var (letter, value
// 0, link = its device's bus address) and answers true, unless buffer
// already holds that whole range as adjacent items in address order with the
// letter and one link of the device's slave address: then it adds nothing
// and answers false. Nothing for a missing buffer or a variable without
// device.
bool AddVarItems(const TmueC_Var& var, char letter, TXChgBytes* buffer);

class TViewList {
 public:
  TViewList();
  virtual ~TViewList();
  TViewList(const TViewList&) = delete;
  TViewList& operator=(const TViewList&) = delete;

  // --- the list; it owns its items ---
  int Add(std::unique_ptr<TViewItem> item);
  int Count() const { return int(m_items.size()); }
  TViewItem* Items(int i) const;
  TViewItem* operator[](int i) const { return Items(i); }
  void Clear();
  bool Delete(int i);

  // Added to the addresses of 'R' and 'W' reply items before they are matched.
  qint32 Base = 0;

  // Refills buffer with the items that read every variable of the list
  // (resolving each against its device, telling the user of unknown names),
  // then selects all of them. A missing buffer shows
  // "%createXChgBytes: XChgBytes=nil --> exit !!".
  virtual void createXChgBytes(TXChgBytes* buffer);

  // LastValue of the first item of that name (letter case ignored); 0 when none.
  double ValueByName(const QString& name) const;
  // Index of the first item of that name (letter case ignored); -1 when none.
  int IndexOfName(const QString& name) const;

  // Shows reply item i of buffer in every item it completes.
  void Distribute(const TXChgBytes* buffer, int i);
  // The first item from index start on that reply item i completes; -1 when none.
  int FindMatch(const TXChgBytes* buffer, int i, int start) const;

  // Keeps only the burner process values of the fixed display order, in that
  // order; the other items leave the list.
  static void OrderProcessValues(TViewList& list);

 private:
  std::vector<std::unique_ptr<TViewItem>> m_items;
};
