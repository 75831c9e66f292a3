#include "spcpp/Console.h"

#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <string>

#include "ZQ/Core/Interpreter.h"

namespace {

constexpr std::size_t kMaxLineLength = 65536;
constexpr int kResultCapacity = 65536;

bool skipped(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Scripts cannot know the handles that their commands will print, so a line "name = command" keeps the
// handle of the object it made under that name, and "$name" stands for it in later lines.
class Names {
public:
    // Splits "name = command" into its parts; false for a plain command.
    static bool splitBinding(const std::string& line, std::string& name, std::string& command) {
        std::size_t n = 0;
        while (n < line.size() && isNameChar(line[n])) ++n;
        if (n == 0 || line.compare(n, 3, " = ") != 0) return false;
        name = line.substr(0, n);
        command = line.substr(n + 3);
        return true;
    }

    // Replaces every "$name" word; false (with `unknown` set) when a name was never bound.
    bool substitute(std::string& text, std::string& unknown) const {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            const bool wordStart = i == 0 || text[i - 1] == ' ';
            if (text[i] == '$' && wordStart) {
                std::size_t end = i + 1;
                while (end < text.size() && isNameChar(text[end])) ++end;
                const auto found = handles_.find(text.substr(i + 1, end - i - 1));
                if (found == handles_.end()) {
                    unknown = text.substr(i, end - i);
                    return false;
                }
                out += found->second;
                i = end;
            } else {
                out += text[i++];
            }
        }
        text = std::move(out);
        return true;
    }

    // Binds `name` to the handle that starts `result`; false when the command made no object.
    bool bind(const std::string& name, const char* result) {
        const std::string text(result);
        const std::string first = text.substr(0, text.find(' '));
        if (first.rfind("0x", 0) != 0) return false;
        handles_[name] = first;
        return true;
    }

private:
    std::map<std::string, std::string> handles_;
};

}  // namespace

int ZQ_run_console(std::istream& in) {
    // Objects keep pointers into the text of the command that made them (their header, buffer names),
    // so every line lives as long as the process; a deque never moves its strings.
    static std::deque<std::string> lines;
    static Names names;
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
        // The interpreter would stop reading at the zero and run what is left of the line.
        if (line.find('\0') != std::string::npos) {
            std::printf("spcpp: line %ld holds a NUL byte and was not run\n", number);
            status = 1;
            continue;
        }
        std::string name, command = line;
        const bool binding = Names::splitBinding(line, name, command);
        std::string unknown;
        if (!names.substitute(command, unknown)) {
            std::printf("spcpp: line %ld: '%s' names no object\n", number, unknown.c_str());
            status = 1;
            continue;
        }
        std::string& text = lines.emplace_back(std::move(command));

        int capacity = kResultCapacity;
        ZQ_ArgumentList noArguments;
        const ZQ_result code =
            ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, text.data(), result, &capacity, noArguments);
        if (code == ZQ_ERROR_COMMAND_NOT_SPACE) std::printf("spcpp: %s\n", code);
        // On failure the text holds what the command made before it stopped (a new handle, say).
        if (result[0]) std::printf("%s\n", result);
        if (code != ZQ_OK) status = 1;
        if (binding && !names.bind(name, result)) {
            std::printf("spcpp: line %ld: '%s' made no object to name\n", number, name.c_str());
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
