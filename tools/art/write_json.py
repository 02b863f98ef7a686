#!/usr/bin/env python3
"""Writes the three JSON art descriptions in assets/ (UTF-8, CRLF, no byte-order mark).

The layout values here are the face's contract with the code; the pictures are drawn
to meet them (make_art.py reads them back from assets/art.json).
"""
import pathlib

ASSETS = pathlib.Path(__file__).resolve().parents[2] / "assets"


def comment_block(lines):
    body = ",\n".join('    "%s"' % line for line in lines)
    return '  "_comment": [\n' + body + "\n  ]"


def write(name, text):
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
    (ASSETS / name).write_bytes(data)
    return len(data)


ART_COMMENT = [
    "Tamsel's face: a pop-up book of a street at dusk, drawn for a 720 x 540 design.",
    "tamsel: the die-cut busker card where it stands at 8 m; feet is his feet on it, and",
    "the near end of the slot in the right-hand pavement that he slides along to railEnd",
    "(80 m). horizon and vp: the street's horizon and vanishing point; bob: the rocking",
    "amplitude in degrees at full level. tab: the paper pull tab fully out (80 m); it",
    "shrinks towards vp by tabScale8 at 8 m and is clipped at the slit from slitA to",
    "slitB. tabHit: the area that takes the drag. logo: the maker's badge.",
    "Rectangles are [x, y, width, height] in design pixels; points are [x, y, 0, 0].",
    "Pictures: name@1x.png at these sizes, @2x and @3x at two and three times them.",
]

LAYOUT = [
    ("content", "[0, 0, 720, 540]"),
    ("tamsel", "[403, 190, 104, 167]"),
    ("tab", "[461, 366, 131, 151]"),
    ("feet", "[433.04, 347.07, 0, 0]"),
    ("railEnd", "[422.13, 287.9, 0, 0]"),
    ("horizon", "[0, 240.61, 0, 0]"),
    ("bob", "[0, 1.5, 0, 0]"),
    ("vp", "[405.35, 240.61, 0, 0]"),
    ("tabScale8", "[0, 0.6085, 0, 0]"),
    ("slitA", "[455.25, 374.08, 0, 0]"),
    ("slitB", "[518.25, 366.8, 0, 0]"),
    ("tabHit", "[451.99, 360.5, 141.71, 158.12]"),
    ("logo", "[670, 490, 44, 44]"),
]

COMMON_COMMENT = [
    "The catalogue's shared art description, carried by every plug-in of the catalogue.",
    "A plug-in's own art.json wins over these entries path by path.",
    "frames: how many equal frames lie side by side in one row of the picture of that name.",
    "glyphs.order: the characters of the glyph sheet, one per cell, from left to right.",
    "knob: the sweep of the knob picture, degrees clockwise from twelve o'clock.",
]

CHARSET_COMMENT = [
    "How to draw the catalogue's glyph sheet (picture glyphs@1x/2x/3x.png); no code reads it.",
    "One row of 41 equal cells, in the order of glyphs.order in common.json.",
    "Each cell holds one character centred on the baseline; cells never overlap.",
    "Light figures on a transparent ground; the code tints nothing.",
]


def art_json():
    layout = ",\n".join('    "%s": %s' % (k, v) for k, v in LAYOUT)
    return ("{\n" + comment_block(ART_COMMENT) + ",\n"
            '  "design": { "width": 720, "height": 540 },\n'
            '  "layout": {\n' + layout + "\n  }\n}\n")


def common_json():
    return ("{\n" + comment_block(COMMON_COMMENT) + ",\n"
            '  "frames": { "toggle": 2, "button": 2, "lamp": 3, "selector": 3 },\n'
            '  "glyphs": { "order": "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ" },\n'
            '  "knob": { "startDegrees": -150, "endDegrees": 150 }\n'
            "}\n")


def charset_json():
    return ("{\n" + comment_block(CHARSET_COMMENT) + ",\n"
            '  "sheet": {\n'
            '    "picture": "glyphs",\n'
            '    "cells": 41,\n'
            '    "order": "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ",\n'
            '    "cellWidth": 12,\n'
            '    "cellHeight": 18,\n'
            '    "baseline": 14,\n'
            '    "capHeight": 11,\n'
            '    "densities": [1, 2, 3]\n'
            "  }\n"
            "}\n")


if __name__ == "__main__":
    for name, text in (("art.json", art_json()), ("common.json", common_json()),
                       ("charset.json", charset_json())):
        print(name, write(name, text), "bytes")
