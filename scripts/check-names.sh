#!/bin/bash
# The naming check: clang-tidy's readability-identifier-naming with the rule of
# .clang-tidy (README.md, "Naming") over every C++ source of the given folders,
# portable sources through the linux build, Windows-only ones (*_win.cpp, the
# Windows tests) through the mingw build. Exit 1 on any finding.
#   scripts/check-names.sh [--fix] [-j N] [FOLDER...]   (default: src tools tests bench)
# --fix applies clang-tidy's renames to the names declared in FOLDER..., at
# every use in the whole tree, then formats the changed files.
# Needs the compile_commands.json of build/linux and build/mingw (configure and
# build both presets first: the Windows sources include generated headers).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

fix=0
jobs="${TOVRIK_NAMES_JOBS:-2}"
folders=()
while [ $# -gt 0 ]; do
  case "$1" in
    --fix) fix=1 ;;
    -j) jobs="$2"; shift ;;
    -j*) jobs="${1#-j}" ;;
    -*) echo "usage: $0 [--fix] [-j N] [FOLDER...]" >&2; exit 2 ;;
    *) folders+=("${1%/}") ;;
  esac
  shift
done
[ ${#folders[@]} -eq 0 ] && folders=(src tools tests bench)

linux_db="$root/build/linux"
win_db="$root/build/mingw"
for db in "$linux_db" "$win_db"; do
  if [ ! -f "$db/compile_commands.json" ]; then
    echo "check-names: $db/compile_commands.json is missing: configure and build the presets linux and mingw first" >&2
    exit 2
  fi
done

# clang finds the mingw C headers for the target by itself, but not the C++
# library of the -posix compiler: it is handed over as the compiler has it.
win_args=(--extra-arg=--target=i686-w64-mingw32 --extra-arg=-nostdinc++)
while read -r dir; do
  case "$dir" in */include/c++*) win_args+=("--extra-arg=-isystem$(readlink -f "$dir")") ;; esac
done < <(i686-w64-mingw32-g++-posix -xc++ -E -v /dev/null 2>&1 | sed -n '/search starts here/,/End of search/p' | sed -n 's/^ //p')

# Which build compiles each source: "linux FILE" or "win FILE"; sources neither
# compiles (the layer check's sample tree, the fuzz targets) are left out.
sources_of() {  # FOLDER...
  git ls-files -- "${@/%//*.cpp}" | python3 -c '
import json, os, sys
root = sys.argv[1]
def files(db):
    return {os.path.realpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(db + "/compile_commands.json"))}
linux, win = files(sys.argv[2]), files(sys.argv[3])
for name in sys.stdin.read().split():
    path = os.path.realpath(os.path.join(root, name))
    if path in linux:
        print("linux", name)
    elif path in win:
        print("win", name)
' "$root" "$linux_db" "$win_db"
}

# Headers are checked where the sources of the checked folders include them.
regex="^$root/($(IFS='|'; echo "${folders[*]}"))/"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The builds compile the test sources with GCC's precompiled header, which
# clang cannot read: clang-tidy gets each build's compile database without it
# (every source includes what it uses, so it compiles the same).
without_pch() {  # BUILD_FOLDER OUT_FOLDER
  mkdir -p "$2"
  python3 - "$1/compile_commands.json" "$2/compile_commands.json" <<'EOF'
import json, re, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    e["command"] = re.sub(r" -include \S*cmake_pch\.hxx| -Winvalid-pch", "", e["command"])
json.dump(entries, open(sys.argv[2], "w"))
EOF
}
without_pch "$linux_db" "$work/db-linux"
without_pch "$win_db" "$work/db-win"

run_one() {  # BUILD FILE: findings into $work, one file per source
  local build="$1" file="$2" out db extra=()
  out="$work/$(echo "$file" | tr '/' '_')"
  if [ "$build" = win ]; then db="$work/db-win"; extra=("${win_args[@]}"); else db="$work/db-linux"; fi
  [ "$fix" = 1 ] && extra+=("--export-fixes=$out.yaml")
  clang-tidy -p "$db" --quiet --header-filter="$regex" "${extra[@]}" "$root/$file" >"$out.txt" 2>/dev/null || true
}
export -f run_one
export work fix regex root linux_db win_db
export WIN_ARGS="${win_args[*]}"

start=$SECONDS
if [ "$fix" = 1 ]; then
  # A rename reaches every use: all sources are run, the fixes kept only for
  # names declared in the folders asked for.
  list="$(sources_of src tools tests bench)"
else
  list="$(sources_of "${folders[@]}")"
fi
count="$(printf '%s\n' "$list" | grep -c . || true)"
printf '%s\n' "$list" | xargs -P "$jobs" -L 1 bash -c 'win_args=($WIN_ARGS); run_one "$0" "$1"'

# One finding per place, however many sources include its header; a source
# that does not compile is a finding too.
findings="$(cat "$work"/*.txt 2>/dev/null | grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' |
  sed "s|^$root/||" | grep -E "^($(IFS='|'; echo "${folders[*]}"))/" | sort -u || true)"

if [ "$fix" = 1 ]; then
  mkdir -p "$work/fixes"
  python3 - "$work" "$regex" <<'EOF'
import glob, os, re, sys, yaml
work, regex = sys.argv[1], re.compile(sys.argv[2])
for n, name in enumerate(sorted(glob.glob(work + "/*.yaml"))):
    doc = yaml.safe_load(open(name)) or {}
    keep = [d for d in doc.get("Diagnostics", []) if regex.match(d["DiagnosticMessage"].get("FilePath", ""))]
    if keep:
        doc["Diagnostics"] = keep
        yaml.safe_dump(doc, open("%s/fixes/%d.yaml" % (work, n), "w"))
EOF
  clang-apply-replacements "$work/fixes"
  changed="$(git diff --name-only -- '*.cpp' '*.h')"
  [ -n "$changed" ] && clang-format -i $changed
  echo "check-names: fixes applied ($((SECONDS - start)) s); run the check again for what is left"
  exit 0
fi

if [ -n "$findings" ]; then
  printf '%s\n' "$findings"
  echo "check-names: $(printf '%s\n' "$findings" | wc -l) findings in ${folders[*]} ($count sources, $((SECONDS - start)) s)" >&2
  exit 1
fi
echo "check-names: ${folders[*]} clean ($count sources, $((SECONDS - start)) s)"
