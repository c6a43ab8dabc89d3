# ===- lit.cfg.py - lit configuration of the btor2-bmc tests -*- Python -*-===#
#
# Every .btor2 file under test/btor2-bmc and every .test file under
# test/check-witness is a test: its "; RUN:" or "# RUN:" lines run with the
# substitutions below. The site configuration written by CMake names the tool
# and the LLVM tool directory (FileCheck, not); `lit --param btor2_bmc=PATH`
# tests another build of the tool. `--param btorsim=PATH` names btorsim, the
# witness simulator of btor2tools: it enables the feature `btorsim`, and every
# witness a test writes is checked with it as well (%btorsim-check MODEL WIT;
# without it the command does nothing). `--param shared_arrays=DIR` names the
# folder of shared array models and enables the tests that run them.
# A sanitizer build has the feature "asan": tests that limit the address
# space are UNSUPPORTED there.
#
# ===----------------------------------------------------------------------===#

import os

import lit.formats

config.name = "btor2-bmc"
config.test_format = lit.formats.ShTest(execute_external=False)
config.suffixes = [".btor2", ".test"]
config.excludes = ["Inputs", "tools"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = config.norvex_test_exec_root

tools = os.path.join(config.test_source_root, "tools")
python = f'"{config.python_executable}"'
tool = lit_config.params.get("btor2_bmc", config.btor2_bmc)
# Every test has Z3 check each counterexample on the unfolded model too;
# %bare-btor2-bmc is the tool as a user runs it, and %tool-libs the folder of
# the libraries it runs with.
config.substitutions.append(("%bare-btor2-bmc", f'"{tool}"'))
config.substitutions.append(("%btor2-bmc", f'"{tool}" --check'))
config.substitutions.append(
    ("%tool-libs", os.path.join(os.path.dirname(os.path.dirname(tool)), "lib")))
config.substitutions.append(
    ("%check-witness", f'{python} "{os.path.join(tools, "check-witness.py")}"'))
config.substitutions.append(
    ("%expect-exit", f'{python} "{os.path.join(tools, "expect-exit.py")}"'))
config.substitutions.append(
    ("%random-models",
     f'{python} "{os.path.join(tools, "random-models.py")}"'))
config.substitutions.append(
    ("%run-with", f'{python} "{os.path.join(tools, "run-with.py")}"'))
config.substitutions.append(
    ("%random-proofs",
     f'{python} "{os.path.join(tools, "random-proofs.py")}"'))
config.substitutions.append(
    ("%explicit-states",
     f'{python} "{os.path.join(tools, "explicit-states.py")}"'))
config.substitutions.append(
    ("%inputs", os.path.join(config.test_source_root, "Inputs")))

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
