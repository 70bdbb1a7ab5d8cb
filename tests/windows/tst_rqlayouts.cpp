// The RQ 40 and RQX actuator windows online, each on its simulated device through the real scan and dispatch, in
// German and in English: every page and sub-page passes the layout check once its reads are answered
// (tests/windows/layoutrig.h). A program of its own so that it ends in its time.
#include <QPushButton>
#include <QTest>

#include "core/widgets/editgroup.h"

#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

class TstRqLayouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  // The step buttons of the analog input's filter and hysteresis stand on the row of the value each steps,
  // right of it, both visible.
  void stepButtonsBesideTheirValues_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("RQ 40") << u"frmRQ40_neu"_s << u"SpinBtn"_s;
    QTest::newRow("RQX") << u"frmRQX"_s << u"SpnBtn"_s;
  }
  void stepButtonsBesideTheirValues() {
    QFETCH(QString, form);
    QFETCH(QString, prefix);
    DeviceWindowRig rig;
    TLenientPrompts prompts;
    RegisterAll(rig.Registry);
    rig.Area().resize(Screen);
    rig.EnterDevice(u"RQ40 4-20mA -Fw02"_s, form, u"RQ40"_s, IdentFor(form));
    QMdiSubWindow* sub = rig.OpenDeviceWindow();
    QVERIFY(sub && sub->widget());
    sub->showMaximized();
    QWidget* window = sub->widget();
    for (const QString& value : {u"EdtFilt"_s, u"EdtHyst"_s}) {
      auto* group = window->findChild<TEditGroup*>(value);
      QVERIFY2(group, qPrintable(value));
      QTabWidget* tabs = window->findChild<QTabWidget*>(u"PgeCtrl"_s);
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(group)) tabs->setCurrentIndex(i);
      QCoreApplication::processEvents();
      QVERIFY2(group->isVisible(), qPrintable(value));
      const QRect edit = layoutcheck::RectIn(group->GetEdit(0), window);
      int left = edit.right();
      for (const char* step : {"Up", "Down"}) {
        const QString name = prefix + value.mid(3) + QLatin1String(step);
        auto* button = window->findChild<QPushButton*>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        const QRect r = layoutcheck::RectIn(button, window);
        QVERIFY2(r.center().y() >= edit.top() && r.center().y() <= edit.bottom() && r.left() > left &&
                     r.left() - left < 3 * r.width(),
                 qPrintable(u"%1 at %2,%3 beside %4 at %5,%6"_s.arg(name).arg(r.x()).arg(r.y()).arg(value)
                                .arg(edit.x()).arg(edit.y())));
        left = r.right();
      }
    }
  }

  void online_data() {
    OnlineRows({
        {"rq40-fw02", true},
        {"rqxa-fw01", true},
    });
  }
  void online() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    QFETCH(int, language);
    CheckOnline(profile, radi2, language);
  }
};

QTEST_MAIN(TstRqLayouts)
#include "tst_rqlayouts.moc"
