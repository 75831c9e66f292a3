#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "ZQ_cfuncs/DesktopDialog.h"
#include "ZQ_cfuncs/ZQ_cfuncs.h"

namespace {

constexpr std::size_t reportCapacity = 4096;

std::atomic<ZQ_ReportCatcher> reportCatcher{nullptr};

const char* orNull(const char* text) { return text != nullptr ? text : "(null)"; }

// A dialog needs a desktop to appear on, and tests and headless runs switch it off explicitly.
bool dialogsWanted() { return zq::desktopReachable() && std::getenv("ZQ_NO_DIALOGS") == nullptr; }

void showBox(const char* caption, const char* text, zq::BoxIcon icon) {
    caption = orNull(caption);
    text = orNull(text);
    // Standard error gets every report, so nothing is lost when no dialog can be shown.
    std::fprintf(stderr, "%s\n%s\n", caption, text);

    if (ZQ_ReportCatcher catcher = reportCatcher.load(); catcher != nullptr) {
        catcher(caption, text);
        return;
    }
    if (dialogsWanted()) zq::showDesktopDialog(caption, text, icon);
}

}  // namespace

void ZQ_error_func(const char* file, int line, const char* proc, const char* date, const char* time,
                   const char* message) {
    // On the caller's stack rather than one global, so two threads reporting at once keep their texts
    // apart; snprintf cuts an over-long report to fit.
    char text[reportCapacity];
    std::snprintf(text, sizeof text, "Error: %s\nFile: %s\nLine: %d\nProc: %s\nDate: %s\nTime: %s",
                  orNull(message), orNull(file), line, orNull(proc), orNull(date), orNull(time));
    ZQ_error_box("ERROR", text);
}

void ZQ_message_box(const char* caption, const char* text) {
    showBox(caption, text, zq::BoxIcon::information);
}

void ZQ_error_box(const char* caption, const char* text) { showBox(caption, text, zq::BoxIcon::error); }

ZQ_ReportCatcher ZQ_set_report_catcher(ZQ_ReportCatcher catcher) { return reportCatcher.exchange(catcher); }
