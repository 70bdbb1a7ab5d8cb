/*
 * Puts LED groups and digit widgets in the place of a page's plain controls while the model keeps
 * its control names. The lamps are attached to the binder under their old names and follow the
 * model through it. The digits are not attached: they are found by object name, and ShowLedDigits
 * has to run whenever a label's text has changed. The same spec must go to the build and to the
 * later calls, because the names are derived from it.
 */
#include "devices/eeprom/ui/ledpanel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTabWidget>

#include "core/langtexts.h"
#include "core/widgets/led.h"
#include "core/widgets/leddigit.h"
#include "core/widgets/ledgroup.h"
#include "devices/eeprom/core/processpoller.h"
#include "devices/eeprom/ui/eepromwindow.h"

namespace {

QString LedName(const QString& group, int i) { return group + QLatin1Char('_') + QString::number(i); }

}  // namespace

void MoveLedsIntoGroup(TEepromWindow& w, LedGroup* group, const QString& name) {
  for (int i = 0; i < group->Count(); ++i) {
    const QString led = LedName(name, i);
    // Fetched before Attach replaces the entry; afterwards the old lamp could not be found by its
    // name.
    QWidget* plain = w.Binder().Widget(led);
    w.Binder().Attach(led, group->LedAt(i));
    if (!plain) continue;
    // The group shows the signal's caption beside its lamp: the plain lamp's own caption goes with it.
    for (QLabel* caption : w.findChildren<QLabel*>())
      if (caption->buddy() == plain) delete caption;
    // Deleted only after the caption search, which needs the living lamp to compare the buddies
    // with.
    delete plain;
  }
}

QString LedDigitName(const QString& label, int index) { return label + QStringLiteral("Digit") + QString::number(index); }

void BuildLedPanel(TEepromWindow& w, const TLedPanelSpec& spec) {
  QWidget* sheet = w.Pages() ? w.Pages()->findChild<QWidget*>(spec.Page) : nullptr;
  QBoxLayout* column = sheet ? w.PageColumn(spec.Page) : nullptr;
  // Without the page's sheet or column nothing is built; the calls that look up digits and groups
  // by name then find none and do nothing.
  if (!column) return;
  auto* row = new QHBoxLayout;
  column->insertLayout(0, row);
  for (const TLedGroupSpec& g : spec.Groups) {
    auto* group = new LedGroup(g.Count, sheet);
    group->setObjectName(g.Name);
    group->setEnabled(false);  // display only
    row->addWidget(group);
    MoveLedsIntoGroup(w, group, g.Name);
    if (g.Name == spec.FaultGroup) {
      group->SetOnColour(spec.FaultLed, Qt::red);
      group->SetOffColour(spec.FaultLed, sheet->palette().color(QPalette::Window));
    }
  }
  if (!spec.Displays.isEmpty()) {
    auto* display = new QWidget(sheet);
    display->setObjectName(spec.Displays.first().Label + QStringLiteral("Frame"));
    auto* digits = new QHBoxLayout(display);
    for (const TLedDisplaySpec& d : spec.Displays) {
      QWidget* label = w.Binder().Widget(d.Label);
      if (d.Digits == 0) {
        // The label itself (a decimal point) stands between the digits.
        if (label) digits->addWidget(label);
        continue;
      }
      for (int i = 0; i < d.Digits; ++i) {
        auto* digit = new LedDigit(display);
        digit->setObjectName(LedDigitName(d.Label, i));
        digit->SetUnlitColour(sheet->palette().color(QPalette::WindowText));
        digits->addWidget(digit);
      }
      // The label stays the model's widget of the display's text, in a holder that is never shown: the
      // digits alone show that text, however often the window shows its controls again.
      if (label) {
        auto* holder = new QWidget(display);
        holder->hide();
        label->setParent(holder);
      }
    }
    row->addWidget(display);
  }
  row->addStretch(1);
  // ShowAll brings the newly attached lamps to the model's state; the digits are outside the
  // binder and need the call after it.
  w.Binder().ShowAll();
  ShowLedDigits(w, spec);
}

void BuildProcessDisplay(TEepromWindow& w, const TLedPanelSpec& spec) {
  BuildLedPanel(w, spec);
  if (spec.Displays.isEmpty()) return;
  w.Form().SetText(spec.Displays.first().Label, QStringLiteral("00"));
  // spec is captured by copy, as the connection outlasts this call. The window is also the context
  // object, so the connection ends with it.
  if (TProcessPoller* poller = w.Poller())
    QObject::connect(poller, &TProcessPoller::Blank, &w, [&w, spec] {
      SetLedDisplayFlashing(w, spec, false);
      ShowLedDigits(w, spec);
    });
  // Shown once more, because "00" was set after BuildLedPanel had shown the texts.
  w.Binder().ShowAll();
  ShowLedDigits(w, spec);
}

void SetLedDisplayFlashing(TEepromWindow& w, const TLedPanelSpec& spec, bool on) {
  // Only the first display flashes, so an empty list must be ruled out before first() is called.
  if (spec.Displays.isEmpty()) return;
  const TLedDisplaySpec& d = spec.Displays.first();
  for (int i = 0; i < d.Digits; ++i)
    if (auto* digit = w.findChild<LedDigit*>(LedDigitName(d.Label, i))) digit->SetFlashing(on);
}

void ShowLedDigits(TEepromWindow& w, const TLedPanelSpec& spec) {
  for (const TLedDisplaySpec& d : spec.Displays) {
    // Digit i takes character i: "12" on two digits gives "1" and "2". A text of one character
    // leaves the second digit blank, and characters beyond the last digit are not shown.
    const TFormControl* c = w.Form().Control(d.Label);
    for (int i = 0; i < d.Digits; ++i)
      if (auto* digit = w.findChild<LedDigit*>(LedDigitName(d.Label, i))) digit->SetText(c ? c->Text.mid(i, 1) : QString());
  }
}

void ShowLedCaptions(TEepromWindow& w, const TLedPanelSpec& spec) {
  for (const TLedGroupSpec& g : spec.Groups) {
    auto* group = w.findChild<LedGroup*>(g.Name);
    // The groups exist only once BuildLedPanel has made them; one that was not built is passed
    // over.
    if (!group) continue;
    group->setTitle(LangText(w.Kind().FormName + QLatin1Char('.') + g.Name, g.Name));
    for (int i = 0; i < g.Count; ++i)
      if (const TFormControl* c = w.Form().Control(LedName(g.Name, i))) {
        group->SetCaption(i, LangText(c->CaptionKey, c->Name));
        group->CaptionLabel(i)->setVisible(c->Visible);
      }
  }
}
