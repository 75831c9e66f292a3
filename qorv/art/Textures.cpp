// The two opaque textures: the editor's background and the control panel's plate. Both repeat, so
// every feature has a period that divides the picture's size.
#include <cmath>

#include "qorv/art/Art.h"

namespace qorv::art {

namespace {

constexpr int kBackgroundSize = 63;
constexpr int kPanelSize = 128;

Image background() {
    using namespace theme;
    Canvas canvas(kBackgroundSize, kBackgroundSize);
    canvas.shade(8, [](float x, float y) {
        // Stripes run along x + y; their period divides the tile, so they meet across its edges.
        const float u = std::fmod(x + y, float(kStripePeriod));
        const float stripe = u < kStripeWidth ? 1.0f : 0.0f;
        const int px = int(x), py = int(y);
        const float grain = kBackgroundGrain * whiteNoise(px, py, kBackgroundSize, kBackgroundSeed) +
                            1.2f * smoothNoise(x, y, kBackgroundSize, 9, kBackgroundSeed + 1);
        return paint(lift(mix(kBackground, kBackgroundStripe, stripe), grain));
    });
    return canvas.image();
}

// A fine powder-coat grain with faint horizontal brushing and a slow mottle.
Image panel() {
    using namespace theme;
    Canvas canvas(kPanelSize, kPanelSize);
    canvas.shade(1, [](float x, float y) {
        const int px = int(x), py = int(y);
        float brushed = 0.0f;
        for (int k = -6; k <= 6; ++k) brushed += whiteNoise(px + k, py, kPanelSize, kPanelSeed + 7);
        brushed /= std::sqrt(13.0f);
        const float grain =
            kPanelGrain * (0.55f * whiteNoise(px, py, kPanelSize, kPanelSeed) + 0.45f * brushed) +
            kPanelMottle * smoothNoise(x, y, kPanelSize, 16, kPanelSeed + 3);
        return paint(lift(kPanel, grain));
    });
    return canvas.image();
}

}  // namespace

std::vector<Resource> textures() { return {{"BGND", {background()}}, {"GMM", {panel()}}}; }

}  // namespace qorv::art
