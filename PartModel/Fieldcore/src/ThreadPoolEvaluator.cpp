// Publication, the workers' generation test and wait, the clearing of busy and the shutdown flags all happen under
// the one mutex; rows are shared out through the atomic row counter and written without a lock.
#include "ThreadPoolEvaluator.h"

#include "DistanceKernel.h"

#include <algorithm>
#include <stdexcept>

namespace Fieldcore {

ThreadPoolEvaluator::~ThreadPoolEvaluator() { shutdown(); }

std::size_t ThreadPoolEvaluator::hardwareWorkerCount() {
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

void ThreadPoolEvaluator::start(std::size_t count) {
    if (!workers.empty()) throw std::logic_error("Fieldcore thread pool already started");
    running = true;
    workers.clear();
    activeWorkers = 0;
    generation = 0;
    payload.model = nullptr;
    payload.nextRow = 0;
    payload.columns = 0;
    payload.rows = 0;
    payload.output = nullptr;
    payload.step = 0.0f;
    std::fill_n(payload.corner, 3, 0.0f);
    busy = false;
    try {
        workers.reserve(std::max<std::size_t>(count, 1));
        for (std::size_t w = 0; w < std::max<std::size_t>(count, 1); ++w) workers.emplace_back(std::ref(*this));
    } catch (...) {
        shutdown();
        throw;
    }
}

void ThreadPoolEvaluator::submit(const SegmentArrays* model, std::uint64_t columns, std::uint64_t rows,
                                 float* output, float step, const float corner[3]) {
    {
        std::lock_guard lock(mutex);
        if (busy) throw std::runtime_error("Fieldcore thread pool given job when it wasn't done it's last job");
        if (workers.empty()) throw std::logic_error("Fieldcore thread pool has no workers");
        payload.model = model;
        payload.nextRow = 0;
        payload.columns = columns;
        payload.rows = rows;
        payload.output = output;
        payload.step = step;
        std::copy_n(corner, 3, payload.corner);
        busy = true;
        activeWorkers = static_cast<std::int64_t>(workers.size());
        ++generation;
    }
    jobReady.notify_all();
}

void ThreadPoolEvaluator::wait() {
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
    for (std::thread& worker : workers) worker.join();
    workers.clear();
}

void ThreadPoolEvaluator::operator()() {
    std::uint64_t seenGeneration = 0;
    while (running) {
        {
            std::unique_lock lock(mutex);
            jobReady.wait(lock, [&] { return generation != seenGeneration || !running; });
            seenGeneration = generation;
        }
        if (!running) return;
        for (std::uint64_t row = payload.nextRow.fetch_add(1); row < payload.rows;
             row = payload.nextRow.fetch_add(1)) {
            evaluateRow(row);
        }
        if (activeWorkers.fetch_sub(1) == 1) {
            {
                std::lock_guard lock(mutex);
                busy = false;
            }
            jobDone.notify_all();
        }
    }
}

void ThreadPoolEvaluator::evaluateRow(std::uint64_t row) const {
    const float y = gridRowCoordinate(payload.corner[1], row, payload.step);
    evaluateFieldRow(*payload.model, payload.output + row * payload.columns, payload.columns, payload.corner[0], y,
                     payload.corner[2], payload.step);
}

} // namespace Fieldcore
