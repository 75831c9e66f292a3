// The command console: runs command-language lines from outside, one command per line.
#pragma once

#include <istream>

// Runs every line of `in` (blank lines and lines starting with '#' skipped) and prints each command's
// result text on its own line, and the interpreter's own messages. Handles must name live objects.
// Returns 0 when every command succeeded, else 1.
int ZQ_run_console(std::istream& in);
