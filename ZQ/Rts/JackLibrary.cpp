/*
 * Loads libjack with dlopen and fills a table of function pointers that the JACK driver calls
 * through. The first call to library() runs load() once, and load() has find() resolve one symbol
 * after another. The outcome is all or nothing: callers get either a table without null entries or
 * a null pointer, so testing that one pointer covers every entry.
 */
#include "ZQ/Rts/JackLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace zq_jack {
namespace {

// Function is deduced from the table field, so the cast takes its type from JACK's header; a wrong
// name string would still compile.
template <class Function>
bool find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function) return true;
    std::fprintf(stderr, "ZQ_Rts_Jack: libjack.so.0 has no %s; JACK is not used\n", name);
    return false;
}

bool load(Library& jack) {
    // RTLD_LOCAL keeps libjack's symbols out of the program's namespace; it stays loaded for good,
    // since its threads may outlive any one client.
    void* handle = dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    // The && chain stops at the first missing symbol, so at most one name is reported.
    const bool complete =
        find(handle, "jack_client_open", jack.client_open) &&
        find(handle, "jack_client_close", jack.client_close) &&
        find(handle, "jack_get_client_name", jack.get_client_name) &&
        find(handle, "jack_set_error_function", jack.set_error_function) &&
        find(handle, "jack_set_info_function", jack.set_info_function) &&
        find(handle, "jack_get_sample_rate", jack.get_sample_rate) &&
        find(handle, "jack_get_buffer_size", jack.get_buffer_size) &&
        find(handle, "jack_get_ports", jack.get_ports) && find(handle, "jack_free", jack.free) &&
        find(handle, "jack_port_register", jack.port_register) &&
        find(handle, "jack_port_unregister", jack.port_unregister) &&
        find(handle, "jack_port_name", jack.port_name) &&
        find(handle, "jack_port_get_buffer", jack.port_get_buffer) &&
        find(handle, "jack_connect", jack.connect) &&
        find(handle, "jack_set_process_callback", jack.set_process_callback) &&
        find(handle, "jack_set_buffer_size_callback", jack.set_buffer_size_callback) &&
        find(handle, "jack_set_xrun_callback", jack.set_xrun_callback) &&
        find(handle, "jack_on_info_shutdown", jack.on_info_shutdown) &&
        find(handle, "jack_activate", jack.activate) && find(handle, "jack_deactivate", jack.deactivate);
    if (!complete) {
        // Entries found before the gap stay set in jack; only the false result keeps callers off
        // them.
        dlclose(handle);
        return false;
    }
    return true;
}

void silent(const char*) {}

}  // namespace

const Library* library() {
    static Library jack{};
    // A function-local static is initialised once even if several threads arrive together, and a
    // failure is remembered as well.
    static const bool loaded = [] {
        if (!load(jack)) return false;
        // libjack prints its complaints (no server, a failed connection) unless told otherwise; our
        // own reports say what failed.
        jack.set_error_function(silent);
        jack.set_info_function(silent);
        return true;
    }();
    return loaded ? &jack : nullptr;
}

}  // namespace zq_jack
