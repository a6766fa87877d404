#!/usr/bin/env bash
# check-format.sh on a throw-away git repository: it skips outside a
# checkout; before .clang-format is committed it checks the files changed
# in the working tree; afterwards the files changed since that commit,
# committed or not, only their changed lines where the file is older, and
# leaves older files alone; a tab-indented file is held to
# vstgui/.clang-format wherever it lives.
#
#   check-format-selftest.sh SOURCE_DIR
set -u
source_dir=${1:?usage: check-format-selftest.sh SOURCE_DIR}
check="$source_dir/tests/docs/check-format.sh"
command -v git >/dev/null 2>&1 || exit 77
command -v clang-format >/dev/null 2>&1 || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() { # expect STATUS DESCRIPTION [PATTERN]: runs the check in $work/repo
  local want=$1 what=$2 pattern=${3:-} out status
  out=$("$check" "$work/repo" 2>&1); status=$?
  if [ "$status" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -q -- "$pattern" <<<"$out"; }; then
    echo "FAILED: $what: status $status (expected $want)"; echo "$out"
    failures=$((failures + 1))
  fi
}

mkdir -p "$work/repo/vstgui" "$work/repo/src"
expect 77 "outside a git checkout"

cd "$work/repo"
git init -q . && git config user.email t@example.org && git config user.name test
cp "$source_dir/.clang-format" .clang-format
cp "$source_dir/vstgui/.clang-format" vstgui/.clang-format
printf 'int old(int a)\n{\n  return a;\n}\n' > src/Old.cpp          # two spaces: not the layout
git add src/Old.cpp && git commit -q -m "an old file"

printf 'int f(int a)\n{\n    return a;\n}\n' > src/Good.cpp
expect 0 "before the commit, a new file in the layout" "not committed yet"
printf 'int f(int a) {\n    return a;\n}\n' > src/Good.cpp
expect 1 "before the commit, a new file out of the layout" "src/Good.cpp: not in the layout"

printf 'int f(int a)\n{\n    return a;\n}\n' > src/Good.cpp
git add -A && git commit -q -m "the format"
expect 0 "after the commit, the old file untouched"

printf 'int old(int a)\n{\n  return a + 1;\n}\n' > src/Old.cpp
expect 1 "after the commit, the old file changed in the working tree" "src/Old.cpp"
printf 'int old(int a)\n{\n  return a;\n}\nint more(int b)\n{\n    return b;\n}\n' > src/Old.cpp
expect 0 "after the commit, lines added to the old file in the layout, its old lines left alone"
git checkout -q src/Old.cpp

printf 'int g (int a)\n{\n\treturn f (a);\n}\n' > src/Tabbed.cpp
git add src/Tabbed.cpp && git commit -q -m "a file in the VSTGUI manner"
expect 0 "a committed tab-indented file in the VSTGUI manner"
printf 'int g(int a)\n{\n\treturn f(a);\n}\n' > src/Tabbed.cpp
expect 1 "a tab-indented file without the space before parentheses" "vstgui/.clang-format"

[ "$failures" -eq 0 ]
