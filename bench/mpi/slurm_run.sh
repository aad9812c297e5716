#!/usr/bin/env bash
# Runs aligncluster-mpi under Slurm on this machine and checks every result byte for
# byte against the single-process tool's.
#
#   bench/mpi/slurm_run.sh BUILD_DIR [N:LENGTH ...]
#
# Starts a one-node Slurm cluster from Debian's packages (munge, slurmctld, slurmd;
# installed with apt-get when missing), its configuration, state and logs in a
# temporary folder and its ports chosen free, then runs on each generated document:
#   srun --mpi=pmix -n 2 --input=0          (a job step of its own)
#   sbatch --wait, 4 tasks, srun --input=0  (a batch job, the result written by srun)
#   salloc -n 4 mpirun                      (Open MPI's launcher inside an allocation)
# and stops everything at the end. Needs root (the daemons run as root here). Not a
# test of the suite: it needs the daemons, and takes a minute.
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 BUILD_DIR [N:LENGTH ...]" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
shift
SIZES=("$@")
((${#SIZES[@]})) || SIZES=(300:64 500:200)
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
for binary in aligncluster aligncluster-mpi; do
  [[ -x $BUILD/$binary ]] || { echo "missing $BUILD/$binary" >&2; exit 2; }
done
[[ $(id -u) -eq 0 ]] || { echo "$0: run as root (it starts the Slurm daemons)" >&2; exit 2; }

packages=(munge slurmctld slurmd slurm-client slurm-wlm-basic-plugins)
missing=()
for package in "${packages[@]}"; do dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package"); done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  # Installing must not start the packages' own daemons on the default ports.
  printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
  chmod +x /usr/sbin/policy-rc.d
  trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  rm -f /usr/sbin/policy-rc.d
  trap - EXIT
fi

WORK=$(mktemp -d /tmp/aligncluster-slurm-XXXXXX)
chmod 700 "$WORK"
export SLURM_CONF=$WORK/slurm.conf

stop_cluster() {
  local status=$?
  set +e
  scancel --quiet --user=root >/dev/null 2>&1
  for daemon in slurmd slurmctld munged; do
    if [[ -s $WORK/$daemon.pid ]]; then
      local pid
      pid=$(cat "$WORK/$daemon.pid")
      kill "$pid" 2>/dev/null
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null
    fi
  done
  if ((status != 0)); then
    echo "--- logs of the failed run ---" >&2
    tail -n 20 "$WORK"/*.log >&2 2>/dev/null
  fi
  rm -rf "$WORK"
  exit "$status"
}
trap stop_cluster EXIT

# Two free ports next to each other, for slurmctld and slurmd.
free_port_pair() {
  python3 - <<'EOF'
import socket
for base in range(20000, 60000, 2):
    sockets = []
    try:
        for port in (base, base + 1):
            s = socket.socket()
            s.bind(("", port))
            sockets.append(s)
        print(base)
        break
    except OSError:
        pass
    finally:
        for s in sockets:
            s.close()
EOF
}

host=$(hostname -s)
cpus=$(nproc)
port=$(free_port_pair)
mkdir -p "$WORK/state" "$WORK/spool"
dd if=/dev/urandom of="$WORK/munge.key" bs=1024 count=1 status=none
chmod 400 "$WORK/munge.key"
munged --force --key-file="$WORK/munge.key" --socket="$WORK/munge.socket" --pid-file="$WORK/munged.pid" \
  --log-file="$WORK/munged.log" --seed-file="$WORK/munged.seed"

cat >"$SLURM_CONF" <<EOF
ClusterName=aligncluster-bench
SlurmctldHost=$host
SlurmUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$WORK/munge.socket
StateSaveLocation=$WORK/state
SlurmdSpoolDir=$WORK/spool
SlurmctldPidFile=$WORK/slurmctld.pid
SlurmdPidFile=$WORK/slurmd.pid
SlurmctldLogFile=$WORK/slurmctld.log
SlurmdLogFile=$WORK/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
NodeName=$host CPUs=$cpus State=UNKNOWN
PartitionName=bench Nodes=$host Default=YES MaxTime=INFINITE State=UP OverSubscribe=YES
EOF

slurmctld -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF"
for _ in $(seq 100); do
  state=$(sinfo --noheader --format=%t 2>/dev/null || true)
  [[ $state == idle* ]] && break
  sleep 0.2
done
[[ $state == idle* ]] || { echo "the Slurm node did not come up (state: ${state:-none})" >&2; exit 1; }
echo "Slurm $(sinfo --version | cut -d' ' -f2) on $host, $cpus processors; load average $(cut -d' ' -f1 /proc/loadavg)"

export OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive
failures=0
# check NAME RESULT: compares a run's result with the tool's.
check() {
  if cmp -s "$WORK/expected.json" "$2"; then
    echo "  $1: same bytes"
  else
    echo "  $1: DIFFERENT ($(wc -c <"$2") bytes against $(wc -c <"$WORK/expected.json"))"
    failures=$((failures + 1))
  fi
}

for size in "${SIZES[@]}"; do
  n=${size%%:*}
  length=${size##*:}
  document=$WORK/document.json
  python3 "$ROOT/bench/endtoend/make_document.py" "$n" --length "$length" "$length" --mirroring >"$document"
  "$BUILD/aligncluster" <"$document" >"$WORK/expected.json" 2>/dev/null
  echo "$n x $length, with mirroring:"

  srun --mpi=pmix -n 2 --input=0 "$BUILD/aligncluster-mpi" <"$document" >"$WORK/srun.json" 2>"$WORK/srun.err"
  check "srun --mpi=pmix -n 2 --input=0" "$WORK/srun.json"

  cat >"$WORK/job.sh" <<EOF
#!/bin/sh
srun --mpi=pmix --input=0 "$BUILD/aligncluster-mpi" < "$document" > "$WORK/sbatch.json"
EOF
  sbatch --wait --quiet -n 4 --output="$WORK/sbatch.log" "$WORK/job.sh"
  check "sbatch -n 4, srun --mpi=pmix --input=0" "$WORK/sbatch.json"

  salloc --quiet -n 4 mpirun -q --allow-run-as-root --bind-to none "$BUILD/aligncluster-mpi" \
    <"$document" >"$WORK/salloc.json" 2>"$WORK/salloc.err"
  check "salloc -n 4 mpirun" "$WORK/salloc.json"
done

if ((failures)); then
  echo "$failures runs differ from the tool" >&2
  exit 1
fi
echo "every run gave the tool's bytes"
