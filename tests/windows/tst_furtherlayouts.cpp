// The VTK 5xx, MRQ 7xx and MRZ 710 windows online, each on its simulated device through the real scan and
// dispatch, in German and in English: every page and sub-page passes the layout check once its reads are
// answered (tests/windows/layoutrig.h). A program of its own so that it ends in its time.
#include <QTest>

#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

class TstFurtherLayouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  void online_data() {
    OnlineRows({
        {"vtk560", false},
        {"mrq760", false},
        {"mrz710", false},
    });
  }
  void online() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    QFETCH(int, language);
    CheckOnline(profile, radi2, language);
  }
};

QTEST_MAIN(TstFurtherLayouts)
#include "tst_furtherlayouts.moc"
