"""The street scene panel: a pop-up book of a street at dusk, 720 x 540 design pixels.

One-point perspective: camera height 1, focal length FOCAL design px, the street's lines
meeting at the vanishing point of art.json. A ground point at depth z and side offset X
(both in camera heights) lands at (VPX + FOCAL * X / z, VPY + FOCAL / z); a wall point at
height h at (.., VPY + FOCAL * (1 - h) / z).
"""
import math
import random

from geometry import (CARD, DESIGN_H, DESIGN_W, FEET, RAIL_END, SLIT_A, SLIT_B, VPX, VPY, ray_x)
from palette import (ACCENT, ACCENT_DEEP, BACKGROUND, OUTLINE, PANEL, TEXT, TEXT_DIM, WARN)
from svg import circle, document, ellipse, group, mix, num, path, poly, pts, rect, shadow_filter, blur_filter

FOCAL = 700.0
# The performer card's height over the ground in camera heights: its top above the feet
# over the feet's depth below the horizon.
CARD_HEIGHT = (FEET[1] - CARD[1]) / (FEET[1] - VPY)

# Street lines as offsets from the camera's line, in camera heights (slopes through the vanishing point).
LEFT_WALL, LEFT_KERB, LEFT_KERB_EDGE = -1.8, -0.95, -0.91
RIGHT_KERB_EDGE, RIGHT_KERB, RIGHT_WALL = 0.045, 0.08, 1.15

HAZE = "#e9905e"
SKY_TOP, SKY_MID, SKY_LOW = "#17152a", "#3c2a4d", "#a8525a"
FACADES = ["#8a4a2a", "#a2583a", "#b9874e", "#6b3f4f", "#58425e", "#9c5f58", "#7a4a3a", "#c2703f", "#4e3d52"]
LIT = [WARN, "#ffb35c", "#ffd98a", "#ff9d52"]


def screen(x_world, z, h=0.0):
    return VPX + FOCAL * x_world / z, VPY + FOCAL * (1.0 - h) / z


def depth_of_y(y):
    return FOCAL / (y - VPY)


def sky(defs, body):
    defs.append(shadow_filter("moonShadow", 1.0, 1.4, 1.2, 0.5, "#0c0810"))
    defs.append("<linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"%s\" gradientUnits=\"userSpaceOnUse\">"
                "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.45\" stop-color=\"%s\"/>"
                "<stop offset=\"0.78\" stop-color=\"%s\"/><stop offset=\"0.93\" stop-color=\"%s\"/>"
                "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>"
                % (num(VPY + 4), SKY_TOP, SKY_MID, SKY_LOW, ACCENT, "#ffc46a"))
    body.append(rect(0, 0, DESIGN_W, VPY + 4, fill="url(#sky)"))
    rng = random.Random(7)
    stars = []
    for _ in range(46):
        x, y = rng.uniform(0, DESIGN_W), rng.uniform(4, 130)
        r = rng.choice([0.5, 0.6, 0.7, 0.9, 1.1])
        stars.append(circle(x, y, r, fill=TEXT, opacity=num(rng.uniform(0.35, 0.9) * (1 - y / 170))))
    body.append(group(stars))
    # The sun going down at the end of the street, in paper rings.
    sx, sy = VPX, VPY - 9
    rings = [(150, "#ffb85c", 0.07), (96, "#ffb85c", 0.09), (62, "#ffc96e", 0.13), (40, "#ffd98a", 0.22),
             (26, "#ffe6a8", 0.55)]
    for r, colour, alpha in rings:
        body.append(circle(sx, sy, r, fill=colour, opacity=num(alpha)))
    body.append(circle(sx, sy, 17, fill="#fff1c9"))
    # A paper crescent moon, up where the night is already in.
    mx, my = 168, 44
    body.append(circle(mx, my, 30, fill="#f2e9dc", opacity="0.06"))
    body.append(circle(mx, my, 18, fill="#f2e9dc", opacity="0.08"))
    body.append(path("M%s,%s A14,14 0 1,0 %s,%s A11,11 0 1,1 %s,%s Z" % (
        num(mx + 4), num(my - 13.4), num(mx + 4), num(my + 13.4), num(mx + 4), num(my - 13.4)),
        fill="#f6ecd6", filter="url(#moonShadow)"))


def clouds(defs, body):
    defs.append(shadow_filter("cloudShadow", 1.5, 2.5, 2.2, 0.35, "#1a1020"))
    rng = random.Random(11)
    specs = [(118, 84, 150, 1.0), (560, 64, 170, 1.0), (300, 128, 120, 0.8), (640, 150, 110, 0.75),
             (40, 176, 120, 0.7), (452, 178, 90, 0.6)]
    for cx, cy, width, scale in specs:
        puffs = []
        n = 6
        for i in range(n):
            t = (i + 0.5) / n
            px = cx - width / 2 + t * width
            r = (9 + 9 * math.sin(math.pi * t) + rng.uniform(-2, 2)) * scale
            puffs.append((px, cy - r * 0.45, r))
        top = mix("#5a3a60", SKY_LOW, 0.15 + cy / 600)
        under = mix("#ff9a6a", "#ffc98a", cy / 300)
        shape = "".join("M%s,%s a%s,%s 0 1,0 %s,0 a%s,%s 0 1,0 %s,0 Z" % (
            num(px - r), num(py), num(r), num(r * 0.8), num(2 * r), num(r), num(r * 0.8), num(-2 * r))
            for px, py, r in puffs)
        base = rect(cx - width / 2 - 4, cy - 6 * scale, width + 8, 8 * scale, rx=num(4 * scale))
        gid = "cloud%d" % len(defs)
        defs.append("<linearGradient id=\"%s\" x1=\"0\" y1=\"%s\" x2=\"0\" y2=\"%s\" gradientUnits=\"userSpaceOnUse\">"
                    "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.55\" stop-color=\"%s\"/>"
                    "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>"
                    % (gid, num(cy - 22 * scale), num(cy + 2), top, mix(top, under, 0.5), under))
        body.append(group([path(shape), base], fill="url(#%s)" % gid, filter="url(#cloudShadow)"))


def far_skyline(body):
    for layer, (colour, lo, hi, seed) in enumerate([(mix(SKY_LOW, "#6a3a58", 0.35), 3, 13, 3),
                                                     (mix(SKY_LOW, "#4a2a48", 0.6), 2, 8, 5)]):
        rng = random.Random(seed)
        points = [(0, VPY + 1)]
        x = 0.0
        while x < DESIGN_W:
            w = rng.uniform(5, 16) if abs(x - VPX) < 120 else rng.uniform(12, 30)
            top = VPY - rng.uniform(lo, hi) * (1.0 if abs(x - VPX) < 160 else 1.6)
            points += [(x, top), (x + w, top)]
            if rng.random() < 0.2:  # a spire or a chimney
                points[-1:-1] = [(x + w * 0.45, top), (x + w * 0.5, top - rng.uniform(3, 8)), (x + w * 0.55, top)]
            x += w
        points.append((DESIGN_W, VPY + 1))
        body.append(poly(points, fill=colour))
        if layer == 1:
            rng = random.Random(9)
            dots = [rect(rng.uniform(VPX - 110, VPX + 110), VPY - rng.uniform(1.5, 5), 0.9, 0.9,
                         fill=WARN, opacity=num(rng.uniform(0.5, 0.9))) for _ in range(26)]
            body.append(group(dots))


def ground(defs, body):
    bottom = DESIGN_H + 2

    def band(k0, k1):
        return [(VPX, VPY), (ray_x(k0, bottom + 400), bottom + 400), (ray_x(k1, bottom + 400), bottom + 400)]

    defs.append("<linearGradient id=\"road\" x1=\"0\" y1=\"%s\" x2=\"0\" y2=\"%d\" gradientUnits=\"userSpaceOnUse\">"
                "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.25\" stop-color=\"%s\"/>"
                "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>"
                % (num(VPY), DESIGN_H, "#b5685a", "#4a3540", "#26222a"))
    defs.append("<linearGradient id=\"pave\" x1=\"0\" y1=\"%s\" x2=\"0\" y2=\"%d\" gradientUnits=\"userSpaceOnUse\">"
                "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"0.3\" stop-color=\"%s\"/>"
                "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient>"
                % (num(VPY), DESIGN_H, "#c98a6a", "#7a5e58", "#4d4244"))
    defs.append("<linearGradient id=\"yard\" x1=\"0\" y1=\"%s\" x2=\"0\" y2=\"%d\" gradientUnits=\"userSpaceOnUse\">"
                "<stop offset=\"0\" stop-color=\"%s\"/><stop offset=\"1\" stop-color=\"%s\"/></linearGradient>"
                % (num(VPY), DESIGN_H, "#7a4a4a", "#2a2228"))
    body.append(rect(0, VPY, DESIGN_W, DESIGN_H - VPY, fill="url(#yard)"))
    body.append(poly(band(LEFT_WALL, LEFT_KERB), fill="url(#pave)"))
    body.append(poly(band(RIGHT_KERB, RIGHT_WALL), fill="url(#pave)"))
    body.append(poly(band(LEFT_KERB, LEFT_KERB_EDGE), fill="#b49a88"))
    body.append(poly(band(RIGHT_KERB_EDGE, RIGHT_KERB), fill="#b49a88"))
    body.append(poly(band(LEFT_KERB_EDGE, RIGHT_KERB_EDGE), fill="url(#road)"))
    # The sunset's glow on the road, narrowing to the vanishing point.
    defs.append("<radialGradient id=\"roadGlow\" cx=\"%s\" cy=\"%s\" r=\"220\" gradientUnits=\"userSpaceOnUse\" "
                "gradientTransform=\"translate(%s %s) scale(1 0.55) translate(%s %s)\">"
                "<stop offset=\"0\" stop-color=\"#ffc46a\" stop-opacity=\"0.55\"/>"
                "<stop offset=\"1\" stop-color=\"#ffc46a\" stop-opacity=\"0\"/></radialGradient>"
                % (num(VPX), num(VPY), num(VPX), num(VPY), num(-VPX), num(-VPY)))
    body.append(poly(band(LEFT_KERB_EDGE, RIGHT_KERB_EDGE), fill="url(#roadGlow)"))
    # Setts: faint rows across the road, closer together with depth.
    rows = []
    z = 2.2
    while z < 26:
        (x0, y), (x1, _) = screen(LEFT_KERB_EDGE, z), screen(RIGHT_KERB_EDGE, z)
        rows.append(path("M%s,%sL%s,%s" % (num(x0), num(y), num(x1), num(y))))
        z *= 1.045
    body.append(group(rows, stroke="#14101a", stroke_opacity="0.22", stroke_width="0.5", fill="none"))
    # Paving slabs: lines across both pavements, evenly spaced in depth.
    lines = []
    z = 1.6
    while z < 40:
        for k0, k1 in ((LEFT_WALL, LEFT_KERB), (RIGHT_KERB, RIGHT_WALL)):
            (x0, y), (x1, _) = screen(k0, z), screen(k1, z)
            lines.append(path("M%s,%sL%s,%s" % (num(x0), num(y), num(x1), num(y))))
        z *= 1.075 if z > 8 else 1.0
        z += 0.42
    body.append(group(lines, stroke="#2a2228", stroke_opacity="0.35", stroke_width="0.6", fill="none"))
    for k in (LEFT_WALL + 0.45, RIGHT_KERB + 0.5):
        body.append(path("M%s,%sL%s,%s" % (num(VPX), num(VPY), num(ray_x(k, bottom)), bottom),
                         stroke="#2a2228", stroke_opacity="0.3", stroke_width="0.6", fill="none"))
    # The centre line of the road in dashes that shorten with depth.
    dashes = []
    z = 3.3
    k = (LEFT_KERB_EDGE + RIGHT_KERB_EDGE) / 2
    while z < 60:
        near, far = z, z + 0.5 * z / 3
        (xa, ya), (xb, yb) = screen(k, near), screen(k, far)
        wa, wb = 0.035 * FOCAL / near, 0.035 * FOCAL / far
        dashes.append(poly([(xa - wa, ya), (xa + wa, ya), (xb + wb, yb), (xb - wb, yb)]))
        z = far + 0.6 * z / 3
    body.append(group(dashes, fill="#e8b870", opacity="0.55"))
    # A zebra crossing in the foreground, paper stripes laid on the road.
    stripes = []
    z0, z1 = 2.45, 2.95
    n = 7
    for i in range(n):
        k0 = LEFT_KERB_EDGE + 0.06 + i * (RIGHT_KERB_EDGE - LEFT_KERB_EDGE - 0.12) / n
        k1 = k0 + 0.55 * (RIGHT_KERB_EDGE - LEFT_KERB_EDGE - 0.12) / n
        stripes.append(poly([screen(k0, z0), screen(k1, z0), screen(k1, z1), screen(k0, z1)]))
    body.append(group(stripes, fill="#e9dcc4", opacity="0.8"))


def haze(colour, z):
    return mix(colour, HAZE, min(0.8, max(0.0, (z - 4.0) / 40.0)))


def inner_x(side, z):
    return screen(LEFT_WALL if side < 0 else RIGHT_WALL, z)[0]


def house(side, z, z_near, height, colour, roof, shop, rng):
    """One house front: a flat paper cut-out facing us, standing on the building line at depth z.

    Its inner edge is on the building line; it reaches outwards under the nearer house, so
    only a strip shows below that house's roof, and all of it above.
    """
    s = FOCAL / z
    out = side
    x_in = inner_x(side, z)
    x_near = inner_x(side, z_near) if z_near else (-40 if side < 0 else DESIGN_W + 40)
    x_out = x_near + out * 0.35 * s
    base = VPY + s
    top = base - height * s
    wall = haze(colour, z)
    dark = mix(wall, "#150f1c", 0.55)
    light = mix(wall, "#ffe2b0", 0.45)
    lo, hi = min(x_in, x_out), max(x_in, x_out)
    width = hi - lo
    parts = []
    # The roof line.
    if roof == "gable":
        apex = base - (height + 0.55) * s
        mid = (lo + hi) / 2
        parts.append(poly([(lo, base), (lo, top), (mid, apex), (hi, top), (hi, base)], fill=wall))
        parts.append(path("M%s,%sL%s,%sL%s,%s" % (num(lo), num(top), num(mid), num(apex), num(hi), num(top)),
                          fill="none", stroke=light, stroke_width=num(0.045 * s), stroke_linejoin="round"))
        if s < 200:  # a round attic window, where it is not cut by the picture's edge
            parts.append(circle(mid, top - 0.22 * s, 0.08 * s, fill=rng.choice(LIT) if rng.random() < 0.6 else dark))
    elif roof == "steps":
        steps, pts_ = 4, [(lo, base)]
        for i in range(steps):
            lift = top - i * 0.16 * s
            pts_ += [(lo + i * width / (2 * steps + 1), lift), (lo + (i + 1) * width / (2 * steps + 1), lift)]
        peak = top - steps * 0.16 * s
        pts_ += [(hi - steps * width / (2 * steps + 1), peak)]
        for i in range(steps - 1, -1, -1):
            lift = top - i * 0.16 * s
            pts_ += [(hi - (i + 1) * width / (2 * steps + 1), lift), (hi - i * width / (2 * steps + 1), lift)]
        pts_ += [(hi, base)]
        parts.append(poly(pts_, fill=wall))
    elif roof == "mansard":
        parts.append(rect(lo, top, width, base - top, fill=wall))
        roof_h = 0.42 * s
        parts.append(poly([(lo - 0.04 * s, top), (hi + 0.04 * s, top), (hi - 0.12 * s, top - roof_h),
                           (lo + 0.12 * s, top - roof_h)], fill=mix("#2c2536", HAZE, min(0.6, z / 60))))
        for i in range(max(1, int(width / (0.7 * s)))):
            dx = lo + (i + 0.5) * width / max(1, int(width / (0.7 * s)))
            parts.append(rect(dx - 0.1 * s, top - roof_h * 0.75, 0.2 * s, roof_h * 0.55,
                              fill=rng.choice(LIT) if rng.random() < 0.5 else dark))
    else:
        parts.append(rect(lo, top, width, base - top, fill=wall))
    # Cornice and the paper's lit edges: the sunset at the end of the street catches them.
    if roof in ("plain", "mansard"):
        parts.append(rect(lo - 0.05 * s, top - 0.02 * s, width + 0.1 * s, 0.09 * s, fill=light))
    if roof == "plain" and rng.random() < 0.7:
        cx = lo + width * rng.uniform(0.25, 0.75)
        parts.append(rect(cx, top - 0.32 * s, 0.16 * s, 0.32 * s, fill=dark))
        parts.append(rect(cx - 0.02 * s, top - 0.35 * s, 0.2 * s, 0.05 * s, fill=light))
    edge_x = x_in - (0.05 * s if side > 0 else 0)
    parts.append(rect(edge_x, top - (0.55 * s if roof == "gable" else 0), 0.05 * s,
                      base - top + (0.55 * s if roof == "gable" else 0), fill=mix(wall, "#ffd9a0", 0.6)))
    # Windows, from the inner edge outwards, floor by floor.
    pitch = 0.5 * s
    columns = max(1, int((width - 0.1 * s) / pitch))
    start = x_in + out * (0.16 * s)
    floors = int((height - 0.75) / 0.5)
    windows = []
    for f in range(floors):
        wy = base - (0.95 + f * 0.5) * s - 0.3 * s
        for c in range(columns):
            wx = start + out * c * pitch
            x0 = wx if side > 0 else wx - 0.24 * s
            if side < 0:
                x0 = wx - 0.24 * s
            lit = rng.random() < 0.5
            glass = haze(rng.choice(LIT), z * 0.4) if lit else mix(dark, "#0c0a14", 0.3)
            windows.append(rect(x0 - 0.03 * s, wy - 0.03 * s, 0.3 * s, 0.36 * s, fill=light, opacity="0.55"))
            windows.append(rect(x0, wy, 0.24 * s, 0.3 * s, fill=glass))
            if lit:  # a warmer heart where the lamp inside is
                windows.append(rect(x0 + 0.05 * s, wy + 0.09 * s, 0.14 * s, 0.18 * s, fill="#fff0c0", opacity="0.35"))
            if lit and rng.random() < 0.45:  # curtains
                windows.append(rect(x0, wy, 0.07 * s, 0.3 * s, fill=ACCENT_DEEP, opacity="0.75"))
                windows.append(rect(x0 + 0.17 * s, wy, 0.07 * s, 0.3 * s, fill=ACCENT_DEEP, opacity="0.75"))
            if s > 60:  # glazing bars
                windows.append(rect(x0 + 0.11 * s, wy, 0.02 * s, 0.3 * s, fill=dark, opacity="0.8"))
                windows.append(rect(x0, wy + 0.12 * s, 0.24 * s, 0.02 * s, fill=dark, opacity="0.8"))
            windows.append(rect(x0 - 0.04 * s, wy + 0.3 * s, 0.32 * s, 0.04 * s, fill=light))
            if s > 60 and rng.random() < 0.25:  # a window box of flowers
                windows.append(rect(x0 - 0.02 * s, wy + 0.26 * s, 0.28 * s, 0.07 * s, fill="#4a3a2e"))
                for i in range(4):
                    windows.append(circle(x0 + (0.03 + i * 0.063) * s, wy + 0.26 * s, 0.035 * s,
                                          fill=[ACCENT, WARN, "#e0607a", ACCENT][i]))
        # A string course between the floors.
        windows.append(rect(lo, base - (0.95 + f * 0.5) * s + 0.1 * s, width, 0.025 * s, fill=dark, opacity="0.45"))
    # The ground floor: a shop with its awning, or a door.
    strip = abs(x_near - x_in) if z_near else 2.0 * s
    gx = x_in + out * min(0.12 * s, strip * 0.1) - (0.9 * s if side < 0 else 0)
    if shop and width > 1.2 * s:
        windows.append(rect(gx, base - 0.62 * s, 0.9 * s, 0.62 * s, fill=haze("#ffb35c", z * 0.4)))
        windows.append(rect(gx + 0.42 * s, base - 0.62 * s, 0.06 * s, 0.62 * s, fill=dark))
        stripes = 6
        for i in range(stripes):
            windows.append(poly([(gx - 0.08 * s + i * 1.06 * s / stripes, base - 0.8 * s),
                                 (gx - 0.08 * s + (i + 1) * 1.06 * s / stripes, base - 0.8 * s),
                                 (gx - 0.12 * s + (i + 1) * 1.14 * s / stripes, base - 0.6 * s),
                                 (gx - 0.12 * s + i * 1.14 * s / stripes, base - 0.6 * s)],
                                fill=haze([ACCENT, TEXT][i % 2], z * 0.5)))
    else:
        dx = x_in + out * min(0.5 * s, strip * 0.55) - (0.24 * s if side < 0 else 0)
        windows.append(rect(dx, base - 0.55 * s, 0.24 * s, 0.55 * s, fill=dark))
        windows.append(circle(dx + 0.12 * s, base - 0.62 * s, 0.06 * s, fill=haze(WARN, z * 0.4)))
    parts.append(group(windows))
    parts.append(rect(lo, top, width, base - top, fill="url(#facadeShade)"))
    size = "N" if s > 140 else ("M" if s > 45 else "F")
    return group(parts, filter="url(#flat%s%s)" % ("L" if side < 0 else "R", size))


def shop_sign(side, z):
    """A paper sign with a note on it, hung out over the pavement on an iron bracket."""
    s = FOCAL / z
    x_in, base = inner_x(side, z), VPY + s
    y = base - 1.35 * s
    reach = 0.42 * s
    x_end = x_in - side * reach
    r = 0.12 * s
    cx, cy = x_in - side * reach * 0.6, y + 0.08 * s + r
    iron = "#1d1820"
    parts = [
        path("M%s,%sL%s,%s" % (num(x_in), num(y), num(x_end), num(y)), stroke=iron,
             stroke_width=num(0.03 * s), fill="none"),
        path("M%s,%sL%s,%s" % (num(x_in), num(y + 0.2 * s), num(x_in - side * reach * 0.45), num(y)),
             stroke=iron, stroke_width=num(0.02 * s), fill="none"),
        path("M%s,%sL%s,%s" % (num(cx), num(y), num(cx), num(cy - r)), stroke=iron,
             stroke_width=num(0.012 * s), fill="none"),
        circle(cx, cy, r * 1.08, fill=ACCENT_DEEP),
        circle(cx, cy, r, fill=TEXT),
        # A quaver: its head, its stem and its flag.
        ellipse(cx - 0.0225 * s, cy + 0.045 * s, 0.034 * s, 0.026 * s, fill=ACCENT,
                transform="rotate(-20 %s %s)" % (num(cx - 0.0225 * s), num(cy + 0.045 * s))),
        path("M%s,%sL%s,%s" % (num(cx + 0.0075 * s), num(cy + 0.041 * s), num(cx + 0.0075 * s), num(cy - 0.075 * s)),
             stroke=ACCENT, stroke_width=num(0.014 * s), fill="none"),
        path("M%s,%s q%s,%s %s,%s" % (num(cx + 0.0075 * s), num(cy - 0.075 * s), num(0.015 * s), num(0.038 * s),
                                      num(0.052 * s), num(0.052 * s)),
             stroke=ACCENT, stroke_width=num(0.014 * s), fill="none", stroke_linecap="round"),
    ]
    return group(parts, filter="url(#signShadow)")


def buildings(defs, layers, tops):
    """Adds the houses to the layers; tops collects (side, depth, screen y of the roof line)."""
    defs.append(shadow_filter("signShadow", 2.0, 1.6, 1.6, 0.5, "#0e0814"))
    defs.append("<linearGradient id=\"facadeShade\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                "<stop offset=\"0\" stop-color=\"#ffd9a0\" stop-opacity=\"0.10\"/>"
                "<stop offset=\"0.55\" stop-color=\"#1a1020\" stop-opacity=\"0\"/>"
                "<stop offset=\"1\" stop-color=\"#1a1020\" stop-opacity=\"0.38\"/></linearGradient>")
    for size, blur, offset, alpha in (("N", 3.2, 3.4, 0.6), ("M", 2.0, 2.0, 0.55), ("F", 1.0, 1.0, 0.5)):
        defs.append(shadow_filter("flatL" + size, offset, offset * 0.5, blur, alpha, "#0e0814"))
        defs.append(shadow_filter("flatR" + size, -offset, offset * 0.5, blur, alpha, "#0e0814"))
    for side, seed in ((-1, 21), (1, 34)):
        rng = random.Random(seed)
        z, z_near = 2.3 if side < 0 else 2.0, None
        signed = False
        while z < 75:
            height = rng.uniform(1.6, 2.5) if z < 14 else rng.uniform(1.3, 2.1)
            colour = rng.choice(FACADES)
            roof = rng.choice(["plain", "gable", "gable", "steps", "mansard", "plain"])
            shop = rng.random() < 0.4
            layers.append((z, house(side, z, z_near, height, colour, roof, shop, random.Random(rng.random()))))
            tops.append((side, z, VPY + FOCAL / z * (1.0 - height)))
            if side < 0 and not signed and 60 < inner_x(side, z) < 220:
                layers.append((z - 0.001, shop_sign(side, z)))
                signed = True
            z_near = z
            z *= rng.uniform(1.42, 1.7) if z < 20 else rng.uniform(1.25, 1.45)


def lamp(side_x, z, arm):
    scale = FOCAL / z
    (bx, by), (tx, ty) = screen(side_x, z), screen(side_x, z, 1.3)
    head_x = tx + arm * 0.22 * scale
    w = max(0.5, 0.028 * scale)
    glow = []
    glow.append(ellipse(bx + arm * 0.2 * scale, by, 0.95 * scale, 0.95 * scale * scale / FOCAL * 1.3,
                        fill="url(#pool)"))
    # The lamp's streak on the damp road, running towards us (the lamps whose heads hang over it).
    near = FOCAL / max(1.2, z - 1.4)
    if arm > 0:
        glow.append(ellipse(head_x, (by + VPY + near) / 2 + 0.05 * scale, 0.07 * scale, (VPY + near - by) / 2,
                            fill="url(#streak)"))
    post = path("M%s,%sL%s,%sQ%s,%s %s,%s" % (num(bx), num(by), num(tx), num(ty), num(tx), num(ty - 0.12 * scale),
                                              num(head_x), num(ty - 0.06 * scale)),
                fill="none", stroke="#1d1820", stroke_width=num(w), stroke_linecap="round")
    hood = poly([(head_x - 0.09 * scale, ty - 0.02 * scale), (head_x + 0.09 * scale, ty - 0.02 * scale),
                 (head_x + 0.05 * scale, ty - 0.09 * scale), (head_x - 0.05 * scale, ty - 0.09 * scale)], fill="#1d1820")
    light = [circle(head_x, ty + 0.02 * scale, 0.38 * scale, fill="url(#lampGlow)"),
             ellipse(head_x, ty, 0.06 * scale, 0.04 * scale, fill="#fff1c9")]
    return glow, [post, hood] + light


def lamps(defs, body):
    defs.append("<radialGradient id=\"pool\"><stop offset=\"0\" stop-color=\"#ffc857\" stop-opacity=\"0.45\"/>"
                "<stop offset=\"1\" stop-color=\"#ffc857\" stop-opacity=\"0\"/></radialGradient>")
    defs.append("<radialGradient id=\"streak\"><stop offset=\"0\" stop-color=\"#ffc857\" stop-opacity=\"0.35\"/>"
                "<stop offset=\"1\" stop-color=\"#ffc857\" stop-opacity=\"0\"/></radialGradient>")
    defs.append("<radialGradient id=\"lampGlow\"><stop offset=\"0\" stop-color=\"#ffd98a\" stop-opacity=\"0.9\"/>"
                "<stop offset=\"0.25\" stop-color=\"#ffc857\" stop-opacity=\"0.45\"/>"
                "<stop offset=\"1\" stop-color=\"#ff9d52\" stop-opacity=\"0\"/></radialGradient>")
    pools, posts = [], []
    for x, z, arm in ((LEFT_KERB + 0.12, 5.2, 1), (LEFT_KERB + 0.12, 10.5, 1),
                      (LEFT_KERB + 0.12, 18.0, 1), (LEFT_KERB + 0.12, 30.0, 1),
                      (RIGHT_WALL - 0.1, 4.3, -1), (RIGHT_WALL - 0.1, 9.8, -1), (RIGHT_WALL - 0.1, 17.0, -1),
                      (RIGHT_WALL - 0.1, 29.0, -1)):
        glow, parts = lamp(x, z, arm)
        pools += glow
        posts.append((z, group(parts)))
    return pools, posts


def festoons(defs, layers, tops):
    """Strings of lights across the street, each end fixed to the house front behind it."""
    defs.append(blur_filter("bulbGlow", 1.6))
    def fixed(side, z, y):
        behind = [(depth, top) for s, depth, top in tops if s == side and depth > z]
        if not behind:
            return y
        roof = min(behind)[1]
        return max(y, roof + 0.25 * FOCAL / z)

    for z, height in ((7.6, 2.1), (12.5, 2.0), (19.5, 1.9)):
        strings = []
        (x0, y0), (x1, y1) = screen(LEFT_WALL + 0.05, z, height), screen(RIGHT_WALL - 0.05, z, height)
        y0, y1 = fixed(-1, z, y0), fixed(1, z, y1)
        sag = 0.3 * FOCAL / z
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2 + 2 * sag
        # Keep the lowest point above the head of a performer standing further away than
        # the string (the card is drawn over the whole panel, so it must never cross it).
        head = VPY + (FOCAL / z) * (1.0 - CARD_HEIGHT)
        my = min(my, 2 * (head - 4.0) - 0.5 * (y0 + y1))
        strings.append(path("M%s,%sQ%s,%s %s,%s" % (num(x0), num(y0), num(mx), num(my), num(x1), num(y1)),
                            fill="none", stroke="#1d1820", stroke_width=num(max(0.4, 0.012 * FOCAL / z))))
        n = 13
        bulbs, halos = [], []
        for i in range(1, n):
            t = i / n
            bx = (1 - t) ** 2 * x0 + 2 * (1 - t) * t * mx + t * t * x1
            by = (1 - t) ** 2 * y0 + 2 * (1 - t) * t * my + t * t * y1
            r = 0.03 * FOCAL / z
            colour = [WARN, "#ff9d52", "#ffe6a8"][i % 3]
            halos.append(circle(bx, by + r, r * 2.6, fill=colour, opacity="0.5"))
            bulbs.append(circle(bx, by + r, r, fill=colour))
        strings.append(group(halos, filter="url(#bulbGlow)"))
        strings.append(group(bulbs))
        layers.append((z - 0.01, group(strings)))


def slot_and_slit(defs, body):
    """The slot the card slides in and the slit the tab comes out of, cut into the paper."""
    (fx, fy), (rx, ry) = FEET, RAIL_END
    dx, dy = rx - fx, ry - fy
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    a = (fx - ux * 3, fy - uy * 3)
    b = (rx + ux * 2, ry + uy * 2)
    wa, wb = 1.15, 0.6
    groove = [(a[0] + nx * wa, a[1] + ny * wa), (b[0] + nx * wb, b[1] + ny * wb),
              (b[0] - nx * wb, b[1] - ny * wb), (a[0] - nx * wa, a[1] - ny * wa)]
    lip = [(a[0] + nx * (wa + 0.7), a[1] + ny * (wa + 0.7)), (b[0] + nx * (wb + 0.4), b[1] + ny * (wb + 0.4)),
           (b[0] + nx * wb, b[1] + ny * wb), (a[0] + nx * wa, a[1] + ny * wa)]
    body.append(poly(lip, fill="#e6c3a0", opacity="0.6"))
    body.append(poly(groove, fill="#1a1216", opacity="0.92"))
    (ax, ay), (bx, by) = SLIT_A, SLIT_B
    mx, my = (ax + bx) / 2, (ay + by) / 2
    body.append(path("M%s,%sQ%s,%s %s,%sQ%s,%s %s,%sZ" % (
        num(ax - 1), num(ay + 0.8), num(mx), num(my + 4.6), num(bx + 1), num(by + 0.8),
        num(mx), num(my + 2.6), num(ax - 1), num(ay + 0.8)), fill="#f0d2b0", opacity="0.75"))
    body.append(path("M%s,%sQ%s,%s %s,%sQ%s,%s %s,%sZ" % (
        num(ax), num(ay), num(mx), num(my - 2.4), num(bx), num(by), num(mx), num(my + 2.6), num(ax), num(ay)),
        fill="#0e0a0e"))


def grain(defs, body):
    """A faint paper grain over everything."""
    defs.append("<filter id=\"grain\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" filterUnits=\"userSpaceOnUse\">"
                "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.9\" numOctaves=\"2\" seed=\"4\"/>"
                "<feColorMatrix type=\"matrix\" values=\"0 0 0 0 0.1  0 0 0 0 0.06  0 0 0 0 0.04  0 0 0 -1.6 1.05\"/>"
                "</filter>" % (DESIGN_W, DESIGN_H))
    body.append(rect(0, 0, DESIGN_W, DESIGN_H, filter="url(#grain)", opacity="0.12"))


def cat(defs, body):
    """A paper cat on the left pavement, sitting up to listen."""
    x, y, k = 118.0, 468.0, 1.0
    shape = ("M0,0 C-9,0 -13,-6 -12,-14 C-11,-22 -7,-27 -6,-33 C-7,-37 -7,-41 -5,-45 L-3,-50 L0,-44 "
             "L5,-44 L8,-50 L9,-44 C11,-40 10,-35 8,-32 C11,-25 14,-17 13,-9 C13,-4 11,0 6,0 Z "
             "M12,-2 C20,-2 26,-6 27,-13 C27.5,-16 25,-17 24,-14 C22.5,-8 18,-5 11,-5 Z")
    body.append(path(shape, transform="translate(%s %s) scale(%s)" % (num(x), num(y), num(k)),
                     fill="#17131c", filter="url(#catShadow)"))
    for ex in (-2.6, 4.4):
        body.append(ellipse(x + ex, y - 40, 1.3, 0.9, fill=WARN))
    defs.append(shadow_filter("catShadow", 2.5, 1.5, 2.0, 0.45, "#0c0810"))


def vignette(defs, body):
    defs.append("<radialGradient id=\"vignette\" cx=\"%s\" cy=\"%s\" r=\"520\" gradientUnits=\"userSpaceOnUse\">"
                "<stop offset=\"0.45\" stop-color=\"#0c0810\" stop-opacity=\"0\"/>"
                "<stop offset=\"1\" stop-color=\"#0c0810\" stop-opacity=\"0.55\"/></radialGradient>"
                % (num(VPX), num(VPY + 20)))
    body.append(rect(0, 0, DESIGN_W, DESIGN_H, fill="url(#vignette)"))


def svg():
    defs, body = [], []
    sky(defs, body)
    clouds(defs, body)
    far_skyline(body)
    ground(defs, body)
    pools, posts = lamps(defs, body)
    body.append(group(pools))
    slot_and_slit(defs, body)
    layers = list(posts)
    tops = []
    buildings(defs, layers, tops)
    festoons(defs, layers, tops)
    layers.sort(key=lambda layer: -layer[0])
    body += [element for _, element in layers]
    cat(defs, body)
    grain(defs, body)
    vignette(defs, body)
    return document(DESIGN_W, DESIGN_H, defs, body, opaque_background=BACKGROUND)
