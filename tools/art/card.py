"""The performer card: a die-cut busker with his guitar, 104 x 167 design pixels.

Drawn in the card's own coordinates; his feet stand at art.json's "feet" point taken
relative to the "tamsel" rectangle, so that they meet the slot at 8 m.
"""
from geometry import CARD, FEET
from palette import ACCENT, ACCENT_DEEP, BACKGROUND, TEXT, WARN
from svg import circle, document, ellipse, group, mix, num, path, poly, rect, shadow_filter

W, H = int(CARD[2]), int(CARD[3])
FX, FY = FEET[0] - CARD[0], FEET[1] - CARD[1]   # (30.04, 157.07)

PAPER = "#f4ead8"
PAPER_EDGE = "#cdb89a"
COAT = "#b5532c"
COAT_DARK = "#7e3520"
TROUSERS = "#343a52"
SKIN = "#e2a47c"
HAT = "#2e2836"
WOOD = "#d08a44"
WOOD_LIGHT = "#f2bf6a"


def guitar_shapes():
    """The guitar in its own frame (neck pointing up, body centre at the origin)."""
    body = ("M0,-16 C7,-16 11,-12 11,-6 C11,-1 8,1 9,4 C14,6 16,11 16,17 C16,26 9,31 0,31 "
            "C-9,31 -16,26 -16,17 C-16,11 -14,6 -9,4 C-8,1 -11,-1 -11,-6 C-11,-12 -7,-16 0,-16 Z")
    neck = "M-2.6,-13 L-2.2,-62 L2.2,-62 L2.6,-13 Z"
    head = "M-3.6,-61 L-4.2,-74 Q0,-77 4.2,-74 L3.6,-61 Z"
    return body, neck, head


def rim_light():
    """The low sun behind him catches his left-hand edges (the street's far end is to our left)."""
    glow = "#ffcf8a"
    return [
        path("M17,51 Q14.5,80 12,116 L14,116 Q16.5,82 19,52 Z", fill=glow, opacity="0.75"),
        path("M24.6,24.5 Q24,13 28,10 L29,11.5 Q26,15 26.4,24.5 Z", fill=glow, opacity="0.6"),
        path("M25.6,33 Q25.8,26 30,24.5 Q27.5,28 27.2,34 Z", fill=glow, opacity="0.5"),
    ]


def figure(outline_only=False):
    """The busker's shapes, back to front. With outline_only, one silhouette for the die-cut edge."""
    body, neck, head = guitar_shapes()
    guitar_at = "translate(%s %s) rotate(38)" % (num(FX + 15), num(FY - 64))
    shapes = []
    case = [
        poly([(57, 149.5), (94, 147.8), (96, 156.5), (55.5, 159)], fill="#3a2418"),
        poly([(59.5, 151), (92.2, 149.5), (93.6, 155.4), (58.5, 157.4)], fill="#9c3a2e"),
        poly([(57, 149.5), (94, 147.8), (92, 140), (60, 141.2)], fill="#4a2e20"),
        circle(70, 155, 1.3, fill=WARN), circle(76.5, 154, 1.1, fill="#ffe6a8"), circle(84, 154.6, 1.3, fill=WARN),
        circle(89.5, 153.3, 1.0, fill="#ffe6a8"),
    ]
    legs = [
        poly([(20.5, 110), (31.5, 110), (29.5, 152.5), (22.5, 152.5)], fill=TROUSERS),
        poly([(30.5, 110), (42.5, 110), (43, 152.5), (35, 152.5)], fill=mix(TROUSERS, "#000000", 0.2)),
    ]
    shoes = [
        path("M15,158.5 L15.5,154 Q18,150.5 24,151 L30.5,151.5 L31,158.5 Z", fill=BACKGROUND),
        path("M33,158.5 L33.5,151.5 L40,151.5 Q46,151.5 47.5,155 L48,158.5 Z", fill=BACKGROUND),
    ]
    coat = [
        path("M17,51 Q35,45 53,51 L56,116 Q36,121 12,116 Z", fill=COAT),
        path("M36,49 Q45,48 53,51 L56,116 Q47,118.5 38,119 Z", fill=COAT_DARK, opacity="0.55"),
        path("M31,50 L35,60 L39,50 Z", fill="#e9dcc4"),
    ]
    guitar = group([
        path(body, fill=WOOD),
        path("M0,-13 C5,-13 8,-10 8,-6 C8,-2 6,0 7,4 C11,6 13,11 13,17 C13,24 7,28 0,28 Z", fill=WOOD_LIGHT,
             opacity="0.55"),
        circle(0, 4, 4.6, fill="#2a1a12"),
        circle(0, 4, 5.6, fill="none", stroke="#6a3a1c", stroke_width="0.9"),
        rect(-5, 17.5, 10, 2.4, rx="1", fill="#3a2418"),
        path(neck, fill="#5a3420"),
        path(head, fill="#3a2418"),
        group([path("M%s,-70 L%s,18.5" % (num(x), num(x * 1.6))) for x in (-1.5, -0.5, 0.5, 1.5)],
              stroke="#f2e9dc", stroke_width="0.28", opacity="0.8"),
    ], transform=guitar_at)
    arms = [
        # His left arm to the neck (on our right), then the strumming arm across the body.
        path("M48,55 Q60,58 66,70 L62,73 Q55,64 45,63 Z", fill=COAT),
        circle(66.5, 70.5, 3.6, fill=SKIN),
        path("M17,55 Q11,78 26,92 L44,95 L44,89 L30,85 Q22,74 25,60 Z", fill=COAT),
        path("M17,55 Q11,78 26,92 L30,92 Q19,78 23,58 Z", fill=COAT_DARK, opacity="0.5"),
        circle(45.5, 92, 3.8, fill=SKIN),
    ]
    head_ = [
        path("M30.5,41 L39.5,41 L39,49 L31,49 Z", fill=mix(SKIN, "#000000", 0.2)),
        ellipse(35, 33, 9.5, 10.5, fill=SKIN),
        path("M26,35 Q28,45 35,45 Q42,45 44,35 Q43,41 35,41.5 Q27,41 26,35 Z", fill="#5a3a2a"),
        path("M31,37.5 Q35,39.5 39,37.5", fill="none", stroke="#3a2418", stroke_width="0.7"),
        circle(31.5, 31.5, 0.9, fill="#2a1a12"), circle(38.5, 31.5, 0.9, fill="#2a1a12"),
    ]
    hat = [
        ellipse(35, 25, 17, 3.6, fill=HAT),
        path("M24.5,25 Q24,13 28,10 Q35,7.5 42,10 Q46,13 45.5,25 Z", fill=HAT),
        path("M24.8,21.5 L45.3,21.5 L45.4,24.5 L24.6,24.5 Z", fill=ACCENT),
    ]
    scarf = [
        path("M27,46 Q35,51 43,46 L44,51 Q35,56 26,51 Z", fill=ACCENT),
        path("M38,50 L44,50 L46,72 L40,71 Z", fill=ACCENT),
        path("M40,71 L46,72 L46,75 L40,74 Z", fill=WARN),
    ]
    ground = [path("M18,156 L58,155 L58,157.8 L18,158 Z", fill=PAPER)]
    shapes = ground + case + legs + shoes + coat + [guitar] + arms + head_ + hat + scarf + rim_light()
    if outline_only:
        return group(shapes)
    return shapes


def svg():
    defs = [shadow_filter("cardShadow", 1.6, 1.4, 1.5, 0.55, "#0c0810"),
            "<filter id=\"ground\" x=\"-50%\" y=\"-50%\" width=\"200%\" height=\"200%\">"
            "<feGaussianBlur stdDeviation=\"1.2\"/></filter>",
            # The die-cut edge: the figure's own shapes again, all in paper, stroked wide.
            "<style>.edge * { fill: %s !important; stroke: %s !important; stroke-width: 6.6px !important; "
            "stroke-linejoin: round; opacity: 1 !important; } "
            ".paper * { fill: %s !important; stroke: %s !important; stroke-width: 5.2px !important; "
            "stroke-linejoin: round; opacity: 1 !important; }</style>" % (PAPER_EDGE, PAPER_EDGE, PAPER, PAPER)]
    edge = group([figure(outline_only=True)], class_="edge")
    paper = group([figure(outline_only=True)], class_="paper")
    # The contact shadow where the card meets the slot.
    shadow = ellipse(FX + 24, FY + 1.8, 34, 2.2, fill="#0c0810", opacity="0.5", filter="url(#ground)")
    body = [shadow, group([edge, paper], filter="url(#cardShadow)")] + figure()
    return document(W, H, defs, body)
