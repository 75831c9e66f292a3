// What everything else in the framework stands on, as plain functions and globals: the result
// codes, reporting an error, finding an embedded resource, and the module's own address.
#pragma once

#include <cstddef>

// Marks the framework's public symbols. A module exports them only when it is built to share the
// framework (ZQ_EXPORT_FRAMEWORK); the plug-in keeps everything but its entry points hidden.
#if defined(ZQ_EXPORT_FRAMEWORK)
#define ZQ_API __attribute__((visibility("default")))
#else
#define ZQ_API
#endif

// Success, or why something failed, as the address of one of the texts below: compare the pointers,
// never the texts.
using ZQ_result = const char*;

extern ZQ_API const char* const ZQ_OK;
extern ZQ_API const char* const ZQ_ERROR_UNKNOWN;
extern ZQ_API const char* const ZQ_ERROR_FILE_CANNOT_OPEN;
extern ZQ_API const char* const ZQ_ERROR_FILE_CANNOT_READ;
extern ZQ_API const char* const ZQ_ERROR_FILE_CANNOT_CLOSE;
extern ZQ_API const char* const ZQ_ERROR_MEMORY_CANNOT_ALLOCATE;
extern ZQ_API const char* const ZQ_ERROR_MEMORY_CANNOT_REALLOC;
extern ZQ_API const char* const ZQ_ERROR_MEMORY_CANNOT_FREE;
extern ZQ_API const char* const ZQ_ERROR_PARAM_REQUIRED;
extern ZQ_API const char* const ZQ_ERROR_RESOURCE_CANNOT_LOAD;
extern ZQ_API const char* const ZQ_ERROR_RESOURCE_CANNOT_FIND;
extern ZQ_API const char* const ZQ_ERROR_RESOURCE_CANNOT_LOCK;
extern ZQ_API const char* const ZQ_ERROR_AUDIO;
extern ZQ_API const char* const ZQ_ERROR_AUDIO_CANNOT_OPEN;
extern ZQ_API const char* const ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP;
extern ZQ_API const char* const ZQ_ERROR_AUDIO_CANNOT_INPUT_CLOSE;
extern ZQ_API const char* const ZQ_ERROR_AUDIO_CANNOT_OUTPUT_RESET;
extern ZQ_API const char* const ZQ_ERROR_AUDIO_CANNOT_OUTPUT_CLOSE;
extern ZQ_API const char* const ZQ_ERROR_COMMAND_NOT_FOUND;
extern ZQ_API const char* const ZQ_ERROR_COMMAND_NOT_PARAM;
extern ZQ_API const char* const ZQ_ERROR_COMMAND_NOT_SPACE;

// Reports an error to the user: always on standard error, and in a modal box captioned "ERROR" when
// a desktop is reachable. Returns when the box is closed; the program goes on.
ZQ_API void ZQ_error_func(const char* file, int line, const char* proc, const char* date, const char* time,
                          const char* message);

// Shows a text in a modal box with the given caption and one OK button (and on standard error).
ZQ_API void ZQ_message_box(const char* caption, const char* text);
// The same box with the error icon, as the error reporter's own boxes carry.
ZQ_API void ZQ_error_box(const char* caption, const char* text);

// Tests catch every report here instead of (not as well as) the dialog; standard error still gets it.
// Returns the previous catcher; null restores the normal behaviour.
using ZQ_ReportCatcher = void (*)(const char* caption, const char* text);
ZQ_API ZQ_ReportCatcher ZQ_set_report_catcher(ZQ_ReportCatcher catcher);

// The bytes of the data resource called `name` (any case), valid while the module is loaded, or null
// after a report naming the missing resource.
ZQ_API const void* ZQ_resource(const char* name);

// One named block of the module's resource table, generated at build time from the resource folder.
struct ZQ_ResourceEntry {
    const char* name;           // upper case
    const unsigned char* data;  // aligned to 16 bytes; to 4 at least among a Windows module's resources
    std::size_t size;
};

// The entry for `name` (any case) or null, without any report; for callers that need the size.
ZQ_API const ZQ_ResourceEntry* ZQ_resource_entry(const char* name);

// The framework's initialisation entry: everything is set up before any entry point runs, so this
// does nothing; the stand-alone program calls it first all the same.
ZQ_API void ZQ_initall();

// The load address of the module that holds this code (the shared object, the DLL or the executable).
extern ZQ_API void* hInstance;
