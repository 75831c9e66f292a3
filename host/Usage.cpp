// The Linux program's --help.
#include "host/Arguments.h"

namespace qorv::host {

// Prints the help in three pieces, in reading order: the fixed text, the options shared through
// kSharedOptionsHelp, and the exit statuses. The caller picks the stream, so the same text can
// serve a request for help or a wrong command line.
void printUsage(std::FILE* to) {
    // The adjacent literals join into one string, so each line must carry its own newline or it
    // runs into the next. fputs takes the text as it stands, so a percent sign would need no
    // doubling. The text states behaviour that other code has to keep: the status 2 for a missing
    // display, for instance, is kNoDisplay in host/gtk/StandaloneWindow.h.
    std::fputs(
        "Usage: qorv\n"
        "       qorv --demo [FOLDER] [--cutoff HZ | --frequency UNITS] [--off]\n"
        "       qorv --render IN OUT [--cutoff HZ | --frequency UNITS] [--off]\n"
        "       qorv --live [--driver NAME] [--mode N] [--cutoff HZ | --frequency UNITS] [--off]\n"
        "       qorv --list\n"
        "\n"
        "QORV is a first-order high-pass filter. Without arguments this program opens its window:\n"
        "the effect's editor, with menus to choose the audio driver (JACK, ALSA) and its mode, to\n"
        "add and delete instances of the effect and to route an input channel to each; their\n"
        "outputs are mixed onto the first two output channels. It needs a display. The jobs below\n"
        "run the effect offline or on live audio without a window.\n"
        "\n"
        "  --demo [FOLDER]    filter a built-in signal (a 40 Hz rumble under a voice band) and\n"
        "                     show the levels before and after; writes demo-input.wav and\n"
        "                     demo-output.wav to FOLDER, or to a fresh folder in $TMPDIR or /tmp.\n"
        "  --render IN OUT    filter the sound file IN (any format libsndfile reads) into the\n"
        "                     stereo WAV file OUT, at IN's rate and sample width (24-bit where\n"
        "                     IN is neither 16-, 24-, 32-bit PCM nor float). The effect has one\n"
        "                     input: a file with several channels is mixed down to their average.\n"
        "                     IN's rate must lie between 1000 and 768000 Hz. OUT is replaced\n"
        "                     only when the whole file has been written, and keeps its\n"
        "                     permissions; a link is followed, a pipe or device written into.\n"
        "  --live             filter the first input of an audio driver (JACK or ALSA) onto its\n"
        "                     first two outputs until Ctrl+C or SIGTERM, printing the input and\n"
        "                     output peak levels and the xruns once a second.\n"
        "  --driver NAME      the driver --live plays through, as --list names it (default: the\n"
        "                     first, JACK when a server runs).\n",
        to);
    // The literal before ends with a newline, so the shared options start on a line of their own;
    // the one after opens with a newline, which leaves a blank line only if the shared text ends
    // its last line.
    std::fputs(kSharedOptionsHelp, to);
    std::fputs(
        "\n"
        "Exit status: 0 done, 1 a file could not be read or written, or --live has no audio to\n"
        "play through (no driver, no usable mode, or its server went away), 2 a wrong command\n"
        "line, driver or mode, or no display for the window.\n",
        to);
}

}  // namespace qorv::host
