// The level meter on the product's map I41X89 (8 vertical meters of 44 segments): a level change from
// 0 to 1 and back, which paints only the segments passed, each within its box; the same change shown,
// each step repainting the meter's rectangle through the frame window; and that repaint of the whole
// meter picture alone, the baseline.
#include <benchmark/benchmark.h>

#include <memory>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Pic/Pic.h"
#include "ZQ/Wid/Pal.h"
#include "ZQ/Win/Win.h"

namespace {

// Shows every repaint at once in a picture of its size, as the platform window shows it on screen.
class ShownWin : public ZQ_Win {
public:
    ShownWin(int32_t w, int32_t h) : ZQ_Win(w, h) { screen.create(w, h); }
    void repaint(const ZQ_Rect& rect) override { paint(rect, screen); }
    ZQ_Pic<ZQ_Pix_A32> screen;
};

char cMeter[] =
    "ZQ_Wid_Pal -w 41 -h 89 -res i41x89 -ln %o -ch r -cg 0 -mn 0 -mx 43 -rl 0.8 -bg %i -fg %i -rg %i";
char cAttach[] = "ZQ_Wid %o -win %o";

// A meter of meter 0 attached to `window`, its line prepared; null when the map is missing.
ZQ_Wid_Pal* makeMeter(ZQ_Wid_Pal_Line& line, ZQ_Win& window) {
    ZQ_Wid_Pal* meter = nullptr;
    ZQ_command(cMeter, &meter, &line, int32_t(0xFF202020), int32_t(0xFF00FF00), int32_t(0xFFFF0000));
    if (!meter || meter->map.width != 41) {
        delete meter;
        return nullptr;
    }
    ZQ_command(cAttach, meter, &window);
    meter->level(0.0f, true);
    return meter;
}

// Runs `step(meter, window)` as the timed work on a meter of its own window; without the map there is
// nothing to time.
template <class Step>
void runOnMeter(benchmark::State& state, Step step) {
    ShownWin window(41, 89);
    ZQ_Wid_Pal_Line line;
    std::unique_ptr<ZQ_Wid_Pal> meter(makeMeter(line, window));
    if (!meter) {
        state.SkipWithError("the map I41X89 is missing");
        return;
    }
    for (auto _ : state) {
        step(*meter, window);
        benchmark::ClobberMemory();
    }
}

void BM_MeterLevelUpAndDown(benchmark::State& state) {
    runOnMeter(state, [](ZQ_Wid_Pal& meter, ShownWin&) {
        meter.level(1.0f, true);
        meter.level(0.0f, true);
        benchmark::DoNotOptimize(meter.picture.pixels);
    });
}
BENCHMARK(BM_MeterLevelUpAndDown)->Unit(benchmark::kMicrosecond);

void BM_MeterLevelUpAndDownShown(benchmark::State& state) {
    runOnMeter(state, [](ZQ_Wid_Pal& meter, ShownWin& window) {
        meter.level(1.0f, false);
        meter.level(0.0f, false);
        benchmark::DoNotOptimize(window.screen.pixels);
    });
}
BENCHMARK(BM_MeterLevelUpAndDownShown)->Unit(benchmark::kMicrosecond);

// The baseline: the whole meter picture composed and shown once.
void BM_MeterFullRepaint(benchmark::State& state) {
    runOnMeter(state, [](ZQ_Wid_Pal& meter, ShownWin& window) {
        window.repaint(meter.rect());
        benchmark::DoNotOptimize(window.screen.pixels);
    });
}
BENCHMARK(BM_MeterFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
