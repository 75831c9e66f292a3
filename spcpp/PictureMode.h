// The console's picture mode: scripts run against a frame window of a given size, without a display,
// and the window's composition is written as a PNG once they have all succeeded.
#pragma once

// True when the first argument asks for the picture mode (--png or --size).
bool ZQ_wants_picture_mode(const char* firstArgument);

// spcpp --png OUT.png --size WIDTH HEIGHT [SCRIPT...]: the arguments after the program's name. Scripts
// see the window as $window. Answers the exit status: 0 when OUT.png was written, else 1 with a line
// that says why, and OUT.png as it was.
int ZQ_run_picture_mode(int argc, char** argv);
