// The command console: runs command-language lines from outside, one command per line.
#pragma once

#include <istream>
#include <string>
#include <vector>

class ZQ_Soundpipe;

// Runs every line of `in` (blank lines and lines starting with '#' skipped) and prints each command's
// result text on its own line, and the interpreter's own messages. Handles must name live objects.
// Returns 0 when every command succeeded, else 1.
int ZQ_run_console(std::istream& in);

// Runs each script file in turn ("-" is standard input; no files at all read standard input too).
// Names bound in one file stand in the later ones. Returns 0 when every command of every file succeeded.
int ZQ_run_scripts(const std::vector<std::string>& files);

// The newest pipe that the scripts made and that still lives, or null.
ZQ_Soundpipe* ZQ_console_pipe();

// Makes "$name" stand for `object` in the lines run from now on, as if a script had named it.
void ZQ_console_name(const char* name, const void* object);
