/*
 * Walks the output temperatures with position and results kept in the caller's state, so an
 * exception from the limit check, the current function or the consumer leaves them as they stood.
 */
#include "ComputingPhase.h"

namespace tsc {

void runOverOutputTemperatures(CalculationState& s, CurveRunStats& stats,
                               const PointConsumer& consumer, const CurrentAtTemp& currentAt)
{
    s.StepLimit = toDouble((Extended(s.Te) - Extended(s.Ts)) / Extended(s.TempStep));
    s.StepIndex = 0;
    checkRunLimits(s);
    // StepLimit may be fractional: Ts 200, Te 205, TempStep 2 give 2.5, so indices 0 to 2 run and
    // the last point is 204.
    while (s.StepIndex <= s.StepLimit) {
        s.Temp = toDouble(Extended(s.TempStep) * Extended(s.StepIndex) + Extended(s.Ts));
        s.Current = currentAt(s, stats.points == 0);
        consumer(CurvePoint{s.Temp, s.Current});
        ++stats.points;
        s.StepIndex = toDouble(Extended(1.0) + Extended(s.StepIndex));
    }
}

OverflowOnce::OverflowOnce(const ExpOverflowNotifier& notify)
    : notify_(notify), once_([this](const std::string& message) {
          if (told_)
              return;
          // Set before the call, so a notifier that throws is not called again.
          told_ = true;
          if (notify_)
              notify_(message);
      })
{
}

Extended curvePrefactor(const CalculationState& s)
{
    return ((Extended(-1.0) * Extended(s.ElemCharge)) * Extended(s.Nt)) * Extended(s.S) *
           Extended(s.Nu);
}

} // namespace tsc
