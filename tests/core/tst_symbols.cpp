// Symbol lists: lookups that ignore case and follow the current order,
// address lookups, sorting and the variable lookup by name.
#include <QtTest>
#include <memory>
#include <vector>

#include "core/mucvar.h"
#include "core/symbols.h"

namespace {

struct Entry {
  QString Name;
  int Value;
};

TSymbsColl listOf(const QList<Entry>& entries, char kind = skRam) {
  TSymbsColl list(kind);
  for (const Entry& e : entries) list.Add(e.Name, quint16(e.Value));
  return list;
}

QStringList names(const TSymbsColl& list) {
  QStringList out;
  for (const TSymbs& s : list) out << s.Name;
  return out;
}

}  // namespace

class TestSymbols : public QObject {
  Q_OBJECT

 private slots:
  void titles_data() {
    QTest::addColumn<char>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("B") << 'B' << "Bit-Liste";
    QTest::newRow("C") << 'C' << "Liste der Konstanten";
    QTest::newRow("D") << 'D' << "SFR-Liste";
    QTest::newRow("H") << 'H' << "Liste der CC-Codes";
    QTest::newRow("I") << 'I' << "Liste der RAM-Daten";
    QTest::newRow("X") << 'X' << "Liste der XRAM-Daten";
    QTest::newRow("other") << 'Q' << "";
  }
  void titles() {
    QFETCH(char, kind);
    QFETCH(QString, title);
    const TSymbsColl list(kind);
    QCOMPARE(list.Title, title);
    QCOMPARE(list.Kind, kind);
    QCOMPARE(list.SortOrder, ' ');
    QCOMPARE(list.Count(), 0);
  }

  void findAndIndexValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("find");
    QTest::addColumn<int>("indexValue");
    QTest::newRow("exact") << "TVSOLL" << 110 << 110;
    QTest::newRow("case ignored") << "tvsoll" << 110 << 110;
    QTest::newRow("value 0 looks absent to Find") << "Id" << 0 << 0;
    QTest::newRow("absent") << "NOWHERE" << 0 << -1;
    QTest::newRow("first of two") << "TWICE" << 1 << 1;
    QTest::newRow("umlaut case") << "\u00e4rger" << 5 << 5;
  }
  void findAndIndexValue() {
    QFETCH(QString, name);
    QFETCH(int, find);
    QFETCH(int, indexValue);
    const TSymbsColl list =
        listOf({{"TVSOLL", 110}, {"Id", 0}, {"TWICE", 1}, {"twice", 2}, {"\u00c4RGER", 5}});
    QCOMPARE(int(list.Find(name)), find);
    QCOMPARE(list.IndexValue(name), indexValue);
  }

  // The first symbol of a name follows the order after every change.
  void lookupsFollowTheOrder() {
    TSymbsColl list = listOf({{"Dup", 9}, {"A", 1}, {"DUP", 3}});
    QCOMPARE(int(list.Find("dup")), 9);
    list.SortBy('A');
    QCOMPARE(int(list.Find("dup")), 3);
    list.SortBy('N');  // "DUP" < "Dup" ordinally
    QCOMPARE(int(list.Find("dup")), 3);
    list.Add("new", 77);
    QCOMPARE(int(list.Find("NEW")), 77);
    list.Clear();
    QCOMPARE(list.IndexValue("A"), -1);
  }

  void nameByAddr_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("low byte, IRAEPKANF skipped") << 0x6E << "TVSOLL";
    QTest::newRow("exact value") << 0x16E << "TVSOLL";
    QTest::newRow("none") << 0x12 << "";
  }
  void nameByAddr() {
    QFETCH(int, address);
    QFETCH(QString, name);
    const TSymbsColl list = listOf({{"IRAEPKANF", 0x6E}, {"TVSOLL", 0x16E}, {"OTHER", 0x6E}});
    QCOMPARE(list.NameByAddr(address), name);
  }

  void eeaNameByAddr_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("prefix any case") << 0x20 << "eea_Password";
    QTest::newRow("whole value only") << 0x120 << "EEA_HIGH";
    QTest::newRow("not EEA") << 0x30 << "";
  }
  void eeaNameByAddr() {
    QFETCH(int, address);
    QFETCH(QString, name);
    const TSymbsColl list =
        listOf({{"FW_X", 0x20}, {"eea_Password", 0x20}, {"EEA_HIGH", 0x120}, {"XRAM", 0x30}}, skConst);
    QCOMPARE(list.EeaNameByAddr(address), name);
  }

  void sorting() {
    TSymbsColl list = listOf({{"b", 2}, {"Zeta", 1}, {"alpha", 2}, {"Beta", 1}});
    list.SortBy('N');
    QCOMPARE(list.SortOrder, 'N');
    QCOMPARE(names(list), QStringList({"Beta", "Zeta", "alpha", "b"}));
    list.SortBy('a');  // by value, equal values keep their order
    QCOMPARE(list.SortOrder, 'A');
    QCOMPARE(names(list), QStringList({"Beta", "Zeta", "alpha", "b"}));
    list.SortBy('N');
    list.ToggleSort();
    QCOMPARE(list.SortOrder, 'A');
    list.ToggleSort();
    QCOMPARE(list.SortOrder, 'N');
    TSymbsColl fresh = listOf({{"b", 0xFFFF}, {"a", 1}});
    fresh.ToggleSort();  // unsorted: by name
    QCOMPARE(fresh.SortOrder, 'N');
    fresh.SortBy('A');  // unsigned
    QCOMPARE(names(fresh), QStringList({"a", "b"}));
  }

  void toStrings() {
    const TSymbsColl list = listOf({{"TVIST", 104}, {"MAX", 65535}});
    QStringList lines = {"kept"};
    list.ToStrings(lines);
    QCOMPARE(lines, QStringList({"kept", "TVIST/104", "MAX/65535"}));
  }

  void findVarByName() {
    std::vector<std::unique_ptr<TmueC_Var>> vars;
    vars.push_back(std::make_unique<TmueC_Var>("", "", "TVIST", dtUChar, 0, 1));
    vars.push_back(std::make_unique<TmueC_Var>("second", "", "tvist", dtUChar, 0, 1));
    QCOMPARE(FindVarByName(vars, "TvIsT"), vars[0].get());
    QCOMPARE(FindVarByName(vars, "none"), nullptr);
    QList<TmueC_Var*> raw = {vars[1].get()};
    QCOMPARE(FindVarByName(raw, "TVIST"), vars[1].get());
  }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
