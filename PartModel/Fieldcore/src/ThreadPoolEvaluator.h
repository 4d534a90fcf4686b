// The part model's grid-evaluation pool: a fixed set of workers that evaluate one slice (a row-major grid in one
// horizontal plane) at a time. One job runs at a time; the submitter waits for it before reading the output.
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

// The job record. Published under the pool's mutex; read by the workers without it while the job runs.
struct ThreadPayload {
    const SegmentArrays* model = nullptr;
    std::atomic<std::uint64_t> nextRow{0}; // next row a worker may claim
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    float* output = nullptr; // columns x rows values; column c of row r is element r * columns + c
    float step = 0.0f;       // grid spacing, the same in x and y
    float corner[3] = {};    // grid point (0, 0); every point has this z
};

class ThreadPoolEvaluator {
public:
    ThreadPoolEvaluator() = default;
    ThreadPoolEvaluator(const ThreadPoolEvaluator&) = delete;
    ThreadPoolEvaluator& operator=(const ThreadPoolEvaluator&) = delete;
    ~ThreadPoolEvaluator();

    // The hardware threads the platform reports, at least 1.
    static std::size_t hardwareWorkerCount();

    // Starts `workers` workers (0 counts as 1); once per pool (std::logic_error otherwise). If a thread cannot be
    // started, the ones already running are stopped and joined and the platform's error is rethrown.
    void start(std::size_t workers);
    // Publishes a job and returns at once. Throws std::runtime_error while the previous job still runs, and
    // std::logic_error on a pool without workers (its job could never finish).
    void submit(const SegmentArrays* model, std::uint64_t columns, std::uint64_t rows, float* output, float step,
                const float corner[3]);
    // Returns when no job is running.
    void wait();
    // Stops and joins every worker; a worker inside a job finishes its rows first. Idempotent.
    void shutdown();

    std::size_t workerCount() const { return workers.size(); }

    // The worker loop; returns at shutdown.
    void operator()();

private:
    void evaluateRow(std::uint64_t row) const;

    std::mutex mutex; // guards generation, payload, busy and both waits
    std::condition_variable jobReady;
    std::condition_variable jobDone;
    std::atomic<bool> running{false};
    std::vector<std::thread> workers;
    std::atomic<std::int64_t> activeWorkers{0}; // workers not yet done with the current job
    std::uint64_t generation = 0;               // jobs published so far
    ThreadPayload payload;
    bool busy = false; // from publication until the last worker has finished the job
};

} // namespace Fieldcore
