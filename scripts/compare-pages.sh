#!/usr/bin/env bash
# Shows pages of a document as Quarvel lays them out beside LibreOffice's, for review (outside
# CI): scripts/compare-pages.sh DOC [PAGES]
#   DOC    a .docx (or .doc)
#   PAGES  page numbers from 1, as "1,3,5-7" (default: 1-3)
# Quarvel runs under Xvfb in a window tall enough for the pages asked for and takes a picture of
# them; LibreOffice exports the document to PDF and pdftoppm renders the same pages at the
# resolution Quarvel drew them at. Each page is written side by side, Quarvel left, as
# build/compare/<name>-page-<n>.png (QUARVEL_COMPARE_DIR names another folder).
# Needs: xvfb-run, LibreOffice (soffice), pdftoppm and pdfinfo (poppler-utils), ImageMagick.
set -euo pipefail

if [ "$#" -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 DOC [PAGES]" >&2
  exit 2
fi
DOC=$(realpath "$1")
PAGES=${2:-1-3}
cd "$(dirname "$0")/.."

for tool in xvfb-run soffice pdftoppm pdfinfo convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing" >&2
    exit 1
  fi
done

# The page numbers asked for, one a line.
pages() {
  local part
  for part in ${PAGES//,/ }; do
    if [[ "$part" =~ ^([0-9]+)-([0-9]+)$ ]]; then
      seq "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
    elif [[ "$part" =~ ^[0-9]+$ ]]; then
      echo "$part"
    else
      echo "$0: not a page list: $PAGES" >&2
      exit 2
    fi
  done
}
PAGE_LIST=$(pages)
LAST=$(echo "$PAGE_LIST" | sort -n | tail -1)

BUILD_DIR=${QUARVEL_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j 3 --target quarvel >/dev/null
PROGRAM="$BUILD_DIR/src/quarvel/quarvel"

OUT=${QUARVEL_COMPARE_DIR:-build/compare}
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
NAME=$(basename "${DOC%.*}")

# LibreOffice's pages, and the page size in points.
soffice --headless --convert-to pdf --outdir "$WORK" "$DOC" >/dev/null 2>&1
PDF="$WORK/$NAME.pdf"
if [ ! -f "$PDF" ]; then
  echo "$0: LibreOffice wrote no PDF for $DOC" >&2
  exit 1
fi
read -r PAGE_W PAGE_H < <(pdfinfo "$PDF" | awk '/^Page size:/ { print $3, $5; exit }')

# Quarvel's pages: a window as tall as the pages up to the last asked for (at 1.25 pixels a
# point and 20 pixels between pages), a picture once the document is laid out.
HEIGHT=$(awk -v h="$PAGE_H" -v n="$LAST" 'BEGIN { v = int(n * (h * 1.25 + 20) + 400); if (v > 16000) v = 16000; print v }')
SHOT="$WORK/quarvel.png"
printf 'wait laid-out\nscreenshot %s\nclose\n' "$SHOT" > "$WORK/script"
QUARVEL_SKIP_DELEGATION=1 QUARVEL_INPUT_SCRIPT="$WORK/script" \
  xvfb-run -a -s "-screen 0 1600x${HEIGHT}x24 -nolisten tcp" "$PROGRAM" "$DOC" >/dev/null 2>&1 || true
if [ ! -f "$SHOT" ]; then
  echo "$0: Quarvel wrote no picture" >&2
  exit 1
fi

# The pages are the white sheets: the first one's corner and width give the scale.
read -r SHEET_W SHEET_X SHEET_Y < <(convert "$SHOT" -fuzz 1% -fill black +opaque white -trim -format '%w %X %Y\n' info: | tr -d '+')
SCALE=$(awk -v w="$SHEET_W" -v pw="$PAGE_W" 'BEGIN { print w / pw }')
SHEET_H=$(awk -v s="$SCALE" -v h="$PAGE_H" 'BEGIN { printf "%d", h * s + 0.5 }')
DPI=$(awk -v s="$SCALE" 'BEGIN { printf "%d", 72 * s + 0.5 }')

for page in $PAGE_LIST; do
  TOP=$(awk -v y="$SHEET_Y" -v h="$SHEET_H" -v p="$page" 'BEGIN { printf "%d", y + (p - 1) * (h + 20) }')
  convert "$SHOT" -crop "${SHEET_W}x${SHEET_H}+${SHEET_X}+${TOP}" +repage "$WORK/ours-$page.png"
  pdftoppm -png -r "$DPI" -f "$page" -l "$page" -singlefile "$PDF" "$WORK/lo-$page"
  if [ ! -f "$WORK/lo-$page.png" ]; then
    echo "$0: LibreOffice has no page $page" >&2
    continue
  fi
  convert "$WORK/ours-$page.png" "$WORK/lo-$page.png" -background gray +append "$OUT/$NAME-page-$page.png"
  echo "$OUT/$NAME-page-$page.png"
done
