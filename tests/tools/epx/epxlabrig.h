#pragma once
// The image file tool's window in the real main window: RAdi2 on a
// pseudo-terminal to the simulated laboratory device, the device scanned
// (its symbol file in the working directory), the window opened from
// Extras > "&Sonderzugriff", and a user who answers the prompts by script.

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <optional>

#include "core/prompt.h"
#include "devices/eeprom/core/eepromjobs.h"
#include "sim/eepromdevice.h"
#include "sim/radi2memory.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/radi2wire.h"
#include "tests/support/scriptedprompts.h"
#include "tests/tools/editorlabrig.h"
#include "tests/tools/toolwindowrig.h"
#include "tools/epx/epxcore.h"
#include "tools/epx/epxfile.h"

// Runs before a message box whose text holds a part is answered (the user
// does something on the device meanwhile), then lets the script answer.
class TPromptHook final : public IPromptService {
 public:
  explicit TPromptHook(ScriptedPrompts& script) : m_script(script) { m_previous = SetPromptService(this); }
  ~TPromptHook() override { SetPromptService(m_previous); }
  void Before(const QString& part, std::function<void()> what) {
    m_part = part;
    m_what = std::move(what);
  }
  int MessageBox(PromptIcon icon, const QString& title, const QString& text, int buttons) override {
    if (m_what && text.contains(m_part)) std::exchange(m_what, {})();
    return m_script.MessageBox(icon, title, text, buttons);
  }
  bool InputText(const QString& title, const QString& label, QString& value) override {
    return m_script.InputText(title, label, value);
  }
  QString OpenFileName(const FileDialogRequest& r) override { return m_script.OpenFileName(r); }
  QString SaveFileName(const FileDialogRequest& r) override { return m_script.SaveFileName(r); }
  bool PrintDialog(QPrinter* p) override { return m_script.PrintDialog(p); }
  bool PrintPreview(const std::function<void(QPrinter*)>& paint) override { return m_script.PrintPreview(paint); }

 private:
  ScriptedPrompts& m_script;
  IPromptService* m_previous = nullptr;
  QString m_part;
  std::function<void()> m_what;
};

struct TEpxLab {
  static inline int JobWaitMs = 60000;
  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  std::optional<SimEepromProfile> Profile;
  TMainForm* Form = nullptr;
  QString SymbolPath;

  // Scans the device of profile; false when it was not found.
  bool Scan(const QString& profile = QStringLiteral("editor-lab")) {
    TEepromJobEngine::WriteDelayMs = 0;
    TEpxCore::WriteDelayMs = 0;
    Rig.SimIdleResetMs = TEditorLabRig::HandshakeQuietMs;
    if (!Rig.StartSim(SimDeviceKind::Radi2, false, profile)) return false;
    QString error;
    Profile = SimEepromProfile::Named(profile, &error);
    if (!Profile) return false;
    SymbolPath = WriteEepromSymbolFile(Rig.Dir(), *Profile);
    if (SymbolPath.isEmpty()) return false;
    Rig.WriteIni("Protocol=SCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    Form = &Rig.Start();
    Rig.TicksToStatus();
    return WaitUntil([] { return DeviceTable().DeviceCount() == 1 && !DeviceTable().ScanActive; }, 20000);
  }
  // The window from the menu item; null when none opened.
  TfrmEPXFile* Open() {
    Form->Item(QStringLiteral("mnuSonderzugriff"))->trigger();
    const QList<QMdiSubWindow*> frames = ToolFrames(*Form, QStringLiteral("frmEPXFile"));
    return frames.size() == 1 ? qobject_cast<TfrmEPXFile*>(frames.first()->widget()) : nullptr;
  }
  void Close(TfrmEPXFile* w) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Presses a button and waits until the transfer it started is through and the prompts answered.
  bool Run(TfrmEPXFile* w, QPushButton* button) {
    if (!button->isEnabled()) return false;
    button->click();
    const bool ok = WaitUntil([&] { return !w->Core().Busy() && Prompts.AllAnswered(); }, JobWaitMs);
    QCoreApplication::sendPostedEvents();
    return ok;
  }
  // Scans, opens the window and reads the test-bench block's bytes from..to (offsets) into it; null on failure.
  TfrmEPXFile* ReadTestBench(int from, int to) {
    if (!Scan()) return nullptr;
    TfrmEPXFile* w = Open();
    const int first = Const("EEA_PRUEF_ANF");
    if (!w || first < 0) return nullptr;
    Prompts.ExpectInput(QStringLiteral("Start;Ziel:"), QStringLiteral("%1;%2").arg(first + from).arg(first + to));
    return Run(w, w->BtnEpxRead) ? w : nullptr;
  }
  int Eeprom(int address) const { return Rig.Sim->Radi2Memory().Read('R', address); }
  int Const(const char* name) const {
    const auto place = Profile->Table.PlaceOf(QString::fromLatin1(name));
    return place ? place->Address : -1;
  }
  QStringList Memo(TfrmEPXFile* w) const { return w->memoEpxFile->toPlainText().split(u'\n'); }
};
