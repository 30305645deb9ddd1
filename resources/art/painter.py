"""A small anti-aliased painter for the program's artwork (standard library only).

Shapes are signed distance functions: negative inside, positive outside, in pixels. Coverage of a pixel is
taken from the distance at its centre, which gives one pixel of smooth edge at any size. Paints are
functions of the position that return straight (not premultiplied) RGBA with components 0..1. The canvas
keeps premultiplied RGBA floats and composites every fill "source over".

make_art.py draws the pictures with it and writes PNG files; make_art.sh turns them into .ico and .bmp.
"""

import math
import struct
import zlib


def rgb(hex_or_tuple, alpha=1.0):
    """'#rrggbb' or (r, g, b) in 0..255 -> (r, g, b, a) in 0..1."""
    if isinstance(hex_or_tuple, str):
        h = hex_or_tuple.lstrip("#")
        r, g, b = int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16)
    else:
        r, g, b = hex_or_tuple
    return (r / 255.0, g / 255.0, b / 255.0, alpha)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def lighten(c, t):
    return mix(c, (1.0, 1.0, 1.0, c[3]), t)


def darken(c, t):
    return mix(c, (0.0, 0.0, 0.0, c[3]), t)


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


# Shapes ----------------------------------------------------------------------------------------------


class Shape:
    """sdf(x, y) and a bounding box (x0, y0, x1, y1) outside which the shape has no coverage."""

    def __init__(self, sdf, bbox):
        self.sdf = sdf
        self.bbox = bbox

    def __or__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: min(a(x, y), b(x, y)), _bbox_union(self.bbox, other.bbox))

    def __and__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: max(a(x, y), b(x, y)), _bbox_inter(self.bbox, other.bbox))

    def __sub__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.bbox)

    def grow(self, d):
        a = self.sdf
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: a(x, y) - d, (x0 - d, y0 - d, x1 + d, y1 + d))

    def outline(self, width):
        """A band of the given width centred on the shape's edge."""
        a = self.sdf
        h = width / 2.0
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: abs(a(x, y)) - h, (x0 - h, y0 - h, x1 + h, y1 + h))

    def inner(self, width):
        """A band of the given width just inside the shape's edge."""
        return self - self.grow(-width)

    def moved(self, dx, dy):
        a = self.sdf
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: a(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def _bbox_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _bbox_inter(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    m = min(rx, ry)

    def sdf(x, y):
        return (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * m

    return Shape(sdf, (cx - rx, cy - ry, cx + rx, cy + ry))


def rect(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def sdf(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius

    return Shape(sdf, (x0, y0, x1, y1))


def polygon(points):
    pts = list(points)
    n = len(pts)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]

    def sdf(x, y):
        d = float("inf")
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ll = ex * ex + ey * ey
            t = clamp01((wx * ex + wy * ey) / ll) if ll else 0.0
            dx, dy = wx - ex * t, wy - ey * t
            dd = dx * dx + dy * dy
            if dd < d:
                d = dd
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        d = math.sqrt(d)
        return -d if inside else d

    return Shape(sdf, (min(xs), min(ys), max(xs), max(ys)))


def line(x0, y0, x1, y1, width):
    """A stroke with round caps."""
    h = width / 2.0
    ex, ey = x1 - x0, y1 - y0
    ll = ex * ex + ey * ey

    def sdf(x, y):
        wx, wy = x - x0, y - y0
        t = clamp01((wx * ex + wy * ey) / ll) if ll else 0.0
        return math.hypot(wx - ex * t, wy - ey * t) - h

    return Shape(sdf, (min(x0, x1) - h, min(y0, y1) - h, max(x0, x1) + h, max(y0, y1) + h))


def arc(cx, cy, r, start_deg, end_deg, width):
    """A round-capped stroke along a circle, counter-clockwise on screen from start to end (degrees,
    0 = right, 90 = up)."""
    h = width / 2.0
    a0 = math.radians(start_deg)
    sweep = math.radians((end_deg - start_deg) % 360.0)
    p0 = (cx + r * math.cos(a0), cy - r * math.sin(a0))
    a1 = a0 + sweep
    p1 = (cx + r * math.cos(a1), cy - r * math.sin(a1))

    def sdf(x, y):
        ang = math.atan2(-(y - cy), x - cx)
        rel = (ang - a0) % (2 * math.pi)
        if rel <= sweep:
            return abs(math.hypot(x - cx, y - cy) - r) - h
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - h

    return Shape(sdf, (cx - r - h, cy - r - h, cx + r + h, cy + r + h))


def half_plane(x0, y0, x1, y1):
    """Everything to the left of the directed line (x0, y0) -> (x1, y1) in screen coordinates."""
    ex, ey = x1 - x0, y1 - y0
    ln = math.hypot(ex, ey)
    nx, ny = ey / ln, -ex / ln

    def sdf(x, y):
        return (x - x0) * nx + (y - y0) * ny

    return Shape(sdf, (-1e6, -1e6, 1e6, 1e6))


# Paints ----------------------------------------------------------------------------------------------


def solid(c):
    return lambda x, y: c


def _stops_at(stops, t):
    t = clamp01(t)
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 0.0)
    return stops[-1][1]


def linear(x0, y0, x1, y1, stops):
    ex, ey = x1 - x0, y1 - y0
    ll = ex * ex + ey * ey
    return lambda x, y: _stops_at(stops, ((x - x0) * ex + (y - y0) * ey) / ll)


def radial(cx, cy, r, stops, ry=None):
    ry = ry or r
    return lambda x, y: _stops_at(stops, math.hypot((x - cx) / r, (y - cy) / ry))


# Canvas ----------------------------------------------------------------------------------------------


class Canvas:
    def __init__(self, w, h, background=None, shadows=True):
        """shadows=False drops soft shadows: icons end up in 24-bit image lists with a 1-bit mask, where a
        half-transparent shadow would turn into a solid dark fringe."""
        self.w, self.h = w, h
        self.shadows = shadows
        n = w * h
        if background is None:
            self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(n)]
        else:
            r, g, b, a = background
            self.px = [[r * a, g * a, b * a, a] for _ in range(n)]

    def _span(self, bbox):
        x0 = max(0, int(math.floor(bbox[0] - 1)))
        y0 = max(0, int(math.floor(bbox[1] - 1)))
        x1 = min(self.w, int(math.ceil(bbox[2] + 1)))
        y1 = min(self.h, int(math.ceil(bbox[3] + 1)))
        return x0, y0, x1, y1

    def fill(self, shape, paint, opacity=1.0):
        if not callable(paint):
            paint = solid(paint)
        x0, y0, x1, y1 = self._span(shape.bbox)
        sdf = shape.sdf
        px = self.px
        w = self.w
        for y in range(y0, y1):
            fy = y + 0.5
            row = y * w
            for x in range(x0, x1):
                fx = x + 0.5
                cov = 0.5 - sdf(fx, fy)
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                r, g, b, a = paint(fx, fy)
                a *= cov * opacity
                if a <= 0.0:
                    continue
                p = px[row + x]
                k = 1.0 - a
                p[0] = r * a + p[0] * k
                p[1] = g * a + p[1] * k
                p[2] = b * a + p[2] * k
                p[3] = a + p[3] * k

    def shadow(self, shape, dx, dy, blur, opacity, color=(0.0, 0.0, 0.0, 1.0)):
        """A soft shadow of the shape: its coverage, box-blurred three times, offset and darkened."""
        if not self.shadows:
            return
        x0, y0, x1, y1 = self._span(shape.bbox)
        pad = int(math.ceil(blur * 2)) + 2
        x0, y0 = max(0, x0 - pad), max(0, y0 - pad)
        x1, y1 = min(self.w, x1 + pad), min(self.h, y1 + pad)
        bw, bh = x1 - x0, y1 - y0
        cov = [0.0] * (bw * bh)
        for y in range(bh):
            for x in range(bw):
                c = 0.5 - shape.sdf(x0 + x + 0.5 - dx, y0 + y + 0.5 - dy)
                cov[y * bw + x] = clamp01(c)
        radius = max(1, int(round(blur / 1.7)))
        for _ in range(3):
            cov = _box_blur(cov, bw, bh, radius)
        r, g, b, _ = color
        for y in range(bh):
            for x in range(bw):
                a = cov[y * bw + x] * opacity
                if a <= 0.0:
                    continue
                p = self.px[(y0 + y) * self.w + x0 + x]
                k = 1.0 - a
                p[0] = r * a + p[0] * k
                p[1] = g * a + p[1] * k
                p[2] = b * a + p[2] * k
                p[3] = a + p[3] * k

    def map(self, fn):
        """Replace every pixel's straight colour by fn(r, g, b, a) -> (r, g, b, a)."""
        out = []
        for p in self.px:
            a = p[3]
            if a > 0.0:
                r, g, b, a = fn(p[0] / a, p[1] / a, p[2] / a, a)
                out.append([r * a, g * a, b * a, a])
            else:
                out.append([0.0, 0.0, 0.0, 0.0])
        self.px = out

    def paste(self, other, ox, oy):
        """Composite another canvas over this one at (ox, oy)."""
        for y in range(other.h):
            ty = y + oy
            if not 0 <= ty < self.h:
                continue
            for x in range(other.w):
                tx = x + ox
                if not 0 <= tx < self.w:
                    continue
                s = other.px[y * other.w + x]
                if s[3] <= 0.0:
                    continue
                p = self.px[ty * self.w + tx]
                k = 1.0 - s[3]
                for i in range(4):
                    p[i] = s[i] + p[i] * k

    def rgba_bytes(self, y):
        """Row y as straight RGBA bytes."""
        row = bytearray()
        for x in range(self.w):
            r, g, b, a = self.px[y * self.w + x]
            if a > 0.0:
                r, g, b = r / a, g / a, b / a
            row.extend((_byte(r), _byte(g), _byte(b), _byte(a)))
        return row

    def save_png(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            raw.extend(self.rgba_bytes(y))

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", ihdr))
            f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            f.write(chunk(b"IEND", b""))


def _byte(v):
    return int(clamp01(v) * 255 + 0.5)


def save_ico(path, canvases):
    """An icon file with one 32-bit image per canvas (square, up to 128 pixels).

    Layout: ICONDIR (reserved 0, type 1, count), one 16-byte ICONDIRENTRY per image (width, height, colour
    count 0, reserved 0, planes 1, bit count 32, byte size, file offset), then per image a BITMAPINFOHEADER
    with the doubled height, the BGRA rows bottom-up and the AND mask rows bottom-up (1 bit per pixel,
    rows padded to 32 bits). The mask marks a pixel transparent when its alpha is below one half: that is
    what 24-bit image lists with a mask (the toolbar's, the list view's) draw by, while alpha-aware
    drawing uses the alpha channel.
    """
    images = []
    for c in canvases:
        w, h = c.w, c.h
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        colour = bytearray()
        mask = bytearray()
        stride = ((w + 31) // 32) * 4
        for y in range(h - 1, -1, -1):
            rgba = c.rgba_bytes(y)
            bits = bytearray(stride)
            for x in range(w):
                r, g, b, a = rgba[4 * x : 4 * x + 4]
                if a < 128:
                    bits[x // 8] |= 0x80 >> (x % 8)
                if a == 0:
                    r = g = b = 0
                colour.extend((b, g, r, a))
            mask.extend(bits)
        images.append((w, h, header + bytes(colour) + bytes(mask)))
    offset = 6 + 16 * len(images)
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    for w, h, data in images:
        out.extend(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset))
        offset += len(data)
    for _, _, data in images:
        out.extend(data)
    with open(path, "wb") as f:
        f.write(out)


def _box_blur(src, w, h, r):
    tmp = [0.0] * (w * h)
    n = 2 * r + 1
    for y in range(h):
        row = y * w
        acc = 0.0
        for x in range(-r, r + 1):
            acc += src[row + min(max(x, 0), w - 1)]
        for x in range(w):
            tmp[row + x] = acc / n
            acc += src[row + min(x + r + 1, w - 1)] - src[row + max(x - r, 0)]
    out = [0.0] * (w * h)
    for x in range(w):
        acc = 0.0
        for y in range(-r, r + 1):
            acc += tmp[min(max(y, 0), h - 1) * w + x]
        for y in range(h):
            out[y * w + x] = acc / n
            acc += tmp[min(y + r + 1, h - 1) * w + x] - tmp[max(y - r, 0) * w + x]
    return out
