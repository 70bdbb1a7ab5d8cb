// The file handlers of the VTK 570 and HLD 500 windows: the dialogs and the
// shared text file here, the lines and the two-pass load in TParameterFile.
#include <QPointer>
#include <QTabWidget>

#include "core/langtexts.h"
#include "core/prompt.h"
#include "core/textfile.h"
#include "devices/infonumber/core/infonumberform.h"
#include "devices/infonumber/core/parampage.h"

namespace {

const QString kEpkFilter = QStringLiteral("Parameters (*.EPK)|*.EPK");
const QString kEpbFilter = QStringLiteral("Parameters (*.EPB)|*.EPB");

// Each widget's own enabled flag at and below the named controls, to be put back as it stood.
class TEnabledFlags {
 public:
  TEnabledFlags(const TInfoNumberForm& form, const QStringList& names) {
    for (const QString& name : names)
      if (QWidget* w = form.Control(name)) {
        add(w);
        for (QWidget* child : w->findChildren<QWidget*>()) add(child);
      }
  }
  void Restore() const {
    for (const auto& [w, enabled] : m_flags)
      if (w && w->testAttribute(Qt::WA_ForceDisabled) == enabled) w->setEnabled(enabled);
  }

 private:
  void add(QWidget* w) { m_flags.append({w, !w->testAttribute(Qt::WA_ForceDisabled)}); }
  QList<std::pair<QPointer<QWidget>, bool>> m_flags;
};

}  // namespace

bool SaveParamFileLines(const QString& title, const QString& filterKey, const QString& filter, const QString& extKey,
               const QString& ext, const QStringList& lines) {
  QString fileName;
  if (!ExecuteSaveDialog(LangText(title.section(QLatin1Char('|'), 0, 0), title.section(QLatin1Char('|'), 1)),
                         LangText(filterKey, filter), LangText(extKey, ext), fileName))
    return false;
  if (!OpenTextFileWrite(fileName)) return false;
  for (const QString& line : lines) SharedTextFile().WriteLine(line);
  return CloseTextFile();
}

bool ReadParamFileLines(const QString& filterKey, const QString& filter, const QString& extKey, const QString& ext,
               QString* fileName, QStringList* lines) {
  if (!ExecuteOpenDialog(LangText(QStringLiteral("strcParamDateiOeffnen"), QStringLiteral("Open parameter file")),
                         LangText(filterKey, filter), LangText(extKey, ext), *fileName))
    return false;
  return ReadParamTextLines(*fileName, *lines);
}

TParamFileWindow TInfoNumberForm::FileWindow() const {
  TParamFileWindow w;
  w.Model = m_model;
  w.Find = [this](const QString& name) { return Control(name); };
  w.Caption = windowTitle();
  w.Language = Language;
  w.ItemsIn = [this](const QString& control, int language) { return ControlItems(control, language); };
  w.PageShown = [this](const QString& page) {
    QWidget* p = Control(page);
    for (QWidget* up = p ? p->parentWidget() : nullptr; up; up = up->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
        const int index = tabs->indexOf(p);
        if (index >= 0) return tabs->isTabVisible(index);
      }
    return false;
  };
  return w;
}

void TInfoNumberForm::BtnParasSaveClick() {
  const TParameterFile file(FileWindow());
  SaveParamFileLines(QStringLiteral("strcParamDateiSpeichern|Save parameter file"), QStringLiteral("strcFilterEPK"), kEpkFilter,
            QStringLiteral("strcDefaultExtEPK"), QStringLiteral("*.EPK"), file.EpkLines());
}

void TInfoNumberForm::BtnParasLoadClick() {
  QString fileName;
  QStringList lines;
  if (!ReadParamFileLines(QStringLiteral("strcFilterEPK"), kEpkFilter, QStringLiteral("strcDefaultExtEPK"),
                 QStringLiteral("*.EPK"), &fileName, &lines))
    return;
  // The controls are made ready first (the variant decides which are enabled, and the file is read against
  // what is enabled); that changes no value. Readying enables what other choices had disabled too, so a
  // refused file gets the enabled states back: it leaves the window as it was.
  ParameterJobs& jobs = ParameterPage().Jobs();
  const TEnabledFlags enabled(*this, jobs.EnabledByRead());
  const bool around = m_family.VariantAroundParameterLoad;
  if (!around) jobs.EnableParameterControls();
  BuildVariantCaption();
  if (m_closed) return;
  if (around) jobs.EnableParameterControls();
  const TParameterFile file(FileWindow());
  const TParamFileRead read = file.ReadEpk(fileName, lines);
  if (!read.Ok) {
    enabled.Restore();
    return Message(read.Error);
  }
  file.ApplyEpk(read);
  if (around) BuildVariantCaption();
}

void TInfoNumberForm::BtnHWSaveClick() {
  const TParameterFile file(FileWindow());
  SaveParamFileLines(QStringLiteral("strcParamDateiSpeichern|Save parameter file"), QStringLiteral("strcFilterEPB"), kEpbFilter,
            QStringLiteral("strcDefaultExtEPB"), QStringLiteral("*.EPB"), file.EpbLines());
}

void TInfoNumberForm::BtnHWLoadClick() {
  QString fileName;
  QStringList lines;
  if (!ReadParamFileLines(QStringLiteral("strcFilterEPB"), kEpbFilter, QStringLiteral("strcDefaultExtEPB"),
                 QStringLiteral("*.EPB"), &fileName, &lines))
    return;
  const TParameterFile file(FileWindow());
  const TParamFileRead read = file.ReadEpb(fileName, lines);
  if (!read.Ok) return Message(read.Error);
  file.ApplyEpb(read);
}
