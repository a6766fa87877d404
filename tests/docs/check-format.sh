#!/usr/bin/env bash
# Runs clang-format --dry-run --Werror on the C++ files changed since the
# commit that added .clang-format: committed since then, changed in the
# working tree, or new and not yet added. Until that commit exists, the
# files changed in the working tree are checked. Of a file that existed
# before, only the lines changed since are held to the layout (so a fix
# in an older file does not make its author reformat the whole file); a
# new file is checked whole. Files nobody has touched are left as they are.
#
#   check-format.sh SOURCE_DIR
#
# Each file is checked against the style it is written in: a file indented
# mostly with tabs against vstgui/.clang-format (the VSTGUI manner), any
# other against .clang-format. Exits 77 (skipped) without git or
# clang-format, or when SOURCE_DIR is not a git checkout.
set -u

root=${1:?usage: check-format.sh SOURCE_DIR}
command -v git >/dev/null 2>&1 || { echo "git is not installed: skipped"; exit 77; }
command -v clang-format >/dev/null 2>&1 || { echo "clang-format is not installed: skipped"; exit 77; }
cd "$root" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "$root is not a git checkout: skipped"; exit 77; }

base=$(git log --diff-filter=A --format=%H -- .clang-format | tail -n 1)
since=${base:-HEAD}
if [ -n "$base" ]; then
  changed=$(git diff --name-only "$base" --; git ls-files --others --exclude-standard)
  echo "checking the C++ files changed since ${base:0:12}, which added .clang-format"
else
  changed=$(git diff --name-only HEAD -- 2>/dev/null; git ls-files --others --exclude-standard)
  echo ".clang-format is not committed yet: checking the C++ files changed in the working tree"
fi

failed=0
checked=0
while IFS= read -r file; do
  case "$file" in
    *.cpp|*.h|*.hpp|*.c|*.cc) ;;
    *) continue ;;
  esac
  [ -f "$file" ] || continue
  tabs=$(grep -c $'^\t' "$file")
  spaces=$(grep -c '^    ' "$file")
  if [ "$tabs" -gt "$spaces" ]; then
    style=vstgui/.clang-format
  else
    style=.clang-format
  fi
  # The lines changed since then, as --lines ranges; none for a new file,
  # which is checked whole.
  lines=()
  if git cat-file -e "$since:$file" 2>/dev/null; then
    while read -r start count; do
      [ "$count" -eq 0 ] && continue
      lines+=("--lines=$start:$((start + count - 1))")
    done < <(git diff -U0 "$since" -- "$file" |
             sed -n 's/^@@ -[0-9,]* +\([0-9]*\)\(,\([0-9]*\)\)\{0,1\} @@.*/\1 \3/p' |
             awk '{ print $1, ($2 == "" ? 1 : $2) }')
    [ "${#lines[@]}" -eq 0 ] && continue
  fi
  checked=$((checked + 1))
  if ! clang-format --dry-run --Werror --style="file:$style" "${lines[@]}" "$file"; then
    echo "$file: not in the layout of $style (clang-format -i --style=file:$style $file)"
    failed=$((failed + 1))
  fi
done < <(printf '%s\n' "$changed" | sort -u)

echo "$checked file(s) checked, $failed not formatted"
[ "$failed" -eq 0 ]
