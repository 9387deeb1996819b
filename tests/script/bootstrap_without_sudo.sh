#!/usr/bin/env bash
# script/bootstrap run by a user who may not install packages: without sudo,
# and with a sudo that refuses. It must not try anything, must print the exact
# command to run as root, and must exit 1. Started as root (as CI is), the
# script is run as the user nobody.
#
#   bootstrap_without_sudo.sh REPOSITORY
set -uo pipefail
repo=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A copy anyone may read and run, wherever the checkout lies.
cp "$repo/script/bootstrap" "$scratch/bootstrap"
mkdir -p "$scratch/refusing" "$scratch/none"
printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' >"$scratch/refusing/sudo"
# PATH without sudo: the system's tools the script uses, and nothing else.
for tool in bash env dpkg-query grep id cat; do ln -s "$(command -v "$tool")" "$scratch/none/$tool"; done
chmod -R a+rX "$scratch"
chmod a+x "$scratch/refusing/sudo" "$scratch/bootstrap"

run_as_user=()
if [ "$(id -u)" -eq 0 ]; then
  run_as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

passed=0
failed=0
missing=tw-no-such-package
for case in refusing none; do
  if [ "$case" = none ]; then path=$scratch/none; else path=$scratch/refusing:$PATH; fi
  "${run_as_user[@]}" env -i PATH="$path" HOME=/ "$scratch/bootstrap" "$missing" \
    </dev/null >"$scratch/out" 2>&1
  status=$?
  expected="    apt-get update && apt-get install -y -q --no-install-recommends $missing"
  if [ "$status" -eq 1 ] && grep -qxF -- "$expected" "$scratch/out" &&
     grep -q "run as root" "$scratch/out" && ! grep -q "password is required" "$scratch/out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: sudo $case: exit $status, said:"
    sed 's/^/  | /' "$scratch/out"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
