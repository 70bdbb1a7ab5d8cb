/*
 * Builds the ordered list of items for one write from an edit image and a device image. The
 * single-span overload packs its arguments and the policy's target and mirror into one span and
 * hands over to the list overload, which does the work: identity first, then each span's bytes
 * followed by their mirror, then the tail. Nothing is kept between calls, and today comes in as an
 * argument, so equal inputs give equal items.
 */
#include "devices/eeprom/core/eepromcomposer.h"

QList<quint16> IdentityAddresses(TIdentityItems identity) {
  switch (identity) {
    case TIdentityItems::Full:
      return {239, 240, 241, 242, 243, 244, 245, 246, 247, 248};
    case TIdentityItems::Partial:
      return {239, 240, 241, 242, 245, 246, 247};
    case TIdentityItems::None:
      return {};
  }
  // Reached only by a value outside the enumerators, which then gives no identity items either.
  return {};
}

quint8 PackedMonthYear(const QDate& date) {
  // The remainder is taken twice because % keeps the sign of a negative left side: 1999 gives -1,
  // then 15. March 2021 gives 0x30 | 5 = 0x35.
  return quint8((date.month() << 4) | (((date.year() - 2000) % 16 + 16) % 16));
}

namespace {

char LetterOf(TWriteTarget target) {
  return target == TWriteTarget::Eeprom ? 'W' : target == TWriteTarget::RamCopy ? 'S' : 'Y';
}

}  // namespace

TComposedWrite ComposeWrite(const TEepromImagePair& images, int first, int last, bool all,
                            const TComposerPolicy& policy, const QDate& today) {
  return ComposeWrite(images,
                      QList<TWriteSpan>{{first, last, policy.Target, policy.TargetOffset, policy.Mirror,
                                         policy.MirrorOffset}},
                      all, policy, today);
}

TComposedWrite ComposeWrite(const TEepromImagePair& images, const QList<TWriteSpan>& spans, bool all,
                            const TComposerPolicy& policy, const QDate& today) {
  TComposedWrite out;
  for (quint16 a : IdentityAddresses(policy.Identity)) out.Items.append({'C', a, 0, false});
  out.IdentityCount = int(out.Items.size());
  for (int s = 0; s < spans.size(); ++s) {
    const TWriteSpan& span = spans.at(s);
    // Without all, each span sends just its differences; with it, the last span is whole even when
    // WholeOnAll is not set.
    const bool whole = all && (s == spans.size() - 1 || span.WholeOnAll);
    const char letter = LetterOf(span.Target);
    const int offset = span.Target == TWriteTarget::Eeprom ? 0 : span.TargetOffset;
    // Mirror set to Eeprom means no mirror, and a span aimed at a RAM or XRAM copy is not mirrored
    // whatever its Mirror says.
    const bool mirrored = span.Target == TWriteTarget::Eeprom && span.Mirror != TWriteTarget::Eeprom;
    // Collected apart so that the copies follow all of the span's 'W' items instead of alternating
    // with them.
    QList<TComposedItem> mirror;
    // The bounds are cut to the image, and a span left at its defaults (0 to -1) runs no pass.
    for (int a = qMax(0, span.First); a <= span.Last && a < TEepromImage::Size; ++a) {
      // A byte with no value counts as 0 on both sides: absent against 0 is no change, and a whole
      // span sends it as 0.
      const quint8 edit = images.EditImage.At(a).value_or(0);
      if (!whole && edit == images.DeviceImage.At(a).value_or(0)) continue;
      const int target = a + offset;
      // Skipped before the cast, which would wrap: address 10 with offset -20 is -10 and would
      // become 65526.
      if (target < 0 || target > 0xFFFF) continue;
      // A byte whose mirror lies outside the address space is left out whole.
      const int copy = a + span.MirrorOffset;
      if (mirrored && (copy < 0 || copy > 0xFFFF)) continue;
      out.Items.append({letter, quint16(target), edit, true});
      ++out.BodyCount;
      if (mirrored) mirror.append({LetterOf(span.Mirror), quint16(copy), edit, true});
    }
    out.Items += mirror;
    // Mirror items count as body too, so three changed bytes with a mirror add 6.
    out.BodyCount += int(mirror.size());
  }
  if (out.BodyCount == 0) return {};  // nothing to send, not even the identity
  switch (policy.Tail) {
    case TWriteTail::Closing:
      out.Items.append({'S', 0, 0, true});
      break;
    case TWriteTail::DateOrder:
      // A negative address drops its group of items; date and order are decided separately.
      if (policy.DateAddress >= 0) {
        out.Items.append({'W', quint16(policy.DateAddress), quint8(today.day()), true});
        out.Items.append({'W', quint16(policy.DateAddress + 1), quint8(today.month()), true});
        out.Items.append({'W', quint16(policy.DateAddress + 2), quint8(today.year() % 100), true});
      }
      if (policy.OrderAddress >= 0) out.Items.append({'S', quint16(policy.OrderAddress), policy.OrderValue, true});
      break;
    case TWriteTail::PackedDateOrder:
      if (policy.DateAddress >= 0) {
        out.Items.append({'W', quint16(policy.DateAddress), PackedMonthYear(today), true});
        out.Items.append({'W', quint16(policy.DateAddress + 1), quint8(today.day()), true});
      }
      if (policy.OrderAddress >= 0) {
        out.Items.append({'S', quint16(policy.OrderAddress + 1), policy.OrderArgument, true});
        out.Items.append({'S', quint16(policy.OrderAddress), policy.OrderValue, true});
      }
      break;
    case TWriteTail::FunctionCode:
      if (policy.FunctionAddress >= 0) {
        out.Items.append({'S', quint16(policy.FunctionAddress), policy.FunctionCode, true});
        // ~ works on an int, so the cast brings the complement back to one byte: 0x05 gives 0xFA.
        const quint8 check = policy.FunctionCheck ? policy.FunctionCheck(policy.FunctionCode) : quint8(~policy.FunctionCode);
        const int checkAddress =
            policy.FunctionCheckAddress >= 0 ? policy.FunctionCheckAddress : policy.FunctionAddress + 1;
        out.Items.append({'S', quint16(checkAddress), check, true});
      }
      break;
    case TWriteTail::None:
      break;
  }
  return out;
}
