// Page files from other machines, through the load buttons a user clicks:
// a window's own saved file with one line made hostile is refused with one
// short message naming file and line, and the window is as it was (its next
// save writes the file it wrote before). A line of 10 MB is refused as a
// line, in every window that loads page files; a value or label that fits in
// a line but in no control is quoted cut short, a label longer than a row may
// hold is refused. An installation file over the size limit (the RQ
// presets' Paras.Ini, the production loader's TestBox.ini) is said with its
// reason when the window opens, never taken silently as empty.
#include <QDir>
#include <QTemporaryDir>

#include "core/paramlines.h"
#include "core/regularfile.h"
#include "tests/windows/pagefilerig.h"
#include "tests/support/testshard.h"
#include "tools/setparas/setparas.h"
#include "tools/toolwindows.h"

using namespace pagefiles;

namespace {

// Far below any box that takes long to lay out; a quoted value is cut to a few dozen characters.
constexpr int ShortMessage = 1000;
constexpr int TenMegabytes = 10 << 20;
constexpr int OneMegabyte = 1 << 20;

// The line of the file which names ("#n": the line of index n, "#last": the last line; else the first
// after the header holding that pattern) changed by change; false when there is no such line.
bool ChangeLine(const QString& path, const QString& which, const std::function<QString(QString)>& change, int* index) {
  QStringList lines = ReadTextLines(path);
  for (int i = 0; i < lines.size(); ++i) {
    const bool named = which == u"#last"_s  ? i == lines.size() - 1
                       : which.startsWith(u'#') ? i == which.mid(1).toInt()
                                                : i > 0 && lines.at(i).contains(QRegularExpression(which));
    if (!named) continue;
    lines[i] = change(lines.at(i));
    *index = i;
    return WriteTextLines(path, lines);
  }
  return false;
}

QString WithValue(const QString& line, const QString& value) { return line.section(u" = "_s, 0, 0) + u" = "_s + value; }

}  // namespace

class TstHostileFiles : public QObject {
  Q_OBJECT

  // Saves the window's file of pair, changes one line, loads it into a fresh window and expects one
  // message that holds the file's name and the line and says why; every control of the window is as it was,
  // and the window saves what it saved before.
  void refusedWhole(const QString& form, const QString& save, const QString& which,
                    const std::function<QString(QString)>& change, const QString& why) {
    DeviceWindowRig rig;
    RegisterDeviceWindows(rig.Registry);
    QTemporaryDir dir;
    // Named without an extension: the save dialog adds the file kind's, as for a user.
    const QString writtenBase = dir.filePath(u"page"_s), againBase = dir.filePath(u"again"_s);
    QString load = save;
    load.replace(u"Save"_s, u"Load"_s);
    QWidget* writer = OpenOffline(rig, form);
    QVERIFY(writer);
    rig.Prompts.ExpectSaveFile(writtenBase);
    QVERIFY(Click(writer, save));
    const QString written = SavedAs(writtenBase);
    QVERIFY(rig.Prompts.AllAnswered() && !written.isEmpty());
    CloseWindow(writer);
    const QString hostileName = u"hostile."_s + QFileInfo(written).suffix();
    const QString hostile = dir.filePath(hostileName);
    QVERIFY(QFile::copy(written, hostile));
    int index = -1;
    QVERIFY2(ChangeLine(hostile, which, change, &index), qPrintable(which));

    QWidget* reader = OpenOffline(rig, form);
    QVERIFY(reader);
    ShowPageOf(Button(reader, load), reader);
    const QStringList before = WindowState(reader);
    rig.Prompts.ExpectOpenFile(hostile);
    rig.Prompts.ExpectMessage(u"%1:%2: "_s.arg(hostileName).arg(index + 1));
    QVERIFY(Click(reader, load));
    QVERIFY(rig.Prompts.AllAnswered());
    const QString changed = StateDifferences(before, WindowState(reader));
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    const QString shown = rig.Prompts.Shown().last();
    QVERIFY2(shown.size() < ShortMessage, qPrintable(shown.left(ShortMessage)));
    QVERIFY2(shown.contains(why), qPrintable(shown));
    rig.Prompts.ExpectSaveFile(againBase);
    QVERIFY(Click(reader, save));
    const QString again = SavedAs(againBase);
    QVERIFY(rig.Prompts.AllAnswered() && !again.isEmpty());
    CloseWindow(reader);
    const QString differences = Differences(Comparable(written), Comparable(again));
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
  }

 private slots:
  // Offline windows take their standard parameters one tick after opening; the rows wait for it.
  void initTestCase() { TStatisticsJobs::OfflineTimerMs = 10; }

  // A refused file leaves every control of an info-number window as it was: what the user typed or chose,
  // what is enabled and shown, the items of every choice and the caption.
  void refusedFileLeavesWindow_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("kind");
    for (const QString& form : {u"frmVTK500"_s, u"frmHLD500"_s, u"frmVTKxxx"_s, u"frmVTK_MRQ700"_s, u"frmMRZ"_s,
                                u"frmUKN2xx"_s, u"frmJNP121"_s}) {
      DeviceWindowRig rig;
      RegisterDeviceWindows(rig.Registry);
      QWidget* window = OpenOffline(rig, form);
      QVERIFY(window);
      const QList<TFilePair> pairs = FilePairs(window);
      QVERIFY2(!pairs.isEmpty(), qPrintable(form));
      for (const TFilePair& pair : pairs)
        // (A line of 10 MB is refused before anything is readied: tenMegabyteLine checks every window so.)
        for (const char* kind : {"other device", "line without value"})
          // The generic VTK 5xx pages' files name their page only.
          if (form != u"frmVTKxxx"_s || kind != std::string_view("other device"))
            QTest::addRow("%s %s %s", qPrintable(form), qPrintable(pair.Save), kind) << form << pair.Save
                                                                                 << QString::fromLatin1(kind);
      CloseWindow(window);
    }
  }
  void refusedFileLeavesWindow() {
    VARNIK_SHARD_ROW();
    QFETCH(QString, form);
    QFETCH(QString, save);
    QFETCH(QString, kind);
    DeviceWindowRig rig;
    RegisterDeviceWindows(rig.Registry);
    QTemporaryDir dir;
    QWidget* writer = OpenOffline(rig, form);
    QVERIFY(writer);
    rig.Prompts.ExpectSaveFile(dir.filePath(u"page"_s));
    QVERIFY(Click(writer, save));
    const QString written = SavedAs(dir.filePath(u"page"_s));
    QVERIFY(rig.Prompts.AllAnswered() && !written.isEmpty());
    CloseWindow(writer);
    const QString hostile = dir.filePath(u"hostile."_s + QFileInfo(written).suffix());
    QVERIFY(QFile::copy(written, hostile));
    int index = -1;
    bool changed = false;
    if (kind == u"other device"_s) {
      // The heading names the model ("VTK 570", "MRQ760", "JNP 121"): another one stands there.
      static const QRegularExpression model(u"[A-Z]{3} ?[0-9][0-9x]{2}"_s);
      changed = ChangeLine(hostile, u"#0"_s, [](QString line) { return line.replace(model, u"QYZ 999"_s); }, &index);
    } else {
      const int middle = int(ReadTextLines(hostile).size()) / 2;
      // A parameter row's value follows its " = ", a statistics row's its " x ".
      for (int i = middle; !changed && i > 0; --i)
        for (const QString& separator : {u" = "_s, u" x "_s})
          if (!changed && ReadTextLines(hostile).value(i).contains(separator))
            changed = ChangeLine(hostile, u"#%1"_s.arg(i), [separator](const QString& line) {
              return line.section(separator, 0, 0); }, &index);
    }
    QVERIFY2(changed, qPrintable(kind));

    QString load = save;
    load.replace(u"Save"_s, u"Load"_s);
    QWidget* reader = OpenOffline(rig, form);
    QVERIFY(reader);
    // What a user has typed and chosen on the page before trying the file.
    FillPage(reader, save);
    ShowPageOf(Button(reader, load), reader);
    const QStringList before = WindowState(reader);
    rig.Prompts.ExpectOpenFile(hostile);
    rig.Prompts.ExpectMessage(kind == u"other device"_s ? QString() : QFileInfo(hostile).fileName());
    QVERIFY(Click(reader, load));
    QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
    const QString differences = StateDifferences(before, WindowState(reader));
    CloseWindow(reader);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
  }

  // A line of 10 MB in any window's page file: refused as a line before anything of it is parsed.
  void tenMegabyteLine_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("save");
    for (const QString& form : DeviceForms()) {
      DeviceWindowRig rig;
      RegisterDeviceWindows(rig.Registry);
      QWidget* window = OpenOffline(rig, form);
      if (!window) continue;
      for (const TFilePair& pair : FilePairs(window))
        QTest::addRow("%s %s", qPrintable(form), qPrintable(pair.Save)) << form << pair.Save;
      CloseWindow(window);
    }
  }
  void tenMegabyteLine() {
    VARNIK_SHARD_ROW();
    QFETCH(QString, form);
    QFETCH(QString, save);
    refusedWhole(form, save, u"#last"_s,
                 [](const QString& line) { return line + QString(TenMegabytes, u'7'); },
                 u"longer than any line of such a file"_s);
  }

  // A value or label that fits in a line but in no control: quoted cut short, or refused as a label.
  void valueOrLabelRefused_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("line");    // the line changed: "#index" or a pattern it holds
    QTest::addColumn<QString>("change");  // "value", "label" or "megabyte label"
    QTest::addColumn<QString>("why");
    QTest::newRow("VTK 370 air row value") << u"frmVTK300KS"_s << u"BtnAirSave"_s << u"P18"_s << u"value"_s
                                           << u"\"xxxxxxxxxx"_s;
    QTest::newRow("VTK 370 burner row value") << u"frmVTK300KS"_s << u"BtnFSSave"_s << u"P11"_s << u"value"_s
                                              << u"…\" is no number for EGrpP11/0"_s;
    QTest::newRow("RQX adjustable row value") << u"frmRQX"_s << u"BtnServiceSave"_s << u"#3"_s << u"value"_s
                                              << u"…\" is no number for EGrpNFS/0"_s;
    QTest::newRow("RQX adjustable row label") << u"frmRQX"_s << u"BtnServiceSave"_s << u"#3"_s << u"label"_s
                                              << u"label of EGrpNFS/0 is 256 characters long"_s;
    QTest::newRow("RQX statistics row label") << u"frmRQX"_s << u"BtnStatisticSave"_s << u"#2"_s << u"label"_s
                                              << u"longer than a label may be"_s;
    QTest::newRow("RQX adjustable 1 MB label") << u"frmRQX"_s << u"BtnServiceSave"_s << u"#3"_s
                                               << u"megabyte label"_s << u"longer than any line of such a file"_s;
  }
  void valueOrLabelRefused() {
    VARNIK_SHARD_ROW();
    QFETCH(QString, form);
    QFETCH(QString, save);
    QFETCH(QString, line);
    QFETCH(QString, change);
    QFETCH(QString, why);
    // Past the label bound, below the line bound.
    const QString longValue = QString(20000, u'x');
    const QString longLabel = QString(MaxFileLabelLength + 1, u'L');
    std::function<QString(QString)> edit;
    if (change == u"value"_s) {
      edit = [&](const QString& l) { return WithValue(l, longValue); };
    } else {
      const QString label = change == u"label"_s ? longLabel : QString(OneMegabyte, u'L');
      // A statistics row's label follows its " x ", a parameter row's stands before its " = ".
      edit = [label](const QString& l) {
        if (l.contains(u" x "_s)) return l.section(u" x "_s, 0, 0) + u" x "_s + label;
        return label + u"   = "_s + l.section(u" = "_s, 1);
      };
    }
    refusedWhole(form, save, line, edit, why);
  }

  // A file over the size limit where the window looks for its installation file: said at opening.
  void oversizedInstallationFileSaid_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("file");
    QTest::newRow("RQX presets") << u"frmRQX"_s << u"Paras.Ini"_s;
    QTest::newRow("RQ 40 presets") << u"frmRQ40_neu"_s << u"Paras.Ini"_s;
    QTest::newRow("parameter-set loader") << QString::fromLatin1(TfrmSetParas::FormName) << u"TestBox.ini"_s;
  }
  void oversizedInstallationFileSaid() {
    VARNIK_SHARD_ROW();
    QFETCH(QString, form);
    QFETCH(QString, file);
    DeviceWindowRig rig;
    RegisterDeviceWindows(rig.Registry);
    RegisterToolWindows(rig.Registry);
    // Sparse: as large as the limit says, without the bytes.
    QFile big(QDir(WorkDir).filePath(file));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(MaxUserFileBytes + 1));
    big.close();
    const QString expected = file + u": larger than"_s;
    QWidget* window = nullptr;
    if (IdentFor(form) != u"-"_s) {
      QStringList said;
      window = OpenOffline(rig, form, &said);
      QVERIFY(window);
      QVERIFY2(said.filter(expected).size() == 1, qPrintable(said.join(u'\n')));
    } else {
      rig.Prompts.ExpectMessage(expected);
      rig.EnterDevice(u"VTK 460"_s, u"frmVTK"_s, u"VTK 460"_s, u"0013460"_s);
      QMdiSubWindow* sub = rig.OpenToolWindow(form, u"Parameter"_s);
      window = sub ? sub->widget() : nullptr;
      QVERIFY(window);
      QVERIFY2(rig.Prompts.AllAnswered(), qPrintable(rig.Prompts.Shown().join(u'\n')));
      // The fields are not written back over a file that could not be read.
      rig.Prompts.ExpectMessage(u"Error occurred!"_s);
    }
    CloseWindow(window);
    QVERIFY(rig.Prompts.AllAnswered());
  }
};

QTEST_MAIN(TstHostileFiles)
#include "tst_hostilefiles.moc"
