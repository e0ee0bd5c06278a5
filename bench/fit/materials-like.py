#!/usr/bin/env python3
"""Writes a glow curve made to look like a measured one of another material, for checking
the fit where its model is not the curve's: each trap a Gaussian spread of depths (σ as a
share of Et, the model error a single level leaves) of first- or general-order kinetics,
dark counts, a black body's rise, counting noise and a thermometer that jitters, from a
fixed seed. Materials (the peaks' places and shapes as published glow curves show them,
not any one sample):

    quartz  the 110 °C peak, the 325 and 375 °C peaks, at 5 K/s        (3 peaks)
    salt    four broad general-order peaks (b = 1.5) of NaCl, at 2 K/s  (4 peaks)
    beo     BeO's two dosimetry peaks on a strong black body, at 5 K/s  (2 peaks)

    bench/fit/materials-like.py MATERIAL SEED [POINTS] > curve.csv   (POINTS default 400)
"""
import math
import random
import sys

from glowcurve import K_EV, integral, poisson

# Tm (K), Et (eV), height (counts), kinetic order b, depth spread σ/Et
MATERIALS = {
    'quartz': (5.0, 300.0, 720.0, 30, 4000, [(383, 0.97, 20000, 1.0, 0.005), (598, 1.6, 6000, 1.0, 0.02),
                                             (648, 1.75, 9000, 1.0, 0.02)]),
    'salt': (2.0, 300.0, 650.0, 20, 600, [(375, 0.95, 3000, 1.5, 0.01), (425, 1.10, 5000, 1.5, 0.01),
                                          (490, 1.25, 2500, 1.5, 0.02), (555, 1.45, 4000, 1.5, 0.01)]),
    'beo': (5.0, 300.0, 750.0, 10, 20000, [(460, 1.05, 8000, 1.0, 0.01), (610, 1.4, 3000, 1.0, 0.02)]),
}
SLICES = 9


def level(T, Tm, E, b, beta, T0):
    """One level's shape at T, 1 at its maximum's place for first order (Tm from E and s)."""
    s = beta * E / (K_EV * Tm * Tm) * math.exp(E / (K_EV * Tm))
    x = s / beta * (integral(T, E) - integral(T0, E))
    if b == 1:
        return s * math.exp(-E / (K_EV * T) - x)
    return s * math.exp(-E / (K_EV * T)) * (1 + (b - 1) * x) ** (-b / (b - 1))


def trap(Ts, Tm, E, height, b, spread, beta, T0):
    """A Gaussian spread of depths at one frequency factor, scaled to `height` at its top."""
    s = beta * E / (K_EV * Tm * Tm) * math.exp(E / (K_EV * Tm))
    total = [0.0] * len(Ts)
    for j in range(SLICES):
        z = -2.5 + 5.0 * j / (SLICES - 1)
        Ej = E * (1 + spread * z)
        Tj = Tm * Ej / E
        for _ in range(30):  # the slice's maximum for the same s
            Tj = Ej / (K_EV * math.log(s * K_EV * Tj * Tj / (beta * Ej)))
        w = math.exp(-z * z / 2)
        for i, T in enumerate(Ts):
            total[i] += w * level(T, Tj, Ej, b, beta, T0)
    top = max(total)
    return [height * v / top for v in total]


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in MATERIALS:
        sys.exit(__doc__)
    name, seed = sys.argv[1], int(sys.argv[2])
    points = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    beta, T0, T1, dark, body, traps = MATERIALS[name]
    rng = random.Random(seed)
    Ts = [T0 + (T1 - T0) * i / (points - 1) for i in range(points)]
    means = [dark + body * math.exp((T - T1) / 25) for T in Ts]
    for Tm, E, h, b, spread in traps:
        for i, v in enumerate(trap(Ts, Tm, E, h, b, spread, beta, T0)):
            means[i] += v
    print(f'# made to look like {name}: {len(traps)} peaks, depth spreads, black body, jitter 0.3 K')
    print('T (K),counts')
    for T, mean in zip(Ts, means):
        print(f'{T + rng.gauss(0, 0.3):.2f},{poisson(rng, mean)}')


if __name__ == '__main__':
    main()
