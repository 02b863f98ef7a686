"""The paper pull tab, 131 x 151 design pixels, drawn where it lies fully pulled out (80 m).

Drawn in design coordinates and shifted into the tab's rectangle. The strip's sides run
to the vanishing point: the face shrinks the tab towards that point as the performer
comes nearer, so every row that passes the slit keeps to the slit's width and the tab
always comes out of the slit itself. The wider grip with the finger hole never passes
the slit: it shows at every distance.
"""
import math

from geometry import SLIT_A, SLIT_B, TAB, VPX, VPY, ray_x, slit_y, slope_through, TAB_SCALE_8
from palette import ACCENT, ACCENT_DEEP, TEXT
from svg import document, ellipse, group, mix, num, path, poly, shadow_filter

W, H = int(TAB[2]), int(TAB[3])

# The strip's two sides: lines through the vanishing point, inside the slit's ends.
LEFT_X, RIGHT_X = SLIT_A[0] + 8.5, SLIT_B[0] - 15.0
K_LEFT = slope_through(LEFT_X, slit_y(LEFT_X))
K_RIGHT = slope_through(RIGHT_X, slit_y(RIGHT_X))
# Rows below this never pass the slit (at the smallest scale they reach down to it).
GRIP_TOP = VPY + (slit_y((LEFT_X + RIGHT_X) / 2) - VPY) / TAB_SCALE_8 + 2.0
GRIP_BOTTOM = TAB[1] + TAB[3] - 9.5
PAPER = "#efe2cc"
PAPER_LIGHT = "#fbf3e4"
PAPER_DARK = "#cbb596"


def edge_point(k, y):
    return ray_x(k, y), y


CAP_LEFT_Y, CAP_RIGHT_Y = 456.0, 465.0


def outline():
    """The tab's outline in design pixels: the strip from a little above the slit (the face
    clips it there) to a rounded end square to the strip, which holds the finger hole."""
    top = TAB[1] - 1.0
    (lx, _), (rx, _) = edge_point(K_LEFT, top), edge_point(K_RIGHT, top)
    (clx, cly), (crx, cry) = edge_point(K_LEFT, CAP_LEFT_Y), edge_point(K_RIGHT, CAP_RIGHT_Y)
    # A rounded end whose sides carry straight on from the strip's (no kink where they meet).
    reach = 0.92 * math.hypot(crx - clx, cry - cly)
    def along(k, reach_):
        n = math.hypot(k, 1.0)
        return k / n * reach_, 1.0 / n * reach_
    (rdx, rdy), (ldx, ldy) = along(K_RIGHT, reach * 0.7), along(K_LEFT, reach)
    return "M%s,%s L%s,%s L%s,%s C%s,%s %s,%s %s,%s Z" % (
        num(lx), num(top), num(rx), num(top), num(crx), num(cry),
        num(crx + rdx), num(cry + rdy), num(clx + ldx), num(cly + ldy), num(clx), num(cly))


def cap_centre():
    (clx, cly), (crx, cry) = edge_point(K_LEFT, CAP_LEFT_Y), edge_point(K_RIGHT, CAP_RIGHT_Y)
    chord = math.hypot(crx - clx, cry - cly)
    # Half-way down the rounded end, square to the chord.
    nx, ny = -(cry - cly) / chord, (crx - clx) / chord
    return (clx + crx) / 2 + nx * chord * 0.3 + 3, (cly + cry) / 2 + ny * chord * 0.3


def arrow():
    """An arrow along the strip, pointing out of the slit towards the viewer."""
    k_mid = (K_LEFT + K_RIGHT) / 2
    y0, y1 = TAB[1] + 16, CAP_LEFT_Y - 2
    def at(t, side, y):
        k = k_mid + side * (K_RIGHT - K_LEFT) * t
        return ray_x(k, y), y
    head_y = y1 - (y1 - y0) * 0.42
    shaft = [at(0.09, -1, y0), at(0.09, 1, y0), at(0.09, 1, head_y), at(0.27, 1, head_y), at(0.0, 1, y1),
             at(0.27, -1, head_y), at(0.09, -1, head_y)]
    return shaft


def svg():
    defs = [shadow_filter("tabShadow", 1.2, 2.4, 1.7, 0.55, "#0c0810"),
            "<linearGradient id=\"tabPaper\" x1=\"0\" y1=\"%s\" x2=\"0\" y2=\"%s\" gradientUnits=\"userSpaceOnUse\">"
            "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.5\" stop-color=\"%s\"/>"
            "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>" % (
                num(TAB[1]), num(TAB[1] + TAB[3]), PAPER_DARK, PAPER, PAPER_LIGHT),
            "<mask id=\"hole\" maskUnits=\"userSpaceOnUse\" x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\">"
            "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"#ffffff\"/>%s</mask>" % (
                num(TAB[0] - 20), num(TAB[1] - 20), num(TAB[2] + 40), num(TAB[3] + 40),
                num(TAB[0] - 20), num(TAB[1] - 20), num(TAB[2] + 40), num(TAB[3] + 40),
                ellipse(*hole(), fill="#000000")),
            "<clipPath id=\"tabInside\"><path d=\"%s\"/></clipPath>" % outline()]
    shape = outline()
    hx, hy, hrx, hry = hole()
    tab = group([
        path(shape, fill="url(#tabPaper)"),
        path(shape, fill="none", stroke=ACCENT, stroke_width="2.2", opacity="0.9", clip_path="url(#tabInside)"),
        poly(arrow(), fill=ACCENT),
        ellipse(hx, hy, hrx + 2.6, hry + 2.0, fill=PAPER_DARK),
        ellipse(hx, hy + 0.6, hrx + 1.2, hry + 0.9, fill="#f7ecd8"),
    ], mask="url(#hole)", filter="url(#tabShadow)")
    body = [group([tab], transform="translate(%s %s)" % (num(-TAB[0]), num(-TAB[1])))]
    return document(W, H, defs, body)


def hole():
    cx, cy = cap_centre()
    return cx, cy, 12.5, 7.2
