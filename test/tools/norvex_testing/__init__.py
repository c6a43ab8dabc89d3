# ===- __init__.py - The test suite's checkers and model writers ----------===#
#
# The code behind the command-line tools of test/tools, each a thin script
# of the same name that runs the main function of its module here. None of
# it shares code with btor2-bmc: they are the suite's independent judges.
#
#   model.py            the BTOR2 reader, over the operators of Ops.def
#   semantics.py        the concrete value of every operator and node
#   witness.py          check-witness.py: a witness replayed on its model
#   explicit_states.py  explicit-states.py: every reachable state
#   certificate.py      check-certificate.py: an invariant checked with Z3
#   random_models.py    random-models.py: random models, known to fail
#   random_proofs.py    random-proofs.py: random tiny models, decided
#   vcd_trace.py        vcd-trace.py: a waveform against its text trace
#   results.py          check-results.py: the JSON and JUnit results
#   image.py            check-image.py: a plot read back as an image
#   exit_statuses.py    exit-statuses.py: the three lists of exit statuses
#   expect_exit.py      expect-exit.py: a command's exact exit status
#   run_with.py         run-with.py: a command in a hostile environment
#   trap_model.py       trap-model.py: a counter that fails late
#
# ===----------------------------------------------------------------------===#
