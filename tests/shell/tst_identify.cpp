// Device identification: the names, form names, type keys and file base
// names the rules give for identities of every family, the window class an
// entry opens, and which open window a new identification closes.
#include <QTest>

#include "core/func.h"
#include "shell/identify.h"

using namespace Qt::StringLiterals;

// Runs table-driven checks on the functions that turn a device's identity text into what the shell
// shows and opens. A slot ending in _data fills the rows, and the slot of the same name without
// that ending runs once per row. IdentifySCom and IdentifyChipCom yield a name, a form name and a
// type key; DeviceWindowForm maps form name and identity to a window class, and the stale-window
// functions take the same pair to pick an open window to close. The tests share one piece of
// state, the listed device numbers, which is reset after each run.
class TestIdentify : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this after each test function and each data row, also when a failed check left
  // the function early, so the list set in listedArticleNumberMakesVariantTwo cannot reach another
  // test.
  void cleanup() { SetListedDeviceNumbers(std::nullopt); }

  // The identities are read by position: 0001AA461A01 is firmware 0001, model 461 and variant 01.
  // The expected ident joins firmware and model to 0001461; the character after the model is added
  // only when it is a digit.
  void scomIdentity_data() {
    QTest::addColumn<QString>("identText");
    QTest::addColumn<int>("article");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("lastIdent");
    QTest::addColumn<bool>("password");

    QTest::newRow("VTK 465 Fw01") << u"0001AA461A01"_s << 0 << u"VTK 465 -Fw01"_s << u"0001461"_s
                                  << u"frmVTK465"_s << u"VTK 465"_s << u"0001AA461A01"_s << false;
    // Variant 02 adds the T and firmware 11 goes with the L, giving 460LT. The type key keeps the
    // L and leaves the T out.
    QTest::newRow("VTK 460 T variant with 0011")
        << u"0011AA460A02"_s << 0 << u"VTK 460LT -Fw11"_s << u"0011460"_s << u"frmVTK"_s << u"VTK 460L"_s
        << u"0011AA460A02"_s << false;
    // The same model with firmware 2: name, type key and form name all change against the row
    // above, the form name to frmVTK2460.
    QTest::newRow("VTK 460L Fw02 loses its L")
        << u"0002AA460A01"_s << 0 << u"VTK 460 -Fw02"_s << u"0002460"_s << u"frmVTK2460"_s << u"VTK 460"_s
        << u"0002AA460A01"_s << false;
    QTest::newRow("VTK 440 Fw13") << u"0013AA440A01"_s << 0 << u"VTK 440 -Fw13"_s << u"0013440"_s
                                  << u"frmVTKFW12"_s << u"VTK 440"_s << u"0013AA440A01"_s << false;
    // The one row of this table that expects the password item. Its type key VTK 300M also shows
    // that the key cannot be cut from the name.
    QTest::newRow("VTK 370 shows the password item")
        << u"0001AA370A01"_s << 0 << u"VTK 370 -Fw01"_s << u"0001370"_s << u"frmVTK300KS"_s << u"VTK 300M"_s
        << u"0001AA370A01"_s << true;
    // The 2 after model 485 is a digit, so it stays in the ident: 0003, 485 and 2 give 00034852.
    // The final 02 is the variant behind the T.
    QTest::newRow("VTK 485 with KTV digit")
        << u"0003AA485202"_s << 0 << u"VTK 480T Pb KTV -Fw03"_s << u"00034852"_s << u"frmVTK"_s
        << u"VTK 480"_s << u"0003AA485202"_s << false;
    QTest::newRow("MRQ 778") << u"0005AA778A01"_s << 0 << u"MRQ 778 -Fw05"_s << u"0005778"_s << u"frmVTK"_s
                             << u"MRQ 778"_s << u"0005AA778A01"_s << false;
    QTest::newRow("MRQ 999 opens the MRQ 700 window")
        << u"0000AA999A01"_s << 0 << u"MRQ 999 -Fw00"_s << u"0000999"_s << u"frmVTK_MRQ700"_s << u"MRQ 999"_s
        << u"0000AA999A01"_s << false;
    QTest::newRow("VTK 400 CBFF") << u"0002AA200A01"_s << 0 << u"VTK400 CBFF -Fw02"_s << u"0002200"_s
                                  << u"frmVTK"_s << u"VTK40"_s << u"0002AA200A01"_s << false;
    // In the two RQ rows the last ident is the short ident, here 0002040; the other rows keep the
    // whole identity text there.
    QTest::newRow("RQ 40 4-20mA, shortened last ident")
        << u"0002AA040A02"_s << 0 << u"RQ40 4-20mA -Fw02"_s << u"0002040"_s << u"frmRQX"_s << u"RQ40"_s
        << u"0002040"_s << false;
    QTest::newRow("RQ 20 keeps its base name form")
        << u"0001AA020A01"_s << 0 << u"RQ20 -Fw01"_s << u"0001020"_s << u"frmRQ20"_s << u"RQ20"_s
        << u"0001020"_s << false;
    QTest::newRow("UKN 110") << u"0003AA110A01"_s << 0 << u"UKN 110IM -Fw03"_s << u"0003110"_s
                             << u"frmUKN110"_s << u"UKN 110IM"_s << u"0003AA110A01"_s << false;
    QTest::newRow("UKP 45x") << u"0003AA140A01"_s << 0 << u"UKP 45x -Fw03"_s << u"0003140"_s << u"frmUKP45x"_s
                             << u"UKP 45x"_s << u"0003AA140A01"_s << false;
    QTest::newRow("Ovrex") << u"0004AA001A01"_s << 0 << u"Ovrex -Fw04"_s << u"0004001"_s << u"frmOvrex"_s
                           << u"Ovrex"_s << u"0004AA001A01"_s << false;
    QTest::newRow("YJ 721") << u"0011AA721A01"_s << 0 << u"YJ721 -Fw11"_s << u"0011721"_s << u"frmYJ721"_s
                            << u"YJ721"_s << u"0011AA721A01"_s << false;
    // Firmware 11 adds the R600 to the name and gets a form name of its own, while the type key
    // stays that of the model.
    QTest::newRow("YJ 628 Fw11 is the R600")
        << u"0011AA628A01"_s << 0 << u"YJ628 -Fw11 R600"_s << u"0011628"_s << u"frmYJ628_FW11"_s << u"YJ628"_s
        << u"0011AA628A01"_s << false;
    QTest::newRow("YJ with customer digit 2")
        << u"0011AA350201"_s << 0 << u"YJ350 -Fw11 Cust2"_s << u"00113502"_s << u"frmYJ350"_s << u"YJ350"_s
        << u"0011AA350201"_s << false;
    // Customer 8 takes the place of the model in form name and type key. Customer 2 in the row
    // above shows in name and ident alone and keeps frmYJ350 and YJ350.
    QTest::newRow("YJ with customer word 8")
        << u"0011AA350808"_s << 0 << u"YJ350 -Fw11 Cust8"_s << u"00113508"_s << u"frmYJ_Cust8"_s
        << u"YJCust8"_s << u"0011AA350808"_s << false;
    QTest::newRow("QY 221") << u"0002AA221A01"_s << 0 << u"QY221 -Fw02"_s << u"0002221"_s << u"frmQY221"_s
                            << u"QY221"_s << u"0002AA221A01"_s << false;
    // An identity of no known family still fills its fields from the text: the first ten
    // characters are the name, the first three follow frm in the form name, and the first five are
    // the type key.
    QTest::newRow("unknown family keeps the identity")
        << u"0312AA447A01"_s << 0 << u"0312AA447A"_s << u"0312447"_s << u"frm031"_s << u"0312A"_s
        << u"0312AA447A01"_s << false;
  }
  // QTEST compares with the row's column of the given name and leaves the function on a mismatch,
  // so a row reports its first wrong field.
  void scomIdentity() {
    QFETCH(QString, identText);
    QFETCH(int, article);
    const TSComIdentity id = IdentifySCom(identText, article);
    QTEST(id.Name, "name");
    QTEST(id.Ident, "ident");
    QTEST(id.FormName, "formName");
    QTEST(id.TypeName, "typeName");
    QTEST(id.LastIdent, "lastIdent");
    QTEST(id.ShowPasswordMenu, "password");
    // Holds for each row, so it is no column: a type key has at most 12 characters. The longest
    // here, UKN 110IM, has 9.
    QVERIFY(id.TypeName.size() <= 12);
  }

  // A VTK whose article number is in the built-in list is the T variant.
  void listedArticleNumberMakesVariantTwo() {
    // The identity used below ends in 01, which alone gives no T, so the T can only come from this
    // list. The list holds texts, while the article number is passed as an int.
    SetListedDeviceNumbers(QStringList{u"84601234"_s});
    QCOMPARE(IdentifySCom(u"0005AA480A01"_s, 84601234).Name, u"VTK 480T -Fw05"_s);
    QCOMPARE(IdentifySCom(u"0005AA480A01"_s, 84601235).Name, u"VTK 480 -Fw05"_s);
    // Only the VTK family.
    QCOMPARE(IdentifySCom(u"0005AA778A01"_s, 84601234).Name, u"MRQ 778 -Fw05"_s);
  }

  void fileBaseName_data() {
    QTest::addColumn<QString>("identText");
    QTest::addColumn<QString>("base");
    QTest::newRow("digits only") << u"0001AA461A"_s << u"0001461"_s;
    // The 2 in the tenth place stays and gives 00117212. With an A in that place, as in the next
    // row, the result ends after the model: 0011721.
    QTest::newRow("code of the set keeps a digit variant") << u"0011AA7212"_s << u"00117212"_s;
    QTest::newRow("code of the set drops a letter variant") << u"0011AA721A"_s << u"0011721"_s;
    // Slash, dots, backslash and colon are dropped and not replaced, so the digits close up to
    // 00161 and nothing in the result acts as a folder.
    QTest::newRow("path characters become no path") << u"00/1..\\:61"_s << u"00161"_s;
    QTest::newRow("empty") << QString() << QString();
  }
  void fileBaseName() {
    QFETCH(QString, identText);
    QTEST(SComFileBaseName(identText), "base");
  }

  // The number is all that follows the tenth character, so 010 reads as 10. Nothing there, or
  // something that is no number such as 0X, counts as variant 1.
  void variantNumber_data() {
    QTest::addColumn<QString>("identText");
    QTest::addColumn<int>("variant");
    QTest::newRow("fallback 01") << u"0001AA461A01"_s << 1;
    QTest::newRow("three digits") << u"0001AA461A010"_s << 10;
    QTest::newRow("none") << u"0001AA461A"_s << 1;
    QTest::newRow("letter") << u"0001AA461A0X"_s << 1;
  }
  void variantNumber() {
    QFETCH(QString, identText);
    QTEST(SComVariantNumber(identText), "variant");
  }

  // Here the firmware shown is the third and fourth characters alone, 03 in 0103AA570A4, and the
  // eleventh character is a code that takes part in choosing the model.
  void chipComIdentity_data() {
    QTest::addColumn<QString>("identText");
    QTest::addColumn<int>("typeNumber");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("password");
    // A string of one zero character, not an empty one: it fills the code's place, so the identity
    // keeps its eleven characters and the type number has to decide.
    const QString nul(QChar(0));
    QTest::newRow("VTK 570") << u"0103AA570A4"_s << 0 << u"VTK 570 Fw 03"_s << u"frmVTK500"_s << u"VTK570"_s
                             << true;
    QTest::newRow("VTK 560 from type number 12336")
        << u"0103AA560A"_s + nul << 12336 << u"VTK 560 Fw 03"_s << u"frmVTK560"_s << u"VTK560"_s << true;
    // The type number 565 changes the name only; form name and type key are those of the 560.
    QTest::newRow("VTK 565 from type number")
        << u"0102AA560A"_s + nul << 565 << u"VTK 565 Fw 02"_s << u"frmVTK560"_s << u"VTK560"_s << true;
    // The code after the A tells the models apart: = gives 760 and Q gives 780. Both share one
    // form name and one type key.
    QTest::newRow("MRQ 760 by '='") << u"0201AA700A="_s << 0 << u"MRQ 760 Fw 01"_s << u"frmVTK_MRQ700"_s
                                    << u"MRQ7xx"_s << true;
    QTest::newRow("MRQ 780 by 'Q'") << u"0201AA700AQ"_s << 0 << u"MRQ 780 Fw 01"_s << u"frmVTK_MRQ700"_s
                                    << u"MRQ7xx"_s << true;
    QTest::newRow("UKP 2 with code") << u"0101AA200A1"_s << 0 << u"UKP 249 Fw 01"_s << u"frmUKN2xx"_s
                                     << u"UKN2xx"_s << false;
    QTest::newRow("MRZ") << u"0101AA710A2"_s << 0 << u"MRZ 750 Fw 01"_s << u"frmMRZ"_s << u"MRZ"_s << true;
    QTest::newRow("HLD by type number, old firmware")
        << u"0201AA500A"_s + nul << 500 << u"HLD 500 Fw 01"_s << u"frmHLD500"_s << u"HLD"_s << true;
    // The Fw 05 shown is the third and fourth characters; the _FW3 of the type key goes with the
    // leading 03, where the row above has 02.
    QTest::newRow("HLD by code, firmware 3")
        << u"0305AA500A5"_s << 0 << u"HLD 553 Fw 05"_s << u"frmHLD500"_s << u"HLD_FW3"_s << true;
    QTest::newRow("WZE") << u"0101AA071A4"_s << 0 << u"WZE 001 Fw 01"_s << u"frmVTK560"_s << u"WZE001"_s
                         << true;
    QTest::newRow("JNP") << u"0102AA121A4"_s << 0 << u"JNP 121 Fw 02"_s << u"frmJNP121"_s << u"JNP"_s << true;
    // Other than with IdentifySCom, an unknown model gets a fixed name and an empty form name and
    // type key.
    QTest::newRow("unknown") << u"0101AA999A4"_s << 0 << u"Unknown device!"_s << QString() << QString()
                             << false;
  }
  void chipComIdentity() {
    QFETCH(QString, identText);
    QFETCH(int, typeNumber);
    const TChipComIdentity id = IdentifyChipCom(identText, typeNumber);
    QTEST(id.Name, "name");
    QTEST(id.FormName, "formName");
    QTEST(id.TypeName, "typeName");
    QTEST(id.ShowPasswordMenu, "password");
  }

  // The ident column holds either the short form, such as 0001040, or a full ChipCom identity; in
  // both the firmware stands in the third and fourth characters.
  void windowForm_data() {
    QTest::addColumn<QString>("formName");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<QString>("window");
    QTest::newRow("RQ 40 actuator") << u"frmRQX"_s << u"0001040"_s << u"frmRQX"_s;
    // The form name alone does not decide: frmRQX stays frmRQX for 0001040 and becomes frmRQ40_neu
    // for this ident.
    QTest::newRow("RQ 40 of another ident") << u"frmRQX"_s << u"0002040"_s << u"frmRQ40_neu"_s;
    QTest::newRow("RQ 20") << u"frmRQ20"_s << u"0001020"_s << u"frmRQ20"_s;
    QTest::newRow("RQ 50") << u"frmRQ50"_s << u"0001050"_s << u"frmRQ20"_s;
    QTest::newRow("UKN 2xx") << u"frmUKN2xx"_s << QString() << u"frmUKN2xx"_s;
    QTest::newRow("UKN 110") << u"frmUKN110"_s << QString() << u"frmUKN110"_s;
    QTest::newRow("UKP") << u"frmUKP45x"_s << QString() << u"frmUKP45x"_s;
    QTest::newRow("MRZ") << u"frmMRZ"_s << QString() << u"frmMRZ"_s;
    QTest::newRow("HLD") << u"frmHLD500"_s << QString() << u"frmHLD500"_s;
    QTest::newRow("VTK 570") << u"frmVTK500"_s << QString() << u"frmVTK500"_s;
    QTest::newRow("VTK 560") << u"frmVTK560"_s << QString() << u"frmVTKxxx"_s;
    QTest::newRow("JNP") << u"frmJNP121"_s << QString() << u"frmJNP121"_s;
    QTest::newRow("Ovrex") << u"frmOvrex"_s << QString() << u"frmOvrex"_s;
    QTest::newRow("VTK 465 Fw01") << u"frmVTK465"_s << u"0001461"_s << u"frmVTK465"_s;
    QTest::newRow("VTK 465 later") << u"frmVTK465"_s << u"0003465"_s << u"frmVTK465_FW2"_s;
    QTest::newRow("VTK 370") << u"frmVTK300KS"_s << u"0001370"_s << u"frmVTK300KS"_s;
    QTest::newRow("VTK 300") << u"frmVTK300"_s << QString() << u"frmVTK300"_s;
    QTest::newRow("VTK 440 Fw13") << u"frmVTK"_s << u"0013440"_s << u"frmVTKFW12"_s;
    QTest::newRow("VTK 440 Fw01") << u"frmVTK2460"_s << u"0001440"_s << u"frmVTK2460"_s;
    QTest::newRow("VTK 460 Fw02") << u"frmVTK"_s << u"0002460"_s << u"frmVTK2460"_s;
    QTest::newRow("MRQ by its own form name") << u"frmMRQ"_s << u"0005778"_s << u"frmVTK"_s;
    // The model rows come before the firmware row.
    QTest::newRow("VTK 465 Fw13 stays a 465") << u"frmVTK465"_s << u"0013465"_s << u"frmVTK465_FW2"_s;
    QTest::newRow("VTK 370 Fw13 stays a 370") << u"frmVTK300KS"_s << u"0013370"_s << u"frmVTK300KS"_s;
    QTest::newRow("UKP 2xx") << u"frmUKP2xx"_s << QString() << u"frmUKN2xx"_s;
    QTest::newRow("letter case counts") << u"frmhld500"_s << QString() << QString();
    // This row and the next differ only in the firmware, 13 against 01, and that alone moves the
    // device to the frmVTKFW12 window.
    QTest::newRow("MRQ 700 Fw13") << u"frmVTK_MRQ700"_s << u"0113AA700A="_s << u"frmVTKFW12"_s;
    QTest::newRow("MRQ 700 Fw01") << u"frmVTK_MRQ700"_s << u"0101AA700A="_s << u"frmVTK_MRQ700"_s;
    QTest::newRow("firmware not a number counts 0") << u"frmVTK"_s << u"00AB440"_s << u"frmVTK"_s;
    // IdentifySCom does give a YJ 721 this form name; the empty result means that no window class
    // belongs to it.
    QTest::newRow("YJ opens nothing") << u"frmYJ721"_s << u"0011721"_s << QString();
    QTest::newRow("empty opens nothing") << QString() << QString() << QString();
  }
  void windowForm() {
    QFETCH(QString, formName);
    QFETCH(QString, ident);
    QTEST(DeviceWindowForm(formName, ident), "window");
  }

  // The result is the index of the open window to close, or -1 when none has to go. The terminal
  // stands first in the list, so an expected 1 also shows that it is passed over.
  void staleWindows() {
    const QList<TOpenWindow> other{{u"frmSComTerminal"_s, u"Terminal"_s},
                                   {u"frmVTK2460"_s, u"VTK 460 -Fw02"_s}};
    // Starts as true so that the false checked after the first call must have been written by that
    // call.
    bool names = true;
    // Another VTK's window goes, with "New device found!" alone.
    QCOMPARE(SComStaleWindow(other, u"frmVTK"_s, u"0011460"_s, u"VTK 460LT -Fw11"_s, &names), 1);
    QVERIFY(!names);
    // The same device again: its window stays.
    QCOMPARE(SComStaleWindow(other, u"frmVTK2460"_s, u"0002460"_s, u"VTK 460 -Fw02"_s, &names), -1);
    // The same form for a device of another name: the message names both.
    QCOMPARE(SComStaleWindow(other, u"frmVTK2460"_s, u"0001440"_s, u"VTK 440 -Fw01"_s, &names), 1);
    QVERIFY(names);
    // The window a form name opens under another name counts as the entry's own.
    const QList<TOpenWindow> fw12{{u"frmVTKFW12"_s, u"MRQ 760 Fw 13"_s}};
    // Firmware 13 makes frmVTK_MRQ700 open as frmVTKFW12, which is the open window. The name
    // passed has no firmware part, yet it has to match the window's MRQ 760 Fw 13.
    QCOMPARE(ChipComStaleWindow(fw12, u"frmVTK_MRQ700"_s, u"0113AA700A="_s, u"MRQ 760"_s), -1);
    const QList<TOpenWindow> xxx{{u"frmVTKxxx"_s, u"VTK 560 Fw 03"_s}};
    QCOMPARE(ChipComStaleWindow(xxx, u"frmVTK560"_s, u"0103AA560A"_s, u"VTK 560"_s), -1);
    // A ChipCom window of another model goes.
    const QList<TOpenWindow> hld{{u"frmHLD500"_s, u"HLD 500 Fw 01"_s}};
    QCOMPARE(ChipComStaleWindow(hld, u"frmVTK500"_s, u"0103AA570A4"_s, u"VTK 570"_s), 0);
    QCOMPARE(ChipComStaleWindow(hld, u"frmHLD500"_s, u"0201AA500A"_s, u"HLD 500"_s), -1);
  }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header; without it the class would lack its meta-object code.
QTEST_MAIN(TestIdentify)
#include "tst_identify.moc"
