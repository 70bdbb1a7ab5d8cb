#pragma once
// What the parameter rules of the VTK 570 and HLD 500 windows see of their
// form: the parameter controls by name, never as widgets. The rules read and
// set combo items, edit-group rows and enabled states through IParamForm and
// show every notice and question through the prompt service; so they run the
// same on the window's controls and on a bare control set in a test.
//
// A control is named as in the page layout; an edit-group row by its group
// and row, a plain edit or any other control by its name with row -1. A radio
// group counts as a combo (its selected item and the item's text); its
// "rows" are its buttons.
//
// Numbers of edit rows: a row's value is its number rounded to the nearest
// whole number, halves to the even one. An empty text, "--", "??" or a text
// that is no number is missing: Value gives nothing, and the rules that
// compare count it as -1, as a combo without a selection counts as -1.

#include <QString>
#include <QStringList>
#include <optional>

#include "devices/infonumber/core/pagelayout.h"

class TViewListCCom;

class IParamForm {
 public:
  virtual ~IParamForm() = default;

  // Combo boxes. Index -1: none selected (also for a control that is none).
  virtual int Index(const QString& combo) const = 0;
  // The selected item's text; empty without a selection.
  virtual QString ItemText(const QString& combo) const = 0;
  virtual void SetIndex(const QString& combo, int index) = 0;
  // A value the combo has no item for, shown as an item of its own at the end
  // (the number, marked as not in the list) and selected; the index of that
  // item, -1 for no combo. One such item at a time: a new one replaces it.
  virtual int ShowUnlisted(const QString& combo, int value) = 0;
  // The item of ShowUnlisted taken away again (nothing selected when it was).
  virtual void DropUnlisted(const QString& combo) = 0;

  // Enabled state of a control, or of row row of an edit group.
  virtual bool Enabled(const QString& control, int row = -1) const = 0;
  virtual void SetEnabled(const QString& control, bool enabled, int row = -1) = 0;
  virtual void SetVisible(const QString& control, bool visible) = 0;
  // Whether a control is shown by its own state (a page: its tab), whatever its page or group box shows.
  virtual bool Shown(const QString& control) const = 0;
  // A combo to no selection, every row of an edit group emptied, an edit emptied.
  virtual void ClearControl(const QString& control) = 0;
  // A control enabled or disabled with every row of an edit group.
  virtual void EnableAll(const QString& control, bool enabled) = 0;

  // Edit texts: an edit-group row (row >= 0) or a plain edit or label (row -1).
  virtual QString Text(const QString& control, int row = -1) const = 0;
  virtual void SetText(const QString& control, int row, const QString& text) = 0;
  // The caption a label shows.
  virtual QString Caption(const QString& label) const = 0;
  // Whether a check box (or box part of a check group) is ticked; false for no box.
  virtual bool Checked(const QString& box, int part = -1) const = 0;

  // The window caption's variant codes ("C0", "F1", "H0", "505", ...).
  virtual bool CaptionHas(const QString& code) const = 0;
  virtual int FirmwareGen() const = 0;
  // The window's language (a TLanguage; 0 is German).
  virtual int Language() const = 0;

  // The row's edit (or the control) takes the focus when it can.
  virtual void Focus(const QString& control, int row = -1) = 0;
  // Limits of the parameter list item of info number id, with their caption.
  virtual void SetLimits(qint32 id, const QString& caption, double min, double max) = 0;

  // A radio group's button shown or hidden (part: the item).
  virtual void SetPartVisible(const QString& control, int part, bool visible) = 0;

  // ---- built on the above ----
  // The row's number rounded half to even; nothing when missing.
  std::optional<int> Value(const QString& control, int row = -1) const;
  // Value, or -1 when missing.
  int ValueOr(const QString& control, int row = -1) const;
  bool Missing(const QString& control, int row = -1) const { return !Value(control, row); }
};

// The number of a row's text rounded half to even; nothing for an empty text,
// "--", "??" or a text that is no number.
std::optional<int> ParamNumber(const QString& text);
// Nearest whole number, halves to the even one.
int RoundHalfEven(double v);

// The three lines of a correction prompt joined by CR LF.
QString BuildCorrectionPrompt(const QString& line1, const QString& line2, const QString& line3);
// A notice (OK only) and a question (true on Yes), through the prompt service.
void ParamNotice(const QString& text);
bool ParamQuestion(const QString& text);

// IParamForm over a set of controls built from a page layout (the window's
// own or a bare one in a test).
class TParamControls final : public IParamForm {
 public:
  // The marks of an item of ShowUnlisted: its data (UnlistedRole) and its text.
  static constexpr int UnlistedRole = Qt::UserRole + 7;
  static QString UnlistedText(int value, int language);

  TParamControls(const TControlSet* controls, QString caption, int gen, int language);

  int Index(const QString& combo) const override;
  QString ItemText(const QString& combo) const override;
  void SetIndex(const QString& combo, int index) override;
  int ShowUnlisted(const QString& combo, int value) override;
  void DropUnlisted(const QString& combo) override;
  bool Enabled(const QString& control, int row = -1) const override;
  void SetEnabled(const QString& control, bool enabled, int row = -1) override;
  void SetVisible(const QString& control, bool visible) override;
  bool Shown(const QString& control) const override;
  void ClearControl(const QString& control) override;
  void EnableAll(const QString& control, bool enabled) override;
  QString Text(const QString& control, int row = -1) const override;
  void SetText(const QString& control, int row, const QString& text) override;
  QString Caption(const QString& label) const override;
  bool Checked(const QString& box, int part = -1) const override;
  bool CaptionHas(const QString& code) const override { return WindowCaption.contains(code); }
  int FirmwareGen() const override { return Gen; }
  int Language() const override { return Lang; }
  void Focus(const QString& control, int row = -1) override;
  void SetLimits(qint32 id, const QString& caption, double min, double max) override;
  void SetPartVisible(const QString& control, int part, bool visible) override;

  QString WindowCaption;
  int Gen = 0;
  int Lang = 0;
  // The list whose limits SetLimits sets (null: none).
  TViewListCCom* List = nullptr;
  // The last control given the focus ("name" or "name:row"), for the tests
  // and for windows not shown.
  QString LastFocus;

 private:
  const TControlSet* m_controls;
};
