#!/usr/bin/env python3
# The opcodes a redline shows, from Python's difflib: one JSON array a line, [original tokens,
# modified tokens, original has a final mark, modified has a final mark]; the final marks are
# the last tokens when present and are left out of the matching. Prints one line per input:
# "tag i1 i2 j1 j2" steps joined by ";".
#
# The matcher's opcodes get the final marks joined on (an equal step when both sides have one,
# else part of a change); a replacement followed by an equal step that starts with a line break,
# whose one side holds line breaks and the other none, keeps its first paragraph, the line break
# after it taken as the equal one and the whole paragraphs after it as a deletion or insertion;
# then every pure insertion or deletion is slid between its equal neighbours to the place that
# best follows the paragraphs: one point for starting at the start or after a line break, one for
# ending with a line break; the most points win, then the least distance, then the later place.
# An equal step between two changes keeps one token.
import difflib
import json
import sys

TAGS = {"insert": "I", "delete": "D", "replace": "R", "equal": "E"}


def tag_of(i1, i2, j1, j2):
    if i2 > i1 and j2 > j1:
        return "R"
    return "D" if i2 > i1 else "I"


def joined_final_marks(steps, a_count, b_count, a_final, b_final):
    di, dj = int(a_final), int(b_final)
    if not di and not dj:
        return steps
    equal = di and dj
    if steps and (steps[-1][0] == "E") == bool(equal):
        tag, i1, i2, j1, j2 = steps[-1]
        i2 += di
        j2 += dj
        steps[-1] = ["E" if equal else tag_of(i1, i2, j1, j2), i1, i2, j1, j2]
        return steps
    i1, j1 = a_count, b_count
    steps.append(["E" if equal else tag_of(i1, i1 + di, j1, j1 + dj), i1, i1 + di, j1, j1 + dj])
    return steps


def split_paragraphs(steps, a, b):
    out = []
    h = 0
    while h < len(steps):
        tag, i1, i2, j1, j2 = steps[h]
        after = steps[h + 1] if h + 1 < len(steps) else None
        room = after is not None and after[0] == "E" and (after[2] - after[1] >= 2 or h + 2 == len(steps))
        if tag != "R" or not room or a[i2] != "\n":
            out.append(steps[h])
            h += 1
            continue
        k = next((x for x in range(i1, i2) if a[x] == "\n"), i2)
        m = next((x for x in range(j1, j2) if b[x] == "\n"), j2)
        deletes = k < i2
        if deletes == (m < j2):
            out.append(steps[h])
            h += 1
            continue
        if deletes:
            first = [tag_of(i1, k, j1, j2), i1, k, j1, j2]
            kept = ["E", k, k + 1, j2, j2 + 1]
            whole = ["D", k + 1, i2 + 1, j2 + 1, j2 + 1]
        else:
            first = [tag_of(i1, i2, j1, m), i1, i2, j1, m]
            kept = ["E", i2, i2 + 1, m, m + 1]
            whole = ["I", i2 + 1, i2 + 1, m + 1, j2 + 1]
        out += [first, kept, whole]
        after[1] += 1
        after[3] += 1
        h += 2 if after[1] == after[2] else 1
    return out


def slid(steps, a, b):
    count = len(steps)
    first = last = None
    for h in range(count):
        tag, i1, i2, j1, j2 = steps[h]
        if tag not in ("I", "D"):
            continue
        tokens, start, end = (a, i1, i2) if tag == "D" else (b, j1, j2)
        before = steps[h - 1] if h > 0 else None
        after = steps[h + 1] if h + 1 < count else None
        room_before = before[2] - before[1] - (1 if h >= 2 else 0) if before else 0
        room_after = after[2] - after[1] - (1 if h + 2 < count else 0) if after else 0
        left = 0
        while left < room_before and tokens[start - left - 1] == tokens[end - left - 1]:
            left += 1
        right = 0
        while right < room_after and tokens[start + right] == tokens[end + right]:
            right += 1

        def points(shift):
            at_start = start + shift == 0 or tokens[start + shift - 1] == "\n"
            return int(at_start) + int(tokens[end + shift - 1] == "\n")

        best = max(range(-left, right + 1), key=lambda shift: (points(shift), -abs(shift), shift))
        if points(best) == points(0):
            best = 0
        if best == 0:
            continue
        steps[h] = [tag, i1 + best, i2 + best, j1 + best, j2 + best]
        if before:
            before[2] += best
            before[4] += best
        else:
            first = ["E", i1, i1 + best, j1, j1 + best]
        if after:
            after[1] += best
            after[3] += best
        else:
            last = ["E", i2 + best, i2, j2 + best, j2]
    if first:
        steps.insert(0, first)
    if last:
        steps.append(last)
    return [step for step in steps if step[1] != step[2] or step[3] != step[4]]


with open(sys.argv[1], encoding="utf-8") as pairs:
    for line in pairs:
        a, b, a_final, b_final = json.loads(line)
        a_compared = a[:-1] if a_final else a
        b_compared = b[:-1] if b_final else b
        matcher = difflib.SequenceMatcher(None, a_compared, b_compared, autojunk=False)
        steps = [[TAGS[tag], i1, i2, j1, j2] for tag, i1, i2, j1, j2 in matcher.get_opcodes()]
        steps = joined_final_marks(steps, len(a_compared), len(b_compared), a_final, b_final)
        steps = split_paragraphs(steps, a, b)
        steps = slid(steps, a, b)
        print(";".join(f"{tag} {i1} {i2} {j1} {j2}" for tag, i1, i2, j1, j2 in steps))
