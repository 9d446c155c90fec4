#!/usr/bin/env bash
# The folders of src/ are layers: a file includes only its own folder and the
# folders below it. The platform's own folders are layers too: the portable
# ones (lowest first) below one folder per backend; a backend includes the
# portable folders and itself, never another backend, and nothing outside a
# backend includes it except the files at the platform's top, which choose
# the backend. SDL, SDL_ttf, fontconfig, X11 and the browser's headers are
# included only inside a backend's folder. Prints every include that breaks
# a rule, with its file and line, and fails on any.
#
# Usage: check_layers.sh [SRC_DIR]    (default: the src/ beside this script)
set -u
src=${1:-"$(dirname "$0")/../src"}
# Lowest first. A new folder must be placed here before it can be included.
layers=(platform state weapons enemies levels screens app)
platform_layers=(base files drawing sound facade)
backends=(sdl web)
# System headers only a backend may include.
backend_headers='(SDL[^/]*\.h|SDL2/|fontconfig/|X11/|emscripten)'

index_of() {  # index_of NAME WORDS... : the word's place, or -1
    local name=$1 i=0
    shift
    for word in "$@"; do
        [ "$word" = "$name" ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    echo -1
}

is_backend() { [ "$(index_of "$1" "${backends[@]}")" -ge 0 ]; }

# The platform part of a path below src/platform/: a portable folder, a
# backend, "top" for the files directly in platform/, or "" when unknown.
platform_part() {
    case $1 in
        */*) local sub=${1%%/*}
             if [ "$(index_of "$sub" "${platform_layers[@]}")" -ge 0 ] || is_backend "$sub"; then echo "$sub"; fi ;;
        *) echo top ;;
    esac
}

# Whether a file in platform part $1 may include one in platform part $2.
platform_include_allowed() {
    local own=$1 other=$2
    [ "$own" = top ] && return 0
    [ "$own" = "$other" ] && return 0
    [ "$other" = top ] && return 1
    is_backend "$other" && return 1
    is_backend "$own" && return 0
    [ "$(index_of "$other" "${platform_layers[@]}")" -le "$(index_of "$own" "${platform_layers[@]}")" ]
}

status=0
say() { echo "$1"; status=1; }

check_include() {  # check_include REL LINE TARGET FOLDER OWN_RANK OWN_PART
    local rel=$1 line=$2 target=$3 folder=$4 own=$5 own_part=$6
    local dir=${target%%/*}
    [ "$dir" = "$target" ] && return  # same-folder include without a path
    local other
    other=$(index_of "$dir" "${layers[@]}")
    if [ "$other" -lt 0 ]; then
        say "$rel:$line: includes \"$target\" from unknown folder '$dir'"
        return
    fi
    if [ "$other" -gt "$own" ]; then
        say "$rel:$line: includes \"$target\" from '$dir', a layer above '$folder'"
        return
    fi
    [ "$dir" = platform ] || return
    local part
    part=$(platform_part "${target#platform/}")
    if [ -z "$part" ]; then
        say "$rel:$line: includes \"$target\" from an unknown platform folder"
    elif [ -z "$own_part" ]; then
        # Above the platform: everything but a backend's own files.
        if is_backend "$part"; then say "$rel:$line: includes \"$target\" from the backend '$part'"; fi
    elif ! platform_include_allowed "$own_part" "$part"; then
        if is_backend "$part"; then
            say "$rel:$line: includes \"$target\" from the backend '$part' into 'platform/$own_part'"
        elif [ "$part" = top ]; then
            say "$rel:$line: includes \"$target\", which chooses the backend, into 'platform/$own_part'"
        else
            say "$rel:$line: includes \"$target\" from 'platform/$part', a layer above 'platform/$own_part'"
        fi
    fi
}

while IFS= read -r file; do
    rel=${file#"$src"/}
    case $rel in */*) folder=${rel%%/*} ;; *) folder="" ;; esac
    # Files at the top of src/ (main.cpp) stand above every layer.
    own=${#layers[@]}
    own_part=""
    if [ -n "$folder" ]; then
        own=$(index_of "$folder" "${layers[@]}")
        if [ "$own" -lt 0 ]; then
            say "$rel: folder '$folder' is not a known layer"
            continue
        fi
        if [ "$folder" = platform ]; then
            own_part=$(platform_part "${rel#platform/}")
            if [ -z "$own_part" ]; then
                sub=${rel#platform/}
                say "$rel: folder 'platform/${sub%%/*}' is not a known platform layer or backend"
                continue
            fi
        fi
    fi
    while IFS=: read -r line target; do
        check_include "$rel" "$line" "$target" "$folder" "$own" "$own_part"
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
             sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1:\2/')
    if [ -z "$own_part" ] || ! is_backend "$own_part"; then
        while IFS=: read -r line header; do
            say "$rel:$line: includes <$header>, which only a backend's folder may"
        done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' "$file" |
                 sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]+)>.*/\1:\2/' |
                 grep -E "^[0-9]+:$backend_headers")
    fi
done < <(find "$src" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sort)

if [ $status -eq 0 ]; then
    echo "layers: every include points down (${layers[*]}; platform: ${platform_layers[*]}, then the backends ${backends[*]})"
fi
exit $status
