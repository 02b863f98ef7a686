"""Reads PNG files with the standard library only: the header, and 8-bit pixels."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
COLOUR_TYPES = {0: "grey", 2: "RGB", 3: "palette", 4: "grey+alpha", 6: "RGBA"}
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}


def chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG file")
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind.decode("latin-1"), data[pos + 8:pos + 8 + length]
        pos += 12 + length


def header(data):
    """(width, height, bit depth, colour type name, interlaced) from the IHDR chunk."""
    for kind, body in chunks(data):
        if kind == "IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            return width, height, depth, COLOUR_TYPES.get(colour, str(colour)), interlace != 0
    raise ValueError("no IHDR chunk")


def chunk_names(data):
    return [kind for kind, _ in chunks(data)]


def decode(data):
    """(width, height, channels, rows) of an 8-bit, non-interlaced grey/RGB/RGBA PNG; rows are bytes."""
    width, height, depth, _, interlaced = header(data)
    colour = next(body for kind, body in chunks(data) if kind == "IHDR")[9]
    if depth != 8 or interlaced or colour not in CHANNELS:
        raise ValueError("only 8-bit, non-interlaced, non-palette pictures are read here")
    bpp = CHANNELS[colour]
    raw = zlib.decompress(b"".join(body for kind, body in chunks(data) if kind == "IDAT"))
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 255
            elif kind == 4:
                corner = previous[i - bpp] if i >= bpp else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, bpp, rows
