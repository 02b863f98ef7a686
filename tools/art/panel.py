"""The street scene panel: a pop-up book of a street at dusk, 720 x 540 design pixels.

One-point perspective: camera height 1, focal length FOCAL design px, the street's lines
meeting at the vanishing point of art.json. A ground point at depth z and side offset X
(both in camera heights) lands at (VPX + FOCAL * X / z, VPY + FOCAL / z); a wall point at
height h at (.., VPY + FOCAL * (1 - h) / z).
"""
import math
import random

from geometry import (DESIGN_H, DESIGN_W, FEET, RAIL_END, SLIT_A, SLIT_B, VPX, VPY, ray_x)
from palette import (ACCENT, ACCENT_DEEP, BACKGROUND, OUTLINE, PANEL, TEXT, TEXT_DIM, WARN)
from svg import circle, document, ellipse, group, mix, num, path, poly, pts, rect, shadow_filter, blur_filter

FOCAL = 700.0

# Street lines as offsets from the camera's line, in camera heights (slopes through the vanishing point).
LEFT_WALL, LEFT_KERB, LEFT_KERB_EDGE = -1.8, -0.95, -0.91
RIGHT_KERB_EDGE, RIGHT_KERB, RIGHT_WALL = 0.16, 0.2, 1.15

HAZE = "#e9905e"
SKY_TOP, SKY_MID, SKY_LOW = "#17152a", "#3c2a4d", "#a8525a"
FACADES = ["#8a4a2a", "#a2583a", "#b9874e", "#6b3f4f", "#58425e", "#9c5f58", "#7a4a3a", "#c2703f", "#4e3d52"]
LIT = [WARN, "#ffb35c", "#ffd98a", "#ff9d52"]


def screen(x_world, z, h=0.0):
    return VPX + FOCAL * x_world / z, VPY + FOCAL * (1.0 - h) / z


def depth_of_y(y):
    return FOCAL / (y - VPY)


def sky(defs, body):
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
    z = 1.9
    k = (LEFT_KERB_EDGE + RIGHT_KERB_EDGE) / 2
    while z < 60:
        near, far = z, z + 0.5 * z / 3
        (xa, ya), (xb, yb) = screen(k, near), screen(k, far)
        wa, wb = 0.035 * FOCAL / near, 0.035 * FOCAL / far
        dashes.append(poly([(xa - wa, ya), (xa + wa, ya), (xb + wb, yb), (xb - wb, yb)]))
        z = far + 0.6 * z / 3
    body.append(group(dashes, fill="#e8b870", opacity="0.55"))


def block_faces(side, x_wall, z_front, z_back, height, colour):
    """The two visible faces of a building: the wall along the street and the end facing us."""
    out = x_wall + (-4.0 if side < 0 else 4.0)
    wall = [screen(x_wall, z_front), screen(x_wall, z_front, height),
            screen(x_wall, z_back, height), screen(x_wall, z_back)]
    (fx0, fy0), (fx1, fy1) = screen(x_wall, z_front), screen(out, z_front, height)
    end = [(fx0, fy0), (fx0, fy1), (fx1, fy1), (fx1, fy0)]
    return wall, end


def haze(colour, z):
    return mix(colour, HAZE, min(0.85, max(0.0, (z - 3.0) / 34.0)))


def building(defs, side, x_wall, z_front, z_back, height, colour, rng, roof):
    parts = []
    wall_colour = haze(colour, z_front)
    end_colour = mix(haze(colour, z_front), "#1a1424", 0.42)
    wall, end = block_faces(side, x_wall, z_front, z_back, height, colour)
    parts.append(poly(end, fill=end_colour))
    fx0, fy1 = end[1]
    fx1 = end[2][0]
    scale = FOCAL / z_front
    # Roof shapes on the end wall, where it shows above its nearer neighbour.
    if roof == "gable":
        mid = fx0 + (fx1 - fx0) * 0.5
        parts.append(poly([(fx0, fy1 + 0.2), (mid, fy1 - 0.55 * scale), (fx1, fy1 + 0.2)], fill=end_colour))
        parts.append(path("M%s,%sL%s,%sL%s,%s" % (num(fx0), num(fy1), num(mid), num(fy1 - 0.55 * scale),
                                                  num(fx1), num(fy1)),
                          fill="none", stroke=mix(end_colour, TEXT, 0.25), stroke_width=num(max(0.4, 0.03 * scale))))
    elif roof == "steps":
        step = (fx1 - fx0) / 7.0
        pts_ = [(fx0, fy1 + 0.2)]
        for i in range(4):
            lift = (i + 1) * 0.13 * scale
            pts_ += [(fx0 + i * step, fy1 - lift), (fx0 + (i + 1) * step, fy1 - lift)]
        pts_ += [(fx0 + 4 * step, fy1 + 0.2)]
        parts.append(poly(pts_, fill=end_colour))
    # The long wall along the street, with its windows.
    parts.append(poly(wall, fill=wall_colour))
    cornice = [screen(x_wall, z_front, height), screen(x_wall, z_back, height),
               screen(x_wall, z_back, height - 0.05), screen(x_wall, z_front, height - 0.05)]
    parts.append(poly(cornice, fill=mix(wall_colour, "#ffe0b0", 0.35)))
    parts.append(poly([screen(x_wall, z_front), screen(x_wall, z_front, height),
                       screen(x_wall + (0.02 if side < 0 else -0.02), z_front, height),
                       screen(x_wall + (0.02 if side < 0 else -0.02), z_front)],
                      fill=mix(wall_colour, "#ffe6b8", 0.5)))
    windows = []
    if z_front < 34:
        floors = int((height - 0.35) / 0.42)
        length = z_back - z_front
        columns = max(1, int(length / 0.62))
        pitch = length / columns
        for f in range(floors):
            h0 = 0.32 + f * 0.42
            h1 = h0 + 0.24
            for c in range(columns):
                za = z_front + c * pitch + pitch * 0.3
                zb = za + pitch * 0.42
                quad = [screen(x_wall, za, h0), screen(x_wall, za, h1), screen(x_wall, zb, h1), screen(x_wall, zb, h0)]
                lit = rng.random() < (0.55 if f < 3 else 0.35)
                if lit:
                    windows.append(poly(quad, fill=haze(rng.choice(LIT), z_front * 0.5)))
                else:
                    windows.append(poly(quad, fill=mix(wall_colour, "#1c1826", 0.55)))
        # A few windows on the end wall too, where it shows.
        if roof != "plain" or rng.random() < 0.5:
            for f in range(max(0, floors - 2), floors):
                h0 = 0.32 + f * 0.42
                for c in range(3):
                    xa = x_wall + (-1 if side < 0 else 1) * (0.45 + c * 0.9)
                    xb = xa + (-1 if side < 0 else 1) * 0.3
                    (ax, ay), (bx, by) = screen(xa, z_front, h0), screen(xb, z_front, h0 + 0.24)
                    lit = rng.random() < 0.5
                    windows.append(rect(min(ax, bx), by, abs(bx - ax), ay - by,
                                        fill=rng.choice(LIT) if lit else mix(end_colour, "#120e1a", 0.5)))
    parts.append(group(windows))
    return group(parts, filter="url(#paperShadow%s)" % ("L" if side < 0 else "R"))


def buildings(defs, body):
    defs.append(shadow_filter("paperShadowL", 2.2, 1.0, 2.2, 0.5, "#120c18"))
    defs.append(shadow_filter("paperShadowR", -2.2, 1.0, 2.2, 0.5, "#120c18"))
    blocks = []
    for side, x_wall, seed in ((-1, LEFT_WALL, 21), (1, RIGHT_WALL, 34)):
        rng = random.Random(seed)
        z = 1.2
        while z < 70:
            length = rng.uniform(1.1, 2.0) * (1 + z / 30)
            height = rng.uniform(1.7, 3.1) if z < 20 else rng.uniform(1.5, 2.6)
            colour = rng.choice(FACADES)
            roof = rng.choice(["plain", "gable", "gable", "steps", "plain"])
            jitter = rng.choice([0.0, 0.0, -0.05, 0.06]) * (-side)
            blocks.append((z, side, x_wall + jitter, z + length, height, colour, roof, rng.random()))
            z += length
            if rng.random() < 0.12 and z < 40:
                z += rng.uniform(0.6, 1.2) * (1 + z / 30)  # a side street
    blocks.sort(key=lambda b: -b[0])
    for z_front, side, x_wall, z_back, height, colour, roof, seed in blocks:
        body.append(building(defs, side, x_wall, z_front, z_back, height, colour, random.Random(seed), roof))


def lamp(side_x, z, arm):
    scale = FOCAL / z
    (bx, by), (tx, ty) = screen(side_x, z), screen(side_x, z, 1.9)
    head_x = tx + arm * 0.28 * scale
    w = max(0.6, 0.035 * scale)
    glow = []
    glow.append(ellipse(bx + arm * 0.2 * scale, by, 0.95 * scale, 0.95 * scale * scale / FOCAL * 1.3,
                        fill="url(#pool)"))
    post = path("M%s,%sL%s,%sQ%s,%s %s,%s" % (num(bx), num(by), num(tx), num(ty), num(tx), num(ty - 0.12 * scale),
                                              num(head_x), num(ty - 0.06 * scale)),
                fill="none", stroke="#1d1820", stroke_width=num(w), stroke_linecap="round")
    hood = poly([(head_x - 0.09 * scale, ty - 0.02 * scale), (head_x + 0.09 * scale, ty - 0.02 * scale),
                 (head_x + 0.05 * scale, ty - 0.09 * scale), (head_x - 0.05 * scale, ty - 0.09 * scale)], fill="#1d1820")
    light = [circle(head_x, ty + 0.02 * scale, 0.45 * scale, fill="url(#lampGlow)"),
             ellipse(head_x, ty, 0.06 * scale, 0.04 * scale, fill="#fff1c9")]
    return glow, [post, hood] + light


def lamps(defs, body):
    defs.append("<radialGradient id=\"pool\"><stop offset=\"0\" stop-color=\"#ffc857\" stop-opacity=\"0.45\"/>"
                "<stop offset=\"1\" stop-color=\"#ffc857\" stop-opacity=\"0\"/></radialGradient>")
    defs.append("<radialGradient id=\"lampGlow\"><stop offset=\"0\" stop-color=\"#ffd98a\" stop-opacity=\"0.9\"/>"
                "<stop offset=\"0.25\" stop-color=\"#ffc857\" stop-opacity=\"0.45\"/>"
                "<stop offset=\"1\" stop-color=\"#ff9d52\" stop-opacity=\"0\"/></radialGradient>")
    pools, posts = [], []
    for x, z, arm in ((LEFT_KERB + 0.12, 3.4, 1), (LEFT_KERB + 0.12, 6.0, 1), (LEFT_KERB + 0.12, 10.5, 1),
                      (LEFT_KERB + 0.12, 18.0, 1), (LEFT_KERB + 0.12, 30.0, 1),
                      (RIGHT_WALL - 0.1, 4.3, -1), (RIGHT_WALL - 0.1, 9.8, -1), (RIGHT_WALL - 0.1, 17.0, -1),
                      (RIGHT_WALL - 0.1, 29.0, -1)):
        glow, parts = lamp(x, z, arm)
        pools += glow
        posts.append(group(parts))
    return pools, posts


def festoons(defs, body):
    defs.append(blur_filter("bulbGlow", 1.6))
    strings = []
    for z, height in ((7.6, 2.15), (12.5, 2.0), (19.5, 1.9)):
        (x0, y0), (x1, y1) = screen(LEFT_WALL + 0.05, z, height), screen(RIGHT_WALL - 0.05, z, height)
        sag = 0.3 * FOCAL / z
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2 + 2 * sag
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
    body.append(group(strings))


def slot_and_slit(defs, body):
    """The slot the card slides in and the slit the tab comes out of, cut into the paper."""
    (fx, fy), (rx, ry) = FEET, RAIL_END
    dx, dy = rx - fx, ry - fy
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy, ux
    a = (fx - ux * 3, fy - uy * 3)
    b = (rx + ux * 2, ry + uy * 2)
    wa, wb = 1.5, 0.8
    groove = [(a[0] + nx * wa, a[1] + ny * wa), (b[0] + nx * wb, b[1] + ny * wb),
              (b[0] - nx * wb, b[1] - ny * wb), (a[0] - nx * wa, a[1] - ny * wa)]
    lip = [(a[0] + nx * (wa + 0.7), a[1] + ny * (wa + 0.7)), (b[0] + nx * (wb + 0.4), b[1] + ny * (wb + 0.4)),
           (b[0] + nx * wb, b[1] + ny * wb), (a[0] + nx * wa, a[1] + ny * wa)]
    body.append(poly(lip, fill="#e6c3a0", opacity="0.6"))
    body.append(poly(groove, fill="#120e12"))
    (ax, ay), (bx, by) = SLIT_A, SLIT_B
    mx, my = (ax + bx) / 2, (ay + by) / 2
    body.append(path("M%s,%sQ%s,%s %s,%sQ%s,%s %s,%sZ" % (
        num(ax - 1), num(ay + 0.8), num(mx), num(my + 4.6), num(bx + 1), num(by + 0.8),
        num(mx), num(my + 2.6), num(ax - 1), num(ay + 0.8)), fill="#f0d2b0", opacity="0.75"))
    body.append(path("M%s,%sQ%s,%s %s,%sQ%s,%s %s,%sZ" % (
        num(ax), num(ay), num(mx), num(my - 2.4), num(bx), num(by), num(mx), num(my + 2.6), num(ax), num(ay)),
        fill="#0e0a0e"))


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
    festoons_layer = []
    festoons(defs, festoons_layer)
    buildings(defs, body)
    body.append(group(posts))
    body += festoons_layer
    vignette(defs, body)
    return document(DESIGN_W, DESIGN_H, defs, body, opaque_background=BACKGROUND)
