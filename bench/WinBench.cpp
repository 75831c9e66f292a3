// The frame window's painting, headless: a knob's repaint when its position changes, and the first
// full paint of the editor's 200 x 236 window from its pictures, button and knob.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "ZQ/Pic/Pic.h"
#include "ZQ/Wid/Butt.h"
#include "ZQ/Wid/Knob.h"
#include "ZQ/Wid/Pic.h"
#include "ZQ/Win/Win.h"
#include "qorv/app/EditorLayout.h"

namespace {

namespace layout = qorv::layout;

// The editor's widgets, attached in its drawing order.
struct Editor {
    std::deque<ZQ_Wid_Pic> pictures;
    ZQ_Wid_Butt button;
    ZQ_Wid_Knob knob;

    bool attachTo(ZQ_Win& win) {
        for (const layout::Piece& piece : layout::kPictures) {
            ZQ_Wid_Pic& p = pictures.emplace_back();
            if (!p.picture.map(ZQ_resource(piece.resource))) return false;
            p.left = piece.left;
            p.top = piece.top;
            p.width = piece.width ? piece.width : p.picture.width;
            p.height = piece.height ? piece.height : p.picture.height;
            win.attach(&p);
        }
        return attachStrip(win, button, layout::kButton) && attachStrip(win, knob, layout::kKnob);
    }

    // A widget drawn from a filmstrip, at its place in the layout.
    template <typename Widget, typename Place>
    static bool attachStrip(ZQ_Win& win, Widget& widget, const Place& place) {
        if (!widget.strip.map(ZQ_resource(place.resource))) return false;
        widget.left = place.left;
        widget.top = place.top;
        widget.width = place.width;
        widget.height = place.height;
        win.attach(&widget);
        return true;
    }
};

// A drag step: the knob moves one position and only its 64 x 64 rectangle is painted again.
void BM_KnobRepaint(benchmark::State& state) {
    ZQ_Win win(layout::kWidth, layout::kHeight);
    Editor editor;
    if (!editor.attachTo(win)) {
        state.SkipWithError("the editor's pictures are missing");
        return;
    }
    ZQ_Pic<ZQ_Pix_A32> screen;
    screen.create(layout::kWidth, layout::kHeight);
    win.paint({0, 0, layout::kWidth, layout::kHeight}, screen);
    const int32_t frames = static_cast<int32_t>(editor.knob.strip.frame_count);
    for (auto _ : state) {
        editor.knob.frame = (editor.knob.frame + 1) % frames;
        win.paint(editor.knob.rect(), screen);
        benchmark::DoNotOptimize(screen.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KnobRepaint)->Unit(benchmark::kMicrosecond);

// Opening the editor: a new window with its widgets painted once, whole.
void BM_FirstFullPaint(benchmark::State& state) {
    ZQ_Pic<ZQ_Pix_A32> screen;
    screen.create(layout::kWidth, layout::kHeight);
    for (auto _ : state) {
        state.PauseTiming();
        auto win = std::make_unique<ZQ_Win>(layout::kWidth, layout::kHeight);
        auto editor = std::make_unique<Editor>();
        const bool attached = editor->attachTo(*win);
        state.ResumeTiming();
        if (!attached) {
            state.SkipWithError("the editor's pictures are missing");
            return;
        }
        win->paint({0, 0, layout::kWidth, layout::kHeight}, screen);
        benchmark::DoNotOptimize(screen.pixels);
        benchmark::ClobberMemory();
        state.PauseTiming();
        editor.reset();
        win.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstFullPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
