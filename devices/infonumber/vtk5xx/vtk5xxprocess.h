#pragma once
// The process page of the VTK 5xx window: its poll (the variant's request and the flap read of 3810), what an
// image shows in the VTK and the WZE layout (process_vtk5xx.txt, one layout per device code), the flame
// signals of the VTK models for the flame monitor, and the Com-Access byte every image carries.
//
// The VTK layout's fields beyond a short reply (a 25-byte VTK 560 image ends before the Com-Access byte) stay
// blank; a code without an item shows an empty text and the rest of the image is shown. The WZE has no
// manual operation and sends no flame signal.

#include "devices/infonumber/core/processdisplay.h"

struct TInfoFamily;
struct TInfoWindowConfig;
struct TVtk5xxVariant;

// The first device code with the WZE layout.
inline constexpr int Vtk5xxWzeCode = 6;

// The simulation boxes of manual operation and their bit in the data byte of request 13.
QList<std::pair<QString, int>> Vtk5xxSimulationBits();

// The flap read [04][51][0E][E2] (3810) of the page.
QByteArray Vtk5xxFlapQuery();

// The poll of the variant: the request 500 ms and the flap read 200 ms after the page is shown, the image's
// shortest length, the Com-Access byte on another page; the WZE withdraws both buffers there.
void AddVtk5xxProcessPoll(TInfoWindowConfig& config, const TVtk5xxVariant& variant);

// What an image shows: LED groups, raw-data rows, texts, code lists, the flame signals and the manual
// controls by step, mode and burner status (VTK layout), the WZE's hidden groups and disabled buttons.
TProcessView Vtk5xxProcessDisplay(const TProcessImage& image, const TProcessLayout& layout,
                                  const TProcessTexts& texts, const TProcessInputs& in);

// The process page's part of the family entry (layout file and number, display, code texts, manual
// operation for the VTK models).
void AddVtk5xxProcessPage(TInfoFamily& family);
