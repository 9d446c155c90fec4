#!/usr/bin/env bash
# The folders of src/ are layers: a file includes only its own folder and the
# folders below it. Prints every include that reaches up and fails on any.
#
# Usage: check_layers.sh [SRC_DIR]    (default: the src/ beside this script)
set -u
src=${1:-"$(dirname "$0")/../src"}
# Lowest first. A new folder must be placed here before it can be included.
layers=(platform state weapons enemies levels screens app)

rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo -1
}

status=0
while IFS= read -r file; do
    rel=${file#"$src"/}
    case $rel in */*) folder=${rel%%/*} ;; *) folder="" ;; esac
    # Files at the top of src/ (main.cpp) stand above every layer.
    own=${#layers[@]}
    if [ -n "$folder" ]; then
        own=$(rank "$folder")
        if [ "$own" -lt 0 ]; then
            echo "$rel: folder '$folder' is not a known layer"
            status=1
            continue
        fi
    fi
    while IFS=: read -r line target; do
        dir=${target%%/*}
        [ "$dir" = "$target" ] && continue  # same-folder include without a path
        other=$(rank "$dir")
        if [ "$other" -lt 0 ]; then
            echo "$rel:$line: includes \"$target\" from unknown folder '$dir'"
            status=1
        elif [ "$other" -gt "$own" ]; then
            echo "$rel:$line: includes \"$target\" from '$dir', a layer above '$folder'"
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/')
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort)

if [ $status -eq 0 ]; then echo "layers: every include points down (${layers[*]})"; fi
exit $status
