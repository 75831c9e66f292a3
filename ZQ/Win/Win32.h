// The frame window on Windows: a child window inside the host's window, of a window class registered
// for this module, whose messages arrive on the thread that opened it (the host's window thread). The
// back buffer is a DIB section with a memory device context, from which each finished cell is copied to
// the screen. This header needs no windows.h.
#pragma once

#include <shared_mutex>

#include "ZQ/Win/Win.h"

struct HWND__;

class ZQ_API ZQ_Win_Win32 : public ZQ_Win {
public:
    HWND__* parent = nullptr;
    HWND__* handle = nullptr;  // the child window, while there is a parent
    // A leave notice has been asked for and has not come yet.
    bool tracking = false;

    ZQ_Win_Win32(int32_t width, int32_t height);
    // Closes the window as hwnd(nullptr) does, before the widgets are detached.
    ~ZQ_Win_Win32() override;

    // Gives the window a parent window or takes it away with null, and answers the parent in effect:
    // null as well when the child window could not be made. Call it on the thread that runs the
    // parent's messages; the child window's messages then arrive there.
    HWND__* hwnd(HWND__* newParent);

    // Paints `rect` onto the child window at once, on the caller's thread; nothing while closed.
    void repaint(const ZQ_Rect& rect) override;

    struct Messages;  // the window procedure's part, in Win32.cpp

private:
    bool open();
    void close();

    // Keeps the child window and the back buffer's device context alive for repaints from other
    // threads: shared by them, exclusive while the window is made or taken down (by us or with the
    // host's window).
    std::shared_mutex openLock_;
};
