#include "host/gtk/EffectArea.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace qorv::host {

namespace {

// What shows where no editor covers the client area: red 32, green 64, blue 96.
void paint(cairo_t* cairo) {
    cairo_set_source_rgb(cairo, 32 / 255.0, 64 / 255.0, 96 / 255.0);
    cairo_paint(cairo);
}

gboolean paintArea(GtkWidget*, cairo_t* cairo, gpointer) {
    paint(cairo);
    return TRUE;
}

// The client box has no window of its own: GTK clips the drawing to its allocation, and its
// children draw after it.
gboolean paintClient(GtkWidget*, cairo_t* cairo, gpointer) {
    paint(cairo);
    return FALSE;
}

}  // namespace

EffectArea::EffectArea()
    : client_(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)), area_(gtk_drawing_area_new()) {
    gtk_widget_set_has_window(area_, TRUE);
    // The editor keeps its own size: the area does not stretch when the menu bar is wider.
    gtk_widget_set_halign(area_, GTK_ALIGN_START);
    gtk_widget_set_valign(area_, GTK_ALIGN_START);
    g_signal_connect(area_, "draw", G_CALLBACK(paintArea), nullptr);
    gtk_box_pack_start(GTK_BOX(client_), area_, FALSE, FALSE, 0);
    g_signal_connect(client_, "draw", G_CALLBACK(paintClient), nullptr);
}

uintptr_t EffectArea::nativeWindow() {
    gtk_widget_realize(area_);
    GdkWindow* window = gtk_widget_get_window(area_);
    if (window == nullptr || !gdk_window_ensure_native(window)) return 0;
    // The plug-in's editor opens its child on a display connection of its own, which must find the
    // window already made.
    XSync(GDK_WINDOW_XDISPLAY(window), False);
    return GDK_WINDOW_XID(window);
}

void EffectArea::setSize(int width, int height) { gtk_widget_set_size_request(area_, width, height); }

}  // namespace qorv::host
