#include "core/widgets/editgroup.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtDebug>
#include <cmath>
#include <limits>

#include "core/formatfixed.h"
#include "core/prompt.h"
#include "core/widgets/formpage.h"

namespace {

const QString kNoValue = QStringLiteral("--");
const QString kBadValue = QStringLiteral("??");

QString EntryDecimalSeparator() { return QLocale().decimalPoint(); }

bool IsEntryDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// A number as the user sees it: digits, a sign, the locale's decimal
// separator and perhaps an exponent (as the formatter writes large values).
// Group separators, other separators, "inf" and "nan" are no number.
double ReadLocaleNumber(const QString& text, bool* ok) {
  *ok = false;
  QString t = text.trimmed();
  const QString sep = EntryDecimalSeparator();
  if (t.isEmpty()) return 0;
  if (sep != QLatin1String(".")) {
    if (t.contains(QLatin1Char('.'))) return 0;
    t.replace(sep, QStringLiteral("."));
  }
  for (QChar c : t) {
    if (!IsEntryDigit(c) && !QStringLiteral("+-.eE").contains(c)) return 0;
  }
  bool converted = false;
  const double v = t.toDouble(&converted);
  if (!converted || !std::isfinite(v)) return 0;
  *ok = true;
  return v;
}

// The low byte of a rounded raw value; values beyond any integer saturate
// instead of overflowing the conversion.
quint8 LowByte(double raw) {
  const double r = std::round(qBound(-9.0e18, raw, 9.0e18));
  return quint8(qint64(r) & 0xFF);
}

// The fields of an item line: up to six, the last one running to the end.
QStringList ItemFields(const QString& line) {
  QStringList fields = line.split(QLatin1Char('#'));
  while (fields.size() > 6) fields[5] += QLatin1Char('#') + fields.takeAt(6);
  return fields;
}

// Factor and offset are single precision; a value beyond it is unusable (NaN).
float ToSingle(double v) {
  return std::fabs(v) <= double(std::numeric_limits<float>::max()) ? float(v)
                                                                   : std::numeric_limits<float>::quiet_NaN();
}

QString ItemNumber(double v) { return QString::number(v, 'g', 15); }

// A row without range takes what fits a byte, signed or unsigned.
constexpr double kNoRangeMin = -128;
constexpr double kNoRangeMax = 255;

}  // namespace

QString EditGroupItemLine(const TEditGroupItem& item) {
  QStringList fields{item.Label, item.Unit};
  const std::optional<double> numbers[] = {item.Min, item.Max, item.Factor, item.Offset};
  const std::optional<double> defaults[] = {0.0, 0.0, 1.0, 0.0};
  int last = -1;
  for (int k = 0; k < 4; ++k) {
    if (numbers[k]) last = k;
  }
  for (int k = 0; k <= last; ++k) fields.append(ItemNumber(numbers[k].value_or(*defaults[k])));
  if (last < 0 && item.Unit.isEmpty()) fields.removeLast();
  return fields.join(QLatin1Char('#'));
}

// ---------------------------------------------------------------------------

TEditGroupButton::TEditGroupButton(QWidget* parent) : QLineEdit(parent) {}

void TEditGroupButton::SetHint(const QString& hint) {
  m_hint = hint;
  FollowText();
}

void TEditGroupButton::SetShowHint(bool show) {
  m_showHint = show;
  FollowText();
}

void TEditGroupButton::FollowText() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect inside = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // The line edit's own margin around its text, as it paints it.
  const bool cut = !text().isEmpty() && fontMetrics().horizontalAdvance(text()) > inside.width() - 4;
  setToolTip(cut ? text() : m_showHint ? m_hint : QString());
  // QLineEdit shows the end of a text it was given; a display shows the start
  // instead (what continues is then the end). An edit the user types into
  // keeps its cursor where the typing is.
  if (cut && isReadOnly() && !hasFocus()) setCursorPosition(0);
}

TEditGroupLabel::TEditGroupLabel(QWidget* parent) : QLabel(parent) {}

TEditGroupUnit::TEditGroupUnit(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

// ---------------------------------------------------------------------------

TEditGroup::TEditGroup(QWidget* parent) : QScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  m_content = new QWidget;
  setWidget(m_content);
  connect(this, &QObject::objectNameChanged, this, [this] { RenameEdits(); });
}

TEditGroup::~TEditGroup() = default;

void TEditGroup::SetItems(const QStringList& items) {
  m_items = items;
  // New items, new ranges: a row's own length belonged to its old item.
  for (Row& r : m_rows) r.maxLength = 0;
  BuildRows();
}

void TEditGroup::SetColumns(int columns) {
  if (columns == m_columns) return;
  m_columns = columns;
  ScrollToOrigin();
  BuildRows();
}

void TEditGroup::SetDistanceH(int distance) {
  if (distance == m_distanceH) return;
  m_distanceH = distance;
  ScrollToOrigin();
  BuildRows();
}

void TEditGroup::SetDistanceV(int distance) {
  if (distance == m_distanceV) return;
  m_distanceV = distance;
  ScrollToOrigin();
  BuildRows();
}

void TEditGroup::SetWidthLabel(int width) {
  if (width == m_widthLabel) return;
  m_widthLabel = width;
  ScrollToOrigin();
  BuildRows();
}

void TEditGroup::SetWidthEdit(int width) {
  if (width == m_widthEdit) return;
  m_widthEdit = width;
  ScrollToOrigin();
  BuildRows();
}

void TEditGroup::SetWidthUnit(int width) {
  if (width == m_widthUnit) return;
  m_widthUnit = width;
  ScrollToOrigin();
  BuildRows();
}

void TEditGroup::SetEditRight(bool right) {
  if (right == m_editRight) return;
  m_editRight = right;
  BuildRows();
}

void TEditGroup::SetEditWithColor(bool withColor) {
  if (withColor == m_editWithColor) return;
  m_editWithColor = withColor;
  BuildRows();
}

int TEditGroup::TypedLimit(const Row& r) const {
  // A length bounds what the user types (eventFilter and FilterInsertedText);
  // what the program shows in a row - the device's value, a value from a
  // file, a text the window makes - is never cut, so the edits keep
  // QLineEdit's own unlimited length.
  if (r.maxLength > 0) return r.maxLength;
  return qMax(0, m_maxLength);
}

void TEditGroup::SetMaxLength(int length) { m_maxLength = length; }

void TEditGroup::SetRowMaxLength(int i, int length) {
  if (!InRange(i)) return;
  Row& r = m_rows[i];
  const int own = qMax(0, length);
  if (own == r.maxLength) return;
  r.maxLength = own;
  if (m_fitDigits > 0) Place(false, true);
}

int TEditGroup::RowMaxLength(int i) const { return InRange(i) ? TypedLimit(m_rows[i]) : 0; }

void TEditGroup::SetpReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  for (const Row& r : std::as_const(m_rows)) {
    r.edit->setReadOnly(readOnly);
    r.edit->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
  }
}

void TEditGroup::SetShowHint(bool show) {
  // Windows set their properties in any order after creating the group, so
  // the setting reaches the edits that exist already as well.
  m_showHint = show;
  for (const Row& r : std::as_const(m_rows)) r.edit->SetShowHint(show);
}

void TEditGroup::ScrollToOrigin() {
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TEditGroup::RenameEdits() {
  for (int i = 0; i < m_rows.size(); ++i) {
    m_rows[i].edit->setObjectName(objectName() + QLatin1Char('_') + QString::number(i + 1));
  }
}

void TEditGroup::SetRowCount(int count) {
  while (m_rows.size() > count) {
    const Row r = m_rows.takeLast();
    delete r.edit;
    delete r.label;
    delete r.unit;
  }
  while (m_rows.size() < count) {
    Row r;
    r.label = new TEditGroupLabel(m_content);
    r.edit = new TEditGroupButton(m_content);
    r.unit = new TEditGroupUnit(m_content);
    r.edit->setObjectName(objectName() + QLatin1Char('_') + QString::number(m_rows.size() + 1));
    r.edit->setReadOnly(m_readOnly);
    r.edit->setFocusPolicy(m_readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    r.edit->SetShowHint(m_showHint);
    for (QWidget* w :
         {static_cast<QWidget*>(r.label), static_cast<QWidget*>(r.edit), static_cast<QWidget*>(r.unit)}) {
      w->setEnabled(m_ownEnabled);
      w->hide();
    }
    r.edit->installEventFilter(this);
    r.label->setBuddy(r.edit);
    TEditGroupButton* edit = r.edit;
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { FilterInsertedText(edit); });
    connect(edit, &QLineEdit::textChanged, edit, [edit] {
      edit->m_before = edit->text();
      edit->FollowText();
    });
    m_rows.append(r);
  }
}

void TEditGroup::BuildRows() {
  SetRowCount(int(m_items.size()));
  for (int i = 0; i < m_rows.size(); ++i) {
    const QStringList f = ItemFields(m_items[i]);
    const Row& r = m_rows[i];
    TEditGroupButton* e = r.edit;
    r.label->setText(f[0]);
    e->setText(f[0]);
    r.unit->setText(f.value(1));
    // A reused edit starts from the defaults, not from a previous item's range.
    e->RawMin = f.size() > 2 ? NumberFromText(f[2]) : 0;
    e->RawMax = f.size() > 3 ? NumberFromText(f[3]) : 0;
    e->RowFactor = f.size() > 4 ? ToSingle(NumberFromText(f[4])) : 1.0f;
    e->RowOffset = f.size() > 5 ? ToSingle(NumberFromText(f[5])) : 0.0f;
    if (e->RowFactor == 0 || !std::isfinite(e->RowFactor)) {
      // A zero factor would divide by zero when converting back to raw.
      qWarning("Edit group %s, row %d: factor \"%s\" unusable, 1 kept", qPrintable(objectName()), i,
               qPrintable(f[4]));
      e->RowFactor = 1;
    }
    if (!std::isfinite(e->RowOffset)) e->RowOffset = 0;
    e->SetHint(f.size() > 2 ? QLatin1Char('[') + ValueText(e, e->RawMin) + QStringLiteral("...") +
                                  ValueText(e, e->RawMax) + QLatin1Char(']')
                            : QString());
  }
  Arrange();
}

void TEditGroup::Arrange() { Place(true); }

void TEditGroup::SetFitDigits(int digits) {
  if (digits == m_fitDigits) return;
  m_fitDigits = digits;
  if (!m_rows.isEmpty()) Place(false, true);
}

void TEditGroup::Place(bool emptyEdits, bool keepShown) {
  if (m_rows.isEmpty()) return;
  const QFontMetrics fm(font());
  // Each label is measured once: a label of a file may be long, and measuring
  // the widest again for every row made placing grow with rows times length.
  QString widest;
  int widestWidth = 0;
  int widestUnit = 0;
  for (const Row& r : std::as_const(m_rows)) {
    const QString text = r.label->text();
    if (const int width = fm.horizontalAdvance(text); width > widestWidth) {
      widest = text;
      widestWidth = width;
    }
    widestUnit = qMax(widestUnit, fm.horizontalAdvance(r.unit->text()));
  }
  const int h = widest.isEmpty() ? fm.height() : fm.size(Qt::TextSingleLine, widest).height();
  if (m_fitDigits > 0) {
    // Fitted to the texts: the longest label, the digits of the value, the longest unit.
    m_widthLabel = widestWidth + 6;
    int digits = m_fitDigits;
    for (const Row& r : std::as_const(m_rows)) digits = qMax(digits, r.maxLength);
    m_widthEdit = DigitsWidth(m_rows.first().edit, digits);
    m_widthUnit = widestUnit + 6;
  }

  // Rows per column, last column first: each takes what remains divided by
  // the columns still to fill, so the first columns take the remainder.
  const int columns = qMax(1, m_columns);
  QList<int> perColumn(columns);
  int remaining = int(m_rows.size());
  for (int c = columns; c >= 1; --c) {
    perColumn[c - 1] = remaining / c;
    remaining -= perColumn[c - 1];
  }

  int groupHeight = 0;
  int right = 0;
  int bottom = 0;
  int row = 0;
  for (int k = 0; k < columns; ++k) {
    const int x = (m_widthLabel + m_widthEdit + m_widthUnit + m_distanceV + 12) * k + 8;
    for (int r = 0; r < perColumn[k]; ++r, ++row) {
      const Row& w = m_rows[row];
      // Fitted rows leave room for the whole edit; the others keep their given pitch.
      const int top = (h + (m_fitDigits > 0 ? 6 : 0) + m_distanceH) * r + 5;
      const int labelTop = top + 3;
      if (m_editRight) {
        w.edit->setGeometry(x + m_widthLabel + 10, top, m_widthEdit, h + 6);
        w.unit->setGeometry(x + m_widthLabel + m_widthEdit + 12, labelTop, m_widthUnit, h);
        if (!keepShown) w.unit->setVisible(true);
        w.label->setGeometry(x, labelTop, m_widthLabel, h);
      } else {
        w.edit->setGeometry(x, top, m_widthEdit, h + 6);
        w.unit->setVisible(false);
        w.label->setGeometry(x + m_widthEdit + 10, labelTop, m_widthLabel, h);
      }
      if (!keepShown) w.edit->setVisible(true);
      if (emptyEdits) w.edit->clear();
      ApplyEditColour(w.edit);
      w.edit->FollowText();  // a new width may cut a text, or show it whole
      if (!keepShown) w.label->setVisible(true);
      for (QWidget* c :
           {static_cast<QWidget*>(w.edit), static_cast<QWidget*>(w.label), static_cast<QWidget*>(w.unit)}) {
        right = qMax(right, c->geometry().right() + 1);
        bottom = qMax(bottom, c->geometry().bottom() + 1);
      }
      if (k == 0 && r == perColumn[0] - 1) groupHeight = top + h + (m_fitDigits > 0 ? 12 : 8);
    }
  }
  m_content->resize(right, qMax(bottom, groupHeight));
  // The scroll bars are never shown, so no room is kept for them.
  m_arrangedSize = QSize(right, groupHeight);
  resize(width(), groupHeight);
  updateGeometry();
}

QSize TEditGroup::sizeHint() const {
  return m_arrangedSize.isValid() ? m_arrangedSize : QScrollArea::sizeHint();
}

void TEditGroup::ApplyEditColour(TEditGroupButton* edit) const {
  QPalette p = edit->palette();
  p.setColor(QPalette::Base, palette().color(m_editWithColor ? QPalette::Button : QPalette::Base));
  edit->setPalette(p);
}

double TEditGroup::NumberFromText(const QString& text) {
  const QString sep = EntryDecimalSeparator();
  QString t = text;
  if (sep == QLatin1String(",")) {
    const qsizetype p = t.indexOf(QLatin1Char('.'));
    if (p >= 0) t[p] = QLatin1Char(',');
  } else if (sep == QLatin1String(".")) {
    const qsizetype p = t.indexOf(QLatin1Char(','));
    if (p >= 0) t[p] = QLatin1Char('.');
  } else {
    return 0;
  }
  bool ok = false;
  const double v = ReadLocaleNumber(t, &ok);
  return ok ? v : 0;
}

QString TEditGroup::KeyFilter(QChar key) const {
  if (m_readOnly) return {};
  if (IsEntryDigit(key) || key == QLatin1Char('-')) return key;
  const QString sep = EntryDecimalSeparator();
  if (key == QLatin1Char(',') || key == QLatin1Char('.') || sep == key) return sep;
  return {};
}

bool TEditGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QScrollArea::eventFilter(watched, event);
  auto* edit = qobject_cast<TEditGroupButton*>(watched);
  if (!edit) return QScrollArea::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString typed = key->text();
  // Editing and navigation keys and shortcuts bring no character (or a
  // control character) and go to the edit as they are.
  if (typed.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
  for (QChar c : typed) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  QString entered;
  for (QChar c : typed) entered += KeyFilter(c);
  // A row with a length takes what fits in place of the selection.
  for (const Row& r : std::as_const(m_rows)) {
    const int limit = TypedLimit(r);
    if (r.edit != edit || limit <= 0) continue;
    const qsizetype room = limit - (edit->text().size() - edit->selectedText().size());
    if (entered.size() > room) entered.truncate(qMax(qsizetype(0), room));
    if (entered.isEmpty()) return true;
  }
  if (entered == typed) return false;
  if (!entered.isEmpty()) edit->insert(entered);
  return true;
}

void TEditGroup::FilterInsertedText(TEditGroupButton* edit) {
  // Text pasted or dropped into an edit passes the same filter as typed
  // characters. Only the inserted part is filtered: the common start and end
  // of the texts before and after the change stay as they were.
  const QString before = edit->m_before;
  const QString after = edit->text();
  qsizetype head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  qsizetype tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const QString inserted = after.mid(head, after.size() - head - tail);
  QString filtered;
  for (QChar c : inserted) filtered += KeyFilter(c);
  for (const Row& r : std::as_const(m_rows)) {
    const int limit = TypedLimit(r);
    if (r.edit == edit && limit > 0 && head + tail + filtered.size() > limit)
      filtered.truncate(qMax(qsizetype(0), limit - head - tail));
  }
  if (filtered == inserted) return;
  edit->setText(after.left(head) + filtered + after.right(tail));
  edit->setCursorPosition(int(head + filtered.size()));
}

void TEditGroup::changeEvent(QEvent* event) {
  QScrollArea::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    // The row controls follow the group's own enabling (not that of a parent
    // window, which Qt passes on by itself).
    const bool own = !testAttribute(Qt::WA_ForceDisabled);
    if (own != m_ownEnabled) {
      m_ownEnabled = own;
      SetAllRowsEnabled(own);
    }
  } else if (event->type() == QEvent::FontChange) {
    // New measures only: the texts the window put into the rows stay.
    Place(false);
  }
}

// ---------------------------------------------------------------------------
// Accessors.

void TEditGroup::SetAllEditTexts(const QString& text) {
  for (const Row& r : std::as_const(m_rows)) {
    r.edit->setText(text);
    QPalette p = r.edit->palette();
    p.setColor(QPalette::Text, palette().color(QPalette::Text));
    r.edit->setPalette(p);
  }
}

void TEditGroup::BlankLabels() {
  for (const Row& r : std::as_const(m_rows)) r.label->setText(QStringLiteral(" "));
}

void TEditGroup::ResetLabels() {
  BlankLabels();
  for (int i = 0; i < m_rows.size() && i < m_items.size(); ++i) {
    m_rows[i].label->setText(m_items[i].section(QLatin1Char('#'), 0, 0));
  }
}

void TEditGroup::SetLabelText(int i, const QString& text) {
  if (!InRange(i)) return;
  m_rows[i].label->setText(text);
  if (m_fitDigits > 0) Place(false, true);
}

void TEditGroup::SetUnitText(int i, const QString& text) {
  if (!InRange(i)) return;
  m_rows[i].unit->setText(text);
  if (m_fitDigits > 0) Place(false, true);
}

void TEditGroup::SetEditText(int i, const QString& text) {
  if (InRange(i)) m_rows[i].edit->setText(text);
}

void TEditGroup::SetRowHidden(int i, bool hidden) {
  if (!InRange(i)) return;
  m_rows[i].edit->setVisible(!hidden);
  m_rows[i].label->setVisible(!hidden);
  // The unit is shown only where the layout has one (edit right of the label).
  m_rows[i].unit->setVisible(!hidden && m_editRight);
}

void TEditGroup::SetRowVisibleByLabel(const QString& text, bool visible) {
  SetRowHidden(IndexOfLabel(text), !visible);
}

void TEditGroup::SetRowEnabled(int i, bool enabled) {
  if (!InRange(i)) return;
  m_rows[i].edit->setEnabled(enabled);
  m_rows[i].label->setEnabled(enabled);
  m_rows[i].unit->setEnabled(enabled);
}

void TEditGroup::SetRowEnabledByLabel(const QString& text, bool enabled) {
  SetRowEnabled(IndexOfLabel(text), enabled);
}

void TEditGroup::SetAllRowsEnabled(bool enabled) {
  for (int i = 0; i < m_rows.size(); ++i) SetRowEnabled(i, enabled);
}

void TEditGroup::SetEditEnabled(int i, bool enabled) {
  if (InRange(i)) m_rows[i].edit->setEnabled(enabled);
}

void TEditGroup::FocusEdit(int i) {
  if (!InRange(i)) return;
  TEditGroupButton* e = m_rows[i].edit;
  if (e->isVisible() && e->isEnabled() && e->focusPolicy() != Qt::NoFocus) e->setFocus();
}

void TEditGroup::SetLabelFontColor(int i, const QColor& colour) {
  if (!InRange(i)) return;
  TEditGroupLabel* l = m_rows[i].label;
  if (!l->isEnabledTo(this)) l->setEnabled(true);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
}

QString TEditGroup::GetLabelText(int i) const {
  return InRange(i) ? m_rows[i].label->text() : QStringLiteral("Error");
}

QString TEditGroup::GetEditText(int i) const { return InRange(i) ? m_rows[i].edit->text() : QString(); }

QString TEditGroup::GetEditTextPadded(int i) const {
  if (!InRange(i)) return kNoValue;
  return m_rows[i].edit->text().leftJustified(qMax(0, m_maxLength), QLatin1Char(' '));
}

QString TEditGroup::GetUnitText(int i) const { return InRange(i) ? m_rows[i].unit->text() : kNoValue; }

TEditGroupButton* TEditGroup::GetEdit(int i) const { return InRange(i) ? m_rows[i].edit : nullptr; }

int TEditGroup::IndexOfLabel(const QString& text) const {
  for (int i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].label->text().contains(text, Qt::CaseSensitive)) return i;
  }
  return -1;
}

bool TEditGroup::IsRowVisible(int i) const {
  // The edit's own visibility: a group on a page not shown yet still answers
  // for its rows.
  return InRange(i) && !m_rows[i].edit->isHidden();
}

bool TEditGroup::IsRowEnabled(int i) const { return InRange(i) && m_rows[i].edit->isEnabledTo(this); }

// ---------------------------------------------------------------------------
// Values.

QString TEditGroup::ValueText(const TEditGroupButton* edit, double raw) {
  const double v = raw * double(edit->RowFactor) + double(edit->RowOffset);
  if (edit->RowFactor != 1 || edit->RowOffset != 0) return FormatFixed(v, 15, 1);
  return FormatShortest(v);
}

double TEditGroup::GetValue(int i) {
  if (!InRange(i)) return -1;
  TEditGroupButton* e = m_rows[i].edit;
  const QString t = e->text();
  if (t == kBadValue || t.isEmpty()) e->setText(kBadValue);
  return ValueOfText(t);
}

double TEditGroup::ValueOfText(const QString& t) {
  if (t == kNoValue || t == kBadValue || t.isEmpty()) return -1;
  bool ok = false;
  const double v = ReadLocaleNumber(t, &ok);
  return ok ? v : -1;
}

quint8 TEditGroup::GetRawValue(int i) {
  if (!InRange(i)) return 0;
  TEditGroupButton* e = m_rows[i].edit;
  const bool noRange = e->RawMin == 0 && e->RawMax == 0;
  const double rawMin = noRange ? kNoRangeMin : e->RawMin;
  const double rawMax = noRange ? kNoRangeMax : e->RawMax;
  // What a refused entry answers: the row's minimum, or 0 for a row without range.
  const double fallback = noRange ? 0 : e->RawMin;

  const QString sep = EntryDecimalSeparator();
  QString t = e->text();
  if (t.count(sep) > 1 || t.count(QLatin1Char('-')) > 1) return RefuseEntry(e, rawMin, rawMax, fallback);
  t.remove(QLatin1Char(' '));
  bool ok = false;
  double value = 0;
  if (t.contains(sep)) {
    value = ReadLocaleNumber(t, &ok);
  } else {
    value = double(t.toLongLong(&ok, 10));
  }
  if (!ok) return RefuseEntry(e, rawMin, rawMax, fallback);
  const double raw = std::round((value - double(e->RowOffset)) / double(e->RowFactor));
  if (!std::isfinite(raw) || raw < rawMin || raw > rawMax) return RefuseEntry(e, rawMin, rawMax, fallback);
  return LowByte(raw);
}

quint8 TEditGroup::RefuseEntry(TEditGroupButton* edit, double rawMin, double rawMax, double answer) {
  ShowError(QStringLiteral("Incorrect value \r\n[") + ValueText(edit, rawMin) + QStringLiteral("...") +
            ValueText(edit, rawMax) + QLatin1Char(']'));
  edit->setText(ValueText(edit, answer));
  if (edit->isVisible() && edit->isEnabled()) edit->setFocus();
  return LowByte(answer);
}

void TEditGroup::SetRawValue(int i, quint8 raw) {
  if (InRange(i)) m_rows[i].edit->setText(ValueText(m_rows[i].edit, raw));
}
