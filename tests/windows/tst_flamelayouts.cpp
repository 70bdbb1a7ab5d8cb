// The UKN 2xx, JNP 121 and compact UKN 110 windows online, each on its simulated device through the real scan
// and dispatch, in German and in English: every page and sub-page passes the layout check once its reads are
// answered (tests/windows/layoutrig.h). A program of its own so that it ends in its time.
#include <QTest>

#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

class TstFlameLayouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  void online_data() {
    OnlineRows({
        {"ukp244", false},
        {"jnp121", false},
        {"ukn110", true},
    });
  }
  void online() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    QFETCH(int, language);
    CheckOnline(profile, radi2, language);
  }
};

QTEST_MAIN(TstFlameLayouts)
#include "tst_flamelayouts.moc"
