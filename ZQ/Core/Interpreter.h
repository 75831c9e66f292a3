// The command interpreter `spcpp`: creates, configures, queries and deletes objects by text.
#pragma once

#include "ZQ/Core/Arguments.h"
#include "ZQ/Core/Object.h"

// Flags of ZQ_execute.
enum : int {
    ZQ_RESULT_TEXT = 1,  // write the answers as text into the caller's buffer
    ZQ_WRITE_BACK = 2,   // store the answers through pointers taken from the arguments
    // Commands from outside: every handle must name a live object of the addressed class, and
    // object-valued options a live object of their class (one hash lookup each).
    ZQ_CHECK_HANDLES = 4,
};

// What a creator is given to read: everything after the class name, unterminated, so a creator can
// tell a lone word from one with options after it; null when no text followed the name.
extern ZQ_API const char* ZQ_specialobject;

// Runs one command. `text` is written to (a zero over each value's separator during its handler call)
// and must stay alive as long as the objects it made are read by their command field. With
// ZQ_RESULT_TEXT, `capacity` holds the size of `result` on entry and the length written on success.
ZQ_API ZQ_result ZQ_execute(int flags, char* text, char* result, int* capacity, ZQ_Arguments& arguments);

// The application's entry: write-back, no result text, variadic arguments in the order of use.
ZQ_API ZQ_result ZQ_command(char* format, ...);
