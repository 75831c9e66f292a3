// The frame window on X11: a child window inside the host's window, on a Display connection of its
// own, with one event thread that turns the window's events into the mouse operations and paints what
// is exposed. Every Xlib request on that Display is made under one mutex of ours, so a repaint may come
// from any thread without XInitThreads. This header needs no X11.
#pragma once

#include <memory>
#include <shared_mutex>

#include "ZQ/Win/Win.h"

class ZQ_API ZQ_Win_X11 : public ZQ_Win {
public:
    // X11 Window ids; 0 is none.
    unsigned long parent = 0;
    unsigned long handle = 0;  // the child window, while open

    ZQ_Win_X11(int32_t width, int32_t height);
    // Closes the window as hwnd(0) does, before the widgets are detached.
    ~ZQ_Win_X11() override;

    // Gives the window a parent (an X11 Window id) or takes it away with 0, and answers the parent in
    // effect: 0 as well when no display could be reached or the parent does not exist.
    unsigned long hwnd(unsigned long newParent);

    // Paints `rect` onto the child window at once, on the caller's thread; nothing while closed.
    void repaint(const ZQ_Rect& rect) override;
    unsigned long ownerId() const override { return parent; }

    // True once the child window has been destroyed under us (with its parent) or the X server went
    // away; the window stays open in name until hwnd(0).
    bool lost() const;

    struct Connection;  // the Display, the child window and the event thread, in X11.cpp

private:
    bool open();
    void close();
    void runEvents();

    std::unique_ptr<Connection> connection_;
    // Keeps the connection alive for repaints from other threads: shared by them, exclusive while it
    // is made or taken down. The event thread never takes it; closing joins that thread first.
    mutable std::shared_mutex connectionLock_;
};
