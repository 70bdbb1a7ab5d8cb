/*
 * Turns a window's layout data into Qt widgets, places them and later changes their language.
 * Parse checks the lines and keeps the good ones, BuildControlSet makes the widgets, and
 * ArrangeControls puts them into pages, groups and rows. These steps must run in that order, since
 * arranging looks up the widgets by name and derives missing titles from their captions.
 * RetranslateControls works on the same layout and set afterwards and replaces a text only where
 * it is still the one the layout gave. Line order matters throughout: containers stand before
 * their contents, and the order decides the placing.
 */
#include "devices/infonumber/core/pagelayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>

#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/formpage.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/sevensegment.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/infolang.h"

// Parse refuses other kinds. BuildControlSet turns a kind without a branch of its own into a lamp,
// so a name added here needs a branch there as well.
const QStringList& LayoutKinds() {
  static const QStringList kinds{
      QStringLiteral("pagecontrol"), QStringLiteral("page"),     QStringLiteral("groupbox"),
      QStringLiteral("combo"),       QStringLiteral("editgroup"), QStringLiteral("checkgroup"),
      QStringLiteral("edit"),        QStringLiteral("label"),    QStringLiteral("checkbox"),
      QStringLiteral("button"),      QStringLiteral("led"),      QStringLiteral("moreitems"),
      QStringLiteral("ledgroup"),    QStringLiteral("leddigit"), QStringLiteral("segments"),
      QStringLiteral("radiogroup"),  QStringLiteral("memo"),
  };
  return kinds;
}

// Reports a bad line and goes on with the next, so one run shows the faults of the whole text. The
// result is false after a single fault, though the good lines are still in the layout. Lines are
// appended; Load clears the list first.
bool TPageLayout::Parse(const QString& name, const QString& content, TPageLayout* layout, QStringList* errors) {
  bool good = true;
  QHash<QString, QString> kindOf;  // control -> kind, of the lines taken so far
  for (const TDataLine& line : DataLines(content)) {
    const TRowReport fail(name, line, errors, &good);
    // The ninth column, a label's fields, may be left out.
    if (line.Fields.size() != 9 && !fail.HasFields(8)) continue;
    const QStringList& f = line.Fields;
    // A lone "-" marks an unused column. The columns for control, kind and generation are not
    // translated this way, as they must hold a value.
    const auto opt = [](const QString& s) { return s == QLatin1String("-") ? QString() : s; };
    TLayoutLine l{opt(f[0]), opt(f[1]), opt(f[2]), f[3], f[4], opt(f[5]), opt(f[6]), 0, fail.Where(), {}};
    bool ok = false;
    l.FirstGen = f[7].toInt(&ok);
    if (!ok || l.FirstGen < 0 || l.FirstGen > 99) {
      fail(QStringLiteral("generation \"%1\" is not 0..99").arg(f[7]));
      continue;
    }
    if (f.size() > 8 && f[8] != QLatin1String("-")) {
      if (l.Kind != QLatin1String("label") && l.Kind != QLatin1String("checkbox")) {
        fail(QStringLiteral("only a label names the fields it captions (a check box the LED it lights)"));
        continue;
      }
      l.Fields = f[8].split(QLatin1Char(','));
    }
    if (l.Control.isEmpty() || l.Control == QLatin1String("-")) {
      fail(QStringLiteral("no control name"));
      continue;
    }
    if (!LayoutKinds().contains(l.Kind)) {
      fail(QStringLiteral("unknown kind \"%1\"").arg(l.Kind));
      continue;
    }
    if (l.Kind == QLatin1String("moreitems")) {
      // Further items extend an existing combo box, so the combo has to come first;
      // BuildControlSet also meets the lines in this order.
      if (kindOf.value(l.Control) != QLatin1String("combo") || l.ItemsKey.isEmpty()) {
        fail(QStringLiteral("\"moreitems\" needs a combo named before it and an items key"));
        continue;
      }
    } else if (kindOf.contains(l.Control)) {
      fail(QStringLiteral("control %1 given twice").arg(l.Control));
      continue;
    }
    // The places a control sits in are controls of their own, given before it.
    const bool isPage = l.Kind == QLatin1String("page");
    // A page may name itself in its own page or sub-page column, which the loop below lets
    // through. Other places must already be known with the right kind, so a group box can't stand
    // where a page is expected.
    const struct {
      QString name;
      const char* kind;
    } places[] = {{l.Page, "page"}, {l.SubPage, "page"}, {l.Group, "groupbox"}};
    bool placed = true;
    for (const auto& p : places) {
      if (p.name.isEmpty() || (isPage && p.name == l.Control)) continue;
      if (kindOf.value(p.name) != QLatin1String(p.kind)) {
        fail(QStringLiteral("%1 is no %2 given before").arg(p.name, QLatin1String(p.kind)));
        placed = false;
        break;
      }
    }
    if (!placed) continue;
    // A "moreitems" line bears its combo's name; entering it would overwrite the kind "combo" and
    // make the next "moreitems" line for it fail.
    if (l.Kind != QLatin1String("moreitems")) kindOf.insert(l.Control, l.Kind);
    layout->Lines.append(l);
  }
  // A label's fields may stand before or after it; every one is a control with a place of its own.
  static const QStringList notFields{QStringLiteral("pagecontrol"), QStringLiteral("page"), QStringLiteral("groupbox"),
                                     QStringLiteral("label")};
  // This needs a second pass because a label may name controls that follow it. A line with a wrong
  // field is removed whole, and erase gives the iterator of the next line, so the loop advances
  // only when a line stays.
  for (auto it = layout->Lines.begin(); it != layout->Lines.end();) {
    QString wrong;
    // A check box names one LED.
    const bool box = it->Kind == QLatin1String("checkbox");
    // A field must be known and must not be a container or a label. With two lamps named by a
    // check box, the count test refuses the line even though both are LEDs.
    for (const QString& field : std::as_const(it->Fields))
      if (!kindOf.contains(field) || notFields.contains(kindOf.value(field)) ||
          (box && (kindOf.value(field) != QLatin1String("led") || it->Fields.size() != 1)))
        wrong = field;
    if (wrong.isEmpty()) {
      ++it;
      continue;
    }
    good = false;
    // With several wrong fields the last one found is the one reported.
    if (errors) errors->append(QStringLiteral("%1: %2 is no field of the layout").arg(it->Where, wrong));
    it = layout->Lines.erase(it);
  }
  return good;
}

// After a return of false the layout may still hold lines: empty if the file could not be read,
// partly filled if some lines were bad.
bool TPageLayout::Load(TInfoModel model, QStringList* errors) {
  Model = model;
  Lines.clear();
  const QString name = QStringLiteral("layout_%1.txt").arg(InfoModelKey(model));
  QString content, error;
  if (!ReadInfoData(name, &content, &error)) {
    if (errors) errors->append(error);
    return false;
  }
  return Parse(name, content, this, errors);
}

// The pointer leads into Lines and is valid only until that list changes. The "moreitems" lines
// are passed over because they share the name of their combo.
const TLayoutLine* TPageLayout::Find(const QString& control) const {
  for (const TLayoutLine& l : Lines)
    if (l.Control == control && l.Kind != QLatin1String("moreitems")) return &l;
  return nullptr;
}

// Null for a name without a control.
QWidget* TControlSet::Control(const QString& name) const { return m_controls.value(name).data(); }

// A negative part asks for the control itself, part 0 or higher for a member of a group: an edit,
// box, lamp or radio button. A part of a control that is no such group gives null.
QWidget* TControlSet::Find(const QString& name, int part) const {
  QWidget* control = Control(name);
  if (!control || part < 0) return part < 0 ? control : nullptr;
  if (auto* group = qobject_cast<TEditGroup*>(control)) return group->GetEdit(part);
  if (auto* group = qobject_cast<TCheckGroup*>(control)) return group->GetBox(part);
  if (auto* group = qobject_cast<LedGroup*>(control)) return group->LedAt(part);
  if (auto* group = qobject_cast<RadioGroup*>(control)) return group->Button(part);
  return nullptr;
}

TControlLookup TControlSet::Lookup() const {
  // The function holds a pointer to this set, so it must not be used after the set is destroyed or
  // moved elsewhere.
  return [this](const QString& name, int part) { return Find(name, part); };
}

namespace {

// The items of a line in language: its code table's or its language-table key's (a quoted list or one a line).
QStringList LineItems(TInfoModel model, const TLayoutLine& l, bool quoted, int language) {
  // The character after the prefix picks the table: "codes:A" takes table A. An unknown table
  // gives an empty list.
  if (l.ItemsKey.startsWith(QLatin1String("codes:"))) {
    const TCodeTable* table = InfoCodeTexts(model).Table(l.ItemsKey.mid(6).at(0));
    return table ? table->ComboItems(language) : QStringList();
  }
  return l.ItemsKey.isEmpty() ? QStringList() : InfoItems(InfoLangTable(model), l.ItemsKey, language, quoted);
}

// A caption key's text in language; "KEY#N" is item N of the item list KEY.
QString LayoutCaption(const TLangTable& texts, const QString& key, int language) {
  // "KEY#2" takes the item at index 2, the third one, and an index past the end gives an empty
  // caption. If no number follows the "#", the whole key is looked up as plain text.
  const qsizetype hash = key.lastIndexOf(QLatin1Char('#'));
  bool index = false;
  const int item = hash > 0 ? key.mid(hash + 1).toInt(&index) : -1;
  if (index) return InfoItems(texts, key.left(hash), language, false).value(item);
  return InfoText(texts, key, language);
}

}  // namespace

// Repeats the item rules of BuildControlSet for combo boxes. With three items of its own and two
// more from generation 5 on, a combo has three items at generation 4 and five at generation 5.
// RetranslateControls relies on this match to compare old and new items.
QStringList LayoutItems(const TPageLayout& layout, const QString& control, int gen, int language) {
  QStringList out;
  for (const TLayoutLine& l : layout.Lines) {
    if (l.Control != control) continue;
    const bool more = l.Kind == QLatin1String("moreitems");
    if (more && gen < l.FirstGen) continue;
    if (more || l.Kind == QLatin1String("combo") || l.Kind == QLatin1String("radiogroup"))
      out << LineItems(layout.Model, l, true, language);
  }
  return out;
}

// Makes the widgets as direct children of parent; ArrangeControls moves them into their containers
// later. They are entered under their names, so a "moreitems" line finds its combo in the set.
TControlSet BuildControlSet(const TPageLayout& layout, QWidget* parent, int gen, int language) {
  const TLangTable& texts = InfoLangTable(layout.Model);
  const auto items = [&](const TLayoutLine& l, bool quoted) { return LineItems(layout.Model, l, quoted, language); };
  TControlSet set;
  for (const TLayoutLine& l : layout.Lines) {
    const QString caption = l.CaptionKey.isEmpty() ? QString() : LayoutCaption(texts, l.CaptionKey, language);
    QWidget* w = nullptr;
    if (l.Kind == QLatin1String("moreitems")) {
      // The generation limits only these additional items; FirstGen of other lines is not used
      // here, and their controls are made for any generation.
      if (auto* combo = qobject_cast<QComboBox*>(set.Control(l.Control)); combo && gen >= l.FirstGen)
        combo->addItems(items(l, true));
      continue;
    } else if (l.Kind == QLatin1String("pagecontrol")) {
      w = new QTabWidget(parent);
    } else if (l.Kind == QLatin1String("page") || l.Kind == QLatin1String("button")) {
      if (l.Kind == QLatin1String("page"))
        w = new QWidget(parent);
      else
        w = new QPushButton(caption, parent);
      // Keeps the caption where ArrangeControls reads it as the tab's title. An empty one makes it
      // derive a title from the page's contents.
      w->setWindowTitle(caption);
    } else if (l.Kind == QLatin1String("groupbox")) {
      w = new QGroupBox(caption, parent);
    } else if (l.Kind == QLatin1String("combo")) {
      auto* combo = new QComboBox(parent);
      combo->addItems(items(l, true));
      w = combo;
    } else if (l.Kind == QLatin1String("editgroup")) {
      auto* group = new TEditGroup(parent);
      group->SetItems(items(l, false));
      w = group;
    } else if (l.Kind == QLatin1String("checkgroup")) {
      auto* group = new TCheckGroup(parent);
      group->SetItems(items(l, false));
      w = group;
    } else if (l.Kind == QLatin1String("edit")) {
      w = new QLineEdit(parent);
    } else if (l.Kind == QLatin1String("memo")) {
      auto* memo = new QPlainTextEdit(parent);
      memo->setReadOnly(true);
      w = memo;
    } else if (l.Kind == QLatin1String("label")) {
      w = new QLabel(caption, parent);
    } else if (l.Kind == QLatin1String("checkbox")) {
      w = new QCheckBox(caption, parent);
    } else if (l.Kind == QLatin1String("radiogroup")) {
      w = new RadioGroup(caption, items(l, true), parent);
    } else if (l.Kind == QLatin1String("ledgroup")) {
      // A group with items gets one LED per item, captioned with it.
      const QStringList captions = items(l, false);
      // Without items the group falls back to eight lamps; with five captions it gets five.
      auto* group = new LedGroup(captions.isEmpty() ? 8 : int(captions.size()), parent);
      group->SetCaptions(captions);
      w = group;
    } else if (l.Kind == QLatin1String("leddigit")) {
      w = new LedDigit(parent);
    } else if (l.Kind == QLatin1String("segments")) {
      w = new TSevenSegmentDisplay(4, parent);
    } else {
      // Its text is the caption label beside it: an object name means nothing to the user.
      w = new Led(parent);
    }
    w->setObjectName(l.Control);
    set.m_controls.insert(l.Control, w);
  }
  return set;
}

// ---- arrangement ----------------------------------------------------------------------------------

namespace {

bool Is(const TLayoutLine& l, const char* kind) { return l.Kind == QLatin1String(kind); }

// The container a line's control sits in: its group box, else its sub-page, else its page.
QString ContainerOf(const TLayoutLine& l) {
  // The innermost place wins. A control never contains itself, which matters for pages that name
  // themselves in their own columns. An empty result means the control sits directly in the
  // window.
  if (!l.Group.isEmpty() && l.Group != l.Control) return l.Group;
  if (!l.SubPage.isEmpty() && l.SubPage != l.Control) return l.SubPage;
  if (!l.Page.isEmpty() && l.Page != l.Control) return l.Page;
  return QString();
}

// The text a control shows as its caption, or empty.
QString ShownCaption(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(w)) return box->title();
  return QString();
}

// The parts of one page, sub-page or group box, made as the first control needs them.
class TContainer {
 public:
  // The layouts are made on first use, in whatever order the lines ask for them, and still end up
  // in a fixed order: form rows on top, then groups, then whatever stretches, with the buttons
  // last.
  explicit TContainer(QWidget* box) : m_box(box) {}

  QFormLayout* Form() {
    if (!m_form) {
      m_form = new QFormLayout;
      m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
      m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);
      // Inserted at index 0, so the form lands above groups or buttons that were made before it.
      Top()->insertLayout(0, m_form);
    }
    return m_form;
  }
  QGridLayout* Leds() {
    if (!m_leds) {
      m_leds = new QGridLayout;
      m_leds->setHorizontalSpacing(12);
      // The grid is a single row of the form, at the place of the first lamp; later lamps join it
      // there.
      Form()->addRow(m_leds);
    }
    return m_leds;
  }
  TColumnFlow* Groups() {
    if (!m_groups) {
      m_groups = new TColumnFlow;
      // Below the form if there is one. A form made later goes in at index 0 and pushes the groups
      // down.
      Top()->insertLayout(m_form ? 1 : 0, m_groups);
    }
    return m_groups;
  }
  TRowFlow* Buttons() {
    if (!m_buttons) {
      m_buttons = new TRowFlow;
      Top()->addLayout(m_buttons);
    }
    return m_buttons;
  }
  QVBoxLayout* Top() {
    if (!m_top) {
      // A page scrolls; a group box grows with its rows.
      QWidget* content = qobject_cast<QGroupBox*>(m_box) ? m_box : ScrollingContent(m_box);
      m_top = new QVBoxLayout(content);
    }
    return m_top;
  }
  // A lamp of its own stands right of the label that gives its text (the process page fills it in from the
  // signal the lamp shows).
  void AddLed(QWidget* led) {
    auto* text = new QLabel(m_box);
    text->setBuddy(led);
    // A lamp takes two columns, one for its text and one for itself. The sixth lamp has m_ledCount
    // 5 and lands in row 1 with its text in column 2 and the lamp in column 3.
    const int row = m_ledCount / LedColumns, column = 2 * (m_ledCount % LedColumns);
    Leds()->addWidget(text, row, column);
    Leds()->addWidget(led, row, column + 1);
    ++m_ledCount;
  }
  // Whatever fills the rest of the page (a page control) stretches; otherwise the rows stay at the top.
  void Finish() {
    // Without the stretch the rows would spread over the height of the page. A container that
    // received nothing has no layout and is left as it is.
    if (m_top && !m_stretched && !qobject_cast<QGroupBox*>(m_box)) m_top->addStretch(1);
  }
  void AddStretched(QWidget* w) {
    // Top() runs before the arguments are evaluated, so m_top exists when its count is read. With
    // three entries and the button row among them the widget goes in at index 2, just above the
    // buttons.
    Top()->insertWidget(int(m_top->count()) - (m_buttons ? 1 : 0), w, 1);
    m_stretched = true;
  }

 private:
  static constexpr int LedColumns = 4;
  QWidget* m_box;
  QVBoxLayout* m_top = nullptr;
  QFormLayout* m_form = nullptr;
  QGridLayout* m_leds = nullptr;
  TColumnFlow* m_groups = nullptr;
  TRowFlow* m_buttons = nullptr;
  int m_ledCount = 0;
  bool m_stretched = false;
};

}  // namespace

// Finds a title for a page or group box that has none in the data. An only group box takes its
// page's caption; otherwise the first usable text among the contents, in layout order, serves. It
// reads what the widgets show now, so the result depends on when it is called.
QString DerivedTitle(const TPageLayout& layout, const TControlSet& set, const QString& control, int language) {
  const TLayoutLine* own = layout.Find(control);
  if (!own) return QString();
  if (Is(*own, "groupbox")) {
    // The only group box of its page stands for the page.
    const QString page = own->SubPage.isEmpty() ? own->Page : own->SubPage;
    int boxes = 0;
    for (const TLayoutLine& l : layout.Lines)
      if (Is(l, "groupbox") && ContainerOf(l) == page) ++boxes;
    if (boxes == 1)
      if (const TLayoutLine* p = layout.Find(page); p && !p->CaptionKey.isEmpty())
        return InfoText(InfoLangTable(layout.Model), p->CaptionKey, language);
  }
  for (const TLayoutLine& l : layout.Lines) {
    // A button names an action, not what the group holds.
    if (l.Control == control || Is(l, "moreitems") || Is(l, "button")) continue;
    // The contents count at every depth: for a page this also covers controls inside its group
    // boxes and sub-pages.
    if (l.Group != control && l.SubPage != control && l.Page != control) continue;
    QString text = ShownCaption(set.Control(l.Control)).trimmed();
    // A control that shows no caption of its own can still have a caption key in the data.
    if (text.isEmpty() && !l.CaptionKey.isEmpty()) text = InfoText(InfoLangTable(layout.Model), l.CaptionKey, language);
    text = text.trimmed();
    // A field label such as "Pressure:" serves as the title "Pressure".
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    if (!text.isEmpty()) return text.trimmed();
  }
  return QString();
}

// Takes the lines in order and puts each control into the layout of its container. Fields placed
// together with their label are remembered, so their own lines are skipped later. A control that
// names no place is left out, apart from the first page control and the buttons below it.
void ArrangeControls(const TPageLayout& layout, const TControlSet& set, QWidget* top, int language) {
  // Pointers to the values stay valid when a std::map grows, and containerOf hands out such
  // pointers. A container that moves its values would break this.
  std::map<QString, TContainer> containers;
  const auto containerOf = [&](const QString& name) -> TContainer* {
    QWidget* box = set.Control(name);
    if (!box) return nullptr;
    return &containers.try_emplace(name, box).first->second;
  };
  // The label that captions a control, by the control's name.
  QHash<QString, const TLayoutLine*> captionOf;
  for (const TLayoutLine& l : layout.Lines)
    if (l.Kind == QLatin1String("label"))
      for (const QString& field : l.Fields) captionOf.insert(field, &l);
  QSet<QString> placed;
  bool first = true;
  QVBoxLayout* column = nullptr;
  QHBoxLayout* windowButtons = nullptr;
  for (const TLayoutLine& l : layout.Lines) {
    if (Is(l, "moreitems") || placed.contains(l.Control)) continue;
    QWidget* w = set.Control(l.Control);
    if (!w) continue;
    // The first page control fills the window; later ones are placed inside the page they name.
    if (Is(l, "pagecontrol") && first) {
      first = false;
      column = new QVBoxLayout(top);
      column->setContentsMargins(0, 0, 0, 0);
      column->addWidget(w);
      continue;
    }
    if (ContainerOf(l).isEmpty() && column && Is(l, "button")) {
      // A button of the window itself, on no page: in a row below the pages,
      // never over their tabs.
      if (!windowButtons) {
        windowButtons = new QHBoxLayout;
        windowButtons->addStretch(1);
        column->addLayout(windowButtons);
      }
      windowButtons->addWidget(w);
      placed.insert(l.Control);
      continue;
    }
    if (Is(l, "page")) {
      // A page is a tab of the page control of its page (a sub-page) or of the window's.
      QTabWidget* owner = nullptr;
      // A page without a sub-page name belongs to the page control that sits on no page. One with
      // a sub-page name belongs to the control on the same page that itself sits on no sub-page.
      for (const TLayoutLine& p : layout.Lines)
        if (Is(p, "pagecontrol") &&
            (l.SubPage.isEmpty() ? p.Page.isEmpty() : p.Page == l.Page && p.SubPage.isEmpty()))
          owner = qobject_cast<QTabWidget*>(set.Control(p.Control));
      QString title = w->windowTitle();
      if (title.isEmpty()) title = DerivedTitle(layout, set, l.Control, language);
      // Stored in the window title too, because RetranslateControls compares that text as well as
      // the tab's.
      w->setWindowTitle(title);
      if (owner) owner->addTab(w, title);
      containerOf(l.Control);
      continue;
    }
    TContainer* c = containerOf(ContainerOf(l));
    if (!c) continue;
    if (Is(l, "pagecontrol")) {
      c->AddStretched(w);
    } else if (Is(l, "groupbox")) {
      // The cast relies on BuildControlSet, which makes a QGroupBox for this kind.
      auto* box = static_cast<QGroupBox*>(w);
      // The derived title must be set now: DerivedTitle for an outer container may read this box's
      // title as its first text.
      if (box->title().isEmpty()) box->setTitle(DerivedTitle(layout, set, l.Control, language));
      c->Groups()->addWidget(w);
      containerOf(l.Control);
    } else if (Is(l, "button")) {
      c->Buttons()->addWidget(w);
    } else if (Is(l, "led")) {
      c->AddLed(w);
    } else if (Is(l, "checkbox")) {
      c->Form()->addRow(w);
    } else {
      // A caption label and its fields share a row, wherever the first of them stands.
      const TLayoutLine* label = Is(l, "label") && !l.Fields.isEmpty() ? &l : captionOf.value(l.Control);
      if (label && set.Control(label->Control)) {
        auto* fields = new QHBoxLayout;
        // The row holds the fields in the order the label names them, not in the order of their
        // own lines. It is made when the label or the first of its fields comes up.
        for (const QString& name : label->Fields)
          if (QWidget* field = set.Control(name)) {
            fields->addWidget(field);
            // Without this mark the field's own line would build the row a second time.
            placed.insert(name);
          }
        fields->addStretch(1);
        auto* caption = qobject_cast<QLabel*>(set.Control(label->Control));
        // The caption's buddy is its last field: the fields before it may be carriers the window keeps hidden.
        if (caption && !label->Fields.isEmpty()) caption->setBuddy(set.Control(label->Fields.last()));
        // A lamp also tells its text where the pointer rests on it.
        if (auto* lamp = caption ? qobject_cast<Led*>(caption->buddy()) : nullptr) lamp->setToolTip(caption->text());
        c->Form()->addRow(set.Control(label->Control), fields);
        placed.insert(label->Control);
      } else {
        // The fixed vertical policy keeps the group at the height of its rows instead of letting
        // it take up spare space.
        if (qobject_cast<TEditGroup*>(w) || qobject_cast<TCheckGroup*>(w))
          w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)) {
          // A field without caption keeps its own width.
          auto* row = new QHBoxLayout;
          row->addWidget(w);
          row->addStretch(1);
          c->Form()->addRow(row);
        } else {
          c->Form()->addRow(w);
        }
      }
    }
    placed.insert(l.Control);
  }
  // The closing stretch has to come last, after the final row of the container has been added.
  for (auto& [name, c] : containers) c.Finish();
}

// ---- language switch ------------------------------------------------------------------------------

namespace {

// The tab widget that shows page, and its index there; null when none.
QTabWidget* TabOf(QWidget* page, int* index) {
  // A page is not a direct child of its tab widget: Qt puts a stack between them, hence the walk
  // upwards. An outer tab widget that does not hold the page itself gives index -1 and the search
  // goes on.
  for (QWidget* p = page->parentWidget(); p; p = p->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
      *index = tabs->indexOf(page);
      if (*index >= 0) return tabs;
    }
  return nullptr;
}

// Calls set(now) when shown still is what the layout gave (was) and the language changes it.
template <typename Set>
void Follow(const QString& shown, const QString& was, const QString& now, Set set) {
  // With "Druck" shown, "Druck" before and "Pressure" now, the text changes. If the program has
  // meanwhile put "Druck 2" there, the two differ and its text stays.
  if (shown == was && was != now) set(now);
}

}  // namespace

// Works in three steps whose order matters: note the derived titles in the old language, change
// the captions, then handle titles and item lists. Derived titles are built from the captions, so
// noting them later would give the new text and the comparison with the shown one would fail.
void RetranslateControls(const TPageLayout& layout, const TControlSet& set, int gen, int from, int to) {
  const TLangTable& texts = InfoLangTable(layout.Model);
  const auto caption = [&](const TLayoutLine& l, int language) {
    return l.CaptionKey.isEmpty() ? QString() : LayoutCaption(texts, l.CaptionKey, language);
  };
  // The titles taken from the data, read before any caption they come from changes.
  QHash<QString, QString> derivedBefore;
  // Reads the widgets while they still show the old language; afterwards the old titles could no
  // longer be found.
  for (const TLayoutLine& l : layout.Lines)
    if ((Is(l, "page") || Is(l, "groupbox")) && l.CaptionKey.isEmpty())
      derivedBefore.insert(l.Control, DerivedTitle(layout, set, l.Control, from));
  const auto title = [&](const TLayoutLine& l, int language) {
    return l.CaptionKey.isEmpty() ? DerivedTitle(layout, set, l.Control, language) : caption(l, language);
  };
  // Captions first: the derived titles below read them.
  for (const TLayoutLine& l : layout.Lines) {
    QWidget* w = set.Control(l.Control);
    if (!w || l.CaptionKey.isEmpty()) continue;
    const QString was = caption(l, from), now = caption(l, to);
    if (auto* label = qobject_cast<QLabel*>(w); label && Is(l, "label")) {
      // A lamp beside its caption tells the same text as tool tip.
      if (QWidget* lamp = label->buddy(); lamp && qobject_cast<Led*>(lamp))
        Follow(lamp->toolTip(), was, now, [lamp](const QString& t) { lamp->setToolTip(t); });
      Follow(label->text(), was, now, [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      Follow(button->text(), was, now, [button](const QString& t) { button->setText(t); });
      // BuildControlSet gave push buttons their caption as window title too; a button without that
      // title does not match and is left alone.
      Follow(button->windowTitle(), was, now, [button](const QString& t) { button->setWindowTitle(t); });
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      Follow(box->title(), was, now, [box](const QString& t) { box->setTitle(t); });
    }
  }
  for (const TLayoutLine& l : layout.Lines) {
    QWidget* w = set.Control(l.Control);
    if (!w || Is(l, "moreitems")) continue;
    if (Is(l, "page")) {
      // The old title comes from the noted ones if it was derived, else from the caption key; the
      // new one is worked out after the captions have changed.
      const QString was = l.CaptionKey.isEmpty() ? derivedBefore.value(l.Control) : caption(l, from);
      const QString now = title(l, to);
      int index = -1;
      // Tab text and window title are separate copies and are compared separately, so a changed
      // tab does not hold back the other.
      if (QTabWidget* tabs = TabOf(w, &index))
        Follow(tabs->tabText(index), was, now, [tabs, index](const QString& t) { tabs->setTabText(index, t); });
      Follow(w->windowTitle(), was, now, [w](const QString& t) { w->setWindowTitle(t); });
    } else if (auto* box = qobject_cast<QGroupBox*>(w); box && Is(l, "groupbox") && l.CaptionKey.isEmpty()) {
      Follow(box->title(), derivedBefore.value(l.Control), title(l, to), [box](const QString& t) { box->setTitle(t); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // If the counts differ, the items were changed as a whole or the languages don't match in
      // length, and the combo is left alone; item i would no longer be the same choice.
      const QStringList was = LayoutItems(layout, l.Control, gen, from), now = LayoutItems(layout, l.Control, gen, to);
      // Item by item, so the chosen item stays chosen and no choice is reported; an item a rule replaced
      // ("--") stays.
      if (combo->count() == was.size() && was.size() == now.size()) {
        // Sized for its first items when first shown: it fits the new ones.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (int i = 0; i < combo->count(); ++i)
          Follow(combo->itemText(i), was.at(i), now.at(i), [combo, i](const QString& t) { combo->setItemText(i, t); });
      }
    } else if (auto* radio = qobject_cast<RadioGroup*>(w)) {
      const QStringList was = LineItems(layout.Model, l, true, from), now = LineItems(layout.Model, l, true, to);
      // Replaced as a whole, and only while the items are still exactly the old ones; a single
      // changed item keeps the whole group in the old language.
      if (radio->Items() == was && was.size() == now.size()) radio->SetItems(now);
    } else if (auto* edits = qobject_cast<TEditGroup*>(w)) {
      const QStringList was = LineItems(layout.Model, l, false, from), now = LineItems(layout.Model, l, false, to);
      // Bounded by the shortest of the three, so a translation with fewer items leaves the
      // remaining rows unchanged.
      for (int i = 0; i < qMin(edits->RowCount(), int(qMin(was.size(), now.size()))); ++i) {
        // An item holds label and unit with "#" between them: "Pressure#bar" gives "Pressure" and
        // "bar". An item without "#" has an empty unit. Both parts are compared separately, so a
        // replaced unit survives while the label changes.
        const QString oldLabel = was.at(i).section(QLatin1Char('#'), 0, 0);
        const QString oldUnit = was.at(i).section(QLatin1Char('#'), 1, 1);
        Follow(edits->GetLabelText(i), oldLabel, now.at(i).section(QLatin1Char('#'), 0, 0),
               [edits, i](const QString& t) { edits->SetLabelText(i, t); });
        Follow(edits->GetUnitText(i), oldUnit, now.at(i).section(QLatin1Char('#'), 1, 1),
               [edits, i](const QString& t) { edits->SetUnitText(i, t); });
      }
    } else if (auto* checks = qobject_cast<TCheckGroup*>(w)) {
      const QStringList was = LineItems(layout.Model, l, false, from), now = LineItems(layout.Model, l, false, to);
      bool changed = false;
      for (int i = 0; i < qMin(checks->BoxCount(), int(qMin(was.size(), now.size()))); ++i)
        if (QAbstractButton* box = checks->GetBox(i))
          Follow(box->text(), was.at(i), now.at(i), [checks, i, &changed](const QString& t) {
            checks->SetBoxCaption(i, t);
            changed = true;
          });
      // Its columns are as wide as their boxes' texts.
      if (changed) checks->Arrange();
    } else if (auto* lamps = qobject_cast<LedGroup*>(w)) {
      const QStringList was = LineItems(layout.Model, l, false, from), now = LineItems(layout.Model, l, false, to);
      // A group made without items has an empty list here, so its lamps are not touched.
      for (int i = 0; i < qMin(lamps->Count(), int(qMin(was.size(), now.size()))); ++i)
        Follow(lamps->Caption(i), was.at(i), now.at(i), [lamps, i](const QString& t) { lamps->SetCaption(i, t); });
    }
  }
}
