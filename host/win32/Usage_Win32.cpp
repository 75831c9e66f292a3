// The Windows program's --help.
#include "host/Arguments.h"

namespace qorv::host {

// Writes the Windows help to the stream the caller picks, in three pieces: the synopsis with
// --live and --driver, the shared option text, and the closing notes. The exit statuses it lists
// must change together with the codes WinMain returns, such as 2 for a wrong command line.
void printUsage(std::FILE* to) {
    std::fputs(
        "Usage: qorv\n"
        "       qorv --live [--driver NAME] [--mode N] [--cutoff HZ | --frequency UNITS] [--off]\n"
        "       qorv --list\n"
        "\n"
        "QORV is a first-order high-pass filter. Without arguments this program opens its window:\n"
        "the effect's editor, with menus to choose the audio driver (an installed ASIO driver or\n"
        "the Windows wave devices) and its mode, to add and delete instances of the effect and to\n"
        "route an input channel to each; their outputs are mixed onto the first two output\n"
        "channels. The jobs below run the effect on live audio without a window.\n"
        "\n"
        "  --live             filter the first input of an audio driver onto its first two outputs\n"
        "                     until Ctrl+C or Ctrl+Break, printing the input and output peak levels\n"
        "                     once a second.\n"
        "  --driver NAME      the driver --live plays through, as --list names it (default: the\n"
        "                     first, an ASIO driver when one is installed).\n",
        to);
    // Continues the option list begun above. fputs adds no line break of its own, so the pieces
    // join exactly as written, and the newline that opens the last piece sets its notes apart.
    std::fputs(kSharedOptionsHelp, to);
    std::fputs(
        "\n"
        "Rendering sound files (--render, --demo) is a job of the Linux build.\n"
        "\n"
        "Exit status: 0 done, 1 --live has no audio to play through (no driver or no usable\n"
        "mode), 2 a wrong command line, driver or mode.\n",
        to);
}

}  // namespace qorv::host
