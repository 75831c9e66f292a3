// The one way the project writes its output files, on every kind of place an output may point at.
#include "ZQ_cfuncs/OutputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "tests/cfuncs/OutputTargets.h"
#include "tests/cfuncs/TestSupport.h"
#include "tests/support/Program.h"

namespace {

namespace fs = std::filesystem;
using zq_test::kindOf;
using zq_test::PathKind;
using zq_test::slurp;

const std::string kNew = "the new contents\n";
const std::string kOld = "what was there before\n";

int writeWhole(const fs::path& path, const std::string& text, unsigned flags = ZQ_OutputFile::kDirect) {
    ZQ_OutputFile out;
    if (const int failure = out.open(path.c_str(), flags)) return failure;
    if (const int failure = out.write(text.data(), text.size())) return failure;
    return out.commit();
}

void writePlain(const fs::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

class OutputFile : public ::testing::Test {
protected:
    void SetUp() override { previousMask_ = umask(022); }
    void TearDown() override { umask(previousMask_); }

    fs::path file(const std::string& name) const { return scratch.path() / name; }
    // Nothing in the folder but `names`: no temporary file stayed behind.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(scratch.path()))
            found.insert(entry.path().filename());
        return found;
    }

    ScratchFolder scratch;

private:
    mode_t previousMask_ = 0;
};

// Each place an output may be, what it is after a write, and where the bytes went.
TEST_F(OutputFile, ReplacesRegularFilesAndWritesIntoEverythingElse) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;  // makes what is at "out" before the write
        mode_t type, permissions;                      // of "out" afterwards
        const char* holder;                            // the file that holds the new bytes; "" none
        mode_t holderPermissions;
    };
    const Case cases[] = {
        {"new file, umask 022", [](const fs::path&) {}, S_IFREG, 0644, "out", 0644},
        {"private file", [](const fs::path& p) { writePlain(p, kOld, 0600); }, S_IFREG, 0600, "out", 0600},
        {"read-only group file", [](const fs::path& p) { writePlain(p, kOld, 0440); }, S_IFREG, 0440, "out",
         0440},
        {"link to a private file",
         [](const fs::path& p) {
             writePlain(p.parent_path() / "target", kOld, 0600);
             fs::create_symlink("target", p);
         },
         S_IFLNK, 0777, "target", 0600},
        {"link to a link",
         [](const fs::path& p) {
             writePlain(p.parent_path() / "target", kOld, 0640);
             fs::create_symlink("target", p.parent_path() / "middle");
             fs::create_symlink(p.parent_path() / "middle", p);
         },
         S_IFLNK, 0777, "target", 0640},
        {"link to nothing yet", [](const fs::path& p) { fs::create_symlink("target", p); }, S_IFLNK, 0777,
         "target", 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(scratch.path())) fs::remove(entry.path());
        c.prepare(file("out"));
        const std::set<std::string> before = names();
        const PathKind was = kindOf(file(c.holder));

        ASSERT_EQ(writeWhole(file("out"), kNew), 0);
        const PathKind now = kindOf(file("out"));
        EXPECT_EQ(now.type, c.type);
        if (c.type != S_IFLNK) {
            EXPECT_EQ(now.permissions, c.permissions);
        }
        EXPECT_EQ(slurp(file(c.holder)), kNew);
        EXPECT_EQ(kindOf(file(c.holder)).permissions, c.holderPermissions);
        // Replaced, not rewritten in place: a reader of the old file keeps the old file.
        if (was.exists) {
            EXPECT_NE(kindOf(file(c.holder)).inode, was.inode);
        }
        std::set<std::string> expected = before;
        expected.insert(c.holder);
        expected.insert("out");
        EXPECT_EQ(names(), expected);
    }
}

// Only root may give a file to someone else, so only root can see the owner kept.
TEST_F(OutputFile, AReplacedFileKeepsItsOwnerAndGroupWhereThisProcessMaySetThem) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file away";
    writePlain(file("out"), kOld, 0640);
    ASSERT_EQ(chown(file("out").c_str(), 12345, 23456), 0);
    ASSERT_EQ(writeWhole(file("out"), kNew), 0);
    struct stat status {};
    ASSERT_EQ(stat(file("out").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 12345u);
    EXPECT_EQ(status.st_gid, 23456u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(slurp(file("out")), kNew);
}

TEST_F(OutputFile, WritesIntoAPipeAndLeavesItAPipe) {
    for (unsigned flags : {unsigned{ZQ_OutputFile::kDirect}, unsigned{ZQ_OutputFile::kSeekable}}) {
        SCOPED_TRACE(flags);
        fs::remove(file("pipe"));
        zq_test::PipeReader reader(file("pipe"));
        ASSERT_TRUE(reader.ready());
        ASSERT_EQ(writeWhole(file("pipe"), kNew, flags), 0);
        EXPECT_EQ(reader.bytes(), kNew);
        EXPECT_EQ(kindOf(file("pipe")).type, static_cast<mode_t>(S_IFIFO));
        EXPECT_EQ(names(), std::set<std::string>{"pipe"});
    }
}

TEST_F(OutputFile, WritesIntoADeviceAndLeavesItTheDevice) {
    const fs::path device = zq_test::nullDevice(scratch.path());
    ASSERT_FALSE(device.empty());
    const PathKind before = kindOf(device);
    ASSERT_EQ(before.type, static_cast<mode_t>(S_IFCHR));
    ASSERT_EQ(writeWhole(device, kNew), 0);
    ASSERT_EQ(writeWhole(device, kNew, ZQ_OutputFile::kSeekable), 0);
    const PathKind after = kindOf(device);
    EXPECT_EQ(after.type, static_cast<mode_t>(S_IFCHR));
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.special, before.special);
}

// A seekable output for a pipe is a scratch file, which reaches the pipe only when committed: a writer
// may go back to fill in a header, and a failure sends nothing down the pipe.
TEST_F(OutputFile, StagesASeekableOutputUntilItIsComplete) {
    {
        zq_test::PipeReader reader(file("pipe"));
        ZQ_OutputFile out;
        ASSERT_EQ(out.open(file("pipe").c_str(), ZQ_OutputFile::kSeekable), 0);
        ASSERT_EQ(out.write("XXXX body", 9), 0);
        ASSERT_EQ(pwrite(out.descriptor(), "head", 4, 0), 4);
        ASSERT_EQ(out.commit(), 0);
        EXPECT_EQ(reader.bytes(), "head body");
    }
    fs::remove(file("pipe"));
    zq_test::PipeReader reader(file("pipe"));
    {
        ZQ_OutputFile out;
        ASSERT_EQ(out.open(file("pipe").c_str(), ZQ_OutputFile::kSeekable), 0);
        ASSERT_EQ(out.write(kNew.data(), kNew.size()), 0);
    }
    EXPECT_EQ(reader.bytes(), "");
}

TEST_F(OutputFile, AnUnfinishedWriteLeavesTheEarlierFileAsItWas) {
    writePlain(file("out"), kOld, 0600);
    fs::create_symlink("out", file("link"));
    for (const char* name : {"out", "link", "fresh"}) {
        SCOPED_TRACE(name);
        ZQ_OutputFile out;
        ASSERT_EQ(out.open(file(name).c_str()), 0);
        ASSERT_EQ(out.write(kNew.data(), kNew.size()), 0);
        EXPECT_EQ(names(), (std::set<std::string>{"out", "link", fs::path(out.temporaryPath()).filename()}));
        out.discard();
        EXPECT_EQ(slurp(file("out")), kOld);
        EXPECT_EQ(names(), (std::set<std::string>{"out", "link"}));
    }
}

TEST_F(OutputFile, RefusesWhatCannotBeWrittenWithItsReason) {
    fs::create_directory(file("folder"));
    fs::create_symlink("loop", file("loop"));
    struct Case {
        fs::path path;
        unsigned flags;
        int failure;
    };
    const Case cases[] = {
        {file("folder"), ZQ_OutputFile::kDirect, EISDIR},
        {file("missing/out"), ZQ_OutputFile::kDirect, ENOENT},
        {file("loop"), ZQ_OutputFile::kDirect, ELOOP},
        {"", ZQ_OutputFile::kDirect, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ZQ_OutputFile out;
        EXPECT_EQ(out.open(c.path.c_str(), c.flags), c.failure) << std::strerror(c.failure);
        EXPECT_EQ(out.descriptor(), -1);
    }
    EXPECT_EQ(names(), (std::set<std::string>{"folder", "loop"}));
}

// A pipe without a reader would hold an editor's thread for as long as nobody reads it.
TEST_F(OutputFile, RefusesAPipeWithoutAReaderWhenAskedNotToWait) {
    ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
    ZQ_OutputFile out;
    EXPECT_EQ(out.open(file("pipe").c_str(), ZQ_OutputFile::kNoWaitForReader), ENXIO);
    EXPECT_EQ(kindOf(file("pipe")).type, static_cast<mode_t>(S_IFIFO));
}

// The reader went away: the writer hears EPIPE and lives on, with no SIGPIPE left pending.
TEST_F(OutputFile, APipeWhoseReaderLeftFailsWithoutEndingTheProcess) {
    ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
    const int reader = open(file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ZQ_OutputFile out;
    ASSERT_EQ(out.open(file("pipe").c_str()), 0);
    close(reader);
    EXPECT_EQ(out.write(kNew.data(), kNew.size()), EPIPE);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

}  // namespace
