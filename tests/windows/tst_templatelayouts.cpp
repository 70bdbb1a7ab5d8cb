// The core template's windows online (VTK 570, HLD 500), each on its simulated device through the real scan and
// dispatch, in German and in English: every page and sub-page passes the layout check once its reads are
// answered (tests/windows/layoutrig.h). A program of its own so that it ends in its time.
#include <QTest>

#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

class TstTemplateLayouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  void online_data() {
    // The fields still cut: their widths are not yet taken from what they show.
    OnlineRows({
        {"vtk570", false, {u"EdtBetriebsStatus2"_s, u"EdtHB_Step"_s}},
        {"hld500", false, {u"EdtBetriebsStatus2"_s, u"EdtHB_Step"_s, u"EgrpBetriebsstd"_s}},
    });
  }
  void online() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    QFETCH(int, language);
    QFETCH(QStringList, pending);
    CheckOnline(profile, radi2, language, pending);
  }
};

QTEST_MAIN(TstTemplateLayouts)
#include "tst_templatelayouts.moc"
