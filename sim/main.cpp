// varnik-sim: serves a simulated device on pseudo-terminals until SIGINT or SIGTERM.
#include <signal.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "sim/ebusbus.h"
#include "sim/simfaults.h"
#include "sim/simulator.h"
#include "sim/simversion.h"

int main(int argc, char** argv) {
  // The simulator thread inherits this mask, so the signals reach only the sigwait below. A shell starts
  // background jobs with SIGINT ignored, and an ignored signal never reaches sigwait: take it back first.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("varnik-sim"));
  QCoreApplication::setApplicationVersion(QString::number(kSimVersion));
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Simulated device for the Varnik program, served on pseudo-terminals.\n\n"
                     "Faults (--fault, repeatable, applied to the next requests in order):\n") +
      SimFault::Help() + QStringLiteral("\neBUS faults (--ebus --fault, repeatable):\n") +
      SimEBusBus::FaultHelp());
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption chipcom(QStringLiteral("chipcom"),
                                   QStringLiteral("Simulate a ChipCom info-number device."));
  const QCommandLineOption echo(QStringLiteral("echo"),
                                QStringLiteral("Echo every request byte (hardware echo)."));
  const QCommandLineOption baud(QStringLiteral("baud"),
                                QStringLiteral("Line rate for the byte pacing (default 9600)."),
                                QStringLiteral("N"), QStringLiteral("9600"));
  const QCommandLineOption adapter(
      QStringLiteral("adapter"),
      QStringLiteral("Also serve the wireless adapter on a second pseudo-terminal."));
  const QCommandLineOption link(
      QStringLiteral("link"), QStringLiteral("Keep a symlink to the device port at PATH (adapter: PATH-bt)."),
      QStringLiteral("PATH"));
  const QCommandLineOption fault(QStringLiteral("fault"),
                                 QStringLiteral("Inject a fault (see the list above)."),
                                 QStringLiteral("SPEC"));
  const QCommandLineOption profile(
      QStringLiteral("profile"),
      QStringLiteral(
          "Info-number profile (ChipCom) or memory profile (RAdi2) file (default: the built-in one)."),
      QStringLiteral("FILE"));
  parser.addOptions({chipcom, echo, baud, adapter, link, fault, profile});
  // RAdi2 device, its line and the foreign bus master.
  const QCommandLineOption radi2(QStringLiteral("radi2"),
                                 QStringLiteral("Simulate an RAdi2 byte-handshake device."));
  const QCommandLineOption idleMs(
      QStringLiteral("idle-ms"),
      QStringLiteral("RAdi2: silence that returns a handshake to idle (default 300)."), QStringLiteral("MS"),
      QStringLiteral("300"));
  const QCommandLineOption noAckValue(
      QStringLiteral("no-ack-value"),
      QStringLiteral("RAdi2: send nothing after the PC's ACK or NAK of a write."));
  const QCommandLineOption noDevice(
      QStringLiteral("no-device"),
      QStringLiteral("No device on the line: only the echo (with --echo) answers."));
  const QCommandLineOption foreignSync(QStringLiteral("foreign-sync"),
                                       QStringLiteral("RAdi2: another master's sync byte 0xAA every MS ms."),
                                       QStringLiteral("MS"));
  const QCommandLineOption foreignTraffic(
      QStringLiteral("foreign-traffic"),
      QStringLiteral("RAdi2: another master's 'D' handshake every MS ms (below 500 the bus never pauses)."),
      QStringLiteral("MS"));
  const QCommandLineOption stream(
      QStringLiteral("stream"),
      QStringLiteral("RAdi2: every MS ms the stream block FE FE and the values (default 261,10), low byte "
                     "first."),
      QStringLiteral("MS[:V,V...]"));
  parser.addOptions({radi2, idleMs, noAckValue, noDevice, foreignSync, foreignTraffic, stream});
  // The eBUS with its slave device.
  const QCommandLineOption ebus(QStringLiteral("ebus"),
                                QStringLiteral("Simulate an eBUS (2400 Bd) with a slave device on it."));
  const QCommandLineOption ebusSlave(
      QStringLiteral("slave"),
      QStringLiteral("eBUS: the device's slave address (default 0x08; a bus scan tries 0x08, 0xF8, 0x18, "
                     "0x38, 0x78); its master address is 5 below."),
      QStringLiteral("ADDR"), QStringLiteral("0x08"));
  parser.addOptions({ebus, ebusSlave});
  parser.process(app);

  if (int(parser.isSet(chipcom)) + int(parser.isSet(radi2)) + int(parser.isSet(ebus)) != 1) {
    err << "varnik-sim: choose the device to simulate (--chipcom, --radi2 or --ebus)\n";
    return 2;
  }
  if (parser.isSet(ebus)) {
    SimEBusOptions ebusOptions;
    bool valid = false;
    const uint slave = parser.value(ebusSlave).toUInt(&valid, 0);
    if (!valid || slave < 5 || slave > 0xFF || simebus::IsMasterAddress(quint8(slave))) {
      err << "varnik-sim: --slave needs a slave address, not \"" << parser.value(ebusSlave) << "\"\n";
      return 2;
    }
    ebusOptions.SlaveAddress = quint8(slave);
    ebusOptions.LinkPath = parser.value(link);
    ebusOptions.ProfilePath = parser.value(profile);
    SimEBusBus bus(ebusOptions);
    for (const QString& spec : parser.values(fault)) {
      if (!bus.InjectFault(spec)) {
        err << "varnik-sim: unknown or malformed eBUS fault \"" << spec << "\" (see --help)\n";
        return 2;
      }
    }
    QString error;
    if (!bus.Start(&error)) {
      err << "varnik-sim: " << error << "\n";
      return 1;
    }
    out << "varnik-sim " << kSimVersion << ": eBUS at 2400 Bd, device at slave 0x"
        << QString::number(bus.SlaveAddress(), 16).toUpper() << " / master 0x"
        << QString::number(bus.MasterAddress(), 16).toUpper() << "\n";
    out << "device: " << bus.DevicePort() << "\n";
    if (!ebusOptions.LinkPath.isEmpty()) out << "link: " << bus.DeviceLink() << "\n";
    out << "Stop with Ctrl+C.\n";
    out.flush();
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    bus.Stop();
    out << "varnik-sim: stopped\n";
    return 0;
  }
  auto positive = [&](const QCommandLineOption& option, int* value) {
    bool valid = false;
    *value = parser.value(option).toInt(&valid);
    if (valid && *value > 0) return true;
    err << "varnik-sim: --" << option.names().constFirst() << " needs a positive number, not \""
        << parser.value(option) << "\"\n";
    return false;
  };
  SimOptions options;
  if (parser.isSet(radi2)) {
    options.Device = SimDeviceKind::Radi2;
    options.ValueAfterAck = !parser.isSet(noAckValue);
    if (!positive(idleMs, &options.IdleResetMs)) return 2;
  }
  int syncMs = 0, trafficMs = 0, streamMs = 0;
  QList<quint16> streamValues{261, 10};
  if (parser.isSet(foreignSync) && !positive(foreignSync, &syncMs)) return 2;
  if (parser.isSet(foreignTraffic) && !positive(foreignTraffic, &trafficMs)) return 2;
  if (parser.isSet(stream)) {
    const QString text = parser.value(stream);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool valid = false;
    streamMs = text.left(colon).toInt(&valid);
    if (valid && colon >= 0) {
      streamValues.clear();
      for (const QString& v : text.mid(colon + 1).split(QLatin1Char(','))) {
        const uint value = v.trimmed().toUInt(&valid, 0);
        if (valid && value > 0xFFFF) valid = false;
        if (!valid) break;
        streamValues << quint16(value);
      }
    }
    if (!valid || streamMs <= 0) {
      err << "varnik-sim: --stream needs MS[:V,V...] with MS above 0 and 16-bit values, not \"" << text
          << "\"\n";
      return 2;
    }
  }
  options.Echo = parser.isSet(echo);
  options.Adapter = parser.isSet(adapter);
  options.LinkPath = parser.value(link);
  options.ProfilePath = parser.value(profile);
  bool ok = false;
  options.Baud = parser.value(baud).toInt(&ok);
  if (!ok || options.Baud <= 0) {
    err << "varnik-sim: --baud needs a positive number, not \"" << parser.value(baud) << "\"\n";
    return 2;
  }

  Simulator sim(options);
  for (const QString& spec : parser.values(fault)) {
    if (!sim.InjectFault(spec)) {
      err << "varnik-sim: unknown or malformed fault \"" << spec << "\" (see --help)\n";
      return 2;
    }
  }
  QString error;
  if (!sim.Start(&error)) {
    err << "varnik-sim: " << error << "\n";
    return 1;
  }
  if (parser.isSet(noDevice)) sim.SetDevicePresent(false);
  if (syncMs > 0) sim.SetForeignSyncPeriod(syncMs);
  if (trafficMs > 0) sim.SetForeignTraffic(trafficMs);
  if (streamMs > 0) sim.SetStream(streamMs, streamValues);
  out << "varnik-sim " << kSimVersion << ": "
      << (options.Device == SimDeviceKind::Radi2 ? "RAdi2" : "ChipCom") << " device at " << options.Baud
      << " Bd" << (options.Echo ? " with echo" : "") << "\n";
  out << "device: " << sim.DevicePort() << "\n";
  if (!options.LinkPath.isEmpty()) out << "link: " << sim.DeviceLink() << "\n";
  if (options.Adapter) {
    out << "adapter: " << sim.AdapterPort() << "\n";
    if (!options.LinkPath.isEmpty()) out << "adapter link: " << sim.AdapterLink() << "\n";
  }
  out << "Stop with Ctrl+C.\n";
  out.flush();

  int signalNumber = 0;
  sigwait(&stopSignals, &signalNumber);
  sim.Stop();
  out << "varnik-sim: stopped\n";
  return 0;
}
