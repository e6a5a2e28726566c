#!/usr/bin/env python3
"""Writes the .doc conversion's oracles taken from LibreOffice (never needed by CI; the files
it writes are committed):

- tests/doc/golden/headers/<file>.txt: each page's header and footer text in LibreOffice's PDF
  of the .doc (`pdftotext` of the page's top and bottom margin), for the files below;
- tests/doc/golden/textboxes/<file>.txt: the text of LibreOffice's PDF of the converted and
  saved .docx (the test checks that each text box's words appear in it, in order);
- tests/doc/data/lists-margins.labels.txt: LibreOffice's text export of lists-margins.doc,
  whose list labels stand for antiword's (antiword refuses that file).

Run from the repository root with LibreOffice (libreoffice-writer-nogui) and poppler-utils
installed, after writing the converted documents with the conversion test:
    QUARVEL_CORPUS_OUT=/tmp/converted build/release/tests/doc/test_doc --gtest_filter=DocConversion.Every*
    python3 scripts/doc-libreoffice-oracles.py ../shared/corpus/doc/poi /tmp/converted
"""
import os
import shutil
import subprocess
import sys
import tempfile

HEADER_FILES = ['DiffFirstPageHeadFoot.doc', 'ThreeColHeadFoot.doc', 'HeaderFooterUnicode.doc', 'PageSpecificHeadFoot.doc']
TEXTBOX_FILES = ['Bug46817.doc', 'test-fields.doc']


def convert(source, target_format, folder):
    subprocess.run(['soffice', '--headless', '--convert-to', target_format, '--outdir', folder, source], check=True, capture_output=True)
    stem = os.path.splitext(os.path.basename(source))[0]
    return os.path.join(folder, stem + '.' + target_format.split(':')[0])


def pdf_text(pdf, page, top, height, width):
    out = subprocess.run(['pdftotext', '-f', str(page), '-l', str(page), '-x', '0', '-y', str(top), '-W', str(width), '-H', str(height), pdf, '-'],
                         check=True, capture_output=True).stdout.decode('utf-8')
    return ' '.join(out.split())


def page_size(pdf):
    info = subprocess.run(['pdfinfo', pdf], check=True, capture_output=True).stdout.decode()
    pages = int(next(l for l in info.splitlines() if l.startswith('Pages:')).split()[1])
    size = next(l for l in info.splitlines() if l.startswith('Page size:')).split()
    return pages, float(size[2]), float(size[4])


def main():
    docs, converted = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    try:
        os.makedirs('tests/doc/golden/headers', exist_ok=True)
        for name in HEADER_FILES:
            pdf = convert(os.path.join(docs, name), 'pdf', work)
            pages, width, height = page_size(pdf)
            # The margins of these files are an inch: headers and footers lie within them.
            lines = []
            for page in range(1, pages + 1):
                lines.append('page %d header: %s' % (page, pdf_text(pdf, page, 0, 72, int(width))))
                lines.append('page %d footer: %s' % (page, pdf_text(pdf, page, int(height) - 72, 72, int(width))))
            with open('tests/doc/golden/headers/%s.txt' % name, 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines) + '\n')
        os.makedirs('tests/doc/golden/textboxes', exist_ok=True)
        for name in TEXTBOX_FILES:
            saved = os.path.join(work, name + 'x')
            shutil.copy(os.path.join(converted, name + 'x'), saved)
            pdf = convert(saved, 'pdf', work)
            text = subprocess.run(['pdftotext', pdf, '-'], check=True, capture_output=True).stdout.decode('utf-8')
            with open('tests/doc/golden/textboxes/%s.txt' % name, 'w', encoding='utf-8') as f:
                f.write(text)
        labels = convert(os.path.join(docs, 'lists-margins.doc'), 'txt:Text (encoded):UTF8', work)
        with open(labels, encoding='utf-8-sig') as f:
            text = f.read()
        with open('tests/doc/data/lists-margins.labels.txt', 'w', encoding='utf-8') as f:
            f.write(text)
    finally:
        shutil.rmtree(work)


if __name__ == '__main__':
    main()
