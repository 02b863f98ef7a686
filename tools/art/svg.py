"""Small helpers for writing SVG text by hand: numbers, paths, colours, filters."""


def num(v):
    """A short, stable text form of a number (the sources must not change from run to run)."""
    text = "%.2f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def pts(points):
    return " ".join("%s,%s" % (num(x), num(y)) for x, y in points)


def poly(points, **attrs):
    return "<polygon points=\"%s\"%s/>" % (pts(points), attributes(attrs))


def path(d, **attrs):
    return "<path d=\"%s\"%s/>" % (d, attributes(attrs))


def rect(x, y, w, h, **attrs):
    return "<rect x=\"%s\" y=\"%s\" width=\"%s\" height=\"%s\"%s/>" % (
        num(x), num(y), num(w), num(h), attributes(attrs))


def circle(cx, cy, r, **attrs):
    return "<circle cx=\"%s\" cy=\"%s\" r=\"%s\"%s/>" % (num(cx), num(cy), num(r), attributes(attrs))


def ellipse(cx, cy, rx, ry, **attrs):
    return "<ellipse cx=\"%s\" cy=\"%s\" rx=\"%s\" ry=\"%s\"%s/>" % (
        num(cx), num(cy), num(rx), num(ry), attributes(attrs))


def group(children, **attrs):
    return "<g%s>\n%s\n</g>" % (attributes(attrs), "\n".join(children))


def attributes(attrs):
    out = []
    for key, value in attrs.items():
        name = key.rstrip("_").replace("_", "-")
        if isinstance(value, float):
            value = num(value)
        out.append(' %s="%s"' % (name, value))
    return "".join(out)


def mix(a, b, t):
    """Mixes two #rrggbb colours; t = 0 gives a, 1 gives b."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(round(x + (y - x) * t) for x, y in zip(ca, cb))


def shadow_filter(fid, dx, dy, blur, opacity, colour="#000000"):
    """A soft drop shadow behind the source: the paper layer lifted off the one below."""
    return ("<filter id=\"%s\" x=\"-50%%\" y=\"-50%%\" width=\"200%%\" height=\"200%%\" "
            "color-interpolation-filters=\"sRGB\">"
            "<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"%s\"/>"
            "<feOffset dx=\"%s\" dy=\"%s\" result=\"o\"/>"
            "<feFlood flood-color=\"%s\" flood-opacity=\"%s\"/>"
            "<feComposite in2=\"o\" operator=\"in\"/>"
            "<feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge>"
            "</filter>") % (fid, num(blur), num(dx), num(dy), colour, num(opacity))


def blur_filter(fid, blur):
    return ("<filter id=\"%s\" x=\"-50%%\" y=\"-50%%\" width=\"200%%\" height=\"200%%\">"
            "<feGaussianBlur stdDeviation=\"%s\"/></filter>") % (fid, num(blur))


def document(width, height, defs, body, opaque_background=None):
    """An SVG in design pixels; the renderer scales it to each density."""
    head = ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
            "viewBox=\"0 0 %d %d\">\n") % (width, height, width, height)
    back = rect(0, 0, width, height, fill=opaque_background) + "\n" if opaque_background else ""
    return head + "<defs>\n" + "\n".join(defs) + "\n</defs>\n" + back + "\n".join(body) + "\n</svg>\n"
