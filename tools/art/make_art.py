#!/usr/bin/env python3
"""Renders the face's pictures into assets/ at 1x, 2x and 3x from vector sources.

    python3 tools/art/make_art.py            # write the SVG sources, render, optimise, check
    python3 tools/art/make_art.py --sources  # only write tools/art/src/*.svg

Every density is drawn from the vector source at its own resolution. Needs rsvg-convert
(librsvg2-bin) and optipng from Debian. The output is reproducible: the same sources and
tools give the same bytes (no timestamps, no metadata chunks).
"""
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import card  # noqa: E402
import logo  # noqa: E402
import panel  # noqa: E402
import pngfile  # noqa: E402
import tab  # noqa: E402
from geometry import ASSETS  # noqa: E402

SOURCES = HERE / "src"
# name: (module, 1x size, colour type of the finished file)
PICTURES = {
    "tamsel": (card, (104, 167), "RGBA"),
    "panel": (panel, (720, 540), "RGB"),
    "tab": (tab, (131, 151), "RGBA"),
    "logo": (logo, (44, 44), "RGBA"),
}
ALLOWED_CHUNKS = {"IHDR", "IDAT", "IEND"}


def write_sources():
    SOURCES.mkdir(exist_ok=True)
    for name, (module, _, _) in PICTURES.items():
        (SOURCES / (name + ".svg")).write_text(module.svg(), encoding="utf-8")


def render(name, size, colour_type, scale):
    out = ASSETS / ("%s@%dx.png" % (name, scale))
    width, height = size[0] * scale, size[1] * scale
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", str(out),
                    str(SOURCES / (name + ".svg"))], check=True)
    # No bit-depth or palette reduction; the opaque panel may drop its alpha channel (RGB).
    flags = ["-nb", "-np"] + ([] if colour_type == "RGB" else ["-nc"])
    subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", "-fix"] + flags + [str(out)], check=True)
    data = out.read_bytes()
    got = pngfile.header(data)
    if got[:4] != (width, height, 8, colour_type) or set(pngfile.chunk_names(data)) - ALLOWED_CHUNKS:
        sys.exit("%s: got %s with chunks %s" % (out.name, got, pngfile.chunk_names(data)))
    print("%-16s %5d x %-5d %-4s %9d bytes" % (out.name, width, height, colour_type, len(data)))


def main():
    write_sources()
    if "--sources" in sys.argv:
        return
    for name, (_, size, colour_type) in PICTURES.items():
        for scale in (1, 2, 3):
            render(name, size, colour_type, scale)


if __name__ == "__main__":
    main()
