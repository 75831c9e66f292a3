// The program's top-level window: fixed in size, the menu bar above the effect area.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace qorv::host {

class MainWindow {
public:
    MainWindow(GtkWidget* menuBar, GtkWidget* effectArea);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWidget* widget() const { return window_; }
    // What the window manager's close button does; the window itself stays until destroyed.
    void onClose(std::function<void()> close) { close_ = std::move(close); }
    void setTitle(const std::string& title);
    void moveTo(int x, int y);
    void show();
    void hide();

private:
    static gboolean closeAsked(GtkWidget*, GdkEvent*, gpointer self);

    GtkWidget* window_;
    std::function<void()> close_;
};

}  // namespace qorv::host
