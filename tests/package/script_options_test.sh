#!/usr/bin/env bash
# Every option of a script in scripts/ that takes a value, as its "# Usage:" line shows it
# ("--name VALUE"), given without one (last on the line) or with an empty one: the script
# prints its usage line and exits with status 2 before it does anything, instead of failing
# on an unset variable or going on with an empty path.
# Usage: script_options_test.sh SCRIPTS_DIR
# shellcheck source=tests/package/lib.sh
. "$(dirname "$0")/lib.sh"
scripts_dir=$1

found=''
for script in "$scripts_dir"/*; do
  name=scripts/$(basename "$script")
  options=$(sed -n 's/^# Usage: //p' "$script" | grep -oE -- '--[a-z][a-z-]* [A-Z][A-Z_]*' |
    cut -d' ' -f1 | sort -u || true)
  for option in $options; do
    found="$found $name:$option"
    for form in missing empty; do
      arguments=("$option")
      [ "$form" = empty ] && arguments+=('')
      timeout -s KILL 120 "$script" "${arguments[@]}" >"$scratch/stdout" 2>"$scratch/stderr" \
        </dev/null && status=0 || status=$?
      check "$name $option, value $form: exit status 2 (got $status)" test "$status" = 2
      check "$name $option, value $form: it printed its usage line" \
        grep -q "^usage: $name " "$scratch/stderr"
      check "$name $option, value $form: nothing else" \
        test "$(wc -l <"$scratch/stderr")/$(wc -c <"$scratch/stdout")" = 1/0
    done
  done
done
echo "options that take a value:$found"
for option in --build-dir --output-dir; do
  check "scripts/package $option is among them" grep -q " scripts/package:$option\b" <<<"$found"
done
finish
