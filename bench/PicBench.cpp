// Drawing speed: the blend per pixel and one frame of the large knob drawn onto the editor.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ZQ/Pic/Pic.h"
#include "ZQ/Vid/Vid.h"
#include "ZQ/Wid/Knob.h"
#include "qorv/app/HeadlessProduct.h"

namespace {

// A 200 x 236 picture of mixed alpha (opaque, transparent and everything between) blended onto an
// opaque one of the same size: the editor's area, once.
void BM_BlendPerPixel(benchmark::State& state) {
    ZQ_Pic<ZQ_Pix_A32> source, target;
    source.create(200, 236);
    target.create(200, 236);
    for (int y = 0; y < 236; ++y)
        for (int x = 0; x < 200; ++x) {
            source.row(y)[x] = {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t((x * 7 + y * 3) & 255)};
            target.row(y)[x] = {uint8_t(y), uint8_t(x), 40, 255};
        }
    for (auto _ : state) {
        source.blend(target, 0, 0, {0, 0, 200, 236});
        benchmark::DoNotOptimize(target.pixels);
        benchmark::ClobberMemory();
    }
    const int64_t pixels = state.iterations() * 200 * 236;
    state.SetItemsProcessed(pixels);
    state.counters["per_pixel"] = benchmark::Counter(
        static_cast<double>(pixels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlendPerPixel);

// One whole 64 x 64 frame of the cutoff knob, decoded block by block onto the editor's background;
// the frame changes every time, as a drag does.
void BM_DrawKnobFrame(benchmark::State& state) {
    ZQ_Pic<ZQ_Pix_A32> target;
    qorv::HeadlessProduct product;
    ZQ_Wid_Knob* knob = product.knob();
    if (!knob || knob->strip.frame_count == 0 || !product.paintEditor(target)) {
        state.SkipWithError("the editor or its knob strip is missing");
        return;
    }
    const ZQ_Rect frameArea{0, 0, knob->width, knob->height};
    uint32_t frame = 0;
    for (auto _ : state) {
        knob->strip.draw_frame(frame, target, knob->left, knob->top, frameArea);
        frame = (frame + 1) % knob->strip.frame_count;
        benchmark::DoNotOptimize(target.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawKnobFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
