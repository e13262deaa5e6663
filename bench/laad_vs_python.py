#!/usr/bin/env python3
"""The rule-set loader against Python's json.loads, as whole processes.

  bench/laad_vs_python.py [--probe PATH] [--python PATH] [--runs N] [MB ...]

For each size (default 1, 10 and 50 MB) it makes a rule set of the shipped
rules repeated with unique ids (the same text as json_bench's large cases),
then runs, alternating, `zyl-probe laad FILE` and a Python process that
reads the same file and calls json.loads on its bytes, N times each
(default 11). It prints the median wall time and peak resident memory of
each, the median of the per-pair ratios (Python's time over the probe's),
and Python's json.loads alone in its own process (the median of N calls),
to set beside json_bench's BM_LaadRuleset.

The Python under test is /usr/bin/python3 unless --python names another.
"""

import argparse
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

HIER = os.path.dirname(os.path.abspath(__file__))
BRON = os.path.join(HIER, "..", "app", "resources", "zyl_triveld_ruleset_v1_0_7.json")
PROBE = os.path.join(HIER, "..", "build", "default", "tools", "probe", "zyl-probe")

PYTHON_LAAD = "import json,sys; json.loads(open(sys.argv[1],'rb').read())"
PYTHON_BINNEN = """
import json, statistics, sys, time
data = open(sys.argv[1], 'rb').read()
tijden = []
for _ in range(int(sys.argv[2])):
    t = time.perf_counter(); json.loads(data); tijden.append(time.perf_counter() - t)
print(statistics.median(tijden))
"""


def groot_ruleset(mb):
    """The shipped file with its rules repeated until the text holds at least
    `mb` million bytes; copy k gives every rule_id the suffix "-k"."""
    with open(BRON, "rb") as f:
        bron = f.read().decode("utf-8")
    open_ = bron.index("[", bron.index('"regels"'))
    sluit = bron.rindex("]")
    kop = bron[: open_ + 1]
    lijf = bron[open_ + 1 : sluit].rstrip(" \t\r\n")
    staart = "\n  " + bron[sluit:]
    doel = mb * 1_000_000
    delen = [kop]
    grootte = len(kop.encode())
    k = 0
    while grootte + len(staart.encode()) < doel:
        kopie = re.sub(r'("rule_id": "[^"]*)"', lambda m: m.group(1) + f'-{k}"', lijf)
        if k > 0:
            kopie = "," + kopie
        delen.append(kopie)
        grootte += len(kopie.encode())
        k += 1
    delen.append(staart)
    return "".join(delen).encode("utf-8")


def meet(opdracht):
    """Wall time in seconds and peak resident memory in KiB of one process."""
    begin = time.perf_counter()
    proces = subprocess.Popen(opdracht, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    _, status, gebruik = os.wait4(proces.pid, 0)
    duur = time.perf_counter() - begin
    uit = proces.stdout.read().decode(errors="replace")
    proces.stdout.close()
    proces.stderr.close()
    proces.returncode = os.waitstatus_to_exitcode(status)
    if proces.returncode != 0:
        sys.exit(f"{' '.join(opdracht)} failed ({proces.returncode}): {uit.strip()}")
    return duur, gebruik.ru_maxrss, uit


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--maak":
        with open(sys.argv[3], "wb") as f:
            f.write(groot_ruleset(int(sys.argv[2])))
        return
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--probe", default=PROBE)
    p.add_argument("--python", default="/usr/bin/python3")
    p.add_argument("--runs", type=int, default=11)
    p.add_argument("mb", type=int, nargs="*", default=[1, 10, 50])
    args = p.parse_args()
    if not os.access(args.probe, os.X_OK):
        sys.exit(f"no probe at {args.probe} (build the default preset first)")

    print(f"probe  {os.path.abspath(args.probe)}")
    python_versie = subprocess.run([args.python, "--version"], capture_output=True, text=True).stdout.strip()
    print(f"python {args.python} ({python_versie})")
    print(f"{args.runs} runs each, alternating\n")
    print(f"{'MB':>4} {'probe ms':>9} {'python ms':>10} {'ratio':>6} {'probe MiB':>10} {'python MiB':>11}"
          f" {'json.loads ms':>14}")
    with tempfile.TemporaryDirectory(prefix="zyl-laad-vs-python-") as map_:
        for mb in args.mb:
            pad = os.path.join(map_, f"ruleset_{mb}mb.json")
            # Made by a process of its own: a child's peak memory counts this
            # process's own at the moment it was started.
            subprocess.run([sys.executable, os.path.abspath(__file__), "--maak", str(mb), pad], check=True)
            probe = [args.probe, "laad", pad]
            python = [args.python, "-c", PYTHON_LAAD, pad]
            # One of each first, so that both start from a warm page cache.
            _, _, antwoord = meet(probe)
            if not antwoord.startswith("OK "):
                sys.exit(f"the probe refused the rule set: {antwoord.strip()}")
            meet(python)
            tijden_probe, tijden_python, ratios, rss_probe, rss_python = [], [], [], [], []
            for _ in range(args.runs):
                tp, rp, _ = meet(probe)
                ty, ry, _ = meet(python)
                tijden_probe.append(tp)
                tijden_python.append(ty)
                ratios.append(ty / tp)
                rss_probe.append(rp)
                rss_python.append(ry)
            binnen = subprocess.run([args.python, "-c", PYTHON_BINNEN, pad, str(args.runs)], capture_output=True,
                                    text=True, check=True)
            print(f"{mb:>4} {statistics.median(tijden_probe) * 1e3:>9.1f} {statistics.median(tijden_python) * 1e3:>10.1f}"
                  f" {statistics.median(ratios):>6.2f} {max(rss_probe) / 1024:>10.1f} {max(rss_python) / 1024:>11.1f}"
                  f" {float(binnen.stdout) * 1e3:>14.2f}")
    eigen = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"\n(peak memory counts at least this script's own at the start of each run: {eigen:.1f} MiB)")


if __name__ == "__main__":
    main()
