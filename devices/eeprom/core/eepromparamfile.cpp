#include "devices/eeprom/core/eepromparamfile.h"

#include "core/paramlines.h"
#include "core/widgets/binding.h"

bool HasFileRow(const TFormControl& c) {
  return c.Visible && (c.Kind == TFormKind::Radio || c.Kind == TFormKind::Combo || c.Kind == TFormKind::Edit ||
                       c.Kind == TFormKind::Check);
}

int ParamFileWidth(const TEepromForm& form, const QStringList& pages, const TParamFileTexts& t) {
  int width = 0;
  for (const QString& page : pages) {
    width = qMax(width, int(t.Caption(form.PageCaptionKey(page)).size()));
    for (const TFormControl& c : form.Controls())
      if (c.Page == page && HasFileRow(c)) width = qMax(width, int(t.Caption(c.CaptionKey).trimmed().size()));
  }
  return width + 1;
}

QStringList ParamSectionRows(const TEepromForm& form, const QString& page, int width, const TParamFileTexts& t) {
  QStringList rows;
  for (const TFormControl& c : form.Controls()) {
    if (c.Page != page || !HasFileRow(c)) continue;
    const QString caption = t.Caption(c.CaptionKey).trimmed();
    QString value;
    switch (c.Kind) {
      case TFormKind::Radio:
      case TFormKind::Combo:
        value = t.Items(c).value(c.Index < 0 ? 0 : c.Index);
        break;
      case TFormKind::Edit:
        value = c.Text + QLatin1Char(' ') + c.Unit;
        break;
      case TFormKind::Check:
        value = c.Checked ? QStringLiteral("1") : QStringLiteral("0");
        break;
      default:
        break;
    }
    rows << LabelValueLine(caption, width, value);
  }
  return rows;
}

QStringList ParamSections(const TEepromForm& form, const QStringList& pages, int width, const TParamFileTexts& t) {
  QStringList lines;
  for (const QString& page : pages) {
    if (!lines.isEmpty()) lines << QString();
    lines << t.Caption(form.PageCaptionKey(page));
    lines << ParamSectionRows(form, page, width, t);
  }
  return lines;
}

QStringList ParamFileLines(const TEepromForm& form, const QString& windowCaption, const QStringList& pages,
                           const TParamFileTexts& t) {
  QStringList lines{windowCaption, QString()};
  lines << ParamSections(form, pages, ParamFileWidth(form, pages, t), t);
  return lines;
}

QString CaptionWithoutFirmware(const QString& caption) {
  const int fw = int(caption.indexOf(QLatin1String(" -Fw")));
  return fw < 0 ? caption : caption.left(fw);
}

std::optional<QString> LoadParamFile(TEepromForm& form, const QStringList& lines, const QString& name,
                                     const QString& windowCaption, const QStringList& pages,
                                     const TParamFileTexts& t, const QString& differentDevice) {
  auto at = [&](int i, const QString& why) { return QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(why); };
  if (lines.isEmpty() || !lines.at(0).contains(CaptionWithoutFirmware(windowCaption)))
    return at(0, differentDevice);
  struct TChange {
    QString Control;
    TFormKind Kind = TFormKind::Edit;
    int Index = -1;
    QString Text;
    bool Checked = false;
  };
  QList<TChange> changes;
  int i = 1;
  auto skipEmpty = [&] {
    while (i < lines.size() && lines.at(i).trimmed().isEmpty()) ++i;
  };
  int section = 0;
  for (const QString& page : pages) {
    skipEmpty();
    if (i >= lines.size()) break;  // ended between sections
    const QString caption = t.Caption(form.PageCaptionKey(page));
    if (!lines.at(i).contains(caption)) {
      if (section == 0) return at(i, QStringLiteral("no section \"%1\"").arg(caption));
      return at(i, QStringLiteral("\"%1\" expected").arg(caption));
    }
    ++i;
    ++section;
    for (const TFormControl& c : form.Controls()) {
      if (c.Page != page || !HasFileRow(c)) continue;
      skipEmpty();
      if (i >= lines.size()) return at(i - 1, QStringLiteral("the file ends before the row of %1").arg(c.Name));
      const QString& line = lines.at(i);
      if (!line.contains(QLatin1String(" = "))) return at(i, QStringLiteral("no \" = \""));
      const QString value = LineValue(line);
      TChange ch;
      ch.Control = c.Name;
      ch.Kind = c.Kind;
      switch (c.Kind) {
        case TFormKind::Radio:
        case TFormKind::Combo:
          ch.Index = int(t.Items(c).indexOf(value));
          if (ch.Index < 0) return at(i, QStringLiteral("\"%1\" is no item of %2").arg(value, c.Name));
          break;
        case TFormKind::Edit: {
          QString number = value;
          if (!c.Unit.isEmpty() && number.endsWith(QLatin1Char(' ') + c.Unit)) number.chop(c.Unit.size() + 1);
          number = number.trimmed();
          if (!NumberOfText(number)) return at(i, QStringLiteral("\"%1\" is no number for %2").arg(value, c.Name));
          ch.Text = number;
          break;
        }
        case TFormKind::Check:
          if (value.trimmed() != QLatin1String("0") && value.trimmed() != QLatin1String("1"))
            return at(i, QStringLiteral("\"%1\" is neither 0 nor 1 for %2").arg(value, c.Name));
          ch.Checked = value.trimmed() == QLatin1String("1");
          break;
        default:
          break;
      }
      changes << ch;
      ++i;
    }
  }
  if (section == 0) return at(qMin(i, int(lines.size()) - 1), QStringLiteral("no section"));
  // Every line passed: now the form changes, the rule hooks running as for the user's changes.
  for (const TChange& ch : changes) {
    const TFormControl* c = form.Control(ch.Control);
    if (!c || !c->Enabled) continue;
    switch (ch.Kind) {
      case TFormKind::Radio:
      case TFormKind::Combo:
        form.SetIndex(ch.Control, ch.Index, TChangeSource::File);
        break;
      case TFormKind::Edit:
        form.SetText(ch.Control, ch.Text);
        break;
      case TFormKind::Check:
        form.SetChecked(ch.Control, ch.Checked, TChangeSource::File);
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}
