#pragma once
// What the fits of one curve keep of their work for each other, shared by the copies of its
// Prepared: entries found by what they were made for, each made once under the cache's
// lock and left where it is, so that a reference to one stays valid.
//
//   cache.entry([&](const E& e) { return e.size == size; }, [&] { return E{size, laid(size)}; })

#include <memory>
#include <mutex>
#include <vector>

namespace tsc::fit {

template <class Entry>
class CurveCache {
public:
    // The first entry `matches` takes, else a new one that `make` returns.
    template <class Matches, class Make>
    Entry& entry(const Matches& matches, const Make& make)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const std::unique_ptr<Entry>& e : entries_)
            if (matches(*e))
                return *e;
        entries_.push_back(std::make_unique<Entry>(make()));
        return *entries_.back();
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace tsc::fit
