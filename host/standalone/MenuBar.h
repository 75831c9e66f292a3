// The menus of the stand-alone host, as its commands see them. The window draws them with its
// toolkit; the live mode and the tests implement this to record or drop the updates.
#pragma once

#include <cstdint>

namespace qorv::host {

// The four menus the host's commands fill.
enum class Menu { Audio, Mode, Channel, Input };

class MenuBar {
public:
    virtual ~MenuBar() = default;
    // A radio item at `position` (0-based, counted among that menu's own radio items: Audio's driver
    // items and Channel's instance items sit above those menus' first separator).
    virtual void insertItem(Menu menu, int position, const char* text, uint32_t command) = 0;
    virtual void removeItem(Menu menu, int position) = 0;
    virtual void removeAllItems(Menu menu) = 0;  // Mode and Input
    virtual void setItem(Menu menu, int position, const char* text, uint32_t command) = 0;
    virtual void setChecked(Menu menu, int position, bool checked) = 0;
    virtual void setDeleteEnabled(bool enabled) = 0;  // "&Delete"
    virtual void setAddEnabled(bool enabled) = 0;     // "&Add" (stops at 32 instances)
};

// A menu bar that shows nothing: the live mode runs the host without a window.
class SilentMenuBar : public MenuBar {
public:
    void insertItem(Menu, int, const char*, uint32_t) override {}
    void removeItem(Menu, int) override {}
    void removeAllItems(Menu) override {}
    void setItem(Menu, int, const char*, uint32_t) override {}
    void setChecked(Menu, int, bool) override {}
    void setDeleteEnabled(bool) override {}
    void setAddEnabled(bool) override {}
};

}  // namespace qorv::host
