#pragma once
// The text file viewer: an MDI child with one read-only memo that the main
// window's file viewer fills. Lines are not wrapped and tabs stay in the
// text. Frees itself when closed.

#include <QWidget>

class QPlainTextEdit;

class TfrmFileOpen : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmFileOpen(QWidget* parent = nullptr);

  QPlainTextEdit* memoFileOpen;  // the whole client area, read-only, both scroll bars
};
