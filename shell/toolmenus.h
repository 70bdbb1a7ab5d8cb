#pragma once
// What the main window's tool, service, image and link items do, apart from
// the menus themselves: the tool windows (through the window registry, one
// of each), the reduced test-bench window of "Variante ändern", the data
// logger, the outside Profibus master program, the home page and mail links,
// and images of a window on the clipboard or in a bitmap file.
//
// Outside programs and links never pass through a shell: the Profibus master
// is started by its file name without arguments, and a link is a URL with a
// fixed scheme built from the item's caption, refused when the caption is no
// host or mail address. Both calls sit behind replaceable functions so that
// tests can watch them.

#include <QList>
#include <QString>
#include <QTime>
#include <QUrl>
#include <functional>

#include "shell/windowcontext.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;
class TWindowRegistry;

// One tool-window item of the menus.
struct TToolItem {
  const char* Menu;            // the menu it sits in, English, levels joined by " > "
  const char* Caption;         // the item's caption as the menu shows it (UTF-8)
  const char* EnglishCaption;  // the English caption where the item has its own; else empty
  const char* Shortcut;        // key sequence text; empty when none
  const char* FormName;        // form name of the window it opens
  bool ForCurrentEntry = false;  // the window opens for the current entry of the device table, when there is one
};

// The sixteen tool-window items, in menu order.
const QList<TToolItem>& ToolItems();

// The window of formName comes to the front when it is open; otherwise
// registry creates it (an unregistered name gets the registry's message) with
// a tool context lending services, whose device name is caption (first "&"
// removed): the name in that message and the title of a window that brings
// none. Answers the window, null when there is none.
// With forCurrentEntry and a scanned current entry the window opens for that entry instead.
QMdiSubWindow* OpenToolWindow(QMdiArea* area, TWindowRegistry& registry, const TWindowServices& services,
                              const QString& formName, const QString& caption, bool forCurrentEntry = false);

// "Variante ändern": the reduced test-bench window. Only for the device types
// (entry 1 of the device table) "VTK 460", "VTK 460Z" and "RQ40", exactly,
// and only while no "frmPruefstand" window is open: the window is created
// through the registry with a tool context named typeName, its group "Optionen" and its button
// btnClearstatistic are hidden and its identity fields disabled. Controls the
// window lacks are skipped. Answers the new window, null when none was made.
QMdiSubWindow* OpenReducedTestBench(QMdiArea* area, TWindowRegistry& registry,
                                    const TWindowServices& services, const QString& typeName);
// True for the device types that "Variante ändern" serves.
bool IsVariantChangeType(const QString& typeName);

// The data logger (F4): nothing while a bus scan runs. One logger window at a
// time: an open one comes to the front, otherwise the registry creates
// "frmDataLogger". Answers the logger window, null when there is none.
QMdiSubWindow* OpenDataLogger(QMdiArea* area, TWindowRegistry& registry, const TWindowServices& services);

// How starting an outside program ended.
enum class TStartResult { Started, NotStartable, OutOfResources };
// Starts program detached, with no arguments and no shell.
using TProgramStarter = std::function<TStartResult(const QString& program)>;
// The program's own starter: QProcess::startDetached. A failure with errno
// ENOMEM or EAGAIN (no memory, process limit) is OutOfResources, any other
// NotStartable.
TStartResult StartDetachedProgram(const QString& program);
// Replaces the starter (an empty one restores StartDetachedProgram); answers
// the previous one.
TProgramStarter SetProgramStarter(TProgramStarter starter);

// File name of the outside Profibus master program.
inline constexpr const char* ProfibusMasterExe = "ProfiBusMasterVTK.exe";
// The Profibus master (Service functions > "&ProfibusMaster"): the program
// ProfibusMasterExe in the folder [Extras] PBMaster of Tyn.Ini in workDir ("\"
// and "/" both separate folders; a relative folder lies in workDir), or found
// on the search path when PBMaster is empty. Started only when it exists and
// is executable; otherwise, and when the start fails, one message:
// "The specified path was not found." (no such folder), "The specified file
// was not found.", "The .EXE file is invalid (non-Win32 .EXE or error in .EXE
// image)." (not an executable file, or the start failed), "The system is out
// of memory or resources.". Answers true when it was started.
bool StartProfibusMaster(const QString& workDir);

// Opens a URL with the desktop's handler; false when none took it.
using TUrlOpener = std::function<bool(const QUrl& url)>;
// Replaces the opener (an empty one restores QDesktopServices::openUrl);
// answers the previous one.
TUrlOpener SetUrlOpener(TUrlOpener opener);

// A menu caption without its first "&".
QString CaptionWithoutAccelerator(const QString& caption);
// The home page and mail items: status text "Verbinden mit http://" +
// caption or "Mail senden an: " + caption (first "&" removed), the hourglass,
// a 50 ms wait, the link opened: "http://" + caption when the caption is a
// host name or IP address (port and path allowed), "mailto:" + caption when
// it is one plain mail address (no header fields, no list). Any other caption
// shows "Connection failed!" and opens nothing. A handler that does not take
// the link shows nothing. Status text cleared and cursor restored at the end.
// Answer: the link was handed on.
bool OpenHomepageLink(const QString& caption);
bool OpenMailLink(const QString& caption);

// The bitmap file of a window image: workDir + "/" + the caption with every
// character but A-Z, a-z, 0-9, blank, "_" and "-" turned into "_", then "_" +
// the time as "HH_mm_ss" + ".bmp". The name can never leave workDir.
QString SaveBitmapFileName(const QString& workDir, const QString& caption, const QTime& time);
// SaveBitmap (F8): the image of window (its title names the file, time the
// moment) written whole as a BMP file in workDir, an existing file replaced
// without a question. A failure (a full disk, say) keeps an old file and
// shows "Error while creating file" with the name and the reason. Nothing without a window. Answers the file written, empty when none.
QString SaveWindowBitmap(QWidget* window, const QString& workDir, const QTime& time);
// Clipboard (F7): the image of window on the clipboard. Nothing without a window.
bool CopyWindowToClipboard(QWidget* window);
