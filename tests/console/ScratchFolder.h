// A folder of its own under /tmp for each test of the console as a process, removed with all it holds
// when the test ends: the runs' files stay apart from other tests' and other runs'.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace zq_test {

class ScratchFolderTest : public testing::Test {
protected:
    // `prefix` begins the folder's name, so that one left behind by a killed run says whose it is.
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string file(const std::string& name) const { return folder / name; }
    // Writes `text` to `name` in the folder; the file's path.
    std::string script(const std::string& name, const std::string& text) const {
        std::ofstream(file(name)) << text;
        return file(name);
    }

    std::filesystem::path folder;

private:
    std::string prefix_;
};

}  // namespace zq_test
