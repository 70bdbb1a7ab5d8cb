// varnik-sim: serves a simulated device on pseudo-terminals, or behind the UDP bus module and the TCP
// gateway on loopback ports, until SIGINT or SIGTERM.
#include <signal.h>

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QTextStream>
#include <memory>
#include <optional>
#include <thread>

#include "sim/chipcomdevice.h"
#include "sim/commandscripts.h"
#include "sim/ebusbus.h"
#include "sim/eepromdevice.h"
#include "sim/namefiles.h"
#include "sim/netmodule.h"
#include "sim/radi2memory.h"
#include "sim/simfaults.h"
#include "sim/simprofile.h"
#include "sim/simulator.h"
#include "sim/simversion.h"

// What the network mode serves.
struct SimNetSettings {
  // An empty optional means that the bus module is not served. RunNetwork tests the optional and
  // not the number, because 0 is a valid request; TcpPort works the same way.
  std::optional<quint16> UdpPort;  // the bus module's port (0: a free one)
  quint16 SwitchAddress = 0x0001;  // the bus module's address switch
  std::optional<quint16> TcpPort;  // the gateway's port (0: a free one)
  bool Radi2Profile = false;       // the profile is the gateway's RAdi2 memory, not the ChipCom numbers
  QString ProfilePath;
  QString Device;                  // a built-in ChipCom device profile
  // -1 means that no --fw was given; otherwise main has checked the number to be 0..99.
  int Firmware = -1;
  QList<QPair<quint16, quint16>> Values;
  bool ShortBlockStatus = false;   // --short-status
};

// --set NUMBER=VALUE: two 16-bit numbers, decimal or 0x-hexadecimal.
static bool ReadSetting(const QString& text, QPair<quint16, quint16>* setting) {
  // A missing '=' gives -1 and an empty number gives 0, and both are refused here. An empty value
  // passes this test but fails its conversion below.
  const qsizetype eq = text.indexOf(QLatin1Char('='));
  if (eq <= 0) return false;
  bool okNumber = false, okValue = false;
  // Base 0 lets the prefix choose the number system: "0x1F = 300" gives 31 and 300, the blanks
  // around each part being trimmed.
  const uint number = text.left(eq).trimmed().toUInt(&okNumber, 0);
  const uint value = text.mid(eq + 1).trimmed().toUInt(&okValue, 0);
  // The range is tested before the narrowing casts, which would turn 65536 into 0. On failure
  // *setting stays untouched.
  if (!okNumber || !okValue || number > 0xFFFF || value > 0xFFFF) return false;
  *setting = {quint16(number), quint16(value)};
  return true;
}

// A port on the command line: 0..65535, 0 letting the system choose a free one.
static bool ReadPort(const QString& text, quint16* port) {
  bool valid = false;
  // The base is fixed at 10, so a port written as 0x50 is refused, as is a negative one.
  const uint value = text.toUInt(&valid, 10);
  if (!valid || value > 0xFFFF) return false;
  *port = quint16(value);
  return true;
}

// The bus module's address switch as its user types it: 1 to 4 hex digits.
static bool ReadSwitchAddress(const QString& text, quint16* address) {
  // Four hex digits are at most FFFF, so the length limit alone keeps the value within 16 bits.
  if (text.isEmpty() || text.size() > 4) return false;
  // The conversion in base 16 would accept a 0x prefix by itself. "0x1F" has four characters and
  // passes the length test, so this loop has to refuse the x. After it only digits are left and
  // the conversion cannot fail, which is why its result flag is not asked for.
  for (const QChar c : text) {
    const char l = c.toLatin1();
    if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f') || (l >= 'A' && l <= 'F'))) return false;
  }
  *address = quint16(text.toUInt(nullptr, 16));
  return true;
}

// Serves the network side from this thread's event loop until one of the stop signals arrives.
static int RunNetwork(const SimNetSettings& settings, const sigset_t& stopSignals, QTextStream& out,
                      QTextStream& err) {
  // The built-in profiles are resources of the simulator library.
  Q_INIT_RESOURCE(sim);
  SimProfile profile;
  QString error;
  // With Radi2Profile set, ProfilePath names a memory file for the gateway. It is withheld here,
  // since Prepare would otherwise take it for a file of ChipCom numbers.
  if (!SimProfile::Prepare(settings.Device, settings.Radi2Profile ? QString() : settings.ProfilePath,
                           settings.Firmware, settings.Values, &profile, &error)) {
    err << "varnik-sim: " << error << "\n";
    return 1;
  }

  // The option can only switch the short form on. Assigning the flag directly would cancel a
  // profile that asks for it by itself.
  if (settings.ShortBlockStatus) profile.ShortBlockStatus = true;
  // A null pointer means that this server was not asked for; the banner below tests the pointers
  // again. Both servers get a device state of their own, built from the same profile.
  std::unique_ptr<SimUdpBusModule> module;
  std::unique_ptr<SimTcpGateway> gateway;
  if (settings.UdpPort) {
    module = std::make_unique<SimUdpBusModule>();
    module->Device() = SimChipComState(profile);
    module->SwitchAddress = settings.SwitchAddress;
    // The device and the address switch are set before Start, so the first telegram already meets
    // the configured device.
    if (!module->Start(*settings.UdpPort, &error)) {
      err << "varnik-sim: UDP port " << *settings.UdpPort << ": " << error << "\n";
      return 1;
    }
  }
  if (settings.TcpPort) {
    gateway = std::make_unique<SimTcpGateway>();
    gateway->Device() = SimChipComState(profile);
    // The file given by --profile becomes the RAdi2 memory only together with --radi2. Without
    // --radi2 the same option has already gone to the ChipCom profile above, and the gateway's
    // memory comes from the default file.
    const QString memory = settings.Radi2Profile && !settings.ProfilePath.isEmpty()
                               ? settings.ProfilePath
                               : SimRadi2Memory::DefaultProfilePath();
    // The memory is loaded before the port opens, so a bad file ends the program without a client
    // ever having connected.
    if (!gateway->Memory().LoadProfile(memory, &error)) {
      err << "varnik-sim: " << error << "\n";
      return 1;
    }
    if (!gateway->Start(*settings.TcpPort, &error)) {
      err << "varnik-sim: TCP port " << *settings.TcpPort << ": " << error << "\n";
      return 1;
    }
  }

  out << "varnik-sim " << kSimVersion << ": ChipCom device" << (gateway ? " and RAdi2 memory" : "")
      << " on the network (loopback)\n";
  if (module) {
    // The port is asked of the running module, because the setting may be 0 while the system has
    // chosen a real number.
    out << "udp-module: 127.0.0.1:" << module->Port() << "\n";
    out << "switch-address: "
        << QStringLiteral("%1").arg(module->SwitchAddress, 4, 16, QLatin1Char('0')).toUpper() << "\n";
  }
  if (gateway) out << "tcp-gateway: 127.0.0.1:" << gateway->Port() << "\n";
  out << "Stop with Ctrl+C.\n";
  // The stream holds the banner back until it is flushed. Without this a program reading the
  // output through a pipe would wait for the port numbers while the event loop runs.
  out.flush();

  // The stop signals are blocked in every thread: one thread waits for them and ends the event loop.
  std::thread waiter([&stopSignals] {
    int signalNumber = 0;
    sigwait(&stopSignals, &signalNumber);
    // The queued call runs quit() in the main thread's event loop. If the signal arrives before
    // exec() has begun, the call waits in the queue and ends the loop as soon as it starts; a
    // direct quit() at that moment would have no loop to end.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  });
  QCoreApplication::exec();
  // Destroying a std::thread that is still joinable terminates the process, and the lambda uses
  // the caller's signal set by reference, so the thread has to be finished before this function
  // returns.
  waiter.join();
  // The servers are destroyed here and not at the end of the scope, so that the line "stopped" is
  // written only after they are gone.
  gateway.reset();
  module.reset();
  out << "varnik-sim: stopped\n";
  return 0;
}

int main(int argc, char** argv) {
  // The simulator thread inherits this mask, so the signals reach only the sigwait below. A shell starts
  // background jobs with SIGINT ignored, and an ignored signal never reaches sigwait: take it back first.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This has to come before anything that may start a thread. A thread with the signals unblocked
  // would let the default action end the process, and the orderly stop would be skipped. From here
  // on a signal stays pending until a sigwait, so Ctrl+C during the start takes effect once the
  // start is done.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("varnik-sim"));
  QCoreApplication::setApplicationVersion(QString::number(kSimVersion));
  // Both streams buffer, and their destructors write the rest when main returns. Error paths
  // therefore return a code; an exit() after writing would lose the message. The code is 2 when
  // the command line is at fault and 1 when a file, port or start fails.
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Simulated device for the Varnik program, served on pseudo-terminals or, with\n"
                     "--udp-module and/or --tcp-gateway, on loopback network ports.\n\n"
                     "Faults (--fault, repeatable, applied to the next requests in order):\n") +
      SimFault::Help() + QStringLiteral("\neBUS faults (--ebus --fault, repeatable):\n") +
      SimEBusBus::FaultHelp());
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption chipcom(QStringLiteral("chipcom"),
                                   QStringLiteral("Simulate a ChipCom info-number device."));
  const QCommandLineOption echo(QStringLiteral("echo"),
                                QStringLiteral("Echo every request byte (hardware echo)."));
  // An option with a default yields it through value() while isSet() stays false. The checks for
  // misplaced options below use isSet(), so a default never counts as something the user typed.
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
  const QCommandLineOption device(
      QStringLiteral("device"),
      QStringLiteral(
          "Serve a built-in device profile: ChipCom vtk570, hld500, mrq748, mrq760, mrq780, mrz700, mrz710, "
          "ukp244, jnp121, vtk560, vtk565, vtk580 or wze001; with --radi2 or --ebus a device "
          "with sealed EEPROM blocks: ") +
          SimEepromProfile::Names().join(u", ") +
          QStringLiteral(" (its faults: otherident[=TEXT], stalecrc[=SYMBOL][:N], badblock=SYMBOL, badpincopy[=first|both], "
                         "rammismatch[=SYMBOL])."),
      QStringLiteral("NAME"));
  const QCommandLineOption firmware(
      QStringLiteral("fw"),
      QStringLiteral("ChipCom: the firmware digits of the ident (00..99), which pick the profile's rows of that "
                     "generation."),
      QStringLiteral("NN"));
  const QCommandLineOption setValue(
      QStringLiteral("set"),
      QStringLiteral("ChipCom: serve VALUE for info NUMBER instead of the profile's (repeatable)."),
      QStringLiteral("NUMBER=VALUE"));
  const QCommandLineOption shortStatus(
      QStringLiteral("short-status"),
      QStringLiteral("ChipCom: the block services answer in the short status form: busy [02][01] and a done "
                     "copy [02][00] (as the profile line \"blockstatus short\")."));
  parser.addOptions({chipcom, echo, baud, adapter, link, fault, profile, device, firmware, setValue, shortStatus});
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
  const QCommandLineOption ebusWord(
      QStringLiteral("word"),
      QStringLiteral("eBUS: slave SLAVE answers the data word VALUE to 09 02 for ADDRESS (the data logger's "
                     "eBUS channels); repeatable, numbers decimal or 0x hex."),
      QStringLiteral("SLAVE:ADDRESS=VALUE"));
  parser.addOptions({ebus, ebusSlave, ebusWord});
  // The symbol file of an EEPROM device profile, for the program.
  const QCommandLineOption writeSyc(
      QStringLiteral("write-syc"),
      QStringLiteral("With an EEPROM --device: write the device's symbol file (the ident's digits + .SYC, or .SLW where the profile says so) into DIR first."),
      QStringLiteral("DIR"));
  const QCommandLineOption writeSymbols(
      QStringLiteral("write-symbols"),
      QStringLiteral("With an EEPROM --device: write the device's symbols into DIR first, in the format that "
                     "follows DIR: syc, sym, slw, m51a, m51b, map78k0 or maprl78 (--write-symbols DIR FORMAT)."),
      QStringLiteral("DIR"));
  // The name files a VTK 5xx window reads, for the ChipCom device played.
  const QCommandLineOption writeNames(
      QStringLiteral("write-names"),
      QStringLiteral("With a ChipCom --device that lists its pages in data blocks (vtk560, vtk565, vtk580, "
                     "wze001): write the sample name files Infonummern_varnik.csv and FCodes_varnik.csv for it "
                     "into DIR first."),
      QStringLiteral("DIR"));
  parser.addOptions({writeSyc, writeSymbols, writeNames});
  // The command scripts of an RQ actuator (an EEPROM --device that takes function codes, with --radi2).
  const QCommandLineOption motorStopPolls(
      QStringLiteral("motor-stop-polls"),
      QStringLiteral("RQ: the read of the Motor_Stopp byte after function code 12 that first shows the bit "
                     "(default 1; 4: never within the three polls of a write)."),
      QStringLiteral("N"));
  const QCommandLineOption kaliSequence(
      QStringLiteral("kali-sequence"),
      QStringLiteral(
          "RQ: the Info_Kali values a zero-position calibration (code 3 or 8) shows, one per read "
          "(default 20,21,22,30; it waits at 21 for USER_Kali 7; end with 1, 2 or 3 for an error)."),
      QStringLiteral("V,V..."));
  const QCommandLineOption kaliAnalog(
      QStringLiteral("kali-analog"),
      QStringLiteral(
          "RQ: the Info_Kali answer of an analog-input calibration (code 6 or 7): 33 done (default), "
          "4 signal too small, 5 too large, or any other byte."),
      QStringLiteral("V"));
  parser.addOptions({motorStopPolls, kaliSequence, kaliAnalog});
  // The network side: a ChipCom device behind the UDP bus module and/or the TCP gateway (which also
  // serves SCom items from an RAdi2 memory), instead of the pseudo-terminals.
  const QCommandLineOption udpModule(
      QStringLiteral("udp-module"),
      QStringLiteral("Serve the UDP bus module on 127.0.0.1:PORT (0: a free port, shown in the banner); it "
                     "answers from that port to the sender's port."),
      QStringLiteral("PORT"));
  const QCommandLineOption switchAddress(
      QStringLiteral("switch-address"),
      QStringLiteral("UDP bus module: its address switch, 1 to 4 hex digits (default 0001)."),
      QStringLiteral("HEX"), QStringLiteral("0001"));
  const QCommandLineOption tcpGateway(
      QStringLiteral("tcp-gateway"),
      QStringLiteral("Serve the TCP gateway on 127.0.0.1:PORT (0: a free port, shown in the banner)."),
      QStringLiteral("PORT"));
  parser.addOptions({udpModule, switchAddress, tcpGateway});
  // Every option has to be added before this call: process() ends the program itself on an unknown
  // option, and also after --help and --version. The application name and version it prints were
  // set above.
  parser.process(app);

  // -1 stands for "no --fw" and is handed on as such, since 00 is a valid pair of digits.
  int firmwareDigits = -1;
  QList<QPair<quint16, quint16>> values;
  if (parser.isSet(firmware)) {
    bool valid = false;
    const QString text = parser.value(firmware);
    firmwareDigits = text.toInt(&valid, 10);
    // The length test refuses "7" and lets "07" through as 7. "-5" also has two characters and is
    // stopped by the range test.
    if (!valid || text.size() != 2 || firmwareDigits < 0 || firmwareDigits > 99) {
      err << "varnik-sim: --fw needs two digits, not \"" << text << "\"\n";
      return 2;
    }
  }
  for (const QString& text : parser.values(setValue)) {
    QPair<quint16, quint16> setting;
    if (!ReadSetting(text, &setting)) {
      err << "varnik-sim: --set needs NUMBER=VALUE with 16-bit numbers, not \"" << text << "\"\n";
      return 2;
    }
    // A number given twice stays in the list twice, in command-line order; nothing is merged here.
    values << setting;
  }
  // One --device option for both kinds of profile: an EEPROM device's name is no ChipCom profile's.
  const bool eepromProfile = parser.isSet(device) && SimEepromProfile::Names().contains(parser.value(device));
  // An empty path means that no built-in ChipCom profile has this name. As the EEPROM names are
  // excluded first, the error is reached only by a name that neither kind knows.
  if (parser.isSet(device) && !eepromProfile && SimProfile::BuiltinPath(parser.value(device)).isEmpty()) {
    err << "varnik-sim: --device needs one of " << SimProfile::BuiltinDevices().join(QStringLiteral(", "))
        << ", " << SimEepromProfile::Names().join(QStringLiteral(", ")) << ", not \"" << parser.value(device)
        << "\"\n";
    return 2;
  }
  // Both options may stand together only for a ChipCom device with --radi2: --device then names
  // the gateway's ChipCom device and --profile its RAdi2 memory file. Without --tcp-gateway that
  // pair is still refused further down.
  if (parser.isSet(device) && parser.isSet(profile) && (eepromProfile || !parser.isSet(radi2))) {
    err << "varnik-sim: choose one profile (--device or --profile)\n";
    return 2;
  }
  // An EEPROM name does not choose a mode by itself, because the same device can be played on
  // either line.
  if (eepromProfile && !(parser.isSet(radi2) || parser.isSet(ebus))) {
    err << "varnik-sim: --device " << parser.value(device) << " is an RAdi2 or eBUS device (--radi2 or --ebus)\n";
    return 2;
  }
  if (eepromProfile && (parser.isSet(udpModule) || parser.isSet(tcpGateway))) {
    err << "varnik-sim: --device " << parser.value(device) << " belongs to the pseudo-terminal modes\n";
    return 2;
  }
  if (parser.isSet(writeNames)) {
    QString why;
    // Without a ChipCom device nothing is called, and the empty list leads into the error branch
    // below with an empty reason.
    const QStringList written = parser.isSet(device) && !eepromProfile
                                    ? WriteSimNameFiles(parser.value(writeNames), parser.value(device), &why)
                                    : QStringList();
    if (written.isEmpty()) {
      if (why.isEmpty())
        err << "varnik-sim: --write-names needs a ChipCom --device whose window reads name files (vtk560, vtk565, "
               "vtk580, wze001)\n";
      else
        err << "varnik-sim: --write-names: " << why << "\n";
      // An empty reason means that the device does not fit the option, a usage error (2). A filled
      // one means that writing failed (1).
      return why.isEmpty() ? 2 : 1;
    }
    for (const QString& path : written) out << "name file: " << path << "\n";
  }
  if (parser.isSet(writeSyc) && !eepromProfile) {
    err << "varnik-sim: --write-syc needs an EEPROM --device with --radi2 or --ebus\n";
    return 2;
  }
  // Besides holding the format, this later decides whether a symbol file is written at all: it
  // stays empty without --write-symbols.
  std::optional<SimSymbolFormat> symbolFormat;
  if (parser.isSet(writeSymbols)) {
    // The option itself takes only DIR, so the parser leaves FORMAT over as a positional argument.
    // "--write-symbols out sym" gives the value "out" and the rest "sym"; no rest, or more than
    // one word, leaves the format empty and is refused.
    const QStringList rest = parser.positionalArguments();
    symbolFormat = rest.size() == 1 ? SymbolFormatNamed(rest.first()) : std::nullopt;
    if (!eepromProfile || !symbolFormat) {
      err << "varnik-sim: --write-symbols DIR FORMAT needs an EEPROM --device and one of the formats "
          << SymbolFormatNames().join(QStringLiteral(", ")) << "\n";
      return 2;
    }
  }
  SimScriptOptions scripts;
  const bool scriptOptions =
      parser.isSet(motorStopPolls) || parser.isSet(kaliSequence) || parser.isSet(kaliAnalog);
  if (scriptOptions) {
    QString why;
    // The profile is loaded here only to ask whether it takes function codes; the mode code below
    // loads it again for its own use. An empty p, from a ChipCom device or a failed load, is
    // refused like a device without function codes.
    const std::optional<SimEepromProfile> p =
        eepromProfile ? SimEepromProfile::Named(parser.value(device), &why) : std::nullopt;
    if (!parser.isSet(radi2) || !p || !SimCommandScripts::AppliesTo(*p)) {
      err << "varnik-sim: --motor-stop-polls, --kali-sequence and --kali-analog need --radi2 and an EEPROM "
             "--device that takes function codes\n";
      return 2;
    }
  }
  if (parser.isSet(motorStopPolls)) {
    bool valid = false;
    scripts.MotorStopPolls = parser.value(motorStopPolls).toInt(&valid);
    if (!valid || scripts.MotorStopPolls <= 0) {
      err << "varnik-sim: --motor-stop-polls needs a positive number, not \"" << parser.value(motorStopPolls)
          << "\"\n";
      return 2;
    }
  }
  if (parser.isSet(kaliSequence)) {
    // An empty optional marks text that cannot be parsed, so the default sequence in scripts is
    // replaced only by a valid list.
    const std::optional<QList<int>> sequence = SimScriptOptions::ParseSequence(parser.value(kaliSequence));
    if (!sequence) {
      err << "varnik-sim: --kali-sequence needs byte values separated by commas, not \""
          << parser.value(kaliSequence) << "\"\n";
      return 2;
    }
    scripts.KaliSequence = *sequence;
  }
  if (parser.isSet(kaliAnalog)) {
    bool valid = false;
    // Base 0 allows both notations: 0x21 and 33 give the same answer byte.
    scripts.KaliAnalog = parser.value(kaliAnalog).toInt(&valid, 0);
    if (!valid || scripts.KaliAnalog < 0 || scripts.KaliAnalog > 0xFF) {
      err << "varnik-sim: --kali-analog needs a byte value, not \"" << parser.value(kaliAnalog) << "\"\n";
      return 2;
    }
  }
  const bool chipcomProfile = (parser.isSet(device) && !eepromProfile) || parser.isSet(firmware) || parser.isSet(setValue);
  // --radi2 excludes the ChipCom settings on a pseudo-terminal, where one device is played. With
  // --tcp-gateway they may go together, because the gateway serves a ChipCom device and an RAdi2
  // memory side by side.
  if (chipcomProfile && (parser.isSet(ebus) || (parser.isSet(radi2) && !parser.isSet(tcpGateway)))) {
    err << "varnik-sim: --device, --fw and --set belong to the ChipCom device\n";
    return 2;
  }

  if (parser.isSet(udpModule) || parser.isSet(tcpGateway)) {
    // Options of the other modes are refused instead of being silently ignored. The test is
    // isSet(), so the defaults of --baud, --idle-ms and --slave do not trip it.
    for (const QCommandLineOption* serialOnly :
         {&echo, &baud, &adapter, &link, &fault, &idleMs, &noAckValue, &noDevice, &foreignSync,
          &foreignTraffic, &stream, &ebus, &ebusSlave}) {
      if (parser.isSet(*serialOnly)) {
        err << "varnik-sim: --" << serialOnly->names().constFirst()
            << " belongs to the pseudo-terminal modes, not to --udp-module or --tcp-gateway\n";
        return 2;
      }
    }
    if (parser.isSet(chipcom) && parser.isSet(radi2)) {
      err << "varnik-sim: choose one device (--chipcom or --radi2)\n";
      return 2;
    }
    if (parser.isSet(radi2) && parser.isSet(udpModule)) {
      err << "varnik-sim: the bus module carries ChipCom telegrams only: --udp-module does not go with "
             "--radi2\n";
      return 2;
    }
    SimNetSettings settings;
    // Both ports go through the same check, and comparing the option's address picks the field to
    // fill. Filling the field is what makes RunNetwork start that server, so an option that was
    // not given must be skipped and not stored as 0.
    for (const QCommandLineOption* option : {&udpModule, &tcpGateway}) {
      if (!parser.isSet(*option)) continue;
      quint16 port = 0;
      if (!ReadPort(parser.value(*option), &port)) {
        err << "varnik-sim: --" << option->names().constFirst() << " needs a port from 0 to 65535, not \""
            << parser.value(*option) << "\"\n";
        return 2;
      }
      (option == &udpModule ? settings.UdpPort : settings.TcpPort) = port;
    }
    // Without the option this parses its default 0001, so the field is assigned in every case.
    if (!ReadSwitchAddress(parser.value(switchAddress), &settings.SwitchAddress)) {
      err << "varnik-sim: --switch-address needs 1 to 4 hex digits, not \"" << parser.value(switchAddress)
          << "\"\n";
      return 2;
    }
    // This flag decides how RunNetwork reads ProfilePath: as RAdi2 memory when set, as ChipCom
    // numbers otherwise.
    settings.Radi2Profile = parser.isSet(radi2);
    settings.ProfilePath = parser.value(profile);
    settings.Device = parser.value(device);
    settings.Firmware = firmwareDigits;
    settings.Values = values;
    settings.ShortBlockStatus = parser.isSet(shortStatus);
    // The network mode ends here. Everything below belongs to the pseudo-terminal modes and may
    // assume that neither network option is set.
    return RunNetwork(settings, stopSignals, out, err);
  }
  if (parser.isSet(switchAddress)) {
    err << "varnik-sim: --switch-address belongs to --udp-module\n";
    return 2;
  }

  // Stays empty unless --device names an EEPROM profile; both the eBUS and the simulator options
  // receive it.
  QString eepromDevice;
  if (eepromProfile) {
    QString why;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(parser.value(device), &why);
    if (!p) {
      err << "varnik-sim: --device: " << why << "\n";
      return 2;
    }
    eepromDevice = parser.value(device);
    // The symbol files are written before any port is opened, so they are in place by the time the
    // banner names the port. An empty path reports that writing failed.
    if (parser.isSet(writeSyc)) {
      const QString path = WriteEepromSymbolFile(parser.value(writeSyc), *p);
      if (path.isEmpty()) {
        err << "varnik-sim: --write-syc: cannot write into \"" << parser.value(writeSyc) << "\"\n";
        return 1;
      }
      out << "symbol file: " << path << "\n";
    }
    if (symbolFormat) {
      const QString path = WriteSymbolFixtureFile(parser.value(writeSymbols), p->Table, *symbolFormat);
      if (path.isEmpty()) {
        err << "varnik-sim: --write-symbols: cannot write into \"" << parser.value(writeSymbols) << "\"\n";
        return 1;
      }
      out << "symbol file: " << path << "\n";
    }
  }

  // Exactly one mode must be chosen, so the three conditions are added up. A ChipCom --device
  // counts as --chipcom, and the two together still count once. An EEPROM --device adds nothing:
  // with --radi2 the sum is 0 + 1 + 0 = 1, and with --radi2 and --ebus it is 2 and refused.
  if (int(parser.isSet(chipcom) || (parser.isSet(device) && !eepromProfile)) + int(parser.isSet(radi2)) +
          int(parser.isSet(ebus)) !=
      1) {
    err << "varnik-sim: choose the device to simulate (--chipcom, --radi2 or --ebus), or the network side "
           "(--udp-module, --tcp-gateway)\n";
    return 2;
  }
  if (parser.isSet(ebus)) {
    SimEBusOptions ebusOptions;
    bool valid = false;
    const uint slave = parser.value(ebusSlave).toUInt(&valid, 0);
    // The device's master address lies 5 below its slave address (0x08 gives 0x03), so a value
    // under 5 would have none. The range is tested before the cast to a byte, so that
    // IsMasterAddress sees the number that was typed.
    if (!valid || slave < 5 || slave > 0xFF || simebus::IsMasterAddress(quint8(slave))) {
      err << "varnik-sim: --slave needs a slave address, not \"" << parser.value(ebusSlave) << "\"\n";
      return 2;
    }
    ebusOptions.SlaveAddress = quint8(slave);
    ebusOptions.LinkPath = parser.value(link);
    ebusOptions.ProfilePath = parser.value(profile);
    ebusOptions.EepromDevice = eepromDevice;
    SimEBusBus bus(ebusOptions);
    for (const QString& spec : parser.values(ebusWord)) {
      // Splitting at both separators turns "0x15:0x10=300" into three parts, read as 21, 16 and
      // 300.
      const QStringList parts = spec.split(QRegularExpression(QStringLiteral("[:=]")));
      bool okSlave = false, okAddress = false, okValue = false;
      // With any other number of parts the three flags stay false, so the one test below catches a
      // wrong shape as well as a bad number.
      const uint s = parts.size() == 3 ? parts[0].toUInt(&okSlave, 0) : 0;
      const uint address = parts.size() == 3 ? parts[1].toUInt(&okAddress, 0) : 0;
      const uint value = parts.size() == 3 ? parts[2].toUInt(&okValue, 0) : 0;
      if (!okSlave || !okAddress || !okValue || s > 0xFF || address > 0xFFFF || value > 0xFFFF) {
        err << "varnik-sim: --word needs SLAVE:ADDRESS=VALUE, not \"" << spec << "\"\n";
        return 2;
      }
      bus.SetDataWord(quint8(s), quint16(address), quint16(value));
    }
    // The device model exists once the bus has started: its faults come after the start.
    for (const QString& spec : parser.values(fault)) {
      // Device faults are passed over here and injected after the start. A spec that is no device
      // fault goes to the bus, so an unknown name is refused before the bus is started.
      if (!SimEepromDevice::IsDeviceFault(spec) && !bus.InjectFault(spec)) {
        err << "varnik-sim: unknown or malformed eBUS fault \"" << spec << "\" (see --help)\n";
        return 2;
      }
    }
    QString error;
    if (!bus.Start(&error)) {
      err << "varnik-sim: " << error << "\n";
      return 1;
    }
    for (const QString& spec : parser.values(fault)) {
      // The second pass takes just the specs skipped above. Order is kept within each kind, but
      // every bus fault is injected before the first device fault.
      if (SimEepromDevice::IsDeviceFault(spec) && !bus.InjectFault(spec)) {
        err << "varnik-sim: unknown or malformed device fault \"" << spec << "\" (see --help)\n";
        return 2;
      }
    }
    out << "varnik-sim " << kSimVersion << ": eBUS at 2400 Bd, device at slave 0x"
        << QString::number(bus.SlaveAddress(), 16).toUpper() << " / master 0x"
        << QString::number(bus.MasterAddress(), 16).toUpper() << "\n";
    out << "device: " << bus.DevicePort() << "\n";
    if (!ebusOptions.LinkPath.isEmpty()) out << "link: " << bus.DeviceLink() << "\n";
    out << "Stop with Ctrl+C.\n";
    out.flush();
    int signalNumber = 0;
    // No event loop runs in this mode: the main thread blocks here until a stop signal. Anything
    // that needs queued calls or timers of the main thread would never be served.
    sigwait(&stopSignals, &signalNumber);
    bus.Stop();
    out << "varnik-sim: stopped\n";
    return 0;
  }
  // Reports the error itself, so a caller only has to return 2. It reads value(), which yields the
  // default of an option that was not given, and it writes *value even when the check fails.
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
    // This is checked whether or not --idle-ms was given; its default of 300 passes.
    if (!positive(idleMs, &options.IdleResetMs)) return 2;
  }
  // 0 means "not asked for". As positive() and the check of --stream let only numbers above 0
  // through, the tests after the start need no further flag.
  int syncMs = 0, trafficMs = 0, streamMs = 0;
  // These are served when --stream names no values. Each is sent low byte first, so 261 (0x0105)
  // goes out as 05 01.
  QList<quint16> streamValues{261, 10};
  if (parser.isSet(foreignSync) && !positive(foreignSync, &syncMs)) return 2;
  if (parser.isSet(foreignTraffic) && !positive(foreignTraffic, &trafficMs)) return 2;
  if (parser.isSet(stream)) {
    const QString text = parser.value(stream);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool valid = false;
    // Without a colon the index is -1, and left(-1) returns the whole text. "500" thus gives 500
    // ms with the default values, "500:1,0x20" gives 500 ms with 1 and 32.
    streamMs = text.left(colon).toInt(&valid);
    if (valid && colon >= 0) {
      streamValues.clear();
      for (const QString& v : text.mid(colon + 1).split(QLatin1Char(','))) {
        // The same flag serves the period and every value, so the first bad value leaves it false,
        // ends the loop and reaches the error below. "500:" is refused too, because its list
        // splits into one empty piece.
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
  options.EepromDevice = eepromDevice;
  options.Scripts = scripts;
  // Both kinds of profile share --device, so an EEPROM name is kept out of the ChipCom field; it
  // has already gone into EepromDevice.
  if (!eepromProfile) options.DeviceProfile = parser.value(device);
  options.Firmware = firmwareDigits;
  options.Values = values;
  options.ShortBlockStatus = parser.isSet(shortStatus);
  bool ok = false;
  options.Baud = parser.value(baud).toInt(&ok);
  if (!ok || options.Baud <= 0) {
    err << "varnik-sim: --baud needs a positive number, not \"" << parser.value(baud) << "\"\n";
    return 2;
  }

  Simulator sim(options);
  // Faults are queued in command-line order before the start, so the very first request can
  // already meet one.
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
  // These settings follow Start but come before the banner, so a program that waits for the port
  // name finds them in force.
  if (parser.isSet(noDevice)) sim.SetDevicePresent(false);
  if (syncMs > 0) sim.SetForeignSyncPeriod(syncMs);
  if (trafficMs > 0) sim.SetForeignTraffic(trafficMs);
  if (streamMs > 0) sim.SetStream(streamMs, streamValues);
  out << "varnik-sim " << kSimVersion << ": "
      << (options.Device == SimDeviceKind::Radi2 ? "RAdi2" : "ChipCom") << " device at " << options.Baud
      << " Bd" << (options.Echo ? " with echo" : "") << "\n";
  out << "device: " << sim.DevicePort() << "\n";
  if (!options.LinkPath.isEmpty()) out << "link: " << sim.DeviceLink() << "\n";
  // The second port is named only when it was asked for, and its link only when --link gave a path
  // to derive it from.
  if (options.Adapter) {
    out << "adapter: " << sim.AdapterPort() << "\n";
    if (!options.LinkPath.isEmpty()) out << "adapter link: " << sim.AdapterLink() << "\n";
  }
  out << "Stop with Ctrl+C.\n";
  out.flush();

  int signalNumber = 0;
  // The main thread only waits here. A signal that came during the start is still pending and ends
  // the wait at once, so Stop runs in that case too.
  sigwait(&stopSignals, &signalNumber);
  sim.Stop();
  out << "varnik-sim: stopped\n";
  return 0;
}
