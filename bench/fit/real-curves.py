#!/usr/bin/env python3
"""Fits measured glow curves with tsccurve fit and summarises what a researcher would check:
the peak count, the FOM, every peak's Tm, Et and ν, and the peaks that are implausible
(ν outside the window, Tm outside the readings, a warning on a bound).

    bench/fit/real-curves.py build/tsccurve ../shared/data/flint-tl --channel --beta 300
"""
import json
import math
import os
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, folder, extra = sys.argv[1], sys.argv[2], sys.argv[3:]
    files = sorted(os.path.join(folder, f) for f in os.listdir(folder)
                   if f.endswith(('.csv', '.txt', '.dat')))
    started = time.monotonic()
    run = subprocess.run([program, 'fit', *files, '--json', '-', *extra],
                         capture_output=True, text=True)
    wall = time.monotonic() - started
    if run.returncode not in (0, 1):
        sys.exit(run.stderr)
    text = run.stdout.strip()
    reports = json.loads(text) if text.startswith('[') else [json.loads(text)]
    if isinstance(reports, dict):
        reports = [reports]
    implausible = 0
    foms = []
    for r in reports:
        name = os.path.basename(r.get('file', '?'))
        if r.get('error'):
            print(f'{name}: error {r["error"]}')
            continue
        foms.append(r['fom'])
        peaks = []
        for p in r['peaks']:
            nu = (p.get('nu') or {}).get('value')
            tm = p['Tm']['value']
            bad = (nu is not None and not (1e5 <= nu <= 1e23)) or not (
                r['Tfirst'] <= tm <= r['Tlast'])
            implausible += bad
            nu_text = f'{nu:.1e}' if nu is not None else 'n/a'
            peaks.append(f'{tm:.0f}K/{p["Et"]["value"]:.2f}eV/{nu_text}' + ('!' if bad else ''))
        warnings = len(r.get('warnings', []))
        print(f'{name}: {len(r["peaks"])} peaks, FOM {r["fom"]:.2f} %, '
              f'{r.get("seconds", float("nan")):.2f} s, {warnings} warnings: ' + ' '.join(peaks))
    if foms:
        print(f'{len(reports)} curves in {wall:.2f} s wall; FOM median '
              f'{sorted(foms)[len(foms) // 2]:.2f} %, worst {max(foms):.2f} %; '
              f'{implausible} implausible peaks')


if __name__ == '__main__':
    main()
