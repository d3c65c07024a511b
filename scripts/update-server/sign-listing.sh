#!/usr/bin/env bash
# Signs the listing that the update utility checks before it offers anything:
# the SHA-256 of the server manifest and of each package it names that lies in
# the folder, signed with an Ed25519 key. Writes <manifest>.sig beside the
# manifest.
#
#   sign-listing.sh [-k key.pem] [-e YYYY-MM-DD] [folder [manifest]]
#
# The key defaults to $NIMBREL_SIGNING_KEY or ~/.config/nimbrel/signing-key.pem
# and is made when missing; its public key is printed for the build's
# NIMBREL_TRUSTED_KEYS. Keep the private key out of the repository.
set -euo pipefail

key="${NIMBREL_SIGNING_KEY:-$HOME/.config/nimbrel/signing-key.pem}"
expires=""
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
if [[ -n "$expires" && ! "$expires" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]]; then
    echo "The expiry date must read YYYY-MM-DD" >&2
    exit 2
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
    if [[ -n "$expires" ]]; then echo "expires $expires"; fi
    # Each package the manifest names, once, when it is in the folder.
    grep -o '<FileName>[^<]*</FileName>' "$manifest" | sed 's/<[^>]*>//g' | sort -u |
        while IFS= read -r name; do
            if [[ -f "$folder/$name" ]]; then
                echo "$(sha256sum <"$folder/$name" | cut -d' ' -f1) $(stat -c %s "$folder/$name") $name"
            else
                echo "not listed (missing from $folder): $name" >&2
            fi
        done
} >"$body"
signature="$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$body" | base64 -w0)"
{
    cat "$body"
    echo "signature $signature"
} >"$work/listing"
mv "$work/listing" "$manifest.sig"
echo "Signed $manifest.sig"
