// The VTK 4xx burner controls' windows online (frmVTKFW12, frmVTK, frmVTK2460), each on its simulated device
// through the real scan and dispatch, in German and in English: every page and sub-page passes the layout check
// once its reads are answered (tests/windows/layoutrig.h). A program of its own so that it ends in its time.
#include <QTest>

#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

class TstVtk4Layouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  void online_data() {
    OnlineRows({
        {"vtk460-fw13", true},
        {"vtk460-fw11", true},
        {"vtk2460", true},
    });
  }
  void online() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    QFETCH(int, language);
    CheckOnline(profile, radi2, language);
  }
};

QTEST_MAIN(TstVtk4Layouts)
#include "tst_vtk4layouts.moc"
