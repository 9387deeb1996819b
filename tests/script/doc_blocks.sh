#!/usr/bin/env bash
# Runs the shell blocks of the users' pages that are marked runnable: a line
# "<!-- runnable -->" (invisible on the web) just before a ```sh fence. Each
# page's blocks run in order in one shell, in a scratch folder of their own,
# with the built programs first on PATH and a register of their own; any
# command that fails fails the test, naming the page, the block and its line.
# Simulators a page starts in the background are stopped when it ends.
#
#   doc_blocks.sh SOURCE_DIR BIN_DIR... -- PAGE...
set -uo pipefail
source_dir=$1
shift
bin_path=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  bin_path=$(cd "$1" && pwd)${bin_path:+:$bin_path}
  shift
done
shift
[ $# -gt 0 ] || { echo "usage: doc_blocks.sh SOURCE_DIR BIN_DIR... -- PAGE..." >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
passed=0
for page in "$@"; do
  dir=$scratch/$(basename "$page" .md)
  mkdir -p "$dir/home"
  script=$dir/blocks.sh
  # The blocks, each opened by a call that says where it stands.
  awk '
    inblock && /^```$/ { inblock = 0; next }
    inblock { print; next }
    marked && /^```(sh|bash)$/ { inblock = 1; printf "block %d\n", NR; marked = 0; next }
    { marked = ($0 ~ /^<!-- runnable -->$/) }
  ' "$source_dir/$page" >"$dir/body.sh"
  blocks=$(grep -c '^block [0-9]*$' "$dir/body.sh")
  if [ "$blocks" -eq 0 ]; then
    echo "FAIL: $page has no runnable block"
    failed=$((failed + 1))
    continue
  fi
  {
    echo 'set -e'
    echo 'trap '\''kill $(jobs -p) 2>/dev/null; wait'\'' EXIT'
    echo 'trap '\''echo "FAIL: '"$page"' (the block at line $at): $BASH_COMMAND"'\'' ERR'
    echo 'block() { at=$1; }'
    cat "$dir/body.sh"
  } >"$script"
  # No register, terminal or settings of the user running the tests is touched.
  if (cd "$dir" && env -u TUNEWELL_REGISTER HOME="$dir/home" XDG_DATA_HOME="$dir/home/.local/share" \
    PATH="$bin_path:$PATH" timeout 240 bash "$script" </dev/null >"$dir/out" 2>&1); then
    echo "ok: $page, $blocks runnable blocks"
    passed=$((passed + 1))
  else
    sed "s|^|$page: |" "$dir/out"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
