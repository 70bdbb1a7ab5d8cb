#pragma once
// The parameter file (*.EPK) and HW file (*.EPB) of the VTK 5xx window. Its
// rows are the device's, so a file line is matched to its row by the info
// number the label carries ("Name(n)", or "n;" without a name file), never
// by position: a file of another device type cannot fill the wrong numbers.
//
//   line 1   the tab caption ("Parameter" / "HW-Parameter"), " ", the window caption
//   line 2   empty
//   then     "label = value" per visible row, labels padded to the longest + 1
//
// A load reads in two passes: the first checks the whole file (the heading
// must start with the tab caption, else "Wrong format of file"; a line without
// " = " or without a number in its label, or whose number has no row on the
// page, refuses it as "<file>:<line>: <reason>") without touching a row; the
// second puts each line into its row when the row is enabled. A file with
// fewer rows (an older one, or the two heading lines alone) sets what it has.
// Nothing is sent: the page's write button writes.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

class TEditGroup;
class TInfoNumberForm;

// The info number a row label carries; -1 for none.
int Vtk5xxLabelNumber(const QString& label);

// The lines of a file of group.
QStringList Vtk5xxFileLines(const TEditGroup& group, const QString& tabCaption, const QString& windowCaption);

// The first pass: the rows and the lines they take, or the refusal.
struct TVtk5xxFileRead {
  bool Ok = false;
  QString Error;
  QList<QPair<int, QString>> Rows;  // row, its file line
};
TVtk5xxFileRead Vtk5xxReadFile(const TEditGroup& group, const QString& tabCaption, const QString& fileName,
                               const QStringList& lines);
// The second pass: the enabled rows take their lines (label and value).
void Vtk5xxApplyFile(TEditGroup& group, const TVtk5xxFileRead& read);

class TVtk5xxFiles : public QObject {
  Q_OBJECT
 public:
  explicit TVtk5xxFiles(TInfoNumberForm& form);

  void BtnParasSaveClick();
  void BtnParasLoadClick();
  void BtnHWSaveClick();
  void BtnHWLoadClick();

 signals:
  // A load ended; ok when its rows were taken.
  void Loaded(bool ok);

 private:
  void save(bool hw);
  void load(bool hw);

  TInfoNumberForm& m_form;
};
