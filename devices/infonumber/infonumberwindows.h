#pragma once
// The info-number windows of every family: one core (core/) and a folder per
// device family, each filling its entries of the family table.

class TWindowRegistry;

// Enters the window of every family in the table ("frmVTK500", "frmHLD500", ...).
void RegisterInfoNumberWindows(TWindowRegistry& registry);
