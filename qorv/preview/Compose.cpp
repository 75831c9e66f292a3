/*
 * Draws the editor in layers: the fixed pictures in table order, then the button's frame, then the
 * knob's on top. A resource that cannot be mapped ends the drawing, and the target keeps what was
 * drawn before it.
 */
#include "qorv/preview/Compose.h"

#include "ZQ/Vid/Vid.h"
#include "qorv/app/EditorLayout.h"

using namespace qorv::layout;

int knobFrame(float value, int frameCount) {
    // From 20 to 20000 with 101 frames, 1500 gives 100 * 1480 / 19980 = 7.4, so frame 7; the last
    // frame appears only at the maximum.
    return static_cast<int>(static_cast<float>(frameCount - 1) * (value - kKnobMin) / (kKnobMax - kKnobMin));
}

namespace {

bool drawStrip(const Piece& piece, int frame, ZQ_Pic<ZQ_Pix_A32>& target) {
    ZQ_Vid strip;
    if (!strip.map(ZQ_resource(piece.resource))) return false;
    strip.draw_frame(static_cast<uint32_t>(frame), target, piece.left, piece.top,
                     {0, 0, piece.width, piece.height});
    return true;
}

}  // namespace

bool composeEditor(ZQ_Pic<ZQ_Pix_A32>& target, const EditorLook& look) {
    target.create(kWidth, kHeight);
    for (const Piece& piece : kPictures) {
        ZQ_Pic_Base<ZQ_Pix_A32> picture;
        if (!picture.map(ZQ_resource(piece.resource))) return false;
        // A zero size in the table means the picture's own.
        const int32_t width = piece.width ? piece.width : picture.width;
        const int32_t height = piece.height ? piece.height : picture.height;
        picture.blend(target, piece.left, piece.top, {0, 0, width, height});
    }
    // Mapped here only for its frame count; drawStrip maps the strip again to draw it.
    ZQ_Vid knob;
    if (!knob.map(ZQ_resource(kKnob.resource))) return false;
    return drawStrip(kButton, look.buttonLit ? 1 : 0, target) &&
           drawStrip(kKnob, knobFrame(look.knobValue, static_cast<int>(knob.frame_count)), target);
}
