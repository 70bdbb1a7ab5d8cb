#include "shell/fileopenwin.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmFileOpen::TfrmFileOpen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmFileOpen"));
  setAttribute(Qt::WA_DeleteOnClose);
  memoFileOpen = new QPlainTextEdit(this);
  memoFileOpen->setObjectName(QStringLiteral("memoFileOpen"));
  memoFileOpen->setReadOnly(true);
  memoFileOpen->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoFileOpen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoFileOpen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoFileOpen->setTabChangesFocus(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(memoFileOpen);
}
