/*
 * Measures two values on the device, puts them into rows of the window and starts the write of
 * their page; also makes the button that runs this. Both reads must succeed before a row changes.
 * The window can close while a read or the question is running, so a guarded pointer is tested
 * before the window is used again. A property on the window marks the write from its start to the
 * end of the job, and Calibrating reports it.
 */
#include "devices/eeprom/vtk4/calibration.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/ui/eepromwindow.h"
#include "devices/eeprom/ui/formbinder.h"

namespace Vtk4 {

namespace {

const QString CalibrationButton = QStringLiteral("btnCalib");
// Set on the window while the calibration writes.
const char* const CalibratingProperty = "vtk4Calibrating";

QString Text(const QString& key, const QString& fallback) { return LangText(key, fallback); }

}  // namespace

bool Calibrating(const TEepromWindow& w) { return w.property(CalibratingProperty).toBool(); }

bool Calibrate(TEepromWindow& w, const TCalibration& c) {
  TEepromJobEngine* engine = w.Engine();
  if (!engine || w.Level() != TEepromWindow::LevelOnline || w.PageBusy(c.Page)) return false;
  ShowMessage(Text(QStringLiteral("strcKalibrieren"), QStringLiteral("For calibration disconnect Io-input!")));
  const std::optional<int> ion = w.Symbols().RamAddress(QStringLiteral("Z_Ion"));
  const std::optional<int> test = w.Symbols().RamAddress(QStringLiteral("Ion_Tst_0"));
  QPointer<TEepromWindow> alive(&w);
  TSyncReader reader([alive, engine] { return !alive || engine->Closed(); });
  const std::optional<quint8> offset = ion && alive ? reader.Read('D', quint16(*ion)) : std::nullopt;
  // Read only after the first value arrived. Success is told by the optional, so a measured 0
  // counts as a value.
  const std::optional<quint8> value = offset && test && alive ? reader.Read('D', quint16(*test)) : std::nullopt;
  if (!alive || engine->Closed()) return false;
  if (!offset || !value) {
    ShowWarning(Text(QStringLiteral("strcErrorDuringTranslation"), QStringLiteral("Error during data transfer!")));
    return false;
  }
  w.Form().SetText(c.OffsetRow, QString::number(*offset));
  w.Form().SetText(c.TestValueRow, QString::number(*value));
  w.Binder().Show(QStringList{c.OffsetRow, c.TestValueRow});
  // Cancelling leaves the measured values in the rows; nothing has been written.
  if (c.AskFirst && !AskOkCancel(Text(QStringLiteral("strcDatenEintragen"), QStringLiteral("Transfer data now."))))
    return false;
  if (!alive || engine->Closed()) return false;
  // Set before WritePage because the form is taken as the write starts; a write that does not
  // start clears it again below.
  w.setProperty(CalibratingProperty, true);
  const TWriteStart started = w.WritePage(c.Page);
  // The write takes the form into the edit image at its start and again after
  // its copy read, so the flag stays until the job ends.
  if (started == TWriteStart::Started)
    QObject::connect(engine, &TEepromJobEngine::JobEnded, &w, [alive] {
      if (alive) alive->setProperty(CalibratingProperty, false);
    }, Qt::SingleShotConnection);
  else
    w.setProperty(CalibratingProperty, false);
  return started == TWriteStart::Started;
}

QPushButton* AddCalibrationButton(TEepromWindow& w, const QString& besideButton, const TCalibration& c) {
  QPushButton* beside = w.Button(besideButton);
  QWidget* sheet = beside ? beside->parentWidget() : nullptr;
  if (!sheet || !sheet->layout() || sheet->layout()->count() == 0) return nullptr;
  // The button row must be a box layout standing last in the sheet's layout; otherwise no button
  // is made.
  auto* row = qobject_cast<QBoxLayout*>(sheet->layout()->itemAt(sheet->layout()->count() - 1)->layout());
  if (!row) return nullptr;
  auto* calib = new QPushButton(sheet);
  calib->setObjectName(CalibrationButton);
  row->addWidget(calib);
  calib->setText(LangText(w.Kind().FormName + QLatin1Char('.') + CalibrationButton, QStringLiteral("Calibration")));
  w.AddButton(CalibrationButton, calib);
  // The calibration is copied into the handler, as the caller's object may be gone by the time of
  // a click.
  QObject::connect(calib, &QPushButton::clicked, &w, [&w, c] { Calibrate(w, c); });
  return calib;
}

}  // namespace Vtk4
