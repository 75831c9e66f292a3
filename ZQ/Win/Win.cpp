#include "ZQ/Win/Win.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZQ/Wid/Wid.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// Every frame window alive in the process, so that a handle given to a widget can be checked first.
struct LiveWindows {
    std::mutex lock;
    ZQ_Chain chain;
};

// Built on first use, which the language makes thread-safe, so a window constructed during static
// initialisation still finds the list ready.
LiveWindows& liveWindows() {
    static LiveWindows windows;
    return windows;
}

// Mouse position minus widget position can leave the 32-bit range, so callers subtract in 64 bits
// and saturate here instead of wrapping.
int32_t limited(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The low bound is tested first and the range may be empty, which std::clamp does not allow: for
// (0, -1) a negative v gives 0 and any other gives -1.
int32_t clampInto(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// How a highlighted (3 / 2) or faded (2 / 5) pixel changes: more or less opaque while its alpha
// allows, otherwise lighter. Integer ratios give the truncated products exactly.
void scalePixel(ZQ_Pix_A32& p, int32_t numerator, int32_t denominator) {
    // With 3 / 2, alpha 170 gives 510 <= 510 and becomes 255, while 171 gives 513 and falls
    // through to the colours. With 2 / 5 the test holds for every alpha, so fading changes opacity
    // alone: 255 becomes 102.
    if (p.a * numerator <= 255 * denominator) {
        p.a = static_cast<uint8_t>(p.a * numerator / denominator);
        return;
    }
    for (uint8_t* c : {&p.b, &p.g, &p.r})
        *c = static_cast<uint8_t>(std::min(255, *c * numerator / denominator));
}

// Waits at most `timeout` for the paint lock. The thread checker does not see the clock-based wait
// std::timed_mutex makes, so it is told the outcome: it then checks the hand-over from one paint to
// the next as it does for any lock.
bool lockWithin(std::unique_lock<std::timed_mutex>& lock, std::chrono::milliseconds timeout) {
#if defined(__SANITIZE_THREAD__)
    void* const handle = lock.mutex()->native_handle();
    __tsan_mutex_pre_lock(handle, __tsan_mutex_try_lock);
    const bool taken = lock.try_lock_for(timeout);
    __tsan_mutex_post_lock(handle, __tsan_mutex_try_lock | (taken ? 0u : __tsan_mutex_try_lock_failed), 0);
    return taken;
#else
    return lock.try_lock_for(timeout);
#endif
}

void copyIntoPicture(void* context, const ZQ_Rect& area, const ZQ_Pic_Base<ZQ_Pix_A32>& backBuffer,
                     int32_t column, int32_t row) {
    auto& target = *static_cast<ZQ_Pic_Base<ZQ_Pix_A32>*>(context);
    // Clipping to the target keeps the row copies inside its memory when it is smaller than the
    // painted area.
    const ZQ_Rect s = area.intersect({0, 0, target.width, target.height});
    if (s.empty() || !target.pixels) return;
    const int32_t cellLeft = column * ZQ_Win::kCellSize, cellTop = row * ZQ_Win::kCellSize;
    for (int32_t y = s.top; y < s.bottom; ++y)
        std::memcpy(target.row(y) + s.left, backBuffer.row(y - cellTop) + (s.left - cellLeft),
                    sizeof(ZQ_Pix_A32) * s.width());
}

}  // namespace

// The cell counts round up, so a width of 130 gives 129 / 64 + 1 = 3 columns, the last only partly
// inside the window.
ZQ_Win::ZQ_Win(int32_t width, int32_t height, std::chrono::milliseconds paintTimeout)
    : width(width),
      height(height),
      columns(std::max(0, (width - 1) / kCellSize + 1)),
      rows(std::max(0, (height - 1) / kCellSize + 1)),
      paintTimeout_(paintTimeout) {
    cells.reset(new (std::nothrow) ZQ_Chain[static_cast<std::size_t>(columns) * rows]);
    // Without memory the window has no cells: nothing can be attached, hit or painted.
    if (!cells) columns = rows = 0;
    back_buffer.create(kCellSize, kCellSize);
    scratch.create(kCellSize, kCellSize);
    LiveWindows& live = liveWindows();
    std::lock_guard guard(live.lock);
    live.chain.insert(&liveLink_);
}

ZQ_Win::~ZQ_Win() {
    {
        // Leaves the live list first, so isLive already answers false while the widgets go. The
        // block ends this lock before detach takes the paint lock.
        LiveWindows& live = liveWindows();
        std::lock_guard guard(live.lock);
        live.chain.remove(&liveLink_);
    }
    widgets.forEach<ZQ_Wid>([this](ZQ_Wid* widget) { detach(widget); });
}

bool ZQ_Win::isLive(const void* handle) {
    if (!handle) return false;
    LiveWindows& live = liveWindows();
    std::lock_guard guard(live.lock);
    for (const ZQ_Chain_Item* item = live.chain.head.next; item != &live.chain.tail; item = item->next)
        if (item->owner == handle) return true;
    return false;
}

bool ZQ_Win::attach(ZQ_Wid* widget) {
    if (!widget) return false;
    // Attaching again recomputes the cells from the current rectangle; the widget goes on top.
    if (widget->window) widget->window->detach(widget);

    // In 64 bits, left + width - 1 cannot overflow. A widget at 60 with width 10 spans columns 0
    // to 69 / 64 = 1.
    const int64_t left = widget->left, top = widget->top;
    const int64_t c0 = std::max<int64_t>(0, left / kCellSize);
    const int64_t c1 = std::min<int64_t>(columns - 1, (left + widget->width - 1) / kCellSize);
    const int64_t r0 = std::max<int64_t>(0, top / kCellSize);
    const int64_t r1 = std::min<int64_t>(rows - 1, (top + widget->height - 1) / kCellSize);
    // A widget that meets no cell gets zero entries but still counts as attached.
    const int64_t across = std::max<int64_t>(0, c1 - c0 + 1), down = std::max<int64_t>(0, r1 - r0 + 1);

    // Allocated before anything is linked, so a failure leaves no half-registered widget.
    std::unique_ptr<ZQ_Win_Cell_Entry[]> entries(new (std::nothrow) ZQ_Win_Cell_Entry[across * down]);
    if (!entries) return false;
    // The event thread may be painting these cells right now.
    std::lock_guard guard(paintLock_);
    int32_t n = 0;
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            ZQ_Win_Cell_Entry& entry = entries[n++];
            entry.link.owner = widget;
            entry.cell = &cells[r * columns + c];
            entry.cell->insert(&entry.link);
        }
    widgets.insert(&widget->membership);
    // Moving the pointer leaves the array where it is, so the links already in the cell lists stay
    // valid.
    widget->cell_entries = std::move(entries);
    widget->cellEntryCount = n;
    widget->window = this;
    return true;
}

void ZQ_Win::detach(ZQ_Wid* widget) {
    if (!widget || widget->window != this) return;
    // Waits for a running paint to finish. The mutex is not recursive, so a widget must not be
    // detached from its own draw.
    std::lock_guard guard(paintLock_);
    widget->window = nullptr;
    widgets.remove(&widget->membership);
    // Each entry remembers its list, so removal works even if the widget has moved or changed size
    // since it was attached.
    for (int32_t i = 0; i < widget->cellEntryCount; ++i) {
        ZQ_Win_Cell_Entry& entry = widget->cell_entries[i];
        entry.cell->remove(&entry.link);
    }
    widget->cell_entries.reset();
    widget->cellEntryCount = 0;
    // A widget that leaves must not be reached later through the mouse state.
    if (hovered == widget) hovered = nullptr;
    if (captured == widget) captured = nullptr;
}

ZQ_Wid* ZQ_Win::hit(int32_t x, int32_t y) const {
    // Negative values are refused before dividing, since -1 / 64 truncates to 0 and would pass as
    // the first cell.
    if (x < 0 || y < 0 || x / kCellSize >= columns || y / kCellSize >= rows) return nullptr;
    const ZQ_Chain& cell = cells[(y / kCellSize) * columns + x / kCellSize];
    // The last attached lies on top.
    for (const ZQ_Chain_Item* item = cell.tail.prev; item != &cell.head; item = item->prev) {
        auto* widget = static_cast<ZQ_Wid*>(item->owner);
        const ZQ_Rect r = widget->rect();
        if (!widget->visible || x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
        // The widget may decline a point inside its rectangle; the search then goes on to the one
        // below.
        if (widget->hit(x - r.left, y - r.top)) return widget;
    }
    return nullptr;
}

void ZQ_Win::repaint(const ZQ_Rect&) {}

void ZQ_Win::composeCell(int32_t column, int32_t row, const ZQ_Rect& part) {
    const int32_t cellLeft = column * kCellSize, cellTop = row * kCellSize;
    cells[row * columns + column].forEach<ZQ_Wid>([&](ZQ_Wid* widget) {
        // Another thread may switch these during the paint: the widget is drawn as they were read.
        const bool enabled = widget->enabled != 0;
        if (!widget->visible) return;
        const ZQ_Rect o = widget->rect().intersect(part);
        if (o.empty()) return;
        const ZQ_Rect source{o.left - widget->left, o.top - widget->top, o.right - widget->left,
                             o.bottom - widget->top};
        const int32_t x = o.left - cellLeft, y = o.top - cellTop;
        if (widget != hovered && enabled) {
            widget->draw(back_buffer, x, y, source);
            return;
        }
        for (int32_t dy = 0; dy < o.height(); ++dy)
            std::memset(static_cast<void*>(scratch.row(y + dy) + x), 0, sizeof(ZQ_Pix_A32) * o.width());
        widget->draw(scratch, x, y, source);
        // Disabled wins over hovered: a disabled control under the mouse is faded, not brightened.
        const int32_t numerator = enabled ? 3 : 2, denominator = enabled ? 2 : 5;
        for (int32_t dy = 0; dy < o.height(); ++dy) {
            ZQ_Pix_A32* p = scratch.row(y + dy) + x;
            for (int32_t i = 0; i < o.width(); ++i) scalePixel(p[i], numerator, denominator);
        }
        scratch.blend(back_buffer, x, y, {x, y, x + o.width(), y + o.height()});
    });
}

bool ZQ_Win::paint(const ZQ_Rect& area, ZQ_Win_Present present, void* context) {
    if (area.empty()) return true;
    std::unique_lock lock(paintLock_, std::defer_lock);
    if (!lockWithin(lock, paintTimeout_)) return false;
    if (!back_buffer.pixels || !scratch.pixels) return true;

    const int32_t firstRow = std::max(0, area.top / kCellSize);
    const int32_t lastRow = std::min(rows - 1, (area.bottom - 1) / kCellSize);
    const int32_t firstColumn = std::max(0, area.left / kCellSize);
    const int32_t lastColumn = std::min(columns - 1, (area.right - 1) / kCellSize);
    for (int32_t r = lastRow; r >= firstRow; --r)
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            const ZQ_Rect cell{c * kCellSize, r * kCellSize, (c + 1) * kCellSize, (r + 1) * kCellSize};
            const ZQ_Rect part = cell.intersect(area);
            if (part.empty()) continue;
            composeCell(c, r, part);
            if (present) present(context, part, back_buffer, c, r);
        }
    return true;
}

bool ZQ_Win::paint(const ZQ_Rect& area, ZQ_Pic_Base<ZQ_Pix_A32>& target) {
    return paint(area, &copyIntoPicture, &target);
}

void ZQ_Win::mouseMove(int32_t x, int32_t y) {
    if (captured) {
        // Drags go on outside the window, with the position unclamped.
        captured->drag(limited(int64_t(x) - captured->left), limited(int64_t(y) - captured->top));
        return;
    }
    ZQ_Wid* under = hit(clampInto(x, 0, width - 1), clampInto(y, 0, height - 1));
    if (under == hovered) return;
    // Pictures, labels and meters never light up.
    if (under && !under->isControl()) under = nullptr;
    if (ZQ_Wid* previous = hovered) {
        // Changed before the repaint, because composeCell compares with it and would draw the old
        // widget bright again.
        hovered = under;
        repaint(previous->rect());
    }
    hovered = under;
    if (under) repaint(under->rect());
}

void ZQ_Win::buttonDown(int32_t x, int32_t y) {
    ZQ_Wid* const under = hovered;
    if (!under || !under->enabled) return;
    captured = under;
    captured->press(limited(int64_t(x) - captured->left), limited(int64_t(y) - captured->top));
}

void ZQ_Win::buttonUp() {
    ZQ_Wid* released = captured;
    if (!released) return;
    // Cleared before the call, so the widget no longer counts as captured while its release runs.
    captured = nullptr;
    released->release();
}

void ZQ_Win::mouseLeft(bool buttonHeld) {
    if (!buttonHeld) buttonUp();
}
