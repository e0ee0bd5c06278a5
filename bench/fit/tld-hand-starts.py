#!/usr/bin/env python3
"""Fits the ten curves of bench/fit/tld-like.py with the nine true peaks as hand starts
(`--peaks 9 --start Tm=…,Et=…` each), as an analyst who knows the traps would, and counts
the peaks that still end on a bound of the frequency window. It tells a search that misses
the plausible fit from a curve that has none: where the true starts end on a bound, no
automatic search can report nine plausible peaks.

    bench/fit/tld-hand-starts.py build/tsccurve [SPREAD] [fit args]
"""
import importlib.util
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)  # tld-like.py's own import of glowcurve
_spec = importlib.util.spec_from_file_location('tld_like', os.path.join(HERE, 'tld-like.py'))
TLD_LIKE = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(TLD_LIKE)
SEEDS = range(1, 11)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    spread = sys.argv[2] if len(sys.argv) > 2 else '0.01'
    extra = sys.argv[3:]
    starts = [arg for Tm, Et, _ in TLD_LIKE.TRAPS for arg in ('--start', f'Tm={Tm},Et={Et}')]
    with tempfile.TemporaryDirectory() as folder:
        files = []
        for seed in SEEDS:
            name = os.path.join(folder, f'tld{seed}.csv')
            with open(name, 'w') as out:
                subprocess.run([sys.executable, os.path.join(HERE, 'tld-like.py'), str(seed), spread],
                               stdout=out, check=True)
            files.append(name)
        run = subprocess.run([program, 'fit', *files, '--beta', '60', '--peaks', '9', *starts,
                              '--json', '-', *extra], capture_output=True, text=True)
    if run.returncode not in (0, 1):
        sys.exit(run.stderr)
    clean = 0
    for r in json.loads(run.stdout):
        name = os.path.basename(r.get('file', '?'))
        if r.get('error'):
            print(f'{name}: error {r["error"]}')
            continue
        bounds = [w['text'] for w in r.get('warnings', []) if 'on its' in w['text'] and 'ν' in w['text']]
        clean += not bounds
        print(f'{name}: FOM {r["fom"]:.2f} %, {len(bounds)} ν on a bound' +
              (': ' + '; '.join(bounds) if bounds else ''))
    print(f'spread {spread}: {clean} of {len(SEEDS)} curves with every ν inside the window')


if __name__ == '__main__':
    main()
