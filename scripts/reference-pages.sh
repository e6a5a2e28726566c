#!/usr/bin/env bash
# Takes LibreOffice's page counts and first body words of the corpus .docx files (outside CI)
# and writes them as tests/rendering/data/reference-pages.tsv, which is committed. Needs
# libreoffice-writer-nogui and poppler-utils, which scripts/setup.sh does not install.
#   scripts/reference-pages.sh [output.tsv]
# Columns: the document's path relative to the corpus folder, its page count, then the first
# word of each page's body: the text between the first section's top and bottom margins, so
# that headers and footers are left out; "-" for a page without body text. Files LibreOffice
# cannot convert are left out.
set -uo pipefail
cd "$(dirname "$0")/.."

for tool in soffice pdfinfo pdftotext python3; do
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

# The first body word of each page of a converted document: the first word, in pdftotext's
# reading order, whose middle lies between the first section's top and bottom margins (Word's
# defaults where the document gives none); "-" for a page without one.
body_words() {
    python3 - "$1" "$2" <<'PY'
import html, re, subprocess, sys, zipfile
top, bottom, height = 1440, 1440, 15840
try:
    with zipfile.ZipFile(sys.argv[1]) as package:
        body = package.read("word/document.xml").decode("utf-8", "replace")
    section = re.search(r"<w:sectPr\b[^>]*?(?:/>|>.*?</w:sectPr>)", body, re.S)
    if section:
        def twips(element, attribute, default):
            found = re.search(r"<w:%s\b[^>]*\bw:%s=\"(-?[0-9.]+)\"" % (element, attribute), section.group(0))
            return abs(float(found.group(1))) if found else default
        top = twips("pgMar", "top", top)
        bottom = twips("pgMar", "bottom", bottom)
        height = twips("pgSz", "h", height)
except Exception:
    pass
band_top, band_bottom = top / 20, (height - bottom) / 20
boxes = subprocess.run(["pdftotext", "-bbox", "-enc", "UTF-8", sys.argv[2], "-"], capture_output=True, text=True, errors="replace").stdout
words = []
for page in boxes.split("<page ")[1:]:
    first = "-"
    for y0, y1, word in re.findall(r'<word xMin="[-0-9.]+" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="([-0-9.]+)">(.*?)</word>', page):
        middle = (float(y0) + float(y1)) / 2
        if band_top <= middle <= band_bottom:
            first = html.unescape(word)
            break
    words.append(first)
print("\t".join(words))
PY
}

table="$work/table.tsv"
: >"$table"
# Documents are copied under numbered names, so that odd characters in names reach no tool, and
# converted in batches: starting LibreOffice costs more than converting most documents.
mkdir "$work/in"
# Subfolders with a table of their own (lo-body-words.tsv) are left out.
own=()
while IFS= read -r -d '' own_table; do
    own+=("$(dirname "$own_table")/")
done < <(find "$CORPUS" -mindepth 2 -name lo-body-words.tsv -type f -print0)
names=()
while IFS= read -r -d '' document; do
    for folder in "${own[@]}"; do
        [[ $document == "$folder"* ]] && continue 2
    done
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
        printf '%s\t%s\t%s\n' "$relative" "$pages" "$(body_words "$work/in/$i.docx" "$pdf")" >>"$table"
        echo "$relative: $pages"
    done
done

mkdir -p "$(dirname "$OUTPUT")"
LC_ALL=C sort "$table" >"$OUTPUT"
echo "reference-pages: $(wc -l <"$OUTPUT") documents written to $OUTPUT"
