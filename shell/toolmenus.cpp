#include "shell/toolmenus.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>
#include <cerrno>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/savefile.h"
#include "core/sinks.h"
#include "core/ticks.h"
#include "core/waitcursor.h"
#include "shell/devicetable.h"
#include "shell/tynini.h"
#include "shell/windowregistry.h"

namespace {

constexpr const char* TestBenchFormName = "frmPruefstand";
constexpr const char* DataLoggerToolName = "frmDataLogger";
constexpr const char* DataLoggerCaption = "Datalogger";
constexpr int LinkWaitMs = 50;

// Texts of the start results of an outside program, as the system words them.
constexpr const char* TextOutOfResources = "The system is out of memory or resources.";
constexpr const char* TextFileNotFound = "The specified file was not found.";
constexpr const char* TextPathNotFound = "The specified path was not found.";
constexpr const char* TextInvalidExe = "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
constexpr const char* TextConnectionFailed = "Connection failed!";

// The controls of the test-bench window that "Variante ändern" locks: the
// identity of the device must not be changed there.
constexpr const char* ReducedDisabled[] = {"EdtBaustand", "EdtIdNr", "CbBxKunde",
                                           "EdtSerNr",    "EdtCRC",  "edtParaNr"};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

TProgramStarter& Starter() {
  static TProgramStarter starter = StartDetachedProgram;
  return starter;
}

bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

TUrlOpener& Opener() {
  static TUrlOpener opener = OpenWithDesktop;
  return opener;
}

QMdiSubWindow* SubWindowOf(QWidget* form) {
  return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

// A host name (international names in their ASCII form) or an IP address.
bool IsHost(const QString& host) {
  if (host.isEmpty()) return false;
  if (!QHostAddress(host).isNull()) return true;
  const QString ace = QString::fromLatin1(QUrl::toAce(host));
  if (ace.isEmpty() || ace.size() > 253) return false;
  static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
  for (const QString& part : ace.split(QLatin1Char('.')))
    if (!label.match(part).hasMatch()) return false;
  return true;
}

bool HasBlankOrControl(const QString& text) {
  for (QChar c : text)
    if (c.isSpace() || c.unicode() < 32 || c.unicode() == 127) return true;
  return false;
}

// The link of a caption whose "&" is already removed: "http://" + a host
// name or IP address, optionally with port and path; "mailto:" + one plain
// address. An invalid QUrl when the caption is none.
QUrl HomeUrlOf(const QString& text) {
  if (text.isEmpty() || HasBlankOrControl(text)) return {};
  const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != u"http" || !url.userInfo().isEmpty() || !IsHost(url.host()))
    return {};
  return url;
}

QUrl MailUrlOf(const QString& text) {
  // One plain address: no header fields ("?subject=", "&attach="), no list.
  static const QRegularExpression address(QStringLiteral("^([A-Za-z0-9._+-]+)@([^@]+)$"));
  const QRegularExpressionMatch match = address.match(text);
  if (!match.hasMatch() || HasBlankOrControl(text) || !IsHost(match.captured(2))) return {};
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(text, QUrl::StrictMode);
  return url.isValid() ? url : QUrl();
}

bool OpenLink(const QString& status, const QUrl& url) {
  StatusSink().SetStatusText(status);
  TWaitCursor hourglass;
  DelayMs(LinkWaitMs);
  bool opened = false;
  if (url.isValid()) {
    const TUrlOpener opener = Opener();
    opened = opener(url);
  }
  // The message must not show under the hourglass.
  hourglass.Restore();
  StatusSink().SetStatusText(QString());
  if (!url.isValid()) ShowMessage(Utf8(TextConnectionFailed));
  return opened;
}

// Only these characters reach a file name; anything else could name a
// folder, climb out of one or be refused by the file system.
bool IsFileNameChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u' ' ||
         u == u'_' || u == u'-';
}

}  // namespace

const QList<TToolItem>& ToolItems() {
  static const QList<TToolItem> items = {
      {"Extras", "&Sonderzugriff", "Extra access", "F10", "frmEPXFile"},
      {"Development", "&Variablen", "", "", "frmVarsDlg"},
      {"Development", "&Prüfstandsdaten", "", "", "frmPruefstand"},
      {"Development", "&EEPROM", "", "", "frmEEpromDyn"},
      {"Development", "RQ40-Handbetrieb", "", "", "frmRQ40_neu"},
      {"Development", "quVell", "", "", "frmQuVell"},
      {"Development", "Infonummer", "", "", "frmRWInfonummer"},
      {"Development", "SPI-Test", "", "", "frmSPI"},
      {"Development > Netzwerk", "MacAdr", "", "", "frmMacAdr"},
      {"Development > Netzwerk", "IP-Adr", "", "", "frmNetwork"},
      {"Development", "K9-Test", "", "", "frmK9Test"},
      {"Development", "VTKxxx", "", "", "frmVTKxxx", true},
      {"Development", "K15", "", "", "frmK15Test"},
      {"Development", "FSoE", "", "", "frmFSoE"},
      {"Service functions", "&Activate hardware", "", "", "frmActivateHW"},
      {"Service functions", "VTK/MRQ configuartion", "", "", "frmSetParas"},
  };
  return items;
}

QMdiSubWindow* OpenToolWindow(QMdiArea* area, TWindowRegistry& registry, const TWindowServices& services,
                              const QString& formName, const QString& caption, bool forCurrentEntry) {
  if (!area) return nullptr;
  // The registry names the window it creates by the form name asked for, so
  // this search finds every window an earlier click created.
  if (BringMdiFormToFront(area, formName)) return SubWindowOf(FindMdiForm(area, formName));
  TDeviceTable& table = DeviceTable();
  if (forCurrentEntry && table.DeviceCount() > 0 && table.CurrentDevice() > 0)
    return registry.Create(area, TWindowContext::ForDevice(table, table.CurrentDevice(), formName, services));
  TWindowContext context = TWindowContext::ForTool(formName, CaptionWithoutAccelerator(caption), services);
  context.SetCurrentDeviceName(DeviceTable().Current().Name);
  return registry.Create(area, context);
}

bool IsVariantChangeType(const QString& typeName) {
  return typeName == u"VTK 460" || typeName == u"VTK 460Z" || typeName == u"RQ40";
}

QMdiSubWindow* OpenReducedTestBench(QMdiArea* area, TWindowRegistry& registry,
                                    const TWindowServices& services, const QString& typeName) {
  const QString formName = Utf8(TestBenchFormName);
  if (!area || !IsVariantChangeType(typeName) || FindMdiForm(area, formName)) return nullptr;
  QMdiSubWindow* window = registry.Create(area, TWindowContext::ForTool(formName, typeName, services));
  QWidget* form = window ? window->widget() : nullptr;
  if (!form) return window;

  const QString options = QStringLiteral("Optionen");
  QGroupBox* group = form->findChild<QGroupBox*>(options);
  if (!group) {
    for (QGroupBox* box : form->findChildren<QGroupBox*>()) {
      if (CaptionWithoutAccelerator(box->title()) == options) {
        group = box;
        break;
      }
    }
  }
  // In another language the group keeps its object name only.
  if (!group) group = form->findChild<QGroupBox*>(QStringLiteral("GroupBox1"));
  if (group) group->hide();
  if (auto* button = form->findChild<QWidget*>(QStringLiteral("btnClearstatistic"))) button->hide();
  for (const char* name : ReducedDisabled)
    if (auto* control = form->findChild<QWidget*>(Utf8(name))) control->setEnabled(false);
  return window;
}

QMdiSubWindow* OpenDataLogger(QMdiArea* area, TWindowRegistry& registry, const TWindowServices& services) {
  // Several loggers would share their temporary file and the flame monitor
  // and overwrite each other's data: one at a time.
  if (!area || DeviceTable().ScanActive) return nullptr;
  return OpenToolWindow(area, registry, services, Utf8(DataLoggerToolName), Utf8(DataLoggerCaption));
}

TStartResult StartDetachedProgram(const QString& program) {
  errno = 0;
  if (QProcess::startDetached(program, {})) return TStartResult::Started;
  const int error = errno;
  return error == ENOMEM || error == EAGAIN ? TStartResult::OutOfResources : TStartResult::NotStartable;
}

TProgramStarter SetProgramStarter(TProgramStarter starter) {
  TProgramStarter previous = Starter();
  Starter() = starter ? std::move(starter) : TProgramStarter(StartDetachedProgram);
  return previous;
}

bool StartProfibusMaster(const QString& workDir) {
  const TTynIni ini(workDir);
  QString folder = ini.Settings.PBMaster.trimmed();
  const QString exe = Utf8(ProfibusMasterExe);
  QString program;
  if (folder.isEmpty()) {
    program = QStandardPaths::findExecutable(exe);
    if (program.isEmpty()) {
      ShowMessage(Utf8(TextFileNotFound));
      return false;
    }
  } else {
    // The setting may come from a system that separates folders with "\".
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo folderInfo(QDir(workDir).absoluteFilePath(folder));
    if (!folderInfo.isDir()) {
      ShowMessage(Utf8(TextPathNotFound));
      return false;
    }
    program = QDir(folderInfo.absoluteFilePath()).absoluteFilePath(exe);
    const QFileInfo info(program);
    if (!info.exists()) {
      ShowMessage(Utf8(TextFileNotFound));
      return false;
    }
    if (!info.isFile() || !info.isExecutable()) {
      ShowMessage(Utf8(TextInvalidExe));
      return false;
    }
  }
  const TProgramStarter starter = Starter();
  switch (starter(program)) {
    case TStartResult::Started:
      return true;
    case TStartResult::OutOfResources:
      ShowMessage(Utf8(TextOutOfResources));
      return false;
    case TStartResult::NotStartable:
      break;
  }
  ShowMessage(Utf8(TextInvalidExe));
  return false;
}

TUrlOpener SetUrlOpener(TUrlOpener opener) {
  TUrlOpener previous = Opener();
  Opener() = opener ? std::move(opener) : TUrlOpener(OpenWithDesktop);
  return previous;
}

QString CaptionWithoutAccelerator(const QString& caption) {
  QString text = caption;
  const qsizetype amp = text.indexOf(QLatin1Char('&'));
  if (amp >= 0) text.remove(amp, 1);
  return text;
}

bool OpenHomepageLink(const QString& caption) {
  const QString text = CaptionWithoutAccelerator(caption);
  return OpenLink(QStringLiteral("Verbinden mit http://") + text, HomeUrlOf(text));
}

bool OpenMailLink(const QString& caption) {
  const QString text = CaptionWithoutAccelerator(caption);
  return OpenLink(QStringLiteral("Mail senden an: ") + text, MailUrlOf(text));
}

QString SaveBitmapFileName(const QString& workDir, const QString& caption, const QTime& time) {
  QString name = caption;
  for (QChar& c : name)
    if (!IsFileNameChar(c)) c = QLatin1Char('_');
  name += QLatin1Char('_') + time.toString(QStringLiteral("HH_mm_ss")) + QStringLiteral(".bmp");
  return QDir(workDir).filePath(name);
}

QString SaveWindowBitmap(QWidget* window, const QString& workDir, const QTime& time) {
  if (!window) return {};
  const QString name = SaveBitmapFileName(workDir, window->windowTitle(), time);
  const QImage image = window->grab().toImage();
  // Encoded in memory first: the file is then written whole, and a full
  // disk keeps the old file and says so.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QString reason;
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
    reason = QStringLiteral("the window image could not be made");
  else
    SaveFileWhole(name, bytes, &reason);
  if (!reason.isEmpty()) {
    ShowError(SaveErrorText(name, reason));
    return {};
  }
  return name;
}

bool CopyWindowToClipboard(QWidget* window) {
  if (!window) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setPixmap(window->grab());
  return true;
}
