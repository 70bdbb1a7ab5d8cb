#pragma once
// A window of the further info-number families (MRQ 7xx, MRZ 700/710, UKN 2xx) opened on its simulated device
// over a pseudo-terminal, with the helpers their window tests share, and the runners of the failure rows they
// have in common: a HW write that fails at level 10, and a statistics read or reset refused for access and
// then granted.

#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "bus/chipcomcrc.h"
#include "core/widgets/editgroup.h"
#include "devices/infonumber/core/writesequence.h"
#include "tests/devices/infonumber/openedwindowrig.h"
#include "tests/shell/accessrig.h"

namespace furthertest {

inline constexpr int WaitMs = 20000;

// A request with its CRC.
inline QByteArray Crc(const char* hex) {
  QByteArray t = QByteArray::fromHex(hex);
  ChipComAppendCrc(nullptr, t);
  return t;
}

struct TFurtherWindow : TOpenedInfoWindow {
  // processService: the service byte of the family's process image request; polls: the leading bytes of its
  // other polls. Requests() leaves both out.
  TFurtherWindow(const QString& device, int firmware, QList<QPair<quint16, quint16>> values,
                 quint8 processService = 0x41, QList<QByteArray> polls = {})
      : TOpenedInfoWindow(device, firmware, std::move(values)), ProcessService(processService),
        Polls(std::move(polls)) {}
  // Opened, and the HW list the window reads at opening read, with the pages free.
  bool Ready() {
    return Open() && QTest::qWaitFor([&] {
      return !Form || (Form->Pages()->isEnabled() && !Form->Core().Running(infojob::HW));
    }, WaitMs) && Form;
  }
  void Click(const QString& name) {
    if (auto* b = qobject_cast<QPushButton*>(Form->Control(name))) b->click();
  }
  TEditGroup* Group(const QString& name) const { return qobject_cast<TEditGroup*>(Form->Control(name)); }
  QString Row(const QString& group, int row) const {
    TEditGroup* g = Group(group);
    return g ? g->GetEditText(row).trimmed() : QString();
  }
  // Every job idle and the cursor given back.
  bool Idle() {
    return QTest::qWaitFor([&] { return !Form || (!Form->Core().AnyJobActive() && Form->Core().BusyCount() == 0); },
                           WaitMs) && Form;
  }
  // The device's requests without the polls and the access dialog's own telegrams.
  QList<QByteArray> Requests() const {
    QList<QByteArray> out = Rig->Sim()->Requests();
    out.removeIf([this](const QByteArray& t) {
      const quint8 service = t.size() > 1 ? quint8(t[1]) : 0;
      for (const QByteArray& poll : Polls)
        if (t.startsWith(poll)) return true;
      return service == ProcessService || service == 0x11 || service == 0x12 || service == 0x13;
    });
    return out;
  }

  quint8 ProcessService;
  QList<QByteArray> Polls;
};

// A HW write at level 10, with the HW row changed to text, that the fault the caller set up makes fail: the
// write ends unsuccessful with message shown, every job idle, the variant check sent first, programming mode
// switched on and off again exactly when modeOn and off at the end, the block never sealed.
inline void HWWriteFails(TFurtherWindow& w, const QByteArray& variantCheck, int row, const QString& text,
                         const QStringList& messages, bool modeOn) {
  w.Rig->Sim()->SetAccessLevel(10);
  for (const QString& message : messages) w.Rig->Prompts.ExpectMessage(message);
  w.Group(QStringLiteral("EGrpHWParas"))->SetEditText(row, text);
  QSignalSpy finished(&w.Form->Writes(), &TWriteSequence::Finished);
  w.Rig->Sim()->ClearRequests();
  w.Click(QStringLiteral("BtnHWWrite"));
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, WaitMs);
  QCOMPARE(finished.first().first().toBool(), false);
  QVERIFY(QTest::qWaitFor([&] { return w.Rig->Prompts.AllAnswered(); }, WaitMs));
  QVERIFY(w.Idle());
  const QList<QByteArray> all = w.Requests();
  QCOMPARE(all.value(0), variantCheck);
  QCOMPARE(all.contains(Crc("0310FF")), modeOn);
  QCOMPARE(all.contains(Crc("031000")), modeOn);
  QVERIFY(!w.Rig->Sim()->ProgrammingMode());
  // The block is never sealed over a failed write.
  QVERIFY(w.Rig->Sim()->CheckCellWrites().isEmpty());
}

// A statistics page's read or reset refused for access and granted by the scripted user. The window holds 9 in
// number, shown in row 0 of group once page is shown. reset empty: the page's first read telegram is refused
// once and the device then holds 7; the grant reads again (two reads) and never resets. Else the reset goes
// out at level 0, is refused, and the grant sends it once more; the device's counter is then 0. Either way
// row 0 of after shows text, nothing is pending and programming mode is off.
inline void RefusedThenGranted(TFurtherWindow& w, int page, const QString& group, quint16 number,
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
    QCOMPARE(w.Requests().count(read), 2);
  } else {
    QCOMPARE(w.Rig->Sim()->StatisticsClearTelegrams(), QList<QByteArray>(2, reset));
    QCOMPARE(w.Rig->Sim()->InfoValue(number), quint16(0));
  }
}

}  // namespace furthertest
