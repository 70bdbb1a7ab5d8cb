#pragma once
// The binding of EEPROM bytes to the controls of an EEPROM-image window, as
// data, with the one loader for it.
//
// Binding file, one entry per line ('#' comments, fields blank-separated, "-"
// for an empty field):
//   require EEPROM:NAME | RAM:NAME          a symbol the window cannot do without
//   block   NAME FIRST CRC RAMCRC [READFROM [CHECKSUMFROM]]
//                                           RAMCRC "-": the device keeps no
//                                           checksum of the block in RAM
//   span    NAME FROM[+-N] TO[+-N]          an EEPROM address range by symbols
//                                           (a decimal number stands for itself,
//                                           in blocks too); an end LIST:SYMBOL is
//                                           the image address of a RAM (or XRAM)
//                                           copy's symbol by that list's base
//   list    NAME MIRROR EEPROM MINUS BLOCK [PRECISION]
//                                           base = MIRROR - EEPROM - MINUS
//                                           (MIRROR a RAM or else XRAM symbol);
//                                           MIRROR "-": base -MINUS; BLOCK "-": any
//                                           EEPROM address; PRECISION of the
//                                           shown numbers (default 4)
//   bind    LIST CONTROL SYMBOL KIND MIN MAX FACTOR OFFSET DECIMALS RANGETEXT TYPE MASK CONDITION
//   page    PAGE KIND READ WRITE BLOCKS LISTS READBUTTON WRITEBUTTON [onshow=no] [verify=BLOCKS]
//                                           what a page's jobs take: KIND params
//                                           (block write of WRITE), stats (the
//                                           write button clears WRITE) or process
//                                           (its lists' bytes polled); READ and
//                                           BLOCKS and LISTS comma-separated;
//                                           "-" for none; READ may end with
//                                           single bytes "D:NAME" (data RAM)
//                                           or "X:NAME" (external RAM), answered
//                                           to the window, not to the images;
//                                           onshow=no: showing the page reads
//                                           nothing (its button does);
//                                           verify=BLOCKS: a write is confirmed
//                                           by the RAM checksums of these blocks,
//                                           in this order, changed or not (else
//                                           by those of the blocks it changed)
//   poll    NAME PAGE LISTS PERIOD FIRST FAILURE
//                                           one of several polls of a process
//                                           page: the bytes of LISTS, every
//                                           PERIOD ms, the first FIRST ms after
//                                           the page shows, a failed one again
//                                           after FAILURE ms; silence blanks
//                                           nothing. A process page without
//                                           poll lines has one poll over its
//                                           lists that blanks on silence.
// KIND: edit, radio, combo, check, led. TYPE: byte, schar, bit, mask, u16,
// u24 (low byte first) or uint (two bytes, high byte first).
// MASK: 0x.. for the mask type. RANGETEXT replaces " <min>...<max> ".
//
// Each bound row becomes a TmueC_Var resolved against the window's symbols;
// its image index is its address minus its list's base. A row whose symbol
// is missing is left out (and logged); a row whose image index falls outside
// its list's block is refused the same way. Rows of a process page's lists
// are polled, never stored in the EEPROM images: their index may be any RAM
// or external-RAM address.
//
// Values between image and form follow the one control binder's value rules
// (core/widgets/binding.h): a radio group shows trunc(v), a combo box, check
// box and LED round(v) (halves to even); back from the form a radio group's or
// combo box's index is clamped into the range (one without a selection is
// left out of the image: a value nobody chose is never written), an edit outside it
// is refused with the range warning, an edit that holds no number shows "??"
// and is refused; the raw value is rounded halves to even.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/mucvar.h"
#include "devices/eeprom/core/eepromform.h"
#include "devices/eeprom/core/eepromsymbols.h"
#include "devices/eeprom/core/eepromvariants.h"

class TEepromImage;

struct TBindingRow {
  QString List;
  QString Control;
  QString Symbol;
  TFormKind Kind = TFormKind::Edit;
  double Min = 0;
  double Max = 0;
  double Factor = 1;
  double Offset = 0;
  int Decimals = 0;
  int Precision = 4;  // from its list
  QString RangeText;  // empty: made from the range
  TDataTyp Type = dtUChar;
  quint16 Mask = 0;
  QString Condition;
  int Line = 0;
};

struct TListSpec {
  QString Name;
  QString Mirror;  // empty: base 0
  QString Eeprom;
  int Minus = 0;
  QString Block;  // empty: any EEPROM address
  int Precision = 4;
};

struct TSpanSpec {
  QString Name;
  QString From;
  int FromOffset = 0;
  QString To;
  int ToOffset = 0;
  int Line = 0;  // in its file
};

// The jobs of one page of the layout.
struct TPageBinding {
  QString Page;
  bool Statistics = false;  // the write button clears WriteSpan
  bool Process = false;     // polled while shown: the bytes of its lists' variables
  QStringList ReadSpans;    // read in this order
  // Single bytes of other memories a read ends with ("D:name", "X:name" in
  // the read column): values the device keeps beside its EEPROM, answered
  // to the window and not stored in the images.
  QList<std::pair<char, QString>> ReadSingles;
  QString WriteSpan;
  QStringList Blocks;  // the sealed blocks the page's write and read cover
  QStringList Lists;   // the lists a write takes from the form, in order
  QString ReadButton;
  QString WriteButton;
  bool ReadOnShow = true;  // read once when first shown
  QStringList VerifyBlocks;  // confirmed by these blocks' RAM checksums; empty: the changed blocks'
};

// One poll of a process page.
struct TPollSpec {
  QString Name;
  QString Page;
  QStringList Lists;
  int PeriodMs = 0;
  int FirstDelayMs = 0;
  int FailureDelayMs = 0;
};

// One row bound to its variable.
struct TBoundRow {
  TBindingRow Row;
  TmueC_Var Var{QString(), QString(), QString(), dtUChar, 0, 1};
  int Index = 0;  // image index of the first byte
  int Bytes = 1;
  int Last() const { return Index + Bytes - 1; }
};

// What a form value gives for the image.
struct TFormValue {
  bool Ok = false;
  double Value = 0;
  QString Message;  // why not (an edit's range warning)
  bool MarkInvalid = false;  // the edit should show "??"
};

// --- the value rules, pure ---------------------------------------------------
// Shows v in the control by its kind.
void ShowValueInControl(TFormControl& control, double v, int precision, int decimals);
// The control's value for the image by the row's rules.
TFormValue ValueOfControl(const TFormControl& control, const TBindingRow& row);
// The range text of a row: its own, or " <min>...<max> ".
QString RangeTextOf(const TBindingRow& row);
// The most characters an edit row's value takes as the window shows it: its
// limits, and what its type can hold (a device value beyond the limits is
// still shown whole), in its list's precision and its decimals.
int ValueTextLength(const TBindingRow& row);

class TEepromBindings {
 public:
  bool Load(const QByteArray& text, const QString& name, QString* error);

  const QStringList& Required() const { return m_required; }
  const QList<TBlockSpec>& Blocks() const { return m_blocks; }
  const QList<TSpanSpec>& Spans() const { return m_spans; }
  const QList<TListSpec>& Lists() const { return m_lists; }
  const QList<TBindingRow>& Rows() const { return m_rows; }
  const QList<TPageBinding>& Pages() const { return m_pages; }
  const TPageBinding* Page(const QString& page) const;
  const QList<TPollSpec>& Polls() const { return m_polls; }

  // The most characters control's value takes: the longest of its rows'
  // ValueTextLength and the layout's length and chars; 0 when none says.
  int TextLength(const TFormControl& control) const;
  // The most characters the user types into an edit row: the layout's
  // length where it gives one (the window's own), else what its rows' values
  // take (ValueTextLength); 0 when none says. What the window shows in the
  // row is never cut to it (TextLength is at least as long).
  int RowLength(const TFormControl& control) const;

  // Every required name: the listed ones and those of the blocks.
  QStringList AllRequired() const;
  // Resolves the blocks (true when every block resolved).
  bool ResolveBlocks(const TEepromSymbols& symbols);
  QList<TBlockSpec>& ResolvedBlocks() { return m_blocks; }
  int BlockIndex(const QString& name) const;
  // A span's addresses; nullopt when a symbol is missing or out of range.
  std::optional<std::pair<int, int>> SpanRange(const QString& name, const TEepromSymbols& symbols) const;
  // A list's base; nullopt when its symbols are missing.
  std::optional<int> ListBase(const TListSpec& list, const TEepromSymbols& symbols) const;
  // The image address of a RAM (or XRAM) symbol by a list's base (a byte of
  // a block's copy that no row binds); nullopt for no such list or symbol.
  std::optional<int> ListIndex(const QString& list, const QString& symbol, const TEepromSymbols& symbols) const;

  // Binds the rows whose condition holds; the left-out rows' reasons go to
  // *leftOut (and the log).
  void Bind(const TEepromSymbols& symbols, const TVariant& variant, QStringList* leftOut = nullptr);
  const std::vector<TBoundRow>& Bound() const { return m_bound; }

  // Image to form: every bound row whose last byte lies at address (of the
  // lists named, or of every list when lists is empty). Answers the controls
  // shown.
  QStringList ShowAnswered(int address, const TEepromImage& image, TEepromForm& form, TChangeSource source,
                           const QStringList& lists = {}) const;
  // The same over bytes kept elsewhere (a poll's answers by image index).
  QStringList ShowAnswered(int address, const std::function<std::optional<quint8>(int)>& byteAt, TEepromForm& form,
                           TChangeSource source, const QStringList& lists = {}) const;
  QStringList ShowAll(const TEepromImage& image, TEepromForm& form, TChangeSource source,
                      const QStringList& lists = {}) const;
  // Form to image for the rows of a list (only enabled controls when asked);
  // the first refusal answers its control and message, nothing after it is
  // written.
  struct TRefusal {
    QString Control;
    QString Message;
  };
  std::optional<TRefusal> FormToImage(const QString& list, TEepromForm& form, TEepromImage& image,
                                      bool onlyEnabled) const;
  // The same for one bound row.
  std::optional<TRefusal> RowToImage(const TBoundRow& row, TEepromForm& form, TEepromImage& image) const;

 private:
  QStringList m_required;
  QList<TBlockSpec> m_blocks;
  QList<TSpanSpec> m_spans;
  QList<TListSpec> m_lists;
  QList<TBindingRow> m_rows;
  QList<TPageBinding> m_pages;
  QList<TPollSpec> m_polls;
  std::vector<TBoundRow> m_bound;
};
