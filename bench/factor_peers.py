#!/usr/bin/env python3
"""Factorisation and gcd on the shared benchmark inputs: our library against FLINT, the
best peer there, in the same run. Prints both CPU times and ours over theirs.

Usage: python3 bench/factor_peers.py [BUILD_DIR] [FILTER]
  BUILD_DIR  a Release build with -DVEMRA_BENCH=ON (default build-rel)
  FILTER     a regular expression on the input names (default: all)
The inputs are read from $VEMRA_BENCH_INPUTS, else /work/shared/bench-inputs; the peer's
side (bench/factor_peers_flint.c) is compiled against libflint-dev on the fly."""
import argparse, json, os, re, subprocess, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
INPUTS = os.environ.get("VEMRA_BENCH_INPUTS", "/work/shared/bench-inputs")
CASES = [("ufactor", n) for n in ("sd5", "sd6", "sd7", "prod3", "modp1000")] + \
        [("mfactor", n) for n in ("kt", "rand3", "rand4")] + [("mgcd", n) for n in ("g3", "g4")]

def ours(build, folder, name):
    exe = os.path.join(build, "bench", "exact", "factor_inputs_bench")
    out = subprocess.run([exe, "--benchmark_filter=^%s/%s$" % (folder, name), "--benchmark_format=json",
                          "--benchmark_min_time=0.5"], capture_output=True, text=True, timeout=3600).stdout
    runs = json.loads(out)["benchmarks"]
    if not runs or runs[0].get("error_occurred"):
        return None, runs[0].get("error_message", "no result") if runs else "no result"
    unit = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[runs[0]["time_unit"]]
    return runs[0]["cpu_time"] * unit, ""

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default="build-rel", metavar="BUILD_DIR")
    parser.add_argument("filter", nargs="?", default=".", metavar="FILTER")
    args = parser.parse_args()
    build, pattern = args.build, re.compile(args.filter)
    peer = os.path.join(tempfile.mkdtemp(), "factor_peers_flint")
    subprocess.run(["cc", "-O2", "-o", peer, os.path.join(HERE, "factor_peers_flint.c"), "-lflint", "-lgmp"],
                   check=True)
    print("%-18s %12s %12s %10s" % ("input", "ours (s)", "FLINT (s)", "ours/FLINT"))
    for folder, name in CASES:
        if not pattern.search(name): continue
        t_ours, error = ours(build, folder, name)
        t_peer = float(subprocess.run([peer, folder, os.path.join(INPUTS, folder, name + ".txt")],
                                      capture_output=True, text=True, timeout=3600).stdout)
        if t_ours is None:
            print("%-18s %12s %12.4f   (%s)" % (folder + "/" + name, "-", t_peer, error))
        else:
            print("%-18s %12.4f %12.4f %10.1f" % (folder + "/" + name, t_ours, t_peer, t_ours / max(t_peer, 1e-6)))

if __name__ == "__main__":
    main()
