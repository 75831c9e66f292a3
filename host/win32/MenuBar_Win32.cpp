/*
 * Builds the fixed menu tree in the constructor; the other methods then edit the radio items at
 * the head of each pop-up or grey out Add and Delete. Edits by position are checked against that
 * menu's radio count, which changes only when Windows reports success, so they stay above the
 * separators and fixed items.
 */
#include "host/win32/MenuBar_Win32.h"

#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

namespace {

void appendPopup(HMENU parent, HMENU popup, const char* text) {
    AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), text);
}

void appendSeparator(HMENU parent) { AppendMenuA(parent, MF_SEPARATOR, 0, nullptr); }

// A radio item shows its check as a bullet; text, command and style are set together.
MENUITEMINFOA radioItem(const char* text, uint32_t command) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    // MIIM_STATE is left out, so setItem replaces text and command without touching the check
    // mark.
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID;
    info.fType = MFT_STRING | MFT_RADIOCHECK;
    info.wID = command;
    info.dwTypeData = const_cast<char*>(text);
    return info;
}

}  // namespace

Win32MenuBar::Win32MenuBar() {
    bar_ = CreateMenu();
    for (HMENU& menu : popups_) menu = CreatePopupMenu();
    HMENU audio = popup(Menu::Audio), channel = popup(Menu::Channel);
    appendPopup(bar_, audio, "&Audio");
    appendSeparator(audio);
    appendPopup(audio, popup(Menu::Mode), "&Mode");
    appendPopup(bar_, channel, "&Channel");
    appendSeparator(channel);
    appendPopup(channel, popup(Menu::Input), "&Input");
    appendSeparator(channel);
    AppendMenuA(channel, MF_STRING, StandaloneHost::kAdd, "&Add");
    AppendMenuA(channel, MF_STRING | MF_DISABLED | MF_GRAYED, StandaloneHost::kDelete, "&Delete");
    AppendMenuA(bar_, MF_STRING, StandaloneHost::kHelp, "&Help (online)");
}

// After ownedByWindow the window destroys the bar, and destroying it here too would use a dead
// handle.
Win32MenuBar::~Win32MenuBar() {
    // Destroying the bar destroys its pop-ups with it.
    if (owned_) DestroyMenu(bar_);
}

void Win32MenuBar::insertItem(Menu menu, int position, const char* text, uint32_t command) {
    // A position equal to the count appends: with 2 radio items, 0 to 2 pass, and 2 lands just
    // above Audio's separator.
    if (position < 0 || position > radioCount(menu)) return;
    MENUITEMINFOA info = radioItem(text, command);
    if (InsertMenuItemA(popup(menu), static_cast<UINT>(position), TRUE, &info)) ++radioCount(menu);
}

void Win32MenuBar::removeItem(Menu menu, int position) {
    if (!holds(menu, position)) return;
    if (RemoveMenu(popup(menu), static_cast<UINT>(position), MF_BYPOSITION)) --radioCount(menu);
}

void Win32MenuBar::removeAllItems(Menu menu) {
    while (radioCount(menu) > 0 && RemoveMenu(popup(menu), 0, MF_BYPOSITION)) --radioCount(menu);
}

void Win32MenuBar::setItem(Menu menu, int position, const char* text, uint32_t command) {
    if (!holds(menu, position)) return;
    MENUITEMINFOA info = radioItem(text, command);
    SetMenuItemInfoA(popup(menu), static_cast<UINT>(position), TRUE, &info);
}

void Win32MenuBar::setChecked(Menu menu, int position, bool checked) {
    if (!holds(menu, position)) return;
    const UINT at = static_cast<UINT>(position);
    // Checking clears the bullets of the menu's other radio items; unchecking touches this one
    // alone. holds() ensures a count of at least 1, so count - 1 cannot wrap.
    if (checked)
        CheckMenuRadioItem(popup(menu), 0, static_cast<UINT>(radioCount(menu) - 1), at, MF_BYPOSITION);
    else
        CheckMenuItem(popup(menu), at, MF_BYPOSITION | MF_UNCHECKED);
}

void Win32MenuBar::setDeleteEnabled(bool enabled) {
    // Addressed by command because Channel's radio items shift its position.
    EnableMenuItem(popup(Menu::Channel), StandaloneHost::kDelete,
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
}

void Win32MenuBar::setAddEnabled(bool enabled) {
    EnableMenuItem(popup(Menu::Channel), StandaloneHost::kAdd,
                   MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
}

}  // namespace qorv::host
