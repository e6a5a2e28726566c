#!/usr/bin/env python3
"""Writes tests/doc/data/gsf-streams.tsv: every stream of every corpus .doc as libgsf's
`gsf cat` reads it (file, path with characters below 0x20 as \\xNN, size, FNV-1a 64 of the
bytes); a file gsf cannot read is marked "!unreadable". The compound-file test compares the
reader's streams with it (running gsf per stream takes too long for every test run).

Run from the repository root with gsf (libgsf-bin) installed:
    python3 scripts/doc-oracles.py ../shared/corpus/doc
"""
import os
import re
import subprocess
import sys


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def escape(path):
    return ''.join('\\x%02X' % ord(c) if ord(c) < 0x20 or c == '\\' else c for c in path)


def doc_files(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            if name.lower().endswith('.doc'):
                found.append(os.path.join(folder, name))
    return sorted(found)


def gsf_streams(path):
    listing = subprocess.run(['gsf', 'list', path], capture_output=True)
    if listing.returncode != 0:
        return None
    rows = []
    entry = re.compile(r'^f\s+(?:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\s+)?(\d+) (.*)$')
    for raw in listing.stdout.split(b'\n')[1:]:
        match = entry.match(raw.decode('utf-8', 'surrogateescape'))
        if not match:
            continue
        name = match.group(2)
        data = subprocess.run(['gsf', 'cat', path, name.encode('utf-8', 'surrogateescape')], capture_output=True)
        if data.returncode != 0:
            continue
        rows.append((name, len(data.stdout), fnv1a64(data.stdout)))
    return rows


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '../shared/corpus/doc'
    out_dir = os.path.join('tests', 'doc', 'data')
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'gsf-streams.tsv'), 'w', encoding='utf-8') as out:
        for path in doc_files(root):
            rel = os.path.relpath(path, root)
            rows = gsf_streams(path)
            if rows is None:
                out.write('%s\t!unreadable\n' % rel)
                continue
            for name, size, digest in rows:
                out.write('%s\t%s\t%d\t%016x\n' % (rel, escape(name), size, digest))


if __name__ == '__main__':
    main()
