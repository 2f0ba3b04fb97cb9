# Shared by the benchmark scripts (sourced): the Release build outside the source tree, tool
# checks, module-like data and paired timing.

# The Release build the benchmarks run: outside the source tree, reused between runs.
bench_build_dir() {
  echo "${QUILL_BENCH_BUILD:-${TMPDIR:-/tmp}/quill-bench-build}"
}

# Configures (once) and builds the named targets in the benchmark build.
bench_build() {
  local build
  build="$(bench_build_dir)"
  mkdir -p "$build"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=OFF -DQUILL_BENCH=ON \
      >"$build/bench-build.log" 2>&1 || { cat "$build/bench-build.log" >&2; exit 1; }
  fi
  cmake --build "$build" -j "${QUILL_BENCH_JOBS:-6}" --target "$@" >"$build/bench-build.log" 2>&1 ||
    { tail -n 40 "$build/bench-build.log" >&2; exit 1; }
}

# The command line, checked before anything is built. Each script sets `usage` first.
#   bench_usage_error REASON             names the fault and the usage, exit 64
#   bench_args MAX "$@"                  --help prints the usage (exit 0); no options, MAX arguments
#   bench_number NAME VALUE MIN [MAX]    a whole number from MIN (to MAX), or a usage error
bench_usage_error() {
  printf '%s: %s\n%s\n' "${0##*/}" "$1" "$usage" >&2
  exit 64
}
bench_args() {
  local max="$1"
  shift
  for arg in "$@"; do
    case "$arg" in
      --help | -h) echo "$usage"; exit 0 ;;
      -*) bench_usage_error "unknown option $arg" ;;
    esac
  done
  [ $# -le "$max" ] || bench_usage_error "$max arguments at most, got $#"
}
bench_number() {
  local name="$1" value="$2" min="$3" max="${4:-}"
  if ! [[ "$value" =~ ^[1-9][0-9]{0,8}$ ]] || [ "$value" -lt "$min" ] ||
    { [ -n "$max" ] && [ "$value" -gt "$max" ]; }; then
    bench_usage_error "$name: \"$value\" is not a whole number from $min${max:+ to $max}"
  fi
}

# Fails naming any tool the benchmark runs or compares with that is missing; installs nothing.
require_tools() {
  "$root/scripts/require" "$@"
}

# Writes <bytes> of data that compresses like a code module: the machine code and data of the
# shared objects installed on this machine, read from <offset> on (wrapping around), so that
# modules cut at different offsets differ.
#   module_like_data <file> <bytes> [offset]
module_like_data() {
  local out="$1" want="$2" offset="${3:-0}"
  local corpus="${TMPDIR:-/tmp}/quill-bench-corpus.bin"
  if [ ! -s "$corpus" ]; then
    (
      set +o pipefail  # head ends the pipe early on purpose
      find /usr/lib -type f -name '*.so*' -size +2M 2>/dev/null | LC_ALL=C sort | head -n 40 |
        xargs cat 2>/dev/null | head -c $((512 << 20)) >"$corpus.part"
    )
    mv "$corpus.part" "$corpus"
  fi
  local size
  size=$(stat -c %s "$corpus")
  offset=$((offset % size))
  : >"$out"
  while [ "$want" -gt 0 ]; do
    local take=$((size - offset))
    [ "$take" -gt "$want" ] && take=$want
    dd if="$corpus" bs=1M iflag=skip_bytes,count_bytes skip="$offset" count="$take" status=none \
      >>"$out"
    want=$((want - take))
    offset=0
  done
}

now_ns() { date +%s%N; }

# Wall time of one run of a command, in nanoseconds; its output is dropped.
time_ns() {
  local t0 t1
  t0=$(now_ns)
  "$@" >/dev/null 2>&1
  t1=$(now_ns)
  echo $((t1 - t0))
}

# paired <runs> <ours> <theirs> [setup]: runs both commands in turn <runs> times, each after an
# untimed run of <setup>, and prints "median-ours-s median-theirs-s median-ratio", the ratio
# taken per pair.
paired() {
  local runs="$1" ours="$2" theirs="$3" setup="${4:-true}"
  local os=() ts=() rs=()
  for ((i = 0; i < runs; i++)); do
    local o t
    "$setup"
    o=$(time_ns "$ours")
    "$setup"
    t=$(time_ns "$theirs")
    os+=("$o")
    ts+=("$t")
    rs+=("$(awk -v o="$o" -v t="$t" 'BEGIN { printf "%.6f", o / t }')")
  done
  echo "$(median_of "${os[@]}") $(median_of "${ts[@]}") $(median_of "${rs[@]}")" |
    awk '{ printf "%.3f %.3f %.3f\n", $1 / 1e9, $2 / 1e9, $3 }'
}

median_of() {
  printf "%s\n" "$@" | LC_ALL=C sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Peak resident set of a command, in KiB.
peak_rss_kib() {
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1
  tail -n 1 "$work/rss"
}

# ratio_line <label> <ours> <theirs> <ratio> <goal>
ratio_line() {
  printf "%-58s %9s s %9s s  ratio %5s  (goal %s)\n" "$1" "$2" "$3" "$4" "$5"
}
