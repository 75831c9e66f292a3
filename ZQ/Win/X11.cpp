#include "ZQ/Win/X11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

struct ZQ_Win_X11::Connection {
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
    XImage* image = nullptr;  // over the back buffer's memory, which we own
    int wakeRead = -1, wakeWrite = -1;
    std::thread events;
    std::atomic<bool> stopping{false};
    // Set by the error handlers: the window is gone with its parent, or the server is.
    std::atomic<bool> windowGone{false};
    std::atomic<bool> displayDead{false};
    std::atomic<bool> refused{false};  // any request failed; checked once, when opening
    // Guards every Xlib call on `display`, since Xlib's own locks are not ours to switch on.
    std::mutex xlock;

    bool usable() const { return !windowGone && !displayDead; }
    void wake() const {
        const char byte = 1;
        // A full pipe already wakes the thread; nothing to do then.
        [[maybe_unused]] ssize_t n = ::write(wakeWrite, &byte, 1);
    }
};

namespace {

// XSetErrorHandler and XSetIOErrorHandler are process-wide: ours are installed once, answer for our
// Displays and hand everything else to the handlers that were there before.
struct ErrorRouting {
    std::mutex lock;
    std::vector<ZQ_Win_X11::Connection*> ours;
    XErrorHandler previous = nullptr;
    XIOErrorHandler previousIO = nullptr;
    bool installed = false;
};

ErrorRouting& errorRouting() {
    static ErrorRouting routing;
    return routing;
}

int onXError(Display* display, XErrorEvent* error) {
    ErrorRouting& routing = errorRouting();
    XErrorHandler previous;
    {
        std::lock_guard guard(routing.lock);
        for (ZQ_Win_X11::Connection* c : routing.ours)
            if (c->display == display) {
                // This Display names only our window, its parent and its colormap: a missing window
                // means the parent was destroyed (or never existed), and from then on nothing is drawn.
                if (error->error_code == BadWindow || error->error_code == BadDrawable) c->windowGone = true;
                c->refused = true;
                return 0;
            }
        previous = routing.previous;
    }
    return previous ? previous(display, error) : 0;
}

// Called by Xlib instead of exit() when our connection breaks: the event thread ends and the
// Display is only closed, never used again.
void onXConnectionLost(Display*, void* connection) {
    static_cast<ZQ_Win_X11::Connection*>(connection)->displayDead = true;
}

// Xlib's own handler for a broken connection ends the process; for ours it must return, so that the
// exit handler above is reached instead.
int onXIOError(Display* display) {
    ErrorRouting& routing = errorRouting();
    XIOErrorHandler previous;
    {
        std::lock_guard guard(routing.lock);
        for (ZQ_Win_X11::Connection* c : routing.ours)
            if (c->display == display) {
                c->displayDead = true;
                return 0;
            }
        previous = routing.previousIO;
    }
    return previous ? previous(display) : 0;
}

void route(ZQ_Win_X11::Connection* c) {
    ErrorRouting& routing = errorRouting();
    std::lock_guard guard(routing.lock);
    if (!routing.installed) {
        routing.previous = XSetErrorHandler(&onXError);
        routing.previousIO = XSetIOErrorHandler(&onXIOError);
        routing.installed = true;
    }
    routing.ours.push_back(c);
}

void unroute(ZQ_Win_X11::Connection* c) {
    ErrorRouting& routing = errorRouting();
    std::lock_guard guard(routing.lock);
    routing.ours.erase(std::remove(routing.ours.begin(), routing.ours.end(), c), routing.ours.end());
}

// A server that went away may not have been noticed yet: one that shuts down destroys our window
// first, and its DestroyNotify can end the event thread before the hang-up is read. The socket tells:
// after a hang-up Xlib must not be used again, or it meets the broken connection mid-request.
bool hungUp(Display* display) {
    pollfd socket{ConnectionNumber(display), 0, 0};
    return ::poll(&socket, 1, 0) > 0 && (socket.revents & (POLLHUP | POLLERR)) != 0;
}

bool littleEndianHost() {
    const uint16_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1;
}

// Pushes one finished cell from the back buffer to the child window.
void presentCell(void* context, const ZQ_Rect& area, const ZQ_Pic_Base<ZQ_Pix_A32>&, int32_t column,
                 int32_t row) {
    auto* c = static_cast<ZQ_Win_X11::Connection*>(context);
    std::lock_guard guard(c->xlock);
    if (!c->usable()) return;
    XPutImage(c->display, c->window, c->gc, c->image, area.left - column * ZQ_Win::kCellSize,
              area.top - row * ZQ_Win::kCellSize, area.left, area.top, static_cast<unsigned>(area.width()),
              static_cast<unsigned>(area.height()));
}

// Sends what painting queued and, when Xlib read events meanwhile, tells the event thread: its poll
// would not see them on the socket.
void flushAfterPaint(ZQ_Win_X11::Connection* c) {
    bool queued = false;
    {
        std::lock_guard guard(c->xlock);
        if (c->displayDead) return;
        XFlush(c->display);
        queued = !c->displayDead && XEventsQueued(c->display, QueuedAlready) > 0;
    }
    if (queued) c->wake();
}

}  // namespace

ZQ_Win_X11::ZQ_Win_X11(int32_t width, int32_t height) : ZQ_Win(width, height) {}

ZQ_Win_X11::~ZQ_Win_X11() { hwnd(0); }

unsigned long ZQ_Win_X11::hwnd(unsigned long newParent) {
    if (newParent == parent) return parent;
    if (parent) close();
    parent = newParent;
    if (parent && !open()) parent = 0;
    return parent;
}

bool ZQ_Win_X11::lost() const {
    std::shared_lock guard(connectionLock_);
    return connection_ && !connection_->usable();
}

bool ZQ_Win_X11::open() {
    if (width <= 0 || height <= 0 || !back_buffer.pixels) return false;
    std::unique_ptr<Connection> c(new (std::nothrow) Connection);
    if (!c) return false;
    c->display = XOpenDisplay(nullptr);
    if (!c->display) {
        std::fprintf(stderr, "ZQ_Win_X11: cannot open the display\n");
        return false;
    }
    Display* d = c->display;
    XSetIOErrorExitHandler(d, &onXConnectionLost, c.get());
    route(c.get());

    // The back buffer's layout is a depth-24 TrueColor visual's: 0x00RRGGBB in 32-bit words.
    XVisualInfo visual{};
    const bool matching = XMatchVisualInfo(d, DefaultScreen(d), 24, TrueColor, &visual) &&
                          visual.red_mask == 0xFF0000 && visual.green_mask == 0xFF00 &&
                          visual.blue_mask == 0xFF;
    int pipeEnds[2] = {-1, -1};
    bool ok = matching && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0;
    c->wakeRead = pipeEnds[0];
    c->wakeWrite = pipeEnds[1];
    if (ok) {
        c->colormap = XCreateColormap(d, parent, visual.visual, AllocNone);
        XSetWindowAttributes attributes{};
        attributes.colormap = c->colormap;
        attributes.border_pixel = 0;
        attributes.background_pixmap = None;  // every pixel comes from the back buffer
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                LeaveWindowMask | StructureNotifyMask;
        c->window = XCreateWindow(d, parent, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, 24, InputOutput, visual.visual,
                                  CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attributes);
        // Two copies of the module in one host name their windows apart.
        char className[32];
        std::snprintf(className, sizeof className, "ZQFRAMEx%8.8X",
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(hInstance) & 0xFFFFFFFFu));
        XClassHint hint{className, className};
        XSetClassHint(d, c->window, &hint);
        XStoreName(d, c->window, "Window");
        c->gc = XCreateGC(d, c->window, 0, nullptr);
        c->image =
            XCreateImage(d, visual.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(back_buffer.pixels),
                         static_cast<unsigned>(back_buffer.width), static_cast<unsigned>(back_buffer.height),
                         32, back_buffer.width * static_cast<int>(sizeof(ZQ_Pix_A32)));
        if (c->image) {
            // The words are in the host's order; Xlib swaps them if the server's differs.
            c->image->byte_order = littleEndianHost() ? LSBFirst : MSBFirst;
            c->image->bitmap_bit_order = c->image->byte_order;
        }
        XMapWindow(d, c->window);
        // A parent that does not exist shows up here as BadWindow.
        XSync(d, False);
        ok = c->image && c->usable() && !c->refused;
    }

    Connection* made = c.get();
    {
        std::unique_lock guard(connectionLock_);
        connection_ = std::move(c);
        handle = made->window;
        if (ok) {
            // No exception may leave the framework: a thread that cannot be made leaves the window closed.
            try {
                made->events = std::thread([this] { runEvents(); });
            } catch (...) {
                ok = false;
            }
        }
    }
    if (!ok) close();
    return ok;
}

void ZQ_Win_X11::close() {
    std::unique_ptr<Connection> c;
    {
        std::unique_lock guard(connectionLock_);
        if (!connection_) return;
        connection_->stopping = true;
        connection_->wake();
    }
    // Unlocked: the event thread may be repainting through the shared lock while it winds down.
    if (connection_->events.joinable()) connection_->events.join();
    {
        std::unique_lock guard(connectionLock_);
        c = std::move(connection_);
        handle = 0;
    }
    Display* d = c->display;
    if (c->image) {
        c->image->data = nullptr;  // the back buffer's memory is ours
        XDestroyImage(c->image);
    }
    if (!c->displayDead && hungUp(d)) c->displayDead = true;
    if (!c->displayDead) {
        if (c->gc) XFreeGC(d, c->gc);
        if (c->window && !c->windowGone) XDestroyWindow(d, c->window);
        if (c->colormap) XFreeColormap(d, c->colormap);
        XSync(d, False);
        XCloseDisplay(d);
    } else {
        // After a broken connection Xlib's XCloseDisplay waits for replies that never come: only the
        // socket is closed, and the Display's bookkeeping (a few kilobytes, once per lost server) stays.
        ::close(ConnectionNumber(d));
#if defined(__SANITIZE_ADDRESS__)
        // The Display and the GC's client side stay on purpose; the leak checker is told so.
        __lsan_ignore_object(d);
        if (c->gc) __lsan_ignore_object(c->gc);
#endif
    }
    unroute(c.get());
    if (c->wakeRead >= 0) ::close(c->wakeRead);
    if (c->wakeWrite >= 0) ::close(c->wakeWrite);
}

void ZQ_Win_X11::repaint(const ZQ_Rect& rect) {
    std::shared_lock guard(connectionLock_);
    Connection* c = connection_.get();
    if (!c || !c->usable()) return;
    paint(rect.intersect({0, 0, width, height}), &presentCell, c);
    flushAfterPaint(c);
}

void ZQ_Win_X11::runEvents() {
    Connection* c = connection_.get();  // stays until this thread has been joined
    Display* d = c->display;
    const int socket = ConnectionNumber(d);
    constexpr int kBatch = 64;
    XEvent batch[kBatch];
    while (!c->stopping && c->usable()) {
        // Read under our lock, act without it: acting paints, which takes the paint lock first.
        int n = 0;
        bool more = false;
        {
            std::lock_guard guard(c->xlock);
            while (n < kBatch && !c->displayDead && XPending(d) > 0) XNextEvent(d, &batch[n++]);
            more = !c->displayDead && XEventsQueued(d, QueuedAlready) > 0;
        }
        for (int i = 0; i < n && !c->stopping; ++i) {
            const XEvent& e = batch[i];
            if (e.xany.window != c->window) continue;
            switch (e.type) {
                case Expose: {
                    const ZQ_Rect area{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                       e.xexpose.y + e.xexpose.height};
                    paint(area.intersect({0, 0, width, height}), &presentCell, c);
                    flushAfterPaint(c);
                    break;
                }
                case ButtonPress:
                    if (e.xbutton.button == Button1) buttonDown(e.xbutton.x, e.xbutton.y);
                    break;
                case ButtonRelease:
                    if (e.xbutton.button == Button1) buttonUp();
                    break;
                case MotionNotify: mouseMove(e.xmotion.x, e.xmotion.y); break;
                case LeaveNotify:
                    // The state is the one before the event: a held button keeps the drag going.
                    mouseLeft((e.xcrossing.state & Button1Mask) != 0);
                    break;
                case DestroyNotify:
                    if (e.xdestroywindow.window == c->window) c->windowGone = true;
                    break;
                default: break;
            }
        }
        if (more || n == kBatch) continue;
        if (c->stopping || !c->usable()) break;
        pollfd waits[2] = {{socket, POLLIN, 0}, {c->wakeRead, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) continue;  // interrupted by a signal
        if (waits[1].revents & POLLIN) {
            char drained[64];
            while (::read(c->wakeRead, drained, sizeof drained) > 0) {
            }
        }
        // A hang-up is left to XPending, which then reports the lost connection through our handler.
    }
}
