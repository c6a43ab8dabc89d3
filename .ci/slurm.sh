#!/usr/bin/env bash
# Starts or stops a Slurm cluster of one node, this machine, for the tests
# of btor2-bmc-suite: munged, slurmctld and slurmd (Debian's munge and
# slurm-wlm), with every file of theirs in DIR (configuration, key, sockets,
# state, spool, logs, pid files) and the daemons on free ports of localhost.
# Nothing under /etc is read or changed: the clients (sbatch, squeue) find
# the cluster through SLURM_CONF, which `start` prints as a line to eval.
# The daemons run as the user who starts them.
#
#   eval "$(.ci/slurm.sh start DIR)"   # waits until the node takes jobs
#   .ci/slurm.sh stop DIR              # ends the daemons that start started
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)

# A port of localhost that nothing listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Fails after a message with the end of LOG.
fail() { # <message> <log>
  echo "slurm.sh: $1; the end of $2:" >&2
  tail -n 20 "$2" >&2 || true
  exit 1
}

start() {
  local user cpus memory
  user=$(id -un)
  # The node as slurmd sees this machine, less a little memory for the rest.
  cpus=$(nproc)
  memory=$(slurmd -C | sed -n 's/.*RealMemory=\([0-9]*\).*/\1/p')
  memory=$((memory > 1024 ? memory - 512 : memory))
  mkdir -p "$dir/state" "$dir/spool" "$dir/log"
  chmod 700 "$dir"

  mungekey --create --keyfile="$dir/munge.key" --force
  chmod 600 "$dir/munge.key"
  munged --key-file="$dir/munge.key" --socket="$dir/munge.socket" \
    --pid-file="$dir/munged.pid" --log-file="$dir/log/munged.log" \
    --seed-file="$dir/munge.seed" --force ||
    fail "munged did not start" "$dir/log/munged.log"

  cat > "$dir/slurm.conf" <<EOF
# A cluster of one node, localhost, written by .ci/slurm.sh.
ClusterName=norvex-test
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
AuthInfo=socket=$dir/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
ReturnToService=2
SlurmdTimeout=60
InactiveLimit=0
KillWait=5
MinJobAge=60
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=main Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$dir/slurm.conf
  slurmctld -f "$SLURM_CONF" -i ||
    fail "slurmctld did not start" "$dir/log/slurmctld.log"
  slurmd -f "$SLURM_CONF" -N localhost ||
    fail "slurmd did not start" "$dir/log/slurmd.log"

  # The node takes jobs once slurmctld has heard from slurmd.
  local tries
  for tries in $(seq 60); do
    if sinfo --noheader --nodes=localhost --format=%T 2>/dev/null |
      grep -qE '^(idle|mixed|allocated)'; then
      echo "export SLURM_CONF='$SLURM_CONF'"
      return 0
    fi
    sleep 1
  done
  fail "the node did not come up in 60 s" "$dir/log/slurmd.log"
}

# Ends the daemon whose pid file is FILE, if it still runs.
end_daemon() { # <pid file>
  local pid
  [ -f "$1" ] || return 0
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.5
  done
  kill -KILL "$pid" 2>/dev/null || true
}

stop() {
  end_daemon "$dir/slurmd.pid"
  end_daemon "$dir/slurmctld.pid"
  end_daemon "$dir/munged.pid"
}

case $action in
start) start ;;
stop) stop ;;
*) usage ;;
esac
