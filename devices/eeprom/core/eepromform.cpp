/*
 * Parses a window's text layout into pages, frames, file groups, controls and rules, then holds
 * the live state of those controls. LoadLayout fills the lists that everything else searches by
 * name, so until it has succeeded the lookups find nothing and the setters do nothing. SetIndex
 * and SetChecked write the new state first and then run SelectionChanged, but only on a real
 * change. ApplyRules works out afresh, for one variant, which pages, frames, file groups and
 * controls are visible, starting from everything shown and letting later rules override earlier
 * ones.
 */
#include "devices/eeprom/core/eepromform.h"

#include <algorithm>

#include "devices/eeprom/core/eepromdata.h"
#include "devices/eeprom/core/eepromheaders.h"

// The match is exact and case-sensitive. LoadLayout turns nullopt into an "unknown kind" refusal,
// so a new kind has to be added here before a layout can use it.
std::optional<TFormKind> FormKindOf(const QString& t) {
  if (t == QLatin1String("edit")) return TFormKind::Edit;
  if (t == QLatin1String("radio")) return TFormKind::Radio;
  if (t == QLatin1String("combo")) return TFormKind::Combo;
  if (t == QLatin1String("check")) return TFormKind::Check;
  if (t == QLatin1String("led")) return TFormKind::Led;
  if (t == QLatin1String("label")) return TFormKind::Label;
  if (t == QLatin1String("button")) return TFormKind::Button;
  if (t == QLatin1String("list")) return TFormKind::List;
  return std::nullopt;
}

// Everything is gathered in local lists and copied to the members at the very end, so a refused
// layout leaves the one loaded before untouched. Entries are checked as they are read where they
// refer backwards (a page, a control's frame); rule targets and takes= may point forward and wait
// until the whole text is read.
bool TEepromForm::LoadLayout(const QByteArray& text, const QString& name, QString* error) {
  QList<TFormControl> controls;
  QStringList pages, keys;
  QList<TFormRule> rules;
  QList<TFormFrame> frames;
  QList<TFormFileGroup> files;
  QList<QStringList> altKeys;
  // The three lookups search the local lists, not the members, which still hold the previous
  // layout. The pointers lead into those lists and are good only until the next entry is appended.
  auto fileOf = [&](const QString& n) -> const TFormFileGroup* {
    for (const TFormFileGroup& g : files)
      if (g.Name == n) return &g;
    return nullptr;
  };
  auto frameOf = [&](const QString& n) -> const TFormFrame* {
    for (const TFormFrame& f : frames)
      if (f.Name == n) return &f;
    return nullptr;
  };
  auto has = [&](const QString& n) {
    for (const TFormControl& c : controls)
      if (c.Name == n) return true;
    return false;
  };
  // The callback returns the reason an entry is refused, or an empty string to accept it. It reads
  // f.at(0) without a size check, so it relies on getting at least one field per entry.
  const bool read = ForEachDataEntry(text, name, error, [&](const QStringList& f, int) -> QString {
    if (f.at(0) == QLatin1String("page")) {
      if (f.size() < 3) return QStringLiteral("page needs NAME CAPTIONKEY");
      QStringList alt;
      // Fields from the fourth on may only be alt=KEY, repeated as often as needed; mid(4) cuts
      // off the four characters "alt=".
      for (int i = 3; i < f.size(); ++i) {
        if (!f.at(i).startsWith(QLatin1String("alt="))) return QStringLiteral("unknown field \"%1\"").arg(f.at(i));
        alt << f.at(i).mid(4);
      }
      // pages, keys and altKeys run in parallel: index i in each belongs to the same page. All
      // three must grow together, even when alt is empty, or the caption lookups would answer for
      // the wrong page.
      pages << f.at(1);
      keys << f.at(2);
      altKeys << alt;
    } else if (f.at(0) == QLatin1String("files")) {
      if (f.size() < 4) return QStringLiteral("files needs NAME PAGE KIND");
      TFormFileGroup g;
      g.Name = f.at(1);
      g.Page = f.at(2);
      // A page has to be declared above the entries that stand on it, since only the pages read so
      // far are known here.
      if (!pages.contains(g.Page)) return QStringLiteral("unknown page \"%1\"").arg(g.Page);
      if (f.at(3) == QLatin1String("single"))
        g.Kind = TFileGroupKind::SinglePage;
      else if (f.at(3) == QLatin1String("statistics"))
        g.Kind = TFileGroupKind::Statistics;
      else
        return QStringLiteral("unknown file kind \"%1\"").arg(f.at(3));
      // Frames, file groups and controls share one set of names, because a rule names its target
      // without saying which of them it means.
      if (fileOf(g.Name) || frameOf(g.Name) || has(g.Name)) return QStringLiteral("\"%1\" twice").arg(g.Name);
      for (int i = 4; i < f.size(); ++i) {
        // Only the first '=' splits the field, so a value may hold more of them: "caption=a=b"
        // gives the key "caption" and the value "a=b". A field without '=' gives an empty value.
        const QString key = f.at(i).section(QLatin1Char('='), 0, 0);
        const QString value = f.at(i).section(QLatin1Char('='), 1);
        if (key == QLatin1String("save"))
          g.SaveButton = value;
        else if (key == QLatin1String("load"))
          g.LoadButton = value;
        else if (key == QLatin1String("filter"))
          g.FilterKey = value;
        else if (key == QLatin1String("ext"))
          g.ExtKey = value;
        else if (key == QLatin1String("caption"))
          g.CaptionKey = value;
        else if (key == QLatin1String("header")) {
          // The name is checked now but stored as text; without header= the group keeps the
          // struct's default, "captions".
          if (!HeaderPolicyNamed(value)) return QStringLiteral("unknown header policy \"%1\"").arg(value);
          g.Header = value;
        } else
          return QStringLiteral("unknown field \"%1\"").arg(key);
      }
      // Both buttons are required, and an empty "save=" counts as missing. Whether controls of
      // these names exist is not checked here.
      if (g.SaveButton.isEmpty() || g.LoadButton.isEmpty()) return QStringLiteral("files needs save= and load=");
      files << g;
    } else if (f.at(0) == QLatin1String("frame")) {
      if (f.size() < 3) return QStringLiteral("frame needs NAME PAGE");
      // The frame starts with no caption key, enabled and visible; only the optional fields below
      // change that.
      TFormFrame frame{f.at(1), f.at(2), {}, true, true};
      if (!pages.contains(frame.Page)) return QStringLiteral("unknown page \"%1\"").arg(frame.Page);
      if (frameOf(frame.Name) || fileOf(frame.Name) || has(frame.Name)) return QStringLiteral("\"%1\" twice").arg(frame.Name);
      for (int i = 3; i < f.size(); ++i) {
        if (f.at(i) == QLatin1String("disabled"))
          frame.Enabled = false;
        else if (f.at(i).startsWith(QLatin1String("caption=")))
          frame.CaptionKey = f.at(i).section(QLatin1Char('='), 1);
        else
          return QStringLiteral("unknown field \"%1\"").arg(f.at(i));
      }
      frames << frame;
    } else if (f.at(0) == QLatin1String("control")) {
      if (f.size() < 4) return QStringLiteral("control needs NAME KIND PAGE");
      TFormControl c;
      c.Name = f.at(1);
      const std::optional<TFormKind> kind = FormKindOf(f.at(2));
      if (!kind) return QStringLiteral("unknown kind \"%1\"").arg(f.at(2));
      c.Kind = *kind;
      c.Page = f.at(3);
      // By default every kind but a button has a row in the parameter files; file=no below can
      // only take the row away.
      c.FileRow = c.Kind != TFormKind::Button;
      if (!pages.contains(c.Page)) return QStringLiteral("unknown page \"%1\"").arg(c.Page);
      if (has(c.Name) || frameOf(c.Name) || fileOf(c.Name)) return QStringLiteral("control \"%1\" twice").arg(c.Name);
      for (int i = 4; i < f.size(); ++i) {
        const QString key = f.at(i).section(QLatin1Char('='), 0, 0);
        const QString value = f.at(i).section(QLatin1Char('='), 1);
        // Text fields leave ok true, while toInt sets it for the numeric ones, so the one check
        // after the chain covers items, length and chars. "items=" with nothing behind it is
        // refused as well, as an empty string is no number.
        bool ok = true;
        if (key == QLatin1String("items"))
          c.Items = value.toInt(&ok);
        else if (key == QLatin1String("caption"))
          c.CaptionKey = value;
        else if (key == QLatin1String("unit"))
          c.Unit = value;
        else if (key == QLatin1String("length"))
          c.Length = value.toInt(&ok);
        else if (key == QLatin1String("chars"))
          c.Chars = value.toInt(&ok);
        else if (key == QLatin1String("takes"))
          c.Takes = value;
        else if (key == QLatin1String("label"))
          c.LabelName = value;
        else if (key == QLatin1String("frame")) {
          // The frame must already be declared and stand on the control's own page, as hiding a
          // frame later hides the controls that name it.
          const TFormFrame* frame = frameOf(value);
          if (!frame) return QStringLiteral("unknown frame \"%1\"").arg(value);
          if (frame->Page != c.Page) return QStringLiteral("frame \"%1\" is on another page").arg(value);
          c.Frame = value;
        } else if (key == QLatin1String("file")) {
          if (value != QLatin1String("no")) return QStringLiteral("file= takes only \"no\"");
          c.FileRow = false;
        } else
          return QStringLiteral("unknown field \"%1\"").arg(key);
        if (!ok) return QStringLiteral("\"%1\" needs a number").arg(key);
      }
      controls << c;
    } else if (f.at(0) == QLatin1String("rule")) {
      if (f.size() < 4) return QStringLiteral("rule needs CONDITION ACTION CONTROL");
      TFormRule r{f.at(1), f.at(2), f.at(3), f.size() > 4 ? f.at(4) : QString()};
      // Conditions are checked for form at load, long before ApplyRules evaluates them for a
      // variant.
      if (!IsCondition(r.Condition)) return QStringLiteral("malformed condition \"%1\"").arg(r.Condition);
      static const QStringList actions{QStringLiteral("hide"),      QStringLiteral("show"),
                                       QStringLiteral("enable"),    QStringLiteral("disable"),
                                       QStringLiteral("relabel"),   QStringLiteral("hide-item"),
                                       QStringLiteral("disable-item")};
      if (!actions.contains(r.Action)) return QStringLiteral("unknown action \"%1\"").arg(r.Action);
      const bool itemRule = r.Action.endsWith(QLatin1String("-item"));
      // The two sides must agree: relabel and the item rules need a fifth field, the others must
      // not have one. "hide X" has four fields with the word "rule", so false equals false and it
      // passes; "hide X 3" has five and is refused.
      if ((r.Action == QLatin1String("relabel") || itemRule) != (f.size() == 5))
        return QStringLiteral("relabel needs a key, an item rule an item number, the others none");
      if (itemRule) {
        bool ok = false;
        // toInt runs first and sets ok, which is read after it, so the order of the two tests
        // matters. Text such as "x" gives 0 and is caught by ok; "-1" is caught by the sign.
        if (r.Key.toInt(&ok) < 0 || !ok) return QStringLiteral("an item rule needs an item number");
      }
      rules << r;
    } else {
      return QStringLiteral("unknown entry \"%1\"").arg(f.at(0));
    }
    return {};
  });
  if (!read) return false;
  // Names that point forward are checked once everything is read.
  auto fail = [&](const QString& why) {
    // These faults belong to no single line, so the message carries line number 0.
    if (error) *error = QStringLiteral("%1:0: %2").arg(name, why);
    return false;
  };
  for (const TFormRule& r : rules) {
    // Which actions are allowed depends on the target: a page or a file group takes hide and show,
    // a frame also relabel, a control any of them. ApplyRules counts on this when it treats every
    // other action on a frame or file group as hide or show.
    const bool shows = r.Action == QLatin1String("hide") || r.Action == QLatin1String("show");
    const bool page = pages.contains(r.Control) && shows;
    const bool group = (frameOf(r.Control) && (shows || r.Action == QLatin1String("relabel"))) ||
                       (fileOf(r.Control) && shows);
    if (!has(r.Control) && !page && !group) return fail(QStringLiteral("rule names unknown control \"%1\"").arg(r.Control));
  }
  // takes= must name a control; a frame or file group of that name does not count.
  for (const TFormControl& c : controls)
    if (!c.Takes.isEmpty() && !has(c.Takes)) return fail(QStringLiteral("\"%1\" takes unknown \"%2\"").arg(c.Name, c.Takes));
  m_controls = controls;
  m_pages = pages;
  m_pageKeys = keys;
  m_rules = rules;
  m_frames = frames;
  m_files = files;
  m_pageAltKeys = altKeys;
  return true;
}

// Returns a pointer into m_frames, or null for an unknown name. Loading another layout replaces
// the list, so the pointer must not be kept across LoadLayout.
const TFormFrame* TEepromForm::Frame(const QString& name) const {
  for (const TFormFrame& f : m_frames)
    if (f.Name == name) return &f;
  return nullptr;
}

const TFormFileGroup* TEepromForm::FileGroup(const QString& name) const {
  for (const TFormFileGroup& g : m_files)
    if (g.Name == name) return &g;
  return nullptr;
}

// An unknown page gives an empty list, the same answer as a page without alt= fields.
QStringList TEepromForm::PageAltCaptionKeys(const QString& page) const {
  const int i = int(m_pages.indexOf(page));
  return i >= 0 ? m_pageAltKeys.value(i) : QStringList();
}

QString TEepromForm::PageCaptionKey(const QString& page) const {
  const int i = int(m_pages.indexOf(page));
  return i >= 0 ? m_pageKeys.at(i) : QString();
}

// Gives write access to the model itself. Changing a field through this pointer skips the range
// check and the SelectionChanged call that SetIndex and SetChecked make.
TFormControl* TEepromForm::Control(const QString& name) {
  for (TFormControl& c : m_controls)
    if (c.Name == name) return &c;
  return nullptr;
}

const TFormControl* TEepromForm::Control(const QString& name) const {
  for (const TFormControl& c : m_controls)
    if (c.Name == name) return &c;
  return nullptr;
}

void TEepromForm::SetIndex(const QString& name, int index, TChangeSource source) {
  TFormControl* c = Control(name);
  if (!c) return;
  // With three items, 0 to 2 are kept, while 3 or -5 becomes -1, no selection.
  const int next = index >= 0 && index < c->Items ? index : -1;
  const bool changed = next != c->Index;
  c->Index = next;
  // The read value goes even when the index stays the same, so a caller that wants to record one
  // has to set ReadValue after this call.
  c->ReadValue.clear();
  // The hook runs last, with the new state in place, and c is not used after it. Setting the same
  // index again does not run it, which keeps a hook that sets its own control from going round
  // without end.
  if (changed && SelectionChanged) SelectionChanged(name, source);
}

void TEepromForm::SetText(const QString& name, const QString& text) {
  if (TFormControl* c = Control(name)) c->Text = text;
}

// Follows SetIndex: the hook runs only when the state flips. The control's kind is not checked.
void TEepromForm::SetChecked(const QString& name, bool on, TChangeSource source) {
  TFormControl* c = Control(name);
  if (!c) return;
  const bool changed = c->Checked != on;
  c->Checked = on;
  if (changed && SelectionChanged) SelectionChanged(name, source);
}

void TEepromForm::SetItems(const QString& name, int count) {
  TFormControl* c = Control(name);
  if (!c) return;
  c->Items = qMax(0, count);
  // With Index 4 and a new count of 3 the selection becomes -1; Index 2 would stay. ReadValue is
  // left alone.
  if (c->Index >= c->Items) c->Index = -1;
}

// Writes the fields directly, so SelectionChanged does not run. The item count and a caption set
// by SetCaptionText stay.
void TEepromForm::Clear(const QString& name) {
  TFormControl* c = Control(name);
  if (!c) return;
  c->Index = -1;
  c->ReadValue.clear();
  c->Text.clear();
  c->Checked = false;
}

void TEepromForm::SetCaptionText(const QString& name, const QString& caption) {
  if (TFormControl* c = Control(name)) c->CaptionText = caption;
}

// The order of the steps decides the result: reset, takes=, the rules in layout order, and last
// the hidden frames, which win over a show rule on a control inside them.
void TEepromForm::ApplyRules(const TVariant& variant) {
  for (TFormControl& c : m_controls) {
    c.Visible = true;
    c.Enabled = true;
    c.HiddenItems.clear();
    c.DisabledItems.clear();
  }
  // This comes before the rules, so a show rule can still bring the replaced control back.
  for (const TFormControl& c : m_controls)
    if (!c.Takes.isEmpty())
      if (TFormControl* other = Control(c.Takes)) other->Visible = false;
  m_hiddenPages.clear();
  for (TFormFrame& f : m_frames) f.Visible = true;
  for (TFormFileGroup& g : m_files) g.Visible = true;
  for (const TFormRule& r : m_rules) {
    // Any result other than true skips the rule.
    if (ConditionHolds(r.Condition, variant) != true) continue;
    // The target is looked for among pages, then frames, file groups and controls; the first match
    // takes the rule.
    if (m_pages.contains(r.Control)) {
      // A page is listed at most once, and a later show removes it again: hide followed by show
      // leaves the page visible.
      if (r.Action == QLatin1String("hide") && !m_hiddenPages.contains(r.Control)) m_hiddenPages << r.Control;
      if (r.Action == QLatin1String("show")) m_hiddenPages.removeAll(r.Control);
      continue;
    }
    auto frame = std::find_if(m_frames.begin(), m_frames.end(), [&](const TFormFrame& f) { return f.Name == r.Control; });
    if (frame != m_frames.end()) {
      if (r.Action == QLatin1String("relabel"))
        frame->CaptionKey = r.Key;
      else
        frame->Visible = r.Action == QLatin1String("show");
      continue;
    }
    auto files = std::find_if(m_files.begin(), m_files.end(), [&](const TFormFileGroup& g) { return g.Name == r.Control; });
    if (files != m_files.end()) {
      files->Visible = r.Action == QLatin1String("show");
      continue;
    }
    TFormControl* c = Control(r.Control);
    if (!c) continue;
    if (r.Action == QLatin1String("hide"))
      c->Visible = false;
    else if (r.Action == QLatin1String("show"))
      c->Visible = true;
    else if (r.Action == QLatin1String("enable"))
      c->Enabled = true;
    else if (r.Action == QLatin1String("disable"))
      c->Enabled = false;
    else if (r.Action == QLatin1String("relabel"))
      c->CaptionKey = r.Key;
    else if (r.Action == QLatin1String("hide-item"))
      c->HiddenItems.insert(r.Key.toInt());
    else if (r.Action == QLatin1String("disable-item"))
      c->DisabledItems.insert(r.Key.toInt());
  }
  // A control in a hidden frame is hidden with it.
  for (TFormControl& c : m_controls)
    if (const TFormFrame* f = Frame(c.Frame); f && !f->Visible) c.Visible = false;
}
