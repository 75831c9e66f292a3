#include "spcpp/Console.h"

#include <cstdio>
#include <deque>
#include <string>

#include "ZQ/Core/Interpreter.h"

namespace {

constexpr std::size_t kMaxLineLength = 65536;
constexpr int kResultCapacity = 65536;

bool skipped(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

int ZQ_run_console(std::istream& in) {
    // Objects keep pointers into the text of the command that made them (their header, buffer names),
    // so every line lives as long as the process; a deque never moves its strings.
    static std::deque<std::string> lines;
    static char result[kResultCapacity];

    int status = 0;
    std::string line;
    for (long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (skipped(line)) continue;
        if (line.size() > kMaxLineLength) {
            std::printf("spcpp: line %ld is longer than %zu bytes and was not run\n", number, kMaxLineLength);
            status = 1;
            continue;
        }
        std::string& text = lines.emplace_back(std::move(line));
        line.clear();

        int capacity = kResultCapacity;
        ZQ_ArgumentList noArguments;
        const ZQ_result code =
            ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, text.data(), result, &capacity, noArguments);
        if (code == ZQ_ERROR_COMMAND_NOT_SPACE) std::printf("spcpp: %s\n", code);
        // On failure the text holds what the command made before it stopped (a new handle, say).
        if (result[0]) std::printf("%s\n", result);
        if (code != ZQ_OK) status = 1;
    }
    std::fflush(stdout);
    return status;
}
