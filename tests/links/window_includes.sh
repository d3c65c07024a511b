#!/bin/sh
# Fails when a window folder's header includes a header of another window
# folder: a header names only its own window's parts, and controls that more
# than one window uses live in platform/controls.
# window_includes.sh <source root>
root=$1
[ -d "$root/app" ] || { echo "no sources at $root"; exit 2; }
windows="editor wizard start wordout"
status=0
for folder in $windows; do
    for header in "$root"/app/"$folder"/*.h; do
        [ -f "$header" ] || continue
        for other in $windows; do
            [ "$other" = "$folder" ] && continue
            found=$(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]+[\"<]app/$other/" "$header")
            if [ -n "$found" ]; then
                echo "${header#"$root"/} includes a header of app/$other:"
                echo "$found"
                status=1
            fi
        done
    done
done
exit $status
