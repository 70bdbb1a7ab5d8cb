// The RQ 20 and Ovrex windows when things go wrong, end to end on the
// simulated devices: a read or a write that falls silent at an item, a
// refused read, another device at the write, a bad block after a read, and
// the line lost while a view polls. Each job ends with the window's own
// failure text and goes idle; nothing more is written. And a typed value
// longer than its row (the flame unit's rows as well).

#include <QLineEdit>
#include <QTest>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "devices/eeprom/core/processpoller.h"
#include "tests/devices/eeprom/compactrig.h"

using namespace Qt::StringLiterals;
using namespace compacttest;

namespace {

struct TDevice {
  QString Profile;
  int ParamPage = 0;
  QString Failure;
  QString Row;  // a parameter row the write changes
};

TDevice DeviceOf(bool ovrex) {
  return ovrex ? TDevice{u"ovrex"_s, 1, u"Error during translation!"_s, u"EGrpPRestFS/2"_s}
               : TDevice{u"rq20"_s, 2, u"Error during transfer!"_s, u"EGrpPRestFS/1"_s};
}

qsizetype Count(const QStringList& wire, QChar letter) {
  return std::count_if(wire.begin(), wire.end(), [&](const QString& s) { return s.startsWith(letter); });
}

}  // namespace

class TestRq20OvrexFaults : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TLangTexts::Instance().SetLanguage(LangEnglish); }
  void init() { TProcessPoller::PeriodMs = 500; }

  void jobFailures_data() {
    QTest::addColumn<bool>("ovrex");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("when");  // "read": before a read; "read item"/"write item": after the job's first items; "write": before a write
    for (const bool ovrex : {false, true}) {
      const char* w = ovrex ? "Ovrex" : "RQ 20";
      QTest::addRow("%s silent at a read item", w) << ovrex << u"silence:100000"_s << u"read item"_s;
      QTest::addRow("%s silent at a write item", w) << ovrex << u"silence:100000"_s << u"write item"_s;
      QTest::addRow("%s refused read", w) << ovrex << u"refuse:100000"_s << u"read"_s;
      QTest::addRow("%s another device", w) << ovrex << u"otherident"_s << u"write"_s;
      QTest::addRow("%s bad block", w) << ovrex << u"badblock=EEA_CONST_CRC"_s << u"read"_s;
    }
  }
  void jobFailures() {
    QFETCH(bool, ovrex);
    QFETCH(QString, fault);
    QFETCH(QString, when);
    const TDevice d = DeviceOf(ovrex);
    TDeviceRig r = OpenDevice(d.Profile);
    QVERIFY(r.Window);
    QVERIFY(ReadAtFirstVisit(r, d.ParamPage));
    QVERIFY(Quiet(r.Sim()));
    const QString before = r.Core().Form().Control(d.Row)->Text;
    const bool badBlock = fault.startsWith(u"badblock"_s);
    const bool write = when.startsWith(u"write"_s);
    r.Rig->Prompts.ExpectMessage(badBlock ? u"CRC-Error!"_s : fault == u"otherident"_s ? u"Different device"_s : d.Failure);
    if (!when.endsWith(u"item"_s)) QVERIFY(r.Sim().InjectFault(fault));
    const int answeredBefore = r.Rig->Eeprom()->ClosingItems();
    if (write) {
      r.Core().Form().SetText(d.Row, u"4660"_s);  // both bytes change
      QCOMPARE(r.Core().WriteParameters(), TWriteStart::Started);
    } else {
      QVERIFY(r.Core().ReadParameters());
    }
    if (when.endsWith(u"item"_s)) {
      const QChar letter = write ? u'W' : u'R';
      QTRY_VERIFY_WITH_TIMEOUT(Count(Wire(r.Sim()), letter) >= 1, JobWaitMs);
      QVERIFY(r.Sim().InjectFault(fault));
    }
    QTRY_VERIFY_WITH_TIMEOUT(r.Rig->Prompts.AllAnswered() && !r.Core().Busy(), 2 * JobWaitMs);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(r.Rig->Prompts.Shown().size(), 1);  // no restart message: no write completed
    QVERIFY(NothingQueued(r.Core()));
    QVERIFY(Button(r.Window, CompactFSRead)->isEnabled());
    QCOMPARE(r.Rig->Eeprom()->ClosingItems(), answeredBefore);
    if (!write) {
      for (const QString& item : Wire(r.Sim())) QVERIFY2(!item.startsWith(u'W'), qPrintable(item));
      // A bad block's values stay shown.
      if (badBlock) QCOMPARE(r.Core().Form().Control(d.Row)->Text, before);
    }
    if (fault == u"otherident"_s) QCOMPARE(Count(Wire(r.Sim()), u'W'), 0);
    r.Sim().ClearFaults();
  }

  // The line lost while a view polls: no job message, the window goes
  // offline and nothing stays queued.
  void lostWhilePolling_data() {
    QTest::addColumn<bool>("ovrex");
    QTest::newRow("RQ 20") << false;
    QTest::newRow("Ovrex") << true;
  }
  void lostWhilePolling() {
    QFETCH(bool, ovrex);
    const TDevice d = DeviceOf(ovrex);
    TDeviceRig r = OpenDevice(d.Profile);
    QVERIFY(r.Window);
    if (ovrex) QVERIFY(ReadAtFirstVisit(r, d.ParamPage));
    QTRY_VERIFY_WITH_TIMEOUT(Count(Wire(r.Sim()), u'D') > 0, JobWaitMs);
    QVERIFY(r.Sim().InjectFault(u"disconnect=60000"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!ActiveProtocol || !ActiveProtocol->IsOpen(), JobWaitMs);
    QCoreApplication::sendPostedEvents();
    r.Window->Pages()->setCurrentIndex(d.ParamPage == 2 ? 0 : d.ParamPage);
    r.Core().Activate();
    QVERIFY(!r.Core().Online());
    QVERIFY(!Button(r.Window, CompactFSRead)->isEnabled());
    QVERIFY(NothingQueued(r.Core()));
    QVERIFY(r.Rig->Prompts.Shown().isEmpty());
    r.Sim().ClearFaults();
  }

  // A typed value longer than its row: what does not fit is not typed. A
  // row's length is the one its window gives, else what its value range
  // takes; what the window itself shows in the row is never cut.
  void typedBeyondTheRow_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::newRow("RQ 20, a byte") << u"rq20"_s << 2 << u"EGrpPRestFS"_s << 0 << u"255"_s;
    QTest::newRow("RQ 20, a 16-bit value") << u"rq20"_s << 2 << u"EGrpPRestFS"_s << 1 << u"65535"_s;
    QTest::newRow("Ovrex, five characters") << u"ovrex"_s << 1 << u"EGrpPRestFS"_s << 0 << u"00255"_s;
    QTest::newRow("UKN 110, five characters") << u"ukn110"_s << 1 << u"EGrpPRestFS"_s << 0 << u"00125"_s;
    QTest::newRow("UKN 110, four characters") << u"ukn110"_s << 1 << u"EGrpFlParas"_s << 1 << u"0050"_s;
  }
  void typedBeyondTheRow() {
    QFETCH(QString, profile);
    QFETCH(int, page);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(QString, typed);
    TDeviceRig r = OpenDevice(profile);
    QVERIFY(r.Window);
    QVERIFY(ReadAtFirstVisit(r, page));
    QLineEdit* edit = Row(r.Window, group.toLatin1().constData(), row);
    QVERIFY(edit && edit->isEnabled());
    edit->clear();
    QTest::keyClicks(edit, typed + u"9876"_s);
    QCOMPARE(edit->text(), typed);
    // A longer text the window shows stays whole.
    edit->setText(u"1234567"_s);
    QCOMPARE(edit->text(), u"1234567"_s);
  }
};

QTEST_MAIN(TestRq20OvrexFaults)
#include "tst_rq20ovrexfaults.moc"
