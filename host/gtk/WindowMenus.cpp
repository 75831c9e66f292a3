/*
 * Builds the menu bar, keeps four lists of radio items that the host fills, and passes the user's
 * choices on as command numbers. An activated item hands its stored number to run_, after which
 * the checks are drawn again from the `checked` flags, so that the host's decision shows and not
 * GTK's reaction to the click. Removing items and moving checks happen under updating_, because
 * GTK may report them like a user's choice. Positions count the radio items alone, from the top of
 * their menu.
 */
#include "host/gtk/WindowMenus.h"

namespace qorv::host {

namespace {

// The menu command numbers of the fixed items.
constexpr uint32_t kAddCommand = 0x3000, kDeleteCommand = 0x4000, kHelpCommand = 0x7000;

// Each item carries its command number; items that move get a new one with their new place.
constexpr char kCommandKey[] = "qorv-command";

// The number itself is stored in the pointer, so there is nothing to free, and setting it again
// replaces the old one.
void setCommand(GtkWidget* item, uint32_t command) {
    g_object_set_data(G_OBJECT(item), kCommandKey, GUINT_TO_POINTER(command));
}

GtkWidget* submenu(GtkWidget* parentShell, const char* mnemonic) {
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonic);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(parentShell), item);
    return menu;
}

void separator(GtkWidget* shell) {
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), gtk_separator_menu_item_new());
}

}  // namespace

WindowMenus::WindowMenus() {
    bar_ = gtk_menu_bar_new();
    GtkWidget* audio = submenu(bar_, "_Audio");
    // Radio items are inserted by position from the top, so this separator and all appended after
    // it stay below them.
    separator(audio);
    GtkWidget* mode = submenu(audio, "_Mode");
    GtkWidget* channel = submenu(bar_, "_Channel");
    separator(channel);
    GtkWidget* input = submenu(channel, "_Input");
    separator(channel);
    add_ = commandItem(channel, "_Add", kAddCommand);
    delete_ = commandItem(channel, "_Delete", kDeleteCommand);
    gtk_widget_set_sensitive(delete_, FALSE);
    commandItem(bar_, "_Help (online)", kHelpCommand);

    list(Menu::Audio).shell = audio;
    list(Menu::Mode).shell = mode;
    list(Menu::Channel).shell = channel;
    list(Menu::Input).shell = input;
    noMode_ = gtk_menu_item_new_with_label(kNoUsableModeItem);
    gtk_widget_set_sensitive(noMode_, FALSE);
    // The window's show_all must not show it beside the modes: its visibility is ours alone.
    gtk_widget_set_no_show_all(noMode_, TRUE);
    gtk_menu_shell_append(GTK_MENU_SHELL(mode), noMode_);
    showNoMode();
    for (RadioList& radios : lists_) {
        // The first member of a new group starts checked, which is what "nothing checked" needs.
        radios.nothingChecked = gtk_radio_menu_item_new(nullptr);
        // The item goes into no menu that would own it, so the floating reference is taken over
        // here and given back in the destructor.
        g_object_ref_sink(radios.nothingChecked);
    }
}

WindowMenus::~WindowMenus() {
    for (RadioList& radios : lists_) {
        gtk_widget_destroy(radios.nothingChecked);
        g_object_unref(radios.nothingChecked);
    }
}

GtkWidget* WindowMenus::commandItem(GtkWidget* shell, const char* mnemonic, uint32_t command) {
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonic);
    setCommand(item, command);
    g_signal_connect(item, "activate", G_CALLBACK(activated), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    return item;
}

void WindowMenus::activated(GtkMenuItem* item, gpointer self) {
    auto* menus = static_cast<WindowMenus*>(self);
    if (menus->updating_ || !menus->run_) return;
    // A radio item that GTK unchecks because another was chosen is activated too; only the chosen
    // one (or one chosen again, which stays checked) is a command.
    if (GTK_IS_CHECK_MENU_ITEM(item) && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))) return;
    // The command may remove or renumber items, so the number is read before the call and `item`
    // is not used after it.
    menus->run_(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kCommandKey)));
    menus->showChecks();
}

void WindowMenus::insertItem(Menu menu, int position, const char* text, uint32_t command) {
    RadioList& radios = list(menu);
    // A position equal to the count appends: with two items, 0 to 2 are accepted and 3 is ignored.
    if (position < 0 || position > static_cast<int>(radios.items.size())) return;
    // A plain label: driver and channel names hold underscores that are no mnemonics.
    GtkWidget* item =
        gtk_radio_menu_item_new_with_label_from_widget(GTK_RADIO_MENU_ITEM(radios.nothingChecked), text);
    setCommand(item, command);
    g_signal_connect(item, "activate", G_CALLBACK(activated), this);
    gtk_menu_shell_insert(GTK_MENU_SHELL(radios.shell), item, position);
    gtk_widget_show(item);
    // The widget and its entry take the same position; removeItem and setItem find the widget
    // through that match.
    radios.items.insert(radios.items.begin() + position, Item{item, false});
    showNoMode();
}

void WindowMenus::removeItem(Menu menu, int position) {
    RadioList& radios = list(menu);
    if (!holds(radios, position)) return;
    updating_ = true;
    gtk_widget_destroy(radios.items[static_cast<size_t>(position)].widget);
    updating_ = false;
    radios.items.erase(radios.items.begin() + position);
    // If the removed item held the check, it passes to another item flagged as checked, or else to
    // the hidden one.
    showChecks(radios);
    showNoMode();
}

void WindowMenus::removeAllItems(Menu menu) {
    RadioList& radios = list(menu);
    updating_ = true;
    for (Item& item : radios.items) gtk_widget_destroy(item.widget);
    updating_ = false;
    radios.items.clear();
    showChecks(radios);
    showNoMode();
}

// Changes the text and command number in place; the item keeps its position and its check.
void WindowMenus::setItem(Menu menu, int position, const char* text, uint32_t command) {
    RadioList& radios = list(menu);
    if (!holds(radios, position)) return;
    GtkWidget* item = radios.items[static_cast<size_t>(position)].widget;
    gtk_menu_item_set_label(GTK_MENU_ITEM(item), text);
    setCommand(item, command);
}

void WindowMenus::setChecked(Menu menu, int position, bool checked) {
    RadioList& radios = list(menu);
    if (!holds(radios, position)) return;
    // Only this item's flag changes. To move the check from item 0 to item 2 the host must also
    // clear item 0: with both flagged, item 0 still shows it.
    radios.items[static_cast<size_t>(position)].checked = checked;
    showChecks(radios);
}

void WindowMenus::setDeleteEnabled(bool enabled) { gtk_widget_set_sensitive(delete_, enabled); }
void WindowMenus::setAddEnabled(bool enabled) { gtk_widget_set_sensitive(add_, enabled); }

void WindowMenus::showNoMode() { gtk_widget_set_visible(noMode_, list(Menu::Mode).items.empty()); }

void WindowMenus::showChecks() {
    for (RadioList& radios : lists_) showChecks(radios);
}

void WindowMenus::showChecks(RadioList& radios) {
    GtkWidget* shown = radios.nothingChecked;
    for (const Item& item : radios.items)
        if (item.checked) {
            shown = item.widget;
            break;
        }
    updating_ = true;
    // Activating one member makes GTK uncheck the rest of the group, so no item has to be switched
    // off, and clearing the last flag works by activating the hidden one.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(shown), TRUE);
    updating_ = false;
}

}  // namespace qorv::host
