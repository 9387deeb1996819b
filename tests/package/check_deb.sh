#!/usr/bin/env bash
# Checks the Debian package: the files it installs, the Qt runtime among its
# dependencies, a menu entry desktop-file-validate accepts, programs that run
# once unpacked, and lintian's judgement (any error fails; its whole report,
# pedantic tags included, is printed).
#
#   check_deb.sh PACKAGE.deb VERSION
#   check_deb.sh --dist DIR VERSION    # DIR/tunewell_VERSION_*.deb; skipped (77) when absent
set -uo pipefail

if [ "${1:-}" = "--dist" ]; then
  shopt -s nullglob
  found=("$2"/tunewell_"$3"_*.deb)
  if [ ${#found[@]} -eq 0 ]; then
    echo "no $2/tunewell_$3_*.deb: make it with script/package"
    exit 77
  fi
  deb=${found[0]}
  version=$3
else
  deb=$1
  version=$2
fi

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

dpkg-deb -c "$deb" >"$scratch/contents" || { echo "FAIL: dpkg-deb cannot read $deb"; exit 1; }
# "-rwxr-xr-x root/root  12345 2026-01-01 00:00 ./usr/bin/tunewell" -> "-rwxr-xr-x root/root ./usr/bin/tunewell"
awk '{print $1, $2, $6}' "$scratch/contents" >"$scratch/listed"
listed() { grep -qxF -- "$1" "$scratch/listed"; }
for program in tunewell tunewell-cli kxsim; do
  check "$program in /usr/bin, executable, owned by root" listed "-rwxr-xr-x root/root ./usr/bin/$program"
done
for file in usr/share/applications/tunewell.desktop \
  usr/share/applications/tunewell-demo.desktop \
  usr/share/icons/hicolor/scalable/apps/tunewell.svg \
  usr/lib/udev/rules.d/60-tunewell.rules \
  usr/share/doc/tunewell/README \
  usr/share/doc/tunewell/copyright \
  usr/share/doc/tunewell/changelog.gz \
  usr/share/tunewell/guide/index.md \
  usr/share/man/man1/tunewell.1.gz \
  usr/share/man/man1/tunewell-cli.1.gz \
  usr/share/man/man1/kxsim.1.gz; do
  check "/$file" listed "-rw-r--r-- root/root ./$file"
done

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is tunewell" test "$(field Package)" = tunewell
check "Version is $version" test "$(field Version)" = "$version"
depends=$(field Depends)
# The package names in Depends, one a line, without their versions.
sed 's/([^)]*)//g; s/[,|]/\n/g' <<<"$depends" | tr -d ' ' >"$scratch/depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libstdc++6; do
  check "Depends names $dep ($depends)" grep -qxF "$dep" "$scratch/depends"
done

dpkg-deb -x "$deb" "$scratch/root"
root=$scratch/root

# Every rule line gives its ports to dialout, readable and writable by it.
rules=$root/usr/lib/udev/rules.d/60-tunewell.rules
for kernel in ttyACM ttyUSB; do
  check "udev rule for $kernel" grep -qE \
    "^SUBSYSTEM==\"tty\", KERNEL==\"$kernel[^\"]*\", GROUP=\"dialout\", MODE=\"0660\"$" "$rules"
done

desktop=$root/usr/share/applications/tunewell.desktop
for key in Exec=tunewell Icon=tunewell Type=Application; do
  check "desktop entry has $key" grep -qxF "$key" "$desktop"
done
# One main category (Settings), HardwareSettings beside it.
check "desktop entry is under Settings only" grep -qxF 'Categories=Settings;HardwareSettings;' "$desktop"
check "desktop entry has English and Russian names" \
  bash -c 'grep -q "^GenericName=" "$1" && grep -q "^GenericName\[ru\]=.*Настройка" "$1"' _ "$desktop"
# The demonstration's entry starts the window on the simulated KX-81.
demo_desktop=$root/usr/share/applications/tunewell-demo.desktop
for key in "Name=Tunewell (демонстрация)" "Exec=tunewell --demo KX-81" Icon=tunewell; do
  check "demonstration entry has $key" grep -qxF "$key" "$demo_desktop"
done
if command -v desktop-file-validate >/dev/null; then
  for entry in "$desktop" "$demo_desktop"; do
    check "desktop-file-validate accepts $(basename "$entry")" desktop-file-validate "$entry"
  done
else
  echo "desktop-file-validate not installed (desktop-file-utils): entries not validated"
fi
check "the icon is an SVG image" grep -q "<svg" "$root/usr/share/icons/hicolor/scalable/apps/tunewell.svg"

doc=$root/usr/share/doc/tunewell
check "copyright is machine-readable and names our licence" \
  bash -c 'head -1 "$1" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" &&
    grep -q "^License: Expat" "$1"' _ "$doc/copyright"
check "the changelog's newest entry is version $version" \
  bash -c 'zcat "$1" | head -1 | grep -qF "tunewell ($2) "' _ "$doc/changelog.gz" "$version"
# One contact: the control file's maintainer signs the changelog's entries.
maintainer=$(field Maintainer)
check "the maintainer ($maintainer) signs the changelog" \
  bash -c 'zcat "$1" | grep -qF " -- $2  "' _ "$doc/changelog.gz" "$maintainer"
check "the package names its Homepage" bash -c '[[ "$1" == https://* ]]' _ "$(field Homepage)"
# The programs are hardened as dpkg-buildflags asks: full RELRO, immediate
# binding, position independent, stack protector and fortified calls.
for program in tunewell tunewell-cli kxsim; do
  elf=$root/usr/bin/$program
  check "$program: RELRO and BIND_NOW" \
    bash -c 'readelf -lW "$1" | grep -q GNU_RELRO && readelf -dW "$1" | grep -qE "BIND_NOW|FLAGS_1.*NOW"' _ "$elf"
  check "$program: position independent" bash -c 'readelf -hW "$1" | grep -q "DYN "' _ "$elf"
  check "$program: stack protector and fortified calls" \
    bash -c 'readelf --dyn-syms -W "$1" | grep -q __stack_chk_fail && readelf --dyn-syms -W "$1" | grep -q "_chk@"' _ "$elf"
  check "$program: no .comment section" bash -c '! readelf -SW "$1" | grep -qF " .comment "' _ "$elf"
done

# The unpacked programs run: the command line one fully, the window program
# as far as the dynamic linker (starting it needs a display).
help=$("$root/usr/bin/tunewell-cli" --help)
status=$?
check "tunewell-cli --help exits 0 (got $status)" test "$status" -eq 0
check "tunewell-cli --help describes decode" grep -q "decode" <<<"$help"
"$root/usr/bin/kxsim" --help >/dev/null 2>&1
status=$?
check "kxsim --help exits 0 (got $status)" test "$status" -eq 0
# tunewell answers --version before Qt starts: no display is needed.
for program in tunewell tunewell-cli kxsim; do
  check "$program --version says $version" \
    bash -c 'test "$("$1" --version)" = "$2 $3"' _ "$root/usr/bin/$program" "$program" "$version"
done
missing=$(ldd "$root/usr/bin/tunewell" | grep "not found")
check "tunewell finds all its libraries ${missing}" test -z "$missing"

if command -v lintian >/dev/null; then
  lint=(lintian --pedantic --display-info --fail-on error "$deb")
  "${lint[@]}" >"$scratch/lintian" 2>&1
  status=$?
  sed 's/^/lintian: /' "$scratch/lintian"
  check "lintian finds no error (exit $status)" test "$status" -eq 0
else
  failed=$((failed + 1))
  echo "FAIL: lintian is not installed (script/bootstrap lintian)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
