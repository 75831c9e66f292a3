/*
 * Hands one job at a time to a single worker thread through a slot guarded by a mutex; busy_ is
 * true from the hand-over until the job has returned, and every wait here tests it under the lock.
 */
#include "spcpp/BackgroundJob.h"

BackgroundJob::~BackgroundJob() {
    {
        std::unique_lock<std::mutex> held(mutex_);
        changed_.wait(held, [this] { return !busy_; });
        quitting_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundJob::start(std::function<void()> job) {
    {
        std::unique_lock<std::mutex> held(mutex_);
        changed_.wait(held, [this] { return !busy_; });
        job_ = std::move(job);
        busy_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
    }
    changed_.notify_all();
}

void BackgroundJob::wait() {
    std::unique_lock<std::mutex> held(mutex_);
    changed_.wait(held, [this] { return !busy_; });
}

void BackgroundJob::serve() {
    std::unique_lock<std::mutex> held(mutex_);
    for (;;) {
        changed_.wait(held, [this] { return busy_ || quitting_; });
        if (!busy_) return;  // quitting with nothing to do
        std::function<void()> job = std::move(job_);
        // The lock is released while the job runs, so callers can sleep in wait(); busy_ stays
        // true and holds back the next start().
        held.unlock();
        job();
        held.lock();
        busy_ = false;
        changed_.notify_all();
    }
}
