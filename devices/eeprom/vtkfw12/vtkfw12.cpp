/*
 * Supplies the rules that turn the general EEPROM-image window into the window of this device
 * family. WindowKind fills a table of hooks for the base window, and the constructor at the end
 * passes that table on. The hooks keep no state of their own: they read and change the window's
 * form, then have its binder bring the widgets into line. The variant taken from the caption
 * steers them, deciding which items are offered, which texts appear and which pages a report has
 * to wait for.
 */
#include "devices/eeprom/vtkfw12/vtkfw12.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "core/langtexts.h"
#include "core/paramlines.h"
#include "core/textfile.h"
#include "devices/eeprom/vtkfw12/vtkfw12files.h"
#include "shell/langtables.h"
#include "core/prompt.h"
#include "core/widgets/binding.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/radiogroup.h"
#include "devices/eeprom/core/syncreader.h"
#include "devices/eeprom/ui/eepromwindows.h"
#include "devices/eeprom/ui/ledpanel.h"
#include "devices/eeprom/vtk4/calibration.h"
#include "devices/eeprom/vtk4/rules.h"
#include "devices/eeprom/vtk4/writepasses.h"
#include "devices/eeprom/vtk4/status.h"

namespace Vtkfw12 {

namespace {

// The page names serve as keys into the form and are also compared with the tabs' object names in
// ShowVariant, so they must match both exactly.
const QString BurnerPage = QStringLiteral("TbShtZB");
const QString MainBurnerPage = QStringLiteral("TbShtHB");
const QString AirValvePage = QStringLiteral("TbShtLV");
const QString CalibrationButton = QStringLiteral("btnCalib");
const QString OffsetRow = QStringLiteral("EGrpFlParasZB/1");
const QString TestValueRow = QStringLiteral("EGrpFlParasZB/2");
const QString ProgramBox = QStringLiteral("CbBxBetriebsart");
const QString FaultBox = QStringLiteral("CbBxFCode");
const QString StepValue = QStringLiteral("S5Step");
const QString LedDisplay = QStringLiteral("LEDAnzeige");
// The caption character the air-valve option stands at ("VTK 460L ...").
constexpr int OptionLetterIndex = 7;
// A bit symbol b lies in data-RAM byte BitAreaStart + b div 8.
constexpr int BitAreaStart = 32;

QString Text(const QString& key, const QString& fallback) { return LangText(key, fallback); }

// The calibration of the burner page: asked before it writes.
Vtk4::TCalibration Calibration() { return {BurnerPage, OffsetRow, TestValueRow, true}; }
QString FormText(const QString& key, const QString& fallback) { return LangText(FormName + QLatin1Char('.') + key, fallback); }

// The offset and test value the device holds (a copy write keeps them).
void ShowDeviceCalibration(TEepromWindow& w) { Vtk4::ShowDeviceBytes(w, {OffsetRow, TestValueRow}, QStringLiteral("ZBFailsafe")); }

// The passes run in a fixed order and the first refusal ends the sequence, so later lists are not
// taken once a row has been refused. An empty result means that nothing was refused; a page
// without a branch here gives that result too.
std::optional<TEepromBindings::TRefusal> FormToImage(TEepromWindow& w, const QString& page) {
  TEepromForm& form = w.Form();
  if (page == BurnerPage) {
    // While a calibration runs, the two rows carry the values it has just put there; showing the
    // device's values again at this point would overwrite them.
    if (!Vtk4::Calibrating(w)) ShowDeviceCalibration(w);
    // P13 goes in only while disabled: it then carries P12's choice.
    if (auto r = Vtk4::Pass(w, QStringLiteral("ZBService"), [](const TFormControl& c, const TBoundRow&) {
          return c.Name == Vtk4::P13 ? !c.Enabled : c.Enabled;
        }))
      return r;
    if (auto r = Vtk4::Pass(w, QStringLiteral("ZBFailsafe"), Vtk4::Enabled)) return r;
    // Then every fail-safe row again, the HT mode only while it can be chosen.
    if (auto r = Vtk4::Pass(w, QStringLiteral("ZBFailsafe"), Vtk4::UnlessHtModeDisabled))
      return r;
    return Vtk4::Pass(w, QStringLiteral("ZBValues"), Vtk4::Enabled);
  }
  if (page == MainBurnerPage) {
    if (auto r = Vtk4::Pass(w, QStringLiteral("HBService"), Vtk4::Enabled)) return r;
    // This stands after the service pass and before the fail-safe pass, so that the fail-safe list
    // is taken from rows the pilot supervision rule has already settled.
    Vtk4::ApplyPilotSupervision(form);
    if (auto r = Vtk4::Pass(w, QStringLiteral("HBFailsafe"), Vtk4::Enabled)) return r;
    return Vtk4::Pass(w, QStringLiteral("HBValues"), Vtk4::Enabled);
  }
  // The air-valve rows are taken whether enabled or not, unlike those of the other two pages.
  if (page == AirValvePage)
    return Vtk4::Pass(w, QStringLiteral("LVService"), [](const TFormControl&, const TBoundRow&) { return true; });
  return std::nullopt;
}

// Applies the shared rules of the page to the form and shows the result, so the user sees the
// values as the rules left them. It returns true in every case, so this hook never holds a write
// back.
bool BeforeWrite(TEepromWindow& w, const QString& page) {
  if (page == BurnerPage)
    Vtk4::BeforeBurnerWrite(w.Form(), w.Variant());
  else if (page == MainBurnerPage)
    Vtk4::BeforeMainBurnerWrite(w.Form());
  w.Binder().ShowAll();
  return true;
}

// The ident is decoded for whichever page was read; the dependent rows are reworked only for the
// two burner pages, whose rules they belong to.
void AfterRead(TEepromWindow& w, const QString& page) {
  ShowDecodedIdent(w, page);
  if (page == BurnerPage || page == MainBurnerPage) {
    TEepromForm& form = w.Form();
    Vtk4::ShowTransformerOfDevice(form);
    // The rows the safety time sets end as the rule makes them, whatever
    // order the answers came in.
    Vtk4::ApplySafetyTime(form);
    Vtk4::ApplyPilotSupervision(form);
    w.Binder().ShowAll();
  }
}

// Asks the device itself whether the option is set, since the caption alone may not tell. The
// caption stays as it is for other models, for a missing or negative bit symbol, and when the read
// yields no byte.
QString AdjustCaption(TEepromWindow& w, const QString& caption) {
  if (!VariantOfCaption(caption, QString()).Has(QStringLiteral("460"))) return caption;
  const std::optional<int> bit = w.Symbols().IndexValue(QStringLiteral("Opt460L"));
  if (!bit || *bit < 0) return caption;
  TSyncReader reader;
  // The symbol counts bits from the start of the bit area. Symbol 13, for example, gives byte 32 +
  // 13 / 8 = 33 and bit 13 % 8 = 5.
  return CaptionWithOpt460L(caption, reader.Read('D', quint16(BitAreaStart + *bit / 8)), *bit % 8);
}

QStringList AdjustItems(const TEepromWindow& w, const TFormControl& c, QStringList items) {
  if (c.Name != FaultBox) return items;
  return Vtk4::FaultItemsForFirmware(
      items, w.Variant().Firmware, w.Variant().Has(QStringLiteral("440")),
      FormText(QStringLiteral("strcFCode51_FW16"), QStringLiteral("51: Interlock (limit) disconuity")),
      FormText(QStringLiteral("strcFCode50_FW16"), QStringLiteral("50: Sicherheitskette unterbrochen")));
}

// The process page's LED groups (the messages' fault LED red) and the two-character display.
const TLedPanelSpec& ProcessPanel() {
  static const TLedPanelSpec spec{QStringLiteral("TbShtBurner"),
                                  {{QStringLiteral("LEDGrpInlets"), 8},
                                   {QStringLiteral("LEDGrpOutlets"), 4},
                                   {QStringLiteral("LEDGrpMessages"), 4}},
                                  {{LedDisplay, 2}},
                                  QStringLiteral("LEDGrpMessages"),
                                  3};
  return spec;
}

// The leading :: reaches the shared function of the same name, which the one-argument form
// declared here would otherwise hide.
void ShowLedDigits(TEepromWindow& w) { ::ShowLedDigits(w, ProcessPanel()); }
void ShowLedCaptions(TEepromWindow& w) { ::ShowLedCaptions(w, ProcessPanel()); }

// Works out the program item and the display text from the step and the fault code. If a control
// is missing or the step text is no number, it returns early and the previous display stays.
void ProcessAnswered(TEepromWindow& w) {
  TEepromForm& form = w.Form();
  const TFormControl* step = form.Control(StepValue);
  const TFormControl* fault = form.Control(FaultBox);
  const TFormControl* program = form.Control(ProgramBox);
  if (!step || !fault || !program) return;
  const std::optional<double> s = NumberOfText(step->Text);
  if (!s) return;
  // The fault code is the index of the item selected in the fault box, so the order of that list
  // matters; the step comes from its text, rounded to a whole number.
  const Vtk4::TStatusDisplay d =
      Vtk4::DecodeStatus(qRound(*s), fault->Index, w.ItemsOf(*program), w.ItemsOf(*fault));
  form.SetIndex(ProgramBox, d.ProgramItem, TChangeSource::Read);
  form.SetText(LedDisplay, d.Led);
  w.Binder().Show(QStringList{ProgramBox, LedDisplay});
  ShowLedDigits(w);
}

// Gathers the texts for the file and the report in all languages, not just the one on screen. The
// current language is fixed at the time of the call, so a new set is needed after a switch.
TFileTexts FileTextsOf(const TEepromWindow& w) {
  TLangTable table;
  ReadLangTable(QStringLiteral(":/lang/eeprom/frmVTKFW12.txt"), table);
  TFileTexts t;
  t.Current = TLangTexts::Instance().Language();
  t.Languages = LanguageCount;
  t.Text = [table, current = t.Current](const QString& key, int language) {
    // The current language as the window shows it (German where it has no text).
    if (language == current) return LangText(key, QString());
    const TLangRow* row = table.Find(key);
    return row && language >= 0 && language < LanguageCount ? UnescapeLangText(row->Texts[language]) : QString();
  };
  // The window is captured by reference, so the returned texts must not outlive it. The language
  // table above is captured by value and has no such limit.
  t.CurrentItems = [&w](const TFormControl& c) { return w.ItemsOf(c); };
  // The same text key names the burner tab in ShowVariant, which keeps the section heading and the
  // tab caption alike on this variant.
  if (w.Variant().Has(QStringLiteral("480"))) t.BurnerCaptionKey = FormName + QStringLiteral(".IDS_31");
  return t;
}

// The pages are validated before the file is opened, so a refused entry leaves an existing file
// untouched.
bool SaveFile(TEepromWindow& w, const QString& fileName) {
  const QStringList pages = w.ParameterPages();
  if (!w.ValidatePages(pages)) return false;
  // Its own lines, written whole; an existing file is replaced.
  TextFile file;
  bool ok = file.OpenWrite(fileName);
  // After the first failure the short-circuit skips all further writes, and ok stays false to the
  // end.
  for (const QString& line : CompleteFileLines(w.Form(), w.Caption(), pages, FileTextsOf(w)))
    ok = ok && file.WriteLine(line);
  // Closing counts as part of the save, because buffered data may fail to reach the disk only
  // then.
  ok = ok && file.Close();
  if (!ok) {
    file.Discard();
    ShowError(LangText(QStringLiteral("strcErrorCreatingFile"), QStringLiteral("Error while creating file")) +
              QLatin1Char(' ') + fileName + QLatin1Char('\n') + file.ErrorString());
  }
  return ok;
}

// A file that cannot be read returns before the form is touched. Otherwise an empty result of the
// load means success, and a text is the reason for the refusal.
bool LoadFile(TEepromWindow& w, const QString& fileName) {
  QStringList lines;
  if (!ReadParamTextLines(fileName, lines)) return false;
  TLoadMessages messages;
  messages.DifferentDevice = Text(QStringLiteral("strcDifferentDevice"), QStringLiteral("Different device! Scan,please"));
  const std::optional<QString> refused =
      LoadParameterFile(w.Form(), lines, fileName, w.Caption(), w.ParameterPages(), FileTextsOf(w), messages);
  // The widgets are refreshed before the warning opens, so they agree with the form while the user
  // reads it.
  w.Binder().ShowAll();
  if (refused) {
    ShowWarning(*refused);
    return false;
  }
  return true;
}

// The report body: the parameter sections as in the complete file, then the
// counters shown (operating counters only when enabled) and the two ident rows.
QStringList Report(const TEepromWindow& w, int* widthOut) {
  const TFileTexts t = FileTextsOf(w);
  const TEepromForm& form = w.Form();
  const QString statistics = QStringLiteral("TbShtStatistik");
  // The last column is taken off so that bare label lengths can be compared, and is put back once
  // after the loop. With a file width of 31 and a longest statistics label of 34, the result goes
  // 30, 34, 35. Labels of hidden rows count too.
  int width = FileWidth(form, t) - 1;
  for (const TFormControl& c : form.Controls())
    if (c.Page == statistics) width = qMax(width, int(LangText(c.CaptionKey).trimmed().size()));
  ++width;
  QStringList lines{QString()};
  const QStringList pages = w.ParameterPages();
  for (int i = 0; i < pages.size(); ++i) {
    if (i > 0) lines << QString();
    lines << SectionLines(form, pages.at(i), width, t);
  }
  lines << QString() << LangText(FormName + QLatin1Char('.') + statistics, QStringLiteral("Statistic"));
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != statistics || !c.Visible || c.Kind != TFormKind::Edit) continue;
    if (c.Name.startsWith(QLatin1String("EGrpStatistic/")) && !c.Enabled) continue;
    lines << LabelValueLine(LangText(c.CaptionKey).trimmed(), width, c.Text + QLatin1Char(' ') + c.Unit);
  }
  if (widthOut) *widthOut = width;
  return lines;
}

// The window's own buttons after the level: calibration while the burner
// page is free, the report by the pages read.
void LevelApplied(TEepromWindow& w) {
  const bool online = w.Level() == TEepromWindow::LevelOnline;
  if (QPushButton* calib = w.Button(CalibrationButton)) calib->setEnabled(online && !w.PageBusy(BurnerPage));
  if (QPushButton* report = w.Button(QStringLiteral("btnSaveAll"))) {
    const TPagesRead read{w.PageReadOnce(BurnerPage), w.PageReadOnce(MainBurnerPage), w.PageReadOnce(AirValvePage),
                          w.PageReadOnce(QStringLiteral("TbShtStatistik"))};
    // Page visibility goes in as well, because a page the variant does not show can never be read
    // by the user.
    report->setEnabled(SaveAllEnabled(online, read, w.Form().PageVisible(MainBurnerPage),
                                      w.Form().PageVisible(AirValvePage)));
  }
}

// What the variant shows of the form beyond its layout rules: offered
// items, the factory-set rows in blue, the burner tab's caption.
void ShowVariant(TEepromWindow& w) {
  ShowLedCaptions(w);
  for (const TFormControl& c : w.Form().Controls())
    if (auto* radio = qobject_cast<RadioGroup*>(w.Binder().Widget(c.Name))) {
      // Visibility is set both ways for every button, so items hidden for an earlier variant come
      // back when this runs again. Item numbers do not shift when one is hidden.
      const QList<int> hidden = HiddenItems(w.Variant(), c.Name);
      for (int i = 0; i < radio->Count(); ++i)
        if (QRadioButton* b = radio->Button(i)) b->setVisible(!hidden.contains(i));
    }
  for (const QString& row : FactoryRows())
    if (QWidget* edit = w.Binder().Widget(row)) {
      QPalette palette = edit->palette();
      palette.setColor(QPalette::Text, Qt::blue);
      edit->setPalette(palette);
    }
  if (!w.Variant().Has(QStringLiteral("480")) || !w.Pages()) return;
  for (int i = 0; i < w.Pages()->count(); ++i)
    if (w.Pages()->widget(i)->objectName() == BurnerPage)
      w.Pages()->setTabText(i, FormText(QStringLiteral("IDS_31"), QStringLiteral("Pilot burner")));
}

// The order matters: the LED groups must exist before ShowVariant captions them, and the
// calibration button must exist before LevelApplied sets its state.
void Built(TEepromWindow& w) {
  // The LED groups and the two-digit display in place of the plain LEDs and the label.
  BuildProcessDisplay(w, ProcessPanel());
  ShowVariant(w);
  Vtk4::AddCalibrationButton(w, QStringLiteral("BtnZBRead"), Calibration());
  LevelApplied(w);
}

}  // namespace

// Any capital Z in the caption sets the Z flag, while the compound flag needs one of the listed
// spellings. "VTK 460L Z" gets both flags, "VTK 460 Z" only the first.
TVariant VariantOfCaption(const QString& caption, const QString& ident) {
  TVariant v = VariantOf(caption, ident, TFirmwareDigits::First4);
  if (caption.contains(QLatin1Char('Z'))) v.Flags.insert(QStringLiteral("Z"));
  for (const char* compound : {"460L Pb Z", "460 Pb Z", "460L Z"})
    if (caption.contains(QLatin1String(compound))) v.Flags.insert(QStringLiteral("Zcompound"));
  return v;
}

// Makes the letter follow the device's bit, whatever the caption said before. With bit 5 set, "VTK
// 460 Pb" becomes "VTK 460L Pb"; with it clear, "VTK 460L Pb" becomes "VTK 460 Pb".
QString CaptionWithOpt460L(const QString& caption, std::optional<quint8> byte, int bit) {
  if (!byte || bit < 0 || bit > 7) return caption;
  QString c = caption;
  // An L already in place is removed first, so a set bit never doubles it and a clear bit leaves
  // none behind.
  if (c.size() > OptionLetterIndex && c.at(OptionLetterIndex) == QLatin1Char('L')) c.remove(OptionLetterIndex, 1);
  // The position is capped at the caption's length, so a shorter caption gets the letter at its
  // end.
  if ((*byte >> bit) & 1) c.insert(qMin(OptionLetterIndex, int(c.size())), QLatin1Char('L'));
  return c;
}

bool SaveAllEnabled(bool online, const TPagesRead& read, bool mainBurnerShown, bool airValveShown) {
  if (!online) return true;
  if (!read.Burner || !read.Statistics) return false;
  // With the main burner page shown, both it and the air-valve page must have been read. Without
  // it, the air-valve page counts only if it is shown.
  return mainBurnerShown ? read.MainBurner && read.AirValve : read.AirValve || !airValveShown;
}

// The numbers are zero-based button positions. The first matching rule decides, and a control
// without a rule hides nothing.
QList<int> HiddenItems(const TVariant& v, const QString& control) {
  if ((control == QLatin1String("RGrpP10ZB") || control == QLatin1String("RGrpP11HB")) && v.Has(QStringLiteral("T")))
    return {1, 2, 3};
  if (control == QLatin1String("RGrpP33ZB") && !v.Has(QStringLiteral("MRQ"))) return {1, 4};
  if (control == QLatin1String("RGrpP30") && v.Has(QStringLiteral("460L"))) return {3};
  return {};
}

// Two of these are the offset and test-value rows that the calibration fills from the device.
QStringList FactoryRows() {
  return {QStringLiteral("EGrpParasZB/0"), QStringLiteral("EGrpParasZB/3"), QStringLiteral("EGrpP36ZB/0"),
          QStringLiteral("EGrpFlParasZB/1"), QStringLiteral("EGrpFlParasZB/2"), QStringLiteral("EGrpP36HB/0")};
}

bool Calibrate(TEepromWindow& w) { return Vtk4::Calibrate(w, Calibration()); }

TEepromWindowKind WindowKind() {
  TEepromWindowKind kind;
  kind.FormName = FormName;
  kind.Digits = TFirmwareDigits::First4;
  kind.VariantOfCaption = VariantOfCaption;
  kind.AdjustCaption = AdjustCaption;
  kind.FormToImage = FormToImage;
  kind.BeforeWrite = BeforeWrite;
  kind.AfterRead = AfterRead;
  kind.AdjustItems = AdjustItems;
  kind.ProcessAnswered = ProcessAnswered;
  kind.Built = Built;
  // A language switch runs the variant display again, since it sets the LED captions and the
  // burner tab's text.
  kind.LanguageSwitched = ShowVariant;
  kind.LevelApplied = LevelApplied;
  kind.SaveFile = SaveFile;
  kind.LoadFile = LoadFile;
  kind.Report = Report;
  kind.LoadFileFilter = QStringLiteral("Parameter (*.EPC)|*.EPC;");
  kind.LoadFileExt = QStringLiteral("*.EPC;*.EPB;*.EPM;*.EPK");
  // A rule may change rows other than the one selected, so the whole form is shown again
  // afterwards.
  kind.SelectionChanged = [](TEepromWindow& w, const QString& control, TChangeSource) {
    Vtk4::SelectionChanged(w.Form(), control);
    w.Binder().ShowAll();
  };
  return kind;
}

TfrmVTKFW12::TfrmVTKFW12(const TWindowContext& context, QWidget* parent)
    : TEepromWindow(context, WindowKind(), parent) {}

}  // namespace Vtkfw12
