"""The scene's geometry, read from assets/art.json so that the pictures and the code
share one set of numbers."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"

with open(ASSETS / "art.json", encoding="utf-8") as f:
    LAYOUT = json.load(f)["layout"]


def rect(name):
    return tuple(float(v) for v in LAYOUT[name])


def point(name):
    r = rect(name)
    return r[0], r[1]


DESIGN_W, DESIGN_H = 720, 540
VPX, VPY = point("vp")
HORIZON = rect("horizon")[1]
FEET = point("feet")
RAIL_END = point("railEnd")
SLIT_A = point("slitA")
SLIT_B = point("slitB")
CARD = rect("tamsel")
TAB = rect("tab")
LOGO = rect("logo")
TAB_SCALE_8 = rect("tabScale8")[1]


def ray_x(k, y):
    """x of the street line through the vanishing point with slope k (dx per dy) at y."""
    return VPX + k * (y - VPY)


def slope_through(x, y):
    return (x - VPX) / (y - VPY)


def slit_y(x):
    """y of the slit's line at x."""
    (ax, ay), (bx, by) = SLIT_A, SLIT_B
    return ay + (x - ax) * (by - ay) / (bx - ax)
