#!/usr/bin/python3
"""Turns the benchmark suite's JSON output into a table and a plot.

Usage: report.py RESULTS.json OUT_DIR [CALLGRIND.json]

Writes OUT_DIR/benchmarks.md (the figures as medians of the repetitions,
their ratios, their spread and the machine) and OUT_DIR/benchmarks.png (cost
per value line against width for the class, its floor and the baselines;
ensureStep and addSignal cost against trace size). With CALLGRIND.json from
callgrind.py, the instruction counts stand beside the wall times. A section of an existing
benchmarks.md from the line COMPARISON_MARK on, which benchmarks/compare.py
writes, is kept as it is.
"""

import json
import math
import os
import platform
import statistics
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

WIDTHS = [1, 16, 64, 128, 200]
STREAMS = ["null", "svector", "fd"]
BASELINES = ["ostringstream", "snprintf", "fmt", "hand"]
COMPARISON_MARK = "<!-- store comparison: benchmarks/compare.py -->"


def base_name(name):
    """The benchmark's name without the suffix of manual timing."""
    return name.removesuffix("/manual_time")


def load(path):
    """The context, the median run of each benchmark by name, and the
    spread of each: {name: {"min", "max", "cv"}} of the real time."""
    with open(path) as f:
        data = json.load(f)
    medians, spread, repetitions = {}, {}, {}
    for b in data["benchmarks"]:
        name = base_name(b.get("run_name", b["name"]))
        kind = b.get("aggregate_name")
        if b.get("run_type") != "aggregate":
            # Without repetitions, the single run is the median.
            medians.setdefault(name, b)
            repetitions[name] = repetitions.get(name, 0) + 1
        elif kind == "median":
            medians[name] = b
        elif kind in ("min", "max", "cv"):
            spread.setdefault(name, {})[kind] = b["real_time"]
    context = dict(data["context"])
    context["repetitions"] = min(repetitions.values(), default=0)
    return context, medians, spread


def ns(run):
    """Real time of one iteration, in nanoseconds."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
    return run["real_time"] * scale


def per_op(runs, name):
    """Nanoseconds per operation of the benchmark NAME."""
    run = runs[name]
    return ns(run) / run["ops"]


def per_line(runs, variant, stream, width):
    return per_op(runs, f"print/{variant}/{stream}/{width}")


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def commit():
    """The last commit that changed the runtime's sources."""
    try:
        return subprocess.run(
            ["git", "log", "-1", "--format=%h", "--", "lib/BMCTrace.cpp",
             "include"],
            check=True,
            capture_output=True,
            text=True,
        ).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def sig3(x):
    """X with three significant digits, in fixed notation."""
    if x == 0:
        return "0"
    return f"{x:.{max(0, 2 - math.floor(math.log10(abs(x))))}f}"


def spread_of(runs, spread, name):
    """The min-max range of NAME per operation, and its CV in percent."""
    s = spread.get(name)
    if not s:
        return "-", "-"
    run = runs[name]
    scale = ns(run) / run["real_time"] / run["ops"]
    return (
        f"{sig3(s['min'] * scale)}-{sig3(s['max'] * scale)}",
        f"{s['cv'] * 100:.1f}",
    )


def header(context, spread):
    reps = {n: s for n, s in spread.items() if "cv" in s}
    cvs = sorted(s["cv"] * 100 for s in reps.values())
    load = context.get("load_avg")
    load = f"{load[0]:.1f}" if load else "unknown"
    # The binary lies in BUILD_DIR/bin.
    build_dir = os.path.dirname(os.path.dirname(context["executable"]))
    lines = [
        "# Benchmark figures\n",
        f"Measured on {cpu_model()} ({context['num_cpus']} CPUs at "
        f"{context['mhz_per_cpu']} MHz as the benchmark library reads it), "
        f"{platform.system()} {platform.release()}, on {context['date']}, "
        f"runtime sources as of commit {commit()}, with "
        f"`BUILD_DIR={build_dir} benchmarks/run.sh` (Release build, GCC; "
        "Debian's Google Benchmark, which reports itself as a debug build: "
        "its loop bookkeeping is the same for every variant). The machine "
        "is a shared virtual machine, loaded by other builds while it "
        f"measured (load average {load} at the start): the "
        "absolute figures hold for it only. The class/floor "
        "ratios compare the same calls with and without the class and "
        "carry over to another x86-64 machine within their spread; ratios "
        "against other formatting code (the string client, the baselines) "
        "depend on the core, above all on its division latency, and are "
        "this machine's.\n",
    ]
    if cvs:
        lines.append(
            f"Every figure is the median of {context['repetitions']}"
            " repetitions, interleaved at random with the other benchmarks. "
            f"The coefficient of variation of the repetitions is at most "
            f"{cvs[-1]:.1f} % (median {statistics.median(cvs):.1f} %) over "
            f"the {len(cvs)} benchmarks; the full spread is at the end. "
            "Instruction counts, which do not vary, are in "
            "[callgrind.md](callgrind.md).\n"
        )
    return lines


def printing(runs, spread, ir):
    out = ["## Printing, ns per value line (2000 steps x 32 signals)\n"]
    out.append(
        "The class beside its floor (the same calls without the class), a "
        "client that builds a std::string per line, the digit formatting "
        "alone and a copy of the output bytes. Ir: instructions per line "
        "from callgrind, exact where the wall times are noisy.\n"
    )
    out.append(
        "| width | stream | class | class min-max | floor | class/floor | "
        "class Ir | floor Ir | Ir class/floor | string | string/class | "
        "toString | memcpy | allocs/line (class) |"
    )
    out.append("|---:|---|" + "---:|" * 12)
    for width in WIDTHS:
        for stream in STREAMS:
            name = f"print/class/{stream}/{width}"
            c = per_line(runs, "class", stream, width)
            f = per_line(runs, "floor", stream, width)
            s = per_line(runs, "string", stream, width)
            t = per_line(runs, "toString", stream, width)
            m = per_line(runs, "memcpy", stream, width)
            cls = runs[name]
            allocs = (
                f"{cls['allocs/line']:.2f} (decode "
                f"{cls['decode_allocs/line']:.2f}, toString "
                f"{cls['toString_allocs/line']:.2f}, buffer "
                f"{cls['buffer_allocs/line']:.2f})"
            )
            ci = ir.get(name)
            fi = ir.get(f"print/floor/{stream}/{width}")
            counts = (
                f"{ci:.1f} | {fi:.1f} | {ci / fi:.4f}" if ci and fi
                else "- | - | -"
            )
            out.append(
                f"| {width} | {stream} | {c:.1f} | "
                f"{spread_of(runs, spread, name)[0]} | {f:.1f} | "
                f"{c / f:.3f} | {counts} | {s:.1f} | {s / c:.2f} | {t:.1f} | "
                f"{m:.2f} | {allocs} |"
            )
    out.append("")
    return out


def baselines(runs, ir):
    out = ["## Printing beside what a checker would write instead\n"]
    out.append(
        "ns per value line. `ostringstream`: one std::ostringstream with "
        "std::hex for the whole trace, then one write of its text; "
        "`snprintf`: one snprintf per line with `%llx` (and `%016llx` per "
        "lower word of a wide value); `fmt`: `fmt::format_to` (fmt 9) into "
        "one memory buffer, then one write; `hand`: a word-wise hex "
        "formatter written for the purpose, the floor of formatting. They "
        "read the client's 64-bit words directly, without an APInt, and "
        "each was checked to write the class's bytes exactly. A ratio above "
        "1 means the class is slower.\n"
    )
    heads = " | ".join(BASELINES)
    ratios = " | ".join(f"class/{b}" for b in BASELINES)
    out.append(f"| width | stream | class | {heads} | {ratios} |")
    out.append("|---:|---|---:|" + "---:|" * (2 * len(BASELINES)))
    for width in WIDTHS:
        for stream in STREAMS:
            c = per_line(runs, "class", stream, width)
            b = [per_line(runs, v, stream, width) for v in BASELINES]
            out.append(
                f"| {width} | {stream} | {c:.1f} | "
                + " | ".join(f"{x:.1f}" for x in b)
                + " | "
                + " | ".join(f"{c / x:.2f}" for x in b)
                + " |"
            )
    out.append("")
    if ir:
        out.append(
            "The same on raw_null_ostream in instructions per line "
            "(callgrind):\n"
        )
        out.append(f"| width | class | {heads} | {ratios} |")
        out.append("|---:|---:|" + "---:|" * (2 * len(BASELINES)))
        for width in WIDTHS:
            c = ir[f"print/class/null/{width}"]
            b = [ir[f"print/{v}/null/{width}"] for v in BASELINES]
            out.append(
                f"| {width} | {c:.1f} | "
                + " | ".join(f"{x:.1f}" for x in b)
                + " | "
                + " | ".join(f"{c / x:.2f}" for x in b)
                + " |"
            )
        out.append("")
    out.extend(behind(runs, ir))
    return out


def behind(runs, ir):
    """Where the class is behind the baselines, and why, from the figures."""
    def ratio_range(variant, widths):
        r = [
            per_line(runs, "class", s, w) / per_line(runs, variant, s, w)
            for w in widths
            for s in STREAMS
        ]
        return min(r), max(r)

    small = [w for w in WIDTHS if w <= 64]
    out = ["Where the class is behind (above 1) or ahead, on this machine:\n"]
    for variant in BASELINES:
        lo, hi = ratio_range(variant, small)
        wlo, whi = ratio_range(variant, [w for w in WIDTHS if w > 64])
        out.append(
            f"- `{variant}`: the class takes {lo:.2f}x to {hi:.2f}x its time "
            f"per line up to 64 bits, {wlo:.2f}x to {whi:.2f}x at 128 and 200 "
            "bits."
        )
    shares = []
    for w in WIDTHS:
        c = per_line(runs, "class", "null", w)
        t = per_line(runs, "toString", "null", w)
        shares.append(f"{t / c * 100:.0f} % at {w} bit{'s' if w > 1 else ''}")
    floor_lo, floor_hi = ratio_range("floor", WIDTHS)
    out.append(
        "\nWhy: the class formats through `APInt::toString`. On one word it "
        "divides by the radix once per digit, a hardware division; above 64 "
        "bits it copies the value to the heap and shifts the whole copy "
        "right by four bits per digit, so its cost grows with words times "
        "digits. The baselines take four bits per digit with a shift and a "
        "mask, or leave it to the standard library or fmt. The digit formatting alone (`toString` "
        "column, into raw_null_ostream) is " + ", ".join(shares) + " of the "
        "class's time per line. The rest is the decode into an APInt and "
        "the writes, which the floor makes too: the class takes "
        f"{floor_lo:.2f}x to {floor_hi:.2f}x the floor's time over all "
        "widths and streams. Division latency varies much more between x86-64 "
        "cores than shifts do, so the distance to the baselines depends on "
        "the machine more than any other figure here; instruction counts "
        "understate it, since a division is one instruction."
    )
    if ir:
        c, o = "print/class/null/64", "print/ostringstream/null/64"
        out[-1] += (
            " At 64 bits into raw_null_ostream the class executes "
            f"{ir[c] / ir[o]:.2f}x the instructions of the ostringstream "
            f"baseline and takes {per_op(runs, c) / per_op(runs, o):.2f}x "
            "its time."
        )
    out[-1] += "\n"
    return out


def count(ir, name):
    """The instructions per operation of NAME, when counted."""
    return f"{ir[name]:.1f}" if name in ir else "-"


def store(runs, spread, ir):
    out = ["## The store\n"]
    out.append(
        "| operation | class ns/op | flat ns/op | class/flat | class Ir per "
        "op | heap blocks |"
    )
    out.append("|---|---:|---:|---:|---:|---:|")
    for op in ["record", "lookup"]:
        name = f"store/{op}/class"
        c = per_op(runs, name)
        f = per_op(runs, f"store/{op}/flat")
        a = runs[name]["allocs"]
        out.append(
            f"| {op} on existing steps | {c:.2f} | {f:.2f} | {c / f:.2f} | "
            f"{count(ir, name)} | {a:.0f} |"
        )
    out.append("")
    out.append(
        "Each of the following iterations works on a fresh trace of 32 "
        "signals (8 bits each), built and destroyed outside the measured "
        "region.\n"
    )
    out.append(
        "| operation | steps | ns per op | min-max | Ir per op | heap blocks |"
    )
    out.append("|---|---:|---:|---:|---:|---:|")
    for steps in [1000, 100000]:
        name = f"store/record/step-by-step/{steps}"
        out.append(
            f"| record every slot, step by step (op: one record) | {steps} | "
            f"{per_op(runs, name):.2f} | {spread_of(runs, spread, name)[0]} | "
            f"{count(ir, name)} | {runs[name]['allocs/step']:.3f} per step |"
        )
    for kind in ["one-call", "step-by-step"]:
        for steps in [1000, 10000, 100000, 1000000]:
            name = f"store/ensureStep/{kind}/{steps}"
            r = runs[name]
            out.append(
                f"| ensureStep {kind} from 1 step (op: one new step) | "
                f"{steps} | {per_op(runs, name):.1f} | "
                f"{spread_of(runs, spread, name)[0]} | {count(ir, name)} | "
                f"{r['allocs/call']:.2f} per call, "
                f"{r['beyond_rows/call']:.4f} beyond one per row |"
            )
    name = "store/ensureStep/no-signals/1000000"
    wide = "store/ensureStep/one-call/100000"
    note = (
        "\nFrom 100000 steps on, growth times spread widely: one call to "
        "100000 steps took "
        f"{spread_of(runs, spread, wide)[0]} ns per step over the "
        "repetitions, and a run of the store alone can take several times "
        "longer per step than the whole suite (compare the after column of "
        "the comparison below). The likely cause is how much of the memory "
        "comes fresh from the system, faulting its pages in, rather than "
        "from blocks the heap kept; instruction counts do not change.\n"
    )
    out.append(
        f"| ensureStep step by step without signals | 1000000 | "
        f"{per_op(runs, name):.1f} | {spread_of(runs, spread, name)[0]} | "
        f"{count(ir, name)} | {runs[name]['allocs/call']:.6f} per call |"
    )
    out.append(note)
    out.append(
        "| addSignal on a trace of 32 signals and | steps | us per call | "
        "min-max (us) | ns per row beyond the empty trace | Ir per call | "
        "heap blocks per call |"
    )
    out.append("|---|---:|---:|---:|---:|---:|---:|")
    empty = per_op(runs, "store/addSignal/0")
    for steps in [0, 1000, 10000, 100000]:
        name = f"store/addSignal/{steps}"
        t = per_op(runs, name)
        rng = spread_of(runs, spread, name)[0]
        if rng != "-":
            lo, hi = rng.split("-")
            rng = f"{sig3(float(lo) / 1e3)}-{sig3(float(hi) / 1e3)}"
        row = f"{(t - empty) / steps:.1f}" if steps else "-"
        out.append(
            f"| | {steps} | {t / 1e3:.3f} | {rng} | {row} | "
            f"{count(ir, name)} | {runs[name]['allocs/call']:.0f} |"
        )
    out.append(
        "\naddSignal gives every row one more slot, so its cost is linear in "
        "the step count: the cost per row would be constant for a straight "
        "line. It grows with the trace once the "
        "trace no longer fits the caches, and each row's new block is fresh "
        "memory.\n"
    )
    for steps in [1000, 100000]:
        name = f"store/destroy/{steps}"
        out.append(
            f"Destroying a trace of {steps} steps x 32 signals: "
            f"{ns(runs[name]) / 1e3:.1f} us.\n"
        )
    return out


def spread_table(runs, spread):
    out = [
        "<details><summary>Spread of every benchmark (per operation: "
        "median, min-max of the repetitions, coefficient of "
        "variation)</summary>\n",
        "| benchmark | median ns/op | min-max ns/op | CV % |",
        "|---|---:|---:|---:|",
    ]
    for name in sorted(runs):
        if "ops" not in runs[name]:
            continue
        rng, cv = spread_of(runs, spread, name)
        out.append(f"| {name} | {sig3(per_op(runs, name))} | {rng} | {cv} |")
    out.append("\n</details>\n")
    return out


def table(context, runs, spread, ir):
    out = header(context, spread)
    out += printing(runs, spread, ir)
    out += baselines(runs, ir)
    out += store(runs, spread, ir)
    out += spread_table(runs, spread)
    return "\n".join(out) + "\n"


def plot(runs, path):
    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 4.8))
    styles = {
        "class": "o-",
        "floor": "s--",
        "string": "^:",
        "ostringstream": "v-.",
        "snprintf": "<-.",
        "fmt": ">-.",
        "hand": "d-",
    }
    for variant, style in styles.items():
        left.semilogy(
            WIDTHS,
            [per_line(runs, variant, "svector", w) for w in WIDTHS],
            style,
            label=variant,
        )
    left.set_xlabel("signal width (bits)")
    left.set_ylabel("ns per value line (raw_svector_ostream)")
    left.set_title("Printing")
    left.grid(True, which="both", alpha=0.3)
    left.legend(fontsize="small")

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
        [per_op(runs, f"store/addSignal/{n}") / 1e3 for n in small],
        "^:",
        label="addSignal: one call on N steps",
    )
    right.set_xlabel("trace size N (steps, 32 signals)")
    right.set_ylabel("us")
    right.set_title("Growing the store")
    right.grid(True, which="both", alpha=0.3)
    right.legend(fontsize="small")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def kept_comparison(path):
    """The comparison section of an existing report, or nothing."""
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return ""
    at = text.find(COMPARISON_MARK)
    return text[at:] if at >= 0 else ""


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    context, runs, spread = load(sys.argv[1])
    out_dir = sys.argv[2]
    ir = {}
    if len(sys.argv) == 4:
        with open(sys.argv[3]) as f:
            ir = json.load(f)
    md = os.path.join(out_dir, "benchmarks.md")
    comparison = kept_comparison(md)
    with open(md, "w") as f:
        f.write(table(context, runs, spread, ir))
        if comparison:
            f.write("\n" + comparison)
    plot(runs, os.path.join(out_dir, "benchmarks.png"))


if __name__ == "__main__":
    main()
