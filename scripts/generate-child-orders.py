#!/usr/bin/env python3
"""Writes src/docx/core/ChildOrders.def: for each element kind, the order in which the schema
wants its children, read from the schema data files.

    generate-child-orders.py [--check] [schemas folder [output file]]

The schemas folder is ../shared/schemas and the output src/docx/core/ChildOrders.def unless
given. With --check nothing is written: the exit status is 1 when the output file differs from
what the schema data gives.

A slot holds the names that share one place (the alternatives of a choice); a slot whose place
may hold several children (a repeated element or choice) ends in "*". A kind is listed
only when its content model can be put in order by a stable sort over its children: a repeated
sequence of several places (a, b, a, b ...) cannot. Where one name has several content models
(w:rPr of a run and of a paragraph mark, w:sectPr and the one inside w:sectPrChange), their
orders are merged into one that keeps each of them; models that cannot be sorted are left
out of the merge, and a kind whose models contradict each other is not listed.

EXTENSIONS adds what the schema data lacks: elements of the transitional standard that the
data leaves out (w:smartTagType in w:settings)."""

import json
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
arguments = sys.argv[1:]
check = "--check" in arguments
arguments = [a for a in arguments if a != "--check"]
schemas = pathlib.Path(arguments[0]) if len(arguments) > 0 else root.parent / "shared" / "schemas"
output = pathlib.Path(arguments[1]) if len(arguments) > 1 else root / "src/docx/core/ChildOrders.def"
if not schemas.is_dir():
    sys.exit(f"no schema data at {schemas}")

# Names the schema data leaves out of a content model: (parent, name, the name it follows).
EXTENSIONS = [
    ("w:settings", "w:smartTagType", "w:readModeInkLockDown"),
]


class Unsortable(Exception):
    pass


def repeated(item):
    occurs = item.get("Occurs")
    if occurs is None:
        return False
    # Several entries are versions of the format: the most permissive counts.
    return any("Max" not in o or o["Max"] > 1 for o in occurs)


def flatten(item, many, in_repetition=False):
    """The slots of a particle, each a list of names. The alternatives of a choice that cannot
    repeat get places of their own, in the order listed (a file holds one of them); those of a
    repeating choice share one place, so that their mix keeps its order. Names that may occur
    several times go to `many`."""
    kind = item.get("Kind")
    in_repetition = in_repetition or repeated(item)
    if kind is None:
        name = item["Name"].split("/")[-1]
        if in_repetition:
            many.add(name)
        slots = [[name]]
    elif kind == "Any":
        slots = []
    elif kind == "Choice" and not in_repetition:
        slots = []
        for child in item.get("Items", []):
            for slot in flatten(child, many, in_repetition):
                if not any(n in s for s in slots for n in slot):
                    slots.append(slot)
    elif kind in ("Choice", "All"):
        names = []
        for child in item.get("Items", []):
            for slot in flatten(child, many, in_repetition):
                names.extend(n for n in slot if n not in names)
        slots = [names] if names else []
    else:  # Sequence, Group
        slots = []
        for child in item.get("Items", []):
            slots.extend(flatten(child, many, in_repetition))
    if repeated(item) and len(slots) > 1:
        raise Unsortable()
    return slots


kinds = []
for line in (root / "src/docx/core/ElementKinds.def").read_text().splitlines():
    m = re.match(r'QUARVEL_ELEMENT_KIND\(\d+, "([^"]+)", (\w+), \w+, \w+, [\w:]+\)', line)
    if m:
        kinds.append((m.group(1), m.group(2)))

orders = {}
many = {}
for path in sorted(schemas.glob("*.json")):
    for entry in json.loads(path.read_text()).get("Types", []):
        name = entry["Name"].split("/")[-1]
        particle = entry.get("Particle")
        if particle is None:
            continue
        # A content model that is one choice holds one of its alternatives: nothing to order.
        inner = particle
        while inner.get("Kind") in ("Sequence", "Group") and len(inner.get("Items", [])) == 1:
            inner = inner["Items"][0]
        repeats = set()
        try:
            slots = flatten(particle, repeats, inner.get("Kind") == "Choice")
        except Unsortable:
            slots = None
        orders.setdefault(name, []).append(slots)
        # A child may occur several times only where every content model of the name lets it.
        if slots is not None:
            named = {n for slot in slots for n in slot}
            held = many.setdefault(name, {})
            for n in named:
                held[n] = held.get(n, True) and n in repeats

def merge(candidates):
    """One order of slots that keeps the order of every candidate, or None when they
    contradict each other. Names sharing a place in any candidate share one in the result."""
    group = {}

    def find(name):
        while group[name] != name:
            group[name] = group[group[name]]
            name = group[name]
        return name

    first_seen = []
    for slots in candidates:
        for slot in slots:
            for name in slot:
                if name not in group:
                    group[name] = name
                    first_seen.append(name)
            for name in slot[1:]:
                a, b = find(slot[0]), find(name)
                if a != b:
                    group[b] = a
    before = {}
    for slots in candidates:
        for earlier, later in zip(slots, slots[1:]):
            a, b = find(earlier[0]), find(later[0])
            if a == b:
                return None
            before.setdefault(a, set()).add(b)
    roots = []
    for name in first_seen:
        if find(name) not in roots:
            roots.append(find(name))
    incoming = {r: 0 for r in roots}
    for a, laters in before.items():
        for b in laters:
            incoming[b] += 1
    ordered = []
    ready = [r for r in roots if incoming[r] == 0]
    while ready:
        r = ready.pop(0)
        ordered.append(r)
        for b in sorted(before.get(r, ()), key=roots.index):
            incoming[b] -= 1
            if incoming[b] == 0:
                ready.append(b)
        ready.sort(key=roots.index)
    if len(ordered) != len(roots):
        return None
    return [[n for n in first_seen if find(n) == r] for r in ordered]


for parent, name, after in EXTENSIONS:
    for slots in orders.get(parent, []):
        if slots is None or any(name in slot for slot in slots):
            continue
        at = next(i for i, slot in enumerate(slots) if after in slot)
        slots.insert(at + 1, [name])

lines = [
    "// Generated by scripts/generate-child-orders.py from the schema data; do not edit.",
    "// The order of each kind's children: one string a place, names sharing a place separated",
    "// by blanks, and \"*\" after a place that may hold several children.",
    "// QUARVEL_CHILD_ORDER(Kind, places...)",
    "",
]
for xml_name, record in kinds:
    candidates = [c for c in orders.get(xml_name, []) if c is not None]
    if not candidates:
        continue
    slots = candidates[0] if all(c == candidates[0] for c in candidates) else merge(candidates)
    if slots is None:
        continue
    if len(slots) < 2:
        continue
    places = ", ".join('"' + " ".join(slot) + ("*" if any(many[xml_name].get(n, True) for n in slot) else "") + '"' for slot in slots)
    lines.append(f"QUARVEL_CHILD_ORDER({record}, {places})")

text = "\n".join(lines) + "\n"
if check:
    held = output.read_text() if output.exists() else ""
    if held != text:
        import difflib
        sys.stdout.writelines(difflib.unified_diff(held.splitlines(True), text.splitlines(True), str(output), "generated"))
        sys.exit(f"{output} differs from what the schema data gives; run scripts/generate-child-orders.py")
    print(f"{output.name} matches the schema data ({len(lines) - 5} kinds)")
else:
    output.write_text(text)
    print(f"{len(lines) - 5} kinds", file=sys.stderr)
