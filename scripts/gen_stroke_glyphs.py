#!/usr/bin/env python3
"""Writes the glyph tables of the library's stroke fonts as C++ source.

Usage: gen_stroke_glyphs.py [HERSHEY_DIR] > plotlib/text/stroke_glyphs.cpp

The glyphs come from the Hershey fonts in their .jhf form (Debian package
hershey-fonts-data). Each glyph is shifted so that its smallest x is 0 and
turned upright (y' = 9 - y: the baseline at 0, capitals 21 high). Accented
letters are the base letter plus accents drawn here; the symbol alphabet
comes from the Hershey mathematical and symbolic sets, completed from their
strokes; a few letters without a Hershey form are drawn here. The default font is
the simple font brought onto its 6 x 7 grid.

Table layout (read by plotlib/text/stroke_fonts.cpp): coordinate words hold
x in the low byte and y in the high byte, both signed. The index table has
one block per character from index 2 on: its length word, then per polyline
the point count and the 1-based first point (a negative count is followed by
an offset word, packed like a point, that moves every point by half units).
"""
import math
import os
import sys
import unicodedata

HERSHEY = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/hershey-fonts"


def read_jhf(name):
    """Glyph list of a .jhf file by character code (line i is code 32 + i)."""
    glyphs = {}
    with open(os.path.join(HERSHEY, name), encoding="latin-1") as f:
        text = f.read()
    # A glyph may continue over several physical lines; the vertex count
    # says how many pairs belong to it.
    lines = text.split("\n")
    code = 32
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if len(line.strip()) == 0:
            continue
        count = int(line[5:8])
        data = line[8:]
        while len(data) < 2 * count and i < len(lines):
            data += lines[i]
            i += 1
        pairs = [data[k:k + 2] for k in range(0, 2 * count, 2)]
        strokes, cur = [], []
        for p in pairs[1:]:
            if p == " R":
                if cur:
                    strokes.append(cur)
                cur = []
                continue
            cur.append((ord(p[0]) - ord("R"), ord(p[1]) - ord("R")))
        if cur:
            strokes.append(cur)
        glyphs[code] = normalise(strokes)
        code += 1
    return glyphs


def normalise(strokes):
    pts = [p for s in strokes for p in s]
    if not pts:
        return []
    xmin = min(x for x, _ in pts)
    return join([[(x - xmin, 9 - y) for x, y in s] for s in strokes])


def join(strokes):
    """Joins neighbouring strokes that share an end point."""
    out = []
    for s in strokes:
        s = list(s)
        if out and len(s) > 1:
            last = out[-1]
            if last[-1] == s[0]:
                last.extend(s[1:])
                continue
            if last[0] == s[0]:
                last.reverse()
                last.extend(s[1:])
                continue
            if last[-1] == s[-1]:
                last.extend(reversed(s[:-1]))
                continue
        out.append(s)
    return out


def width(glyph):
    return max([0] + [x for s in glyph for x, _ in s])


def top(glyph):
    return max([0] + [y for s in glyph for _, y in s])


def shift(glyph, dx, dy):
    return [[(x + dx, y + dy) for x, y in s] for s in glyph]


def arc(cx, cy, rx, ry, a0, a1, n=8):
    return [(round(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * k / n)), 1),
             round(cy + ry * math.sin(math.radians(a0 + (a1 - a0) * k / n)), 1))
            for k in range(n + 1)]


def accent(mark, cx, t, lower):
    """Strokes of an accent centred at cx above the top t (below the baseline
    for cedilla and ogonek)."""
    b = t + 2
    if mark == 0x0301:
        return [[(cx - 1, b), (cx + 2, b + 4)]]
    if mark == 0x0300:
        return [[(cx + 1, b), (cx - 2, b + 4)]]
    if mark == 0x0302:
        return [[(cx - 3, b), (cx, b + 3), (cx + 3, b)]]
    if mark == 0x030C:
        return [[(cx - 3, b + 3), (cx, b), (cx + 3, b + 3)]]
    if mark == 0x0308:
        return [[(cx - 3, b), (cx - 3, b + 1)], [(cx + 3, b), (cx + 3, b + 1)]]
    if mark == 0x0307:
        return [[(cx, b), (cx, b + 1)]]
    if mark == 0x0303:
        return [[(cx - 4, b), (cx - 2, b + 2), (cx + 2, b), (cx + 4, b + 2)]]
    if mark == 0x030A:
        return [arc(cx, b + 2, 2, 2, 0, 360)]
    if mark == 0x0306:
        return [arc(cx, b + 3, 3, 3, 180, 360)]
    if mark == 0x030B:
        return [[(cx - 3, b), (cx - 1, b + 4)], [(cx + 1, b), (cx + 3, b + 4)]]
    if mark == 0x0327:
        return [[(cx, 0), (cx, -2), (cx + 2, -3), (cx, -5), (cx - 2, -5)]]
    if mark == 0x0328:
        return [[(cx + 2, 0), (cx, -2), (cx + 1, -4), (cx + 3, -4)]]
    raise KeyError(hex(mark))


def dotless(glyph):
    """i or j without its dot (the polyline that lies highest)."""
    if len(glyph) < 2:
        return glyph
    hi = max(range(len(glyph)), key=lambda k: min(y for _, y in glyph[k]))
    return [s for k, s in enumerate(glyph) if k != hi]


def compose(ch, font, greek):
    """Glyph of a letter of the internal set from the base font."""
    o = ord(ch)
    specials = {
        0xDF: lambda: greek[ord("b")],
        0xD8: lambda: font[ord("O")] + [[(0, -1), (width(font[ord("O")]), 22)]],
        0xF8: lambda: font[ord("o")] + [[(0, -1), (width(font[ord("o")]), 15)]],
        0xC6: lambda: font[ord("A")] + shift(font[ord("E")], width(font[ord("A")]) - 4, 0),
        0xE6: lambda: font[ord("a")] + shift(font[ord("e")], width(font[ord("a")]) - 2, 0),
        0xA1: lambda: [[(width(font[ord("!")]) - x, 14 - y) for x, y in s] for s in font[ord("!")]],
        0xBF: lambda: [[(width(font[ord("?")]) - x, 14 - y) for x, y in s] for s in font[ord("?")]],
        0xD0: lambda: font[ord("D")] + [[(-1, 11), (7, 11)]],
        0xF0: lambda: font[ord("o")] + [[(width(font[ord("o")]) - 2, 14), (4, 21)], [(4, 16), (10, 19)]],
        0xDE: lambda: shift(font[ord("P")], 0, -4) + [[(min(x for s in font[ord("P")] for x, _ in s) + 0, 17), (0, 17)]],
        0xFE: lambda: font[ord("p")] + [[(min(x for s in font[ord("p")] for x, _ in s) + 0, 14), (0, 21)]],
        0x141: lambda: font[ord("L")] + [[(-1, 8), (7, 14)]],
        0x142: lambda: font[ord("l")] + [[(-3, 9), (width(font[ord("l")]) + 3, 15)]],
        0x131: lambda: dotless(font[ord("i")]),
        0x126: lambda: font[ord("H")] + [[(0, 16), (width(font[ord("H")]), 16)]],
        0x127: lambda: font[ord("h")] + [[(-2, 18), (6, 18)]],
        0xA4: lambda: [arc(8, 10, 5, 5, 0, 360, 12), [(3, 5), (1, 3)], [(13, 5), (15, 3)],
                       [(3, 15), (1, 17)], [(13, 15), (15, 17)]],
        0xA9: lambda: [arc(10, 10, 10, 10, 0, 360, 16), arc(10, 10, 5, 5, 45, 315, 8)],
    }
    if o in specials:
        return specials[o]()
    d = unicodedata.normalize("NFD", ch)
    base, marks = d[0], [ord(m) for m in d[1:]]
    lower = base.islower()
    g = font[ord(base)]
    if base in "ij" and any(m not in (0x0327, 0x0328) for m in marks):
        g = dotless(g)
    w = width(g)
    t = top(g) if base != "i" and base != "j" else 14
    if lower and base not in "bdhklf":
        t = min(t, 14)
    out = list(g)
    for m in marks:
        out += accent(m, w / 2, t, lower)
    return out


TABLE_A = [196, 214, 220, 228, 246, 252, 223, 197, 216, 198, 229, 248, 230, 209, 241, 199,
           231, 203, 207, 235, 239, 193, 201, 205, 211, 218, 225, 233, 237, 243, 250, 192,
           200, 204, 210, 217, 224, 232, 236, 242, 249, 194, 202, 206, 212, 219, 226, 234,
           238, 244, 251, 195, 227, 213, 245, 221, 253, 255, 161, 191, 208, 240, 222, 254]
TABLE_U = [260, 321, 317, 346, 352, 350, 356, 377, 381, 379, 261, 322, 318, 347, 353, 351,
           357, 378, 382, 380, 340, 258, 313, 262, 268, 280, 282, 270, 323, 327, 336, 344,
           366, 368, 354, 341, 259, 314, 263, 269, 281, 283, 271, 324, 328, 337, 345, 367,
           369, 355, 286, 304, 287, 305, 288, 289, 292, 293, 294, 295, 308, 309, 364, 365,
           264, 265, 266, 267, 284, 285, 348, 349, 164, 169]


def internal_char(code):
    if code < 127:
        return chr(code)
    if code <= 190:
        return chr(TABLE_A[code - 127])
    return chr(TABLE_U[code - 191])


def base_alphabet(font, greek, count):
    slots = {}
    for code in range(33, 32 + count):
        slots[code - 31] = font[code] if code < 127 else compose(internal_char(code), font, greek)
    return slots


# Greek letter of each Latin letter (the letter names of the formula syntax);
# the .jhf files hold the Greek letters in alphabetical order from "A".
GREEK_OF = {"a": 0, "b": 1, "c": 2, "d": 3, "e": 4, "z": 5, "h": 6, "q": 7, "i": 8,
            "k": 9, "l": 10, "m": 11, "n": 12, "x": 13, "o": 14, "p": 15, "r": 16,
            "s": 17, "t": 18, "y": 19, "f": 20, "g": 21, "u": 22, "w": 23}


def greek_alphabet(gfile, latin, count):
    slots = {}
    for k in range(26):
        for case, first, slot0 in ((str.upper, ord("A"), 2), (str.lower, ord("a"), 28)):
            letter = chr(ord("a") + k)
            g = GREEK_OF.get(letter)
            glyph = gfile[first + g] if g is not None else latin[ord(case(letter))]
            slots[slot0 + k] = glyph
    for idx in range(96, count + 1):
        slots[idx - 42] = []
    return slots


def symbol_alphabet(low, upp, sym):
    """The symbol alphabet on the 20 x 21 grid, slots by glyph code. The
    symbols come from the Hershey mathematical and symbolic sets (low: the
    set with lower-case letters, upp: with capitals, sym: the symbolic set);
    what they lack is composed of their strokes plus a few lines drawn here
    (bars, slashes, double shafts), and the few symbols with no Hershey form
    at all (precedes, square subset, spherical angle) are drawn here."""
    ax = 9  # the mathematical axis: the minus sign's height

    def L(*pts):
        return list(pts)

    def mirror(g):
        w = width(g)
        return [[(w - x, y) for x, y in s] for s in g]

    def flip(g, c):
        return [[(x, 2 * c - y) for x, y in s] for s in g]

    def scaled(g, f, cx, cy):
        return [[(cx + (x - cx) * f, cy + (y - cy) * f) for x, y in s] for s in g]

    slash = [L((4, ax - 10), (14, ax + 10))]
    circle = sym[72]                 # a circle 14 wide around (7, ax)
    tilde = low[127]                 # the tilde on the axis
    less, greater = low[60], low[62]
    leq, geq = low[38], low[39]
    subset, supset = low[100], low[102]
    leq_slant = [leq[0], L((0, 7), (16, 0))]
    geq_slant = [geq[0], L((0, 0), (16, 7))]

    def bez(p0, c, p1, n=5):
        return [(round((1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * c[0] + t * t * p1[0], 1),
                 round((1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * c[1] + t * t * p1[1], 1))
                for t in (k / n for k in range(n + 1))]
    prec = [bez((14, ax + 7), (7, ax + 1), (2, ax)) + bez((2, ax), (7, ax - 1), (14, ax - 7))[1:]]
    succ = [[(16 - x, y) for x, y in prec[0]]]
    sq_sub = [L((16, ax + 7), (2, ax + 7), (2, ax - 7), (16, ax - 7))]
    sq_sup = [L((2, ax + 7), (16, ax + 7), (16, ax - 7), (2, ax - 7))]

    def over_bar(g):
        """The relation raised by 4 over a bar on the baseline."""
        return shift(g, 0, 4) + [L((0, 0), (width(g), 0))]

    right_head = low[105][:2]        # the arrow heads of the single arrows
    left_head = low[107][:2]
    rightarrow2 = right_head + [L((0, 11), (15, 11)), L((0, 7), (15, 7))]
    leftarrow2 = left_head + [L((3, 11), (18, 11)), L((3, 7), (18, 7))]
    both2 = left_head + shift(right_head, 6, 0) + [L((3, 11), (21, 11)), L((3, 7), (21, 7))]
    wedge = shift(sym[69], 0, -7)
    integral = low[112]
    angle = low[124]

    codes = {
        66: low[64],                                   # equiv
        68: low[35],                                   # times
        69: low[120],                                  # div
        70: low[33],                                   # pm
        71: low[34],                                   # mp
        72: leq,
        73: low[63],                                   # neq
        74: geq,
        75: low[122],                                  # perp
        76: low[103],                                  # cap
        77: low[101],                                  # cup
        78: subset,
        79: supset,
        82: over_bar(subset),
        83: over_bar(supset),
        84: low[121],                                  # parallel
        85: low[118],                                  # exists
        87: low[104],                                  # in
        88: low[104] + slash,                          # notin
        89: mirror(low[104]),                          # ni
        97: low[105],                                  # rightarrow
        98: low[106],                                  # uparrow
        99: low[107],                                  # leftarrow
        100: low[108],                                 # downarrow
        101: rightarrow2,
        102: leftarrow2,
        103: both2,
        104: circle + [L((7, ax - 7), (7, ax + 7)), L((0, ax), (14, ax))],   # oplus
        105: circle + [L((0, ax), (14, ax))],                               # ominus
        106: circle + shift(low[36], 6.5, -0.5),                            # odot
        107: flip(upp[65], 10.5),                      # forall: the capital A upside down
        108: low[95],                                  # infty
        109: low[109],                                 # partial
        110: low[110],                                 # nabla
        112: flip(wedge, ax),                          # vee
        113: wedge,
        114: low[59],                                  # sum
        115: low[58],                                  # prod
        118: integral,
        119: integral + shift(low[96], 6, -8),         # oint: the degree ring on the stem
        120: low[98],                                  # surd
        121: circle + [L((0, ax - 9), (14, ax + 9))],  # emptyset
        122: shift(tilde, 0, 5) + shift(low[61], 0, -2),                 # cong
        127: shift(low[36], 4, 0),                     # cdot
        128: shift(tilde, 0, 3) + shift(tilde, 0, -3),                   # approx
        129: leq_slant,
        130: geq_slant,
        131: less + slash,
        132: greater + slash,
        133: leq + slash,
        134: geq + slash,
        135: leq_slant + slash,
        136: geq_slant + slash,
        137: prec,
        138: succ,
        139: prec + slash,
        140: succ + slash,
        141: over_bar(prec),
        142: over_bar(succ),
        143: over_bar(prec) + slash,
        144: over_bar(succ) + slash,
        145: scaled(less, 0.75, 0, ax) + shift(scaled(less, 0.75, 0, ax), 7, 0),
        146: scaled(greater, 0.75, 0, ax) + shift(scaled(greater, 0.75, 0, ax), 7, 0),
        147: sum((shift(scaled(less, 0.75, 0, ax), 6 * k, 0) for k in range(3)), []),
        148: sum((shift(scaled(greater, 0.75, 0, ax), 6 * k, 0) for k in range(3)), []),
        149: slash,                                    # not: the stroke alone
        150: over_bar(subset) + slash,
        151: over_bar(supset) + slash,
        152: sq_sub,
        153: sq_sup,
        154: over_bar(sq_sub),
        155: over_bar(sq_sup),
        156: low[61] + shift(low[36], 8, 7),           # doteq
        157: shift(tilde, 0, 3) + shift(low[45], 0, -4),                  # simeq
        158: low[94],                                  # propto
        159: angle,
        160: angle + [arc(0, 0, 11, 11, 0, 50, 4)],    # measuredangle
        161: [L((16, ax + 8), (2, ax), (16, ax - 8)), arc(2, ax, 9, 9, -35, 35, 4)],
        162: shift(low[96], 0, -8),                    # circ: the degree ring on the axis
    }
    slots = {}
    for code, g in codes.items():
        idx = code - 31
        slot = idx - 32 if 34 <= idx <= 59 else idx - 38 if 66 <= idx <= 91 else idx - 42
        slots[slot] = [list(s) for s in g]
    return slots


def letter_alphabet(font, latin_greek, count, first_extra):
    """Alphabet 5 (and the complex italic): A..Z at 2, a..z at 28, then the
    letters of the internal set from code first_extra."""
    slots = {}
    for k in range(26):
        slots[2 + k] = font[ord("A") + k]
        slots[28 + k] = font[ord("a") + k]
    code = first_extra
    slot = 54
    while slot <= count - 42:
        slots[slot] = compose(internal_char(code), font, latin_greek)
        slot += 1
        code += 1
    return slots


def italic_alphabet(font, greek):
    slots = {}
    for k in range(26):
        slots[2 + k] = font[ord("a") + k]
    for k, ch in enumerate("äöü"):
        slots[28 + k] = compose(ch, font, greek)
    return slots


def cyrillic_alphabet(cfile):
    slots = {}
    for lo, hi, d in ((5, 7, 3), (29, 31, 24), (34, 63, 26), (66, 95, 28)):
        for idx in range(lo, hi + 1):
            slots[idx - d] = cfile[31 + idx]
    return slots


def to_grid(glyph, sx, sy):
    return [[(round(x * sx), round(y * sy)) for x, y in s] for s in glyph]


def default_alphabet(slots):
    """The simple font's glyphs on the default font's 6 x 7 grid: x from 1 to
    5, capitals 7 high."""
    out = {}
    for k, g in slots.items():
        w = max(width(g), 1)
        sx = min(4.0 / w, 4.0 / 16)
        gg = [[(1 + x * sx, y / 3.0) for x, y in s] for s in g]
        gg = [[(round(x * 2) / 2, round(y * 2) / 2) for x, y in s] for s in gg]
        out[k] = dedupe(gg)
    out[2] = [[(2.5, 0), (3.5, 0), (3.5, 1), (2.5, 1), (2.5, 0)], [(3, 3), (3, 7)]]
    out[34] = [[(1, 0), (1, 6), (2, 7), (4, 7), (5, 6), (5, 0)], [(1, 4), (5, 4)]]
    return out


def dedupe(glyph):
    out = []
    for s in glyph:
        t = []
        for p in s:
            if not t or t[-1] != p:
                t.append(p)
        if len(t) > 1:
            out.append(t)
        elif len(t) == 1:
            out.append([t[0], t[0]])
    return out


def round_glyph(glyph):
    """Points on half units. A polyline whose x (or y) values are all odd
    halves gets the offset of half a unit in x (or y) and whole numbers;
    otherwise its values are rounded to whole units."""
    out = []
    for s in glyph:
        s = [(round(x * 2) / 2, round(y * 2) / 2) for x, y in s]
        ox = 1 if all(x != int(x) for x, _ in s) else 0
        oy = 1 if all(y != int(y) for _, y in s) else 0
        pts = [(int(math.floor(x)) if ox else int(round(x)),
                int(math.floor(y)) if oy else int(round(y))) for x, y in s]
        out.append((pts, (ox, oy)))
    return out


def pack(x, y):
    return ((y & 0xFF) << 8) | (x & 0xFF)


def emit_table(name, slots, count):
    coords, index = [], []
    for slot in range(2, count + 1):
        block = [0]
        for pts, (ox, oy) in round_glyph(slots.get(slot, [])):
            start = len(coords) + 1
            for x, y in pts:
                assert -128 <= x < 128 and -128 <= y < 128, (name, slot)
                coords.append(pack(x, y))
            if ox or oy:
                block += [(-len(pts)) & 0xFFFF, start, pack(ox, oy)]
            else:
                block += [len(pts), start]
        block[0] = len(block)
        index += block
    out = []
    out.append("const uint16_t %s_coords[%d] = {" % (name, max(1, len(coords))))
    out += wrap(coords or [0])
    out.append("};")
    out.append("const uint16_t %s_index[%d] = {" % (name, max(1, len(index))))
    out += wrap(index or [0])
    out.append("};")
    out.append("}  // namespace")
    out.append("const StrokeTable k%s = {%s_coords, %d, %s_index, %d, %d};" %
               (name, name, len(coords), name, len(index), count))
    out.append("namespace {")
    return out


def wrap(values):
    lines, cur = [], "   "
    for v in values:
        item = " %d," % v
        if len(cur) + len(item) > 100:
            lines.append(cur)
            cur = "   "
        cur += item
    lines.append(cur)
    return lines


def main():
    simplex = read_jhf("rowmans.jhf")
    complex_ = read_jhf("timesr.jhf")
    greeks = read_jhf("greeks.jhf")
    greekc = read_jhf("greekc.jhf")
    italic = read_jhf("timesi.jhf")
    script = read_jhf("scripts.jhf")
    cyr = read_jhf("cyrillic.jhf")
    greek_lower_s = {ord("b"): greeks[ord("a") + 1]}
    greek_lower_c = {ord("b"): greekc[ord("a") + 1]}

    s1 = base_alphabet(simplex, greek_lower_s, 132)
    c1 = base_alphabet(complex_, greek_lower_c, 233)
    s2 = greek_alphabet(greeks, simplex, 95)
    c2 = greek_alphabet(greekc, complex_, 116)
    c4 = italic_alphabet(italic, greek_lower_c)
    t3 = symbol_alphabet(read_jhf("mathlow.jhf"), read_jhf("mathupp.jhf"), read_jhf("symbolic.jhf"))
    t5 = letter_alphabet(script, greek_lower_s, 102, 127)
    t6 = cyrillic_alphabet(cyr)
    d1 = default_alphabet(s1)
    d2 = default_alphabet(s2)
    d2[2] = d1[34]  # the capital Alpha is the Latin A on this grid
    d2[34] = d2.get(34, [])

    out = []
    out.append("// Glyph tables of the stroke fonts. Written by scripts/gen_stroke_glyphs.py")
    out.append("// from the Hershey fonts of Debian's hershey-fonts-data; do not edit.")
    out.append("//")
    out.append("// The Hershey Fonts were originally created by Dr. A. V. Hershey while")
    out.append("// working at the U. S. National Bureau of Standards.")
    out.append("// The format of the Font data in this distribution was originally created by")
    out.append("//     James Hurt")
    out.append("//     Cognition, Inc.")
    out.append("//     900 Technology Park Drive")
    out.append("//     Billerica, MA 01821")
    out.append("//     (mit-eddie!ci-dandelion!hurt)")
    out.append("#include \"plotlib/text/stroke_glyphs.h\"")
    out.append("")
    out.append("namespace plotlib {")
    out.append("namespace {")
    for name, slots, count in (("D1", d1, 132), ("D2", d2, 95), ("S1", s1, 132), ("S2", s2, 95),
                               ("C1", c1, 233), ("C2", c2, 116), ("C4", c4, 102),
                               ("T3", t3, 131), ("T5", t5, 102), ("T6", t6, 95)):
        out += emit_table(name, slots, count)
    out.append("}  // namespace")
    out.append("}  // namespace plotlib")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
