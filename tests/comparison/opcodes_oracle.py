#!/usr/bin/env python3
# Opcodes of Python's difflib for pairs of token lists, one pair a line: the original's tokens,
# a tab, the modified tokens, each list separated by spaces. Prints one line per pair:
# "tag i1 i2 j1 j2" steps joined by ";".
import difflib
import sys

TAGS = {"insert": "I", "delete": "D", "replace": "R", "equal": "E"}

with open(sys.argv[1], encoding="utf-8") as pairs:
    for line in pairs:
        original, modified = line.rstrip("\n").split("\t")
        a = original.split(" ") if original else []
        b = modified.split(" ") if modified else []
        steps = difflib.SequenceMatcher(None, a, b, autojunk=False).get_opcodes()
        print(";".join(f"{TAGS[tag]} {i1} {i2} {j1} {j2}" for tag, i1, i2, j1, j2 in steps))
