#!/bin/sh
# Fails when the window folders reach into each other. A header of a window
# folder includes no header of another window folder: it names only its own
# window's parts, and controls that more than one window uses live in
# platform/controls. A source file of a window folder includes from another
# window folder only that folder's operations header (*Operations.h), so that
# what one window asks of another stays a short list and no loop of window
# headers can form. Below the windows, platform/ and app/core include no
# window folder's header at all: they reach windows only through the forms
# registry.
# window_includes.sh <source root>
root=$1
[ -d "$root/app" ] || { echo "no sources at $root"; exit 2; }
windows="editor wizard start wordout"
include='#[[:space:]]*include[[:space:]]+["<]'
status=0
for folder in $windows; do
    for file in "$root"/app/"$folder"/*.h "$root"/app/"$folder"/*.cpp; do
        [ -f "$file" ] || continue
        for other in $windows; do
            [ "$other" = "$folder" ] && continue
            found=$(grep -nE "^[[:space:]]*${include}app/$other/" "$file")
            case $file in
            *.cpp)
                found=$(printf '%s\n' "$found" |
                    grep -vE "^[0-9]+:[[:space:]]*${include}app/$other/[A-Za-z0-9_]+Operations\.h[\">]") ;;
            esac
            if [ -n "$found" ]; then
                echo "${file#"$root"/} includes a window header of app/$other:"
                echo "$found"
                status=1
            fi
        done
    done
done
for file in $(find "$root/platform" "$root/app/core" -name '*.h' -o -name '*.cpp'); do
    for other in $windows; do
        found=$(grep -nE "^[[:space:]]*${include}app/$other/" "$file")
        if [ -n "$found" ]; then
            echo "${file#"$root"/} includes a header of the window folder app/$other:"
            echo "$found"
            status=1
        fi
    done
done
exit $status
