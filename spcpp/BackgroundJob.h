// One job at a time on a thread of its own: the stream mode reads the next chunk of its input and
// writes the last chunk of its output there while the pipe works on the current one, so that a long
// file costs about the longer of the two rather than their sum.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundJob {
public:
    BackgroundJob() = default;
    // Waits for a job that is running.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts `job` once the previous one has finished; the thread is made with the first job.
    void start(std::function<void()> job);
    // Returns once no job is running.
    void wait();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool busy_ = false, quitting_ = false;
    std::thread thread_;
};
