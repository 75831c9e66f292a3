// The part of the main window where an instance's editor opens: a native X11 child window of its own,
// because the editor is a plain X11 window that the plug-in creates inside the one it is given.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace qorv::host {

class EffectArea {
public:
    EffectArea();
    // What the window packs under its menu bar: the area at its top left, on the area's colour as
    // wide as the window, so that a menu bar wider than the editor leaves no strip of other colour.
    GtkWidget* widget() const { return client_; }

    // Realizes the area (and the window it sits in) as a native window and returns its X11 id, known
    // to the X server when this returns; 0 when it has none.
    uintptr_t nativeWindow();
    void setSize(int width, int height);

private:
    GtkWidget* client_;
    GtkWidget* area_;
};

}  // namespace qorv::host
