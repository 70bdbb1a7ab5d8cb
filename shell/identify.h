#pragma once
// Device identification: the rules that turn the identity a bus scan read
// into what the device table keeps - display name, window form name, type
// key and file base name - and the rules that pick which open device window
// belongs to another device. Pure functions over text; the word, family,
// ChipCom and window tables are data (":/shell/identify_tables.txt").
//
// An SCom identity is ten characters (1-4 firmware field, 3-4 the firmware
// version, 5-6 letters, 7-9 type code, 10 variant character) followed by the
// variant characters the variant step appended. A ChipCom identity is the ten
// characters of info numbers 537..541 plus the type character of 3167.

#include <QList>
#include <QString>
#include <QStringList>

// ---- SCom ------------------------------------------------------------------

enum class TSComFamily { YJ, VTK, MRQ, VTK400, RQ, VTK400Firm, UKN110, UKP45x, Ovrex, Raw };

// The family of an identity (variant characters still attached).
TSComFamily SComFamily(const QString& identText);
// The variant number: characters 11 to 13 as a number when 11 and 12 are
// digits, else 1.
int SComVariantNumber(const QString& identText);
// The file base name of the identity step (before the variant is known).
QString SComFileBaseName(const QString& identText);
// The file base name kept as Ident: the same rule on the shortened identity,
// with "715" looked for in the display name, "020"/"050" added to the set
// and "001" together with "KS" also taking the first form.
QString SComIdentBaseName(const QString& shortIdent, const QString& displayName);

struct TSComIdentity {
  TSComFamily Family = TSComFamily::Raw;
  int Variant = 1;
  QString ShortIdent;  // the identity without characters 11 to 13
  QString TreeName;    // node text of the bus-structure tree
  QString Name;        // display name kept in the entry (YJ721 extras included)
  QString Ident;       // file base name
  QString FormName;
  QString TypeName;   // at most 12 characters
  QString LastIdent;  // the identity as the scan keeps it (shortened for RQ actuators)
  bool ShowPasswordMenu = false;
};

// The whole SCom identification. articleNumber is the one the variant step
// assembled (0 without ident-number bytes).
TSComIdentity IdentifySCom(const QString& identText, qint32 articleNumber);

// ---- ChipCom ---------------------------------------------------------------

struct TChipComIdentity {
  bool Known = false;  // a row of the table matched; else "Unknown device!"
  QString Name;
  QString FormName;  // empty: unchanged
  QString TypeName;  // empty: unchanged
  bool ShowPasswordMenu = false;
  // The display name without " Fw " and its two firmware characters.
  QString ModelName() const { return Name.left(qMax(0, int(Name.size()) - 6)); }
};

// identText: eleven characters (the last one the type character);
// typeNumber: 0 unless 3167 held 255 or more.
TChipComIdentity IdentifyChipCom(const QString& identText, int typeNumber);

// ---- open windows ------------------------------------------------------------

// An open device window as the stale-window rules see it.
struct TOpenWindow {
  QString FormName;  // object name
  QString Caption;
};

// The form name of the window class the dispatch opens for an entry (the
// window rows of the data table); empty when no row matches. Several form names open a class of another name, so
// this, not the entry's FormName, is the name that window carries.
QString DeviceWindowForm(const QString& formName, const QString& ident);

// The firmware generation: characters 3 and 4 of ident as a number; 0 when
// they are no number.
int IdentFirmware(const QString& ident);

// The index of the first open window an SCom identification closes, -1 for
// none; *newNameShown tells whether the message names the window's caption and
// the new name (else it is "New device found!" alone).
int SComStaleWindow(const QList<TOpenWindow>& windows, const QString& formName, const QString& ident,
                    const QString& newName, bool* newNameShown);
// The same for a ChipCom identification.
int ChipComStaleWindow(const QList<TOpenWindow>& windows, const QString& formName, const QString& ident,
                       const QString& modelName);

// The placeholder words the rules append for YJ customer variants and the
// VTK 400 variants (from the data table).
QString IdentWord(const QString& key);
