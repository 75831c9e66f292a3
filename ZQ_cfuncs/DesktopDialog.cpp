/*
 * Builds a command line for each known dialog tool in turn and runs it as a child process,
 * blocking until that process ends.
 */
#include "ZQ_cfuncs/DesktopDialog.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ZQ_cfuncs/ChildProcess.h"

namespace zq {
namespace {

// Neither `caption` nor `text` may be null, as both become std::string; any unrecognised `tool`
// gets the xmessage form.
std::vector<std::string> dialogArguments(std::string_view tool, const char* caption, const char* text,
                                         BoxIcon icon) {
    const bool error = icon == BoxIcon::error;
    if (tool == "zenity") {
        return {"zenity", error ? "--error" : "--info", "--no-markup", std::string("--title=") + caption,
                std::string("--text=") + text};
    }
    if (tool == "kdialog") return {"kdialog", "--title", caption, error ? "--error" : "--msgbox", text};
    return {"xmessage", "-title", caption, "-buttons", "OK", text};
}

// A variable set to an empty string counts as unset.
bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

bool desktopReachable() { return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY"); }

bool showDesktopDialog(const char* caption, const char* text, BoxIcon icon) {
    for (std::string_view tool : {"zenity", "kdialog", "xmessage"}) {
        // Tests `started`, not `succeeded`: a tool that ran but exited non-zero must not bring up
        // a second box.
        if (runChild(dialogArguments(tool, caption, text, icon), false).started) return true;
    }
    return false;
}

}  // namespace zq
