#include "sim/vtk370orders.h"

#include <mutex>

#include "sim/radi2memory.h"

namespace {

constexpr int StoreArgument = 199, StoreCode = 1;
constexpr int HistoryClearArgument = 109, OperatorClearArgument = 82, ClearCode = 11;
constexpr int OperatorOffset = 256;

}  // namespace

class SimVtk370Orders::Private {
 public:
  Private(SimRadi2Memory& memory, SimEepromDevice& device) : Memory(memory), Device(device) {}

  int Place(const char* name) const {
    const std::optional<SimSymbolPlace> p = Device.Profile().Table.PlaceOf(QString::fromLatin1(name));
    return p ? p->Address : -1;
  }
  void Zero(int first, int last) {
    for (int a = first; a >= 0 && a <= last; ++a) Memory.SetByte(SimRadi2Memory::Eeprom, a, 0);
  }

  void Order(int argument, int code) {
    Log << QStringLiteral("order %1/%2").arg(argument).arg(code);
    if (argument == StoreArgument && code == StoreCode) {
      Device.Refresh();
    } else if (argument == HistoryClearArgument && code == ClearCode) {
      Zero(Place("EEA_F_HIST_ANF"), Place("EEA_F_HIST_END"));
      const int high = Place("EEA_F_HIST_PTR_HIGH"), low = Place("EEA_F_HIST_PTR_LOW");
      if (high >= 0) Memory.SetByte(SimRadi2Memory::Eeprom, high, 0xFF);
      if (low >= 0) Memory.SetByte(SimRadi2Memory::Eeprom, low, 0xFF);
    } else if (argument == OperatorClearArgument && code == ClearCode) {
      const int first = Place("EEA_FCODE_NOT"), end = Place("EEA_BAUSTAND");
      if (first >= 0 && end > first) Zero(first + 2 - OperatorOffset, end - 1 - OperatorOffset);
    }
  }

  SimRadi2Memory& Memory;
  SimEepromDevice& Device;
  mutable std::mutex Mu;
  QStringList Log;
};

SimVtk370Orders::SimVtk370Orders(SimRadi2Memory& memory, SimEepromDevice& device)
    : d(std::make_unique<Private>(memory, device)) {}
SimVtk370Orders::~SimVtk370Orders() = default;

bool SimVtk370Orders::AppliesTo(const SimEepromProfile& profile) {
  const std::optional<SimSymbolPlace> order = profile.Table.PlaceOf(QStringLiteral("init_order_byte"));
  return order && order->Class == 'D';
}

void SimVtk370Orders::Written(char letter, int address, quint8 value) {
  const int order = d->Place("init_order_byte");
  if (letter != 'S' || order < 0 || address != order) return;
  const int argument = d->Memory.Read('D', order + 1);
  std::lock_guard<std::mutex> lock(d->Mu);
  d->Order(argument, value);
}

QStringList SimVtk370Orders::Log() const {
  std::lock_guard<std::mutex> lock(d->Mu);
  return d->Log;
}
