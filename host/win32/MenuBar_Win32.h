// The stand-alone host's menus as a Win32 menu bar: the fixed items built once, the radio items of
// drivers, modes, instances and inputs kept by the host's commands.
#pragma once

#include <windows.h>

#include "host/standalone/MenuBar.h"

namespace qorv::host {

class Win32MenuBar : public MenuBar {
public:
    Win32MenuBar();
    ~Win32MenuBar() override;
    Win32MenuBar(const Win32MenuBar&) = delete;
    Win32MenuBar& operator=(const Win32MenuBar&) = delete;

    // Handed to the main window, which then owns it and destroys it with itself.
    HMENU bar() const { return bar_; }
    void ownedByWindow() { owned_ = false; }

    void insertItem(Menu menu, int position, const char* text, uint32_t command) override;
    void removeItem(Menu menu, int position) override;
    void removeAllItems(Menu menu) override;
    void setItem(Menu menu, int position, const char* text, uint32_t command) override;
    void setChecked(Menu menu, int position, bool checked) override;
    void setDeleteEnabled(bool enabled) override;
    void setAddEnabled(bool enabled) override;

private:
    HMENU popup(Menu menu) const { return popups_[static_cast<int>(menu)]; }
    int& radioCount(Menu menu) { return radios_[static_cast<int>(menu)]; }
    bool holds(Menu menu, int position) { return position >= 0 && position < radioCount(menu); }

    HMENU bar_ = nullptr;
    HMENU popups_[4] = {};
    // Radio items of each menu; they come first, above Audio's and Channel's separators.
    int radios_[4] = {};
    bool owned_ = true;
};

}  // namespace qorv::host
