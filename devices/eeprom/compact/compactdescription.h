#pragma once
// What one compact EEPROM-image window is beyond the core's layout and
// binding files: its pages and jobs, its polls, its identity check and its
// fixed German texts, as data. The window is TCompactWindowCore plus this.
//
// Description file, one entry per line ('#' comments, fields blank-separated; the
// spans, blocks and lists named are those of the window's binding file):
//   device     NAME                   the name the symbol file loads under ("UKN110")
//   symbols    syc|slw                syc: <ident>.syc; slw: <WorkDir>/<ident>.slw, kept
//                                     as the device entry's description as well
//   identity   full|partial           the identity items before a write or clear:
//                                     239..248, or 239..242 and 245..247
//   flag       NAME TEXT              the variant flag NAME is set when the device's ident
//                                     contains TEXT; the layout's rules and the bindings'
//                                     conditions see it, and the firmware from the ident
//   page       PAGE KIND INDEX [hidden] [first]
//                                     KIND process, params or stats; hidden: no tab;
//                                     first: the page shown at creation (default index 0)
//   params     RANGE BLOCKS LISTS     the parameter page's range (a span), its sealed
//                                     blocks and the lists a write converts, in order
//                                     (comma-separated)
//   savelists  LISTS                  the lists a parameter save checks (default: LISTS)
//   statistics LIST READ CLEAR [WIDE CONTROL]
//                                     the counters' list; READ spans read in order (an
//                                     extra item is a span of one byte); 'W' 0 over the
//                                     CLEAR span, or over WIDE when the check box CONTROL
//                                     is ticked
//   fixed      SPAN VALUE             after the clear's zeros every byte of SPAN := VALUE
//   poll       NAME LIST PAGES PERIOD PREDELAY
//                                     a process view: the bytes of LIST's variables, polled
//                                     while one of PAGES (of any kind) shows, every PERIOD ms ("-": the
//                                     poller's period) after a first poll at PREDELAY ms
//   button     NAME PAGE [frame=FRAME]
//                                     a button of the device's own (its caption: the text
//                                     NAME), always enabled; a click runs the ButtonClicked hook;
//                                     frame=FRAME: it stands in that frame of the layout (on
//                                     PAGE), else beside the page's job buttons
//   fileorder  CONTROL ...            the parameter file's rows, in order (more lines go on)
//   filewidth  CONTROL ...            further captions the file's label column counts
//   text       KEY TEXT...            a German text of this window (captions, item lists
//                                     KEY.items, messages; "failure": the text of a failed
//                                     job): everything after the key, blanks kept, "\n" a
//                                     line break; a text in double quotes (not an item
//                                     list) is taken between them, to keep end blanks
//
// Texts: the window's texts do not follow the program's language. A key is
// looked up in the description's own rows, then in the template's table
// (":/eeprom/compact/texts.txt", "key<TAB>German text").

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "devices/eeprom/core/eepromcomposer.h"
#include "devices/eeprom/core/eepromform.h"

enum class TCompactPageKind { Process, Params, Statistics };

struct TCompactPage {
  QString Name;
  TCompactPageKind Kind = TCompactPageKind::Params;
  int Index = 0;
  bool Hidden = false;
};

struct TCompactPoll {
  QString Name;
  QString List;
  QStringList Pages;
  int PeriodMs = -1;  // -1: the poller's
  int PreDelayMs = 0;
};

struct TCompactFixed {
  QString Span;
  quint8 Value = 0;
};

struct TCompactButton {
  QString Name;
  QString Page;
  QString Frame;  // the layout's frame it stands in; empty: beside the job buttons
};

struct TCompactFlag {
  QString Name;
  QString IdentText;
};

struct TCompactDescription {
  QString Device;
  QString SymbolSuffix = QStringLiteral(".syc");
  bool SymbolsAsEntryDevice = false;  // slw: the entry keeps the description
  TIdentityItems Identity = TIdentityItems::Full;
  QList<TCompactPage> Pages;  // by index
  QString FirstPage;
  QString ParamRange;
  QStringList ParamBlocks;
  QStringList ParamLists;
  QStringList SaveLists;
  QString StatisticsList;
  QStringList StatisticsRead;
  QString StatisticsClear;
  QString StatisticsWide;
  QString WideControl;
  QList<TCompactFixed> Fixed;
  QList<TCompactFlag> Flags;
  QList<TCompactPoll> Polls;
  QList<TCompactButton> Buttons;
  QStringList FileOrder;
  QStringList FileWidth;
  QHash<QString, QString> Texts;

  // Parses a description; nullopt with "name:line: why" in *error.
  static std::optional<TCompactDescription> Parse(const QByteArray& text, const QString& name, QString* error);

  const TCompactPage* Page(const QString& name) const;
  const TCompactPage* PageAt(int index) const;
  // The page of a kind (the first one); null when none.
  const TCompactPage* PageOf(TCompactPageKind kind) const;
  // The variant of a device's ident: the flags whose text it contains, its
  // firmware from characters 3 and 4.
  TVariant VariantOf(const QString& ident) const;
  // The spans, blocks and lists the description names (for the table tests).
  QStringList SpanNames() const;
  // What the description names of the window's layout and the layout does
  // not hold (a button's frame, not on the button's page); empty when all is there.
  QString CheckLayout(const TEepromForm& form) const;
};

// The German texts of the compact windows: the description's own, then the template's.
class TCompactTexts {
 public:
  explicit TCompactTexts(const QHash<QString, QString>& own = {});
  // The text of a key; fallback (or the key) when neither table has it.
  QString Text(const QString& key, const QString& fallback = QString()) const;
  bool Has(const QString& key) const;

 private:
  QHash<QString, QString> m_own;
};

// The template's own table (key -> German text), read once from the resource.
const QHash<QString, QString>& CompactTemplateTexts();
