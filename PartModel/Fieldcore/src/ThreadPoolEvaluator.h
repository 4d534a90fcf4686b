// The part model's grid-evaluation pool: a fixed set of workers that evaluate one slice (a row-major grid in
// one horizontal plane) at a time. One job runs at a time; the submitter waits for it before reading the
// output, and claims rows itself while it waits. A job ends with its last row, not when every worker has
// looked at it, so a worker that the system is slow to wake costs the job nothing. The waiter and idle
// workers spin briefly before they sleep.
#pragma once

#include "SegmentArrays.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Fieldcore {

// The job record. Published under the pool's mutex, and copied under it by each thread that joins the job.
struct ThreadPayload {
    const SegmentArrays* model = nullptr;
    // The next row that may be claimed, in the low kRowBits bits, under the job's generation in the high
    // bits: a thread still holding an older job can never claim a row of the current one.
    std::atomic<std::uint64_t> nextRow{0};
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    float* output = nullptr; // columns x rows values; column c of row r is element r * columns + c
    float step = 0.0f;       // grid spacing, the same in x and y
    float corner[3] = {};    // grid point (0, 0); every point has this z
    // A job of tasks instead of a grid: task(context, r) for every "row" r.
    void (*task)(void*, std::uint64_t) = nullptr;
    void* context = nullptr;
};

class ThreadPoolEvaluator {
public:
    ThreadPoolEvaluator() = default;
    ThreadPoolEvaluator(const ThreadPoolEvaluator&) = delete;
    ThreadPoolEvaluator& operator=(const ThreadPoolEvaluator&) = delete;
    ~ThreadPoolEvaluator();

    // Rows per job at most: the rest of a claim word tags the job.
    static constexpr unsigned kRowBits = 40;

    // Starts `workers` workers (0 counts as 1); once per pool (std::logic_error otherwise). If a thread
    // cannot be started, the ones already running are stopped and joined and the platform's error is
    // rethrown.
    void start(std::size_t workers);
    // Publishes a job and returns at once; a grid without rows or columns is done at once. Throws
    // std::runtime_error while the previous job still runs, std::logic_error on a pool without workers (its
    // job could never finish) and std::length_error for 2^40 rows or more.
    void submit(const SegmentArrays* model, std::uint64_t columns, std::uint64_t rows, float* output,
                float step, const float corner[3]);
    // Publishes a job of `count` tasks, task(context, 0) ... task(context, count - 1), claimed like rows;
    // fails as submit does. The tasks must not throw.
    void submitTasks(std::uint64_t count, void (*task)(void*, std::uint64_t), void* context);
    // submitTasks, then wait.
    void runTasks(std::uint64_t count, void (*task)(void*, std::uint64_t), void* context) {
        submitTasks(count, task, context);
        wait();
    }
    // Returns when no job is running, after helping with the rows of the one that runs.
    void wait();
    // Stops and joins every worker; a worker inside a job finishes its rows first. Idempotent.
    void shutdown();

    std::size_t workerCount() const { return workers.size(); }

    // The worker loop; returns at shutdown.
    void operator()();

private:
    // The fields of a job that a thread works from, copied under the mutex.
    struct Job {
        const SegmentArrays* model;
        std::uint64_t columns, rows;
        float* output;
        float step;
        float corner[3];
        void (*task)(void*, std::uint64_t);
        void* context;
        std::uint64_t tag;
    };

    void publish(const ThreadPayload& job);

    Job currentJob() const;
    // Claims and evaluates rows of `job` until none is left.
    void work(const Job& job);
    void evaluateRow(const Job& job, std::uint64_t row) const;

    std::mutex mutex; // guards the publication of a job, its end and both waits
    std::condition_variable jobReady;
    std::condition_variable jobDone;
    std::atomic<bool> running{false};
    std::vector<std::thread> workers;
    std::atomic<std::uint64_t> rowsDone{0};   // rows of the current job evaluated so far
    std::atomic<std::uint64_t> generation{0}; // jobs published so far; written under the mutex
    ThreadPayload payload;
    std::atomic<bool> busy{
        false}; // from publication until the job's last row is done; written under the mutex
};

} // namespace Fieldcore
