/*
 * Stacks the menu bar over the effect area in a fixed-size GTK window and passes the close button
 * on to a callback, leaving destruction to the destructor.
 */
#include "host/gtk/MainWindow.h"

namespace qorv::host {

MainWindow::MainWindow(GtkWidget* menuBar, GtkWidget* effectArea)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    gtk_window_set_title(GTK_WINDOW(window_), "QORV");
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), menuBar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), effectArea, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window_), column);
    g_signal_connect(window_, "delete-event", G_CALLBACK(closeAsked), this);
    moveTo(50, 50);
}

// Destroys the packed menu bar and effect area too, so their owners must not use those widgets
// afterwards.
MainWindow::~MainWindow() { gtk_widget_destroy(window_); }

gboolean MainWindow::closeAsked(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    // With no callback set the click does nothing, since TRUE keeps GTK from destroying the
    // window.
    if (window->close_) window->close_();
    return TRUE;  // the shutdown hides the window; it is destroyed after the main loop
}

void MainWindow::setTitle(const std::string& title) {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}
void MainWindow::moveTo(int x, int y) { gtk_window_move(GTK_WINDOW(window_), x, y); }

void MainWindow::show() { gtk_widget_show_all(window_); }
void MainWindow::hide() { gtk_widget_hide(window_); }

}  // namespace qorv::host
