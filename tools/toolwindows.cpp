/*
 * Loads the text tables compiled into this library and gives the window registry one creator for
 * each tool form. The tables come first: every text file in the resource folder is read and added
 * to the program's texts. Then a small function is stored under each form name; no window is made
 * here, only later when such a function is called with a context.
 */
#include "tools/toolwindows.h"

#include <QDir>

#include "shell/langtables.h"
#include "shell/windowregistry.h"
#include "tools/ccom/k15test.h"
#include "tools/ccom/fsoe.h"
#include "tools/ccom/k9test.h"
#include "tools/ccom/macadr.h"
#include "tools/ccom/network.h"
#include "tools/ccom/rwinfonummer.h"
#include "tools/editor/eepromdyn.h"
#include "tools/epx/epxfile.h"
#include "tools/setparas/setparas.h"
#include "tools/spi/spiwindow.h"
#include "tools/vars/varsdlg.h"
#include "tools/testbench/pruefstand.h"
#include "tools/activatehw/activatehw.h"

// The linker drops a static library's resource data unless something refers to its initialiser,
// and this macro does so. It has to stand in a function outside any namespace. Without the call
// the folder :/lang/tools could be missing.
static void InitToolResources() { Q_INIT_RESOURCE(toolslang); }

QStringList ToolLangTableFiles() {
  InitToolResources();
  QStringList files;
  const QDir dir(QStringLiteral(":/lang/tools"));
  // Sorting by name fixes the order in which the tables are added. entryList gives bare file
  // names, so the folder is put in front again.
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    files << dir.filePath(name);
  return files;
}

void RegisterToolWindows(TWindowRegistry& registry) {
  // The program-wide tables load once; this library's come in here.
  for (const QString& fileName : ToolLangTableFiles()) {
    TLangTable table;
    // A table that cannot be read is passed over without a message, and the remaining ones are
    // still added.
    if (ReadLangTable(fileName, table)) AddLangTable(table);
  }
  // The creators capture nothing and return a plain pointer from new, so this function keeps no
  // window and owns none.
  registry.Register(QStringLiteral("frmRWInfonummer"),
                    [](const TWindowContext& context) { return new TFrmRWInfonummer(context); });
  registry.Register(QStringLiteral("frmMacAdr"),
                    [](const TWindowContext& context) { return new TfrmMacAdr(context); });
  registry.Register(QStringLiteral("frmNetwork"),
                    [](const TWindowContext& context) { return new TfrmNetwork(context); });
  // From here on the key is the window class's own FormName constant, so a renamed form keeps its
  // registration in step.
  registry.Register(QString::fromLatin1(TfrmEEpromDyn::FormName),
                    [](const TWindowContext& context) { return new TfrmEEpromDyn(context); });
  registry.Register(QString::fromLatin1(TfrmQuVell::FormName),
                    [](const TWindowContext& context) { return new TfrmQuVell(context); });
  registry.Register(QString::fromLatin1(TfrmSetParas::FormName),
                    [](const TWindowContext& context) { return new TfrmSetParas(context); });
  registry.Register(QString::fromLatin1(TfrmK15Test::FormName),
                    [](const TWindowContext& context) { return new TfrmK15Test(context); });
  registry.Register(QString::fromLatin1(TfrmK9Test::FormName),
                    [](const TWindowContext& context) { return new TfrmK9Test(context); });
  registry.Register(QString::fromLatin1(TVarsDlg::FormName),
                    [](const TWindowContext& context) { return new TVarsDlg(context); });
  registry.Register(QString::fromLatin1(TfrmSPI::FormName),
                    [](const TWindowContext& context) { return new TfrmSPI(context); });
  registry.Register(QString::fromLatin1(TfrmPruefstand::FormName),
                    [](const TWindowContext& context) { return new TfrmPruefstand(context); });
  registry.Register(QString::fromLatin1(TfrmActivateHW::FormName),
                    [](const TWindowContext& context) { return new TfrmActivateHW(context); });
  registry.Register(QString::fromLatin1(TfrmEPXFile::FormName),
                    [](const TWindowContext& context) { return new TfrmEPXFile(context); });
  registry.Register(QString::fromLatin1(TfrmFSoE::FormName),
                    [](const TWindowContext& context) { return new TfrmFSoE(context); });
}
