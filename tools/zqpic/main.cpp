// zqpic: turns PNG files into the framework's picture resources and back, and lists the resources of
// files, folders and modules. Every file it is given is checked in full before it is used; an output is
// put in place only once complete, so a failure never leaves half a file or loses the old one.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ZQ_cfuncs/OutputFile.h"
#include "tools/zqpic/Directory.h"
#include "tools/zqpic/Format.h"
#include "tools/zqpic/Png.h"

namespace {

using zqpic::Description;
using zqpic::Format;
using zqpic::Image;

constexpr const char* kUsage = R"(usage: zqpic encode [--frames N] IN.png OUT
       zqpic decode IN OUT.png [--frame K]
       zqpic list PATH...

encode  Converts a PNG into a resource. Palette, grey, RGB and 16-bit PNGs become 8-bit RGBA first;
        alpha stays straight. Without --frames, or with --frames 1, OUT gets a ZQIF picture when its
        name ends in .zqif and a one-frame ZQVF filmstrip otherwise; --frames N above 1 always makes
        a ZQVF of N frames, stacked from the top of the PNG, whose height must be a multiple of N.
decode  Writes a ZQIF, or a ZQVF with all its frames stacked from the top (only frame K, counted
        from 0, with --frame), as an 8-bit RGBA PNG. IN is a resource file, or MODULE:NAME for the
        resource NAME (any case) embedded in an executable or shared object.
list    Prints one line per resource of each resource file, folder (not its subfolders) or module:
        name, format, width x height, frames, tiles, bytes. Blocks that are not pictures show as DATA.

On an error zqpic writes a message to standard error, leaves OUT as it was and exits with 1.
)";

// Returns false so that a caller can report and give up in one statement. The message is printed
// at once, so callers further up pass the false on without a second message.
bool fail(const std::string& message) {
    std::fprintf(stderr, "zqpic: %s\n", message.c_str());
    return false;
}

// Regular files only: a folder, a device or a pipe would read as nothing, or without end. stdio rather
// than a stream, so that a read error does not pass for the end.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return fail("cannot read '" + path + "': " + std::strerror(errno));
    struct stat status {};
    // The check is on the open file, not on the path, so it holds for what is read below. `status`
    // starts zeroed: if fstat itself fails, the message says "not a regular file".
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return fail("cannot read '" + path +
                    "': " + (S_ISDIR(status.st_mode) ? "a folder" : "not a regular file"));
    }
    bytes.clear();
    unsigned char chunk[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error; ferror tells them apart. errno is saved
    // because fclose may change it. An empty file succeeds with empty `bytes`.
    const int failed = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (failed != 0) return fail("cannot read '" + path + "': " + std::strerror(failed));
    return true;
}

// Through ZQ_OutputFile: a file at `path` keeps its permissions and is replaced only once the new one
// is complete; a link, a pipe or a device stays what it is.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    const int failure = ZQ_OutputFile::writeWhole(path.c_str(), bytes.data(), bytes.size());
    if (failure == 0) return true;
    return fail("cannot write '" + path + "': " + std::strerror(failure));
}

// A decimal count without sign, spaces or leading junk, at most UINT32_MAX - 1.
bool parseCount(std::string_view text, uint32_t& value) {
    // Ten digits are enough for any 32-bit number and keep `v` at most 9999999999, far from
    // overflowing 64 bits. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    // UINT32_MAX is refused because it is kAllFrames: "--frame 4294967295" would otherwise ask for
    // the whole filmstrip.
    if (v >= UINT32_MAX) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// The operands of a command, with at most one option `name` that takes a count ("--name N" or
// "--name=N").
struct Arguments {
    std::vector<std::string> operands;
    // Tells an absent option from one given as 0: frame 0 is a valid choice for decode, while
    // encode rejects 0 frames. `option` has a meaning only when this is true.
    bool hasOption = false;
    uint32_t option = 0;
};

bool parseArguments(int argc, char** argv, const std::string& name, Arguments& out) {
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            out.operands.push_back(word);
            continue;
        }
        std::string text;
        if (word == name) {
            // The following word is the value whatever it looks like; in "--frames --x" it is
            // parseCount that refuses "--x".
            if (++i == argc) return fail(name + " needs a number");
            text = argv[i];
        } else if (word.rfind(name + "=", 0) == 0) {
            text = word.substr(name.size() + 1);
        } else {
            return fail("unknown option '" + word + "'; see zqpic --help");
        }
        if (out.hasOption) return fail(name + " given twice");
        if (!parseCount(text, out.option)) return fail(name + " takes a whole number, not '" + text + "'");
        out.hasOption = true;
    }
    return true;
}

bool endsWithZqif(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 5);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".zqif";
}

bool encode(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, "--frames", args)) return false;
    if (args.operands.size() != 2) return fail("usage: zqpic encode [--frames N] IN.png OUT");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    const uint32_t frames = args.hasOption ? args.option : 1;
    // Has to precede the remainder and the division by `frames` further down.
    if (frames == 0) return fail("--frames must be at least 1");

    std::vector<unsigned char> file;
    if (!readFile(in, file)) return false;
    Image image;
    std::string error;
    if (!zqpic::readPng(file, image, error)) return fail("'" + in + "': " + error);
    // A PNG 96 rows high gives 4 frames of 24 rows; with 5 frames the remainder is 1 and nothing
    // is written. More frames than rows also leave a remainder, so no frame gets height 0.
    if (image.height % frames != 0) {
        return fail("'" + in + "' is " + std::to_string(image.height) +
                    " pixels high, which does not divide into " + std::to_string(frames) + " frames");
    }
    std::vector<unsigned char> bytes;
    const bool ok =
        frames == 1 && endsWithZqif(out)
            ? zqpic::encodePicture(image.width, image.height, image.pixels, bytes, error)
            : zqpic::encodeFilmstrip(image.width, image.height / frames, frames, image.pixels, bytes, error);
    if (!ok) return fail("'" + in + "': " + error);
    return writeFile(out, bytes);
}

// Looks at the magic number only. A true result says how to treat the file, not that it is well
// formed or holds resources.
bool isModule(const std::vector<unsigned char>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(),
                                            "\x7f"
                                            "ELF",
                                            4) == 0;
}

// Decides only whether describe is to judge the block. The size test comes first so that a block
// shorter than 4 bytes, even an empty one, is not read.
bool isPicture(const unsigned char* bytes, std::size_t size) {
    return size >= 4 && (std::memcmp(bytes, "ZQIF", 4) == 0 || std::memcmp(bytes, "ZQVF", 4) == 0);
}

// Folds only `asked`, since stored names are upper case: "icon" finds "ICON". The sizes are
// compared first because std::equal takes its length from `stored` alone and would otherwise run
// past a shorter `asked`.
bool sameName(std::string_view stored, std::string_view asked) {
    return stored.size() == asked.size() &&
           std::equal(stored.begin(), stored.end(), asked.begin(), [](char s, char a) {
               return s == (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a);
           });
}

// The bytes of IN: the file of that name, or else the resource NAME of the module MODULE for
// MODULE:NAME.
bool readResource(const std::string& in, std::vector<unsigned char>& bytes) {
    std::error_code ignored;
    const std::size_t colon = in.rfind(':');
    // An existing file wins, so a path that itself contains a colon stays usable. Otherwise the
    // last colon splits: "lib/a:b.so:ICON" gives module "lib/a:b.so" and name "ICON". A missing
    // path without a colon goes to readFile, which reports it.
    if (std::filesystem::exists(in, ignored) || colon == std::string::npos) {
        if (!readFile(in, bytes)) return false;
        if (isModule(bytes))
            return fail("'" + in + "' is a module; name one of its resources as " + in + ":NAME");
        return true;
    }
    const std::string module = in.substr(0, colon), name = in.substr(colon + 1);
    std::vector<unsigned char> file;
    if (!readFile(module, file)) return false;
    std::vector<zqpic::ModuleResource> resources;
    if (!isModule(file) || !zqpic::findModuleResources(file.data(), file.size(), resources)) {
        return fail("'" + module + "' is no module with embedded resources");
    }
    for (const zqpic::ModuleResource& r : resources) {
        if (!sameName(r.name, name)) continue;
        // Offsets count from the start of the module file. The block is copied because `file` is
        // gone on return; the first entry with a matching name is taken.
        bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(r.offset),
                     file.begin() + static_cast<std::ptrdiff_t>(r.offset + r.size));
        return true;
    }
    return fail("'" + module + "' has no resource '" + name + "'");
}

bool decode(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, "--frame", args)) return false;
    if (args.operands.size() != 2) return fail("usage: zqpic decode IN OUT.png [--frame K]");
    const std::string& in = args.operands[0];
    const std::string& out = args.operands[1];
    std::vector<unsigned char> bytes;
    if (!readResource(in, bytes)) return false;
    Image image;
    std::string error;
    if (!zqpic::decode(bytes.data(), bytes.size(), args.hasOption ? args.option : zqpic::kAllFrames, image,
                       error)) {
        return fail("'" + in + "': " + error);
    }
    std::vector<unsigned char> png;
    if (!zqpic::writePng(image, png, error)) return fail("'" + in + "': " + error);
    return writeFile(out, png);
}

// One line of the listing, already as text, because printRows needs the length of each cell before
// it prints. A "-" stands where a value does not apply.
struct Row {
    std::string name, format, size, frames, tiles, bytes;
};

// A row for one block, or a message when it starts like a picture but is not a valid one.
bool describeBlock(const std::string& name, const unsigned char* bytes, std::size_t size,
                   std::vector<Row>& rows) {
    // Plain data is legitimate among resources, so it makes a row, not an error. A block that
    // starts with ZQIF or ZQVF but fails the check adds no row.
    if (!isPicture(bytes, size)) {
        rows.push_back({name, "DATA", "-", "-", "-", std::to_string(size)});
        return true;
    }
    Description d;
    std::string error;
    if (!zqpic::describe(bytes, size, d, error)) return fail("'" + name + "': " + error);
    const bool strip = d.format == Format::ZQVF;
    rows.push_back({name, zqpic::formatName(d.format),
                    std::to_string(d.width) + "x" + std::to_string(d.height),
                    strip ? std::to_string(d.frames) : "-", strip ? std::to_string(d.tiles) : "-",
                    std::to_string(d.bytes)});
    return true;
}

bool listFile(const std::string& path, std::vector<Row>& rows) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes)) return false;
    // Such a file counts as one block named by its path, while a module yields a block per entry,
    // named PATH:NAME as decode accepts it.
    if (!isModule(bytes)) return describeBlock(path, bytes.data(), bytes.size(), rows);
    std::vector<zqpic::ModuleResource> resources;
    if (!zqpic::findModuleResources(bytes.data(), bytes.size(), resources)) {
        return fail("'" + path + "' is a module without embedded resources");
    }
    bool ok = true;
    for (const zqpic::ModuleResource& r : resources) {
        // `&& ok` comes last so that the call is made even after a failure; the other way round,
        // the first bad block would hide those after it.
        ok = describeBlock(path + ":" + r.name, bytes.data() + r.offset, r.size, rows) && ok;
    }
    return ok;
}

// The files of a folder as the resource build takes them: hidden files and READMEs left out.
bool listFolder(const std::filesystem::path& folder, std::vector<Row>& rows) {
    std::error_code error;
    std::vector<std::string> files;
    // With an error_code, a failure to open or to advance ends the loop instead of throwing, and
    // the test after the loop covers both cases. is_regular_file follows links, so a link to a
    // regular file is listed.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (name.rfind('.', 0) == 0 || name.rfind("README", 0) == 0 || !it->is_regular_file(ignored))
            continue;
        files.push_back(it->path().string());
    }
    if (error) return fail("cannot read the folder '" + folder.string() + "': " + error.message());
    // Directory order is unspecified; sorting makes the listing repeatable.
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const std::string& file : files) ok = listFile(file, rows) && ok;
    return ok;
}

// Works in two passes, since a column's width is known only after all rows are seen. For sizes
// "16x16" and "128x64" the column is 6 wide and the first gets one space in front.
void printRows(const std::vector<Row>& rows) {
    std::size_t widths[6] = {};
    for (const Row& row : rows) {
        const std::string* cells[] = {&row.name, &row.format, &row.size, &row.frames, &row.tiles, &row.bytes};
        for (int i = 0; i < 6; ++i) widths[i] = std::max(widths[i], cells[i]->size());
    }
    for (const Row& row : rows) {
        // Name and format are left-aligned, the rest right-aligned. Each * takes an int, hence the
        // casts.
        std::printf("%-*s  %-*s  %*s  %*s  %*s  %*s\n", static_cast<int>(widths[0]), row.name.c_str(),
                    static_cast<int>(widths[1]), row.format.c_str(), static_cast<int>(widths[2]),
                    row.size.c_str(), static_cast<int>(widths[3]), row.frames.c_str(),
                    static_cast<int>(widths[4]), row.tiles.c_str(), static_cast<int>(widths[5]),
                    row.bytes.c_str());
    }
}

bool list(int argc, char** argv) {
    if (argc == 0) return fail("usage: zqpic list PATH...");
    std::vector<Row> rows;
    bool ok = true;
    for (int i = 0; i < argc; ++i) {
        std::error_code ignored;
        // A path whose type cannot be read counts as no folder, so listFile reports it. One
        // failing path does not stop the others, and the rows found are still printed although the
        // result is false.
        ok = (std::filesystem::is_directory(argv[i], ignored) ? listFolder(argv[i], rows)
                                                              : listFile(argv[i], rows)) &&
             ok;
    }
    printRows(rows);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // With no arguments the command is empty, matches nothing and ends in the usage text with exit
    // code 1. A match implies argc >= 2, so argc - 2 is never negative.
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    bool ok = false;
    try {
        if (command == "encode") {
            ok = encode(argc - 2, argv + 2);
        } else if (command == "decode") {
            ok = decode(argc - 2, argv + 2);
        } else if (command == "list") {
            ok = list(argc - 2, argv + 2);
        } else {
            std::fputs(kUsage, stderr);
            return 1;
        }
    } catch (const std::exception&) {  // only allocations throw here
        ok = fail("out of memory");
    }
    // Output to stdout may still sit in its buffer, so a full disk may show up no sooner than this
    // flush; unchecked, a cut listing would exit with 0.
    if (std::fflush(stdout) != 0) ok = fail("cannot write the listing");
    return ok ? 0 : 1;
}
