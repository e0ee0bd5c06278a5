#pragma once
// The cores this process may run on: those of its CPU affinity (taskset, a container's
// cpuset), not every core of the machine.
//   on an 8-core machine under `taskset -c 0,1` -> 2
//   where the affinity cannot be read            -> std::thread::hardware_concurrency(), at least 1

namespace tsc::fit {

unsigned usableCores();

} // namespace tsc::fit
