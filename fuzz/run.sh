#!/bin/bash
# Builds the reader fuzzers with clang and runs each for SECONDS, side by side:
#   fuzz/run.sh 60
# Logs, the corpus and any crashing input go to build/fuzz/. Exits non-zero
# when any fuzzer reports a crash, a hang (an input over 10 s) or a sanitizer finding.
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKIVO_FUZZ=ON -DKIVO_TESTS=OFF > /dev/null
ninja -C "$build" zip_reader_fuzz arc_reader_fuzz libarchive_reader_fuzz
rm -rf "$build/seeds"
"$root/fuzz/make_seeds.sh" "$build/seeds"

kinds=(zip arc libarchive)
pids=()
for kind in "${kinds[@]}"; do
  mkdir -p "$build/corpus/$kind" "$build/artifacts/$kind"
  max_len=8192
  [[ $kind == zip ]] && max_len=70000  # room for the largest archive comment
  [[ $kind == libarchive ]] && max_len=131072  # room for an ISO 9660 image
  "$build/fuzz/${kind}_reader_fuzz" "$build/corpus/$kind" "$build/seeds/$kind" \
    -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$kind/" > "$build/${kind}_fuzz.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!kinds[@]}"; do
  kind=${kinds[$i]}
  if wait "${pids[$i]}"; then
    echo "$kind: no findings in ${seconds}s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/${kind}_fuzz.log" | grep -o '[0-9]*$') runs)"
  else
    echo "$kind: FINDING, see $build/${kind}_fuzz.log and $build/artifacts/$kind/"
    status=1
  fi
done
exit $status
