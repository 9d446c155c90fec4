#!/usr/bin/env bash
# Play must not call the C library's transcendental functions: glibc and the
# browser's musl round some results differently, and a recorded game then
# plays otherwise. platform/base/portable_math.* has the few it needs; only
# the backends and the sound mixer (which show and mix, never decide play)
# may call the C library's. Prints every call found, with its file and line, and
# fails on any.
#
# Usage: check_math.sh [SRC_DIR]    (default: the src/ beside this script)
set -u
src=${1:-"$(dirname "$0")/../src"}
functions='sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|expm1|log|log2|log10|log1p|pow|hypot|cbrt|erf|erfc|tgamma|lgamma'
# A call: the name, optionally with std:: or an f/l suffix, not part of a
# longer name and not another namespace's (math::sin is ours).
pattern="(^|[^A-Za-z0-9_:])(std::)?($functions)[fl]?[[:space:]]*\\("
status=0
while IFS= read -r file; do
    rel=${file#"$src"/}
    case $rel in
        platform/sdl/*|platform/web/*|platform/sound/*|platform/base/portable_math.*) continue ;;
    esac
    # Comments say "sin(a)" freely; only code counts.
    while IFS= read -r hit; do
        echo "$rel:$hit: calls the C library's transcendental function; use platform/base/portable_math.hpp"
        status=1
    done < <(sed -E 's://.*$::' "$file" | grep -nE "$pattern" | cut -d: -f1)
done < <(find "$src" -name '*.cpp' -o -name '*.hpp' | sort)
if [ $status -eq 0 ]; then
    echo "math: play calls no transcendental function of the C library"
fi
exit $status
