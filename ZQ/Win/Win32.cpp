#include "ZQ/Win/Win32.h"

#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace {

// The window class is the module's: two copies of the module in one host register two classes. It is
// unregistered with the last window, so that a module unloaded and loaded again never finds a class
// whose procedure pointed into its old copy.
struct WindowClass {
    std::mutex lock;
    int windows = 0;
    char name[32] = {};
};

WindowClass& windowClass() {
    static WindowClass registered;
    return registered;
}

HINSTANCE moduleInstance() {
    return hInstance ? static_cast<HINSTANCE>(hInstance) : GetModuleHandleA(nullptr);
}

// Where one paint goes: the screen's device context, and the back buffer's that the cells come from.
struct PaintTarget {
    HDC screen;
    HDC buffer;
};

void presentCell(void* context, const ZQ_Rect& area, const ZQ_Pic_Base<ZQ_Pix_A32>&, int32_t column,
                 int32_t row) {
    const auto* target = static_cast<const PaintTarget*>(context);
    BitBlt(target->screen, area.left, area.top, area.width(), area.height(), target->buffer,
           area.left - column * ZQ_Win::kCellSize, area.top - row * ZQ_Win::kCellSize, SRCCOPY);
}

LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool registerClass() {
    WindowClass& registered = windowClass();
    std::lock_guard guard(registered.lock);
    if (registered.windows == 0) {
        std::snprintf(
            registered.name, sizeof registered.name, "ZQFRAMEx%8.8X",
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(moduleInstance()) & 0xFFFFFFFFu));
        WNDCLASSA description{};
        description.lpfnWndProc = &frameProcedure;
        description.hInstance = moduleInstance();
        description.lpszClassName = registered.name;
        if (!RegisterClassA(&description)) return false;
    }
    ++registered.windows;
    return true;
}

void unregisterClass() {
    WindowClass& registered = windowClass();
    std::lock_guard guard(registered.lock);
    if (--registered.windows == 0) UnregisterClassA(registered.name, moduleInstance());
}

}  // namespace

struct ZQ_Win_Win32::Messages {
    static bool handle(ZQ_Win_Win32& frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer) {
        (void)wParam;
        const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        answer = 0;
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paintInfo;
                HDC screen = BeginPaint(frame.handle, &paintInfo);
                if (screen && frame.back_buffer.dc) {
                    const RECT& r = paintInfo.rcPaint;
                    PaintTarget target{screen, frame.back_buffer.dc};
                    const ZQ_Rect area = ZQ_Rect{r.left, r.top, r.right, r.bottom}.intersect(
                        {0, 0, frame.width, frame.height});
                    frame.paint(area, &presentCell, &target);
                }
                EndPaint(frame.handle, &paintInfo);
                return true;
            }
            case WM_ERASEBKGND:
                // Every pixel comes from the back buffer.
                answer = 1;
                return true;
            case WM_MOUSEMOVE:
                if (!frame.tracking) {
                    TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, frame.handle, HOVER_DEFAULT};
                    if (TrackMouseEvent(&leave)) frame.tracking = true;
                }
                frame.mouseMove(x, y);
                return true;
            case WM_LBUTTONDOWN:
                // The capture keeps the drag's moves coming from outside the window.
                SetCapture(frame.handle);
                frame.buttonDown(x, y);
                return true;
            case WM_LBUTTONUP:
                ReleaseCapture();
                frame.buttonUp();
                return true;
            case WM_MOUSELEAVE:
                frame.tracking = false;
                // While the capture holds a press, the drag goes on until the button comes up.
                frame.mouseLeft(GetCapture() == frame.handle);
                return true;
            case WM_NCDESTROY: {
                // Destroyed with the host's window while open: the handle is forgotten before the
                // system can give its number to another window, which repaints would then draw into.
                std::unique_lock guard(frame.openLock_);
                SetWindowLongPtrA(frame.handle, GWLP_USERDATA, 0);
                frame.handle = nullptr;
                frame.tracking = false;
                return false;
            }
            case WM_CLOSE: PostQuitMessage(0); return true;
            default: return false;
        }
    }
};

namespace {

LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* frame = reinterpret_cast<ZQ_Win_Win32*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    LRESULT answer = 0;
    // Messages of a window not yet connected to its frame (during creation) go to the default.
    if (frame && frame->handle == window &&
        ZQ_Win_Win32::Messages::handle(*frame, message, wParam, lParam, answer))
        return answer;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

ZQ_Win_Win32::ZQ_Win_Win32(int32_t width, int32_t height) : ZQ_Win(width, height) {}

ZQ_Win_Win32::~ZQ_Win_Win32() { hwnd(nullptr); }

HWND ZQ_Win_Win32::hwnd(HWND newParent) {
    if (newParent == parent) return parent;
    if (parent) close();
    parent = newParent;
    if (parent && !open()) parent = nullptr;
    return parent;
}

bool ZQ_Win_Win32::open() {
    if (width <= 0 || height <= 0 || !back_buffer.bitmap || !registerClass()) return false;
    std::unique_lock guard(openLock_);
    HWND made = CreateWindowExA(0, windowClass().name, "Window",
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width,
                                height, parent, nullptr, moduleInstance(), nullptr);
    if (!made) {
        unregisterClass();
        return false;
    }
    HDC screen = GetDC(made);
    HDC buffer = screen ? CreateCompatibleDC(screen) : nullptr;
    if (screen) ReleaseDC(made, screen);
    if (!buffer) {
        DestroyWindow(made);
        unregisterClass();
        return false;
    }
    SelectObject(buffer, back_buffer.bitmap);
    back_buffer.dc = buffer;
    handle = made;
    SetWindowLongPtrA(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void ZQ_Win_Win32::close() {
    std::unique_lock guard(openLock_);
    if (handle) {
        // From here on the window's last messages go to the default procedure.
        SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
        HWND closing = handle;
        handle = nullptr;
        tracking = false;
        DestroyWindow(closing);
    }
    // The back buffer's device context exists exactly while the window is open, its own child window
    // destroyed already or not.
    if (!back_buffer.dc) return;
    DeleteDC(back_buffer.dc);
    back_buffer.dc = nullptr;
    unregisterClass();
}

void ZQ_Win_Win32::repaint(const ZQ_Rect& rect) {
    std::shared_lock guard(openLock_);
    if (!handle || !back_buffer.dc) return;
    HDC screen = GetDC(handle);
    if (!screen) return;
    PaintTarget target{screen, back_buffer.dc};
    paint(rect.intersect({0, 0, width, height}), &presentCell, &target);
    ReleaseDC(handle, screen);
}
