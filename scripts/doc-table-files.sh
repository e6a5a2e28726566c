#!/usr/bin/env bash
# Writes the .doc files of the table test (never needed by CI; the files are committed):
# every agreement of ../shared/corpus/docx/legal and the corpus .docx files with tables (five
# large ones left out), saved as Word 97-2003 by LibreOffice. The test reads each source .docx
# beside its .doc with our own reader and compares their tables:
#   tests/doc/data/tables/legal/<name>.doc      from docx/legal/<name>.docx
#   tests/doc/data/tables/corpus/<dir>--<name>.doc  from docx/<dir>/<name>.docx
# Run from the repository root with LibreOffice (libreoffice-writer-nogui) installed.
set -euo pipefail
source scripts/libreoffice-common.sh
corpus=../shared/corpus/docx
out=tests/doc/data/tables
mkdir -p "$out/legal" "$out/corpus" "$work/in"

soffice "$profile" --headless --convert-to doc --outdir "$out/legal" "$corpus"/legal/*.docx >/dev/null

# Files with tables, but those whose .doc would be large (pictures, attachments).
for file in "$corpus"/{poi,pandoc,python-docx,mammoth}/*.docx; do
    case "$(basename "$file" .docx)" in
        bug65649 | bug59058 | drawing | WordWithAttachments | bib-chernigovka.netdo.ru_download_docs_17459) continue ;;
    esac
    unzip -p "$file" word/document.xml 2>/dev/null | grep -q '<w:tbl>' || continue
    folder=$(basename "$(dirname "$file")")
    cp "$file" "$work/in/$folder--$(basename "$file")"
done
soffice "$profile" --headless --convert-to doc --outdir "$out/corpus" "$work"/in/*.docx >/dev/null
