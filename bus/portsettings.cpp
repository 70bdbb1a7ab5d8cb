#include "bus/portsettings.h"

#include "bus/comport.h"
#include "core/prompt.h"

const QStringList BaudTable = {QStringLiteral("110"),   QStringLiteral("300"),   QStringLiteral("600"),
                               QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                               QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"),
                               QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
                               QStringLiteral("115200")};

const QStringList PortNameTable = [] {
  QStringList names;
  for (int i = 1; i <= 50; ++i) names.append(QStringLiteral("COM") + QString::number(i));
  return names;
}();

bool OpenComPort(TComPort* port, const TPortSettings& settings) {
  if (!port) return false;
  const qsizetype code = BaudTable.indexOf(QString::number(settings.Baudrate));
  if (code < 0) return false;
  if (port->IsOpen()) port->Close();
  port->SetPort(settings.Port);
  port->SetBaudRate(BaudTable.at(code).toInt());
  if (!port->Open()) {
    ShowMessage(QStringLiteral("Can not open Com-") + QString::number(settings.Port));
    return false;
  }
  port->SetDTR(settings.DTR);
  port->SetRTS(settings.RTS);
  return true;
}
