#!/usr/bin/env bash
# Compares the text of redlines as LibreOffice reads them with the text this program reads back
# (outside CI): for a few pairs of corpus documents, the redline is written to a .docx,
# converted to text with `soffice --headless --convert-to txt` and compared with ours. Deleted
# text stays in a redline, so both sides must show it. Skips with a message when LibreOffice
# is not installed.
#   scripts/check-redline-lo.sh [original.docx modified.docx ...]
# Exits 0 when every redline agrees (or the check is skipped), 1 when one differs, 2 when it
# cannot run.
set -uo pipefail
cd "$(dirname "$0")/.."

if ! command -v soffice >/dev/null 2>&1; then
    echo "check-redline-lo: skipped, soffice is missing (apt-get install libreoffice-writer to run it)"
    exit 0
fi

CORPUS=${QUARVEL_CORPUS:-../shared/corpus}
if [ "$#" -eq 0 ]; then
    set -- \
        "$CORPUS/docx/poi/SimpleHeadThreeColFoot.docx" "$CORPUS/docx/poi/ThreeColHeadFoot.docx" \
        "$CORPUS/docx/mammoth/footnotes.docx" "$CORPUS/docx/mammoth/footnote-hyperlink.docx" \
        "$CORPUS/docx/mammoth/single-paragraph.docx" "$CORPUS/docx/mammoth/underline.docx" \
        "$CORPUS/docx/python-docx/features_steps_test_files_par-known-paragraphs.docx" "$CORPUS/docx/python-docx/features_steps_test_files_par-alignment.docx" \
        "$CORPUS/docx/mammoth/tables.docx" "$CORPUS/docx/mammoth/tables.docx"
fi
if [ $(($# % 2)) -ne 0 ]; then
    echo "usage: scripts/check-redline-lo.sh [original.docx modified.docx ...]" >&2
    exit 2
fi

BUILD_DIR=${QUARVEL_BUILD_DIR:-build/release}
if ! cmake --build "$BUILD_DIR" --target redline_files document_summary >/dev/null; then
    echo "check-redline-lo: cannot build redline_files in $BUILD_DIR (run scripts/test.sh first)" >&2
    exit 2
fi

. scripts/libreoffice-common.sh

status=0
pair=0
while [ "$#" -ge 2 ]; do
    original=$1
    modified=$2
    shift 2
    pair=$((pair + 1))
    redline="$work/redline$pair.docx"
    if ! "$BUILD_DIR/tests/redline_files" "$original" "$modified" "$redline"; then
        echo "$original -> $modified: no redline written" >&2
        status=1
        continue
    fi
    "$BUILD_DIR/tests/document_summary" "$redline" | grep -v -E '^(footnotes|endnotes|comments|tables): [0-9]+$' | normalise >"$work/ours$pair.txt"
    soffice "$profile" --headless --convert-to txt:Text --outdir "$work" "$redline" >/dev/null 2>&1
    if [ ! -f "$work/redline$pair.txt" ]; then
        echo "$original -> $modified: LibreOffice did not convert the redline" >&2
        status=1
        continue
    fi
    normalise <"$work/redline$pair.txt" >"$work/theirs$pair.txt"
    if diff -q "$work/theirs$pair.txt" "$work/ours$pair.txt" >/dev/null; then
        echo "$original -> $modified: agrees"
    else
        echo "$original -> $modified: the text differs (< LibreOffice, > ours):"
        diff "$work/theirs$pair.txt" "$work/ours$pair.txt" | head -20
        status=1
    fi
done
exit $status
