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
LEFT_X, RIGHT_X = SLIT_A[0] + 8.5, SLIT_B[0] - 12.0
K_LEFT = slope_through(LEFT_X, slit_y(LEFT_X))
K_RIGHT = slope_through(RIGHT_X, slit_y(RIGHT_X))
# Rows below this never pass the slit (at the smallest scale they reach down to it).
GRIP_TOP = VPY + (slit_y((LEFT_X + RIGHT_X) / 2) - VPY) / TAB_SCALE_8 + 2.0
GRIP_BOTTOM = TAB[1] + TAB[3] - 9.5
PAPER = ACCENT
PAPER_LIGHT = "#ff9a5e"
PAPER_DARK = "#d85a26"


def edge_point(k, y):
    return ray_x(k, y), y


def outline():
    """The tab's outline in design pixels: top edge a little above the slit (the face clips it)."""
    top = TAB[1] - 1.0
    (lx, _), (rx, _) = edge_point(K_LEFT, top), edge_point(K_RIGHT, top)
    y_join = GRIP_TOP
    lj, rj = edge_point(K_LEFT, y_join), edge_point(K_RIGHT, y_join)
    cx = (lj[0] + rj[0]) / 2 + 4
    bottom = GRIP_BOTTOM
    # The grip: a rounded paddle, a little wider than the strip where it meets it.
    return ("M%s,%s L%s,%s L%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s Z" % (
        num(lx), num(top), num(rx), num(top), num(rj[0]), num(rj[1]),
        num(rj[0] + 10), num(rj[1] + 12), num(rj[0] + 8), num(bottom - 6), num(cx + 10), num(bottom),
        num(cx - 14), num(bottom + 3), num(lj[0] - 10), num(bottom - 10), num(lj[0] - 4), num(lj[1] + 14),
        num(lj[0] - 1.5), num(lj[1] + 8), num(lj[0]), num(lj[1] + 3), num(lj[0]), num(lj[1])))


def arrow():
    """An arrow along the strip, pointing out of the slit towards the viewer."""
    k_mid = (K_LEFT + K_RIGHT) / 2
    y0, y1 = TAB[1] + 14, GRIP_TOP - 4
    def at(t, side, y):
        k = k_mid + side * (K_RIGHT - K_LEFT) * t
        return ray_x(k, y), y
    head_y = y1 - (y1 - y0) * 0.42
    shaft = [at(0.09, -1, y0), at(0.09, 1, y0), at(0.09, 1, head_y), at(0.27, 1, head_y), at(0.0, 1, y1),
             at(0.27, -1, head_y), at(0.09, -1, head_y)]
    return shaft


def svg():
    defs = [shadow_filter("tabShadow", 1.8, 2.6, 1.8, 0.55, "#0c0810"),
            "<linearGradient id=\"tabPaper\" x1=\"0\" y1=\"%s\" x2=\"0\" y2=\"%s\" gradientUnits=\"userSpaceOnUse\">"
            "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.5\" stop-color=\"%s\"/>"
            "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>" % (
                num(TAB[1]), num(TAB[1] + TAB[3]), PAPER_DARK, PAPER, PAPER_LIGHT),
            "<mask id=\"hole\" maskUnits=\"userSpaceOnUse\" x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\">"
            "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\" fill=\"#ffffff\"/>%s</mask>" % (
                num(TAB[0] - 20), num(TAB[1] - 20), num(TAB[2] + 40), num(TAB[3] + 40),
                num(TAB[0] - 20), num(TAB[1] - 20), num(TAB[2] + 40), num(TAB[3] + 40),
                ellipse(*hole(), fill="#000000"))]
    shape = outline()
    hx, hy, hrx, hry = hole()
    tab = group([
        path(shape, fill="url(#tabPaper)"),
        path(shape, fill="none", stroke="#ffd0a8", stroke_width="1.1", opacity="0.8"),
        poly(arrow(), fill=TEXT, opacity="0.92"),
        ellipse(hx, hy - 0.8, hrx + 1.6, hry + 1.4, fill="none", stroke=PAPER_DARK, stroke_width="1.6"),
    ], mask="url(#hole)", filter="url(#tabShadow)")
    body = [group([tab], transform="translate(%s %s)" % (num(-TAB[0]), num(-TAB[1])))]
    return document(W, H, defs, body)


def hole():
    cx = (ray_x(K_LEFT, GRIP_TOP) + ray_x(K_RIGHT, GRIP_TOP)) / 2 + 3
    cy = (GRIP_TOP + GRIP_BOTTOM) / 2 + 3
    return cx, cy, 13.0, 7.5
