// The frame window's painting, headless, on the product's own editor: a knob's repaint when its
// position changes, and the first full paint of the editor's window with every widget the application
// makes, texts included.
#include <benchmark/benchmark.h>

#include <memory>

#include "ZQ/Pic/Pic.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Win/Win.h"
#include "qorv/app/HeadlessProduct.h"

namespace {

// A drag step: the knob moves one position and only its 64 x 64 rectangle is painted again.
void BM_KnobRepaint(benchmark::State& state) {
    qorv::HeadlessProduct product;
    ZQ_Wid_Knob* knob = product.knob();
    ZQ_Pic<ZQ_Pix_A32> screen;
    if (!knob || knob->strip.frame_count == 0 || !product.paintEditor(screen)) {
        state.SkipWithError("the editor or its knob strip is missing");
        return;
    }
    ZQ_Win& win = product.openEditor();
    const auto frames = static_cast<int32_t>(knob->strip.frame_count);
    for (auto _ : state) {
        knob->frame = (knob->frame + 1) % frames;
        win.paint(knob->rect(), screen);
        benchmark::DoNotOptimize(screen.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnobRepaint)->Unit(benchmark::kMicrosecond);

// Opening the editor: a new window, the application's widgets attached to it, painted once, whole.
// Only the paint is timed.
void BM_FirstFullPaint(benchmark::State& state) {
    qorv::HeadlessProduct product;
    ZQ_Application& app = product.application;
    ZQ_Pic<ZQ_Pix_A32> screen;
    screen.create(app.width, app.height);
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<ZQ_Win>(app.width, app.height);
        app.open(win.get());
        state.ResumeTiming();
        const bool painted = win->paint({0, 0, app.width, app.height}, screen);
        benchmark::DoNotOptimize(screen.pixels);
        benchmark::ClobberMemory();
        state.PauseTiming();
        app.close();
        win.reset();
        state.ResumeTiming();
        if (!painted) {
            state.SkipWithError("the paint timed out");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstFullPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
