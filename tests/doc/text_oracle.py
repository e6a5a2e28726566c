#!/usr/bin/env python3
"""The text oracle of the .doc reader: for each text the reader wrote (<out>/<file name>.txt,
the main text; <file name>.fields the same with field instructions), the same document's main text by `antiword -w 0` (`catdoc -w` where antiword
refuses it), both as word sequences without note markers and table bars, compared by
difflib's SequenceMatcher (no automatic junk). Prints one line per file:
<file name> <tab> <ratio> <tab> <tool>, the ratio -1 when neither tool reads the file.
Where the reader wrote notes (<file name>.notes: footnotes, endnotes, then text boxes), a
fourth column compares them with what antiword prints after the main text (catdoc prints
notes in their places: there the main text and the notes together are compared).

    text_oracle.py <folder of the .doc files> <folder of the reader's texts>
"""
import difflib
import os
import re
import subprocess
import sys

# Note and comment markers ([1], [*], [pic], [A1]) and table bars are antiword's own.
MARKERS = re.compile(r'\[(?:\d+|\*|pic|[A-Za-z]+\d*)\]|\|')


# antiword prints the notes and text boxes after the main text, each part after this line.
SEPARATOR = '\n-----------------------\n'


# A list label at the start of a line (a number, a letter or a numeral with its stop, a
# bullet): antiword prints list labels, the reader's main text has none (lists come with the
# conversion). Stripped from both texts alike.
LABEL = re.compile(r'^[ \t]*(?:[^\w\s(]|\(?\d+(?:[.)]\d+)*[.)]?|\(?[a-zA-Z][.)]|\(?[ivxlcdmIVXLCDM]+[.)])[ \t]+(?=\S)', re.M)


def words(text):
    return MARKERS.sub(' ', LABEL.sub('', text)).split()


def main_text(text):
    cut = text.find(SEPARATOR)
    return text if cut < 0 else text[:cut]


def oracle(path):
    """The tool that reads the file and its text; the tool's name gets " unstable" when a
    second run prints something else (antiword reads memory it did not set in some damaged
    files)."""
    for tool in (['antiword', '-w', '0'], ['catdoc', '-w']):
        result = subprocess.run(tool + [path], capture_output=True)
        text = result.stdout.decode('utf-8', 'replace')
        if result.returncode == 0 and text.strip():
            again = subprocess.run(tool + [path], capture_output=True)
            return tool[0] + ('' if again.stdout == result.stdout else ' unstable'), text
    return None, None


def main():
    docs, texts = sys.argv[1], sys.argv[2]
    for name in sorted(os.listdir(texts)):
        if not name.endswith('.txt'):
            continue
        source = os.path.join(docs, name[:-4])
        tool, text = oracle(source)
        if tool is None:
            print('%s\t-1\tnone' % name[:-4])
            continue
        # catdoc prints field instructions with their results: compare with the text that has them.
        mine = os.path.join(texts, name[:-4] + '.fields' if tool.startswith('catdoc') else name)
        with open(mine, encoding='utf-8', errors='replace') as f:
            ours = words(f.read())
        theirs = words(main_text(text))
        ratio = difflib.SequenceMatcher(None, ours, theirs, autojunk=False).ratio() if ours or theirs else 1.0
        notes = ''
        notes_path = os.path.join(texts, name[:-4] + '.notes')
        if os.path.exists(notes_path):
            with open(notes_path, encoding='utf-8', errors='replace') as f:
                our_notes = words(f.read())
            if tool.startswith('catdoc'):
                our_notes, their_notes = ours + our_notes, theirs
            else:
                cut = text.find(SEPARATOR)
                their_notes = words(text[cut:].replace(SEPARATOR.strip(), ' ')) if cut >= 0 else []
            notes = '\t%.4f' % difflib.SequenceMatcher(None, our_notes, their_notes, autojunk=False).ratio()
        print('%s\t%.4f\t%s%s' % (name[:-4], ratio, tool, notes))
        sys.stdout.flush()


if __name__ == '__main__':
    main()
