/*
 * Loads the editor's fixed tables from text files and hands each out as one shared object. Every
 * loader passes a line handler to ForEachTableLine; the handler returns the reason for refusing a
 * line or an empty string to take it, and a refused file yields nullopt instead of a partial
 * table. The program's accessors load on first use into function statics, after registering the
 * embedded resource, and fall back to an empty table when loading fails. The fault, row and result
 * texts are found by position, so their order in the file carries meaning.
 */
#include "tools/editor/editortables.h"

#include "tools/common/tablelines.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <functional>

using namespace Qt::StringLiterals;

// Must run before a ":/tools/" path is opened. It stands outside every namespace because
// Q_INIT_RESOURCE does not work inside one.
static void InitEditorTableData() { Q_INIT_RESOURCE(toolsdata); }

const QStringList& TEditorSuffixes::Of(TSuffixBuilder b, TSuffixWidth w) const {
  // A static empty list gives the returned reference something that outlives the call when the key
  // is absent.
  static const QStringList none;
  const auto it = Lists.constFind(Key(b, w));
  return it == Lists.cend() ? none : *it;
}

std::optional<TEditorSuffixes> LoadEditorSuffixes(const QString& fileName, QString* error) {
  static const QHash<QString, TSuffixBuilder> builders{{u"FS"_s, TSuffixBuilder::FS},
                                                       {u"NFS"_s, TSuffixBuilder::NFS},
                                                       {u"QUVELL"_s, TSuffixBuilder::QuVell}};
  static const QHash<QString, TSuffixWidth> widths{{u"2B"_s, TSuffixWidth::TwoByte},
                                                   {u"1B"_s, TSuffixWidth::OneByte}};
  static const QRegularExpression suffixForm(u"^[A-Z0-9]{2}$"_s);
  TEditorSuffixes table;
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    // Exactly one space separates fields: a doubled space gives an empty field, which the builder,
    // width or suffix test refuses.
    const QStringList fields = line.split(u' ');
    if (fields.size() < 3) return u"builder, width and at least one suffix expected"_s;
    if (!builders.contains(fields[0])) return u"unknown builder \"%1\""_s.arg(fields[0]);
    if (!widths.contains(fields[1])) return u"unknown width \"%1\""_s.arg(fields[1]);
    // NFS with 1B gives 1 * 2 + 1 = 3; the six lists have the keys 0 to 5.
    const int key = TEditorSuffixes::Key(builders[fields[0]], widths[fields[1]]);
    if (table.Lists.contains(key)) return u"list %1 %2 given twice"_s.arg(fields[0], fields[1]);
    QStringList& list = table.Lists[key];
    for (const QString& suffix : fields.mid(2)) {
      if (!suffixForm.match(suffix).hasMatch())
        return u"suffix \"%1\" is not two upper-case letters or digits"_s.arg(suffix);
      if (list.contains(suffix)) return u"suffix %1 given twice"_s.arg(suffix);
      list << suffix;
    }
    return {};
  });
  if (!ok) return std::nullopt;
  // Every list, checked in the file's own order of builders and widths.
  for (const QString& bname : {u"FS"_s, u"NFS"_s, u"QUVELL"_s})
    for (const QString& wname : {u"2B"_s, u"1B"_s})
      if (!table.Lists.contains(TEditorSuffixes::Key(builders[bname], widths[wname]))) {
        if (error) *error = u"%1: no list %2 %3"_s.arg(fileName, bname, wname);
        return std::nullopt;
      }
  return table;
}

const TEditorSuffixes& EditorSuffixes() {
  static const TEditorSuffixes table = [] {
    InitEditorTableData();
    return LoadEditorSuffixes(u":/tools/editorsuffixes.txt"_s).value_or(TEditorSuffixes{});
  }();
  return table;
}

std::optional<TTestCommandTable> LoadEditorTestTable(const QString& fileName, QString* error) {
  static const QRegularExpression codeForm(u"^[0-9A-F]{4}$"_s);
  TTestCommandTable table;
  QSet<QString> names, codes, ackNames, acks;
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    // The tagged lines are tested first, because their own semicolons would send them into the
    // command form below.
    if (line.startsWith(u"crc\t"_s)) {
      const QStringList f = line.split(u'\t');
      bool ok = false;
      const uint value = f.value(1).section(u';', 0, 0).toUInt(&ok);
      // The range is tested before the value is narrowed to quint8, where 256 would become 0.
      if (f.size() != 3 || !ok || value > 255 || f[1].section(u';', 1).isEmpty() || f[2].isEmpty())
        return u"\"crc<TAB><value>;<caption><TAB><target>\" expected"_s;
      table.CrcPresets << TCrcPreset{f[1], quint8(value), f[2]};
      return {};
    }
    if (line.startsWith(u"ack\t"_s)) {
      const QString text = line.mid(4);
      const QString word = text.section(u';', 0, 0);
      const QString name = text.section(u';', 1).trimmed();
      if (!codeForm.match(word).hasMatch() || name.isEmpty())
        return u"\"ack<TAB><word>;<name>\" with four upper-case hex digits expected"_s;
      if (acks.contains(word) || ackNames.contains(name)) return u"acknowledgement \"%1\" given twice"_s.arg(text);
      acks << word;
      ackNames << name;
      table.Acks << text;
      return {};
    }
    // The last semicolon splits, so a name may hold semicolons: "a;b;12AF" gives name "a;b" and
    // code 12AF. A missing semicolon and an empty name both fail the test below.
    const qsizetype semi = line.lastIndexOf(u';');
    if (semi <= 0) return u"\"<name>;<code>\" expected"_s;
    const QString name = line.left(semi);
    const QString code = line.mid(semi + 1);
    if (!codeForm.match(code).hasMatch()) return u"code \"%1\" is not four upper-case hex digits"_s.arg(code);
    if (names.contains(name)) return u"command \"%1\" given twice"_s.arg(name);
    if (codes.contains(code)) return u"code %1 given twice"_s.arg(code);
    names << name;
    codes << code;
    table.Commands << TTestCommand{line, code};
    return {};
  });
  if (!ok) return std::nullopt;
  if (table.Commands.isEmpty()) {
    if (error) *error = fileName + u": no commands"_s;
    return std::nullopt;
  }
  return table;
}

std::optional<QList<TTestCommand>> LoadEditorTestCommands(const QString& fileName, QString* error) {
  const auto table = LoadEditorTestTable(fileName, error);
  if (!table) return std::nullopt;
  return table->Commands;
}

namespace {
// One static serves the three accessors below, so commands, acknowledgements and presets come from
// a single load.
const TTestCommandTable& ProgramTestTable() {
  static const TTestCommandTable table = [] {
    InitEditorTableData();
    return LoadEditorTestTable(u":/tools/editortestcmds.txt"_s).value_or(TTestCommandTable{});
  }();
  return table;
}
}  // namespace

const QList<TTestCommand>& EditorTestCommands() { return ProgramTestTable().Commands; }

const QStringList& EditorTestAcks() { return ProgramTestTable().Acks; }

const QList<TCrcPreset>& EditorCrcPresets() { return ProgramTestTable().CrcPresets; }

int TestAckIndex(const QStringList& acks, const QString& word) {
  // Every text contains the empty string, so without this test an empty word would choose entry 0.
  if (word.isEmpty()) return -1;
  for (int i = 0; i < acks.size(); ++i)
    if (acks[i].contains(word)) return i;
  return -1;
}

std::optional<TSysStatTable> LoadSysStatTable(const QString& fileName, QString* error) {
  TSysStatTable table;
  const bool ok = ForEachTableLine(fileName, error, [&](const QString& line) -> QString {
    const qsizetype tab = line.indexOf(u'\t');
    // Without a tab, left(-1) takes the whole line as the kind, and the empty text makes the test
    // below refuse it.
    const QString kind = line.left(tab);
    const QString text = tab < 0 ? QString() : line.mid(tab + 1);
    QStringList* list = kind == u"fault"_s ? &table.Faults : kind == u"row"_s ? &table.Rows
                        : kind == u"result"_s ? &table.Results : nullptr;
    if (!list || text.isEmpty()) return u"\"fault\", \"row\" or \"result\", a tab and a text expected"_s;
    if (list->contains(text)) return u"\"%1\" given twice"_s.arg(text);
    *list << text;
    return {};
  });
  if (!ok) return std::nullopt;
  // The counts must fit exactly, because the texts are matched to bits and bytes by position; one
  // lost line would shift every later caption.
  if (table.Faults.size() != SysFaultCount || table.Rows.size() != SysRowCount ||
      table.Results.size() != SysResultCount) {
    if (error)
      *error = u"%1: %2 faults, %3 rows and %4 results expected"_s.arg(fileName)
                   .arg(SysFaultCount).arg(SysRowCount).arg(SysResultCount);
    return std::nullopt;
  }
  return table;
}

const TSysStatTable& SysStatTable() {
  static const TSysStatTable table = [] {
    InitEditorTableData();
    return LoadSysStatTable(u":/tools/editorsysstat.txt"_s).value_or(TSysStatTable{});
  }();
  return table;
}
