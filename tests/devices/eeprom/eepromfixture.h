#pragma once
// The VTK 460 of firmware 13 as the EEPROM-image tests use it: its symbol
// file written from the simulator's device profile into a temporary WorkDir,
// the window's data files loaded, its blocks resolved and its rows bound.

#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <QTest>

#include "core/busdevice.h"
#include "core/workdir.h"
#include "devices/eeprom/core/eeprombindings.h"
#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/eepromimage.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "sim/eepromdevice.h"

struct TEepromFixture {
  static constexpr char Ident[] = "0013AA460A";
  static constexpr char FileIdent[] = "0013460";  // the device table's ident: the symbol file's name
  static constexpr char Caption[] = "VTK 460 -Fw13";

  QTemporaryDir Dir;
  QString SavedWorkDir = WorkDir;
  SimEepromProfile Profile;
  TEepromSymbols Symbols;
  TEepromBindings Bindings;
  TEepromForm Form;
  TEepromImagePair Images;
  TVariant Variant;

  ~TEepromFixture() {
    WorkDir = SavedWorkDir;
    CurrentBusDevice.reset();
  }

  // false with a QTest failure text on the way
  bool Setup(const QString& caption = QString::fromLatin1(Caption)) {
    QString error;
    const std::optional<SimEepromProfile> p = SimEepromProfile::Named(QStringLiteral("vtk460-fw13"), &error);
    if (!p) return fail(error);
    Profile = *p;
    WorkDir = Dir.path();
    if (WriteEepromSymbolFile(Dir.path(), Profile).isEmpty()) return fail(QStringLiteral("no symbol file"));
    Symbols.Load(QStringLiteral("VTK"), QString::fromLatin1(FileIdent));
    if (!Symbols.Loaded()) return fail(QStringLiteral("symbols not loaded"));
    if (!Bindings.Load(EepromDataFile(QStringLiteral("frmVTKFW12.bind")), QStringLiteral("frmVTKFW12.bind"), &error))
      return fail(error);
    if (!Form.LoadLayout(EepromDataFile(QStringLiteral("frmVTKFW12.layout")), QStringLiteral("frmVTKFW12.layout"),
                         &error))
      return fail(error);
    if (!Bindings.ResolveBlocks(Symbols)) return fail(QStringLiteral("blocks unresolved"));
    Images.SetBlockCount(int(Bindings.Blocks().size()));
    Variant = VariantOf(caption, QString::fromLatin1(Ident), TFirmwareDigits::First4);
    Form.ApplyRules(Variant);
    Bindings.Bind(Symbols, Variant);
    return true;
  }

  int Ee(const char* name) const { return Symbols.EepromAddress(QString::fromLatin1(name)).value_or(-1); }

 private:
  bool fail(const QString& why) {
    qWarning("%s", qPrintable(why));
    return false;
  }
};

// A simulator profile's symbols against a window's binding file: its symbol
// file written into a temporary WorkDir and loaded, the blocks resolved and
// the rows bound for the variant the profile's ident gives. Error is empty
// when all of it loaded; Missing and LeftOut name what did not fit.
struct TProfileBinding {
  QString Error;
  QStringList Missing;
  QStringList LeftOut;
  TEepromBindings Bindings;
  bool Resolved = false;
  // Each span's addresses by name (the spans that resolved).
  QHash<QString, std::pair<int, int>> Spans;
};

inline TProfileBinding BindProfile(const QString& profile, const QString& bindFile,
                                   const std::function<TVariant(const QString& ident)>& variantOf) {
  TProfileBinding out;
  const std::optional<SimEepromProfile> p = SimEepromProfile::Named(profile, &out.Error);
  if (!p) return out;
  QTemporaryDir dir;
  const QString saved = WorkDir;
  WorkDir = dir.path();
  TEepromSymbols symbols;
  if (!WriteEepromSymbolFile(dir.path(), *p).isEmpty()) symbols.Load(QStringLiteral("VTK"), p->Table.BaseName);
  WorkDir = saved;
  if (!symbols.Loaded()) {
    out.Error = QStringLiteral("symbols not loaded");
  } else if (out.Bindings.Load(EepromDataFile(bindFile), bindFile, &out.Error)) {
    out.Missing = symbols.MissingSymbols(out.Bindings.AllRequired());
    out.Resolved = out.Bindings.ResolveBlocks(symbols);
    out.Bindings.Bind(symbols, variantOf(p->Table.Ident), &out.LeftOut);
    for (const TSpanSpec& span : out.Bindings.Spans())
      if (const auto range = out.Bindings.SpanRange(span.Name, symbols)) out.Spans.insert(span.Name, *range);
  }
  CurrentBusDevice.reset();
  return out;
}
