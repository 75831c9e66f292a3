// The audio thread's promise of no system calls, checked by the kernel: `work` runs in a child process
// under strict seccomp, which kills it at its first system call other than read, write and exit.
#pragma once

#include <gtest/gtest.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zq_test {

// `prepare` runs first in the child, with system calls still allowed, and answers whether the work can
// start; `work` runs under strict seccomp.
template <class Prepare, class Work>
testing::AssertionResult runsWithoutSystemCalls(Prepare prepare, Work work) {
    const pid_t child = fork();
    if (child < 0) return testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        if (!prepare()) syscall(SYS_exit, 3);
        if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0) syscall(SYS_exit, 2);
        work();
        // exit_group, which _exit uses, is not among the calls strict mode allows.
        syscall(SYS_exit, 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return testing::AssertionFailure() << "waitpid failed";
    if (WIFSIGNALED(status)) return testing::AssertionFailure() << "killed by signal " << WTERMSIG(status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return testing::AssertionFailure() << (WEXITSTATUS(status) == 3   ? "the preparation failed"
                                               : WEXITSTATUS(status) == 2 ? "strict seccomp is unavailable"
                                                                          : "exited with a failure");
    return testing::AssertionSuccess();
}

}  // namespace zq_test
