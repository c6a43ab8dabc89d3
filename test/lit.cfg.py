# ===- lit.cfg.py - lit configuration of the project's tests -*- Python -*-===#
#
# Every .btor2 and .test file below test/ is a test: its "; RUN:" or "# RUN:"
# lines run with the substitutions below. test/btor2-bmc and
# test/check-witness test the model checker, test/runtime the runtime's
# shared object and its worked example. The site configuration written by
# CMake names the programs of the build and the LLVM tool directory
# (FileCheck, not, llvm-readelf); `lit --param btor2_bmc=PATH` tests another
# build of the tool. `--param btorsim=PATH` names btorsim, the witness
# simulator of btor2tools: it enables the feature `btorsim`, and every
# witness a test writes is checked with it as well (%btorsim-check MODEL WIT;
# without it the command does nothing). `--param shared_arrays=DIR` names the
# folder of shared array models and enables the tests that run them
# (feature `shared-arrays`).
#
# Features: btor2-bmc and worked-example when the build made them,
# uninstrumented when it has no sanitizer, coverage in a build for gcov,
# built-llvm-support when it made
# libLLVMSupport.so from LLVM's static archive, vcd2fst when GTKWave's
# converters are installed, gtkwave when GTKWave and xvfb-run are,
# python-z3 and abc (below), matplotlib and slurm (below), yosys and
# yosys-smtbmc (at the end), asan in a build with AddressSanitizer (tests
# that limit the address space are unsupported there).
#
# %checked-btor2-bmc is the tool with --check: Z3 checks each
# counterexample on the unfolded model too and confirms each proof, unless
# `--param z3_check=0` asks for the tool alone (its outputs then go to a
# folder of their own, so that both runs may go on at once);
# %bare-btor2-bmc is the tool as a user runs it, and %tool-libs the folder of
# the libraries it runs with.
#
# ===----------------------------------------------------------------------===#

import os
import shutil
import subprocess

import lit.formats

config.name = "norvex"
config.test_format = lit.formats.ShTest(execute_external=False)
config.suffixes = [".btor2", ".test"]
config.excludes = ["Inputs", "tools"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = config.norvex_test_exec_root
z3_check = lit_config.params.get("z3_check", "1") == "1"
if not z3_check:
    config.test_exec_root = os.path.join(config.test_exec_root, "without-z3")

tools = os.path.join(config.test_source_root, "tools")
python = f'"{config.python_executable}"'


def add_python_tool(name):
    path = os.path.join(tools, name + ".py")
    config.substitutions.append((f"%{name}", f'{python} "{path}"'))


tool = lit_config.params.get("btor2_bmc", config.btor2_bmc)
if tool:
    config.available_features.add("btor2-bmc")
config.substitutions.append(("%bare-btor2-bmc", f'"{tool}"'))
if z3_check:
    config.substitutions.append(("%checked-btor2-bmc", f'"{tool}" --check'))
else:
    config.substitutions.append(("%checked-btor2-bmc", f'"{tool}"'))
config.substitutions.append(
    ("%tool-libs", os.path.join(os.path.dirname(os.path.dirname(tool)), "lib")))
for name in ["check-results", "check-witness",
             "exit-statuses", "expect-exit", "explicit-states",
             "memory-model", "random-models", "random-proofs", "run-with",
             "trap-model",
             "vcd-trace"]:
    add_python_tool(name)

# IC3's certificates are checked with Z3's Python bindings (feature
# python-z3, %check-certificate), by the first Python that has them; its
# AIGER files with ABC (feature abc, %abc).
for candidate in [config.python_executable, "/usr/bin/python3"]:
    if os.path.isfile(candidate) and subprocess.call(
            [candidate, "-c", "import z3"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL) == 0:
        config.available_features.add("python-z3")
        config.substitutions.append(
            ("%check-certificate",
             f'"{candidate}" "{os.path.join(tools, "check-certificate.py")}"'))
        break
# btor2-bmc-suite (%btor2-bmc-suite) and %check-image, which reads its
# plots back, run on the first Python that has matplotlib (feature
# matplotlib), else on lit's, without plots. Feature
# slurm: squeue answers, on the cluster that SLURM_CONF names (.ci/run
# starts one) or the machine's own; the tests get SLURM_CONF too.
suite = os.path.join(config.norvex_source_root, "tools", "btor2-bmc-suite")
suite_python = config.python_executable
for candidate in [config.python_executable, "/usr/bin/python3"]:
    if os.path.isfile(candidate) and subprocess.call(
            [candidate, "-c", "import matplotlib"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL) == 0:
        config.available_features.add("matplotlib")
        suite_python = candidate
        break
# Before %checked-btor2-bmc, which would take its start.
config.substitutions.insert(
    0, ("%btor2-bmc-suite", f'"{suite_python}" "{suite}" --btor2-bmc="{tool}"'))
config.substitutions.append(
    ("%check-image",
     f'"{suite_python}" "{os.path.join(tools, "check-image.py")}"'))
if "SLURM_CONF" in os.environ:
    config.environment["SLURM_CONF"] = os.environ["SLURM_CONF"]
if shutil.which("sbatch") and shutil.which("squeue"):
    try:
        if subprocess.call(["squeue", "--noheader"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60) == 0:
            config.available_features.add("slurm")
    except subprocess.TimeoutExpired:
        pass

abc = shutil.which("berkeley-abc")
if abc:
    config.available_features.add("abc")
    config.substitutions.append(("%abc", f'"{abc}"'))
config.substitutions.append(("%python", python))
config.substitutions.append(
    ("%inputs", os.path.join(config.test_source_root, "Inputs")))
config.substitutions.append(
    ("%models",
     os.path.join(config.norvex_source_root, "tools", "btor2-bmc", "models")))
config.substitutions.append(
    ("%with-model", os.path.join(config.norvex_source_root, "tools",
                                 "btor2-bmc", "with-model.sh")))
config.substitutions.append(("%norvex-source", config.norvex_source_root))
config.substitutions.append(
    ("%examples", os.path.join(config.norvex_source_root, "examples")))

if config.worked_example:
    config.available_features.add("worked-example")
config.substitutions.append(("%worked-example", f'"{config.worked_example}"'))
config.substitutions.append(("%runtime-library", config.runtime_library))
config.substitutions.append(
    ("%llvm-support-library", config.llvm_support_library))
config.substitutions.append(("%dlopen-probe", f'"{config.dlopen_probe}"'))
if not config.instrumented:
    config.available_features.add("uninstrumented")
if config.coverage:
    config.available_features.add("coverage")
if config.built_llvm_support:
    config.available_features.add("built-llvm-support")

if os.path.isfile(config.vcd2fst) and os.path.isfile(config.fst2vcd):
    config.available_features.add("vcd2fst")
    config.substitutions.append(("%vcd2fst", f'"{config.vcd2fst}"'))
    config.substitutions.append(("%fst2vcd", f'"{config.fst2vcd}"'))
if os.path.isfile(config.gtkwave) and os.path.isfile(config.xvfb_run):
    config.available_features.add("gtkwave")
    config.substitutions.append(
        ("%gtkwave", f'"{config.xvfb_run}" -a "{config.gtkwave}"'))

btorsim = lit_config.params.get("btorsim")
if btorsim:
    config.available_features.add("btorsim")
    config.substitutions.append(("%btorsim-check", f'"{btorsim}" -c'))
    config.substitutions.append(("%btorsim-option", f'--btorsim="{btorsim}"'))
else:
    config.substitutions.append(("%btorsim-check", ":"))
    config.substitutions.append(("%btorsim-option", ""))
shared_arrays = lit_config.params.get("shared_arrays")
if shared_arrays:
    config.available_features.add("shared-arrays")
    config.substitutions.append(("%shared-arrays", shared_arrays))

# AddressSanitizer reserves more address space than a memory limit allows.
# Its leak checker leaves thread-local storage out of its roots: GCC 12's
# reads a bogus block of dynamic thread-local storage once libz3 is opened,
# and its tracer crashes at exit (exit status 1) on some models.
if config.norvex_sanitize:
    config.available_features.add("asan")
    config.environment["LSAN_OPTIONS"] = "use_tls=0:print_suppressions=0"

config.environment["PATH"] = os.pathsep.join(
    [config.llvm_tools_dir, config.environment.get("PATH", "")])

# Verilog models go through yosys (feature yosys). %keep-yosys-path is PATH
# with tools/keep-yosys first, whose yosys keeps the BTOR2 model that the
# real one writes in the file KEEP_BTOR2 names, for the oracles. yosys-smtbmc
# on Z3's executable checks the depths of Verilog models (feature
# yosys-smtbmc).
if shutil.which("yosys"):
    config.available_features.add("yosys")
if shutil.which("yosys-smtbmc") and shutil.which("z3"):
    config.available_features.add("yosys-smtbmc")
config.substitutions.append(
    ("%keep-yosys-path", os.pathsep.join(
        [os.path.join(tools, "keep-yosys"), config.environment["PATH"]])))
