#!/usr/bin/env bash
# Compares how LibreOffice and this program read .docx files (outside CI): the text of
# `soffice --headless --cat` against ours, and the footnote, endnote, comment and table counts of
# a flat ODF conversion against the references and tables we read.
#   scripts/libreoffice-check.sh saved.docx [more.docx ...]
# Exits 0 when every file agrees, 1 when one differs, 2 when it cannot run.
set -uo pipefail
cd "$(dirname "$0")/.."

if ! command -v soffice >/dev/null 2>&1; then
    echo "libreoffice-check: soffice is missing; install LibreOffice (apt-get install libreoffice-writer) to run this check" >&2
    exit 2
fi
if [ "$#" -eq 0 ]; then
    echo "usage: scripts/libreoffice-check.sh document.docx [more.docx ...]" >&2
    exit 2
fi

BUILD_DIR=${QUARVEL_BUILD_DIR:-build/release}
if ! cmake --build "$BUILD_DIR" --target document_summary >/dev/null; then
    echo "libreoffice-check: cannot build document_summary in $BUILD_DIR (run scripts/test.sh first)" >&2
    exit 2
fi
SUMMARY="$BUILD_DIR/tests/document_summary"

. scripts/libreoffice-common.sh

# Elements of a flat ODF file: notes of a class, annotations, tables.
count_notes() {
    grep -o '<text:note [^>]*>' "$2" | grep -c "text:note-class=\"$1\""
}
count() {
    grep -o "$1" "$2" | wc -l
}

status=0
for document in "$@"; do
    if [ ! -f "$document" ]; then
        echo "$document: no such file" >&2
        status=1
        continue
    fi
    name=$(basename "$document" .docx)
    differs=0
    if ! "$SUMMARY" "$document" >"$work/$name.ours"; then
        echo "$document: this program cannot read it" >&2
        status=1
        continue
    fi
    soffice "$profile" --headless --cat "$document" 2>/dev/null | normalise >"$work/$name.theirs.txt"
    grep -v -E '^(footnotes|endnotes|comments|tables): [0-9]+$' "$work/$name.ours" | normalise >"$work/$name.ours.txt"
    if ! diff -q "$work/$name.theirs.txt" "$work/$name.ours.txt" >/dev/null; then
        echo "$document: the text differs (< LibreOffice, > ours):"
        diff "$work/$name.theirs.txt" "$work/$name.ours.txt" | head -20
        differs=1
    fi

    soffice "$profile" --headless --convert-to fodt --outdir "$work" "$document" >/dev/null 2>&1
    fodt="$work/$name.fodt"
    if [ ! -f "$fodt" ]; then
        echo "$document: LibreOffice did not convert it" >&2
        status=1
        continue
    fi
    theirs_footnotes=$(count_notes footnote "$fodt")
    theirs_endnotes=$(count_notes endnote "$fodt")
    theirs_comments=$(count '<office:annotation[ >]' "$fodt")
    theirs_tables=$(count '<table:table [^>]*table:name' "$fodt")
    for kind in footnotes endnotes comments tables; do
        theirs_name="theirs_$kind"
        theirs=${!theirs_name}
        ours=$(sed -n "s/^$kind: //p" "$work/$name.ours")
        if [ "$theirs" != "$ours" ]; then
            echo "$document: $kind: LibreOffice $theirs, ours $ours"
            differs=1
        fi
    done
    if [ "$differs" -eq 0 ]; then
        echo "$document: agrees"
    else
        status=1
    fi
    rm -f "$fodt"
done
exit $status
