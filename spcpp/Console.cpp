#include "spcpp/Console.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/Lex.h"
#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Core/Reference.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

constexpr std::size_t kMaxLineLength = 65536;
constexpr int kResultCapacity = 65536;

bool skipped(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

const void* handleValue(const std::string& piece) {
    return reinterpret_cast<const void*>(
        static_cast<std::uintptr_t>(std::strtoull(piece.c_str() + 2, nullptr, 16)));
}

// Scripts cannot know the handles that their commands will print, so a line "name = command" keeps the
// handle of the object it made (or, when it made none, of the last object it answered, such as a group
// an effect hands out) under that name, and "$name" stands for it in later lines. A name follows its
// object through a reference that the object clears when it is deleted: a new object made at the same
// address later must not answer to the old name.
class Names {
public:
    enum class Lookup { found, unknown, deleted };

    // Splits "name = command" into its parts; false for a plain command.
    static bool splitBinding(const std::string& line, std::string& name, std::string& command) {
        std::size_t n = 0;
        while (n < line.size() && isNameChar(line[n])) ++n;
        if (n == 0 || line.compare(n, 3, " = ") != 0) return false;
        name = line.substr(0, n);
        command = line.substr(n + 3);
        return true;
    }

    // Replaces every "$name" word; on failure `word` is the "$name" that was never bound or whose
    // object was deleted since.
    Lookup substitute(std::string& text, std::string& word) const {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            const bool wordStart = i == 0 || text[i - 1] == ' ';
            if (text[i] == '$' && wordStart) {
                std::size_t end = i + 1;
                while (end < text.size() && isNameChar(text[end])) ++end;
                const auto found = bindings_.find(text.substr(i + 1, end - i - 1));
                const Lookup lookup = found == bindings_.end() ? Lookup::unknown
                                      : found->second->gone()  ? Lookup::deleted
                                                               : Lookup::found;
                if (lookup != Lookup::found) {
                    word = text.substr(i, end - i);
                    return lookup;
                }
                out += found->second->handle;
                i = end;
            } else {
                out += text[i++];
            }
        }
        text = std::move(out);
        return Lookup::found;
    }

    void bindObject(const std::string& name, const void* object) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(object));
        bind(name, text);
    }

    void bind(const std::string& name, const std::string& handle) {
        auto binding = std::make_unique<Binding>();
        binding->handle = handle;
        // Objects the interpreter made are followed; others (a window made in code) stay for good.
        if (ZQ_Object* object = ZQ_live_find(handleValue(handle))) {
            binding->object.reset(object);
            binding->followed = true;
        }
        bindings_[name] = std::move(binding);
    }

private:
    struct Binding {
        std::string handle;
        ZQ_Reference object;
        bool followed = false;
        bool gone() const { return followed && !object.target(); }
    };
    std::map<std::string, std::unique_ptr<Binding>> bindings_;
};

// True when `command` makes an object: a class name at its head, and no handle or number after it to
// address an existing one (as the interpreter reads its object word).
bool makesObject(const std::string& command) {
    if (command.empty() || command[0] == '%') return false;
    const std::size_t space = command.find(' ');
    if (space == std::string::npos) return true;
    const char* text = command.c_str();
    int position = static_cast<int>(space + 1);
    if (text[position] == '%') {
        // "%i", "%f" and "%o" stand for values; every other form leaves the object position to a creator.
        const char letter = text[position + 1];
        const bool twoLetters = letter && (text[position + 2] == ' ' || text[position + 2] == 0);
        return !(twoLetters && std::strchr("ifo", letter));
    }
    const int kind = ZQ_lex(text, position).kind;
    return kind != ZQ_KIND_INT && kind != ZQ_KIND_FLOAT && kind != ZQ_KIND_OBJECT;
}

// Whether `piece` of a result text is an object handle as the interpreter prints one: "0x" and
// upper-case hexadecimal digits. Texts from commands cannot look so, as such words read as handles.
bool isHandle(const std::string& piece) {
    if (piece.size() < 3 || piece.compare(0, 2, "0x") != 0) return false;
    for (std::size_t i = 2; i < piece.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(piece[i])) && (piece[i] < 'A' || piece[i] > 'F'))
            return false;
    return true;
}

// The object a "name = command" line keeps: the one the command made, else the last non-null object it
// answered; empty when there is none.
std::string keptHandle(bool made, const char* result) {
    std::vector<std::string> pieces;
    for (const char* p = result; *p;) {
        const char* end = std::strchr(p, ' ');
        if (!end) end = p + std::strlen(p);
        pieces.emplace_back(p, end);
        p = *end ? end + 1 : end;
    }
    if (made) return !pieces.empty() && isHandle(pieces.front()) ? pieces.front() : std::string();
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
        if (isHandle(*piece) && handleValue(*piece)) return *piece;
    return {};
}

// The pipes that scripts made, oldest first: the stream mode runs the newest that still lives.
std::vector<const void*>& madePipes() {
    static std::vector<const void*> pipes;
    return pipes;
}

void notePipe(const std::string& command, const char* result) {
    if (command.rfind("ZQ_Soundpipe", 0) != 0) return;
    // "ZQ_Soundpipe current" on its own addresses the pipe being built rather than making one.
    if (command == "ZQ_Soundpipe current") return;
    const std::string handle = keptHandle(true, result);
    if (!handle.empty()) madePipes().push_back(handleValue(handle));
}

// Shared by every script of the process, so later files see the names of earlier ones.
Names& scriptNames() {
    static Names names;
    return names;
}

}  // namespace

void ZQ_console_name(const char* name, const void* object) { scriptNames().bindObject(name, object); }

int ZQ_run_console(std::istream& in) {
    // Objects keep pointers into the text of the command that made them (their header, buffer names),
    // so every line lives as long as the process; a deque never moves its strings.
    static std::deque<std::string> lines;
    Names& names = scriptNames();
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
        std::string word;
        if (const Names::Lookup lookup = names.substitute(command, word); lookup != Names::Lookup::found) {
            std::printf(
                "spcpp: line %ld: '%s' %s\n", number, word.c_str(),
                lookup == Names::Lookup::deleted ? "names an object that was deleted" : "names no object");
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
        const bool made = makesObject(text);
        if (made) notePipe(text, result);
        if (binding) {
            const std::string handle = keptHandle(made, result);
            if (handle.empty()) {
                std::printf("spcpp: line %ld: '%s' made no object to name and answered none\n", number,
                            name.c_str());
                status = 1;
            } else {
                names.bind(name, handle);
            }
        }
    }
    std::fflush(stdout);
    return status;
}

int ZQ_run_scripts(const std::vector<std::string>& files) {
    if (files.empty()) return ZQ_run_console(std::cin);
    int status = 0;
    for (const std::string& file : files) {
        if (file == "-") {
            status |= ZQ_run_console(std::cin);
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::printf("spcpp: cannot open '%s'\n", file.c_str());
            status = 1;
            continue;
        }
        status |= ZQ_run_console(in);
    }
    return status;
}

ZQ_Soundpipe* ZQ_console_pipe() {
    const std::vector<const void*>& pipes = madePipes();
    for (auto pipe = pipes.rbegin(); pipe != pipes.rend(); ++pipe) {
        // A deleted pipe's address may since hold another object, of any class.
        ZQ_Object* object = ZQ_live_find(*pipe);
        if (object && ZQ_table_derives(object->classTable, ZQ_Soundpipe::options))
            return static_cast<ZQ_Soundpipe*>(object);
    }
    return nullptr;
}
