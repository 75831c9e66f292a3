// Shared by the cfuncs tests: catching reports instead of showing them, and a scratch folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ZQ_cfuncs/ZQ_cfuncs.h"

struct CaughtReport {
    std::string caption;
    std::string text;
};

// Every report made while one of these lives is recorded in reports(); the previous catcher comes
// back when it goes.
class CatchReports {
public:
    CatchReports() : previous_(ZQ_set_report_catcher(&record)) { reports().clear(); }
    ~CatchReports() { ZQ_set_report_catcher(previous_); }
    CatchReports(const CatchReports&) = delete;
    CatchReports& operator=(const CatchReports&) = delete;

    static std::vector<CaughtReport>& reports() {
        static std::vector<CaughtReport> caught;
        return caught;
    }

private:
    static void record(const char* caption, const char* text) { reports().push_back({caption, text}); }

    ZQ_ReportCatcher previous_;
};

// A fresh empty folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder() {
#if defined(_WIN32)
        // No mkdtemp on Windows: a random name is tried until one is new.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("zq_cfuncs_" + std::to_string(random()));
            std::error_code failed;
            if (std::filesystem::create_directory(candidate, failed)) path_ = candidate;
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "zq_cfuncs_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
#endif
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
