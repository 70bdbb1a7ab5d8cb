#pragma once
// The service tools' window tests share this: the real main window with the
// ChipCom protocol open on the simulator, a tool window opened from its menu
// item, and the helpers that read the device's requests.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>

#include "bus/busprot.h"
#include "core/langtexts.h"
#include "tools/toolwindows.h"
#include "shell/langtables.h"
#include "sim/simwire.h"
#include "tests/shell/accessrig.h"
#include "tests/shell/mainformrig.h"
#include "tests/support/scriptedprompts.h"

inline QByteArray ToolHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }
// A request as the device sees it, CRC included.
inline QByteArray Framed(const char* hex) { return simwire::WithCrc(ToolHex(hex)); }

inline QList<QMdiSubWindow*> ToolFrames(const TMainForm& form, const QString& formName) {
  QList<QMdiSubWindow*> found;
  for (QMdiSubWindow* child : form.MdiArea->subWindowList())
    if (child->widget() && child->widget()->objectName() == formName) found << child;
  return found;
}

// A tool's text table read into table: one of the tools' tables, free of
// errors, and every key of the tool's window with a German and an English
// text. A failure returns early; callers check QTest::currentTestFailed()
// before they look into the table.
inline void ReadToolTextTable(const QString& file, const QString& formName, TLangTable& table) {
  QVERIFY(ToolLangTableFiles().contains(file));
  QVERIFY(ReadLangTable(file, table));
  QVERIFY2(table.Errors.isEmpty(), qPrintable(table.Errors.join(u'\n')));
  for (const TLangRow& row : table.Rows) {
    QVERIFY2(row.Key.startsWith(formName + u'.'), qPrintable(row.Key));
    QVERIFY2(!row.Texts[LangGerman].isEmpty() && !row.Texts[LangEnglish].isEmpty(), qPrintable(row.Key));
  }
}

// "offset/count" of every K9.1 or K10.1 request the device saw.
inline QStringList BlockChunks(const QList<QByteArray>& requests, quint8 service) {
  QStringList chunks;
  for (const QByteArray& r : requests)
    if (r.size() >= 8 && quint8(r[1]) == service)
      chunks << QStringLiteral("%1/%2").arg(quint8(r[4]) << 8 | quint8(r[5])).arg(quint8(r[6]));
  return chunks;
}

inline int IndexOf(const QList<QByteArray>& requests, const QByteArray& request, int from = 0) {
  for (int i = from; i < requests.size(); ++i)
    if (requests[i] == request) return i;
  return -1;
}

// The tool's menu item of form triggered: its window (null when none is open afterwards).
template <typename T>
T* OpenToolFromMenu(TMainForm& form, const QString& formName) {
  QAction* item = form.Item(QStringLiteral("mnuTool_") + formName);
  if (!item) return nullptr;
  item->trigger();
  const QList<QMdiSubWindow*> frames = ToolFrames(form, formName);
  return frames.isEmpty() ? nullptr : qobject_cast<T*>(frames.constFirst()->widget());
}

// The main window on the simulator (German texts), ready for a tool's menu item.
struct TToolWindowRig {
  TMainFormRig Rig;
  ScriptedPrompts Prompts;
  TMainForm* Form = nullptr;

  bool Start() {
    if (!Rig.StartSim()) return false;
    Rig.WriteIni("Protocol=CCom\r\nInst=1\r\nPort=7\r\nBaudrate=19200\r\nEcho=0\r\n", QByteArray(), 1);
    Form = &Rig.Start();
    return ActiveProtocol && ActiveProtocol->IsOpen();
  }
  Simulator& Sim() { return *Rig.Sim; }
  // Start, every access request counted in AccessRequests and closed unanswered (a refusal).
  bool StartCountingAccess() {
    if (!Start()) return false;
    Form->Access->SetAccessRunner([this](AccessLevelSession* s) {
      ++AccessRequests;
      s->Close();
    });
    return true;
  }
  int AccessRequests = 0;
  // Between rows: no fault waiting, the device's requests and the access count forgotten, the line open.
  bool Ready(int waitMs) {
    Sim().ClearFaults();
    Sim().ClearRequests();
    AccessRequests = 0;
    return QTest::qWaitFor([&] { return Sim().IsConnected() && ActiveProtocol && ActiveProtocol->IsOpen(); }, waitMs);
  }
  // The tool's menu item triggered: its window (null when none opened).
  template <typename T>
  T* Open(const QString& formName) {
    return OpenToolFromMenu<T>(*Form, formName);
  }
};

// The rows of a ChipCom tool's write that the device refuses: how often it refuses, whether the access dialog
// grants (else it is closed), and whether the value is written in the end.
inline void RefusedWriteRows() {
  QTest::addColumn<int>("refusals");
  QTest::addColumn<bool>("grant");
  QTest::addColumn<bool>("written");
  QTest::newRow("access refused") << 1 << false << false;
  QTest::newRow("granted, taken the second time") << 1 << true << true;
  QTest::newRow("granted, refused again") << 100000 << true << false;
}
