#!/usr/bin/env python3
"""Fits a folder of curves as one series with tsccurve fit --global and summarises what a
researcher would check: the shared energies and frequency factors, the joint FOM against the
single fits', each file's FOM, and every peak's charge against the dose where the files'
first line names one ("irradiation time) 136 s"), with whether the charges rise with it.

    bench/fit/series.py build/tsccurve ../shared/data/flint-tl --channel --beta 300
"""
import json
import os
import re
import subprocess
import sys
import time

DOSE = re.compile(r'(?:dose|irradiation time)\D*?([0-9.]+)\s*s', re.IGNORECASE)


def dose_of(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        match = DOSE.search(f.readline())
    return float(match.group(1)) if match else None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, folder, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder)
                   if f.endswith(('.csv', '.txt', '.dat')))
    started = time.monotonic()
    run = subprocess.run([program, 'fit', '--global', *files, '--json', '-', *extra],
                         capture_output=True, text=True)
    wall = time.monotonic() - started
    if run.returncode != 0:
        sys.exit(run.stderr)
    report = json.loads(run.stdout)
    series, reports = report['series'], report['files']
    print(f'{len(files)} files, {len(series["peaks"])} shared peaks, {series["seconds"]:.2f} s '
          f'(single fits {series["singleSeconds"]:.2f} s), {wall:.2f} s wall')
    for k, p in enumerate(series['peaks']):
        print(f'  peak {k + 1}: {p["model"]}, Et {p["Et"]["value"]:.4f} ± {p["Et"]["error"]:.2g} eV, '
              f'ν {p["nu"]["value"]:.3g} ± {p["nu"]["error"]:.2g} Hz')
    alone = [r['alone']['fom'] for r in reports]
    together = [r['fom'] for r in reports]
    median = sorted(alone)[len(alone) // 2]
    print(f'joint FOM {series["fom"]:.2f} %; single fits: median {median:.2f} %, mean '
          f'{sum(alone) / len(alone):.2f} %; joint / mean single {series["fom"] / (sum(alone) / len(alone)):.2f}; '
          f'per file together / alone: worst {max(t / a for t, a in zip(together, alone)):.2f}')
    doses = [dose_of(f) for f in files]
    rows = []
    for f, d, r in zip(files, doses, reports):
        charges = [(p.get('charge') or {}).get('value') for p in r['peaks']]
        rows.append((d, os.path.basename(f), r['fom'], r['alone']['fom'], charges))
        text = ' '.join('n/a' if q is None else f'{q:.3g}' for q in charges)
        print(f'  {os.path.basename(f)}: dose {d} s, FOM {r["fom"]:.2f} % (alone {r["alone"]["fom"]:.2f} %), '
              f'charges {text}')
    if all(d is not None for d in doses):
        # The mean charge per dose, rising doses: does each peak's rise?
        for k in range(len(series['peaks'])):
            means = {}
            for d, _, _, _, charges in rows:
                if charges[k] is not None:
                    means.setdefault(d, []).append(charges[k])
            levels = [sum(v) / len(v) for _, v in sorted(means.items())]
            rising = all(b >= a for a, b in zip(levels, levels[1:]))
            print(f'  peak {k + 1}: mean charge per dose ' + ', '.join(f'{d:g} s {sum(v) / len(v):.3g}'
                  for d, v in sorted(means.items())) + (' — rising' if rising else ' — not rising'))
    for w in series['warnings']:
        print('  warning: ' + w['text'])


if __name__ == '__main__':
    main()
