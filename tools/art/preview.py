#!/usr/bin/env python3
"""Composites the committed pictures the way the face paints them, for a person to look at.

    python3 tools/art/preview.py [out-dir]    # default: tools/art/preview

For each window scale (1x, 3x) and distance (8, 16, 80 m) it draws the panel, the card
under the face's card transform, the tab under the tab transform clipped at the slit,
and the logo badge, picking each picture's density from its on-screen scale as the
face does. Writes street-<m>m@<n>x.png and a contact sheet of the 1x pictures.
"""
import base64
import math
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from geometry import ASSETS, CARD, FEET, HORIZON, LOGO, RAIL_END, SLIT_A, SLIT_B, TAB, TAB_SCALE_8, VPX, VPY  # noqa: E402
from svg import num  # noqa: E402


def card_transform(d, tilt_degrees):
    """The face's card transform as (scale, dx, dy, tilt) about the feet."""
    (fx, fy), (rx, ry), h = FEET, RAIL_END, HORIZON
    far = min(1.0, max(0.05, (ry - h) / (fy - h)))
    dc = min(1.0, max(0.0, d))
    s = 1.0 / ((1.0 / far - 1.0) * dc + 1.0)
    new_y = h + s * (fy - h)
    new_x = fx + (fy - new_y) * (rx - fx) / (fy - ry)
    return s, new_x - fx, new_y - fy, tilt_degrees


def tab_scale(d):
    dc = min(1.0, max(0.0, d))
    return (1.0 - TAB_SCALE_8) * dc + TAB_SCALE_8


def slit_clip():
    (ax, ay), (bx, by) = SLIT_A, SLIT_B
    length = max(1.0, math.hypot(bx - ax, by - ay))
    ux, uy = (bx - ax) / length * 4000, (by - ay) / length * 4000
    nx, ny = -uy, ux
    cx, cy = TAB[0] + TAB[2] * 0.5, TAB[1] + TAB[3] * 0.5
    if (cx - ax) * nx + (cy - ay) * ny < 0:
        nx, ny = -nx, -ny
    corners = [(ax - ux, ay - uy), (bx + ux, by + uy), (bx + ux + nx, by + uy + ny), (ax - ux + nx, ay - uy + ny)]
    return " ".join("%s,%s" % (num(x), num(y)) for x, y in corners)


def density(image_scale):
    """The density the art image picks: the first at or above the scale, else the highest."""
    for n in (1, 2, 3):
        if n >= image_scale - 0.001:
            return n
    return 3


def image(name, scale, rect):
    data = base64.b64encode((ASSETS / ("%s@%dx.png" % (name, scale))).read_bytes()).decode("ascii")
    x, y, w, h = rect
    return ("<image x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" preserveAspectRatio=\"none\" "
            "href=\"data:image/png;base64,%s\"/>" % (num(x), num(y), num(w), num(h), data))


def scene(window_scale, metres, tilt=0.0):
    d = math.log10(metres / 8.0)
    s, dx, dy, b = card_transform(d, tilt)
    fx, fy = FEET
    ts = tab_scale(d)
    card = ("<g transform=\"translate(%s %s) translate(%s %s) scale(%s) rotate(%s) translate(%s %s)\">%s</g>"
            % (num(dx), num(dy), num(fx), num(fy), repr(s), repr(b), num(-fx), num(-fy),
               image("tamsel", density(window_scale * s), CARD)))
    tab = ("<g clip-path=\"url(#slit)\"><g transform=\"translate(%s %s) scale(%s) translate(%s %s)\">%s</g></g>"
           % (num(VPX), num(VPY), repr(ts), num(-VPX), num(-VPY), image("tab", density(window_scale * ts), TAB)))
    return ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 720 540\">"
            "<defs><clipPath id=\"slit\"><polygon points=\"%s\"/></clipPath></defs>%s%s%s%s</svg>"
            % (720 * window_scale, 540 * window_scale, slit_clip(),
               image("panel", density(window_scale), (0, 0, 720, 540)), card, tab,
               image("logo", density(window_scale), LOGO)))


def main():
    out_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "preview"
    out_dir.mkdir(parents=True, exist_ok=True)
    sheet = []
    for window_scale in (1, 3):
        for metres in (8, 16, 80):
            svg_file = out_dir / "street.svg"
            svg_file.write_text(scene(window_scale, metres), encoding="utf-8")
            png = out_dir / ("street-%dm@%dx.png" % (metres, window_scale))
            subprocess.run(["rsvg-convert", "-o", str(png), str(svg_file)], check=True)
            if window_scale == 1:
                sheet.append(png)
            print(png)
    # The card's whole road, at more distances, cropped around the slot (1x).
    crops = []
    for metres in (8, 10, 12, 16, 25, 40, 80):
        svg_file.write_text(scene(1, metres), encoding="utf-8")
        png = out_dir / ("road-%dm.png" % metres)
        subprocess.run(["rsvg-convert", "-o", str(png), str(svg_file)], check=True)
        subprocess.run(["convert", str(png), "-crop", "170x340+370+150", "+repage", str(png)], check=True)
        crops.append(str(png))
    subprocess.run(["convert"] + crops + ["+append", str(out_dir / "road@1x.png")], check=True)
    for png in crops:
        pathlib.Path(png).unlink()
    svg_file.unlink()
    # The three distances side by side, and the three 3x details of the card and the tab.
    subprocess.run(["convert"] + [str(p) for p in sheet] + ["+append", str(out_dir / "sheet@1x.png")], check=True)


if __name__ == "__main__":
    main()
