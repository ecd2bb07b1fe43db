#!/usr/bin/env bash
# Proves that the two front-door commands work on a fresh Debian 12 machine:
#   make test   (through .ci/run, as CI runs it)
#   make play   (after make build, with a short headless run)
#
# It keeps a minimal bookworm chroot (debootstrap minbase plus only git, make
# and ca-certificates) and never changes it after that: every check runs on a
# throwaway overlay on top of it, so the project's own install step
# (scripts/install-deps.sh) has to bring in every other package each time.
# The test run and the play run each get their own fresh overlay, so each
# command is proven to stand on its own.
#
# Only the committed HEAD of this repository is checked: it is cloned inside
# the chroot from a read-only view of the repository, so uncommitted changes
# are left out.
#
# Usage (as root):  scripts/check-fresh-debian.sh [options]
#   --chroot DIR     base chroot (default /work/chroot, or $SORTIE_CHROOT)
#   --work DIR       overlays, logs and the package cache
#                    (default DIR.work next to the chroot)
#   --cpus N         run the builds on N cpus only, to act like a small CI
#                    machine (nproc then reports N)
#   --frames N       frames for the headless play run (default 60)
#   --only WHAT      run just "test" or just "play"
#   --timeout S      give up on a stage after S seconds (default 5400, CI's
#                    limit for a whole run)
#   --keep           keep the overlays afterwards for a look inside
#   --rebuild        throw the base chroot away and make it again
# The mirror is the Debian one configured in this machine's apt sources.
set -uo pipefail

CHROOT="${SORTIE_CHROOT:-/work/chroot}"
WORK=""
CPUS=""
FRAMES=60
LIMIT=5400
ONLY=""
KEEP=0
REBUILD=0
SUITE=bookworm

while [ $# -gt 0 ]; do
  case "$1" in
    --chroot) CHROOT="$2"; shift 2 ;;
    --work) WORK="$2"; shift 2 ;;
    --cpus) CPUS="$2"; shift 2 ;;
    --frames) FRAMES="$2"; shift 2 ;;
    --timeout) LIMIT="$2"; shift 2 ;;
    --only) ONLY="$2"; shift 2 ;;
    --keep) KEEP=1; shift ;;
    --rebuild) REBUILD=1; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

CHROOT="${CHROOT%/}"
WORK="${WORK:-$CHROOT.work}"
REPO="$(cd "$(dirname "$0")/.." && pwd)"
LOGS="$WORK/logs"
CACHE="$WORK/apt-archives"
READY="$CHROOT/.sortie-base-ready"

if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh-debian: must run as root (debootstrap, mount, chroot)" >&2
  exit 2
fi
case "$ONLY" in ""|test|play) ;; *) echo "--only takes test or play" >&2; exit 2 ;; esac

# ---------------------------------------------------------------- reporting
declare -a STAGE_NAMES=() STAGE_RESULTS=() STAGE_SECONDS=() STAGE_LOGS=()
FAILED=0

say() { printf '\n==> %s\n' "$*"; }

# Prefixes each line with the seconds since the stage began, so the logs
# show where the time goes.
stamp() {
  local start=$SECONDS line
  while IFS= read -r line || [ -n "$line" ]; do
    printf '[%4ds] %s\n' $((SECONDS - start)) "$line"
  done
}

# run_stage NAME LOGFILE COMMAND... : runs a command, logs it, times it.
run_stage() {
  local name="$1" log="$2"; shift 2
  say "$name"
  local start end rc
  start=$(date +%s)
  "$@" 2>&1 | stamp | tee "$log"
  rc=${PIPESTATUS[0]}
  end=$(date +%s)
  STAGE_NAMES+=("$name"); STAGE_SECONDS+=($((end - start))); STAGE_LOGS+=("$log")
  if [ $rc -eq 0 ]; then
    STAGE_RESULTS+=("ok")
  else
    if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
      STAGE_RESULTS+=("TIMED OUT (${LIMIT}s)")
    else
      STAGE_RESULTS+=("FAILED (exit $rc)")
    fi
    FAILED=1
    echo "--- $name failed with exit $rc; last lines of $log:"
    tail -n 30 "$log" | sed 's/^/    /'
  fi
  return $rc
}

summary() {
  echo
  echo "================ fresh Debian 12 check: summary ================"
  echo "commit:  ${HEAD_SHA:-?} ${HEAD_SUBJECT:-}"
  echo "chroot:  $CHROOT   cpus seen by the build: ${CPUS:-all ($(nproc))}"
  local i
  for i in "${!STAGE_NAMES[@]}"; do
    printf '  %-52s %-16s %6ss  %s\n' "${STAGE_NAMES[$i]}" "${STAGE_RESULTS[$i]}" \
      "${STAGE_SECONDS[$i]}" "${STAGE_LOGS[$i]}"
  done
  for i in "${!STAGE_NAMES[@]}"; do
    if [ "${STAGE_RESULTS[$i]}" != ok ]; then
      echo
      echo "-- error lines from: ${STAGE_NAMES[$i]}"
      grep -n -E -i '(^|[^a-z_])(error|fatal|failed|not found|no such|cannot|undefined reference|sanitizer)' \
        "${STAGE_LOGS[$i]}" \
        | grep -v -E '^[0-9]+:(\[ *[0-9]+s\] )?(-- |.*Passed +[0-9.]+ sec|.*[0-9]+ tests failed out of|.*Start +[0-9]+: |Get:|Selecting |Preparing |Unpacking |Setting up )' \
        | head -n 25 | sed 's/^/    /'
    fi
  done
  echo
  if [ $FAILED -eq 0 ]; then echo "RESULT: all stages passed"; else echo "RESULT: some stage failed"; fi
}

# ---------------------------------------------------------------- mounts
declare -a LAYERS=()   # merged roots that are mounted

mounted() { mountpoint -q "$1" 2>/dev/null; }

# Ends any process still running inside a root we made (by its id only).
end_processes_in() {
  local root="$1" p link pids=()
  for p in /proc/[0-9]*; do
    link=$(readlink "$p/root" 2>/dev/null) || continue
    if [ "$link" = "$root" ]; then pids+=("${p#/proc/}"); fi
  done
  if [ ${#pids[@]} -gt 0 ]; then
    echo "ending processes left inside $root: ${pids[*]}"
    kill "${pids[@]}" 2>/dev/null; sleep 1; kill -9 "${pids[@]}" 2>/dev/null
  fi
}

mount_system() {
  local root="$1"
  mkdir -p "$root/proc" "$root/sys" "$root/dev"
  mounted "$root/proc" || mount -t proc proc "$root/proc"
  mounted "$root/sys" || mount -t sysfs sysfs "$root/sys"
  if ! mounted "$root/dev"; then
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
  fi
  cp -L /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

unmount_under() {
  local root="$1" m
  end_processes_in "$root"
  # Deepest first, only mounts at or below this root.
  while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || echo "could not unmount $m" >&2
  done < <(awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r)
}

cleanup() {
  local l
  for l in "${LAYERS[@]}"; do
    unmount_under "$l"
    # Removed only once nothing is mounted below it any more.
    if [ $KEEP -eq 0 ] && ! awk -v r="$l" 'index($5, r) == 1 { f = 1 } END { exit !f }' /proc/self/mountinfo; then
      rm -rf --one-file-system "${l%/root}"
    fi
  done
  unmount_under "$CHROOT"
  LAYERS=()
}
trap 'cleanup' EXIT
trap 'exit 130' INT TERM

# ---------------------------------------------------------------- base chroot
find_mirror() {
  # Prefers the Debian archive named in this machine's apt sources, in both
  # the one-line and the deb822 formats.
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local kind="$1" pattern
  if [ "$kind" = security ]; then pattern='/debian-security/?$'; else pattern='/debian/?$'; fi
  local f
  for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    sed -n -E -e 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+).*/\2/p' \
              -e 's/^[[:space:]]*URIs:[[:space:]]*//p' "$f" | tr ' ' '\n'
  done | grep -E "$pattern" | head -n 1
}

make_base() {
  local mirror security
  mirror="$(find_mirror main)"
  security="$(find_mirror security)"
  mirror="${mirror:-http://deb.debian.org/debian}"
  mirror="${mirror%/}"
  echo "mirror: $mirror"
  echo "security mirror: ${security:-none}"
  if ! command -v debootstrap >/dev/null; then
    apt-get update && apt-get install -y debootstrap || return 1
  fi
  if [ -e "$CHROOT" ]; then
    unmount_under "$CHROOT"
    rm -rf --one-file-system "$CHROOT" || return 1
  fi
  debootstrap --variant=minbase "$SUITE" "$CHROOT" "$mirror" || return 1
  {
    echo "deb $mirror $SUITE main"
    echo "deb $mirror $SUITE-updates main"
    [ -n "$security" ] && echo "deb ${security%/} $SUITE-security main"
  } > "$CHROOT/etc/apt/sources.list"
  mount_system "$CHROOT"
  chroot "$CHROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive sh -c \
    'apt-get update && apt-get install -y --no-install-recommends git make ca-certificates && apt-get clean' \
    </dev/null || return 1
  unmount_under "$CHROOT"
  date -u +%FT%TZ > "$READY"
}

# ---------------------------------------------------------------- one fresh layer
# new_layer NAME: prints the root of a fresh overlay on top of the base.
new_layer() {
  local dir="$WORK/$1"
  unmount_under "$dir/root"   # left over from a run that was cut short
  rm -rf --one-file-system "$dir"
  mkdir -p "$dir/upper" "$dir/work" "$dir/root"
  if mount -t overlay overlay -o "lowerdir=$CHROOT,upperdir=$dir/upper,workdir=$dir/work" "$dir/root" 2>/dev/null; then
    :
  else
    echo "overlay mount not available; copying the base chroot instead" >&2
    cp -a "$CHROOT/." "$dir/root/" || return 1
  fi
  LAYERS+=("$dir/root")
  local root="$dir/root"
  mount_system "$root"
  # Downloaded packages are kept between runs to save time; what is
  # installed is not.
  mkdir -p "$CACHE" "$root/var/cache/apt/archives"
  mount --bind "$CACHE" "$root/var/cache/apt/archives"
  # The repository, read-only, to clone from.
  mkdir -p "$root/mnt/sortie-origin"
  mount --bind "$REPO" "$root/mnt/sortie-origin"
  mount -o remount,bind,ro "$root/mnt/sortie-origin"
  LAYER_ROOT="$root"
}

# in_chroot ROOT SCRIPT: runs a shell script inside the chroot as root, with
# a clean environment like a fresh login (no terminal, no standard input).
in_chroot() {
  local root="$1" script="$2"
  local cpuset=()
  if [ -n "$CPUS" ]; then cpuset=(taskset -c "0-$((CPUS - 1))"); fi
  setsid -w "${cpuset[@]}" chroot "$root" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root USER=root LOGNAME=root SHELL=/bin/bash CI=true \
    timeout -k 10 "$LIMIT" bash -c "set -eo pipefail; $script" </dev/null
}

clone_into() {
  local root="$1"
  in_chroot "$root" "
    git config --global --add safe.directory /mnt/sortie-origin
    git config --global --add safe.directory /mnt/sortie-origin/.git
    rm -rf /root/sortie
    git clone --no-hardlinks -q /mnt/sortie-origin /root/sortie
    cd /root/sortie
    # The repository may get new commits while this runs: every layer checks
    # out the commit that was HEAD when the check began.
    git checkout -q --detach '$HEAD_SHA' || { echo 'commit $HEAD_SHA is no longer in the repository'; exit 1; }
    echo \"cloned, at \$(git log -1 --format='%h %s')\"
  "
}

# ---------------------------------------------------------------- main
HEAD_SHA="$(git -C "$REPO" rev-parse HEAD)" || { echo "not a git repository: $REPO" >&2; exit 2; }
HEAD_SUBJECT="$(git -C "$REPO" log -1 --format=%s)"
DIRTY="$(git -C "$REPO" status --porcelain | wc -l)"
mkdir -p "$LOGS"
echo "checking commit $HEAD_SHA ($HEAD_SUBJECT)"
[ "$DIRTY" -gt 0 ] && echo "note: $DIRTY uncommitted change(s) in $REPO are not part of this check"

if [ $REBUILD -eq 1 ] || [ ! -f "$READY" ]; then
  run_stage "base chroot: debootstrap + git make ca-certificates" "$LOGS/00-base.log" make_base || { summary; exit 1; }
else
  say "reusing base chroot $CHROOT (made $(cat "$READY"))"
fi

if [ -z "$ONLY" ] || [ "$ONLY" = test ]; then
  new_layer test-run || { echo "could not set up the test layer" >&2; exit 1; }
  T="$LAYER_ROOT"
  if run_stage "test: clone HEAD" "$LOGS/10-test-clone.log" clone_into "$T"; then
    run_stage "test: bash .ci/run (make test)" "$LOGS/11-test-ci-run.log" \
      in_chroot "$T" "cd /root/sortie && bash .ci/run"
  fi
fi

if [ -z "$ONLY" ] || [ "$ONLY" = play ]; then
  new_layer play-run || { echo "could not set up the play layer" >&2; exit 1; }
  P="$LAYER_ROOT"
  if run_stage "play: clone HEAD" "$LOGS/20-play-clone.log" clone_into "$P"; then
    if run_stage "play: make build" "$LOGS/21-play-build.log" \
         in_chroot "$P" "cd /root/sortie && make build"; then
      run_stage "play: make play PLAY_ARGS=\"--frames $FRAMES\"" "$LOGS/22-play-run.log" \
        in_chroot "$P" "cd /root/sortie && make play PLAY_ARGS='--frames $FRAMES'"
    fi
  fi
fi

cleanup
summary
exit $FAILED
