// The frame window's portable part: the area on which widgets are placed, its 64 x 64 cell grid, the
// composition of each cell through a back buffer, hit testing and the mouse rules. The platform layer
// beside it creates the real window, turns its events into the mouse operations and shows the cells.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ZQ/Core/Chain.h"
#include "ZQ/Pic/Pic.h"

class ZQ_Wid;

// A widget's registration in one cell: the link in the cell's list (its owner is the widget) and the
// list it was entered in.
struct ZQ_API ZQ_Win_Cell_Entry {
    ZQ_Chain_Item link{nullptr};
    ZQ_Chain* cell = nullptr;
};

// Receives each finished cell: the part `area` of the window (inside cell (column, row)) lies in
// `backBuffer` at `area` shifted by (-64 column, -64 row).
using ZQ_Win_Present = void (*)(void* context, const ZQ_Rect& area, const ZQ_Pic_Base<ZQ_Pix_A32>& backBuffer,
                                int32_t column, int32_t row);

class ZQ_API ZQ_Win {
public:
    static constexpr int32_t kCellSize = 64;

    int32_t width, height;
    ZQ_Chain widgets;  // attached widgets in attach order, which is the painting order
    ZQ_Wid* captured = nullptr;
    // Written by the window's thread, read by painting on any thread: one word, without the paint lock.
    std::atomic<ZQ_Wid*> hovered{nullptr};
    std::unique_ptr<ZQ_Chain[]> cells;  // cell (c, r) at r * columns + c
    int32_t columns, rows;
    const int32_t cell_size = kCellSize;
    ZQ_Pic<ZQ_Pix_A32> back_buffer;
    ZQ_Pic<ZQ_Pix_A32> scratch;  // where highlighted and faded widgets are drawn before blending

    explicit ZQ_Win(int32_t width, int32_t height,
                    std::chrono::milliseconds paintTimeout = std::chrono::milliseconds(1000));
    ZQ_Win(const ZQ_Win&) = delete;
    ZQ_Win& operator=(const ZQ_Win&) = delete;
    // Detaches every widget still attached.
    virtual ~ZQ_Win();

    // True when `handle` is a frame window that has been made and not yet destroyed; `handle` itself is
    // never read.
    static bool isLive(const void* handle);

    // Registers `widget` in the cells its rectangle meets now, after detaching it from where it was;
    // false, leaving it detached, without memory for the cell entries. A widget attached here already
    // is registered afresh, on top.
    bool attach(ZQ_Wid* widget);
    void detach(ZQ_Wid* widget);

    // The topmost visible widget that claims the point (x, y) of the area, or null.
    ZQ_Wid* hit(int32_t x, int32_t y) const;

    // Shows the rectangle `rect` of the area at once; the platform window overrides it.
    virtual void repaint(const ZQ_Rect& rect);
    // The platform's id of the window that holds this one (the host's), above which dialogs stay; 0
    // for none, as for a window shown on no display.
    virtual unsigned long ownerId() const { return 0; }

    // Composes the cells that `area` meets, from the last row up and each row from the left, and hands
    // each to `present`. False when painting is busy elsewhere for longer than the time-out: the paint
    // is skipped.
    bool paint(const ZQ_Rect& area, ZQ_Win_Present present, void* context);
    // The same, copying each cell into `target`, a picture of the window's size.
    bool paint(const ZQ_Rect& area, ZQ_Pic_Base<ZQ_Pix_A32>& target);

    // Mouse events in area pixels, as the platform window receives them.
    void mouseMove(int32_t x, int32_t y);
    void buttonDown(int32_t x, int32_t y);
    void buttonUp();
    // The pointer left the window. While a button is held the press goes on (drags keep coming), so
    // this acts only without one.
    void mouseLeft(bool buttonHeld);

private:
    void composeCell(int32_t column, int32_t row, const ZQ_Rect& part);

    ZQ_Chain_Item liveLink_{this};  // in the process-wide list of frame windows
    // Serialises painting: it guards the back buffer, the scratch picture and the cell lists that
    // painting walks, which attaching and detaching change.
    std::timed_mutex paintLock_;
    const std::chrono::milliseconds paintTimeout_;
};
