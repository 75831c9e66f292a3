// What the X11 tests share besides their server: bounded waiting, the pointer driven through XTest, and
// comparing what a window shows with a picture. Include it last: Xlib's macros (None, Bool, ...) clash
// with the framework's headers.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZQ/Pic/Pic.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace x11test {

inline void pause(int milliseconds) { ::poll(nullptr, 0, milliseconds); }

// Polls `condition` every 10 ms; false when `limit` passed first.
template <class Condition>
bool within(std::chrono::milliseconds limit, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pause(10);
    }
    return true;
}

// A host's window: top level at the screen's origin (so screen and window positions agree), mapped;
// 0 when the server did not report it mapped in time.
inline Window mappedWindow(Display* display, int width, int height,
                           std::chrono::milliseconds limit = std::chrono::seconds(3)) {
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display, w, StructureNotifyMask);
    XMapWindow(display, w);
    XEvent e;
    if (within(limit, [&] { return XCheckTypedWindowEvent(display, w, MapNotify, &e); })) return w;
    XDestroyWindow(display, w);
    return 0;
}

// The pointer to (x, y) of the screen, and button 1, as real events through the server.
inline void pointerTo(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}
inline void button(Display* display, bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
}

// Empty when `window` shows `expected` in its low 24 bits (a depth-24 visual has no alpha), each
// channel within `tolerance`; otherwise where it first differs.
inline std::string differenceFrom(Display* display, Window window, const ZQ_Pic<ZQ_Pix_A32>& expected,
                                  int tolerance) {
    XImage* image = XGetImage(display, window, 0, 0, expected.width, expected.height, AllPlanes, ZPixmap);
    if (!image) return "no image of the window";
    std::string difference;
    for (int y = 0; y < expected.height && difference.empty(); ++y)
        for (int x = 0; x < expected.width && difference.empty(); ++x) {
            const unsigned long got = XGetPixel(image, x, y) & 0xFFFFFF;
            const unsigned long want = expected.row(y)[x].word() & 0xFFFFFF;
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > tolerance) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d, %d) shows %06lX, not %06lX", x, y, got, want);
                    difference = text;
                    break;
                }
        }
    XDestroyImage(image);
    return difference;
}

// Waits (bounded) until the window that `find` names (0 while there is none) shows `expected`.
template <class FindWindow>
testing::AssertionResult showsWithin(std::chrono::milliseconds limit, Display* display, FindWindow find,
                                     const ZQ_Pic<ZQ_Pix_A32>& expected, int tolerance) {
    std::string difference = "no window";
    const bool same = within(limit, [&] {
        const Window window = find();
        if (!window) return false;
        difference = differenceFrom(display, window, expected, tolerance);
        return difference.empty();
    });
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure() << difference;
}

}  // namespace x11test
