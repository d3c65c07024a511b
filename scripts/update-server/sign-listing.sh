#!/usr/bin/env bash
# Signs the listing that the update utility checks before it offers anything:
# the SHA-256 of the server manifest and of each package it names that lies in
# the folder, signed with an Ed25519 key. Writes <manifest>.sig beside the
# manifest.
#
#   sign-listing.sh [-k key.pem] [-e YYYY-MM-DD] [folder [manifest]]
#
# The listing is refused after its expiry date: 60 days from today unless -e
# names another, at most 90 days ahead (the update utility refuses a listing
# that runs longer). Sign anew before it runs out. Every package the manifest
# names must lie in the folder; a missing one stops the signing.
#
# The key defaults to $NIMBREL_SIGNING_KEY or ~/.config/nimbrel/signing-key.pem
# and is made when missing; its public key is printed for the build's
# NIMBREL_TRUSTED_KEYS. Keep the private key out of the repository.
set -euo pipefail

key="${NIMBREL_SIGNING_KEY:-$HOME/.config/nimbrel/signing-key.pem}"
expires="$(date -d '+60 days' +%Y-%m-%d)"
while getopts "k:e:" opt; do
    case "$opt" in
    k) key="$OPTARG" ;;
    e) expires="$OPTARG" ;;
    *) echo "usage: $0 [-k key.pem] [-e YYYY-MM-DD] [folder [manifest]]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
folder="${1:-$(dirname "$0")/nimbrel}"
manifest="$folder/${2:-NimbrelServer.xml}"

if [[ ! -f "$manifest" ]]; then
    echo "No manifest at $manifest" >&2
    exit 1
fi
if [[ ! "$expires" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || ! date -d "$expires" >/dev/null 2>&1; then
    echo "The expiry date must read YYYY-MM-DD" >&2
    exit 2
fi
days_ahead=$(( ($(date -d "$expires 12:00" +%s) - $(date -d "12:00" +%s)) / 86400 ))
if (( days_ahead < 0 || days_ahead > 90 )); then
    echo "The expiry date $expires must lie between today and 90 days ahead" >&2
    exit 2
fi
# Each package the manifest names, once; all of them must be here, or the
# update utility would offer entries nobody vouched for.
names="$(grep -o '<FileName>[^<]*</FileName>' "$manifest" | sed 's/<[^>]*>//g' | sort -u)"
missing=0
while IFS= read -r name; do
    if [[ -n "$name" && ! -f "$folder/$name" ]]; then
        echo "The manifest names $name, which is not in $folder" >&2
        missing=1
    fi
done <<<"$names"
if (( missing )); then
    echo "Nothing was signed." >&2
    exit 1
fi
if [[ ! -f "$key" ]]; then
    mkdir -p "$(dirname "$key")"
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$key")
    echo "Made a new signing key: $key"
fi
echo "Public key (NIMBREL_TRUSTED_KEYS): $(openssl pkey -in "$key" -pubout -outform DER |
    tail -c 32 | od -An -v -tx1 | tr -d ' \n')"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
body="$work/body"
{
    echo "nimbrel-sums-v1"
    echo "manifest-sha256 $(sha256sum <"$manifest" | cut -d' ' -f1)"
    echo "expires $expires"
    while IFS= read -r name; do
        if [[ -n "$name" ]]; then
            echo "$(sha256sum <"$folder/$name" | cut -d' ' -f1) $(stat -c %s "$folder/$name") $name"
        fi
    done <<<"$names"
} >"$body"
signature="$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$body" | base64 -w0)"
{
    cat "$body"
    echo "signature $signature"
} >"$work/listing"
mv "$work/listing" "$manifest.sig"
echo "Signed $manifest.sig; it expires after $expires"
