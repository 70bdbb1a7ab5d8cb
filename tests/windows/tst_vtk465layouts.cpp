// The VTK 465 windows of both firmware generations online (frmVTK465, frmVTK465_FW2), each on its simulated
// device through the real scan and dispatch, in German and in English: every page and sub-page passes the layout
// check once its reads are answered (tests/windows/layoutrig.h). A program of its own so that it ends in its
// time.
#include <QTest>

#include "tests/windows/layoutrig.h"

using namespace Qt::StringLiterals;
using namespace layouttest;

class TstVtk465Layouts : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TInfoNumberForm::HWReadDelayMs = 0; }

  void online_data() {
    OnlineRows({
        {"vtk465-fw01", true},
        {"vtk465-fw03", true},
    });
  }
  void online() {
    QFETCH(QString, profile);
    QFETCH(bool, radi2);
    QFETCH(int, language);
    CheckOnline(profile, radi2, language);
  }
};

QTEST_MAIN(TstVtk465Layouts)
#include "tst_vtk465layouts.moc"
