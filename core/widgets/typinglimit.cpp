#include "core/widgets/typinglimit.h"

#include <QLineEdit>

namespace {

// Lives as a child of its edit and goes with it.
class TTypingLimit : public QObject {
 public:
  TTypingLimit(QLineEdit* edit, int limit) : QObject(edit), m_edit(edit), m_limit(limit), m_before(edit->text()) {
    // textEdited comes before textChanged: the filter still sees the text
    // as it was before the user's change.
    connect(edit, &QLineEdit::textEdited, this, &TTypingLimit::filter);
    connect(edit, &QLineEdit::textChanged, this, [this] { m_before = m_edit->text(); });
  }

  int Limit() const { return m_limit; }
  void SetLimit(int limit) { m_limit = limit; }

 private:
  void filter() {
    if (m_limit <= 0) return;
    const QString before = m_before;
    const QString after = m_edit->text();
    // Text longer than the limit that was there already may stay; the user's
    // change may not make the edit longer than that.
    const qsizetype room = qMax(qsizetype(m_limit), before.size());
    if (after.size() <= room) return;
    // The part the user entered ends at the cursor; what follows it is the
    // old text's end, what precedes it the old text's start.
    qsizetype tail = after.size() - m_edit->cursorPosition();
    if (tail < 0 || tail > before.size() || after.right(tail) != before.right(tail)) {
      tail = 0;
      while (tail < before.size() && tail < after.size() &&
             before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    }
    const qsizetype most = qMin(before.size(), after.size()) - tail;
    qsizetype head = 0;
    while (head < most && before[head] == after[head]) ++head;
    const QString entered = after.mid(head, after.size() - head - tail);
    const QString kept = entered.left(qMax(qsizetype(0), room - head - tail));
    m_edit->setText(after.left(head) + kept + after.right(tail));
    m_edit->setCursorPosition(int(head + kept.size()));
  }

  QLineEdit* m_edit;
  int m_limit;
  QString m_before;
};

TTypingLimit* limiterOf(const QLineEdit* edit) {
  if (!edit) return nullptr;
  for (QObject* child : edit->children())
    if (auto* limiter = dynamic_cast<TTypingLimit*>(child)) return limiter;
  return nullptr;
}

}  // namespace

void LimitTyping(QLineEdit* edit, int limit) {
  if (!edit) return;
  if (TTypingLimit* existing = limiterOf(edit))
    existing->SetLimit(limit);
  else
    new TTypingLimit(edit, limit);
}

int TypingLimit(const QLineEdit* edit) {
  const TTypingLimit* limiter = limiterOf(edit);
  return limiter ? qMax(0, limiter->Limit()) : 0;
}
