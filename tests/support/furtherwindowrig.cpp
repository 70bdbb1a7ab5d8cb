/*
 * Operates an opened window by control name, as a user would, and then judges the outcome from the
 * simulated device's request log and the texts in the rows. Both runners empty that log just
 * before the click, so the requests read afterwards belong to the action alone. The waits must
 * come before the log is read, because a job may still be sending. A failed check returns from the
 * runner only, so a caller that goes on has to ask whether the test has failed.
 */
#include "tests/support/furtherwindowrig.h"

namespace furthertest {

bool TFurtherWindow::Ready() {
  // A form that goes away ends the wait at once rather than after WaitMs, and the closing test of
  // Form then makes the result false.
  return Open() && QTest::qWaitFor([&] {
    return !Form || (Form->Pages()->isEnabled() && !Form->Core().Running(infojob::HW));
  }, WaitMs) && Form;
}
void TFurtherWindow::Click(const QString& name) {
  // A missing name or another kind of control gives null and no click, so the mistake shows only
  // in a later wait.
  if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
}
TEditGroup* TFurtherWindow::Group(const QString& name) const { return qobject_cast<TEditGroup*>(Form->Control(name)); }
QString TFurtherWindow::Row(const QString& group, int row) const {
  TEditGroup* g = Group(group);
  return g ? g->GetEditText(row).trimmed() : QString();
}
bool TFurtherWindow::Idle() {
  return QTest::qWaitFor([&] { return !Form || (!Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0); },
                         WaitMs) && Form;
}
QList<QByteArray> TFurtherWindow::Requests() const {
  QList<QByteArray> out = Rig->Sim()->Requests();
  out.removeIf([this](const QByteArray& t) {
    // The service is the second byte: 03 10 FF has 0x10 and stays in the list. A telegram too
    // short to have one counts as service 0.
    const quint8 service = t.size() > 1 ? quint8(t[1]) : 0;
    for (const QByteArray& poll : Polls)
      if (t.startsWith(poll)) return true;
    return service == ProcessService || service == 0x11 || service == 0x12 || service == 0x13;
  });
  return out;
}


QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

void HWWriteFails(TFurtherWindow& w, const QByteArray& variantCheck, int row, const QString& text,
                  const QStringList& messages, bool modeOn) {
  w.Rig->Sim()->SetAccessLevel(10);
  for (const QString& message : messages) w.Rig->Prompts.ExpectMessage(message);
  w.Group(QStringLiteral("EGrpHWParas"))->SetEditText(row, text);
  // The spy has to exist before the click, or a write that finishes at once would go unseen.
  QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
  w.Rig->Sim()->ClearRequests();
  w.Click(QStringLiteral("BtnHWWrite"));
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
  QCOMPARE(finished.first().first().toBool(), false);
  QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
  QVERIFY(w.Idle());
  const QList<QByteArray> all = w.Requests();
  // With no request at all, value(0) is an empty array, so the comparison fails instead of reading
  // past the end.
  QCOMPARE(all.value(0), variantCheck);
  QCOMPARE(all.contains(Crc("0310FF")), modeOn);
  QCOMPARE(all.contains(Crc("031000")), modeOn);
  QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  // The block is never sealed over a failed write.
  QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
}

void RefusedThenGranted(TFurtherWindow& w, int page, const QString& group, quint16 number,
                        const QString& button, const QByteArray& reset, const QString& after,
                        const QString& text) {
  w.Rig->Sim()->ClearRequests();
  w.Form->Pages()->setCurrentIndex(page);
  QTRY_COMPARE_WITH_TIMEOUT(w.Row(group, 0), QStringLiteral("9"), WaitMs);
  QVERIFY(w.Idle());
  const QByteArray read = w.Requests().value(0);
  QVERIFY(!read.isEmpty());
  TAccessSeen seen;
  w.Rig->Access.SetAccessRunner(ScriptedAccessUser({2, QStringLiteral("1234"), 0, false}, seen));
  w.Rig->Sim()->ClearRequests();
  if (reset.isEmpty()) {
    // The fault is keyed by the first four bytes of the page's own read, in upper-case hex, so
    // that request is the one refused.
    QVERIFY(w.Rig->Sim()->InjectFault(QStringLiteral("nak@") + QString::fromLatin1(read.left(4).toHex().toUpper())));
    w.Rig->Sim()->SetInfoValue(number, 7);
  } else {
    w.Rig->Sim()->SetAccessLevel(0);
  }
  w.Click(button);
  QTRY_COMPARE_WITH_TIMEOUT(seen.Dialogs, 1, WaitMs);
  QVERIFY(w.Idle());
  QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  QCOMPARE(w.Row(after, 0), text);
  if (reset.isEmpty()) {
    QVERIFY(w.Rig->Sim()->StatisticsClearTelegrams().isEmpty());
    // The log was cleared after the page's first read, so the two are the refused read and its
    // repeat.
    QCOMPARE(w.Requests().count(read), 2);
  } else {
    QCOMPARE(w.Rig->Sim()->StatisticsClearTelegrams(), QList<QByteArray>(2, reset));
    QCOMPARE(w.Rig->Sim()->InfoValue(number), quint16(0));
  }
}

}  // namespace furthertest
