#!/usr/bin/python3
"""Turns the benchmark suite's JSON output into a table and a plot.

Usage: report.py RESULTS.json OUT_DIR

Writes OUT_DIR/benchmarks.md (the figures, the ratios and the machine) and
OUT_DIR/benchmarks.png (cost per value line against width for the class, the
floor and the string-building client; ensureStep and addSignal cost against
trace size).
"""

import json
import os
import platform
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

WIDTHS = [1, 16, 64, 128, 200]
STREAMS = ["null", "svector", "fd"]
LINES_PER_PASS = 2000 * 32
STORE_OPS_PER_PASS = 1000 * 32


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        kind = b.get("aggregate_name")
        if kind in ("BigO", "RMS"):
            runs[b["name"]] = b
        elif b.get("run_type") != "aggregate" or kind == "median":
            # With repetitions, the median comes after the single runs.
            runs[b.get("run_name", b["name"])] = b
    return data["context"], runs


def ns(run):
    """Real time of one iteration, in nanoseconds."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    return run["real_time"] * scale


def per_line(runs, variant, stream, width):
    return ns(runs[f"print/{variant}/{stream}/{width}"]) / LINES_PER_PASS


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def table(context, runs):
    out = []
    out.append("# Benchmark figures\n")
    out.append(
        f"Measured on {cpu_model()}, {context['num_cpus']} CPUs at "
        f"{context['mhz_per_cpu']} MHz, {platform.system()} "
        f"{platform.release()}, on {context['date']}, with "
        f"`benchmarks/run.sh` (Release build). Wall time on a shared machine: "
        f"read the ratios, not the absolute figures.\n"
    )
    out.append("## Printing, ns per value line (2000 steps x 32 signals)\n")
    out.append(
        "| width | stream | class | floor | class/floor | string | "
        "string/class | toString | memcpy | allocs/line (class) |"
    )
    out.append("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for width in WIDTHS:
        for stream in STREAMS:
            c = per_line(runs, "class", stream, width)
            f = per_line(runs, "floor", stream, width)
            s = per_line(runs, "string", stream, width)
            t = per_line(runs, "toString", stream, width)
            m = per_line(runs, "memcpy", stream, width)
            cls = runs[f"print/class/{stream}/{width}"]
            allocs = (
                f"{cls['allocs/line']:.2f} (decode {cls['decode_allocs/line']:.2f}, "
                f"toString {cls['toString_allocs/line']:.2f}, "
                f"buffer {cls['buffer_allocs/line']:.2f})"
            )
            out.append(
                f"| {width} | {stream} | {c:.1f} | {f:.1f} | {c / f:.3f} | "
                f"{s:.1f} | {s / c:.2f} | {t:.1f} | {m:.2f} | {allocs} |"
            )
    out.append("")
    out.append("## The store\n")
    out.append("| operation | class ns/op | flat ns/op | class/flat | heap blocks |")
    out.append("|---|---:|---:|---:|---:|")
    for op in ["record", "lookup"]:
        c = ns(runs[f"store/{op}/class"]) / STORE_OPS_PER_PASS
        f = ns(runs[f"store/{op}/flat"]) / STORE_OPS_PER_PASS
        a = runs[f"store/{op}/class"]["allocs"]
        out.append(f"| {op} on existing steps | {c:.2f} | {f:.2f} | {c / f:.2f} | {a:.0f} |")
    out.append("")
    out.append(
        "| growth of a 32-signal trace | steps | ns per new step | heap blocks "
        "per call | of which the table's own growth |"
    )
    out.append("|---|---:|---:|---:|---:|")
    for kind in ["one-call", "step-by-step"]:
        for steps in [1000, 10000, 100000, 1000000]:
            r = runs[f"store/ensureStep/{kind}/{steps}"]
            out.append(
                f"| ensureStep {kind} | {steps} | {ns(r) / (steps - 1):.1f} | "
                f"{r['allocs/call']:.2f} | {r['beyond_budget/call']:.4f} |"
            )
    r = runs["store/ensureStep/no-signals/1000000"]
    out.append(
        f"| ensureStep without signals | 1000000 | {ns(r) / 1e6:.1f} | "
        f"{r['allocs/call']:.6f} | - |"
    )
    out.append("")
    out.append("| addSignal on a trace of | steps | us per call |")
    out.append("|---|---:|---:|")
    for steps in [1000, 10000, 100000]:
        out.append(f"| 32 signals | {steps} | {ns(runs[f'store/addSignal/{steps}']) / 1e3:.1f} |")
    big_o = runs.get("store/addSignal_BigO")
    if big_o:
        out.append(
            f"\naddSignal fits {big_o['real_coefficient']:.1f} N ns "
            f"(N steps; RMS {runs['store/addSignal_RMS']['rms'] * 100:.1f} %): linear.\n"
        )
    r = runs["store/destroy/100000"]
    out.append(f"Destroying a trace of 100000 steps x 32 signals: {ns(r) / 1e6:.2f} ms.\n")
    return "\n".join(out) + "\n"


def plot(runs, path):
    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 4.8))
    styles = {"class": "o-", "floor": "s--", "string": "^:"}
    for variant, style in styles.items():
        left.plot(
            WIDTHS,
            [per_line(runs, variant, "svector", w) for w in WIDTHS],
            style,
            label=variant,
        )
    left.set_xlabel("signal width (bits)")
    left.set_ylabel("ns per value line (raw_svector_ostream)")
    left.set_title("Printing")
    left.set_ylim(bottom=0)
    left.grid(True, alpha=0.3)
    left.legend()

    sizes = [1000, 10000, 100000, 1000000]
    for kind, style in [("one-call", "o-"), ("step-by-step", "s--")]:
        right.loglog(
            sizes,
            [ns(runs[f"store/ensureStep/{kind}/{n}"]) / 1e3 for n in sizes],
            style,
            label=f"ensureStep {kind}: growing to N steps, in all",
        )
    small = [1000, 10000, 100000]
    right.loglog(
        small,
        [ns(runs[f"store/addSignal/{n}"]) / 1e3 for n in small],
        "^:",
        label="addSignal: one call on N steps",
    )
    right.set_xlabel("trace size N (steps, 32 signals)")
    right.set_ylabel("us")
    right.set_title("Growing the store")
    right.grid(True, which="both", alpha=0.3)
    right.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    context, runs = load(sys.argv[1])
    out_dir = sys.argv[2]
    with open(os.path.join(out_dir, "benchmarks.md"), "w") as f:
        f.write(table(context, runs))
    plot(runs, os.path.join(out_dir, "benchmarks.png"))


if __name__ == "__main__":
    main()
