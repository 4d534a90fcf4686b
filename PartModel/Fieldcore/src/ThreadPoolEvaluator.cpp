// Publication, the workers' generation test and wait, the end of a job and the shutdown flags all happen
// under the one mutex; generation and busy are atomic besides, so that spinning threads can watch them
// without it. Rows are claimed by compare-and-swap on the tagged row counter and written without a lock; the
// thread that finishes the last row ends the job. Everything a row writes happens before the waiter sees busy
// false: each row's count is added with release and acquire, and the last adder clears busy under the mutex.
#include "ThreadPoolEvaluator.h"

#include "DistanceKernel.h"

#include <algorithm>
#include <chrono>
#include <immintrin.h>
#include <stdexcept>

namespace Fieldcore {

namespace {

constexpr std::uint64_t kRowMask = (std::uint64_t{1} << ThreadPoolEvaluator::kRowBits) - 1;

// How long the waiter watches for the last rows in flight before it sleeps (about a row's time), and how long
// an idle worker watches for the next job: an extraction submits three jobs a slab (the slice, then the two
// steps of meshing), with gaps of microseconds between them.
constexpr std::chrono::microseconds kWorkerSpin{100};
constexpr std::chrono::microseconds kWaiterSpin{200};

template <class Done> bool spinUntil(Done done, std::chrono::microseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        for (int n = 0; n < 64; ++n)
            _mm_pause();
        if (std::chrono::steady_clock::now() > deadline)
            return done();
    }
    return true;
}

} // namespace

ThreadPoolEvaluator::~ThreadPoolEvaluator() {
    shutdown();
}

void ThreadPoolEvaluator::start(std::size_t count) {
    if (!workers.empty())
        throw std::logic_error("Fieldcore thread pool already started");
    running = true;
    workers.clear();
    rowsDone = 0;
    generation = 0;
    payload.model = nullptr;
    payload.nextRow = 0;
    payload.columns = 0;
    payload.rows = 0;
    payload.output = nullptr;
    payload.step = 0.0f;
    std::fill_n(payload.corner, 3, 0.0f);
    payload.task = nullptr;
    payload.context = nullptr;
    busy = false;
    try {
        workers.reserve(std::max<std::size_t>(count, 1));
        for (std::size_t w = 0; w < std::max<std::size_t>(count, 1); ++w)
            workers.emplace_back(std::ref(*this));
    } catch (...) {
        shutdown();
        throw;
    }
}

void ThreadPoolEvaluator::submit(const SegmentArrays* model, std::uint64_t columns, std::uint64_t rows,
                                 float* output, float step, const float corner[3]) {
    ThreadPayload job;
    job.model = model;
    job.columns = columns;
    job.rows = rows;
    job.output = output;
    job.step = step;
    std::copy_n(corner, 3, job.corner);
    publish(job);
}

void ThreadPoolEvaluator::submitTasks(std::uint64_t count, void (*task)(void*, std::uint64_t),
                                      void* context) {
    ThreadPayload job;
    job.columns = 1;
    job.rows = count;
    job.task = task;
    job.context = context;
    publish(job);
}

void ThreadPoolEvaluator::publish(const ThreadPayload& job) {
    {
        std::lock_guard lock(mutex);
        if (busy)
            throw std::runtime_error("Fieldcore thread pool given job when it wasn't done it's last job");
        if (workers.empty())
            throw std::logic_error("Fieldcore thread pool has no workers");
        if (job.rows > kRowMask)
            throw std::length_error("Fieldcore thread pool: too many rows in one job");
        if (job.rows == 0 || job.columns == 0)
            return;
        const std::uint64_t next = generation + 1;
        payload.model = job.model;
        payload.nextRow = (next << kRowBits) & ~kRowMask;
        payload.columns = job.columns;
        payload.rows = job.rows;
        payload.output = job.output;
        payload.step = job.step;
        std::copy_n(job.corner, 3, payload.corner);
        payload.task = job.task;
        payload.context = job.context;
        rowsDone = 0;
        busy = true;
        generation = next;
    }
    jobReady.notify_all();
}

ThreadPoolEvaluator::Job ThreadPoolEvaluator::currentJob() const {
    Job job{payload.model,  payload.columns, payload.rows,
            payload.output, payload.step,    {},
            payload.task,   payload.context, 0};
    std::copy_n(payload.corner, 3, job.corner);
    job.tag = (generation.load() << kRowBits) & ~kRowMask;
    return job;
}

void ThreadPoolEvaluator::wait() {
    Job job{};
    {
        std::lock_guard lock(mutex);
        if (!busy)
            return;
        job = currentJob();
    }
    work(job);
    if (spinUntil([this] { return !busy.load(std::memory_order_acquire); }, kWaiterSpin))
        return;
    std::unique_lock lock(mutex);
    jobDone.wait(lock, [this] { return !busy; });
}

void ThreadPoolEvaluator::shutdown() {
    {
        std::lock_guard lock(mutex);
        running = false;
        busy = false;
    }
    jobReady.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
}

void ThreadPoolEvaluator::operator()() {
    std::uint64_t seenGeneration = 0;
    while (running) {
        spinUntil([&] { return generation.load(std::memory_order_acquire) != seenGeneration || !running; },
                  kWorkerSpin);
        Job job{};
        {
            std::unique_lock lock(mutex);
            jobReady.wait(lock, [&] { return generation != seenGeneration || !running; });
            if (!running)
                return;
            seenGeneration = generation;
            job = currentJob();
        }
        work(job);
    }
}

void ThreadPoolEvaluator::work(const Job& job) {
    std::uint64_t claim = payload.nextRow.load();
    while (true) {
        if ((claim & ~kRowMask) != job.tag || (claim & kRowMask) >= job.rows)
            return;
        if (!payload.nextRow.compare_exchange_weak(claim, claim + 1))
            continue;
        evaluateRow(job, claim & kRowMask);
        if (rowsDone.fetch_add(1, std::memory_order_acq_rel) + 1 == job.rows) {
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            jobDone.notify_all();
            return;
        }
        claim = payload.nextRow.load();
    }
}

void ThreadPoolEvaluator::evaluateRow(const Job& job, std::uint64_t row) const {
    if (job.task != nullptr) {
        job.task(job.context, row);
        return;
    }
    evaluateGridRow(*job.model, job.output, job.columns, job.step, job.corner, row, false);
}

} // namespace Fieldcore
