#include "UsableCores.h"

#include <algorithm>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace tsc::fit {

unsigned usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
#endif
    // hardware_concurrency() counts the machine's cores and may not know them (0).
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace tsc::fit
