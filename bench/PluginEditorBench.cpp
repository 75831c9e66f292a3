// Opening the plug-in's editor in a host's X11 window, until its first paint is complete. Needs an X
// server (scripts/bench.sh starts a private one when there is none); the server does part of the work,
// so these are timed by the clock on the wall.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "PluginRig.h"

namespace {

using zq_bench::dispatch;

// A colour the editor's art does not have, so that an unpainted parent shows.
constexpr unsigned long kParentBackground = 0xff00ff;
constexpr int kMaxReads = 100000;  // a paint that never completes ends the run instead of hanging it

// The host's side: a display of its own and a mapped parent window of the editor's size.
class HostWindow {
public:
    Display* display = XOpenDisplay(nullptr);
    Window parent = 0;
    int width = 0, height = 0;

    HostWindow(int w, int h) : width(w), height(h) {
        if (!display) return;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, 0, kParentBackground);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow() {
        if (!display) return;
        if (parent) XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    void* id() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }

    // What the server shows in the window now: one round trip. Empty if it cannot be read.
    std::vector<char> read() const {
        std::vector<char> pixels;
        XImage* image = XGetImage(display, parent, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.assign(image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * height);
        XDestroyImage(image);
        return pixels;
    }

    // Pixels read at depth 24 take four bytes each, rows `bytes_per_line` apart.
    bool showsOnlyBackground(const std::vector<char>& pixels) const {
        const std::size_t stride = pixels.size() / static_cast<std::size_t>(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, pixels.data() + y * stride + static_cast<std::size_t>(x) * 4, 4);
                if ((pixel & 0xffffff) != kParentBackground) return false;
            }
        return true;
    }
};

// What the editor shows once it has painted and the server has long caught up; empty on failure.
std::vector<char> settledEditor(AEffect* effect, const HostWindow& host) {
    if (dispatch(effect, effEditOpen, 0, host.id()) == 0) return {};
    XSync(host.display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<char> pixels = host.read();
    dispatch(effect, effEditClose);
    if (pixels.empty() || host.showsOnlyBackground(pixels)) return {};
    return pixels;
}

// Reads the window back until it shows `painted`; answers how many reads that took, or more than
// kMaxReads if it never did.
int readsUntilShown(const HostWindow& host, const std::vector<char>& painted) {
    int reads = 1;
    while (host.read() != painted && reads <= kMaxReads) ++reads;
    return reads;
}

// Argument 0: until effEditOpen returns, its paint sent to the server but maybe not yet drawn.
// Argument 1: until the server shows the whole editor, read back from the host's own connection as
// often as needed ("reads" counts the round trips per open, each a 200 x 236 image and a compare).
// The close after each open is not timed.
void BM_PluginEditorOpenToPainted(benchmark::State& state) {
    const bool untilShown = state.range(0) != 0;
    zq_bench::PluginRig rig;
    ERect* rect = nullptr;
    if (!rig.effect || dispatch(rig.effect, effEditGetRect, 0, &rect) == 0 || !rect) {
        state.SkipWithError("the plug-in has no editor rectangle");
        return;
    }
    HostWindow host(rect->right - rect->left, rect->bottom - rect->top);
    if (!host.display) {
        state.SkipWithError("no X display");
        return;
    }
    const std::vector<char> painted = settledEditor(rig.effect, host);
    if (painted.empty()) {
        state.SkipWithError("the editor did not open or paint");
        return;
    }
    int64_t reads = 0;
    for (auto _ : state) {
        if (dispatch(rig.effect, effEditOpen, 0, host.id()) == 0) {
            state.SkipWithError("the editor did not open");
            break;
        }
        if (untilShown) {
            const int n = readsUntilShown(host, painted);
            reads += n;
            if (n > kMaxReads) {
                state.SkipWithError("the editor's paint never completed");
                break;
            }
        }
        state.PauseTiming();
        dispatch(rig.effect, effEditClose);
        XSync(host.display, False);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    if (untilShown)
        state.counters["reads"] =
            benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PluginEditorOpenToPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
