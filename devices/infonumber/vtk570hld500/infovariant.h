#pragma once
// The device variant of the VTK 570 and HLD 500 windows. The variant comes
// from a few numbers of the hardware list: the caption ("VTK 570 W C1 F1
// Fw02"), the identity bytes the read gate and the write checks compare, the
// type name, and for a VTK 570 with a customer flag the refusal. Their
// control rules are rows of the model's rule file (controlrules.h).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/infodata.h"

// The numbers of the identity, in the order their bytes stand.
QList<quint16> VariantNumbers(TInfoModel model);
// The identity chain of the read gate: the numbers each telegram asks for.
QList<QList<quint16>> VariantGateSteps(TInfoModel model);


// The variant from the values of the hardware list (value(number), rounded)
// and the window ident (its third and fourth characters are the firmware digits).
TInfoVariant BuildVariant(TInfoModel model, const std::function<double(int)>& value, const QString& windowIdent);

// The offline window's hardware values from the answer to "Insert Type:"
// (number, value), for SetValue into the hardware list.
QList<std::pair<int, int>> SimulatedHardware(TInfoModel model, const QString& simHardwareText);
// The ident an offline window builds its caption with: "KS01" (VTK 570),
// "KS0" + generation or "KS" + generation from 10 (HLD 500).
QString SimulatedIdent(TInfoModel model, int gen);

