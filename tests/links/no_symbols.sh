#!/bin/sh
# Fails when the program's symbol table names any symbol matching the pattern:
# no_symbols.sh <program> <extended regular expression>
program=$1
pattern=$2
[ -f "$program" ] || { echo "no program at $program"; exit 2; }
found=$(nm -C "$program" | grep -E "$pattern")
if [ -n "$found" ]; then
    echo "$program links symbols it must not carry:"
    echo "$found"
    exit 1
fi
