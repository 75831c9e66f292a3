/*
 * Turns knob positions into cutoffs by a square law and back by a square root with a short search.
 * Both directions divide by the range, so maximum must lie above minimum.
 */
#include "qorv/app/CutoffLaw.h"

#include <algorithm>
#include <cmath>

#include "qorv/app/EditorLayout.h"

namespace qorv {

float cutoffOf(float position, float minimum, float maximum) {
    // On the product's knob the midpoint 10010 gives t = 0.5, squared 0.25, and so 5015 Hz.
    float t = (position - minimum) / (maximum - minimum);
    t = t * t;
    return (maximum - minimum) * t + minimum;
}

float positionFor(float cutoff, float minimum, float maximum) {
    const double span = double(maximum) - minimum;
    // The clamp sends a cutoff outside the range to the nearer end and keeps the root's argument
    // from going negative.
    const double t = std::sqrt(std::clamp((double(cutoff) - minimum) / span, 0.0, 1.0));
    const float estimate = std::clamp(static_cast<float>(minimum + t * span), minimum, maximum);
    // cutoffOf rounds in float on its way, so the nearest answer may be a few steps of float beside
    // the exact inverse.
    float best = estimate, below = estimate, above = estimate;
    const auto distance = [&](float p) { return std::fabs(cutoffOf(p, minimum, maximum) - cutoff); };
    // Tries up to eight neighbours on each side; a tie keeps the earlier candidate.
    for (int step = 0; step < 8; ++step) {
        below = std::max(std::nextafter(below, minimum), minimum);
        above = std::min(std::nextafter(above, maximum), maximum);
        for (float p : {below, above})
            if (distance(p) < distance(best)) best = p;
    }
    return best;
}

float knobCutoff(float units) { return cutoffOf(units, layout::kKnobMin, layout::kKnobMax); }

float knobPositionFor(float cutoff) { return positionFor(cutoff, layout::kKnobMin, layout::kKnobMax); }

}  // namespace qorv
