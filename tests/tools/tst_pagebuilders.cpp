// The EEPROM editor's page builders over small symbol fixtures: which bytes
// become rows, their widths and types, the mirror names, bit groups, the
// collected warnings, and a block with a missing or reversed bound giving no
// rows at all.
#include <QTest>

#include "core/busdevice.h"
#include "tests/support/scriptedprompts.h"
#include "tools/editor/pagebuilders.h"

using namespace Qt::StringLiterals;

namespace {

// "C:NAME=addr" an EEPROM constant, "I:" RAM, "X:" XRAM, "B:" a bit.
std::shared_ptr<TBusDevice> Fixture(const QStringList& symbols) {
  // Each case gets its own device, so one case's symbols cannot reach the next.
  auto device = TBusDevice::Create(u"Fixture"_s, u"0000AA000A"_s);
  // Emptied first, so that whatever Create put into these lists cannot add rows or names;
  // afterwards the device holds the symbols of the case alone.
  for (TSymbsColl* list : {&device->ConstList, &device->RamList, &device->XramList, &device->BitList,
                           &device->SfrList})
    list->Clear();
  for (const QString& s : symbols) {
    // Skips the two-character prefix and stops at the first '=': "I:wLow=66" gives the name "wLow"
    // and the value 66.
    const QString name = s.mid(2).section(u'=', 0, 0);
    // Base 0 takes decimal as well as 0x notation, but a leading 0 means octal. Text that is no
    // number becomes 0, and a value above 65535 is cut to 16 bits.
    const quint16 value = quint16(s.section(u'=', 1).toInt(nullptr, 0));
    // There is no default branch: a symbol with another prefix is dropped without a message.
    switch (s[0].toLatin1()) {
      case 'C': device->ConstList.Add(name, value); break;
      case 'I': device->RamList.Add(name, value); break;
      case 'X': device->XramList.Add(name, value); break;
      case 'B': device->BitList.Add(name, value); break;
    }
  }
  return device;
}

// Puts a row into one comparable string, "label@address:type"; a word at 102 reads "2B
// wLow@102:w". A row without a name keeps its place as "@201:c".
QStringList RowTexts(const QList<TBuiltRow>& rows) {
  // Indexed by the numeric value of the row's type, so the letters must stay in the order of that
  // enum, and a sixth enumerator would read past the end.
  static const char types[] = {'c', 'w', 'i', 't', 'n'};
  QStringList texts;
  for (const TBuiltRow& r : rows) texts << u"%1@%2:%3"_s.arg(r.Label).arg(r.Address).arg(QChar::fromLatin1(types[int(r.Type)]));
  return texts;
}

// Joins the boxes as "caption/address/mask". An unnamed bit keeps its number and the blank behind
// it, as in "0.1 /100/2", so the expected texts must have that blank too.
QString BitsText(const QList<TBitBox>& boxes) {
  QStringList captions;
  for (const TBitBox& b : boxes) captions << u"%1/%2/%3"_s.arg(b.Caption).arg(b.Address).arg(b.Mask);
  return captions.join(u'|');
}

// The page's facts by key, as the test rows name them.
QHash<QString, QString> Facts(const TBuiltPage& p) {
  // Flags come out as 0 or 1. The keys max1 and precision1 describe the second row, index 1, and
  // are empty when the page has fewer than two rows.
  return {{u"valid"_s, QString::number(p.Valid)},
          {u"redund"_s, QString::number(p.RedundEnabled)},
          {u"base"_s, QString::number(p.BaseOffset)},
          {u"columns"_s, QString::number(p.Columns)},
          {u"hscroll"_s, QString::number(p.HScroll)},
          {u"raised"_s, QString::number(p.Raised)},
          {u"bits"_s, BitsText(p.Bits)},
          {u"bits2"_s, BitsText(p.Bits2)},
          {u"bits2visible"_s, QString::number(p.Bits2Visible)},
          {u"bitsenabled"_s, QString::number(p.BitsEnabled)},
          {u"bits2base"_s, QString::number(p.Bits2BaseOffset)},
          {u"paratype"_s, QString::number(p.ParaType)},
          {u"hidefcodenot"_s, QString::number(p.HideFCodeNot)},
          {u"max1"_s, p.Rows.size() > 1 ? QString::number(p.Rows[1].Max) : QString()},
          {u"precision1"_s, p.Rows.size() > 1 ? QString::number(p.Rows[1].Precision) : QString()},
          {u"block"_s, u"%1..%2"_s.arg(p.BlockFirst).arg(p.BlockCrc)}};
}

// Any name not listed here ends at the statistics .MAP builder, which is how "statmap" gets there;
// a misspelt builder name would therefore run that one too instead of failing.
TBuiltPage Build(const QString& builder, const TBusDevice& d) {
  if (builder == u"fs"_s) return BuildFSPage(d);
  if (builder == u"nfs"_s) return BuildNFSPage(d);
  if (builder == u"stat"_s) return BuildStatPage(d);
  if (builder == u"mr"_s) return BuildMRPage(d);
  if (builder == u"fsmap"_s) return BuildFSPageFromMap(d);
  if (builder == u"fsreduced"_s) return BuildFSPageFromMap(d, TMapRules::Reduced);
  if (builder == u"nfsreduced"_s) return BuildNFSPageFromMap(d, TMapRules::Reduced);
  if (builder == u"nfsmap"_s) return BuildNFSPageFromMap(d);
  return BuildStatPageFromMap(d);
}

}  // namespace

// Table-driven: build() runs once for every row of build_data(), while mapFamily() checks the set
// of pages made by BuildEditorPages.
class TstPageBuilders : public QObject {
  Q_OBJECT

 private slots:
  // Each row must fill the columns in the order they are added here, and build() fetches them by
  // the same names and types. Empty rows, counters or warnings assert that there are none, whereas
  // an empty facts list checks nothing.
  void build_data() {
    QTest::addColumn<QString>("builder");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("counters");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("facts");

    // RAM 64 mirrors EEPROM 100, hence base = 64 - 100 = -36, and wLow at 66 lands on 102. Bytes
    // 100 and 101 are taken by the bit groups and give no rows. Bit 9 belongs to RAM byte 33, the
    // second group, as its bit 1 with mask 2. Byte 105 has no name and gives no row of its own.
    QTest::newRow("fs: _H pair, unnamed byte behind a name, two bit groups")
        << u"fs"_s
        << QStringList{u"C:EEA_CONST_ANF=100"_s, u"C:EEA_CONST_CRC=106"_s, u"I:MB_0003=32"_s, u"I:MB_0004=33"_s,
                       u"I:EE_CONST_ANF=64"_s, u"I:wLow=66"_s, u"I:wLow_H=67"_s, u"I:single=68"_s, u"I:crc=70"_s,
                       u"B:FLAG0=0"_s, u"B:FLAG9=9"_s}
        << QStringList{u"2B wLow@102:w"_s, u"UI single@104:i"_s, u"UI crc@106:i"_s} << QStringList()
        << QStringList()
        << QStringList{u"base=-36"_s, u"redund=0"_s, u"bits2visible=1"_s,
                       u"bits=0.0 FLAG0/100/1|0.1 /100/2|0.2 /100/4|0.3 /100/8|0.4 /100/16|0.5 /100/32|"
                       u"0.6 /100/64|0.7 /100/128"_s,
                       u"bits2=0.0 /101/1|0.1 FLAG9/101/2|0.2 /101/4|0.3 /101/8|0.4 /101/16|0.5 /101/32|"
                       u"0.6 /101/64|0.7 /101/128"_s};
    // Without EE_CONST_ANF the base comes from MB_0003: 32 - 0 = 32. Byte 0 holds the bit group,
    // so the 26 rows start at 1, and since no name comes before them each unnamed byte gets a row.
    // EEA_CONST_ANF2 turns redund on.
    QTest::newRow("fs: no second bit byte, many rows")
        << u"fs"_s
        << QStringList{u"C:EEA_CONST_ANF=0"_s, u"C:EEA_CONST_CRC=26"_s, u"C:EEA_CONST_ANF2=300"_s, u"I:MB_0003=32"_s}
        << QStringList{u"UI @1:i"_s, u"UI @2:i"_s, u"UI @3:i"_s, u"UI @4:i"_s, u"UI @5:i"_s, u"UI @6:i"_s,
                       u"UI @7:i"_s, u"UI @8:i"_s, u"UI @9:i"_s, u"UI @10:i"_s, u"UI @11:i"_s, u"UI @12:i"_s,
                       u"UI @13:i"_s, u"UI @14:i"_s, u"UI @15:i"_s, u"UI @16:i"_s, u"UI @17:i"_s, u"UI @18:i"_s,
                       u"UI @19:i"_s, u"UI @20:i"_s, u"UI @21:i"_s, u"UI @22:i"_s, u"UI @23:i"_s, u"UI @24:i"_s,
                       u"UI @25:i"_s, u"UI @26:i"_s}
        << QStringList() << QStringList()
        << QStringList{u"bits2visible=0"_s, u"bits2="_s, u"columns=3"_s, u"redund=1"_s, u"base=32"_s};
    // The RAM name x would fall inside the block, yet it must not appear, because the end of the
    // block is unknown; the warning names the missing symbol.
    QTest::newRow("fs: missing bound gives no rows")
        << u"fs"_s << QStringList{u"C:EEA_CONST_ANF=100"_s, u"I:MB_0003=32"_s, u"I:x=32"_s} << QStringList()
        << QStringList() << QStringList{u"FS-Paras: Symbole fehlen oder passen nicht: EEA_CONST_CRC"_s}
        << QStringList{u"valid=0"_s};

    // mb_0003 at RAM 40 stands for EEPROM 10. The distance to the next name sets the width:
    // flow_ui from 41 to 43 is a word, mode_ab from 43 to 44 a byte. An unfitting suffix brings a
    // warning but keeps the row.
    QTest::newRow("fs map: suffixes decide warnings, names the width")
        << u"fsmap"_s
        << QStringList{u"C:EEA_CONST_ANF=10"_s, u"C:EEA_CONST_CRC=16"_s, u"I:speed_u8=40"_s, u"I:mb_0003=40"_s,
                       u"I:flow_ui=41"_s, u"I:mode_ab=43"_s, u"I:level_sc=44"_s, u"I:CHKCRC=46"_s}
        << QStringList{u"speed_u8@10:c"_s, u"2B flow_ui@11:w"_s, u"mode_ab@13:c"_s, u"2B level_sc@14:w"_s,
                       u"CHKCRC@16:c"_s}
        << QStringList()
        << QStringList{u"mode_ab: Datentyp fehlerhaft AB"_s, u"level_sc: 2B-Datentyp fehlerhaft SC"_s}
        << QStringList{u"redund=0"_s, u"base=0"_s, u"hscroll=1"_s};
    // Both ranges are complete, but only 20..21 gives rows. XRAM 4096 maps to 20, and the row
    // there takes the name val_u8, not s_para_st, which shares the address.
    QTest::newRow("fs map: the last present range wins")
        << u"fsmap"_s
        << QStringList{u"C:EEA_FS1A_HW_ANF=1"_s, u"C:EEA_FS1A_HW_CRC=3"_s, u"C:EEA_S_PARA_ANF=20"_s,
                       u"C:EEA_S_CRC_U8=21"_s, u"X:val_u8=4096"_s, u"X:s_para_st=4096"_s, u"X:sum_crc=4097"_s}
        << QStringList{u"val_u8@20:c"_s, u"sum_crc@21:c"_s} << QStringList() << QStringList() << QStringList();
    // The names are EEPROM constants here, so no mirror offset applies. The suffix _u8, accepted
    // on the FS page above, is warned about on this one.
    QTest::newRow("nfs map: the NFS suffixes")
        << u"nfsmap"_s
        << QStringList{u"C:p_u8=50"_s, u"C:q_si=51"_s, u"C:r_uc=53"_s, u"C:EEA_FS2A_ANF=50"_s,
                       u"C:EEA_FS2A_CRC=53"_s}
        << QStringList{u"p_u8@50:c"_s, u"2B q_si@51:w"_s, u"r_uc@53:c"_s} << QStringList()
        << QStringList{u"p_u8: Datentyp fehlerhaft"_s} << QStringList{u"redund=0"_s};
    // Equal bounds already count as wrong under the default rules; the reduced rules accept them,
    // as a later case shows.
    QTest::newRow("nfs map: start not before end")
        << u"nfsmap"_s << QStringList{u"C:EEA_FS2A_ANF=50"_s, u"C:EEA_FS2A_CRC=50"_s} << QStringList()
        << QStringList() << QStringList{u"NFS-Paras: Symbole fehlen oder passen nicht: EEA_FS2A_ANF >= EEA_FS2A_CRC"_s}
        << QStringList{u"valid=0"_s};

    // The base is 80 - 200 = -120, so k2 at RAM 82 becomes 202. Byte 201 has no name but still
    // needs its own row, even though it follows a named one.
    QTest::newRow("nfs A: iraEpkAnf, empty names give rows")
        << u"nfs"_s
        << QStringList{u"I:k0=80"_s, u"I:iraEpkAnf=80"_s, u"C:EEAEPKANF=200"_s, u"C:EEAEPKCRC=202"_s, u"I:k2=82"_s}
        << QStringList{u"k0@200:c"_s, u"@201:c"_s, u"k2@202:c"_s} << QStringList() << QStringList()
        << QStringList{u"bitsenabled=0"_s, u"redund=0"_s, u"base=-120"_s};
    // EEAEPKCRC is absent, so the end is worked out from RAM: 200 + (81 - 80) = 201.
    QTest::newRow("nfs A: end from Kes_Dat_Crc")
        << u"nfs"_s
        << QStringList{u"I:k0=80"_s, u"I:iraEpkAnf=80"_s, u"C:EEAEPKANF=200"_s, u"I:Kes_Dat_Crc=81"_s}
        << QStringList{u"k0@200:c"_s, u"Kes_Dat_Crc@201:c"_s} << QStringList() << QStringList() << QStringList();
    // Byte 300 is used up by the bit group, so iraEpvAnf2 stands for 301 and the base is 91 - 301
    // = -210. The group has its own offset, 33 - 300 = -267. Bit 9 is bit 1 of RAM byte 33, hence
    // nb3 with mask 2.
    QTest::newRow("nfs B: MB_0004 bit group, rows from the byte behind it")
        << u"nfs"_s
        << QStringList{u"I:MB_0004=33"_s, u"C:EEAEPVANF=300"_s, u"C:EEAEPVCRC=302"_s, u"I:v1=91"_s,
                       u"I:iraEpvAnf2=91"_s, u"B:nb3=9"_s, u"C:EEAEPKANF2=900"_s}
        << QStringList{u"v1@301:c"_s, u"@302:c"_s} << QStringList() << QStringList()
        << QStringList{u"base=-210"_s, u"bits2base=-267"_s, u"redund=1"_s,
                       u"bits=0.0 /300/1|0.1 nb3/300/2|0.2 /300/4|0.3 /300/8|0.4 /300/16|0.5 /300/32|0.6 /300/64|"
                       u"0.7 /300/128"_s};
    // Byte 302 has no name, so b at 301 takes it in as a word, where the nfs A case gives such a
    // byte a row. max1 and precision1 belong to b, the second row.
    QTest::newRow("nfs C: a word before an unnamed byte")
        << u"nfs"_s
        << QStringList{u"C:EEAEPVANF=300"_s, u"C:EEAEPVCRC=303"_s, u"I:a=100"_s, u"I:iraEpvAnf=100"_s, u"I:b=101"_s,
                       u"I:c=103"_s}
        << QStringList{u"a@300:c"_s, u"2B b@301:i"_s, u"2B c@303:i"_s} << QStringList() << QStringList()
        << QStringList{u"base=-200"_s, u"bits="_s, u"max1=65535"_s, u"precision1=8"_s};

    // A counter's width is the distance to the next counter: 504 to 506 is 2, and 509 to 520 is
    // 11, since EEA_USER_FC_09 at 510 is no counter and does not end it. The last one has no
    // successor and is expected as 3Byte.
    QTest::newRow("stat: one row for a shared address, counter widths")
        << u"stat"_s
        << QStringList{u"C:EEA_WRONG_ADR=500"_s, u"C:EEA_FCODE_NOT=500"_s, u"C:EEA_USER_FC_01_X=501"_s,
                       u"C:EEA_FC_01=502"_s, u"C:EEA_N_A=503"_s, u"C:EEA_N_B=504"_s, u"C:EEA_N_C=506"_s,
                       u"C:EEA_N_D=509"_s, u"C:EEA_N_ZUE=520"_s, u"C:EEA_USER_FC_09=510"_s}
        << QStringList{u"FCODE_N & WRONG_A@500:w"_s, u"EEA_USER_FC_01@501:w"_s, u"EEA_FC_01@502:w"_s}
        << QStringList{u"EEA_N_A 1Byte@503:c"_s, u"EEA_N_B 2Byte@504:w"_s, u"EEA_N_C 3Byte@506:t"_s,
                       u"EEA_N_D 11Byte@509:n"_s, u"EEA_N_ZUE 3Byte@520:t"_s}
        << QStringList() << QStringList{u"columns=1"_s};
    // With different addresses the two symbols keep separate rows. EEA_HRS has no counter behind
    // it; its 2 matches the distance from 508 to eea_Pruef_low at 510, and the question marks go
    // with type n instead of w.
    QTest::newRow("stat: two first rows, the last counter unbound")
        << u"stat"_s
        << QStringList{u"C:EEA_WRONG_ADR=500"_s, u"C:EEA_FCODE_NOT=501"_s, u"C:EEA_FC_01=502"_s,
                       u"C:eea_Pruef_low=510"_s, u"C:EEA_N_X=505"_s, u"C:EEA_HRS=508"_s}
        << QStringList{u"EEA_WRONG_ADR@500:w"_s, u"EEA_FCODE_NOT@501:w"_s, u"EEA_FC_01@502:w"_s}
        << QStringList{u"EEA_N_X 3Byte@505:t"_s, u"EEA_HRS 2Byte???@508:n"_s} << QStringList() << QStringList();
    // Here the name gives the width, not the distance: EEA_HRS_3B is a three-byte row although the
    // next symbol is only 2 away, and EEA_NZ without a mark is one byte. EEA_FC_HIST must not
    // become a fault row, and eea_wc_2 is shown in capitals.
    QTest::newRow("stat map: fault and counter rows by prefix")
        << u"statmap"_s
        << QStringList{u"C:EEA_FC_1=10"_s, u"C:EEA_FC_HIST=11"_s, u"C:eea_wc_2=12"_s, u"C:EEA_N_2B_X=13"_s,
                       u"C:EEA_HRS_3B=15"_s, u"C:EEA_NZ=17"_s}
        << QStringList{u"EEA_FC_1@10:w"_s, u"EEA_WC_2@12:w"_s}
        << QStringList{u"EEA_N_2B_X@13:w"_s, u"EEA_HRS_3B@15:t"_s, u"EEA_NZ@17:c"_s} << QStringList()
        << QStringList{u"hidefcodenot=1"_s};

    // XRAM 4096 stands for 600, so p2 at 4097 is 601 and reaches up to pc at 4099. The byte at the
    // CRC address is listed as well, unlike in the master reset case below.
    QTest::newRow("mr: analog words limited to 65000")
        << u"mr"_s
        << QStringList{u"C:EEA_ANAPAR=600"_s, u"C:EEA_ANACRC=603"_s, u"X:p1=4096"_s, u"X:ANAPAR_Anf=4096"_s,
                       u"X:p2=4097"_s, u"X:pc=4099"_s}
        << QStringList{u"p1@600:c"_s, u"2B p2@601:i"_s, u"2B pc@603:i"_s} << QStringList() << QStringList()
        << QStringList{u"paratype=2"_s, u"redund=0"_s, u"max1=65000"_s, u"precision1=5"_s};
    // The reduced editor's rules: FS1A and CONST only, one-byte blocks, fewer suffixes, none named.
    QTest::newRow("fs reduced: a block of one address gives one row")
        << u"fsreduced"_s
        << QStringList{u"C:EEA_FS1A_HW_ANF=7"_s, u"C:EEA_FS1A_HW_CRC=7"_s}
        << QStringList{u"EEA_FS1A_HW_ANF@7:c"_s} << QStringList() << QStringList()
        << QStringList{u"valid=1"_s, u"block=7..7"_s, u"hscroll=0"_s};
    // The same symbols as in the case before, so the difference comes from the rules alone. This
    // warning shows the two addresses instead of the symbol names.
    QTest::newRow("fs map: a block of one address gives none")
        << u"fsmap"_s << QStringList{u"C:EEA_FS1A_HW_ANF=7"_s, u"C:EEA_FS1A_HW_CRC=7"_s} << QStringList()
        << QStringList() << QStringList{u"FS-Paras: Symbole fehlen oder passen nicht: 7 >= 7"_s}
        << QStringList{u"valid=0"_s};
    // wort_st from 3 to 5 and wert_16 from 6 to 8 are words by distance. Both block bounds are
    // constants and so name rows of their own, without a warning.
    QTest::newRow("fs reduced: _b8 and _st warned without their suffix")
        << u"fsreduced"_s
        << QStringList{u"C:EEA_FS1A_HW_ANF=1"_s, u"C:opt_b8=2"_s, u"C:wort_st=3"_s, u"C:zeit_uc=5"_s,
                       u"C:wert_16=6"_s, u"C:EEA_FS1A_HW_CRC=8"_s}
        << QStringList{u"EEA_FS1A_HW_ANF@1:c"_s, u"opt_b8@2:c"_s, u"2B wort_st@3:w"_s, u"zeit_uc@5:c"_s,
                       u"2B wert_16@6:w"_s, u"EEA_FS1A_HW_CRC@8:c"_s}
        << QStringList() << QStringList{u"opt_b8: Datentyp fehlerhaft"_s, u"wort_st: Datentyp fehlerhaft"_s}
        << QStringList{u"block=1..8"_s};
    // EEA_S_PARA is complete and would win under the default rules, as the case with XRAM 4096
    // shows; here it must be passed over. mb_0003 is RAM 40 for EEPROM 10, so the names at 41 and
    // 42 land on 11 and 12.
    QTest::newRow("fs reduced: CONST replaces FS1A, S_PARA unknown")
        << u"fsreduced"_s
        << QStringList{u"C:EEA_FS1A_HW_ANF=1"_s, u"C:EEA_FS1A_HW_CRC=3"_s, u"C:EEA_CONST_ANF=10"_s,
                       u"C:EEA_CONST_CRC=12"_s, u"I:mb_0003=40"_s, u"I:c_a_uc=41"_s, u"I:c_crc=42"_s,
                       u"C:EEA_S_PARA_ANF=20"_s, u"C:EEA_S_CRC_U8=21"_s, u"X:s_para_st=4096"_s}
        << QStringList{u"mb_0003@10:c"_s, u"c_a_uc@11:c"_s, u"c_crc@12:c"_s} << QStringList()
        << QStringList{u"mb_0003: Datentyp fehlerhaft"_s} << QStringList{u"block=10..12"_s};
    // zero_uc sits at address 0 on purpose: if a missing bound were taken as 0, it would turn up
    // as a row. The block must read -1..-1 for the same reason, as 0 is a valid address.
    QTest::newRow("fs reduced: without both blocks no rows, never address 0")
        << u"fsreduced"_s << QStringList{u"C:EEA_FS1A_HW_ANF=5"_s, u"C:zero_uc=0"_s} << QStringList()
        << QStringList()
        << QStringList{u"FS-Paras: Symbole fehlen oder passen nicht: EEA_CONST_ANF, EEA_CONST_CRC, mb_0003"_s}
        << QStringList{u"valid=0"_s, u"block=-1..-1"_s};
    // The counterpart of the equal-bounds case under the default NFS rules, which gives no rows.
    QTest::newRow("nfs reduced: a block of one address gives one row")
        << u"nfsreduced"_s << QStringList{u"C:EEA_FS2A_ANF=30"_s, u"C:EEA_FS2A_CRC=30"_s}
        << QStringList{u"EEA_FS2A_ANF@30:c"_s} << QStringList() << QStringList()
        << QStringList{u"valid=1"_s, u"block=30..30"_s};
    // RAM 120 stands for 700, so d1 is 701; the CRC address 702 gets no row. EEAEPDEFANF2 turns
    // redund on.
    QTest::newRow("mr: master reset without the CRC byte")
        << u"mr"_s
        << QStringList{u"C:EEAEPDEFANF=700"_s, u"C:EEAEPDEFCRC=702"_s, u"C:EEAEPDEFANF2=800"_s, u"I:d0=120"_s,
                       u"I:iraEpkDefEEAnf=120"_s, u"I:d1=121"_s}
        << QStringList{u"d0@700:c"_s, u"d1@701:c"_s} << QStringList() << QStringList()
        << QStringList{u"paratype=0"_s, u"redund=1"_s};
    // The page is not valid, but its paratype must still be set to 1.
    QTest::newRow("mr: start after end gives no rows")
        << u"mr"_s << QStringList{u"C:EEAEPHW_ANF=50"_s, u"C:EEAEPHW_CRC=40"_s, u"I:iraEPHWAnf=10"_s}
        << QStringList() << QStringList()
        << QStringList{u"MasterReset/HW/etc: Symbole fehlen oder passen nicht: EEAEPHW_ANF > EEAEPHW_CRC"_s}
        << QStringList{u"valid=0"_s, u"paratype=1"_s};
  }

  void build() {
    QFETCH(QString, builder);
    QFETCH(QStringList, symbols);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, counters);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, facts);
    ScriptedPrompts prompts;  // the builders ask nothing
    const auto device = Fixture(symbols);
    const TBuiltPage page = Build(builder, *device);
    // A failed QCOMPARE leaves the function, so a wrong row list hides later differences in
    // counters, warnings and facts.
    QCOMPARE(RowTexts(page.Rows), rows);
    QCOMPARE(RowTexts(page.Counters), counters);
    QCOMPARE(page.Warnings, warnings);
    const QHash<QString, QString> actual = Facts(page);
    // Only the facts the case lists are compared, so a field it leaves out can change unnoticed.
    for (const QString& fact : facts) {
      const QString key = fact.section(u'=', 0, 0);
      // Without this check a misspelt key would be compared with an empty value, and pass if the
      // case expected an empty one.
      QVERIFY2(actual.contains(key), qPrintable(key));
      // The key is put back in front so that the failure text says which fact differs.
      QCOMPARE(key + u'=' + actual.value(key), fact);
    }
    QVERIFY(prompts.AllAnswered());
  }

  // A .MAP description leaves the MR page empty and the FS and NFS "Redund" boxes off.
  void mapFamily() {
    // Holds a usable master reset block besides the CONST one, so an empty MR page below results
    // from the .MAP rules and not from missing symbols.
    const auto device = Fixture({u"C:EEA_CONST_ANF=10"_s, u"C:EEA_CONST_CRC=12"_s, u"I:mb_0003=40"_s,
                                 u"C:EEAEPDEFANF=700"_s, u"C:EEAEPDEFCRC=702"_s, u"I:iraEpkDefEEAnf=120"_s});
    QVERIFY(IsMapSymbolPath(u"/lab/fw.map"_s));
    QVERIFY(!IsMapSymbolPath(u"/lab/fw.M51"_s));
    const QList<TBuiltPage> pages = BuildEditorPages(*device, true);
    QCOMPARE(pages.size(), 4);
    // Index 3 is the MR page; 0 and 1 are FS and NFS.
    QVERIFY(pages[3].Rows.isEmpty() && !pages[3].Valid);
    QVERIFY(!pages[0].RedundEnabled && !pages[1].RedundEnabled);
    // The same device without the .MAP flag does fill the MR page: 700 and 701 give rows, the CRC
    // address 702 does not.
    QCOMPARE(BuildEditorPages(*device, false)[3].Rows.size(), 2);
    // The reduced editor builds by the .MAP rules whatever the file; its MR page stays empty.
    const QList<TBuiltPage> reduced = BuildEditorPages(*device, false, TMapRules::Reduced);
    QCOMPARE(reduced[0].Rows.size(), 1);  // the only name in the CONST block: mb_0003
    QVERIFY(reduced[3].Rows.isEmpty() && !reduced[3].Valid);
  }
};

QTEST_MAIN(TstPageBuilders)
#include "tst_pagebuilders.moc"
