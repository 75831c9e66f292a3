// The Windows plug-in as a Windows host finds it: qorv.dll loaded with LoadLibraryA, its export table
// holding the three entry names and nothing else, its import table only DLLs that every Windows has,
// and its sound equal, bit for bit, to what the Linux build's qorv.so makes of the same fixed run.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/plugin/PluginHost.h"
#include "tests/windows/RenderScript.h"

namespace {

using plugintest::Plugin;

// The loaded DLL's image headers, where the loader itself reads the tables.
const IMAGE_NT_HEADERS64* imageHeaders(HMODULE module) {
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
}

template <class T>
const T* atAddress(HMODULE module, DWORD rva) {
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(module) + rva);
}

std::vector<std::string> exportedNames(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& directory =
        imageHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    if (directory.VirtualAddress == 0) return names;
    const auto* exports = atAddress<IMAGE_EXPORT_DIRECTORY>(module, directory.VirtualAddress);
    const auto* nameAddresses = atAddress<DWORD>(module, exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back(atAddress<char>(module, nameAddresses[i]));
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "an export by ordinal only";
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> importedLibraries(HMODULE module) {
    const IMAGE_DATA_DIRECTORY& directory =
        imageHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    if (directory.VirtualAddress == 0) return names;
    for (const auto* entry = atAddress<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        std::string name = atAddress<char>(module, entry->Name);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class WindowsPlugin : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(plugintest::library(), nullptr) << plugintest::loadError(); }
};

TEST_F(WindowsPlugin, ExportsItsThreeEntryNamesForOneFunctionAndNothingElse) {
    EXPECT_EQ(exportedNames(plugintest::library()),
              (std::vector<std::string>{"MAIN", "VSTPluginMain", "main"}));
    const plugintest::Entry entry = plugintest::entry("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(plugintest::entry("main"), entry);
    EXPECT_EQ(plugintest::entry("MAIN"), entry);
}

TEST_F(WindowsPlugin, ImportsOnlyTheSystemsOwnLibraries) {
    // The compiler's run time (libstdc++, libgcc, winpthread) is linked in, so none of its DLLs is asked
    // for; these are the ones every Windows has.
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                          "comdlg32.dll", "msvcrt.dll", "advapi32.dll",
                                          "shell32.dll",  "ole32.dll",  "ucrtbase.dll"};
    const std::vector<std::string> imported = importedLibraries(plugintest::library());
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported) {
        EXPECT_TRUE(system.count(name) == 1 || name.rfind("api-ms-win-crt-", 0) == 0)
            << name << " is no system DLL";
    }
}

TEST_F(WindowsPlugin, EveryEntryNameMakesTheProductsEffect) {
    for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
        SCOPED_TRACE(name);
        Plugin plugin(plugintest::entry(name));
        ASSERT_NE(plugin.effect, nullptr);
        EXPECT_EQ(plugin.effect->magic, 0x56737450);
        EXPECT_EQ(plugin.effect->uniqueID, 0x5A71376B);
        EXPECT_EQ(plugin.text(effGetEffectName), "1-st order high-pass");
    }
}

// The reference file of the Linux build: both outputs, left then right, as little-endian floats.
std::vector<float> linuxReference() {
    std::ifstream file(QORV_LINUX_REFERENCE, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

TEST_F(WindowsPlugin, SoundEqualsTheLinuxBuildsBitForBit) {
    const std::vector<float> reference = linuxReference();
    const std::size_t frames = renderscript::totalFrames();
    ASSERT_EQ(reference.size(), 2 * frames) << QORV_LINUX_REFERENCE;
    const renderscript::Rendered rendered = renderscript::render(plugintest::entry());
    ASSERT_EQ(rendered.left.size(), frames);

    std::size_t differing = 0;
    std::size_t first = frames;
    for (std::size_t i = 0; i < frames; ++i) {
        if (bitsOf(rendered.left[i]) != bitsOf(reference[i]) ||
            bitsOf(rendered.right[i]) != bitsOf(reference[frames + i])) {
            if (differing++ == 0) first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at frame " << first << ": "
                             << (first < frames ? rendered.left[first] : 0.0f) << " here, "
                             << (first < frames ? reference[first] : 0.0f) << " on Linux";
    // A run that gave silence everywhere would match a broken reference; this one carries sound.
    std::size_t loud = 0;
    for (float s : rendered.left) loud += std::fabs(s) > 0.01f ? 1 : 0;
    EXPECT_GT(loud, frames / 4);
}

}  // namespace
