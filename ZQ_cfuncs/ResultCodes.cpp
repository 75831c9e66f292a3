/*
 * Defines the result codes that the header declares. The include is needed for linking too: a
 * const at namespace scope is private to its source file unless an extern declaration comes first.
 * The pointers are constant-initialised, so static initialisers elsewhere can already use them.
 */
#include "ZQ_cfuncs/ZQ_cfuncs.h"

// Each code is its own pointer; callers compare identities, the texts are for people.
const char* const ZQ_OK = "Operation OK";
// Keep every text different from the others: a compiler may store equal literals once, and two
// codes sharing an address could no longer be told apart.
const char* const ZQ_ERROR_UNKNOWN = "Unknown error";
const char* const ZQ_ERROR_FILE_CANNOT_OPEN = "Cannot open file";
const char* const ZQ_ERROR_FILE_CANNOT_READ = "Cannot read file";
const char* const ZQ_ERROR_FILE_CANNOT_CLOSE = "Cannot close file";
const char* const ZQ_ERROR_MEMORY_CANNOT_ALLOCATE = "Cannot allocate memory";
const char* const ZQ_ERROR_MEMORY_CANNOT_REALLOC = "Cannot re-allocate memory";
const char* const ZQ_ERROR_MEMORY_CANNOT_FREE = "Cannot free memory";
const char* const ZQ_ERROR_PARAM_REQUIRED = "Argument required";
const char* const ZQ_ERROR_RESOURCE_CANNOT_LOAD = "Cannot load resource";
const char* const ZQ_ERROR_RESOURCE_CANNOT_FIND = "Cannot find resource";
const char* const ZQ_ERROR_RESOURCE_CANNOT_LOCK = "Cannot lock resource";
// Comparing with this general code does not match the more specific audio codes below, since each
// has its own address.
const char* const ZQ_ERROR_AUDIO = "Audio operating error";
const char* const ZQ_ERROR_AUDIO_CANNOT_OPEN = "Cannot open audio device";
const char* const ZQ_ERROR_AUDIO_CANNOT_INPUT_STOP = "Cannot stop input audio device";
const char* const ZQ_ERROR_AUDIO_CANNOT_INPUT_CLOSE = "Cannot close input audio device";
const char* const ZQ_ERROR_AUDIO_CANNOT_OUTPUT_RESET = "Cannot reset output audio device";
const char* const ZQ_ERROR_AUDIO_CANNOT_OUTPUT_CLOSE = "Cannot close output audio device";
const char* const ZQ_ERROR_COMMAND_NOT_FOUND = "Command not found";
const char* const ZQ_ERROR_COMMAND_NOT_PARAM = "Param not found";
const char* const ZQ_ERROR_COMMAND_NOT_SPACE = "Not enough space for command result";
