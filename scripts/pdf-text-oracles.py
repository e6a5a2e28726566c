#!/usr/bin/env python3
"""Takes the PDF text oracle the PDF text test reads: PDFs made by LibreOffice from corpus
documents (every agreement of docx/legal and the smaller files of the other .docx folders,
within a size budget) are written to tests/pdf/data/text/<folder>/, and the words pdftotext
reads on each of their pages, and on each page of the corpus's own PDFs (pdf/py-pdf), to
tests/pdf/data/pdftotext-words.tsv: file (relative to tests/pdf/data/text, or "corpus:" and
the path relative to the corpus folder), page number from 1, then the page's words, each
after a tab.

Run from the repository root, outside CI, with LibreOffice and poppler-utils installed:
    python3 scripts/pdf-text-oracles.py ../shared/corpus
"""
import os
import shutil
import subprocess
import sys
import tempfile

# Agreements up to this size are kept (most are 60 to 90 KB); each other folder's PDFs up to
# the smaller size, in name order, until the folder's budget is spent.
LEGAL_MAX = 80_000
OTHER_MAX = 20_000
OTHER_BUDGET = 200_000
OTHER_FOLDERS = ['mammoth', 'python-docx', 'pandoc', 'poi']


def convert(sources, out_dir, profile):
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--convert-to', 'pdf',
                    '--outdir', out_dir] + sources, capture_output=True, timeout=1800)


def page_words(path):
    run = subprocess.run(['pdftotext', '-enc', 'UTF-8', path, '-'], capture_output=True)
    if run.returncode != 0:
        return None
    pages = run.stdout.decode('utf-8', 'replace').split('\f')
    # The text ends with a form feed after the last page.
    if pages and pages[-1].strip() == '':
        pages.pop()
    return [page.split() for page in pages]


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else '../shared/corpus'
    data = os.path.join('tests', 'pdf', 'data')
    text_dir = os.path.join(data, 'text')
    shutil.rmtree(text_dir, ignore_errors=True)
    rows = []
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, 'profile')
        legal = sorted(os.path.join(corpus, 'docx', 'legal', name) for name in os.listdir(os.path.join(corpus, 'docx', 'legal')) if name.endswith('.docx'))
        convert(legal, os.path.join(work, 'legal'), profile)
        kept = []
        for name in sorted(os.listdir(os.path.join(work, 'legal'))):
            if os.path.getsize(os.path.join(work, 'legal', name)) <= LEGAL_MAX:
                kept.append(('legal', name))
        for folder in OTHER_FOLDERS:
            spent = 0
            sources = sorted(os.path.join(corpus, 'docx', folder, name) for name in os.listdir(os.path.join(corpus, 'docx', folder)) if name.endswith('.docx'))
            convert(sources, os.path.join(work, folder), profile)
            for name in sorted(os.listdir(os.path.join(work, folder))):
                size = os.path.getsize(os.path.join(work, folder, name))
                if size <= OTHER_MAX and spent + size <= OTHER_BUDGET:
                    kept.append((folder, name))
                    spent += size
        for folder, name in kept:
            os.makedirs(os.path.join(text_dir, folder), exist_ok=True)
            shutil.copyfile(os.path.join(work, folder, name), os.path.join(text_dir, folder, name))
            words = page_words(os.path.join(text_dir, folder, name))
            if words is not None:
                rows += [(folder + '/' + name, n + 1, page) for n, page in enumerate(words)]
    pdfs = os.path.join(corpus, 'pdf', 'py-pdf')
    for name in sorted(os.listdir(pdfs)):
        if not name.endswith('.pdf'):
            continue
        words = page_words(os.path.join(pdfs, name))
        if words is not None:
            rows += [('corpus:pdf/py-pdf/' + name, n + 1, page) for n, page in enumerate(words)]
    with open(os.path.join(data, 'pdftotext-words.tsv'), 'w', encoding='utf-8') as out:
        for name, page, words in rows:
            out.write('\t'.join([name, str(page)] + words) + '\n')


if __name__ == '__main__':
    main()
