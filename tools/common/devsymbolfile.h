#pragma once
// The symbol file of a developer tool. A tool that finds no device
// description to work on offers, in this order, "<ident>.syc" from the
// working directory, the path it remembers in Tyn.Ini [Entwicklung], then an
// open dialog, and loads what was chosen as the description "Entwicklung".
// The tools differ only in a row of one table (DevSymbolRule): which key
// holds the remembered path, whether a current description is taken as it
// is, the dialog's title, filter and extension, whether a loaded path is
// remembered, and what an empty choice does to the window.
//
// No widgets: every question and dialog goes through the prompt service.

#include <QString>
#include <memory>

#include "shell/tynini.h"

class TBusDevice;
class TDeviceTable;

enum class TDevTool { Editor, QuVell, Spi, Epx };

// Which description a tool takes without asking.
enum class TDevCurrent {
  None,              // always chooses a file
  CurrentBusDevice,  // the description current when the window opens
  EntryDevice,       // the description of the device table's current entry
};

// What a window does when the choice gives no description.
enum class TDevEmpty { Inert, Close };

struct TDevSymbolRule {
  TDevTool Tool;
  TTynKey Key;             // [Entwicklung] key of the remembered path
  TDevCurrent Current;     // a description taken as it is
  const char* Title;       // open dialog
  const char* Filter;      // open dialog, Qt form
  const char* DefaultExt;  // open dialog, without the dot
  bool WriteBack;          // a loaded .SYC, .M51 or .MAP path goes into [Entwicklung] M51
  TDevEmpty Empty;
};

const TDevSymbolRule& DevSymbolRule(TDevTool tool);

// How the choice ended.
enum class TDevSymbolOutcome {
  Current,  // a current description taken as it is
  Loaded,   // a file chosen and loaded
  Invalid,  // a file chosen that was not found or not loaded
  None,     // nothing chosen (cancelled, or no file)
};

struct TDevSymbolChoice {
  TDevSymbolOutcome Outcome = TDevSymbolOutcome::None;
  std::shared_ptr<TBusDevice> Device;  // null for Invalid and None
  QString Path;                        // the file chosen, as chosen; empty for Current and None
  QString Remembered;                  // the remembered path read from Tyn.Ini
};

class TDevSymbolFile {
 public:
  // The name of every description a tool loads.
  static constexpr const char* DeviceName = "Entwicklung";

  TDevSymbolFile(TDevTool tool, TDeviceTable& table, QString workDir);

  // The whole choice: the current description, else the questions and the
  // dialog, then the description loaded from the path (addresses from the
  // table's current entry, 3 and 8 below entry 1) and, for the tools that
  // remember, the path written back to Tyn.Ini.
  TDevSymbolChoice Choose(const std::shared_ptr<TBusDevice>& current);

  // Only the questions and the dialog: the path chosen, empty for none.
  QString ChoosePath(const QString& remembered);
  // The open dialog alone; a confirmed file that does not exist is reported
  // and gives an empty path.
  QString ChooseByDialog();
  // The description "Entwicklung" from path with the current entry's
  // addresses; null for an empty path.
  std::shared_ptr<TBusDevice> CreateDevelopmentDevice(const QString& path) const;

  // "<ident>.syc" in the working directory for the current entry's ident
  // (made safe for a file name), any letter case; empty when there is none.
  QString IdentCandidate() const;

 private:
  const TDevSymbolRule& m_rule;
  TDeviceTable& m_table;
  QString m_workDir;
};

// True when path names a symbol file whose path a tool remembers: ".SYC",
// ".M51" or ".MAP" in it, letter case ignored.
bool IsRememberedSymbolPath(const QString& path);
