#!/usr/bin/env python3
"""Checks the committed art set in assets/ (argument: the assets folder).

The pictures must have the sizes and colour types the face is built for, with nothing
but pixels in them, transparent around the card, tab and badge, and drawn so that the
card's feet, the slot and the slit meet the layout's marks. The JSON descriptions must
be UTF-8 with CRLF line ends and no byte-order mark, open with "_comment", and hold the
values the framework and the face read.
"""
import collections
import json
import pathlib
import re
import sys
import unittest

ASSETS = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else "assets").resolve()
sys.path.insert(0, str(ASSETS.parent / "tools" / "art"))
import pngfile  # noqa: E402

# The resource table, in its order: file name, 1x size, colour type.
TABLE = [
    ("art.json", None, None),
    ("tamsel@1x.png", (104, 167), "RGBA"), ("tamsel@2x.png", (104, 167), "RGBA"),
    ("tamsel@3x.png", (104, 167), "RGBA"),
    ("panel@1x.png", (720, 540), "RGB"), ("panel@2x.png", (720, 540), "RGB"), ("panel@3x.png", (720, 540), "RGB"),
    ("tab@1x.png", (131, 151), "RGBA"), ("tab@2x.png", (131, 151), "RGBA"), ("tab@3x.png", (131, 151), "RGBA"),
    ("charset.json", None, None),
    ("common.json", None, None),
    ("logo@1x.png", (44, 44), "RGBA"), ("logo@2x.png", (44, 44), "RGBA"), ("logo@3x.png", (44, 44), "RGBA"),
]

ART_LAYOUT = [
    ("content", [0, 0, 720, 540]), ("tamsel", [403, 190, 104, 167]), ("tab", [461, 366, 131, 151]),
    ("feet", [433.04, 347.07, 0, 0]), ("railEnd", [422.13, 287.9, 0, 0]), ("horizon", [0, 240.61, 0, 0]),
    ("bob", [0, 1.5, 0, 0]), ("vp", [405.35, 240.61, 0, 0]), ("tabScale8", [0, 0.6085, 0, 0]),
    ("slitA", [455.25, 374.08, 0, 0]), ("slitB", [518.25, 366.8, 0, 0]),
    ("tabHit", [451.99, 360.5, 141.71, 158.12]), ("logo", [670, 490, 44, 44]),
]


def scale_of(name):
    return int(re.search(r"@(\d)x", name).group(1))


def slit_y(x):
    (ax, ay), (bx, by) = (455.25, 374.08), (518.25, 366.8)
    return ay + (x - ax) * (by - ay) / (bx - ax)


def load_json(name):
    return json.loads((ASSETS / name).read_bytes().decode("utf-8"), object_pairs_hook=collections.OrderedDict)


class Pixels:
    """A decoded picture with a look-up by design-pixel position (x, y inside the picture)."""

    def __init__(self, name):
        self.name = name
        self.scale = scale_of(name)
        self.width, self.height, self.channels, self.rows = pngfile.decode((ASSETS / name).read_bytes())

    def at(self, x, y):
        px, py = int(x * self.scale), int(y * self.scale)
        start = px * self.channels
        return tuple(self.rows[py][start:start + self.channels])

    def alpha(self, x, y):
        return self.at(x, y)[3]

    def luma(self, x, y):
        r, g, b = self.at(x, y)[:3]
        return 0.2126 * r + 0.7152 * g + 0.0722 * b


BUILD_FILES = {"CMakeLists.txt", "ArtFiles.cmake"}


class FilesAndTable(unittest.TestCase):
    def test_assets_hold_exactly_the_table(self):
        present = sorted(p.name for p in ASSETS.iterdir() if p.name not in BUILD_FILES)
        self.assertEqual(present, sorted(name for name, _, _ in TABLE))

    def test_cmake_list_keeps_the_table_order(self):
        text = (ASSETS / "ArtFiles.cmake").read_text(encoding="utf-8")
        listed = re.search(r"set\(tamsel_art_files(.*?)\)", text, re.S).group(1).split()
        self.assertEqual(listed, [name for name, _, _ in TABLE])


class Pictures(unittest.TestCase):
    def test_size_colour_type_and_no_metadata(self):
        for name, size, colour in TABLE:
            if size is None:
                continue
            with self.subTest(name=name):
                data = (ASSETS / name).read_bytes()
                width, height, depth, colour_type, interlaced = pngfile.header(data)
                n = scale_of(name)
                self.assertEqual((width, height), (size[0] * n, size[1] * n))
                self.assertEqual((depth, colour_type, interlaced), (8, colour, False))
                self.assertEqual(set(pngfile.chunk_names(data)), {"IHDR", "IDAT", "IEND"})

    def test_panel_at_3x_stays_small(self):
        self.assertLess((ASSETS / "panel@3x.png").stat().st_size, 7_000_000)

    def test_cut_outs_are_transparent_at_their_edges(self):
        # Nothing visible may touch the picture's border, or its edge would show as a hard
        # line (the faint tail of a soft shadow, alpha 3 of 255 at most, does not show).
        # The tab is the exception above the slit, where the face clips it away.
        def hidden_by_slit(name, x, y):
            return name.startswith("tab") and y + 366 < slit_y(x + 461) + 1.5

        for name, size, colour in TABLE:
            if colour != "RGBA":
                continue
            with self.subTest(name=name):
                p = Pixels(name)
                w, h = p.width, p.height
                ring = [(x, y) for x in range(w) for y in (0, h - 1)] + [(x, y) for y in range(h) for x in (0, w - 1)]
                for px, py in ring:
                    x, y = px / p.scale, py / p.scale
                    if not hidden_by_slit(name, x, y):
                        self.assertLessEqual(p.alpha(x, y), 3, "at (%d, %d)" % (px, py))

    def test_card_feet_stand_on_the_feet_mark(self):
        # The feet mark relative to the card: paper under the shoes.
        fx, fy = 433.04 - 403, 347.07 - 190
        for n in (1, 2, 3):
            with self.subTest(scale=n):
                self.assertEqual(Pixels("tamsel@%dx.png" % n).alpha(fx, fy - 2), 255)

    def test_tab_comes_out_of_the_slit(self):
        # The face shrinks the tab towards the vanishing point, so the line from there
        # through the middle of the slit must run inside the tab from the slit onwards.
        (ax, ay), (bx, by), (vx, vy) = (455.25, 374.08), (518.25, 366.8), (405.35, 240.61)
        mx, my = (ax + bx) / 2, (ay + by) / 2
        for n in (1, 2, 3):
            p = Pixels("tab@%dx.png" % n)
            for below in (2, 20, 45, 80):
                with self.subTest(scale=n, below=below):
                    y = my + below
                    x = vx + (mx - vx) * (y - vy) / (my - vy)
                    self.assertEqual(p.alpha(x - 461, y - 366), 255)

    def test_logo_badge_is_round_and_solid(self):
        for n in (1, 2, 3):
            with self.subTest(scale=n):
                p = Pixels("logo@%dx.png" % n)
                self.assertEqual(p.alpha(22, 22), 255)
                self.assertEqual(p.alpha(22, 5), 255)

    def test_panel_cuts_the_slot_and_the_slit(self):
        p = Pixels("panel@1x.png")
        feet, rail_end = (433.04, 347.07), (422.13, 287.9)
        for t in (0.1, 0.5, 0.9):
            with self.subTest(slot=t):
                x = feet[0] + (rail_end[0] - feet[0]) * t
                y = feet[1] + (rail_end[1] - feet[1]) * t
                self.assertLess(p.luma(x, y), p.luma(x + 6, y) - 20)
        mx, my = (455.25 + 518.25) / 2, (374.08 + 366.8) / 2
        self.assertLess(p.luma(mx, my), p.luma(mx, my - 8) - 20)


class Descriptions(unittest.TestCase):
    def test_utf8_crlf_no_bom_comment_first(self):
        for name in ("art.json", "common.json", "charset.json"):
            with self.subTest(name=name):
                data = (ASSETS / name).read_bytes()
                self.assertFalse(data.startswith(b"\xef\xbb\xbf"))
                data.decode("utf-8")
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
                self.assertEqual(data.count(b"\r"), data.count(b"\r\n"))
                doc = load_json(name)
                self.assertEqual(next(iter(doc)), "_comment")
                self.assertTrue(doc["_comment"])
                self.assertTrue(all(isinstance(line, str) for line in doc["_comment"]))

    def test_common_values(self):
        doc = load_json("common.json")
        self.assertEqual(len(doc["_comment"]), 5)
        self.assertEqual(dict(doc["frames"]), {"toggle": 2, "button": 2, "lamp": 3, "selector": 3})
        self.assertEqual(doc["glyphs"]["order"], "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ")
        self.assertEqual(len(doc["glyphs"]["order"]), 41)
        self.assertEqual((doc["knob"]["startDegrees"], doc["knob"]["endDegrees"]), (-150, 150))

    def test_art_design_and_layout_in_order(self):
        doc = load_json("art.json")
        self.assertEqual(list(doc), ["_comment", "design", "layout"])
        self.assertEqual(dict(doc["design"]), {"width": 720, "height": 540})
        self.assertEqual(list(doc["layout"].items()), ART_LAYOUT)

    def test_pictures_match_their_layout_rectangles(self):
        layout = load_json("art.json")["layout"]
        for name, size, _ in TABLE:
            if size is None or name.startswith("panel"):
                continue
            with self.subTest(name=name):
                self.assertEqual(tuple(layout[name.split("@")[0]][2:]), size)


if __name__ == "__main__":
    unittest.main(verbosity=2)
