#include "core/paramlines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "core/widgets/radiogroup.h"

namespace {

const QString kAssign = QStringLiteral(" = ");
constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kComma = QLatin1Char(',');

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// The first character of format that is not a field letter, outside quotes.
QChar separatorOf(const QString& format, const QString& fieldLetters, QChar fallback) {
  bool quoted = false;
  for (QChar c : format) {
    if (c == QLatin1Char('\'')) {
      quoted = !quoted;
      continue;
    }
    if (!quoted && !fieldLetters.contains(c) && c != QLatin1Char(' ')) return c;
  }
  return fallback;
}

// format without its time-zone field ("t", "tt", ...) and the blanks around it.
QString withoutTimeZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) {
      while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t')) ++i;
      while (out.endsWith(QLatin1Char(' '))) out.chop(1);
      continue;
    }
    out += c;
  }
  return out.trimmed();
}

// The candidates of a quoted list: the texts between quote characters after
// one leading quote is removed. Text after the last quote is not an item.
QStringList quotedTexts(const QString& list) {
  QStringList texts;
  const qsizetype start = list.startsWith(kQuote) ? 1 : 0;
  QString collected;
  for (qsizetype i = start; i < list.size(); ++i) {
    if (list.at(i) == kQuote) {
      texts.append(collected);
      collected.clear();
    } else {
      collected += list.at(i);
    }
  }
  return texts;
}

QString quotedForm(const QStringList& items) { return kQuote + items.join(QStringLiteral("\",\"")) + kQuote; }

// Items of a mixed list: quoted groups are items whatever they hold (commas
// too); the unquoted runs between them are split at commas. An empty piece
// next to a quoted group is only the separator before or after that group.
QStringList mixedItems(const QString& list) {
  QStringList items;
  qsizetype i = 0;
  const qsizetype n = list.size();
  bool afterGroup = false;
  while (i < n) {
    if (list.at(i) == kQuote) {
      const qsizetype close = list.indexOf(kQuote, i + 1);
      const qsizetype end = close < 0 ? n : close;
      items.append(list.mid(i + 1, end - i - 1));
      i = end + 1;
      afterGroup = true;
      continue;
    }
    qsizetype next = list.indexOf(kQuote, i);
    const bool beforeGroup = next >= 0;
    if (next < 0) next = n;
    QStringList pieces = list.mid(i, next - i).split(kComma);
    for (QString& p : pieces) p = p.trimmed();
    if (afterGroup && !pieces.isEmpty() && pieces.first().isEmpty()) pieces.removeFirst();
    if (beforeGroup && !pieces.isEmpty() && pieces.last().isEmpty()) pieces.removeLast();
    items.append(pieces);
    i = next;
    afterGroup = false;
  }
  return items;
}

}  // namespace

QString LabelValueLine(const QString& label, int width, const QString& value) {
  QString padded = label;
  if (padded.size() <= width) padded = padded.leftJustified(width + 1, QLatin1Char(' '));
  return padded + kAssign + value;
}

QString QuotedFileText(const QString& text) {
  if (text.size() <= QuotedFileTextLength) return kQuote + text + kQuote;
  return kQuote + text.left(QuotedFileTextLength) + QChar(0x2026) + kQuote;
}

QString FileLineText(const QString& name, int index, const QString& why) {
  return name + QLatin1Char(':') + QString::number(index + 1) + QStringLiteral(": ") + why;
}

QString OverlongLineText(const QStringList& lines, const QString& name, int maxLength) {
  for (int i = 0; i < lines.size(); ++i)
    if (lines.at(i).size() > maxLength)
      return FileLineText(name, i, QStringLiteral("the line is %1 characters long, longer than any line of such a file")
                                       .arg(lines.at(i).size()));
  return {};
}

QString OverlongLabelText(const QString& label, const QString& control) {
  if (label.size() <= MaxFileLabelLength) return {};
  return QStringLiteral("the label of %1 is %2 characters long, longer than a label may be (%3)")
      .arg(control, QString::number(label.size()), QString::number(MaxFileLabelLength));
}

QString LineValue(const QString& line) {
  const qsizetype p = line.indexOf(kAssign);
  return p < 0 ? line.mid(2) : line.mid(p + kAssign.size());
}

QString LineLabel(const QString& line) {
  const qsizetype p = line.indexOf(kAssign);
  return p < 2 ? QString() : line.left(p - 2);
}

QString CheckBoxToLine(const QCheckBox* box, int width) {
  return LabelValueLine(box->text(), width, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

QString RadioGroupToLine(RadioGroup* group, int width) {
  QString caption = group->Caption();
  if (caption.startsWith(QLatin1Char(' '))) caption.remove(0, 1);
  if (group->ItemIndex() < 0 && group->Count() > 0) group->SetItemIndex(0);
  const int index = group->ItemIndex();
  return LabelValueLine(caption, width, index >= 0 ? group->Items().at(index) : QString());
}

QString ComboBoxToLine(QComboBox* combo, const QLabel* label, int width) {
  if (combo->currentIndex() < 0 && combo->count() > 0) combo->setCurrentIndex(0);
  return LabelValueLine(label ? label->text() : QString(), width, combo->currentText());
}

QString EditToLine(const QLineEdit* edit, const QLabel* label, int width) {
  return LabelValueLine(label ? label->text() : QString(), width, edit->text());
}

void CheckBoxFromLine(QCheckBox* box, const QString& line) {
  box->setChecked(LineValue(line) == QLatin1String("1"));
}

bool RadioGroupFromLine(RadioGroup* group, const QString& line) {
  const QString value = LineValue(line);
  const QStringList items = group->Items();
  for (int i = 0; i < items.size(); ++i) {
    if (items[i].compare(value, Qt::CaseInsensitive) == 0) {
      group->SetItemIndex(i);
      return true;
    }
  }
  return false;
}

bool ComboBoxFromLine(QComboBox* combo, const QString& line) {
  const QString value = LineValue(line);
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).compare(value, Qt::CaseInsensitive) == 0) {
      combo->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

void EditFromLine(QLineEdit* edit, QLabel* label, const QString& line) {
  if (label) label->setText(LineLabel(line));
  edit->setText(FixDecimalSeparator(LineValue(line)));
}

QString FixDecimalSeparator(const QString& text) {
  const QString point = QLocale().decimalPoint();
  QString out = text;
  if (point == QLatin1String(".")) {
    const qsizetype p = out.indexOf(QLatin1Char(','));
    if (p >= 0) out[p] = QLatin1Char('.');
  } else if (point == QLatin1String(",")) {
    const qsizetype p = out.indexOf(QLatin1Char('.'));
    if (p >= 0) out[p] = QLatin1Char(',');
  }
  return out;
}

QChar LocaleDateSeparator() {
  return separatorOf(QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("dMy"), QLatin1Char('/'));
}

QChar LocaleTimeSeparator() {
  return separatorOf(QLocale().timeFormat(QLocale::ShortFormat), QStringLiteral("hHmszaApPt"),
                     QLatin1Char(':'));
}

QString FixDateSeparators(const QString& text) {
  const QChar sep = LocaleDateSeparator();
  QString out = text;
  for (QChar& c : out)
    if (!isDigit(c) && c != sep) c = sep;
  return out;
}

QString FixTimeSeparators(const QString& text) {
  const QChar sep = LocaleTimeSeparator();
  QString out = text;
  for (QChar& c : out)
    if (!isDigit(c) && c != sep && c != QLatin1Char(' ')) c = sep;
  return out;
}

QString TimeText(const QTime& time) {
  const QLocale locale;
  return locale.toString(time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

QString TimeText(const QDateTime& value) { return TimeText(value.time()); }

QString NormalizeItemList(const QString& list, int count) {
  if (list.isEmpty() || count < 1) return list;
  const QString separator = QStringLiteral("\",\"");

  // Quoted already: count - 1 separators, and the last item's closing quote.
  {
    const QString body = list.startsWith(kQuote) ? list.mid(1) : list;
    int found = 0;
    qsizetype last = -1;
    for (qsizetype p = body.indexOf(separator); p >= 0; p = body.indexOf(separator, p + 1)) {
      ++found;
      last = p;
    }
    const qsizetype tail = last < 0 ? 0 : last + separator.size();
    if (found == count - 1 && body.indexOf(kQuote, tail) >= 0) return list;
  }

  // A plain comma list. (A list with quotes of its own is a mixed list: taking
  // its pieces as they stand would leave doubled quotes, which read back as
  // extra empty items.)
  if (!list.contains(kQuote)) {
    const QStringList pieces = list.split(kComma);
    return pieces.size() == count ? quotedForm(pieces) : list;
  }

  const QStringList items = mixedItems(list);
  return items.size() == count ? quotedForm(items) : list;
}

int ItemListIndexOf(const QString& line, const QString& list) {
  if (list.isEmpty() || line.isEmpty()) return -1;
  const QString value = LineValue(line);
  int index = 0;
  for (QString text : quotedTexts(list)) {
    if (text == QLatin1String(",")) continue;
    if (text.endsWith(kComma)) text.chop(1);
    if (text.isEmpty()) continue;
    if (text == value) return index;
    ++index;
  }
  return -1;
}

QStringList ItemListToStrings(const QString& list) {
  QStringList items;
  for (QString text : quotedTexts(list)) {
    if (text == QLatin1String(",")) continue;
    if (text.endsWith(kComma)) text.chop(1);
    items.append(text);
  }
  return items;
}
