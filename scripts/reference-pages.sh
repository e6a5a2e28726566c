#!/usr/bin/env bash
# Takes LibreOffice's page counts of the corpus .docx files (outside CI) and writes them as
# tests/rendering/data/reference-pages.tsv, which is committed. Needs libreoffice-writer-nogui and
# poppler-utils, which scripts/setup.sh does not install.
#   scripts/reference-pages.sh [output.tsv]
# Columns: the document's path relative to the corpus folder, its page count, then the first word
# of each page. Files LibreOffice cannot convert are left out.
set -uo pipefail
cd "$(dirname "$0")/.."

for tool in soffice pdfinfo pdftotext; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "reference-pages: $tool is missing; apt-get install libreoffice-writer-nogui poppler-utils" >&2
        exit 2
    fi
done

CORPUS=${QUARVEL_CORPUS:-../shared/corpus/docx}
OUTPUT=${1:-tests/rendering/data/reference-pages.tsv}
CORPUS=$(cd "$CORPUS" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A profile of its own, so that a running LibreOffice is neither used nor disturbed.
profile="-env:UserInstallation=file://$work/profile"

table="$work/table.tsv"
: >"$table"
# Documents are copied under numbered names, so that odd characters in names reach no tool, and
# converted in batches: starting LibreOffice costs more than converting most documents.
mkdir "$work/in"
names=()
while IFS= read -r -d '' document; do
    names+=("${document#"$CORPUS"/}")
done < <(find "$CORPUS" -name '*.docx' -type f -print0 | sort -z)

batch=20
for ((start = 0; start < ${#names[@]}; start += batch)); do
    rm -rf "$work/in" "$work/out"
    mkdir "$work/in" "$work/out"
    for ((i = start; i < start + batch && i < ${#names[@]}; ++i))
        do cp "$CORPUS/${names[$i]}" "$work/in/$i.docx"
    done
    timeout 900 soffice "$profile" --headless --convert-to pdf --outdir "$work/out" "$work"/in/*.docx >/dev/null 2>&1
    for ((i = start; i < start + batch && i < ${#names[@]}; ++i)); do
        relative=${names[$i]}
        pdf="$work/out/$i.pdf"
        if [ ! -s "$pdf" ]; then
            echo "reference-pages: LibreOffice cannot convert $relative; left out" >&2
            continue
        fi
        pages=$(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
        if [ -z "$pages" ]; then
            echo "reference-pages: no page count for $relative; left out" >&2
            continue
        fi
        line="$relative"$'\t'"$pages"
        for ((page = 1; page <= pages; ++page)); do
            word=$(pdftotext -f "$page" -l "$page" -enc UTF-8 "$pdf" - 2>/dev/null \
                | tr -s ' \t\r\f\v' '\n' | grep -v '^$' | head -n 1)
            line+=$'\t'"$word"
        done
        printf '%s\n' "$line" >>"$table"
        echo "$relative: $pages"
    done
done

mkdir -p "$(dirname "$OUTPUT")"
LC_ALL=C sort "$table" >"$OUTPUT"
echo "reference-pages: $(wc -l <"$OUTPUT") documents written to $OUTPUT"
