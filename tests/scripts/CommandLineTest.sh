#!/usr/bin/env bash
# The scripts' command lines: a command missing from PATH is named before any step runs, --help
# prints the usage (status 0), a bad argument or build folder is a usage error (64), and nothing is
# built, installed or fuzzed on the way.
#   CommandLineTest.sh SOURCE_DIR BUILD_DIR   (BUILD_DIR: a configured build, for scripts/lint)
set -uo pipefail -C  # -C: no stub is ever written through a link to a real command
src="$1"
build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
timeout="$(command -v timeout)"
failures=0

# Every command of today's PATH, earlier folders first, as links in one folder.
all="$tmp/all"
mkdir "$all"
IFS=: read -ra dirs <<<"$PATH"
for ((i = ${#dirs[@]} - 1; i >= 0; i--)); do
  [[ "${dirs[i]}" == /* && -d "${dirs[i]}" ]] || continue
  find -L "${dirs[i]}" -maxdepth 1 -type f -perm -u+x -exec ln -sfn -t "$all" {} + 2>/dev/null
done

# path_without [COMMAND...]: a PATH folder without the named commands, where cmake, ctest, apt-get
# and sudo fail loudly, so that a script the check lets through cannot start a build or an install.
path_without() {
  local dir="$tmp/path-without-${*:-nothing}"
  dir="${dir// /-}"
  cp -a "$all" "$dir"
  # The links go first: a stub written over one would be written into the command it points to.
  for name in "$@" cmake ctest apt-get sudo; do rm -f "$dir/$name"; done
  for name in cmake ctest apt-get sudo; do
    printf '#!/bin/sh\necho "%s ran before the command check" >&2\nexit 99\n' "$name" >"$dir/$name"
    chmod +x "$dir/$name"
  done
  echo "$dir"
}

# expect STATUS TEXT PATH_FOLDER COMMAND...: the command, with stdin closed, ends with STATUS and
# its output holds TEXT.
expect() {
  local want="$1" text="$2" path="$3"
  shift 3
  local out status=0
  out="$(PATH="$path" "$timeout" -k 5 60 "$@" </dev/null 2>&1)" || status=$?
  if [ "$status" -ne "$want" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAILED: ${*#"$src/"} (PATH without ${path##*/path-without-})"
    echo "  wanted status $want and \"$text\"; got status $status and:"
    printf '%s\n' "$out" | sed -n '1,12s/^/    /p'
    failures=$((failures + 1))
  fi
}

none="$(path_without)"

# A missing command is named before the first step.
expect 1 "missing commands: clang-format" "$(path_without clang-format)" "$src/scripts/test"
expect 1 "missing commands: clang-tidy" "$(path_without clang-tidy)" "$src/scripts/lint" "$build"
expect 1 "missing commands: nginx" "$(path_without nginx)" "$src/scripts/demo"
expect 1 "missing commands: clang++" "$(path_without clang++)" "$src/scripts/fuzz-smoke" 1

# scripts/lint's build folder: missing, empty, or taken from outside a git checkout.
mkdir "$tmp/empty"
mkdir -p "$tmp/copy/scripts"
cp "$src/scripts/lint" "$src/scripts/require" "$tmp/copy/scripts/"
expect 64 "usage: scripts/lint" "$none" "$src/scripts/lint"
expect 64 "no build folder $tmp/none" "$none" "$src/scripts/lint" "$tmp/none"
expect 64 "$tmp/empty holds no compile_commands.json" "$none" "$src/scripts/lint" "$tmp/empty"
expect 64 "$tmp/copy is not a git checkout" "$none" "$tmp/copy/scripts/lint" "$build"
expect 64 "-j takes a number of jobs" "$none" "$src/scripts/lint" -j x "$build"
expect 64 "-j takes a number of jobs" "$none" "$src/scripts/lint" "$build" -j x
expect 64 "expected one build folder, got 2" "$none" "$src/scripts/lint" "$build" "$build"

# --help prints the usage; a bad argument is a usage error naming it.
for script in scripts/test scripts/lint scripts/fuzz-smoke scripts/install-deps scripts/require \
  bench/utility-bench bench/startup-bench bench/download-bench bench/tables-bench; do
  expect 0 "usage: $script" "$none" "$src/$script" --help
done
expect 64 'not a number of seconds: "abc"' "$none" "$src/scripts/fuzz-smoke" abc
expect 64 'not a number of seconds: "0"' "$none" "$src/scripts/fuzz-smoke" 0
expect 64 "usage: scripts/install-deps" "$none" "$src/scripts/install-deps" --all
expect 64 'MiB: "12" is not a whole number from 100' "$none" "$src/bench/tables-bench" 12
expect 64 'MiB: "abc" is not a whole number from 100' "$none" "$src/bench/tables-bench" abc
expect 64 'runs: "4" is not a whole number from 5' "$none" "$src/bench/utility-bench" 256 4
expect 64 'modules: "65" is not a whole number from 1 to 64' "$none" "$src/bench/startup-bench" 65
expect 64 "unknown option --size" "$none" "$src/bench/download-bench" --size 64
expect 64 "2 arguments at most, got 3" "$none" "$src/bench/download-bench" 64 5 1
# The ZIP fixtures' script, which the build runs.
fixtures="$src/tests/net/utility/zip_fixtures.py"
expect 0 "usage: zip_fixtures.py OUT" "$none" python3 "$fixtures" --help
expect 64 "one folder, got 0 arguments" "$none" python3 "$fixtures"
expect 64 "unknown option --out" "$none" python3 "$fixtures" --out x

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "every case passed"
