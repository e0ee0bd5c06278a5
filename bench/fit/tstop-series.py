#!/usr/bin/env python3
"""Writes a thermal-cleaning series of exact first-order curves made by tsccurve: traps
filled alike, preheated at the measuring rate from Ts to each Tstop, cooled and measured
from Ts again. A first-order trap keeps its curve's shape through the preheat and only its
charge falls, to Nt·exp(-(nu/beta')·integral from Ts to Tstop of exp(-Et/kT) dT), so each
curve is the sum of the traps' `tsccurve --integral exact --roundtrip` listings with Nt so
reduced. Files tstop_<T>K.txt in FOLDER, and FOLDER/list.csv naming them with their Tstop.

    bench/fit/tstop-series.py build/tsccurve FOLDER [TSTOP ...]
    build/tsccurve fit --series FOLDER/list.csv --beta 2 --plot tstop.png

Traps: 0.7, 0.9 and 1.1 eV at 1e10 Hz, 4e12, 6e12 and 8e12 per cm2 (maxima near 283, 361
and 438 K at 2 K/min), read from 200 to 520 K at 2 K/min.
"""
import math
import os
import subprocess
import sys

K_EV = 1.38e-23 / 1.602e-19  # the calculator's k and q
TRAPS = [(0.7, 1e10, 4e12), (0.9, 1e10, 6e12), (1.1, 1e10, 8e12)]
TS, TE, BETA = 200.0, 520.0, 2.0
DEFAULT_TSTOPS = [200, 240, 260, 280, 290, 300, 320, 340, 360, 370, 380, 400, 420, 440]


def charge_left(et, nu, tstop):
    """exp(-(nu/beta') * integral of exp(-Et/kT) from Ts to Tstop), Simpson's rule on 0.01 K."""
    if tstop <= TS:
        return 1.0
    steps = max(2, int((tstop - TS) / 0.01) // 2 * 2)
    h = (tstop - TS) / steps
    total = 0.0
    for i in range(steps + 1):
        weight = 1 if i in (0, steps) else (4 if i % 2 else 2)
        total += weight * math.exp(-et / (K_EV * (TS + i * h)))
    return math.exp(-nu / (BETA / 60) * total * h / 3)


def listing(program, et, nu, nt):
    run = subprocess.run([program, '--integral', 'exact', '--roundtrip', '--ts', repr(TS), '--te', repr(TE),
                          '--beta', repr(BETA), '--et', repr(et), '--nu', repr(nu), '--nt', repr(nt)],
                         capture_output=True, text=True, env=dict(os.environ, LC_ALL='C'), check=True)
    return [tuple(float(x) for x in line.split()) for line in run.stdout.splitlines() if line.strip()]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, folder = sys.argv[1], sys.argv[2]
    tstops = [float(t) for t in sys.argv[3:]] or DEFAULT_TSTOPS
    os.makedirs(folder, exist_ok=True)
    rows = []
    for tstop in tstops:
        curves = [listing(program, et, nu, nt * charge_left(et, nu, tstop)) for et, nu, nt in TRAPS]
        name = f'tstop_{tstop:g}K.txt'
        with open(os.path.join(folder, name), 'w') as f:
            for points in zip(*curves):
                f.write(f'{points[0][0]!r} {sum(p[1] for p in points)!r}\n')
        rows.append(f'{name},{tstop:g}')
    with open(os.path.join(folder, 'list.csv'), 'w') as f:
        f.write('file,tstop\n' + '\n'.join(rows) + '\n')


if __name__ == '__main__':
    main()
