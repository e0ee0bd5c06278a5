#include "Exponential.h"

#include <cmath>
#include <limits>

namespace tsc {

const char* const kExpOverflowMessage = "exp: OVERFLOW error";

long double exp(double x, const ExpOverflowNotifier& notifyOverflow)
{
    if (x >= kExpOverflowThreshold) {
        if (notifyOverflow)
            notifyOverflow(kExpOverflowMessage);
        return std::numeric_limits<long double>::infinity();
    }
    if (x <= kExpUnderflowThreshold)
        return 0.0L;
    // glibc's expl on x87 stays below one extended ulp.
    return ::expl(static_cast<long double>(x));
}

} // namespace tsc
