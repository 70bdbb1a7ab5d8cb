#pragma once
// A block of parameter rows: each row is a label, an edit and a unit text,
// built from one line of Items ("label#unit#minimum#maximum#factor#offset").
// Windows read and write the edits by row index (rows count from 0) and
// convert between the edit text and the device's raw byte with the row's
// range, factor and offset: engineering value = raw x factor + offset.
//
// The group is a scroll area with its scroll bars hidden; it owns its row
// controls and places them itself (Arrange), in columns of rows.

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <optional>

// One item line's fields in their order in the line; only the fields up to
// the last one given are written, so the edit keeps its defaults for the rest.
// Callers name the fields: EditGroupItemLine({.Label = "Zeit", .Unit = "s",
// .Min = 0, .Max = 250, .Factor = 0.1}).
struct TEditGroupItem {
  QString Label = {};
  QString Unit = {};
  std::optional<double> Min = {};
  std::optional<double> Max = {};
  std::optional<double> Factor = {};
  std::optional<double> Offset = {};
};
QString EditGroupItemLine(const TEditGroupItem& item);

// The edit of a row. Its range and scaling come from the row's item line.
class TEditGroupButton : public QLineEdit {
  Q_OBJECT
 public:
  explicit TEditGroupButton(QWidget* parent = nullptr);

  double RawMin = 0;
  double RawMax = 0;
  float RowFactor = 1;
  float RowOffset = 0;

  // The row's range text ("[0.0...25.0]"); shown as tool tip while hints are on.
  // A text wider than the edit (a device's fault text) shows from its start,
  // with the whole text as tool tip instead.
  QString Hint() const { return m_hint; }
  void SetHint(const QString& hint);
  bool ShowHint() const { return m_showHint; }
  void SetShowHint(bool show);

 private:
  friend class TEditGroup;
  // The tool tip and the shown part after a change of text, width or hint.
  void FollowText();
  QString m_before;  // the text before the latest change, to see what a paste inserted
  QString m_hint;
  bool m_showHint = false;
};

class TEditGroupLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TEditGroupLabel(QWidget* parent = nullptr);
};

// The unit text right of the edit; it paints no background of its own.
class TEditGroupUnit : public QLabel {
  Q_OBJECT
 public:
  explicit TEditGroupUnit(QWidget* parent = nullptr);
};

class TEditGroup : public QScrollArea {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
  Q_PROPERTY(int DistanceH READ DistanceH WRITE SetDistanceH)
  Q_PROPERTY(int DistanceV READ DistanceV WRITE SetDistanceV)
  Q_PROPERTY(int WidthLabel READ WidthLabel WRITE SetWidthLabel)
  Q_PROPERTY(int WidthEdit READ WidthEdit WRITE SetWidthEdit)
  Q_PROPERTY(int WidthUnit READ WidthUnit WRITE SetWidthUnit)
  Q_PROPERTY(bool EditRight READ EditRight WRITE SetEditRight)
  Q_PROPERTY(bool EditWithColor READ EditWithColor WRITE SetEditWithColor)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(bool pReadOnly READ pReadOnly WRITE SetpReadOnly)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)

 public:
  explicit TEditGroup(QWidget* parent = nullptr);
  ~TEditGroup() override;

  // Properties. Setting Items rebuilds the rows; a new Columns, DistanceH,
  // DistanceV or width scrolls to the origin and rebuilds; EditRight and
  // EditWithColor rebuild when changed; MaxLength and pReadOnly apply to every
  // edit at once; ShowHint applies to every edit.
  QStringList Items() const { return m_items; }
  void SetItems(const QStringList& items);
  int Columns() const { return m_columns; }
  void SetColumns(int columns);
  int DistanceH() const { return m_distanceH; }
  void SetDistanceH(int distance);
  int DistanceV() const { return m_distanceV; }
  void SetDistanceV(int distance);
  int WidthLabel() const { return m_widthLabel; }
  void SetWidthLabel(int width);
  int WidthEdit() const { return m_widthEdit; }
  void SetWidthEdit(int width);
  int WidthUnit() const { return m_widthUnit; }
  void SetWidthUnit(int width);
  bool EditRight() const { return m_editRight; }
  void SetEditRight(bool right);
  bool EditWithColor() const { return m_editWithColor; }
  void SetEditWithColor(bool withColor);
  // The most characters the user types into a row (0 or less: no limit, and
  // no padding in GetEditTextPadded); the rows without a length of their own
  // take it. A text the program sets is never cut.
  int MaxLength() const { return m_maxLength; }
  void SetMaxLength(int length);
  // A row's own most characters, from the range of what the row holds (0:
  // the group's MaxLength again). Rows of one group hold values of different
  // sizes, so none takes another's; a fitted group's edits are as wide as the
  // longest row's length. The padding of GetEditTextPadded stays the group's.
  void SetRowMaxLength(int i, int length);
  // The most characters row i's edit takes (0: no limit; 0 out of range).
  int RowMaxLength(int i) const;
  bool pReadOnly() const { return m_readOnly; }
  void SetpReadOnly(bool readOnly);
  bool ShowHint() const { return m_showHint; }
  void SetShowHint(bool show);
  // Above 0: the widths follow the texts (the longest label and unit of the
  // rows, whenever a text changes) and the edits show that many digits, or
  // the longest row length where that is more; 0: the widths stay as set.
  int FitDigits() const { return m_fitDigits; }
  void SetFitDigits(int digits);

  // One row per item: label, unit, range, scaling and hint from the item
  // line, then Arrange. The edits end up empty.
  void BuildRows();
  // Places the rows in columns and sets the group's height; empties the edits.
  void Arrange();

  // A number of an item line: "," or "." is taken as the decimal separator
  // (the first one is turned into the locale's); 0 when the text is no number
  // or the locale's separator is neither "," nor ".".
  static double NumberFromText(const QString& text);
  // What a typed character enters in a row edit: digits and "-" as they are,
  // "," and "." as the locale's decimal separator, nothing for any other
  // character and nothing at all while pReadOnly is set.
  QString KeyFilter(QChar key) const;

  // Accessors by row index. Out-of-range indexes never fail: setters ignore
  // them, getters answer the documented fallback.
  void SetAllEditTexts(const QString& text);
  void BlankLabels();
  void ResetLabels();
  void SetLabelText(int i, const QString& text);
  void SetUnitText(int i, const QString& text);
  void SetEditText(int i, const QString& text);
  void SetRowHidden(int i, bool hidden);
  void SetRowVisibleByLabel(const QString& text, bool visible);
  void SetRowEnabled(int i, bool enabled);
  void SetRowEnabledByLabel(const QString& text, bool enabled);
  void SetAllRowsEnabled(bool enabled);
  void SetEditEnabled(int i, bool enabled);
  void FocusEdit(int i);
  void SetLabelFontColor(int i, const QColor& colour);
  int RowCount() const { return int(m_rows.size()); }
  QString GetLabelText(int i) const;       // "Error" out of range
  QString GetEditText(int i) const;        // empty out of range
  QString GetEditTextPadded(int i) const;  // "--" out of range
  QString GetUnitText(int i) const;        // "--" out of range
  TEditGroupButton* GetEdit(int i) const;  // null out of range
  int IndexOfLabel(const QString& text) const;
  bool IsRowVisible(int i) const;
  bool IsRowEnabled(int i) const;

  // The edit as engineering value; -1 out of range and for "--", "??", an
  // empty edit (which then shows "??") and any text that is no number.
  double GetValue(int i);
  // A row's text as GetValue reads it, without touching any edit.
  static double ValueOfText(const QString& text);
  // The edit as the device's raw byte (0 out of range). A malformed entry or
  // one outside the row's range shows "Incorrect value" with the range, puts
  // the minimum into the edit and answers the minimum's low byte. A row
  // without range (0..0) takes -128..255 and otherwise answers 0.
  quint8 GetRawValue(int i);
  // The edit := raw x factor + offset (one decimal when the row is scaled).
  void SetRawValue(int i, quint8 raw);

  // The arranged size: wide enough for every column, as high as Arrange made it.
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    TEditGroupButton* edit = nullptr;
    TEditGroupLabel* label = nullptr;
    TEditGroupUnit* unit = nullptr;
    int maxLength = 0;  // the row's own; 0: the group's
  };

  bool InRange(int i) const { return i >= 0 && i < m_rows.size(); }
  void SetRowCount(int count);
  // keepShown: the rows keep what SetRowHidden made of them.
  void Place(bool emptyEdits, bool keepShown = false);
  void ScrollToOrigin();
  // The most characters the user may type into a row's edit (0: no limit).
  int TypedLimit(const Row& r) const;
  void RenameEdits();
  void ApplyEditColour(TEditGroupButton* edit) const;
  void FilterInsertedText(TEditGroupButton* edit);
  // The engineering text of a raw value in the row's scaling.
  static QString ValueText(const TEditGroupButton* edit, double raw);
  quint8 RefuseEntry(TEditGroupButton* edit, double rawMin, double rawMax, double answer);

  QWidget* m_content = nullptr;
  QList<Row> m_rows;
  QStringList m_items;
  int m_columns = 1;
  int m_distanceH = 1;
  int m_distanceV = 5;
  int m_widthLabel = 50;
  int m_widthEdit = 20;
  int m_widthUnit = 5;
  bool m_editRight = true;
  bool m_editWithColor = false;
  int m_maxLength = 10;
  bool m_readOnly = false;
  bool m_showHint = false;
  int m_fitDigits = 0;
  bool m_ownEnabled = true;
  QSize m_arrangedSize;
};
