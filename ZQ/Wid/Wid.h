// The base of every widget: a rectangle on a frame window that draws itself by blending pictures and
// may answer the mouse. Its class name applies the common options to a widget of any kind.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ZQ/Core/Chain.h"
#include "ZQ/Core/Object.h"
#include "ZQ/Pic/Base.h"
#include "ZQ/Win/Win.h"

// The notification routine of a control, called with the control's datum.
using ZQ_Routine = void (*)(void* datum);

class ZQ_API ZQ_Wid : public ZQ_Object {
public:
    ZQ_Win* window = nullptr;
    ZQ_Chain_Item membership{this};  // in the window's widget list
    int32_t left = 0, top = 0;
    int32_t width = 0, height = 0;
    // A host's thread may set these while the window's thread paints: each is read whole.
    std::atomic<int32_t> visible{1};  // any non-zero value counts as true
    std::atomic<int32_t> enabled{1};
    // One entry per cell the widget was registered in; empty while detached.
    std::unique_ptr<ZQ_Win_Cell_Entry[]> cell_entries;
    int32_t cellEntryCount = 0;

    ZQ_Wid() = default;
    ~ZQ_Wid() override;

    // (left, top, left + width, top + height), limited to 32 bits.
    ZQ_Rect rect() const;

    // Blends the part `rect` of the widget (its own coordinates) onto `target` at (x, y).
    virtual void draw(ZQ_Pic_Base<ZQ_Pix_A32>& target, int32_t x, int32_t y, const ZQ_Rect& rect);
    // Renders a computed appearance into the widget's own picture.
    virtual void update() {}
    // Makes a change visible: updates, then repaints the rectangle when attached.
    virtual void redraw();
    virtual void press(int32_t x, int32_t y);
    // (x, y) may lie outside the widget while it holds the press.
    virtual void drag(int32_t x, int32_t y);
    // Whether the widget claims its own point (x, y); the window asks only for points inside it.
    virtual bool hit(int32_t x, int32_t y);
    virtual void release() {}
    // Whether the frame window lights the widget up under the mouse and lets it be pressed: only the
    // button and the knob do, and no class derived from them.
    virtual bool isControl() const { return false; }

    static ZQ_value m_l(ZQ_Wid* self, ZQ_value value);
    static ZQ_value m_t(ZQ_Wid* self, ZQ_value value);
    static ZQ_value m_w(ZQ_Wid* self, ZQ_value value);
    static ZQ_value m_h(ZQ_Wid* self, ZQ_value value);
    static ZQ_value m_win(ZQ_Wid* self, ZQ_value value);
    static ZQ_value m_vis(ZQ_Wid* self, ZQ_value value);
    static ZQ_value m_enabled(ZQ_Wid* self, ZQ_value value);
    static ZQ_value m_delete(ZQ_Wid* self, ZQ_value value);

    static const ZQ_Option options[];
};

// The widgets' own copy of a text that a handler receives only for the call; false without memory,
// leaving `copy` as it was.
ZQ_API bool ZQ_copy_text(std::unique_ptr<char[]>& copy, const char* text);

// A number option's value: a float truncated toward zero, any other kind its raw 32-bit payload. False
// for a float without an integer (NaN, out of range).
ZQ_API bool ZQ_number_value(const ZQ_value& value, int32_t& out);
