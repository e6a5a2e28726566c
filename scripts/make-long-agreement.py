#!/usr/bin/env python3
"""Writes a long agreement for measuring the real window: the body of a corpus agreement
repeated until it runs to about the pages asked for (numbered clauses, headings that keep
with the next, tables and section breaks as the original has them).

    scripts/make-long-agreement.py SOURCE.docx COPIES OUT.docx

With ../shared/corpus/docx/legal/common-paper-design-partner-agreement.docx, 30 copies give
about 120 pages.
"""
import re
import sys
import zipfile


def repeated_body(document_xml: str, copies: int) -> str:
    opening = re.search(r"<w:body>", document_xml)
    closing = document_xml.rfind("</w:body>")
    if not opening or closing < 0:
        raise SystemExit("no w:body in word/document.xml")
    body = document_xml[opening.end():closing]
    # The body's own section properties close it once, after every copy.
    last_section = body.rfind("<w:sectPr")
    content, section = (body[:last_section], body[last_section:]) if last_section >= 0 else (body, "")
    return document_xml[:opening.end()] + content * copies + section + document_xml[closing:]


def main() -> None:
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    source, copies, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if copies < 1:
        raise SystemExit("COPIES must be at least 1")
    with zipfile.ZipFile(source) as original, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as written:
        for entry in original.infolist():
            data = original.read(entry.filename)
            if entry.filename == "word/document.xml":
                data = repeated_body(data.decode("utf-8"), copies).encode("utf-8")
            written.writestr(entry, data)


if __name__ == "__main__":
    main()
