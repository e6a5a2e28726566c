#!/usr/bin/env bash
# Signs a release archive for the program's self-update.
#
#   scripts/sign-update.sh KEY.pem quarvel-linux-x86_64.zip   writes quarvel-linux-x86_64.zip.sig
#   scripts/sign-update.sh --public-key KEY.pem               prints the value of QUARVEL_UPDATE_PUBLIC_KEY
#
# The signature is the detached Ed25519 signature (64 bytes) of the whole archive; publish it
# beside the archive under "/static". A key pair is made once with
#   openssl genpkey -algorithm ed25519 -out update-key.pem
# and the private key never goes into the repository.
set -euo pipefail

if [ "${1:-}" = "--public-key" ] && [ $# -eq 2 ]; then
  # The raw key is the last 32 bytes of its DER form.
  openssl pkey -in "$2" -pubout -outform DER | tail -c 32 | base64
  exit 0
fi

if [ $# -ne 2 ]; then
  echo "usage: $0 KEY.pem ARCHIVE | $0 --public-key KEY.pem" >&2
  exit 2
fi

key=$1
archive=$2
signature="$archive.sig"
tmp=$(mktemp "$signature.XXXXXX")
trap 'rm -f "$tmp"' EXIT
openssl pkeyutl -sign -rawin -inkey "$key" -in "$archive" -out "$tmp"
if [ "$(stat -c %s "$tmp")" -ne 64 ]; then
  echo "sign-update: the signature is not 64 bytes long" >&2
  exit 1
fi
chmod 0644 "$tmp"
mv "$tmp" "$signature"
trap - EXIT
echo "signed: $signature"
