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
[ -n "${QUARVEL_COMPARE_KEEP:-}" ] || trap 'rm -rf "$WORK"' EXIT
NAME=$(basename "${DOC%.*}")

# LibreOffice's pages, and the page size in points.
soffice "-env:UserInstallation=file://$WORK/libreoffice" --headless --convert-to pdf --outdir "$WORK" "$DOC" >/dev/null 2>&1
PDF="$WORK/$NAME.pdf"
if [ ! -f "$PDF" ]; then
  echo "$0: LibreOffice wrote no PDF for $DOC" >&2
  exit 1
fi
read -r PAGE_W PAGE_H < <(pdfinfo "$PDF" | awk '/^Page size:/ { print $3, $5; exit }')

# Quarvel's pages, without formatting marks, in a home of its own: a first run writes the
# settings file, whose marks are then turned off.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CACHE_HOME="$WORK/home/cache"
mkdir -p "$HOME"
run_quarvel() {
  QUARVEL_SKIP_DELEGATION=1 QUARVEL_INPUT_SCRIPT="$1" \
    xvfb-run -a -s "-screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp" "$PROGRAM" "${@:2}" >/dev/null 2>&1 || true
}
SCREEN_W=1600
printf 'close\n' > "$WORK/first"
SCREEN_H=900 run_quarvel "$WORK/first"
sed -i 's/"formatting_marks":true/"formatting_marks":false/' "$XDG_DATA_HOME"/com.Quarvel-Zivoz.quarvel/data.json

# A window as tall as the pages up to the last asked for (about 1.25 pixels a point and 20
# pixels between pages, at most 16000 pixels: past that the view is zoomed out), a picture
# once the document is laid out.
PITCH=$(awk -v h="$PAGE_H" 'BEGIN { print h * 1.25 + 20 }')
SCREEN_H=$(awk -v p="$PITCH" -v n="$LAST" 'BEGIN { v = int(n * p + 300); if (v > 16000) v = 16000; print v }')
ZOOM_OUT=$(awk -v p="$PITCH" -v n="$LAST" -v s="$SCREEN_H" 'BEGIN { k = 0; while (k < 8 && n * p * (1 - 0.1 * k) + 300 > s) k++; print k }')
SHOT="$WORK/quarvel.png"
{
  echo "window-size $SCREEN_W $SCREEN_H"
  echo "wait laid-out"
  if [ "$ZOOM_OUT" -gt 0 ]; then
    echo "pointer 800 200"
    for ((k = 0; k < ZOOM_OUT; ++k)); do echo "key Ctrl+Minus"; done
  fi
  echo "wait pictures"
  echo "screenshot $SHOT"
  echo "close"
} > "$WORK/script"
run_quarvel "$WORK/script" "$DOC"
if [ ! -f "$SHOT" ]; then
  echo "$0: Quarvel wrote no picture" >&2
  exit 1
fi

# The pages are the white sheets on the grey view: their left edge and width from the first
# row of the picture with a long run of white (a sheet's top margin), their tops and heights
# from the runs of white down the sheets' left margin.
read -r SHEET_X SHEET_W < <(convert "$SHOT" -crop "${SCREEN_W}x1200+0+0" +repage -depth 8 txt:- |
  awk -F'[ ,:]+' '
    NR > 1 { x = $1; y = $2
      if (y != row) { if (best >= 400) { print best_x, best; done = 1; exit } row = y; run = 0; best = 0 }
      if ($0 ~ /#FFFFFF/) { if (run == 0) run_x = x; run++; if (run > best) { best = run; best_x = run_x } } else run = 0 }
    BEGIN { row = -1 }')
if [ -z "${SHEET_W:-}" ]; then
  echo "$0: no page in Quarvel's picture" >&2
  exit 1
fi
SCALE=$(awk -v w="$SHEET_W" -v pw="$PAGE_W" 'BEGIN { print w / pw }')
DPI=$(awk -v s="$SCALE" 'BEGIN { printf "%d", 72 * s + 0.5 }')
MIN_RUN=$(awk -v s="$SCALE" -v h="$PAGE_H" 'BEGIN { printf "%d", s * h * 0.9 }')
mapfile -t SHEETS < <(convert "$SHOT" -crop "1x${SCREEN_H}+$((SHEET_X + 2))+0" +repage -depth 8 txt:- |
  awk -F'[ ,:]+' -v min="$MIN_RUN" '
    NR > 1 { white = ($0 ~ /#FFFFFF/); y = $2
      if (white && start < 0) start = y
      if (!white && start >= 0) { if (y - start >= min) print start, y - start; start = -1 } }
    BEGIN { start = -1 }
    END { if (start >= 0 && y + 1 - start >= min) print start, y + 1 - start }')

for page in $PAGE_LIST; do
  if [ "$page" -gt "${#SHEETS[@]}" ]; then
    echo "$0: Quarvel shows no page $page" >&2
    continue
  fi
  read -r TOP SHEET_H <<<"${SHEETS[$((page - 1))]}"
  convert "$SHOT" -crop "${SHEET_W}x${SHEET_H}+${SHEET_X}+${TOP}" +repage "$WORK/ours-$page.png"
  pdftoppm -png -r "$DPI" -f "$page" -l "$page" -singlefile "$PDF" "$WORK/lo-$page"
  if [ ! -f "$WORK/lo-$page.png" ]; then
    echo "$0: LibreOffice has no page $page" >&2
    continue
  fi
  convert "$WORK/ours-$page.png" "$WORK/lo-$page.png" -background gray +append "$OUT/$NAME-page-$page.png"
  echo "$OUT/$NAME-page-$page.png"
done
