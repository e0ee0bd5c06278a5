#!/usr/bin/env python3
"""The fit's speed as a user meets it, whole tsccurve runs timed from outside (the fastest
of a few): ten curves of about 250 readings with 4 to 9 overlapping peaks (five made to
look like LiF:Mg,Ti, tld-like.py, and five made to look measured, measured-like.py), count
and background automatic, in one call; one curve of 1000 readings (measured-like.py 1000 7);
one salt-like curve of 1000 readings with four peaks of general order (materials-like.py
salt 1 1000); the five LiF-like curves with nine peaks given (where each count's answer
is held to be no worse than the one a count fewer gets); and, given a folder, its first
ten files in one call.

    bench/fit/speed.py build/tsccurve [--cores 0,1] [--runs 3] [FOLDER [fit options …]]

--cores runs every call under taskset, so that a machine with more cores stands in for one
with fewer. Prints each case's wall time, the fits' own seconds and iterations, and the FOMs.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def write(path, script, *args):
    with open(path, 'w') as out:
        subprocess.run([sys.executable, os.path.join(HERE, script), *map(str, args)],
                       stdout=out, check=True)


def timed(prefix, program, files, options, runs):
    best, reports = None, []
    for _ in range(runs):
        started = time.monotonic()
        run = subprocess.run([*prefix, program, 'fit', *files, '--json', '-', *options],
                             capture_output=True, text=True)
        wall = time.monotonic() - started
        if run.returncode not in (0, 1):
            sys.exit(run.stderr)
        if best is None or wall < best:
            best = wall
            text = run.stdout.strip()
            reports = json.loads(text)
            if isinstance(reports, dict):
                reports = [reports]
    return best, reports


def summary(name, wall, reports):
    seconds = sum(r.get('seconds', 0) for r in reports if not r.get('error'))
    iterations = sum(r.get('iterations', 0) for r in reports if not r.get('error'))
    foms = ' '.join(f'{r["fom"]:.2f}' if not r.get('error') else 'error' for r in reports)
    print(f'{name}: {wall:.3f} s wall; the fits {seconds:.3f} s, {iterations} iterations; '
          f'FOM % {foms}')


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    program, rest = args[0], args[1:]
    prefix, runs = [], 3
    while rest and rest[0].startswith('--'):
        if rest[0] == '--cores':
            prefix = ['taskset', '-c', rest[1]]
        elif rest[0] == '--runs':
            runs = int(rest[1])
        else:
            sys.exit(__doc__)
        rest = rest[2:]
    with tempfile.TemporaryDirectory() as folder:
        ten = []
        for seed in range(1, 6):
            ten.append(os.path.join(folder, f'tld-{seed}.csv'))
            write(ten[-1], 'tld-like.py', seed)
        for seed in range(1, 6):
            ten.append(os.path.join(folder, f'measured-{seed}.csv'))
            write(ten[-1], 'measured-like.py', 250, seed)
        summary('ten curves of ~250 readings, 4-9 peaks, one call',
                *timed(prefix, program, ten, ['--beta', '60'], runs))
        summary('the five LiF-like curves, nine peaks given, one call',
                *timed(prefix, program, ten[:5], ['--beta', '60', '--peaks', '9'], runs))
        long = os.path.join(folder, 'measured-1000.csv')
        write(long, 'measured-like.py', 1000, 7)
        summary('1000 readings, 4 peaks', *timed(prefix, program, [long], ['--beta', '60'], runs))
        salt = os.path.join(folder, 'salt-1000.csv')
        write(salt, 'materials-like.py', 'salt', 1, 1000)
        summary('1000 readings, salt-like, 4 peaks of general order',
                *timed(prefix, program, [salt], ['--beta', '120'], runs))
    if rest:
        data, options = rest[0], rest[1:]
        files = sorted(os.path.join(data, f) for f in os.listdir(data)
                       if f.endswith(('.csv', '.txt', '.dat')))[:10]
        summary(f'the first ten of {data}, one call', *timed(prefix, program, files, options, runs))


if __name__ == '__main__':
    main()
