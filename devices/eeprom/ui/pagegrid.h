#pragma once
// How an EEPROM-image page is laid out, for the full window and the compact
// template alike: the page's controls inside a scroll area, a caption and its
// field on one row (caption left), a control without caption on a row of its
// own, the titled frames of the page as group boxes in columns as wide as the
// page allows (each with rows of its own), and the page's buttons in a row at
// the bottom.

#include <QHash>
#include <QString>
#include <functional>

class QBoxLayout;
class QFormLayout;
class QGroupBox;
class QWidget;
class TColumnFlow;
class TEepromForm;

class TPageGrid {
 public:
  // Lays out into sheet (the page a tab shows).
  explicit TPageGrid(QWidget* sheet);

  // The group box of a frame of the page, made (named frameName, in the
  // columns) when first asked for; null for the page itself (empty name).
  QGroupBox* Frame(const QString& frameName);
  // What a control of frame (empty: the page) goes into.
  QWidget* Owner(const QString& frameName);
  // A caption and its field on one row; the caption captions the field (its buddy).
  void AddRow(const QString& frameName, QWidget* caption, QWidget* field);
  // A control on a row of its own.
  void AddWide(const QString& frameName, QWidget* w);
  // The row of buttons at the page's bottom.
  QBoxLayout* Buttons() const { return m_buttons; }

 private:
  QFormLayout* formOf(const QString& frameName);

  QWidget* m_content;
  QFormLayout* m_form;
  TColumnFlow* m_frames;
  QBoxLayout* m_buttons;
  QHash<QString, QGroupBox*> m_boxes;
  QHash<QString, QFormLayout*> m_forms;
};

// The title of a page or frame without a caption of its own: the caption of
// its first control that has one (through text, a trailing colon dropped);
// empty when none has.
QString DerivedPageTitle(const TEepromForm& form, const QString& page, const QString& frame,
                         const std::function<QString(const QString& key)>& text);
