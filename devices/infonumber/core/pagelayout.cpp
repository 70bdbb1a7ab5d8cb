#include "devices/infonumber/core/pagelayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

#include "core/widgets/checkgroup.h"
#include "core/widgets/editgroup.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "core/widgets/radiogroup.h"
#include "core/widgets/sevensegment.h"
#include "devices/infonumber/core/codetexts.h"
#include "devices/infonumber/core/infolang.h"

const QStringList& LayoutKinds() {
  static const QStringList kinds{
      QStringLiteral("pagecontrol"), QStringLiteral("page"),     QStringLiteral("groupbox"),
      QStringLiteral("combo"),       QStringLiteral("editgroup"), QStringLiteral("checkgroup"),
      QStringLiteral("edit"),        QStringLiteral("label"),    QStringLiteral("checkbox"),
      QStringLiteral("button"),      QStringLiteral("led"),      QStringLiteral("moreitems"),
      QStringLiteral("ledgroup"),    QStringLiteral("leddigit"), QStringLiteral("segments"),
      QStringLiteral("radiogroup"),
  };
  return kinds;
}

bool TPageLayout::Parse(const QString& name, const QString& content, TPageLayout* layout, QStringList* errors) {
  bool good = true;
  QHash<QString, QString> kindOf;  // control -> kind, of the lines taken so far
  for (const TDataLine& line : DataLines(content)) {
    const TRowReport fail(name, line, errors, &good);
    if (!fail.HasFields(8)) continue;
    const QStringList& f = line.Fields;
    const auto opt = [](const QString& s) { return s == QLatin1String("-") ? QString() : s; };
    TLayoutLine l{opt(f[0]), opt(f[1]), opt(f[2]), f[3], f[4], opt(f[5]), opt(f[6]), 0, fail.Where()};
    bool ok = false;
    l.FirstGen = f[7].toInt(&ok);
    if (!ok || l.FirstGen < 0 || l.FirstGen > 99) {
      fail(QStringLiteral("generation \"%1\" is not 0..99").arg(f[7]));
      continue;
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
    if (l.Kind != QLatin1String("moreitems")) kindOf.insert(l.Control, l.Kind);
    layout->Lines.append(l);
  }
  return good;
}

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

const TLayoutLine* TPageLayout::Find(const QString& control) const {
  for (const TLayoutLine& l : Lines)
    if (l.Control == control && l.Kind != QLatin1String("moreitems")) return &l;
  return nullptr;
}

QWidget* TControlSet::Control(const QString& name) const { return m_controls.value(name).data(); }

QWidget* TControlSet::Find(const QString& name, int part) const {
  QWidget* control = Control(name);
  if (!control || part < 0) return part < 0 ? control : nullptr;
  if (auto* group = qobject_cast<TEditGroup*>(control)) return group->GetEdit(part);
  if (auto* group = qobject_cast<TCheckGroup*>(control)) return group->GetBox(part);
  return nullptr;
}

TControlLookup TControlSet::Lookup() const {
  return [this](const QString& name, int part) { return Find(name, part); };
}

TControlSet BuildControlSet(const TPageLayout& layout, QWidget* parent, int gen, int language) {
  const TLangTable& texts = InfoLangTable(layout.Model);
  const TCodeTexts& codes = InfoCodeTexts(layout.Model);
  const auto items = [&](const TLayoutLine& l, bool quoted) -> QStringList {
    if (l.ItemsKey.startsWith(QLatin1String("codes:"))) {
      const TCodeTable* table = codes.Table(l.ItemsKey.mid(6).at(0));
      return table ? table->ComboItems(language) : QStringList();
    }
    return l.ItemsKey.isEmpty() ? QStringList() : InfoItems(texts, l.ItemsKey, language, quoted);
  };
  TControlSet set;
  for (const TLayoutLine& l : layout.Lines) {
    const QString caption = l.CaptionKey.isEmpty() ? QString() : InfoText(texts, l.CaptionKey, language);
    QWidget* w = nullptr;
    if (l.Kind == QLatin1String("moreitems")) {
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
    } else if (l.Kind == QLatin1String("label")) {
      w = new QLabel(caption, parent);
    } else if (l.Kind == QLatin1String("checkbox")) {
      w = new QCheckBox(caption, parent);
    } else if (l.Kind == QLatin1String("radiogroup")) {
      w = new RadioGroup(caption, items(l, true), parent);
    } else if (l.Kind == QLatin1String("ledgroup")) {
      // A group with items gets one LED per item, captioned with it.
      const QStringList captions = items(l, false);
      auto* group = new LedGroup(captions.isEmpty() ? 8 : int(captions.size()), parent);
      group->SetCaptions(captions);
      w = group;
    } else if (l.Kind == QLatin1String("leddigit")) {
      w = new LedDigit(parent);
    } else if (l.Kind == QLatin1String("segments")) {
      w = new TSevenSegmentDisplay(4, parent);
    } else {
      w = new Led(parent);
      w->setToolTip(l.Control);
    }
    w->setObjectName(l.Control);
    set.m_controls.insert(l.Control, w);
  }
  return set;
}
