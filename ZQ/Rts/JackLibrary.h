// libjack, found at run time so that programs start on machines without JACK. Only the JACK back
// end includes this header.
#pragma once

#include <jack/jack.h>

namespace zq_jack {

// The entry points the back end uses, each taken from the loaded library under its own name.
struct Library {
    decltype(&jack_client_open) client_open;
    decltype(&jack_client_close) client_close;
    decltype(&jack_get_client_name) get_client_name;
    decltype(&jack_set_error_function) set_error_function;
    decltype(&jack_set_info_function) set_info_function;
    decltype(&jack_get_sample_rate) get_sample_rate;
    decltype(&jack_get_buffer_size) get_buffer_size;
    decltype(&jack_get_ports) get_ports;
    decltype(&jack_free) free;
    decltype(&jack_port_register) port_register;
    decltype(&jack_port_unregister) port_unregister;
    decltype(&jack_port_name) port_name;
    decltype(&jack_port_get_buffer) port_get_buffer;
    decltype(&jack_connect) connect;
    decltype(&jack_set_process_callback) set_process_callback;
    decltype(&jack_set_buffer_size_callback) set_buffer_size_callback;
    decltype(&jack_set_xrun_callback) set_xrun_callback;
    decltype(&jack_on_info_shutdown) on_info_shutdown;
    decltype(&jack_activate) activate;
    decltype(&jack_deactivate) deactivate;
};

// The library with every entry point, loaded on the first call and kept for the process; null when
// libjack.so.0 or one of its entry points is missing (the reason went to standard error once, except
// for a missing library, which is a normal machine without JACK).
const Library* library();

}  // namespace zq_jack
