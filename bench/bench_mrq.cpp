// Benchmarks of the MRQ 7xx window's pure parts: one process image decoded and
// turned into the page's view (µs, mean over many images), and one variant
// caption built with every control rule of the variant applied to a bare
// control set (µs, mean over many builds).
#include <QElapsedTimer>
#include <QTextStream>
#include <QWidget>

#include "core/langtexts.h"
#include "devices/infonumber/core/controlrules.h"
#include "devices/infonumber/core/pagelayout.h"
#include "devices/infonumber/core/processimage.h"
#include "devices/infonumber/core/ruleapply.h"
#include "devices/infonumber/mrq/mrqcodes.h"
#include "devices/infonumber/mrq/mrqfamily.h"
#include "devices/infonumber/mrq/mrqprocess.h"

namespace {

void benchMrqDecodeAndDisplay(QTextStream& out) {
  const TProcessLayout* layout = ProcessLayouts().Find(TInfoModel::MRQ700, 1);
  if (!layout) {
    out << "BENCH process_decode_display_mrq780 failed: no layout\n";
    return;
  }
  TProcessTexts texts;
  texts.FaultText = [](quint32 code) { return MrqFCodeToError(code, LangGerman); };
  texts.WarningText = texts.FaultText;
  texts.StatusTexts = layout->ItemsOf(QStringLiteral("cbBxStatus"), 0);
  // A whole image of 14 bytes with the purge byte, and its checksum.
  QByteArray image(16, '\0');
  image[0] = 15;
  image[9] = '0';
  image[10] = '4';
  image[11] = '0';
  constexpr int kImages = 20000;
  QElapsedTimer timer;
  timer.start();
  int lit = 0;
  for (int i = 0; i < kImages; ++i) {
    image[1] = char(i);
    image[3] = char(i >> 3);
    image[5] = char(i % 200);
    image[7] = char(i % 130);
    image[12] = char(i % 9);
    const TProcessView v = MrqProcessDisplay(DecodeProcessImage(layout, image), *layout, texts, TProcessInputs{});
    lit += v.Groups.value(QStringLiteral("LEDGrpInlets")) != 0 ? 1 : 0;
  }
  const double us = timer.nsecsElapsed() / 1000.0 / kImages;
  out << "BENCH process_decode_display_mrq780 " << QString::number(us, 'f', 2) << " us\n";
  if (lit < 0) out << "";
}

void benchMrqCaptionAndRules(QTextStream& out) {
  TPageLayout layout;
  QStringList errors;
  if (!layout.Load(TInfoModel::MRQ700, &errors)) {
    out << "BENCH mrq_variant_caption_rules failed: " << errors.join(QStringLiteral("; ")) << "\n";
    return;
  }
  QWidget parent;
  const TControlSet set = BuildControlSet(layout, &parent, 1, LangGerman);
  TRuleTarget target;
  target.Controls = &set;
  target.Model = TInfoModel::MRQ700;
  target.Language = LangGerman;
  const TControlRules& rules = InfoControlRules(TInfoModel::MRQ700);
  // The example MRQ 780 with air valve and high temperature, alternating with a customer-specific MRQ 760.
  const QMap<int, int> variants[2] = {{{3162, 1}, {3165, 1}, {3167, 80}}, {{3166, 1}, {3167, 61}}};
  constexpr int kBuilds = 2000;
  QElapsedTimer timer;
  timer.start();
  qsizetype length = 0;
  for (int i = 0; i < kBuilds; ++i) {
    const QMap<int, int>& values = variants[i % 2];
    const auto value = [&values](int number) { return double(values.value(number, 0)); };
    const TInfoVariant v = MrqVariant(value, QStringLiteral("KS01"));
    ApplyControlRules(rules.Applying(QStringLiteral("variant"), {true, 1, v.Caption, value}), target);
    length += v.Caption.size() + v.Identity.size();
  }
  const double us = timer.nsecsElapsed() / 1000.0 / kBuilds;
  out << "BENCH mrq_variant_caption_rules " << QString::number(us, 'f', 2) << " us\n";
  if (length < 0) out << "";
}

}  // namespace

void benchMrqProcess(QTextStream& out) {
  benchMrqDecodeAndDisplay(out);
  benchMrqCaptionAndRules(out);
}
