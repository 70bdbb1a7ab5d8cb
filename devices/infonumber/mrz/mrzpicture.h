#pragma once
// The MRZ's process picture: "MRZ700.jpg" or "MRZ710.jpg" (by the caption's
// model) from the working directory behind the picture LEDs, which show only
// for the units the model has. A picture that cannot be loaded leaves the
// picture as it was, without a message: the LEDs stand on their own.

class TInfoNumberForm;

// Sets the picture as the background of GrpBxProcess and shows the model's picture LEDs; false when no
// picture was loaded.
bool MrzShowProcessPicture(TInfoNumberForm& form);
