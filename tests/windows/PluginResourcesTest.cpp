// qorv.dll as a module: it finds its pictures in its own image, whatever the host holds (this program
// has no resources of its own, so a lookup in the host's image would fail and be reported), and it
// goes away and comes back as hosts load and unload it while they scan.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/plugin/PluginHost.h"

namespace {

std::string nativeArt(const char* file) {
    std::ifstream in(std::string(QORV_NATIVE_ART) + "/" + file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string dataResource(HMODULE module, const char* name) {
    HRSRC found = FindResourceA(module, name, "DATA");
    if (found == nullptr) return "";
    const void* bytes = LockResource(LoadResource(module, found));
    return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : "";
}

TEST(WindowsPluginResources, TheDllCarriesTheNativeBuildsArt) {
    ASSERT_NE(plugintest::library(), nullptr) << plugintest::loadError();
    EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), "BGND", "DATA"), nullptr) << "this program has none";
    for (const char* file : {"BGND.zqif", "KNOB.zqvf", "BUT.zqvf", "I41X89.zqif"}) {
        const std::string expected = nativeArt(file);
        ASSERT_FALSE(expected.empty()) << file;
        std::string name(file);
        name.resize(name.find('.'));
        EXPECT_TRUE(dataResource(plugintest::library(), name.c_str()) == expected) << name;
    }
}

TEST(WindowsPluginResources, TheEffectMapsItsPicturesWithoutAReport) {
    testing::internal::CaptureStderr();
    {
        plugintest::Plugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        ERect* rect = nullptr;
        EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    }
    // A report would show there; the closing effect's list of its two empty widget slots is all.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "NULL WIDGET\nNULL WIDGET\n");
}

// Each round in a fresh load of the DLL: the first in this process, since ctest runs every test in a
// process of its own.
TEST(WindowsPluginResources, UnloadsAndLoadsAgainAsAScanningHostDoes) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        HMODULE library = LoadLibraryA(QORV_PLUGIN_FILE);
        ASSERT_NE(library, nullptr) << GetLastError();
        auto entry = reinterpret_cast<plugintest::Entry>(
            reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
        ASSERT_NE(entry, nullptr);
        {
            plugintest::Plugin plugin(entry);
            ASSERT_NE(plugin.effect, nullptr);
            plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
            plugin.dispatch(effMainsChanged, 0, 1);
            std::vector<float> input(1300, 0.5f), left, right;
            plugin.process(input, left, right);
            EXPECT_NE(left.back(), 0.0f);
            EXPECT_EQ(left, right);
        }
        ASSERT_TRUE(FreeLibrary(library));
        EXPECT_EQ(GetModuleHandleA("qorv.dll"), nullptr) << "still loaded";
    }
}

}  // namespace
