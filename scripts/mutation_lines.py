#!/usr/bin/env python3
"""Lines and mutations for scripts/mutation-sample.sh.

  mutation_lines.py sync SOURCE COPY
      Makes COPY hold the files of the checkout SOURCE that git tracks (and
      the new files it does not ignore), leaving files whose contents did not
      change untouched, so that a build in the copy rebuilds only what
      changed.
  mutation_lines.py list SEED ROOT FOLDER...
      Prints every mutant of the C++ sources and headers below the folders
      (headers hold inline functions, templates and named constants), one
      per line in an order fixed by SEED: file, line, column, old text, new
      text and the kind, separated by tabs. Each line that does work gives
      one mutant.
  mutation_lines.py apply FILE LINE COLUMN OLD NEW
      Replaces OLD at the column of the line by NEW.

A line does work when it holds a comparison, an arithmetic or logical
operator, a numeric constant or a call whose result is used. Comments,
preprocessor lines, rows of data tables and generated files are passed over.
Operators are found with the blanks that the code's layout puts around binary
operators, which tells them from template brackets, pointers and references.
"""

import os
import random
import re
import signal
import subprocess
import sys

KEYWORDS = {
    "if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "catch", "case", "new",
    "delete", "throw", "static_assert", "noexcept", "operator", "defined", "alignas", "typeid",
}

# Binary operators, written with the blanks around them, and their mutants.
OPERATORS = [
    ("relational", " <= ", " < "),
    ("relational", " >= ", " > "),
    ("relational", " < ", " <= "),
    ("relational", " > ", " >= "),
    ("relational", " == ", " != "),
    ("relational", " != ", " == "),
    ("arithmetic", " += ", " -= "),
    ("arithmetic", " -= ", " += "),
    ("arithmetic", " *= ", " /= "),
    ("arithmetic", " /= ", " *= "),
    ("arithmetic", " + ", " - "),
    ("arithmetic", " - ", " + "),
    ("arithmetic", " * ", " / "),
    ("arithmetic", " / ", " * "),
    ("arithmetic", " % ", " * "),
    ("logical", " && ", " || "),
    ("logical", " || ", " && "),
]

NUMBER = re.compile(r"(?<![\w.])(\d+\.\d*|\.\d+|\d+)([eE][+-]?\d+)?([fFuUlL]*)(?![\w.'])")
CALL = re.compile(r"(?<![\w.>:])((?:[A-Za-z_]\w*(?:::|\.|->))*([A-Za-z_]\w*))\(")
NEGATION = re.compile(r"(?<![\w)\]])!(?!=)")
DATA_ROW = re.compile(r"^[\s\d.,{}()xXa-fA-FuUlL+\-eE]*$")
ARRAY_DECLARATION = re.compile(r"^\s*(?:[\w:<>*&]+\s+)+\**\w+\[\d+\]")


def mask(text):
    """The text with comments blanked and string and character literals
    filled with 'x', positions and line breaks kept."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out[i] = " "
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for k in range(i, end):
                if text[k] != "\n":
                    out[k] = " "
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            for k in range(i + 2, end - 1):
                if text[k] != "\n":
                    out[k] = "x"
            i = end
        elif c in "\"'":
            # A digit separator is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            k = i + 1
            while k < n and text[k] != c and text[k] != "\n":
                if text[k] == "\\":
                    out[k] = "x"
                    k += 1
                out[k] = "x"
                k += 1
            i = k + 1
        else:
            i += 1
    return "".join(out)


def matching_paren(line, start):
    """Index of the parenthesis that closes the one at start, or -1."""
    depth = 0
    for k in range(start, len(line)):
        if line[k] == "(":
            depth += 1
        elif line[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def call_result_used(line, begin):
    before = line[:begin].rstrip()
    if not before:
        return False
    if re.search(r"\breturn$", before):
        return True
    return before[-1] in "=(,!?:+-*/<>&|[{%"


def sites(masked, original):
    """The mutations of one line: (column, old, new, kind)."""
    found = []
    for kind, old, new in OPERATORS:
        start = 0
        while True:
            k = masked.find(old, start)
            if k < 0:
                break
            start = k + 1
            # " < " inside " <= " and the like: the longer operator is listed.
            if old in (" < ", " > ") and (masked[k - 1:k + 1] in ("<<", ">>") or masked[k + 1:k + 3] in ("<<", ">>")):
                continue
            found.append((k, old, new, f"{kind} '{old.strip()}' -> '{new.strip()}'"))
    for m in NEGATION.finditer(masked):
        found.append((m.start(), "!", "", "logical '!' dropped"))
    declared = ARRAY_DECLARATION.match(masked)
    for m in NUMBER.finditer(masked):
        # The sizes of the arrays declared here: larger ones change nothing.
        if declared and masked[m.start() - 1:m.start()] == "[" and masked[m.end():m.end() + 1] == "]":
            continue
        digits, exponent, suffix = m.group(1), m.group(2) or "", m.group(3)
        text = original[m.start():m.end()]
        if "." in digits or exponent:
            if "f" in suffix.lower():
                continue
            value = float(digits + exponent)
            new = "1.0" if value == 0 else repr(value * 2)
        else:
            value = int(digits)
            new = {0: "1", 1: "0"}.get(value, str(value + 1)) + suffix
        found.append((m.start(), text, new, f"constant {text} -> {new}"))
    for m in CALL.finditer(masked):
        if m.group(2) in KEYWORDS or m.group(1).split("::")[0] in KEYWORDS:
            continue
        close = matching_paren(masked, m.end() - 1)
        if close < 0 or not call_result_used(masked, m.start()):
            continue
        text = original[m.start():close + 1]
        found.append((m.start(), text, f"decltype({text}){{}}", f"call {m.group(1)}() -> default value"))
    return found


def generated(text):
    head = "\n".join(text.splitlines()[:3])
    return "do not edit" in head or "Written by scripts/" in head


def tracked_files(root):
    listing = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             check=True, capture_output=True).stdout
    return sorted(p for p in listing.decode().split("\0") if p and os.path.isfile(os.path.join(root, p)))


def candidate_lines(root, folders):
    for path in tracked_files(root):
        if not path.endswith((".cpp", ".h")) or not any(path == f or path.startswith(f.rstrip("/") + "/") for f in folders):
            continue
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        if generated(text):
            continue
        masked_lines = mask(text).split("\n")
        for number, (masked, original) in enumerate(zip(masked_lines, text.split("\n")), start=1):
            stripped = masked.strip()
            if not stripped or stripped.startswith("#") or DATA_ROW.match(stripped):
                continue
            if re.match(r"(namespace|using|template|static_assert|extern)\b", stripped):
                continue
            found = sites(masked, original)
            if found:
                yield path, number, found


def do_list(seed, root, folders):
    rng = random.Random(seed)
    lines = list(candidate_lines(root, folders))
    rng.shuffle(lines)
    for path, number, found in lines:
        # The kind first, so that lines full of constants do not turn every
        # pick into a constant.
        kinds = sorted({site[3].split()[0] for site in found})
        kind_name = rng.choice(kinds)
        column, old, new, kind = rng.choice([site for site in found if site[3].split()[0] == kind_name])
        fields = [path, str(number), str(column), old, new, kind]
        print("\t".join(f.replace("\t", " ") for f in fields))


def do_apply(path, number, column, old, new):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    line = lines[number - 1]
    if line[column:column + len(old)] != old:
        sys.exit(f"{path}:{number}: '{old}' not found at column {column}")
    lines[number - 1] = line[:column] + new + line[column + len(old):]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def do_sync(source, copy):
    wanted = tracked_files(source)
    for path in wanted:
        src, dst = os.path.join(source, path), os.path.join(copy, path)
        with open(src, "rb") as f:
            data = f.read()
        if os.path.isfile(dst) and not os.path.islink(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst) or ".", exist_ok=True)
        with open(dst, "wb") as f:
            f.write(data)
        os.chmod(dst, os.stat(src).st_mode & 0o777)
    # Files gone from the checkout go from the copy as well (the build
    # collects sources by pattern); the build directory stays.
    keep = set(wanted)
    for top, dirs, files in os.walk(copy):
        rel = os.path.relpath(top, copy)
        if rel == "build" or rel.startswith("build" + os.sep):
            dirs[:] = []
            continue
        for name in files:
            path = os.path.normpath(os.path.join(rel, name))
            if path not in keep:
                os.remove(os.path.join(top, name))


def main(argv):
    # The shell stops reading the list once it has its count.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    if len(argv) >= 3 and argv[0] == "sync":
        do_sync(argv[1], argv[2])
    elif len(argv) >= 4 and argv[0] == "list":
        do_list(int(argv[1]), argv[2], argv[3:])
    elif len(argv) == 6 and argv[0] == "apply":
        do_apply(argv[1], int(argv[2]), int(argv[3]), argv[4], argv[5])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
