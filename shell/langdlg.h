#pragma once
// The language choice of the first start: a drop-down list of the program's
// languages and an OK button. The start offers it with English selected and
// Czech removed and takes the chosen item index (StartLanguage, tynini.h).

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

class TFrmLangDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmLangDlg(QWidget* parent = nullptr);

  QLabel* Label1;
  QComboBox* CbBxLang;  // "Deutsch" .. "Czech": item index + 1 is the language number
  QPushButton* BtnOk;

  // As the start shows it: item 1 ("English") selected, the last item
  // ("Czech") removed.
  void PrepareStartChoice();
  void BtnOkClick();

  // Shows the start choice modally; answers the chosen item index.
  static int ChooseStartIndex(QWidget* parent = nullptr);
};

// The language choice the start runs: TFrmLangDlg::ChooseStartIndex unless
// another chooser was installed (a test answers without a dialog).
using TLangChooser = std::function<int(QWidget* parent)>;
// Installs chooser (empty restores the dialog); answers the previous one.
TLangChooser SetStartLangChooser(TLangChooser chooser);
// Runs the installed chooser; answers the chosen item index.
int ChooseStartLangIndex(QWidget* parent = nullptr);
