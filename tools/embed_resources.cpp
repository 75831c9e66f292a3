// zq_embed_resources OUTPUT.cpp FILE...
//
// Turns the files of a resource folder into a C++ source holding the module's resource table, one
// block per file named after the file (base name without its last extension, upper case). The blocks
// lie in one 16-byte aligned array behind a directory (zqpic/ResourceDirectory.h) that tools read from
// the module file; the table's entries point into that array. Exits with 1 and a message on standard
// error when two files give the same name, a file cannot be read, a name has characters other than
// A-Z, 0-9, '_' and '.' or is longer than 31 characters.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ZQ_cfuncs/OutputFile.h"
#include "zqpic/ResourceDirectory.h"

namespace {

struct Resource {
    std::string name;
    std::string path;
    std::string bytes;
};

bool fail(const std::string& message) {
    std::fprintf(stderr, "zq_embed_resources: %s\n", message.c_str());
    return false;
}

// stdio rather than a stream: a read error (a folder given as a file, say) must not pass for the end.
bool readFile(const std::string& path, std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

std::string resourceName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

bool validName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}

bool collect(int count, char** paths, std::vector<Resource>& resources) {
    std::map<std::string, std::string> pathByName;
    for (int i = 0; i < count; ++i) {
        Resource resource{resourceName(paths[i]), paths[i], {}};
        if (!validName(resource.name)) {
            return fail("'" + resource.path + "' gives the resource name '" + resource.name +
                        "'; names may only hold A-Z, 0-9, '_' and '.'");
        }
        if (resource.name.size() >= zq_resource_directory::kNameSize) {
            return fail("'" + resource.path + "' gives the resource name '" + resource.name +
                        "'; names may be " + std::to_string(zq_resource_directory::kNameSize - 1) +
                        " characters long at most");
        }
        if (auto [it, added] = pathByName.emplace(resource.name, resource.path); !added) {
            return fail("'" + it->second + "' and '" + resource.path + "' both give the resource name '" +
                        resource.name + "'");
        }
        if (!readFile(resource.path, resource.bytes)) return fail("cannot read '" + resource.path + "'");
        resources.push_back(std::move(resource));
    }
    // Sorted, so the output does not depend on the order the build lists the files in.
    std::sort(resources.begin(), resources.end(),
              [](const Resource& a, const Resource& b) { return a.name < b.name; });
    return true;
}

// The bytes go in as string literals: the compiler reads those many times faster than a list of
// numbers, which matters for pictures of a few MB. Printable characters stay as they are; all others
// are three-digit octal escapes, which never run on into the next character. Adjacent literals join
// into one array; its trailing zero lies after the directory's end and belongs to no block.
void appendBytes(std::string& out, const std::string& bytes) {
    constexpr std::size_t bytesPerLine = 64;
    out += '"';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\' && byte != '?') {
            out += static_cast<char>(byte);
        } else {
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        }
        if ((i + 1) % bytesPerLine == 0 && i + 1 < bytes.size()) out += "\"\n\"";
    }
    out += "\"";
}

void appendWord(std::string& bytes, uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
}

std::size_t alignedUp(std::size_t offset) {
    constexpr std::size_t a = zq_resource_directory::kAlignment;
    return (offset + a - 1) / a * a;
}

// The directory's header and entries, and each block's offset from the header.
std::string directoryHead(const std::vector<Resource>& resources, std::vector<std::size_t>& offsets) {
    namespace dir = zq_resource_directory;
    std::size_t end = dir::kHeaderSize + dir::kEntrySize * resources.size();
    for (const Resource& resource : resources) {
        offsets.push_back(alignedUp(end));
        end = offsets.back() + resource.bytes.size();
    }
    std::string head(dir::kMagic, sizeof dir::kMagic);
    appendWord(head, resources.size(), 4);
    appendWord(head, 0, 4);
    appendWord(head, end, 8);
    appendWord(head, 0, 8);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        std::string name = resources[i].name;
        name.resize(dir::kNameSize, '\0');
        head += name;
        appendWord(head, offsets[i], 8);
        appendWord(head, resources[i].bytes.size(), 8);
    }
    return head;
}

std::string generate(const std::vector<Resource>& resources) {
    std::size_t total = 0;
    for (const Resource& resource : resources) total += resource.bytes.size();
    std::string out;
    out.reserve(total * 3 + 4096);

    std::vector<std::size_t> offsets;
    const std::string head = directoryHead(resources, offsets);
    out += "// Generated by zq_embed_resources from the module's resource folder; do not edit.\n";
    out += "#include \"ZQ_cfuncs/ResourceTable.h\"\n\nnamespace {\n\n";
    // Kept even when nothing refers to it, so a module without resources says so in its file too.
    out += "// The directory, then every block at its offset.\n";
    out += "[[gnu::used]] alignas(16) const unsigned char blocks[] =\n";
    appendBytes(out, head);
    std::size_t at = head.size();
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out += "\n// " + resources[i].name + "\n";
        appendBytes(out, std::string(offsets[i] - at, '\0') + resources[i].bytes);
        at = offsets[i] + resources[i].bytes.size();
    }
    out += ";\n\n";
    if (resources.empty()) {
        out += "}  // namespace\n\nconst ZQ_ResourceTable zq_module_resources = {nullptr, 0};\n";
        return out;
    }
    out += "const ZQ_ResourceEntry entries[] = {\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out += "    {\"" + resources[i].name + "\", blocks + " + std::to_string(offsets[i]) + ", " +
               std::to_string(resources[i].bytes.size()) + "},\n";
    }
    out += "};\n\n}  // namespace\n\n";
    out +=
        "const ZQ_ResourceTable zq_module_resources = {entries, " + std::to_string(resources.size()) + "};\n";
    return out;
}

// Leaves an unchanged output alone so that its timestamp stays and nothing recompiles; a changed one
// goes through ZQ_OutputFile, so a failed run never leaves half a file and the file keeps its mode.
bool writeIfChanged(const std::string& path, const std::string& text) {
    // Only a regular file is compared: reading a pipe would wait for a writer.
    struct stat status {};
    const bool regular = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    std::string old;
    if (regular && readFile(path, old) && old == text) return true;
    const int failure = ZQ_OutputFile::writeWhole(path.c_str(), text.data(), text.size());
    if (failure == 0) return true;
    return fail("cannot write '" + path + "': " + std::strerror(failure));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fail("usage: zq_embed_resources OUTPUT.cpp [FILE...]");
        return 1;
    }
    std::vector<Resource> resources;
    if (!collect(argc - 2, argv + 2, resources)) return 1;
    return writeIfChanged(argv[1], generate(resources)) ? 0 : 1;
}
