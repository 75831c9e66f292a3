// The console's stream mode: the scripts build a pipe, and a sound stream runs through it block by
// block, from the buffers named "in1", "in2", ... to those named "out1", "out2", ...
#pragma once

#include "spcpp/StreamOptions.h"

// Runs the scripts, then the stream. Every failure is one line on standard error, exit status 1 and no
// new OUT (an earlier one stays as it was). Answers the exit status.
int runStreamMode(StreamOptions& options);
