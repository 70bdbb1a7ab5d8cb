// The EEPROM image file tool on the simulated laboratory device at 2400 Bd:
// a read of 0..511 into an image text, and the transfer of a KPX text of 256
// data lines, each with its telegrams beside the wire's lower bound.
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <functional>

#include "bench/benchrig.h"
#include "core/busdevice.h"
#include "core/prompt.h"
#include "core/workdir.h"
#include "shell/windowcontext.h"
#include "sim/eepromdevice.h"
#include "sim/simulator.h"
#include "tools/common/toolcore.h"
#include "tools/epx/epxcore.h"
#include "tools/epx/epxrules.h"

namespace {

// Inputs answered in order, the open dialog with a set file, every box with its first button.
class TEpxBenchPrompts final : public IPromptService {
 public:
  TEpxBenchPrompts() { m_previous = SetPromptService(this); }
  ~TEpxBenchPrompts() override { SetPromptService(m_previous); }
  int MessageBox(PromptIcon, const QString&, const QString& text, int buttons) override {
    Texts << text;
    for (int b = PbOk; b <= PbIgnore; b <<= 1)
      if (buttons & b) return b;
    return PbOk;
  }
  bool InputText(const QString&, const QString&, QString& value) override {
    if (Inputs.isEmpty()) return false;
    value = Inputs.takeFirst();
    return true;
  }
  QString OpenFileName(const FileDialogRequest&) override { return OpenFile; }
  QString SaveFileName(const FileDialogRequest&) override { return {}; }
  bool PrintDialog(QPrinter*) override { return false; }

  QStringList Inputs;
  QString OpenFile;
  QStringList Texts;

 private:
  IPromptService* m_previous = nullptr;
};

void benchOnLab(QTextStream& out, const char* bench, const std::function<bool(TEpxCore&, TEpxBenchPrompts&)>& run) {
  constexpr int kBaud = 2400;
  constexpr int kPort = 19;
  // Hundreds of handshakes in a row: a loaded machine may hold the program between two bytes of one.
  constexpr int kQuietMs = 1500;
  TEepromBenchRig rig(QStringLiteral("editor-lab"), kBaud, kPort, QStringLiteral("lab"), kQuietMs);
  if (!rig.StartAndOpen(out, bench)) return;
  const QString file = WriteEepromSymbolFile(WorkDir, rig.Profile());
  TEpxBenchPrompts prompts;
  TToolCore tool(TWindowContext::ForTool(QStringLiteral("frmEPXFile"), QString(), {}));
  TEpxCore core(tool, nullptr, nullptr);
  if (file.isEmpty() || !core.Open(QStringLiteral("lab"), TBusDevice::Create(QStringLiteral("Entwicklung"), file))) {
    out << "BENCH " << bench << " failed: no description\n";
    return;
  }
  TEpxCore::WriteDelayMs = 0;
  rig.ClearCounts();
  QElapsedTimer timer;
  timer.start();
  bool ok = false;
  QObject::connect(&core, &TEpxCore::TransferEnded, [&](bool ended) { ok = ended; });
  if (!run(core, prompts) || !BenchWaitUntil([&] { return !core.Busy(); }, 600000) || !ok) {
    out << "BENCH " << bench << " failed: the transfer did not end well at item " << core.Progress() << " ("
        << prompts.Texts.join(QLatin1Char('|')) << ")\n";
    return;
  }
  rig.ReportAgainstWire(out, bench, timer);
}

}  // namespace

void benchEpxRead(QTextStream& out) {
  benchOnLab(out, "epx_read_512_2400bd", [](TEpxCore& core, TEpxBenchPrompts& prompts) {
    prompts.Inputs = {QStringLiteral("0;511")};
    core.Read();
    return core.Busy();
  });
}

void benchKpxTransfer(QTextStream& out) {
  benchOnLab(out, "kpx_transfer_256_2400bd", [](TEpxCore& core, TEpxBenchPrompts& prompts) {
    constexpr int kFirst = 768;
    QStringList image{QStringLiteral("lab.syc")};
    for (int i = 0; i < 256; ++i) image << EpxDataLine(kFirst + i, i, QString());
    const TKpxBuild kpx = BuildKpx(image, QString::number(kFirst), QString::number(kFirst + 255),
                                   QStringLiteral("0"), core.Texts());
    const QString path = WorkDir + QStringLiteral("/bench.KPX");
    QFile f(path);
    if (!kpx.Error.isEmpty() || !f.open(QIODevice::WriteOnly)) return false;
    f.write((EpxSaveLines(kpx.Lines, core.Texts()).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    f.close();
    prompts.OpenFile = path;
    if (!core.Load()) return false;
    core.Write();
    return core.Busy();
  });
}
