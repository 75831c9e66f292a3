/*
 * Scans a module's bytes for the magic and returns the entries of the first candidate that holds
 * together as a directory, with block positions counted from the start of the bytes.
 * findModuleResources proposes candidates and readDirectory accepts or refuses each one. A
 * candidate's count and offsets are compared with the room left before anything relies on them.
 */
#include "tools/zqpic/Directory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string_view>

#include "tools/zqpic/ResourceDirectory.h"

namespace zqpic {

namespace {

namespace dir = zq_resource_directory;

// Builds the value byte by byte, lowest first, so neither host byte order nor the alignment of `p`
// matters: 34 12 reads as 0x1234.
uint64_t readLe(const unsigned char* p, std::size_t size) {
    uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

bool validName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}

// The directory whose header starts `room` bytes before the end of the data, if it is one.
bool readDirectory(const unsigned char* head, std::size_t room, std::size_t at,
                   std::vector<ModuleResource>& out) {
    if (room < dir::kHeaderSize || readLe(head + 12, 4) != 0 || readLe(head + 24, 8) != 0) return false;
    const uint64_t count = readLe(head + 8, 4), total = readLe(head + 16, 8);
    // The lower bound on `total` goes first, as the subtraction would wrap without it. A count
    // that passes keeps the whole entry table inside `total`.
    if (total < dir::kHeaderSize || total > room || count > (total - dir::kHeaderSize) / dir::kEntrySize) {
        return false;
    }
    uint64_t end = dir::kHeaderSize + dir::kEntrySize * count;  // where the next block may start
    std::string previous;
    out.clear();
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* entry = head + dir::kHeaderSize + dir::kEntrySize * i;
        const auto* name = reinterpret_cast<const char*>(entry);
        const std::size_t length = strnlen(name, dir::kNameSize);
        if (length == dir::kNameSize || !validName({name, length})) return false;
        if (std::any_of(name + length, name + dir::kNameSize, [](char c) { return c != '\0'; })) return false;
        if (i > 0 && std::string_view(name, length) <= previous) return false;  // sorted, no two alike
        const uint64_t offset = readLe(entry + dir::kNameSize, 8),
                       size = readLe(entry + dir::kNameSize + 8, 8);
        // Testing `offset > total` first keeps `total - offset` from wrapping. Gaps between blocks
        // are accepted, overlaps are not.
        if (offset % dir::kAlignment != 0 || offset < end || offset > total || size > total - offset)
            return false;
        end = offset + size;
        previous.assign(name, length);
        out.push_back({previous, at + static_cast<std::size_t>(offset), static_cast<std::size_t>(size)});
    }
    // The last block must end exactly at `total`; with no entries, `total` must equal the header
    // size.
    return end == total;
}

}  // namespace

bool findModuleResources(const unsigned char* bytes, std::size_t size, std::vector<ModuleResource>& out) {
    try {
        const unsigned char* end = bytes + size;
        const auto* first = reinterpret_cast<const unsigned char*>(dir::kMagic);
        const std::boyer_moore_horspool_searcher magic(first, first + sizeof dir::kMagic);
        for (const unsigned char* at = bytes;;) {
            at = std::search(at, end, magic);
            if (at == end) break;
            const std::size_t offset = static_cast<std::size_t>(at - bytes);
            if (readDirectory(at, size - offset, offset, out)) return true;
            // One byte on, not past the magic, so no later candidate is skipped.
            ++at;
        }
    } catch (const std::exception&) {
    }
    out.clear();
    return false;
}

}  // namespace zqpic
