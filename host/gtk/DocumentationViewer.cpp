#include "host/gtk/DocumentationViewer.h"

#include <cstdio>
#include <string>

namespace qorv::host {

namespace {

// Opens `readme` with the desktop's handler of its type; false with why not in `problem`. No parent
// window: given one, GTK launches asynchronously and answers success whatever happens, and a failure
// would never reach the user.
bool opened(const std::filesystem::path& readme, std::string& problem) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(readme.c_str(), nullptr, &error);
    const bool done = uri && gtk_show_uri_on_window(nullptr, uri, gtk_get_current_event_time(), &error);
    if (!done) problem = error ? error->message : "no program opens it";
    g_clear_error(&error);
    g_free(uri);
    return done;
}

// Not modal: the audio and the editor go on while it is shown.
void tell(GtkWindow* owner, const char* headline, const std::string& details) {
    GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_CLOSE, "%s", headline);
    gtk_window_set_title(GTK_WINDOW(dialog), "Help (online)");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", details.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

}  // namespace

void showDocumentation(GtkWindow* owner, const std::vector<std::filesystem::path>& readmes) {
    if (readmes.empty()) {
        std::fputs("qorv: the documentation (README.md) is not installed beside the program\n", stderr);
        tell(owner, "The documentation is not installed",
             "README.md is neither in share/doc/qorv beside the program nor in its source tree.");
        return;
    }
    std::string problem;
    for (const std::filesystem::path& readme : readmes)
        if (opened(readme, problem)) return;
    const std::string file = readmes.front().string();
    std::fprintf(stderr, "qorv: cannot open the documentation (%s); it is %s\n", problem.c_str(),
                 file.c_str());
    tell(
        owner, "No program here opens the documentation",
        "It is the file\n" + file + "\n\nOpen it with a text editor or a Markdown viewer. (" + problem + ")");
}

}  // namespace qorv::host
