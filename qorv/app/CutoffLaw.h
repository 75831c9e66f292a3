// The cutoff knob's law: knob position to cutoff in Hz and back. It needs nothing but arithmetic, so
// that every side of the product (the application, the stand-alone program's --cutoff, the LV2 sound
// binary and its user interface, the description written at build time) shares one account of it.
#pragma once

namespace qorv {

// The cutoff in Hz of knob position `position` between `minimum` and `maximum`: a square law in
// 32-bit float arithmetic.
float cutoffOf(float position, float minimum, float maximum);
// The knob position between `minimum` and `maximum` whose cutoffOf is closest to `cutoff` (Hz).
float positionFor(float cutoff, float minimum, float maximum);

// The same on the product's knob, 20 to 20000 units.
float knobCutoff(float units);
float knobPositionFor(float cutoff);

}  // namespace qorv
