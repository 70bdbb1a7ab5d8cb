/*
 * Provides the hooks that turn the general EEPROM-image window into the VTK 300 one; WindowKind
 * gathers them and the constructor hands them over. At creation AdjustCaption asks the device for
 * its fault code and option byte and leaves its findings in two window properties, which
 * GoesOnline and Built use later. On the fail-safe page FormToImage moves the shown rows, the
 * status and the mode into the edit image, and OilSettingHolds has the last word before sending.
 * After a successful read, ShowStatus decodes the device image back into the two radios.
 */
#include "devices/eeprom/vtk300/vtk300.h"

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/widgets/binding.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/vtk4/olderfiles.h"

namespace Vtk300 {

namespace {

// What the window found at creation, kept on the window itself (the kind's
// hooks run while it is being made).
const char* const NoStbProperty = "vtk300NoStb";
// Set only when AdjustCaption meets the checksum fault. A property that was never set reads as
// false, so GoesOnline then lets the window go online.
const char* const RefusedProperty = "vtk300CrcRefused";

const QString StatusRadio = QStringLiteral("RGrpStatus");
const QString ModeRadio = QStringLiteral("RGrpMode");
const QString NoStbBox = QStringLiteral("ChkGrpFSOpt_2");
const QString StbRow = QStringLiteral("EGrpFs/6");
const QString StwRow = QStringLiteral("EGrpFs/7");
const QString SwitchOffRow = QStringLiteral("EGrpFs/8");
const QString ExtraneousLightRow = QStringLiteral("EGrpFs/10");
const QString SafetyTimeRow = QStringLiteral("EGrpFs/9");
const QString FaultBox = QStringLiteral("CbBxFCode");
const QString OilFlag = QStringLiteral("Oil");

// Bit 7 carries on or off; the low four bits carry the mode, one bit for each of the modes 0 to 3.
constexpr int StatusOnBit = 0x80;
constexpr int ModeBits = 4;

QString FormText(const QString& key, const QString& fallback) {
  return LangText(FormName + QLatin1Char('.') + key, fallback);
}

// A symbol the table lacks gives -1, so a caller has to test for a negative address before using
// the result.
int Eeprom(TEepromWindow& w, const char* name) {
  return w.Symbols().EepromAddress(QString::fromLatin1(name)).value_or(-1);
}

// The EEPROM address of a byte of the adjustable block by its RAM symbol.
int AdjustableAddress(TEepromWindow& w, const char* ram) {
  // The block has the same layout in RAM and EEPROM, so the offset from the RAM start is added to
  // the EEPROM start: a symbol 5 bytes after iraEpkAnf lies at EEAEPKANF + 5. With one of the
  // three symbols absent the result is -1.
  const std::optional<int> a = w.Symbols().RamAddress(QString::fromLatin1(ram));
  const std::optional<int> base = w.Symbols().RamAddress(QStringLiteral("iraEpkAnf"));
  const int block = Eeprom(w, "EEAEPKANF");
  return a && base && block >= 0 ? *a - *base + block : -1;
}

// The status byte follows the adjustable block's checksum from firmware 2 on.
bool HasStatusByte(const TEepromWindow& w) { return w.Variant().Firmware > 1; }

// The bit of a bit symbol within its byte; -1 without it.
int BitOf(TEepromWindow& w, const char* name) {
  // The remainder drops whole bytes from the symbol's value: 10 becomes bit 2.
  const std::optional<int> b = w.Symbols().IndexValue(QString::fromLatin1(name));
  return b && *b >= 0 ? *b % 8 : -1;
}

// An unread byte or an unknown bit gives no value instead of false, so callers can tell "not
// known" from "cleared". Example: bit 3 of 0x28 is true, bit 2 is false.
std::optional<bool> BitIn(std::optional<quint8> byte, int bit) {
  if (!byte || bit < 0) return std::nullopt;
  return ((*byte >> bit) & 1) != 0;
}

// Empty when the control does not exist or its text is no number; each caller picks its own
// substitute.
std::optional<double> ValueOf(const TEepromForm& form, const QString& row) {
  const TFormControl* c = form.Control(row);
  return c ? NumberOfText(c->Text) : std::nullopt;
}

// A row the form lacks counts as hidden, so the rules that depend on it are skipped.
bool Shown(const TEepromForm& form, const QString& row) {
  const TFormControl* c = form.Control(row);
  return c && c->Visible;
}

// Runs while the window is being made and talks to the device directly. Below firmware 4 nothing
// is read and the caption stays as it came.
QString AdjustCaption(TEepromWindow& w, const QString& caption) {
  constexpr int ReadsFromFirmware = 4;
  if (w.Variant().Firmware < ReadsFromFirmware) return caption;
  TSyncReader reader;
  const std::optional<int> fcode = w.Symbols().RamAddress(QStringLiteral("F_Code"));
  // The fault code is checked before the option byte: with a checksum fault in the fixed
  // parameters the option bits are not evaluated, and the caption stays unchanged.
  if (fcode && reader.Read('D', quint16(*fcode)) == quint8(FixedParametersCrcFault)) {
    ShowMessage(LangText(QStringLiteral("strcCRCError"), QStringLiteral("CRC-Error!")));
    w.setProperty(RefusedProperty, true);
    return caption;
  }
  const int first = Eeprom(w, "EEA_CONST_ANF");
  if (first < 0) return caption;
  const std::optional<quint8> byte = reader.Read('R', quint16(first));
  const std::optional<bool> oil = BitIn(byte, BitOf(w, "OPT_OEL"));
  // Only an oil burner has the option without STB and STW; on a gas device the bit means nothing here.
  if (oil && *oil)
    if (const std::optional<bool> noStb = BitIn(byte, BitOf(w, "OPT_NO_STB"))) w.setProperty(NoStbProperty, *noStb);
  // If the byte or the symbol could not be had, oil is empty and the caption is returned as it
  // was.
  return CaptionOfOilBit(caption, w.Variant().Firmware, oil);
}

bool GoesOnline(TEepromWindow& w) { return !w.property(RefusedProperty).toBool(); }

// Once a write is composed, before anything goes out: the device's oil
// setting must be the one the window shows.
bool OilSettingHolds(TEepromWindow& w) {
  constexpr int OilCheckFromFirmware = 4;
  if (w.Variant().Firmware < OilCheckFromFirmware) return true;
  TSyncReader reader;
  const int first = Eeprom(w, "EEA_CONST_ANF");
  // A missing symbol or an unanswered read leaves oil empty, which fails the comparison below just
  // as a different setting does: in doubt the write is stopped.
  const std::optional<bool> oil =
      first < 0 ? std::nullopt : BitIn(reader.Read('R', quint16(first)), BitOf(w, "OPT_OEL"));
  if (oil && *oil == w.Caption().contains(OilFlag)) return true;
  ShowMessage(LangText(QStringLiteral("strcDifferentDevice"), QStringLiteral("Different device! Scan,please")));
  return false;
}

void PageSetup(TEepromWindow& w, const QString& page, TEepromPageSpec& spec, TComposerPolicy& policy) {
  // Every write and clear proves the device first, the firmware 10 on too:
  // the ident's own characters, not a digit made of the firmware.
  policy.Identity = TIdentityItems::Partial;
  policy.Tail = TWriteTail::Closing;
  spec.DelayMs = 0;
  if (page != FailSafePage) return;
  spec.Verify = false;
  const int first = Eeprom(w, "EEAEPKANF");
  // The block ends with its checksum; from firmware 2 on, two more bytes belong to the span. With
  // the checksum at 40 the last address is 42, otherwise 40.
  const int last = Eeprom(w, "EEAEPKCRC") + (HasStatusByte(w) ? 2 : 0);
  if (first < 0 || last < first) return;
  // The adjustable block (and the status byte with its complement) after the fail-safe block.
  if (!spec.MoreReads.isEmpty()) spec.MoreReads.last() = {first, last};
  spec.MoreWrites << TWriteSpan{first, last, TWriteTarget::Eeprom, 0};
  spec.AllSpansWhole = true;
  // The hook keeps a reference to the window, so the page specification must not be used after the
  // window is gone.
  spec.BeforeSend = [&w](int) { return OilSettingHolds(w); };
}

// Hidden rows are passed over, so the edit image keeps the bytes it already holds for them. The
// first refusal ends the pass, with the rows before it already entered.
std::optional<TEepromBindings::TRefusal> PassVisible(TEepromWindow& w, const QString& list) {
  for (const TBoundRow& b : w.Bindings().Bound()) {
    if (b.Row.List != list) continue;
    const TFormControl* c = w.Form().Control(b.Row.Control);
    if (!c || !c->Visible) continue;
    if (auto r = w.Bindings().RowToImage(b, w.Form(), w.Images().EditImage)) return r;
  }
  return std::nullopt;
}

// Values go into the edit image first and the rules between rows are tested afterwards, so a
// refusal can leave a partly changed edit image. The status and mode are entered only when every
// rule holds.
std::optional<TEepromBindings::TRefusal> FormToImage(TEepromWindow& w, const QString& page) {
  if (page != FailSafePage) return std::nullopt;
  for (const char* list : {"FSList", "AdjustableList"})
    if (auto r = PassVisible(w, QString::fromLatin1(list))) return r;
  const TEepromForm& form = w.Form();
  // The safety time in operation is 0 or 1, nothing between.
  if (const std::optional<double> v = ValueOf(form, SafetyTimeRow); Shown(form, SafetyTimeRow) && v && *v != 0 && *v != 1)
    return TEepromBindings::TRefusal{SafetyTimeRow, {}};
  // STW below STB; the switch-off threshold not below the extraneous light's.
  if (Shown(form, StbRow) && ValueOf(form, StwRow).value_or(0) >= ValueOf(form, StbRow).value_or(0))
    return TEepromBindings::TRefusal{StbRow, {}};
  // Equal values pass: 20 against 20 is accepted, 19 against 20 is refused. A row without a number
  // counts as 0.
  if (Shown(form, ExtraneousLightRow) &&
      ValueOf(form, SwitchOffRow).value_or(0) < ValueOf(form, ExtraneousLightRow).value_or(0))
    return TEepromBindings::TRefusal{SwitchOffRow, {}};
  const TFormControl* status = form.Control(StatusRadio);
  const TFormControl* mode = form.Control(ModeRadio);
  // Radio item 1 means on. An unchosen mode stays -1 here, and EncodeStatus turns it into mode 0.
  const TStatus s{status && status->Index == 1, mode ? mode->Index : -1};
  TEepromImage& edit = w.Images().EditImage;
  if (HasStatusByte(w)) {
    const int at = Eeprom(w, "EEAEPKCRC") + 1;
    const quint8 byte = EncodeStatus(s);
    edit.Set(at, byte);
    // The second byte is the bitwise complement and has to change together with the first: on with
    // mode 2 gives 0x84 and 0x7B.
    edit.Set(at + 1, quint8(~byte));
  } else if (const int at = AdjustableAddress(w, "OPSTATUS"); at >= 0) {
    // The mode's bits of OPSTATUS itself; bit 7 is the status radio's row.
    constexpr quint8 Mask = (1 << ModeBits) - 1;
    // The visible rows were entered above, so the upper four bits are already up to date and must
    // survive; only the lower four are replaced. Example: 0x91 with mode 2 becomes 0x94.
    const quint8 old = edit.At(at).value_or(0);
    edit.Set(at, quint8((old & ~Mask) | (EncodeStatus({false, s.Mode}) & Mask)));
  }
  return std::nullopt;
}

// Takes the bytes from the device image, not the edit image, so the radios show what was read.
// Below firmware 2 only the mode is set here, since the status radio has a bound row of its own.
void ShowStatus(TEepromWindow& w) {
  const TEepromImage& image = w.Images().DeviceImage;
  TStatus s;
  if (HasStatusByte(w)) {
    s = DecodeStatus(image.At(Eeprom(w, "EEAEPKCRC") + 1).value_or(0));
    w.Form().SetIndex(StatusRadio, s.On ? 1 : 0, TChangeSource::Read);
  } else {
    s = DecodeStatus(image.At(AdjustableAddress(w, "OPSTATUS")).value_or(0));
  }
  w.Form().SetIndex(ModeRadio, s.Mode, TChangeSource::Read);
  w.Binder().ShowAll();
}

// A read of the fail-safe page starts with status and mode unchosen (the
// window empties the bound rows itself).
bool BeforeRead(TEepromWindow& w, const QString& page) {
  if (page != FailSafePage) return true;
  // JobEnded fills the radios only after a successful read, so a failed one leaves both unchosen
  // and no earlier device's setting on view.
  w.Form().SetIndex(StatusRadio, -1, TChangeSource::Read);
  w.Form().SetIndex(ModeRadio, -1, TChangeSource::Read);
  w.Binder().ShowAll();
  return true;
}

void JobEnded(TEepromWindow& w, const QString& page, TEepromJob job, bool ok) {
  if (ok && page == FailSafePage && job == TEepromJob::Read) ShowStatus(w);
}

void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  // A value that is missing or no number becomes -1, which can't pass for an open valve; the
  // outlet box is ticked only when V1 and V2 are both 1.
  auto value = [&](const char* name) { return qRound(ValueOf(form, QString::fromLatin1(name)).value_or(-1)); };
  form.SetChecked(QStringLiteral("ChkGrpOutlets_1"), value("V1") == 1 && value("V2") == 1, TChangeSource::Read);
  const std::optional<double> op = ValueOf(form, QStringLiteral("OpStatus"));
  // Without a number in OpStatus the box is left with no item selected, which differs from item 0,
  // the one for values below 128.
  form.SetIndex(QStringLiteral("CbBxBetriebsart"), op ? OperatingModeItem(qRound(*op)) : -1, TChangeSource::Read);
  w.Binder().ShowAll();
}

QStringList AdjustItems(const TEepromWindow& w, const TFormControl& c, QStringList items) {
  if (c.Name != FaultBox || !w.Variant().Has(OilFlag)) return items;
  constexpr int SupervisionFault = 2, ValveFault = 20;
  // The size test guards both assignments: index 20 needs at least 21 items, and a shorter list is
  // returned untouched.
  if (items.size() > ValveFault) {
    items[SupervisionFault] = FormText(QStringLiteral("strcFCode2Oil"), QStringLiteral("02: Failure supervision contact"));
    items[ValveFault] = FormText(QStringLiteral("strcFCode20Oil"), QStringLiteral("20: Failure oil valve"));
  }
  return items;
}

// The change source is ignored, so a tick from a device read hides the rows just as one by the
// user does. The state is also stored in the property, from which ShowNoStb restores it after a
// language switch.
void SelectionChanged(TEepromWindow& w, const QString& control, TChangeSource) {
  if (control != NoStbBox) return;
  const TFormControl* box = w.Form().Control(NoStbBox);
  if (!box || !box->Visible) return;
  w.setProperty(NoStbProperty, box->Checked);
  SetStbRowsHidden(w, box->Checked);
}

void ShowNoStb(TEepromWindow& w) { SetStbRowsHidden(w, w.property(NoStbProperty).toBool()); }

void Built(TEepromWindow& w) {
  ShowNoStb(w);
  // A failed poll goes out again at once (while the page is shown).
  if (TProcessPoller* poller = w.Poller()) poller->SetFailureDelay(0);
}

}  // namespace

const Vtk4::TOlderFiles& Files() {
  using Vtk4::TOlderRow;
  using enum Vtk4::TOlderShown;
  static const Vtk4::TOlderFiles files = [] {
    Vtk4::TOlderFiles f;
    f.FailsafePage = FailSafePage;
    f.StatisticsPage = StatisticsPage;
    f.Policy = THeaderPolicy::Captions;
    f.TypeIsCaption = true;
    // The option boxes and the fixed parameters while shown (their captions give the width), the
    // adjustable rows while shown, then the status and the mode.
    for (const char* name : {"ChkGrpFSOpt_0", "ChkGrpFSOpt_1", "ChkGrpFSOpt_2", "ChkGrpFSOpt_3", "ChkGrpFSOpt_4",
                             "ChkGrpFSOpt_5", "ChkGrpFSOpt_6", "ChkGrpFSOpt_7", "ChkGrpFSOpt_8", "ChkGrpFSOpt_9",
                             "ChkGrpFSOpt_10", "EGrpFs/0", "EGrpFs/1", "EGrpFs/2", "EGrpFs/3", "EGrpFs/4",
                             "EGrpFs/5", "EGrpFs/6", "EGrpFs/7", "EGrpFs/8", "EGrpFs/9", "EGrpFs/10"})
      f.Failsafe << TOlderRow{.Control = name, .Shown = Visible};
    for (const char* name : {"EGrpNFS2/0", "EGrpNFS2/1", "EGrpNFS2/2", "EGrpNFS2/3"})
      f.Failsafe << TOlderRow{.Control = name, .Shown = Visible, .Width = Vtk4::TOlderWidth::Never};
    f.Failsafe << TOlderRow{.Control = "RGrpStatus", .Width = Vtk4::TOlderWidth::Never}
               << TOlderRow{.Control = "RGrpMode", .Width = Vtk4::TOlderWidth::Never};
    for (const char* name : {"EGrpStatistic/0", "EGrpStatistic/1", "EGrpStatistic/2", "EGrpStatistic/3",
                             "EGrpStatistic/4", "EGrpStatistic/5", "EGrpStatistic/6", "EGrpStatistic/7",
                             "EGrpStatistic/8", "EGrpStatistic/9", "EGrpStatistic/10", "EGrpStatistic/11",
                             "EGrpStatistic/12", "EGrpStatistic/13", "EGrpStatistic/14", "EGrpStatistic/15",
                             "EGrpStatistic/16", "EGrpStatistic/17", "EGrpStatistic/18", "EGrpStatistic/19"})
      f.Statistics << TOlderRow{.Control = name};
    return f;
  }();
  return files;
}

// The oil flag is added to the common flags because AdjustItems asks the variant, not the caption,
// when it picks the fault texts.
TVariant VariantOfCaption(const QString& caption, const QString& ident) {
  TVariant v = VariantOf(caption, ident, TFirmwareDigits::Chars3To4);
  if (caption.contains(OilFlag)) v.Flags.insert(OilFlag);
  return v;
}

// Searches from bit 3 down, so the highest mode bit wins: 0x85 is on with mode 2. If none of the
// four is set, the mode stays negative and the radio unchosen.
TStatus DecodeStatus(quint8 byte) {
  TStatus s;
  s.On = (byte & StatusOnBit) != 0;
  for (int bit = ModeBits - 1; bit >= 0 && s.Mode < 0; --bit)
    if (byte & (1 << bit)) s.Mode = bit;
  return s;
}

// Sets exactly one mode bit; a mode outside 1 to 3 falls back to bit 0. On with mode 3 gives 0x88,
// off with mode -1 gives 0x01.
quint8 EncodeStatus(const TStatus& s) {
  const int mode = s.Mode >= 1 && s.Mode < ModeBits ? s.Mode : 0;
  return quint8((s.On ? StatusOnBit : 0) | (1 << mode));
}

// The four cases are the on bit plus a single mode bit, 0x81 to 0x88. Other values from 128 up,
// such as 131 with two mode bits, go to item 5.
int OperatingModeItem(int opStatus) {
  if (opStatus < StatusOnBit) return 0;
  switch (opStatus) {
    case 129: return 1;
    case 130: return 2;
    case 132: return 3;
    case 136: return 4;
    default: return 5;
  }
}

// The device's bit outranks the caption, which is rebuilt only when the two disagree: "VTK 300
// -Fw4" with the bit set becomes "VTK 300 Oil -Fw4". A rebuilt caption keeps nothing else of the
// old one.
QString CaptionOfOilBit(const QString& caption, int firmware, std::optional<bool> oil) {
  if (!oil) return caption;
  const bool named = caption.contains(OilFlag);
  if (*oil && !named) return QStringLiteral("VTK 300 Oil -Fw") + QString::number(firmware);
  if (!*oil && named) return QStringLiteral("VTK 300 -Fw") + QString::number(firmware);
  return caption;
}

QString EntryTypeName(const QString& caption) {
  return caption.contains(OilFlag) ? QStringLiteral("VTK 300 Oil") : QStringLiteral("VTK 300");
}

// Hiding does more than clear the screen: PassVisible leaves hidden rows out of the write, and
// FormToImage drops the STB and STW comparison with them.
void SetStbRowsHidden(TEepromWindow& w, bool hidden) {
  for (const char* row : {"EGrpValues/0", "EGrpFs/6", "EGrpFs/7", "EGrpNFS2/0", "EGrpStatistic/0",
                          "EGrpStatistic/5", "EGrpStatistic/10"})
    if (TFormControl* c = w.Form().Control(QString::fromLatin1(row))) c->Visible = !hidden;
  w.Binder().ShowAll();
}

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.DescriptionName = QStringLiteral("VTK300");
  kind.Digits = TFirmwareDigits::Chars3To4;
  kind.WriteReadsFirst = false;
  kind.TransferAllPages = {FailSafePage};
  kind.ClearAsks = false;
  kind.VariantOfCaption = VariantOfCaption;
  kind.AdjustCaption = AdjustCaption;
  kind.EntryTypeName = EntryTypeName;
  kind.GoesOnline = GoesOnline;
  kind.PageSetup = PageSetup;
  kind.FormToImage = FormToImage;
  kind.BeforeRead = BeforeRead;
  kind.JobEnded = JobEnded;
  kind.ProcessAnswered = ProcessAnswered;
  kind.AdjustItems = AdjustItems;
  kind.SelectionChanged = SelectionChanged;
  kind.Built = Built;
  kind.LanguageSwitched = ShowNoStb;
  Vtk4::UseOlderFiles(kind, Files());
  // The three names are cleared after UseOlderFiles, so that no button name set up to that point
  // remains.
  kind.SaveButton.clear();
  kind.LoadButton.clear();
  kind.ReportButton.clear();
  return kind;
}

TfrmVTK300::TfrmVTK300(const TWindowContext& context, QWidget* parent)
    : TEepromWindow(context, WindowKind(), parent) {}

}  // namespace Vtk300
