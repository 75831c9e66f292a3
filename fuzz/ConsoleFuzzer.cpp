// The command language from outside: each line of the input is one command, run as the console runs
// it (answers as text, every handle checked). Handles are addresses no input can know, so a word
// "$N" stands for the N-th object this input made. Everything the input made is deleted at its end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ZQ/Core/Interpreter.h"
#include "ZQ/Core/LiveObjects.h"
#include "ZQ/Sound/Soundpipe.h"

namespace {

// Bounds that keep one input's memory small: a buffer may hold 2^24 samples.
constexpr std::size_t kMaxLines = 64;
constexpr std::size_t kMaxLineLength = 1024;
constexpr std::size_t kMaxObjects = 16;
// No line of kMaxLineLength bytes can answer more than this, so a made handle is always reported.
constexpr int kResultCapacity = 1 << 20;

char result[kResultCapacity];

// The handles that the answers named, in the order first seen; the input's own objects among them.
class Handles {
public:
    void collect(const char* answers) {
        for (const char* p = answers; (p = std::strstr(p, "0x")) != nullptr; p += 2) {
            const void* handle = reinterpret_cast<const void*>(std::strtoull(p, nullptr, 16));
            if (!ZQ_live_find(handle) || known(handle)) continue;
            seen_.push_back(handle);
            texts_.emplace_back(p, std::strspn(p, "0123456789abcdefABCDEFx"));
        }
    }
    std::size_t count() const { return seen_.size(); }
    // The text of handle `n`, or "0x0" (a null handle) when the input made fewer.
    std::string_view text(std::size_t n) const {
        return n < texts_.size() ? std::string_view(texts_[n]) : std::string_view("0x0");
    }

    // Deletes what is still live, the latest first, as an application takes its objects down.
    void deleteAll() {
        for (std::size_t i = seen_.size(); i-- > 0;) {
            if (!ZQ_live_find(seen_[i])) continue;
            std::string command = "ZQ_Object " + texts_[i] + " -delete";
            int capacity = kResultCapacity;
            ZQ_ArgumentList none;
            ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, command.data(), result, &capacity, none);
        }
        seen_.clear();
        texts_.clear();
    }

private:
    bool known(const void* handle) const {
        for (const void* h : seen_)
            if (h == handle) return true;
        return false;
    }
    std::vector<const void*> seen_;
    std::vector<std::string> texts_;
};

std::string substitute(std::string_view line, const Handles& handles) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool wordStart = i == 0 || line[i - 1] == ' ';
        if (wordStart && line[i] == '$' && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
            out += handles.text(static_cast<std::size_t>(line[i + 1] - '0'));
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ZQ_NO_DIALOGS", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Objects keep pointers into the text of the command that made them until they are deleted.
    std::deque<std::string> lines;
    Handles handles;
    std::size_t start = 0;
    while (start < input.size() && lines.size() < kMaxLines && handles.count() < kMaxObjects) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, std::min(end - start, kMaxLineLength));
        start = end + 1;
        // The interpreter reads C text: a zero byte ends the command.
        std::string& text = lines.emplace_back(substitute(line.substr(0, line.find('\0')), handles));
        if (text.empty()) continue;
        int capacity = kResultCapacity;
        ZQ_ArgumentList none;
        ZQ_execute(ZQ_RESULT_TEXT | ZQ_CHECK_HANDLES, text.data(), result, &capacity, none);
        if (result[0]) std::printf("%s\n", result);
        handles.collect(result);
    }
    handles.deleteAll();
    // A pipe left open by "-b" would take the next input's objects.
    ZQ_Soundpipe::current = nullptr;
    return 0;
}
