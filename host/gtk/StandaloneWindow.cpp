#include "host/gtk/StandaloneWindow.h"

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "ZQ_cfuncs/ZQ_cfuncs.h"
#include "host/gtk/DocumentationViewer.h"
#include "host/gtk/EffectArea.h"
#include "host/gtk/MainWindow.h"
#include "host/gtk/WindowMenus.h"
#include "host/standalone/Documentation.h"
#include "host/standalone/StandaloneHost.h"

namespace qorv::host {

namespace {

// How often the window looks whether the driver's server is still there.
constexpr guint kDriverWatchMs = 500;

int noDisplay() {
    std::fputs(
        "qorv: no display to open the window on (DISPLAY is unset or cannot be opened); "
        "without one, try --demo, --render or --live (see qorv --help)\n",
        stderr);
    return kNoDisplay;
}

// Closing the window and the two signals end the program the same way, once.
class Shutdown {
public:
    Shutdown(MainWindow& window, StandaloneHost& host) : window_(window), host_(host) {}

    void run() {
        if (done_) return;
        done_ = true;
        window_.hide();
        host_.shutDown();
        gtk_main_quit();
    }

    static gboolean onSignal(gpointer self) {
        static_cast<Shutdown*>(self)->run();
        return G_SOURCE_CONTINUE;
    }

    // A driver whose server went away is reported and let go, so that it can be chosen again.
    static gboolean watchDriver(gpointer self) {
        static_cast<Shutdown*>(self)->host_.checkDriver();
        return G_SOURCE_CONTINUE;
    }

private:
    MainWindow& window_;
    StandaloneHost& host_;
    bool done_ = false;
};

}  // namespace

void enableThreadedXlib() { XInitThreads(); }

int runStandaloneWindow(int& argc, char**& argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return noDisplay();
    // The editors are X11 windows: the effect area must be one too, whatever else GTK could use.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) return noDisplay();

    WindowMenus menus;
    EffectArea area;
    MainWindow window(menus.bar(), area.widget());
    area.setSize(20, 20);
    const uintptr_t effectWindow = area.nativeWindow();

    StandaloneHost host(menus, effectWindow);
    menus.onCommand([&host](uint32_t command) { host.command(command); });
    setDocumentationViewer([&window](const std::vector<std::filesystem::path>& readmes) {
        showDocumentation(GTK_WINDOW(window.widget()), readmes);
    });
    // Taken from here on, so that a signal during the start-up still ends the program through the
    // shutdown, once the main loop runs.
    Shutdown shutdown(window, host);
    window.onClose([&shutdown] { shutdown.run(); });
    const guint interrupt = g_unix_signal_add(SIGINT, Shutdown::onSignal, &shutdown);
    const guint terminate = g_unix_signal_add(SIGTERM, Shutdown::onSignal, &shutdown);
    const guint watch = g_timeout_add(kDriverWatchMs, Shutdown::watchDriver, &shutdown);
    // The drivers, the Audio menu, the first driver and mode, and the first instance with its editor.
    host.startUp();

    int width = 0, height = 0;
    host.editorRect(width, height);  // reports a missing rectangle itself and gives 600 by 800
    const std::string product = host.productString();
    if (!product.empty()) window.setTitle(product);
    area.setSize(width, height);
    window.moveTo(50, 50);
    window.show();
    ZQ_initall();
    gtk_main();
    g_source_remove(interrupt);
    g_source_remove(terminate);
    g_source_remove(watch);
    setDocumentationViewer(nullptr);  // the window goes
    return 0;
}

}  // namespace qorv::host
