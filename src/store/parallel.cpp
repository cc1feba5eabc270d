#include "store/parallel.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>

Parallelism parallelism;

namespace {
constexpr unsigned kMaxThreads = 16;  // beyond this the memory bus, not the cores, is the limit
}

unsigned worker_count(size_t work, size_t threshold) {
    if (work < threshold) return 1;
    unsigned n = parallelism.threads;
    if (n == 0) {
        n = std::thread::hardware_concurrency();
        if (n > kMaxThreads) n = kMaxThreads;
    }
    return n < 1 ? 1 : n;
}

WorkerTeam::WorkerTeam(unsigned n) : size_(n < 1 ? 1 : n) {
    try {
        threads_.reserve(size_ - 1);
        started_.assign(size_, 0);
    } catch (...) {  // no memory even for this: every job on the calling thread
        return;
    }
    // The threads inherit the mask in force when they start: every signal blocked. A
    // signal that comes meanwhile waits for the calling thread's own mask to come back.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    for (unsigned i = 1; i < size_; ++i) {
        try {
            threads_.emplace_back(&WorkerTeam::serve, this, i);
            started_[i] = 1;
        } catch (...) {  // no thread (std::system_error): the calling thread takes its jobs
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

WorkerTeam::~WorkerTeam() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerTeam::serve(unsigned i) {
    unsigned long seen = 0;
    for (;;) {
        const std::function<void(unsigned)>* job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
            if (stopping_) return;
            seen = round_;
            job = job_;
        }
        (*job)(i);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
        }
        done_.notify_one();
    }
}

void WorkerTeam::run(const std::function<void(unsigned)>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        running_ = threads_.size();
        ++round_;
    }
    wake_.notify_all();
    job(0);
    for (unsigned i = 1; i < size_; ++i)
        if (started_.size() <= i || !started_[i]) job(i);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return running_ == 0; });
}

void run_in_parallel(unsigned n, const std::function<void(unsigned)>& job) {
    WorkerTeam team(n);
    team.run(job);
}
