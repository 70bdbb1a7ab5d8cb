// The VTK 370 and VTK 300 windows online, each on its simulated device through the real scan and dispatch, in
// German and in English: every page and sub-page passes the layout check once its reads are answered
// (tests/windows/layoutrig.h). A program of its own so that it ends in its time.
#include <QTest>

#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

class TstVtk3Layouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  void online_data() {
    // The fields still cut: their widths are not yet taken from what they show.
    OnlineRows({
        {"vtk370-fw03", true,
         {u"CbBxDG"_s, u"CbBxDGKunde"_s, u"CbBxDGMax"_s, u"CbBxDGmaxKunde"_s, u"CbBxDL"_s, u"CbBxDLKunde"_s}},
        {"vtk300-fw04", true},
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

QTEST_MAIN(TstVtk3Layouts)
#include "tst_vtk3layouts.moc"
