#!/usr/bin/python3
"""The dense run (β 0.001 K/min: 200,001 points, 200 … 400 K) the way a numpy script does it:
the temperature integral as a trapezoid on the output grid, the listing through savetxt
with 15 significant digits, seven spaces and CR LF. The yardstick for tsccurve's speed,
not its digits. Needs python3-numpy.
"""
import sys

import numpy as np

q = 1.602e-19          # C
k = 1.38e-23           # J/K
Et = 0.8 * q           # J
nu = 1e8               # 1/s
beta = 0.001 / 60      # K/s
S = 1e-4               # m²
Nt = 10e12 * 1e4       # 1/m²

T = np.linspace(200.0, 400.0, 200001)
f = np.exp(-Et / (k * T))
integral = np.concatenate(([0.0], np.cumsum(0.5 * (f[1:] + f[:-1]) * np.diff(T))))
I = q * Nt * S * nu * f * np.exp(-(nu / beta) * integral)
np.savetxt(sys.stdout.buffer, np.column_stack((T, I)), fmt="%.15G", delimiter="       ",
           newline="\r\n")
