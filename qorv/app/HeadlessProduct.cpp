/*
 * Drives the application as a host would: parameters change by a stored payload and its
 * notification, and sound passes from the input buffer through one pipe run to the output buffer.
 * The accessors read the application's tables at each call and cache nothing, and ready() tells
 * whether the pointers that runPiece() follows are there. The frame window comes into being only
 * when openEditor() or paintEditor() is first called.
 */
#include "qorv/app/HeadlessProduct.h"

#include <algorithm>
#include <cstring>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Sound/Buffer.h"
#include "ZQ/Sound/Effect.h"
#include "ZQ/Sound/Soundpipe.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Win/Win.h"

namespace qorv {

namespace {
// Writable and alive as long as the program, as the interpreter needs its commands.
char cClock[] = "ZQ_Effect %o -clock %i";
}  // namespace

HeadlessProduct::HeadlessProduct(int32_t sampleRate) {
    application.init();
    // Without a positive rate and a pipe, application.sampleRate keeps what init() left in it.
    if (sampleRate > 0 && pipe()) {
        application.sampleRate = sampleRate;
        pipe()->effects.forEach<ZQ_Effect>(
            [sampleRate](ZQ_Effect* effect) { ZQ_command(cClock, static_cast<void*>(effect), sampleRate); });
    }
}

HeadlessProduct::~HeadlessProduct() {
    // window_ is declared after application and so is destroyed before it; close() runs here,
    // while both still exist.
    if (window_) application.close();
    application.exit();
}

bool HeadlessProduct::ready() const {
    return pipe() && input() && output() && input()->primary && output()->primary;
}

ZQ_Soundpipe* HeadlessProduct::pipe() const {
    return static_cast<ZQ_Soundpipe*>(application.objects[ZQ_Application::kPipe]);
}

ZQ_Buffer* HeadlessProduct::input() const {
    return static_cast<ZQ_Buffer*>(application.objects[ZQ_Application::kInputBuffer]);
}

ZQ_Buffer* HeadlessProduct::output() const {
    return static_cast<ZQ_Buffer*>(application.objects[ZQ_Application::kOutputBuffer]);
}

ZQ_Effect* HeadlessProduct::filter() const {
    return static_cast<ZQ_Effect*>(application.objects[ZQ_Application::kHipass]);
}

ZQ_Wid_Knob* HeadlessProduct::knob() const {
    // A widget of another type in the slot answers null here, not a wrongly typed pointer.
    return dynamic_cast<ZQ_Wid_Knob*>(application.widget(ZQ_Application::kSlotKnob));
}

void HeadlessProduct::setState(bool on) {
    ZQ_Application::Param& state = application.stateParam;
    // Only the payload is stored, not the kind; the change reaction sets the switch kind itself.
    state.payload = ZQ_value::ofInt(on ? 1 : 0).payload;
    state.changed(application.datumFor(state));
}

void HeadlessProduct::setKnob(float units) {
    ZQ_Application::Param& frequency = application.frequencyParam;
    frequency.payload = ZQ_value::ofFloat(units).payload;
    frequency.changed(application.datumFor(frequency));
}

const int32_t* HeadlessProduct::runPiece(const int32_t* samples, int32_t n) {
    // A negative count becomes 0, and a count beyond the smaller buffer is cut to its capacity.
    n = std::clamp(n, 0, std::min(input()->capacity, output()->capacity));
    std::memcpy(input()->primary, samples, sizeof(int32_t) * static_cast<std::size_t>(n));
    ZQ_Soundpipe::m_bl(pipe(), ZQ_value::ofInt(n));
    pipe()->process();
    return output()->primary;
}

void HeadlessProduct::run(const int32_t* in, int32_t* out, std::size_t frames) {
    const auto piece = static_cast<std::size_t>(application.maxBlock);
    // With a maxBlock of 512, say, 1200 frames run as 512, 512 and 176. Each piece is copied out
    // at once because the next run reuses the output buffer. maxBlock must be above 0 for start to
    // advance.
    for (std::size_t start = 0; start < frames; start += piece) {
        const auto n = static_cast<int32_t>(std::min(piece, frames - start));
        std::memcpy(out + start, runPiece(in + start, n), sizeof(int32_t) * static_cast<std::size_t>(n));
    }
}

ZQ_Win& HeadlessProduct::openEditor() {
    if (!window_) {
        window_ = std::make_unique<ZQ_Win>(application.width, application.height);
        application.open(window_.get());
    }
    return *window_;
}

bool HeadlessProduct::paintEditor(ZQ_Pic<ZQ_Pix_A32>& target) {
    ZQ_Win& window = openEditor();
    target.create(window.width, window.height);
    return window.paint(ZQ_Rect{0, 0, window.width, window.height}, target);
}

}  // namespace qorv
