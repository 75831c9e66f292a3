// The host's menus drawn with GTK: the menu bar "_Audio", "_Channel", "_Help (online)" with the
// submenus "_Mode" and "_Input", and the radio items that the host's commands insert and check. A Mode
// menu without modes shows one insensitive item that says so, rather than an empty box.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "host/standalone/MenuBar.h"

namespace qorv::host {

// The Mode menu's text while it has no mode to offer.
inline constexpr char kNoUsableModeItem[] = "No usable mode";

class WindowMenus : public MenuBar {
public:
    // Builds the menu bar in its fixed order; radio items come later, from the host.
    WindowMenus();
    ~WindowMenus() override;
    WindowMenus(const WindowMenus&) = delete;
    WindowMenus& operator=(const WindowMenus&) = delete;

    GtkWidget* bar() const { return bar_; }
    // Where the user's menu choices go, as command numbers.
    void onCommand(std::function<void(uint32_t)> run) { run_ = std::move(run); }

    void insertItem(Menu menu, int position, const char* text, uint32_t command) override;
    void removeItem(Menu menu, int position) override;
    void removeAllItems(Menu menu) override;
    void setItem(Menu menu, int position, const char* text, uint32_t command) override;
    void setChecked(Menu menu, int position, bool checked) override;
    void setDeleteEnabled(bool enabled) override;
    void setAddEnabled(bool enabled) override;

private:
    struct Item {
        GtkWidget* widget;
        bool checked;  // as the host last set it
    };
    // One menu's radio items, above everything else in that menu, and the group they share.
    struct RadioList {
        GtkWidget* shell = nullptr;
        // A member of the group that is never shown: it holds the group's check while the host has
        // none of the items checked, which a GTK radio group cannot show otherwise.
        GtkWidget* nothingChecked = nullptr;
        std::vector<Item> items;
    };

    static void activated(GtkMenuItem* item, gpointer self);
    RadioList& list(Menu menu) { return lists_[static_cast<int>(menu)]; }
    bool holds(const RadioList& radios, int position) const {
        return position >= 0 && position < static_cast<int>(radios.items.size());
    }
    GtkWidget* commandItem(GtkWidget* shell, const char* mnemonic, uint32_t command);
    // Shows the host's checks in every group; GTK moves a radio check on a click before the host
    // has decided, and a dropped or failed command must not leave it there.
    void showChecks();
    void showChecks(RadioList& radios);
    // The placeholder shows exactly while the Mode menu has no radio item.
    void showNoMode();

    GtkWidget* bar_ = nullptr;
    GtkWidget* add_ = nullptr;
    GtkWidget* delete_ = nullptr;
    GtkWidget* noMode_ = nullptr;
    RadioList lists_[4];
    std::function<void(uint32_t)> run_;
    // Set while the menus change the items themselves: GTK then reports activations that no user made.
    bool updating_ = false;
};

}  // namespace qorv::host
