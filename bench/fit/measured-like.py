#!/usr/bin/env python3
"""Writes a glow curve made to look measured, for the fit's benchmarks: first-order peaks
(Randall-Wilkins, the temperature integral from its asymptotic series, good to 1e-6 for
E/kT > 20), a black body's rise at the hot end, dark counts, counting noise (Poisson) and a
thermometer that jitters (readings out of order), from a fixed seed.

    bench/fit/measured-like.py POINTS SEED > curve.csv
"""
import math
import random
import sys

from glowcurve import peak, poisson

BETA = 5.0  # K/s
TRAPS = [(390, 1.0, 4000), (430, 1.15, 12000), (470, 1.3, 3000), (560, 1.6, 8000)]  # Tm, Et, counts


def main():
    points, seed = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    T0, T1 = 300.0, 750.0
    print('# made to look measured: 4 first-order peaks, black body, dark counts, jitter 0.3 K')
    print('T (K),counts')
    for i in range(points):
        T = T0 + (T1 - T0) * i / (points - 1)
        mean = 15 + 3000 * math.exp((T - T1) / 25)
        mean += sum(peak(T, Tm, E, h, T0, BETA) for Tm, E, h in TRAPS)
        print(f'{T + rng.gauss(0, 0.3):.2f},{poisson(rng, mean)}')


if __name__ == '__main__':
    main()
