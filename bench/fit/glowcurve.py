"""What the made-to-look-measured curves share: first-order peaks (Randall-Wilkins, the
temperature integral from its asymptotic series, good to 1e-6 for E/kT > 20) and counting
noise (Poisson)."""
import math

K_EV = 1.38e-23 / 1.602e-19


def integral(T, E):
    """∫ exp(−E/kT') dT' from 0 to T, by its asymptotic series."""
    u = K_EV * T / E
    return K_EV * T * T / E * math.exp(-E / (K_EV * T)) * (1 - 2 * u + 6 * u * u - 24 * u ** 3)


def peak(T, Tm, E, height, T0, beta):
    """A first-order peak of maximum `height` at Tm, heated at beta K/s from T0."""
    s = beta * E / (K_EV * Tm * Tm) * math.exp(E / (K_EV * Tm))

    def shape(t):
        return math.exp(-E / (K_EV * t) - s / beta * (integral(t, E) - integral(T0, E)))
    return height * shape(T) / shape(Tm)


def poisson(rng, mean):
    if mean > 500:
        return max(0, round(rng.gauss(mean, math.sqrt(mean))))
    limit, k, p = math.exp(-mean), 0, 1.0
    while True:
        p *= rng.random()
        if p <= limit:
            return k
        k += 1
