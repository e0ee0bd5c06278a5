/*
 * Fits many curves at once: workers draw the next index from a shared atomic counter, and each
 * outcome goes to its input's slot, so the order is kept and only the progress count needs the
 * mutex.
 */
#include "Fit.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "UsableCores.h"

namespace tsc::fit {

std::vector<FitOutcome> fitMany(const std::vector<FitInput>& inputs, unsigned threads,
                                const FitProgress& progress)
{
    std::vector<FitOutcome> outcomes(inputs.size());
    if (threads == 0)
        threads = usableCores();
    const unsigned cores = threads;
    // 8 cores and 3 curves give 3 workers with 8 / 3 = 2 threads per fit. No curves gives 0 here,
    // which the max below keeps from being a divisor.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, inputs.size()));
    // What the curves leave over goes to each curve's own solves.
    const unsigned each = std::max(1u, cores / std::max(1u, threads));
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex progressMutex;
    const auto work = [&] {
        for (std::size_t i = next++; i < inputs.size(); i = next++) {
            try {
                outcomes[i].result = fitCurve(inputs[i], each);
            } catch (const FitError& e) {
                // A cancelled fit lands here too, as FitCancelled derives from FitError; the
                // worker then takes the next curve.
                outcomes[i].error = e.what();
            } catch (const std::exception& e) {
                outcomes[i].error = std::string("the fit failed: ") + e.what();
            }
            const std::lock_guard<std::mutex> lock(progressMutex);
            ++done;
            if (progress)
                progress(done, inputs.size());
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return outcomes;
}

} // namespace tsc::fit
