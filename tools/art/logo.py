"""The maker's round badge, 44 x 44 design pixels: a paper disc with an O sounding out."""
from geometry import LOGO
from palette import ACCENT, ACCENT_DEEP, BACKGROUND, PANEL, TEXT, WARN
from svg import circle, document, group, num, path, shadow_filter

W, H = int(LOGO[2]), int(LOGO[3])
CX, CY = W / 2, H / 2 - 0.6


def svg():
    defs = [shadow_filter("badgeShadow", 0.0, 0.9, 0.9, 0.6, "#0c0810"),
            "<radialGradient id=\"badgeFace\" cx=\"%s\" cy=\"%s\" r=\"17\" gradientUnits=\"userSpaceOnUse\">"
            "<stop offset=\"0\" stop-color=\"#3a332e\"/><stop offset=\"1\" stop-color=\"%s\"/></radialGradient>"
            % (num(CX - 4), num(CY - 5), BACKGROUND)]
    waves = []
    for i, r in enumerate((9.5, 13.0, 16.5)):
        waves.append(path("M%s,%s A%s,%s 0 0,1 %s,%s" % (
            num(CX - 3.5 + r * 0.5), num(CY - r * 0.866), num(r), num(r), num(CX - 3.5 + r * 0.5), num(CY + r * 0.866)),
            fill="none", stroke=[WARN, ACCENT, ACCENT_DEEP][i], stroke_width="2.1", stroke_linecap="round"))
    badge = group([
        circle(CX, CY, 19.3, fill="#cdb89a"),
        circle(CX, CY, 18.6, fill=TEXT),
        circle(CX, CY, 16.2, fill=ACCENT_DEEP),
        circle(CX, CY, 15.2, fill="url(#badgeFace)"),
        circle(CX - 3.5, CY, 5.6, fill="none", stroke=TEXT, stroke_width="3.0"),
        circle(CX - 3.5, CY, 1.4, fill=ACCENT),
        group([path("M%s,%s A%s,%s 0 0,1 %s,%s" % (
            num(CX - 3.5 + r * 0.5), num(CY - r * 0.866), num(r), num(r), num(CX - 3.5 + r * 0.5),
            num(CY + r * 0.866)), fill="none", stroke=colour, stroke_width="1.8", stroke_linecap="round")
            for r, colour in ((9.6, WARN), (12.6, ACCENT))]),
    ], filter="url(#badgeShadow)")
    return document(W, H, defs, [badge])
