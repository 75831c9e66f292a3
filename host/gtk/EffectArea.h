// The part of the main window where an instance's editor opens: a native X11 child window of its own,
// because the editor is a plain X11 window that the plug-in creates inside the one it is given.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace qorv::host {

class EffectArea {
public:
    EffectArea();
    GtkWidget* widget() const { return area_; }

    // Realizes the area (and the window it sits in) as a native window and returns its X11 id, known
    // to the X server when this returns; 0 when it has none.
    uintptr_t nativeWindow();
    void setSize(int width, int height);

private:
    GtkWidget* area_;
};

}  // namespace qorv::host
