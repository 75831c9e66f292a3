// Running one of the project's programs as users do: a real process with arguments, its standard input
// from a text, and what it writes to standard output and standard error kept apart.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace zq_test {

struct ProgramRun {
    int exitCode;  // 128 + the signal when it was killed, -1 when it could not start
    std::string out;
    std::string errors;
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The NUL-separated words of a file, as a stand-in tool records its name and arguments with
// printf '%s\0'; nothing when the file is missing or empty.
inline std::vector<std::string> nulSeparated(const std::filesystem::path& path) {
    const std::string bytes = slurp(path);
    std::vector<std::string> words;
    for (std::size_t start = 0; start < bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        words.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input = "") {
    char folderPattern[] = "/tmp/zq-run-XXXXXX";
    if (!mkdtemp(folderPattern)) return {-1, "", "cannot make a scratch folder"};
    const std::filesystem::path folder = folderPattern;
    const std::string inPath = folder / "in", outPath = folder / "out", errPath = folder / "err";
    std::ofstream(inPath, std::ios::binary) << input;

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    ProgramRun run{-1, "", "cannot start " + program};
    if (spawned == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = slurp(outPath);
        run.errors = slurp(errPath);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

}  // namespace zq_test
