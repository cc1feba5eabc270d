// Work spread over several cores. Bulk passes over a large file or workfile (LOAD, the
// LOCATE family) split their work into pieces and run them at once: piece 0 on the calling
// thread, the others on threads of their own that block every signal, so that only the
// main thread ever runs a signal handler. A worker reads shared data and writes only what
// belongs to its piece; the caller links or uses the results after every piece is done.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// When work is spread, and over how many threads; at start the machine's cores decide.
struct Parallelism {
    unsigned threads = 0;                       // threads at most; 0 = the cores, up to 16
    size_t load_bytes_from = size_t{16} << 20;  // LOAD of a file this large uses threads
    long records_from = 200000;                 // LOCATE over this many records uses threads
};
extern Parallelism parallelism;

// The threads a job may use: 1 while `work` is below `threshold`, else the limit above.
unsigned worker_count(size_t work, size_t threshold);

// A team of n - 1 threads, started once, with every signal blocked, for jobs run in rounds.
class WorkerTeam {
   public:
    explicit WorkerTeam(unsigned n);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;
    // One round: job(0) on the calling thread, job(i) on thread i, and returns when all are
    // done. The job of a thread that could not be started runs on the calling thread, after
    // job(0). A job must not throw.
    void run(const std::function<void(unsigned)>& job);

   private:
    void serve(unsigned i);

    unsigned size_;                                       // jobs in a round
    std::vector<std::thread> threads_;                    // the threads started
    std::vector<char> started_;                           // started_[i]: job i has a thread
    std::mutex mutex_;                                    // guards the fields below
    std::condition_variable wake_;                        // a new round or the end
    std::condition_variable done_;                        // a thread finished its job
    const std::function<void(unsigned)>* job_ = nullptr;  // the round's job
    unsigned long round_ = 0;                             // rounds begun
    size_t running_ = 0;                                  // threads still at the round's job
    bool stopping_ = false;                               // the team is being taken down
};

// Runs job(0) .. job(n - 1), job(0) on the calling thread and each other one on a thread
// with every signal blocked; returns when all have finished. A thread that cannot be
// started leaves its job to the calling thread, after job(0). A job must not throw.
void run_in_parallel(unsigned n, const std::function<void(unsigned)>& job);
