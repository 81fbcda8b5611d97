#!/usr/bin/env python3
"""Runs two builds of a benchmark in interleaved pairs and prints the median ratio of one figure
(new / baseline) with its quartiles. The first of each pair alternates, so that load from other
processes and warming caches hit both sides alike. Example, one core, 12 pairs:

    bench/run_pairs.py --pairs 12 --cpu 3 old/tcp_client_bench build/bench/tcp_client_bench \\
        -- 0.5 4 f

The figure is the number before --unit in the program's output ("calls/s" by default; "ms" for a
time, where a ratio below 1 means the new build is faster)."""

import argparse
import re
import subprocess
import sys


def quantile(values, q):
    """Interpolated between the two nearest ranks, as bench_support.h does."""
    values = sorted(values)
    index = q * (len(values) - 1)
    low = int(index)
    high = min(low + 1, len(values) - 1)
    return values[low] + (values[high] - values[low]) * (index - low)


def figure(command, unit):
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    found = re.findall(r"([0-9]+(?:\.[0-9]+)?) " + re.escape(unit), output)
    if not found:
        sys.exit("no figure in %s of: %s" % (unit, " ".join(command)))
    return float(found[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=12)
    parser.add_argument("--cpu", help="run both under taskset -c CPU")
    parser.add_argument("--unit", default="calls/s")
    parser.add_argument("baseline")
    parser.add_argument("new")
    parser.add_argument("arguments", nargs="*", help="passed to both, after --")
    options = parser.parse_args()
    prefix = ["taskset", "-c", options.cpu] if options.cpu else []
    ratios, baselines, news = [], [], []
    for pair in range(options.pairs):
        run = lambda binary: figure(prefix + [binary] + options.arguments, options.unit)
        if pair % 2 == 0:
            baseline = run(options.baseline)
            new = run(options.new)
        else:
            new = run(options.new)
            baseline = run(options.baseline)
        baselines.append(baseline)
        news.append(new)
        ratios.append(new / baseline)
        print("pair %2d: baseline %10.1f  new %10.1f  ratio %.3f" % (pair + 1, baseline, new,
                                                                     new / baseline))
    print("%s, %d pairs%s: baseline %.1f, new %.1f %s (medians); new / baseline %.3f "
          "(q25 %.3f, q75 %.3f)" % (" ".join(options.arguments), options.pairs,
                                    ", cpu " + options.cpu if options.cpu else "",
                                    quantile(baselines, 0.5), quantile(news, 0.5), options.unit,
                                    quantile(ratios, 0.5), quantile(ratios, 0.25),
                                    quantile(ratios, 0.75)))


if __name__ == "__main__":
    main()
