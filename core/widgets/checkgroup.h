#pragma once
// A block of check boxes, one per line of Items, laid out in rows of Columns
// boxes. Device windows use it for bit fields: box i is bit i of a mask, read
// and set together (GetMask/SetMask) or one by one.
//
// Every change of a box's check state, by the user or by the program (Check,
// Uncheck, ClearAll, CheckAll, SetMask), runs BoxClicked and so emits
// OnCheckBoxClick, as windows rely on; only Rebuild checks its box quietly.

#include <QCheckBox>
#include <QList>
#include <QScrollArea>
#include <QStringList>

class TChkGroupButton : public QCheckBox {
  Q_OBJECT
 public:
  explicit TChkGroupButton(QWidget* parent = nullptr);
};

class TCheckGroup : public QScrollArea {
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
  Q_PROPERTY(int Distance READ Distance WRITE SetDistance)
  Q_PROPERTY(int HorDistance READ HorDistance WRITE SetHorDistance)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

 public:
  explicit TCheckGroup(QWidget* parent = nullptr);
  ~TCheckGroup() override;

  // Setting Items rebuilds the boxes; Columns, Distance and HorDistance
  // scroll to the origin and arrange them again.
  QStringList Items() const { return m_items; }
  void SetItems(const QStringList& items);
  int Columns() const { return m_columns; }
  void SetColumns(int columns);
  int Distance() const { return m_distance; }
  void SetDistance(int distance);
  // The least column width before the fixed 50 is added.
  int HorDistance() const { return m_horDistance; }
  void SetHorDistance(int distance);
  // Kept with the group; it is shown nowhere.
  QString Caption() const { return m_caption; }
  void SetCaption(const QString& caption) { m_caption = caption; }

  // One box per item, captions from Items; the last clicked box (kept below
  // the item count) is checked again without a click; then Arrange.
  void Rebuild();
  // Places the boxes row by row and sets the group's height.
  void Arrange();
  // The reaction to a change of box's check state (see the class comment).
  void BoxClicked(TChkGroupButton* box);

  // Accessors by box index (from 0); out-of-range indexes are ignored by the
  // setters and answer false or null.
  int BoxCount() const { return int(m_boxes.size()); }
  bool IsChecked(int i) const;
  void Check(int i);
  void Uncheck(int i);
  void ClearAll();
  void CheckAll();
  TChkGroupButton* GetBox(int i) const;
  bool IsBoxEnabled(int i) const;
  void SetBoxEnabled(int i, bool enabled);
  void SetAllEnabled(bool enabled);
  void SetBoxVisible(int i, bool visible);
  bool IsBoxVisible(int i) const;
  void SetBoxCaption(int i, const QString& text);
  // A negative mask unchecks every box; otherwise box i (below 32) is checked
  // exactly when bit i is set. Boxes from 32 on are no part of the mask: SetMask
  // leaves them as they are and GetMask ignores them.
  void SetMask(qint64 mask);
  quint32 GetMask() const;

  // The arranged size: wide enough for every column, as high as Arrange made it.
  QSize sizeHint() const override;

 signals:
  // A box's check state changed; index and its new state.
  void OnCheckBoxClick(TCheckGroup* group, int index, bool checked);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  bool InRange(int i) const { return i >= 0 && i < m_boxes.size(); }
  void SetBoxCount(int count);
  void ScrollToOrigin();

  QWidget* m_content = nullptr;
  QList<TChkGroupButton*> m_boxes;
  QStringList m_items;
  QString m_caption;
  int m_columns = 1;
  int m_distance = 1;
  int m_horDistance = 0;
  int m_lastIndex = -1;     // the box clicked last
  bool m_suppress = false;  // set while the group checks a box itself
  bool m_ownEnabled = true;
  QSize m_arrangedSize;
};
