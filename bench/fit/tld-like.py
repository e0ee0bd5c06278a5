#!/usr/bin/env python3
"""Writes a glow curve made to look like a LiF:Mg,Ti (TLD-100/700) reference curve, for the
fit's benchmarks: nine overlapping peaks from 375 to 600 K heated at 1 K/s (the main peak 5
near 490 K with ν ≈ 1e20 Hz), 251 readings of 1.32 K (300 to 630 K), each peak a narrow Gaussian spread of
trap depths (the model error a single level leaves: σ = SPREAD of Et), dark counts and a
little black body, counting noise and a thermometer that jitters, from a fixed seed.

    bench/fit/tld-like.py SEED [SPREAD [HEIGHT [RATE READINGS FROM STEP]]] > curve.csv

HEIGHT: the main peak's counts (default 50000; a low dose: 1000). RATE READINGS FROM STEP:
another heating rate (K/s; each trap keeps its frequency factor, so its Tm moves) and another
grid (that many readings of STEP K from FROM K; default 1 251 300 1.32).
"""
import math
import random
import sys

from glowcurve import K_EV, peak, poisson

BETA = 1.0  # K/s
# Tm (K), Et (eV), height relative to peak 5
TRAPS = [(375, 1.10, 0.04), (410, 1.25, 0.12), (440, 1.45, 0.25), (468, 1.65, 0.45),
         (490, 2.05, 1.00), (515, 1.80, 0.07), (540, 1.90, 0.05), (570, 2.00, 0.04),
         (600, 2.10, 0.03)]
HEIGHT = 50000  # counts at peak 5
SPREAD_STEPS = 7


def spread_peak(T, Tm, E, height, T0, spread):
    """A first-order peak whose trap depths spread as a Gaussian of σ = spread·E at the
    peak's frequency factor: each slice keeps ν, so its maximum moves with its depth."""
    if spread == 0:
        return peak(T, Tm, E, height, T0, BETA)
    nu = BETA * E / (K_EV * Tm * Tm) * math.exp(E / (K_EV * Tm))
    total = 0.0
    for j in range(SPREAD_STEPS):
        z = -2.5 + 5.0 * j / (SPREAD_STEPS - 1)
        Ej = E * (1 + spread * z)
        # the slice's maximum from β Ej/(k Tm²) = ν exp(−Ej/(k Tm)), by fixed point
        Tj = Tm * Ej / E
        for _ in range(30):
            Tj = Ej / (K_EV * math.log(nu * K_EV * Tj * Tj / (BETA * Ej)))
        total += math.exp(-z * z / 2) * peak(T, Tj, Ej, height, T0, BETA)
    return total / sum(math.exp(-(-2.5 + 5.0 * j / (SPREAD_STEPS - 1)) ** 2 / 2)
                       for j in range(SPREAD_STEPS))


def moved_maximum(Tm, E, rate):
    """The maximum at `rate` K/s of a trap whose maximum at BETA is Tm, by fixed point."""
    nu = BETA * E / (K_EV * Tm * Tm) * math.exp(E / (K_EV * Tm))
    T = Tm
    for _ in range(50):
        T = E / (K_EV * math.log(nu * K_EV * T * T / (rate * E)))
    return T


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    seed = int(sys.argv[1])
    spread = float(sys.argv[2]) if len(sys.argv) > 2 else 0.01
    height = float(sys.argv[3]) if len(sys.argv) > 3 else HEIGHT
    global BETA
    rng = random.Random(seed)
    T0, points, step = 300.0, 251, 1.32
    traps = TRAPS
    if len(sys.argv) > 4:
        rate = float(sys.argv[4])
        points, T0, step = int(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
        traps = [(moved_maximum(Tm, E, rate), E, h) for Tm, E, h in TRAPS]
        BETA = rate
    print(f'# made to look like LiF:Mg,Ti: 9 first-order peaks, depth spread {spread}, '
          'jitter 0.3 K')
    print('T (K),counts')
    for i in range(points):
        T = T0 + step * i
        mean = 20 + 400 * math.exp((T - (T0 + step * (points - 1))) / 30)
        mean += sum(spread_peak(T, Tm, E, h * height, T0, spread) for Tm, E, h in traps)
        print(f'{T + rng.gauss(0, 0.3):.2f},{poisson(rng, mean)}')


if __name__ == '__main__':
    main()
