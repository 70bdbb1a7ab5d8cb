#pragma once
// The process page of the VTK 570 and HLD 500 windows: it takes the core's
// process replies, slow polls and watchdog, decodes each image
// (DecodeProcessImage), asks ProcessDisplay what to show and applies that to
// the window's controls. The check boxes "RawData" and "Stop K1" and the
// flame-monitor button are handled here too.

#include <QObject>
#include <QPointer>
#include <functional>

#include "devices/infonumber/core/processdisplay.h"

class TInfoNumberForm;

class TProcessPage : public QObject {
  Q_OBJECT
 public:
  explicit TProcessPage(TInfoNumberForm* form);

  // ---- handlers ----
  void ShowImage(const QByteArray& reply);
  void Blank();
  void PollValue(int role, int value);
  void ChkBxRawDataClick();
  void ChckBxStopK1Click();
  void ToolButton1Click();

  // ---- page state ----
  const TProcessLayout* Layout() const { return m_layout; }
  bool BlinkPhase = false;
  bool FlapAvailable = false;       // page flag 22: the P40 poll read 1 or 2
  bool OperatingFlag23 = false, OperatingFlag24 = false;
  int P20Mode = 0, P24 = 0, P25 = 0;
  // The client byte of the HLD 500's manual telegrams: 0 before the first
  // image, then 4 over the network and 3 otherwise. The VTK 570 always 3.
  quint8 ManualClient = 0;
  // The last image shown (manual operation reads mode and step from it).
  TProcessImage LastImage;
  int Images = 0;

  // Called after each image is applied (the manual operation's refresh).
  std::function<void(const TProcessImage& image)> ImageShown;
  // The manual operation's part of the inputs (tags, pressed states).
  std::function<void(TManualInputs& manual)> ManualState;

  // The inputs of the display now (tests build their rows from it).
  TProcessInputs Inputs() const;
  TProcessTexts Texts() const;
  void Apply(const TProcessView& view);

 private:
  // The text of a lamp beside its caption in language: its signal's in the raw view, else its own.
  QString lampText(const QWidget* lamp, int language) const;
  void languageSwitched(int before);

  TInfoNumberForm* m_form;
  const TProcessLayout* m_layout = nullptr;
};
