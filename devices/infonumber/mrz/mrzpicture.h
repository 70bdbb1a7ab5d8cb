#pragma once
// The MRZ's process picture: "MRZ700.jpg" or "MRZ710.jpg" (by the caption's
// model) from the working directory behind the picture LEDs, which show only
// for the units the model has. The LEDs stand in a box per unit, each with the
// text of its signal beside it. A picture that cannot be loaded leaves the
// picture as it was, without a message: the LEDs stand on their own.

class TInfoNumberForm;

// Shows the model's picture LEDs with their texts and unit boxes and sets the picture as the background of
// GrpBxProcess; false when no picture was loaded.
bool MrzShowProcessPicture(TInfoNumberForm& form);
