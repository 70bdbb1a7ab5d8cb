// The platform layer: window messages, window handles, the prompt service,
// language texts and file-name sanitising.
#include <QSignalSpy>
#include <QTest>

#include "core/langtexts.h"
#include "core/messages.h"
#include "core/prompt.h"
#include "core/safename.h"
#include "core/windowhandles.h"
#include "tests/support/scriptedprompts.h"

namespace {
// Records the messages it receives, in order.
class Receiver : public QObject {
 public:
  QList<int> received;
  QList<QObject*> objects;
  bool event(QEvent* e) override {
    if (auto* m = AsWinMessage(e)) {
      received.append(m->Msg);
      objects.append(m->LObject.data());
      m->Result = m->WParam * 2;
      return true;
    }
    return QObject::event(e);
  }
};
}  // namespace

class TestPlatform : public QObject {
  Q_OBJECT
 private slots:
  void sentMessageRunsBeforeReturn() {
    Receiver r;
    const qintptr result = SendMessage(&r, WM_XCHG_FAILED, 21, qintptr(0));
    QCOMPARE(r.received, QList<int>{WM_XCHG_FAILED});
    QCOMPARE(result, qintptr(42));
  }

  void postedMessageRunsLater() {
    Receiver r;
    PostMessage(&r, WM_XCHG_DONE, 1, qintptr(0));
    QVERIFY(r.received.isEmpty());
    QCoreApplication::sendPostedEvents(&r);
    QCOMPARE(r.received, QList<int>{WM_XCHG_DONE});
  }

  void messageForFreedObjectIsDropped() {
    Receiver r;
    auto* buffer = new QObject;
    PostMessage(&r, WM_XCHG_ITEM_DONE, 0, buffer);
    PostMessage(&r, WM_XCHG_DONE, 0, qintptr(7));
    delete buffer;
    QCoreApplication::sendPostedEvents(&r);
    QCOMPARE(r.received, QList<int>{WM_XCHG_DONE});
  }

  void liveObjectArrives() {
    Receiver r;
    QObject buffer;
    PostMessage(&r, WM_XCHG_ITEM_DONE, 0, &buffer);
    QCoreApplication::sendPostedEvents(&r);
    QCOMPARE(r.objects, QList<QObject*>{&buffer});
  }

  void nullTargetGoesNowhere() {
    QCOMPARE(SendMessage(nullptr, WM_XCHG_DONE, 1, qintptr(0)), qintptr(0));
    PostMessage(nullptr, WM_XCHG_DONE, 1, qintptr(0));  // must not crash
  }

  void closedWindowHandleReadsNull() {
    auto* w = new Receiver;
    FlameMonitorHandle = w;
    QVERIFY(!FlameMonitorHandle.isNull());
    delete w;
    QVERIFY(FlameMonitorHandle.isNull());
    QCOMPARE(SendMessage(FlameMonitorHandle, WM_WINDOW_FIRST, 1, qintptr(0)), qintptr(0));
  }

  void scriptedPromptsAnswerInOrder() {
    ScriptedPrompts prompts;
    prompts.ExpectMessage(QStringLiteral("Overwrite"), PbNo).ExpectMessage(QStringLiteral("Sure"), PbYes);
    QCOMPARE(AskYesNo(QStringLiteral("File x already exists!\r\nOverwrite?")), false);
    QCOMPARE(AskYesNo(QStringLiteral("Sure?")), true);
    QVERIFY(prompts.AllAnswered());
    QCOMPARE(prompts.Shown().size(), 2);
  }

  void scriptedPromptInstallIsScoped() {
    IPromptService* before = &Prompt();
    {
      ScriptedPrompts prompts;
      QCOMPARE(&Prompt(), static_cast<IPromptService*>(&prompts));
    }
    QCOMPARE(&Prompt(), before);
  }

  void languageFallsBackToGermanThenDefault() {
    auto& t = TLangTexts::Instance();
    const int old = t.Language();
    t.AddText(LangGerman, QStringLiteral("tstKey"), QStringLiteral("Datei"));
    t.AddText(LangFrench, QStringLiteral("tstKey"), QStringLiteral("Fichier"));
    QSignalSpy spy(&t, &TLangTexts::LanguageChanged);
    t.SetLanguage(LangFrench);
    QCOMPARE(LangText(QStringLiteral("tstKey")), QStringLiteral("Fichier"));
    t.SetLanguage(LangSpanish);
    QCOMPARE(LangText(QStringLiteral("tstKey")), QStringLiteral("Datei"));
    QCOMPARE(LangText(QStringLiteral("tstMissing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    QCOMPARE(spy.count(), 2);
    t.SetLanguage(old);
  }

  void safeFileNamePart_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "VTK 570_01-a" << "VTK 570_01-a";
    QTest::newRow("climb") << "../../etc/passwd" << "etcpasswd";
    QTest::newRow("drive") << "C:\\x*?.syc" << "Cxsyc";
    QTest::newRow("empty") << "" << "";
  }
  void safeFileNamePart() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(SafeFileNamePart(in), out);
  }
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
