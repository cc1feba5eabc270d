#include "store/parallel.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>
#include <vector>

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

void run_in_parallel(unsigned n, const std::function<void(unsigned)>& job) {
    std::vector<std::thread> threads;
    std::vector<char> started;  // started[i]: job i runs on a thread of its own
    try {
        threads.reserve(n);
        started.assign(n, 0);
    } catch (...) {  // no memory even for this: every job on the calling thread
        for (unsigned i = 0; i < n; ++i) job(i);
        return;
    }
    // The threads inherit the mask in force when they start: every signal blocked. A
    // signal that comes meanwhile waits for the calling thread's own mask to come back.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    for (unsigned i = 1; i < n; ++i) {
        try {
            threads.emplace_back(job, i);
            started[i] = 1;
        } catch (...) {  // no thread (std::system_error): the calling thread takes the job
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n > 0) job(0);
    for (unsigned i = 1; i < n; ++i)
        if (!started[i]) job(i);
    for (std::thread& t : threads) t.join();
}
