"""Draws every picture of the program as PNG files into the directory given on the command line.

Icons are designed on a 32-unit grid and drawn at each size they ship in (16, 32, 48); a few get simpler
shapes at 16 pixels, where detail turns to mush. The toolbar's disabled and hot sets are derived from the
normal set. make_art.sh adds the text of the splash screen and converts everything to .ico and .bmp.

Palette: the blues, greens and yellows of the Windows XP "Luna" look.
"""

import math
import os
import sys

from painter import (
    Canvas,
    save_ico,
    arc,
    circle,
    darken,
    ellipse,
    half_plane,
    lighten,
    line,
    linear,
    mix,
    polygon,
    radial,
    rect,
    rgb,
)

BLUE = rgb("#2a6de0")
BLUE_DARK = rgb("#0a3591")
BLUE_LIGHT = rgb("#7fb2ff")
RED = rgb("#e8412c")
RED_DARK = rgb("#8c1003")
GREEN = rgb("#4cbb3c")
GREEN_DARK = rgb("#1d6e13")
YELLOW = rgb("#ffd43a")
ORANGE = rgb("#f39a12")
WHITE = rgb("#ffffff")
BLACK = rgb("#000000")
GREY_OUTLINE = rgb("#6d7686")
PANE = rgb((214, 223, 247))


# Building blocks ---------------------------------------------------------------------------------------


def glossy_ball(c, cx, cy, r, base, outline_w):
    """A shiny sphere-like badge: radial body, dark rim and a soft highlight in the upper half."""
    c.shadow(circle(cx, cy, r), r * 0.06, r * 0.12, r * 0.18, 0.35)
    c.fill(
        circle(cx, cy, r),
        radial(
            cx - r * 0.25,
            cy - r * 0.35,
            r * 1.45,
            [(0.0, lighten(base, 0.55)), (0.5, base), (1.0, darken(base, 0.35))],
        ),
    )
    c.fill(circle(cx, cy, r).inner(outline_w), darken(base, 0.5))
    hl = ellipse(cx, cy - r * 0.42, r * 0.68, r * 0.45)
    c.fill(hl, linear(0, cy - r * 0.9, 0, cy, [(0.0, rgb("#ffffff", 0.85)), (1.0, rgb("#ffffff", 0.0))]))


def glyph_x(c, cx, cy, k, w, color=WHITE):
    c.fill(line(cx - k, cy - k, cx + k, cy + k, w) | line(cx - k, cy + k, cx + k, cy - k, w), color)


def glyph_minus(c, cx, cy, k, w, color=WHITE):
    c.fill(line(cx - k, cy, cx + k, cy, w), color)


def glyph_question(c, cx, cy, k, w, color=WHITE):
    """A question mark k units tall from its centre line: a hook, a short stem and a dot."""
    r = k * 0.42
    hook_cy = cy - k * 0.38
    c.fill(arc(cx, hook_cy, r, -60, 180, w), color)
    ex = cx + r * math.cos(math.radians(-60))
    ey = hook_cy - r * math.sin(math.radians(-60))
    c.fill(line(ex, ey, cx, ey + k * 0.18, w) | line(cx, ey + k * 0.18, cx, cy + k * 0.32, w), color)
    c.fill(circle(cx, cy + k * 0.72, w * 0.62), color)


def glyph_info(c, cx, cy, k, w, color=WHITE):
    c.fill(circle(cx, cy - k * 0.78, w * 0.6), color)
    c.fill(line(cx, cy - k * 0.05, cx, cy + k * 0.8, w), color)


def glyph_check(c, cx, cy, k, w, color=WHITE):
    c.fill(
        line(cx - k, cy, cx - k * 0.3, cy + k * 0.7, w)
        | line(cx - k * 0.3, cy + k * 0.7, cx + k, cy - k * 0.75, w),
        color,
    )


def app_window(c, s, x0, y0, x1, y1, small=False):
    """An application window: blue title bar with a close button, white client area with a little content."""
    frame = rect(x0 * s, y0 * s, x1 * s, y1 * s, 2.2 * s)
    c.shadow(frame, 1.0 * s, 1.4 * s, 1.6 * s, 0.35)
    c.fill(
        frame,
        linear(0, y0 * s, 0, y1 * s, [(0.0, rgb("#3c8cfc")), (0.2, rgb("#0b5ae0")), (1.0, rgb("#0846b9"))]),
    )
    title_h = 4.4 if small else 5.0
    client = rect((x0 + 1.3) * s, (y0 + title_h + 1.0) * s, (x1 - 1.3) * s, (y1 - 1.3) * s)
    c.fill(client, linear(0, (y0 + title_h) * s, 0, y1 * s, [(0.0, rgb("#ffffff")), (1.0, rgb("#e6eefc"))]))
    c.fill(frame.inner(0.9 * s), BLUE_DARK)
    c.fill(
        rect((x0 + 1.2) * s, (y0 + 0.9) * s, (x1 - 1.2) * s, (y0 + 2.4) * s, 0.8 * s),
        linear(0, y0 * s, 0, (y0 + 2.5) * s, [(0.0, rgb("#ffffff", 0.55)), (1.0, rgb("#ffffff", 0.0))]),
    )
    if not small:
        bx = (x1 - 4.2) * s
        by = (y0 + 3.1) * s
        btn = rect(bx - 1.8 * s, by - 1.8 * s, bx + 1.8 * s, by + 1.8 * s, 0.6 * s)
        c.fill(btn, linear(0, by - 2 * s, 0, by + 2 * s, [(0.0, rgb("#f2856c")), (1.0, rgb("#c63a14"))]))
        c.fill(btn.inner(0.5 * s), rgb("#ffffff", 0.8))
        glyph_x(c, bx, by, 0.75 * s, 0.7 * s)
        # A little content: a toolbar strip and a few text lines
        cy = (y0 + title_h + 2.6) * s
        c.fill(rect((x0 + 2.6) * s, cy, (x1 - 2.6) * s, cy + 1.6 * s, 0.5 * s), rgb("#c9d8f4"))
        for i in range(3):
            ly = cy + (3.6 + 2.6 * i) * s
            ww = [0.7, 0.55, 0.62][i]
            c.fill(
                rect((x0 + 2.6) * s, ly, (x0 + 2.6 + (x1 - x0 - 5.2) * ww) * s, ly + 1.1 * s), rgb("#aab8d0")
            )


def document(c, s, x0, y0, x1, y1, lines_color=rgb("#9aa6ba"), header=None, small=False):
    """A sheet of paper with a folded corner and lines of text (optionally a coloured heading)."""
    fold = 5.5 if not small else 4.0
    pts = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    sheet = polygon([(px * s, py * s) for px, py in pts])
    c.shadow(sheet, 0.8 * s, 1.2 * s, 1.4 * s, 0.33)
    c.fill(sheet, linear(x0 * s, y0 * s, x1 * s, y1 * s, [(0.0, rgb("#ffffff")), (1.0, rgb("#e4e9f2"))]))
    c.fill(sheet.inner(0.9 * s), GREY_OUTLINE)
    corner = polygon(
        [((x1 - fold) * s, y0 * s), ((x1 - fold) * s, (y0 + fold) * s), (x1 * s, (y0 + fold) * s)]
    )
    c.fill(
        corner,
        linear(
            (x1 - fold) * s, (y0 + fold) * s, x1 * s, y0 * s, [(0.0, rgb("#c9d0dc")), (1.0, rgb("#ffffff"))]
        ),
    )
    c.fill(corner.outline(0.8 * s), GREY_OUTLINE)
    top = y0 + 3.0
    if header is not None:
        c.fill(rect((x0 + 2.5) * s, (y0 + 2.5) * s, (x1 - fold - 0.5) * s, (y0 + 4.6) * s, 0.4 * s), header)
        top = y0 + 7.0
    step = 2.6 if not small else 3.0
    widths = [0.92, 0.8, 0.95, 0.7, 0.88, 0.6, 0.9, 0.75]
    i = 0
    y = top
    while y + 1.0 < y1 - 2.0:
        right = x1 - 2.5 if y > y0 + fold + 0.5 else x1 - fold - 0.8
        xr = x0 + 2.5 + (right - x0 - 2.5) * widths[i % len(widths)]
        c.fill(rect((x0 + 2.5) * s, y * s, xr * s, (y + 1.0) * s), lines_color)
        y += step
        i += 1


# Icons ------------------------------------------------------------------------------------------------


def icon_app(c, size):
    """The program: an open carton from which a green arrow lifts a program out."""
    s = size / 32.0
    small = size <= 16
    # Carton: front face, right face, open flaps
    front = polygon([(3 * s, 14 * s), (19 * s, 17 * s), (19 * s, 30 * s), (3 * s, 26.5 * s)])
    side = polygon([(19 * s, 17 * s), (29 * s, 13.5 * s), (29 * s, 26 * s), (19 * s, 30 * s)])
    inside = polygon([(3 * s, 14 * s), (13 * s, 10.5 * s), (29 * s, 13.5 * s), (19 * s, 17 * s)])
    c.shadow(front | side, 0.8 * s, 1.2 * s, 1.5 * s, 0.35)
    c.fill(inside, linear(0, 10 * s, 0, 17 * s, [(0.0, rgb("#6b4a1c")), (1.0, rgb("#a0763a"))]))
    tan = rgb("#e2b466")
    c.fill(front, linear(3 * s, 14 * s, 19 * s, 30 * s, [(0.0, lighten(tan, 0.25)), (1.0, tan)]))
    c.fill(side, linear(19 * s, 17 * s, 29 * s, 26 * s, [(0.0, darken(tan, 0.12)), (1.0, darken(tan, 0.3))]))
    if not small:
        # Tape strip on the front and the flaps folded outwards
        c.fill(
            polygon([(9 * s, 15.1 * s), (12 * s, 15.7 * s), (12 * s, 28.3 * s), (9 * s, 27.6 * s)]),
            rgb("#c99a4c", 0.7),
        )
        flap_l = polygon([(3 * s, 14 * s), (19 * s, 17 * s), (15.5 * s, 21 * s), (0.5 * s, 17.6 * s)])
        flap_r = polygon([(19 * s, 17 * s), (29 * s, 13.5 * s), (31.5 * s, 17 * s), (21.5 * s, 20.8 * s)])
        c.fill(flap_l, linear(0, 14 * s, 0, 21 * s, [(0.0, rgb("#f7d593")), (1.0, rgb("#d9a553"))]))
        c.fill(flap_r, linear(0, 13 * s, 0, 21 * s, [(0.0, rgb("#d9a553")), (1.0, rgb("#b5843b"))]))
        c.fill(flap_l.inner(0.7 * s) | flap_r.inner(0.7 * s), rgb("#7a5220"))
    outline_w = 0.9 * s if not small else 0.75
    c.fill(front.inner(outline_w) | side.inner(outline_w), rgb("#7a5220"))
    # Arrow rising out of the carton
    ax = 15.5 * s
    shaft = rect(ax - 3.2 * s, 6.5 * s, ax + 3.2 * s, 19.5 * s, 0.8 * s)
    head = polygon([(ax - 8.0 * s, 8.5 * s), (ax, 0.6 * s), (ax + 8.0 * s, 8.5 * s)])
    arrow = shaft | head
    c.shadow(arrow, 0.6 * s, 1.0 * s, 1.2 * s, 0.35)
    c.fill(
        arrow,
        linear(ax - 8 * s, 0, ax + 8 * s, 0, [(0.0, rgb("#7ddc5f")), (0.5, GREEN), (1.0, rgb("#2d8f22"))]),
    )
    c.fill(arrow.inner(outline_w), GREEN_DARK)
    if not small:
        c.fill(
            polygon(
                [(ax - 5.2 * s, 7.6 * s), (ax, 2.6 * s), (ax + 1.0 * s, 3.6 * s), (ax - 2.0 * s, 7.6 * s)]
            ),
            rgb("#ffffff", 0.45),
        )


def icon_generic_program(c, size):
    s = size / 32.0
    if size <= 16:
        app_window(c, s, 1.5, 3.5, 30.5, 28.5, small=True)
    else:
        app_window(c, s, 1.5, 3.5, 30.5, 28.5)


def icon_sort(c, size, up):
    s = size / 16.0
    cx, cy = 8 * s, 8 * s
    w, h = 4.0 * s, 4.0 * s
    if up:
        tri = polygon([(cx - w, cy + h / 2), (cx, cy - h / 2), (cx + w, cy + h / 2)])
    else:
        tri = polygon([(cx - w, cy - h / 2), (cx, cy + h / 2), (cx + w, cy - h / 2)])
    c.fill(tri, linear(0, cy - h / 2, 0, cy + h / 2, [(0.0, rgb("#a7acb5")), (1.0, rgb("#6b717c"))]))
    c.fill(tri.inner(0.6 * s), rgb("#4d525b", 0.8))


def icon_warning(c, size):
    s = size / 32.0
    small = size <= 16
    if small:
        pts = [(16, 1.5), (31, 29), (1, 29)]
    else:
        pts = [(16, 2.5), (30.5, 28.5), (1.5, 28.5)]
    tri = polygon([(x * s, y * s) for x, y in pts]).grow(-0.4 * s)
    tri = tri.grow(1.6 * s)  # rounded corners: shrink, then grow back with round joins
    if not small:
        c.shadow(tri, 0.6 * s, 1.0 * s, 1.2 * s, 0.3)
    c.fill(tri, linear(0, 2 * s, 0, 29 * s, [(0.0, rgb("#fff3a6")), (0.55, YELLOW), (1.0, ORANGE)]))
    c.fill(tri.inner(1.1 * s if not small else 1.0), rgb("#9a5a00"))
    w = 3.4 * s if not small else 2.2
    c.fill(line(16 * s, 11.5 * s, 16 * s, 19.5 * s, w), rgb("#1b1b1b"))
    c.fill(circle(16 * s, 24.2 * s, w * 0.6), rgb("#1b1b1b"))


def icon_uninstall(c, size):
    s = size / 32.0
    app_window(c, s, 1.0, 2.0, 27.0, 24.0)
    glossy_ball(c, 22.5 * s, 22.5 * s, 8.2 * s, RED, 0.8 * s)
    glyph_x(c, 22.5 * s, 22.5 * s, 3.0 * s, 2.4 * s)


def list_panel(c, s, x0, y0, x1, y1):
    panel = rect(x0 * s, y0 * s, x1 * s, y1 * s, 1.2 * s)
    c.shadow(panel, 0.8 * s, 1.2 * s, 1.4 * s, 0.33)
    c.fill(panel, linear(0, y0 * s, 0, y1 * s, [(0.0, WHITE), (1.0, rgb("#e8eef8"))]))
    c.fill(panel.inner(0.9 * s), rgb("#3f64a8"))
    colors = [rgb("#3b82f0"), rgb("#e8a52a"), rgb("#4cb33c"), rgb("#c94a3a"), rgb("#8a62c8")]
    y = y0 + 2.6
    i = 0
    while y + 3.0 <= y1 - 1.5:
        if i == 1:
            c.fill(
                rect((x0 + 1.4) * s, (y - 0.9) * s, (x1 - 1.4) * s, (y + 3.9) * s, 0.5 * s), rgb("#316ac5")
            )
            text_col = rgb("#ffffff", 0.9)
        else:
            text_col = rgb("#9aa6ba")
        sq = rect((x0 + 2.6) * s, y * s, (x0 + 5.6) * s, (y + 3.0) * s, 0.6 * s)
        c.fill(
            sq, linear(0, y * s, 0, (y + 3) * s, [(0.0, lighten(colors[i % 5], 0.35)), (1.0, colors[i % 5])])
        )
        widths = [0.75, 0.6, 0.85, 0.5, 0.7]
        xr = x0 + 7.2 + (x1 - x0 - 9.0) * widths[i % 5]
        c.fill(rect((x0 + 7.2) * s, (y + 1.0) * s, xr * s, (y + 2.1) * s), text_col)
        y += 4.8
        i += 1


def icon_delete_from_list(c, size):
    s = size / 32.0
    list_panel(c, s, 2.0, 2.0, 26.0, 27.0)
    glossy_ball(c, 23.0 * s, 23.0 * s, 7.8 * s, RED, 0.8 * s)
    glyph_minus(c, 23.0 * s, 23.0 * s, 3.6 * s, 2.6 * s)


def icon_print(c, size):
    s = size / 32.0
    # Paper in the tray at the back
    paper_back = rect(8.5 * s, 2.0 * s, 23.5 * s, 14.0 * s)
    c.fill(paper_back, linear(0, 2 * s, 0, 14 * s, [(0.0, WHITE), (1.0, rgb("#e6e9ef"))]))
    c.fill(paper_back.inner(0.8 * s), GREY_OUTLINE)
    for i in range(3):
        c.fill(rect(11 * s, (5 + 2.3 * i) * s, (21 - 3 * (i % 2)) * s, (6.0 + 2.3 * i) * s), rgb("#9aa6ba"))
    # Body
    body = rect(1.5 * s, 11.0 * s, 30.5 * s, 24.5 * s, 2.4 * s)
    c.shadow(body, 0.8 * s, 1.4 * s, 1.5 * s, 0.35)
    c.fill(
        body,
        linear(
            0, 11 * s, 0, 24.5 * s, [(0.0, rgb("#f4f5f8")), (0.45, rgb("#c9ced8")), (1.0, rgb("#8d95a5"))]
        ),
    )
    c.fill(body.inner(0.9 * s), rgb("#4f5766"))
    c.fill(rect(3.5 * s, 12.2 * s, 28.5 * s, 13.6 * s, 0.6 * s), rgb("#ffffff", 0.75))
    # Slot and the printed sheet coming out at the front
    c.fill(rect(5.0 * s, 19.0 * s, 27.0 * s, 21.0 * s, 0.8 * s), rgb("#3b414c"))
    sheet = polygon([(7.5 * s, 20.0 * s), (24.5 * s, 20.0 * s), (26.0 * s, 30.5 * s), (6.0 * s, 30.5 * s)])
    c.fill(sheet, linear(0, 20 * s, 0, 30.5 * s, [(0.0, rgb("#e6e9ef")), (1.0, WHITE)]))
    c.fill(sheet.inner(0.8 * s), GREY_OUTLINE)
    for i in range(2):
        c.fill(rect(9.5 * s, (23.2 + 2.6 * i) * s, (22.5 - 4 * i) * s, (24.2 + 2.6 * i) * s), rgb("#4a7bd0"))
    # Power light
    c.fill(
        circle(26.0 * s, 15.8 * s, 1.3 * s),
        radial(25.6 * s, 15.4 * s, 1.6 * s, [(0.0, rgb("#d9ffb0")), (1.0, rgb("#2ea11f"))]),
    )


def icon_simple_report(c, size):
    s = size / 32.0
    document(c, s, 5.0, 1.5, 27.0, 30.5, header=rgb("#2f6bd6"))


def icon_help_on_application(c, size):
    s = size / 32.0
    app_window(c, s, 1.0, 2.0, 27.0, 24.0)
    glossy_ball(c, 22.5 * s, 22.0 * s, 8.6 * s, rgb("#2f74e6"), 0.8 * s)
    glyph_question(c, 22.5 * s, 22.0 * s, 5.6 * s, 2.3 * s)


def icon_online_support(c, size):
    s = size / 32.0
    cx, cy, r = 16.0 * s, 16.0 * s, 14.2 * s
    globe = circle(cx, cy, r)
    c.shadow(globe, 0.6 * s, 1.2 * s, 1.6 * s, 0.35)
    c.fill(
        globe,
        radial(
            cx - 4 * s,
            cy - 5 * s,
            r * 1.5,
            [(0.0, rgb("#8fd0ff")), (0.55, rgb("#2c7fe0")), (1.0, rgb("#0b3c9a"))],
        ),
    )
    land = [
        [
            (7, 9),
            (12, 6.5),
            (16, 7.5),
            (15, 11),
            (17.5, 13.5),
            (14, 17),
            (15.5, 22),
            (12.5, 25),
            (11, 20),
            (7.5, 17),
            (5, 13),
        ],
        [(19, 5.5), (24, 7), (27.5, 12), (24.5, 13.5), (21, 11), (18.5, 9)],
        [(21, 16), (26, 16.5), (28.5, 20.5), (25, 26), (21.5, 25), (22.5, 21), (20, 18.5)],
    ]
    for blob in land:
        shape = polygon([(x * s, y * s) for x, y in blob]).grow(0.8 * s) & globe
        c.fill(shape, linear(0, 4 * s, 0, 28 * s, [(0.0, rgb("#9be27a")), (1.0, rgb("#2f8a23"))]))
    c.fill(ellipse(cx, cy, r * 0.55, r).outline(0.5 * s) & globe, rgb("#ffffff", 0.22))
    c.fill(line(cx, cy - r, cx, cy + r, 0.5 * s) & globe, rgb("#ffffff", 0.22))
    for k in (-0.45, 0.0, 0.45):
        yy = cy + k * r * 1.2
        c.fill(line(cx - r, yy, cx + r, yy, 0.5 * s) & globe, rgb("#ffffff", 0.22))
    c.fill(globe.inner(0.9 * s), rgb("#0a2f7a"))
    c.fill(
        ellipse(cx - 1.0 * s, cy - 7.0 * s, 9.0 * s, 5.4 * s),
        linear(0, cy - 12.5 * s, 0, cy - 2 * s, [(0.0, rgb("#ffffff", 0.8)), (1.0, rgb("#ffffff", 0.0))]),
    )


def icon_readme(c, size):
    s = size / 32.0
    document(c, s, 3.0, 1.5, 24.0, 29.0)
    glossy_ball(c, 23.0 * s, 23.0 * s, 7.8 * s, rgb("#2f74e6"), 0.8 * s)
    glyph_info(c, 23.0 * s, 23.0 * s, 4.3 * s, 2.5 * s)


def icon_help_topics(c, size):
    s = size / 32.0
    # A closed blue book seen slightly from the side: pages on the right, spine at the left
    cover = polygon([(5 * s, 3 * s), (25 * s, 3 * s), (25 * s, 27 * s), (5 * s, 27 * s)])
    pages = polygon(
        [
            (25 * s, 4.2 * s),
            (28 * s, 6 * s),
            (28 * s, 30 * s),
            (8 * s, 30 * s),
            (5 * s, 27 * s),
            (25 * s, 27 * s),
        ]
    )
    c.shadow(cover | pages, 0.8 * s, 1.2 * s, 1.5 * s, 0.35)
    c.fill(pages, linear(0, 27 * s, 0, 30 * s, [(0.0, rgb("#ffffff")), (1.0, rgb("#d6dbe4"))]))
    for i in range(3):
        yy = (27.9 + 0.7 * i) * s
        c.fill(line(8 * s, yy, 27 * s, yy, 0.35 * s), rgb("#b9c0cc"))
    c.fill(pages.inner(0.8 * s), GREY_OUTLINE)
    c.fill(
        cover,
        linear(
            5 * s,
            3 * s,
            25 * s,
            27 * s,
            [(0.0, rgb("#4b8ff5")), (0.6, rgb("#1e5fd0")), (1.0, rgb("#143f99"))],
        ),
    )
    c.fill(
        rect(5 * s, 3 * s, 9 * s, 27 * s),
        linear(5 * s, 0, 9 * s, 0, [(0.0, rgb("#0e3a8f")), (1.0, rgb("#2a6ad8"))]),
    )
    c.fill(cover.inner(0.9 * s), rgb("#0b2c72"))
    c.fill(rect(5.6 * s, 3.6 * s, 24.4 * s, 6.0 * s), rgb("#ffffff", 0.25))
    glyph_question(c, 17.0 * s, 14.5 * s, 9.0 * s, 3.0 * s, color=rgb("#ffd84a"))


TOOLBAR = [
    icon_uninstall,
    icon_delete_from_list,
    icon_print,
    icon_simple_report,
    icon_help_on_application,
    icon_online_support,
    icon_readme,
    icon_help_topics,
]


def icon_web_report(c, size):
    """The web report: a page of the report with a globe in front of it."""
    s = size / 32.0
    document(c, s, 2.5, 1.5, 24.0, 27.0, header=rgb("#2f6bd6"), small=size < 24)
    cx, cy, r = 21.5 * s, 21.5 * s, 9.0 * s
    globe = circle(cx, cy, r)
    c.shadow(globe, 0.6 * s, 1.0 * s, 1.2 * s, 0.35)
    c.fill(globe, radial(cx - 3 * s, cy - 3.5 * s, 12 * s, [(0.0, rgb("#d8f0ff")), (0.55, rgb("#3f8fe0")), (1.0, rgb("#174a9c"))]))
    grid = rgb("#ffffff", 0.7)
    w = 0.9 * s
    c.fill(ellipse(cx, cy, 4.2 * s, r).outline(w) & globe, grid)
    c.fill(line(cx, cy - r, cx, cy + r, w) & globe, grid)
    c.fill(line(cx - r, cy, cx + r, cy, w) & globe, grid)
    c.fill(line(cx - r, cy - 4.6 * s, cx + r, cy - 4.6 * s, w) & globe, grid)
    c.fill(line(cx - r, cy + 4.6 * s, cx + r, cy + 4.6 * s, w) & globe, grid)
    c.fill(globe.outline(0.9 * s), rgb("#123d80"))


def disabled_look(r, g, b, a):
    """Grey, washed out and flatter: how a toolbar draws a command that is not available."""
    lum = 0.3 * r + 0.59 * g + 0.11 * b
    v = 0.47 + 0.48 * lum
    return (v * 0.98, v * 0.98, v, a)


def hot_look(r, g, b, a):
    """A little brighter and more saturated, for the button under the mouse."""
    lum = 0.3 * r + 0.59 * g + 0.11 * b
    r, g, b = (lum + (r - lum) * 1.2, lum + (g - lum) * 1.2, lum + (b - lum) * 1.2)
    return (min(1.0, r * 1.1 + 0.04), min(1.0, g * 1.1 + 0.04), min(1.0, b * 1.1 + 0.04), a)


# Bitmaps ----------------------------------------------------------------------------------------------


def tile_background(c, size, top, bottom):
    """The framed square behind the dialog pictures: a soft gradient with a thin XP-blue border."""
    c.fill(rect(0, 0, size, size), linear(0, 0, size, size, [(0.0, top), (1.0, bottom)]))
    c.fill(
        ellipse(size * 0.3, size * 0.05, size * 0.9, size * 0.45),
        linear(0, 0, 0, size * 0.5, [(0.0, rgb("#ffffff", 0.6)), (1.0, rgb("#ffffff", 0.0))]),
    )
    c.fill(rect(0, 0, size, size).inner(1.0), rgb("#7f9db9"))
    c.fill(rect(1, 1, size - 1, size - 1).inner(1.0), rgb("#ffffff", 0.7))


def emblem(picture, size, top, bottom, draw):
    c = Canvas(size, size)
    tile_background(c, size, top, bottom)
    inner = Canvas(size, size)
    draw(inner)
    c.paste(inner, 0, 0)
    return c


def draw_uninstall_emblem(c):
    """Bitmap 186: the program carton with a red remove badge."""
    big = Canvas(48, 48)
    icon_app(big, 48)
    c.paste(big, 6, 5)
    glossy_ball(c, 45, 45, 11.5, RED, 1.1)
    glyph_x(c, 45, 45, 4.2, 3.2)


def draw_error_emblem(c):
    """Bitmap 187: a red stop sign with a white cross."""
    cx, cy, r = 32, 31, 22
    octagon = (
        polygon(
            [
                (
                    cx + r * math.cos(math.radians(22.5 + 45 * i)),
                    cy + r * math.sin(math.radians(22.5 + 45 * i)),
                )
                for i in range(8)
            ]
        )
        .grow(-1.5)
        .grow(1.5)
    )
    c.shadow(octagon, 1.2, 2.0, 2.5, 0.4)
    c.fill(
        octagon,
        radial(
            cx - 6, cy - 8, r * 1.5, [(0.0, rgb("#ff8a6e")), (0.5, rgb("#e0301a")), (1.0, rgb("#9a1204"))]
        ),
    )
    c.fill(octagon.inner(1.4), rgb("#6e0c02"))
    c.fill(octagon.grow(-3.2).inner(1.2), rgb("#ffffff", 0.85))
    c.fill(
        ellipse(cx, cy - 10, 15, 8),
        linear(0, cy - 18, 0, cy - 2, [(0.0, rgb("#ffffff", 0.55)), (1.0, rgb("#ffffff", 0.0))]),
    )
    glyph_x(c, cx, cy, 7.5, 5.0)


def draw_done_emblem(c):
    """Bitmap 189: the empty carton with a green check mark."""
    big = Canvas(48, 48)
    draw_empty_carton(big, 48)
    c.paste(big, 6, 8)
    glossy_ball(c, 45, 44, 12, GREEN, 1.1)
    glyph_check(c, 45, 44.5, 5.2, 3.2)


def draw_editor_emblem(c):
    """Bitmap 196: the program carton with a blue badge holding a pencil."""
    big = Canvas(48, 48)
    icon_app(big, 48)
    c.paste(big, 6, 5)
    cx, cy = 45, 45
    glossy_ball(c, cx, cy, 11.5, BLUE, 1.1)
    # The pencil lies from lower left to upper right: a yellow body, a pale wooden tip, a dark point.
    body = line(cx - 2.0, cy + 2.0, cx + 5.2, cy - 5.2, 3.6)
    c.fill(body, YELLOW)
    c.fill(body.inner(0.6), darken(ORANGE, 0.2))
    tip = polygon([(cx - 3.6, cy + 0.6), (cx - 0.6, cy + 3.6), (cx - 6.2, cy + 6.2)])
    c.fill(tip, rgb("#f3dcb0"))
    c.fill(circle(cx - 5.5, cy + 5.5, 1.0), BLACK)


def draw_empty_carton(c, size):
    s = size / 32.0
    front = polygon([(3 * s, 14 * s), (19 * s, 17 * s), (19 * s, 30 * s), (3 * s, 26.5 * s)])
    side = polygon([(19 * s, 17 * s), (29 * s, 13.5 * s), (29 * s, 26 * s), (19 * s, 30 * s)])
    inside = polygon([(3 * s, 14 * s), (13 * s, 10.5 * s), (29 * s, 13.5 * s), (19 * s, 17 * s)])
    c.shadow(front | side, 0.8 * s, 1.2 * s, 1.5 * s, 0.35)
    c.fill(inside, linear(0, 10 * s, 0, 17 * s, [(0.0, rgb("#6b4a1c")), (1.0, rgb("#a0763a"))]))
    tan = rgb("#e2b466")
    c.fill(front, linear(3 * s, 14 * s, 19 * s, 30 * s, [(0.0, lighten(tan, 0.25)), (1.0, tan)]))
    c.fill(side, linear(19 * s, 17 * s, 29 * s, 26 * s, [(0.0, darken(tan, 0.12)), (1.0, darken(tan, 0.3))]))
    flap_l = polygon([(3 * s, 14 * s), (19 * s, 17 * s), (15.5 * s, 21 * s), (0.5 * s, 17.6 * s)])
    flap_r = polygon([(19 * s, 17 * s), (29 * s, 13.5 * s), (31.5 * s, 17 * s), (21.5 * s, 20.8 * s)])
    c.fill(flap_l, linear(0, 14 * s, 0, 21 * s, [(0.0, rgb("#f7d593")), (1.0, rgb("#d9a553"))]))
    c.fill(flap_r, linear(0, 13 * s, 0, 21 * s, [(0.0, rgb("#d9a553")), (1.0, rgb("#b5843b"))]))
    c.fill(flap_l.inner(0.7 * s) | flap_r.inner(0.7 * s), rgb("#7a5220"))
    c.fill(front.inner(0.9 * s) | side.inner(0.9 * s), rgb("#7a5220"))


def draw_running_emblem(c):
    """Bitmap 190: a program window with a spinning progress ring."""
    big = Canvas(64, 64)
    app_window(big, 1.8, 1.0, 1.0, 26.0, 24.0)
    c.paste(big, 4, 5)
    cx, cy, r = 44, 43, 13
    disc = circle(cx, cy, r + 3.5)
    c.shadow(disc, 0.8, 1.5, 2.0, 0.4)
    c.fill(disc, radial(cx - 4, cy - 5, r * 1.6, [(0.0, rgb("#ffffff")), (1.0, rgb("#d4dff2"))]))
    c.fill(disc.inner(1.0), rgb("#3f64a8"))
    for i in range(12):
        ang = math.radians(90 - i * 30)
        t = i / 11.0
        col = mix(rgb("#1f9a14"), rgb("#c9e9c2"), t)
        x0, y0 = cx + (r - 6.5) * math.cos(ang), cy - (r - 6.5) * math.sin(ang)
        x1, y1 = cx + (r - 0.5) * math.cos(ang), cy - (r - 0.5) * math.sin(ang)
        c.fill(line(x0, y0, x1, y1, 3.0), col)


def taskpane_caption(path):
    """Bitmap 300: the 210 x 24 caption band of the task pane, with back, forward, drop-down and close."""
    w, h = 210, 24
    c = Canvas(w, h, PANE)
    c.fill(
        rect(0, 0, w, h),
        linear(0, 0, 0, h, [(0.0, rgb("#ffffff")), (0.5, rgb((233, 239, 252))), (1.0, rgb((199, 212, 245)))]),
    )
    c.fill(rect(0, h - 1, w, h), rgb((169, 189, 234)))
    c.fill(rect(0, 0, w, 1), rgb("#ffffff"))

    def round_button(x0, y0, base, glyph):
        cx, cy = x0 + 8, y0 + 8
        c.fill(
            circle(cx, cy, 7.5),
            radial(cx - 2, cy - 3, 10, [(0.0, lighten(base, 0.55)), (0.55, base), (1.0, darken(base, 0.3))]),
        )
        c.fill(circle(cx, cy, 7.5).inner(1.0), darken(base, 0.45))
        c.fill(
            ellipse(cx, cy - 3.4, 5.0, 3.2),
            linear(0, cy - 7, 0, cy, [(0.0, rgb("#ffffff", 0.75)), (1.0, rgb("#ffffff", 0.0))]),
        )
        glyph(cx, cy)

    def arrow_left(cx, cy):
        c.fill(
            polygon(
                [
                    (cx - 4.2, cy),
                    (cx - 0.2, cy - 4.0),
                    (cx - 0.2, cy - 1.6),
                    (cx + 4.0, cy - 1.6),
                    (cx + 4.0, cy + 1.6),
                    (cx - 0.2, cy + 1.6),
                    (cx - 0.2, cy + 4.0),
                ]
            ),
            WHITE,
        )

    def arrow_right(cx, cy):
        c.fill(
            polygon(
                [
                    (cx + 4.2, cy),
                    (cx + 0.2, cy - 4.0),
                    (cx + 0.2, cy - 1.6),
                    (cx - 4.0, cy - 1.6),
                    (cx - 4.0, cy + 1.6),
                    (cx + 0.2, cy + 1.6),
                    (cx + 0.2, cy + 4.0),
                ]
            ),
            WHITE,
        )

    # Back and forward in the pane's own blue, a shade lighter than its caption text.
    round_button(4, 4, rgb((52, 112, 214)), arrow_left)
    round_button(24, 4, rgb((52, 112, 214)), arrow_right)

    def flat_button(x0, y0):
        b = rect(x0 + 0.5, y0 + 0.5, x0 + 15.5, y0 + 15.5, 2.5)
        c.fill(b, linear(0, y0, 0, y0 + 16, [(0.0, rgb("#ffffff")), (1.0, rgb((214, 225, 250)))]))
        c.fill(b.inner(1.0), rgb((140, 166, 222)))

    flat_button(170, 4)
    c.fill(polygon([(174.5, 10), (181.5, 10), (178, 14)]).grow(0.3), rgb((33, 93, 198)))
    flat_button(190, 4)
    glyph_x(c, 198, 12, 3.0, 1.8, rgb((33, 93, 198)))
    c.save_png(path)


def splash_background(path):
    """Bitmap 128 without its text: make_art.sh writes the product name and the credits on it."""
    w, h = 424, 222
    band = 176  # the blue picture area; below it the light credits strip
    c = Canvas(w, h, rgb("#ffffff"))
    c.fill(
        rect(0, 0, w, band),
        linear(0, 0, 0, band, [(0.0, rgb("#2e6fe0")), (0.55, rgb("#1a4fbf")), (1.0, rgb("#0d2f86"))]),
    )
    # Soft light from the upper left and two sweeping arcs in the style of the time
    c.fill(
        rect(0, 0, w, band),
        radial(90, 40, 230, [(0.0, rgb("#ffffff", 0.28)), (1.0, rgb("#ffffff", 0.0))], ry=150),
    )
    c.fill((circle(520, 420, 420) - circle(520, 430, 398)) & rect(0, 0, w, band), rgb("#ffffff", 0.10))
    c.fill((circle(560, 470, 430) - circle(560, 478, 420)) & rect(0, 0, w, band), rgb("#ffffff", 0.16))
    c.fill((circle(-60, -240, 330) - circle(-60, -250, 318)) & rect(0, 0, w, band), rgb("#ffffff", 0.10))
    # Glassy highlight across the top third
    c.fill(rect(0, 0, w, 60), linear(0, 0, 0, 60, [(0.0, rgb("#ffffff", 0.16)), (1.0, rgb("#ffffff", 0.0))]))
    # Orange rule between the picture and the credits strip
    c.fill(
        rect(0, band, w, band + 3),
        linear(0, 0, w, 0, [(0.0, rgb("#ffb43a")), (0.6, rgb("#f28a0c")), (1.0, rgb("#ffd27a"))]),
    )
    c.fill(rect(0, band + 3, w, h), linear(0, band + 3, 0, h, [(0.0, rgb("#ffffff")), (1.0, rgb("#e3e9f4"))]))
    # The program's carton, large, on a soft glow
    c.fill(circle(78, 92, 70), radial(78, 92, 70, [(0.0, rgb("#ffffff", 0.30)), (1.0, rgb("#ffffff", 0.0))]))
    art = Canvas(112, 112)
    icon_app(art, 112)
    c.paste(art, 22, 30)
    c.save_png(path)


def icon_set(work, art, png_name, ico_name, draw, sizes, variants=()):
    """Draws an icon at each size into art/<ico_name>.ico (and its variants into art/<ico_name><suffix>.ico);
    every image is kept as PNG in the work directory as well, for the help pages."""
    sets = {"": []}
    for suffix, _ in variants:
        sets[suffix] = []
    for size in sizes:
        c = Canvas(size, size, shadows=False)
        draw(c, size)
        c.save_png(os.path.join(work, "%s_%d.png" % (png_name, size)))
        sets[""].append(c)
        for suffix, fn in variants:
            v = Canvas(size, size, shadows=False)
            v.px = [list(p) for p in c.px]
            v.map(fn)
            v.save_png(os.path.join(work, "%s%s_%d.png" % (png_name, suffix, size)))
            sets[suffix].append(v)
    for suffix, canvases in sets.items():
        save_ico(os.path.join(art, "%s%s.ico" % (ico_name, suffix)), canvases)


TOOLBAR_NAMES = [
    "uninstall",
    "delete_from_list",
    "print",
    "simple_report",
    "help_on_application",
    "online_support",
    "readme",
    "help_topics",
]


def main():
    work, art = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    icon_set(work, art, "app", "app", icon_app, (16, 32, 48))
    icon_set(work, art, "generic", "generic_program", icon_generic_program, (16, 32))
    icon_set(work, art, "sortdown", "sort_down", lambda c, n: icon_sort(c, n, up=False), (16, 32))
    icon_set(work, art, "sortup", "sort_up", lambda c, n: icon_sort(c, n, up=True), (16, 32))
    icon_set(work, art, "warning", "warning", icon_warning, (16, 32))
    icon_set(work, art, "webreport", "web_report", icon_web_report, (16, 32))
    for i, (draw, name) in enumerate(zip(TOOLBAR, TOOLBAR_NAMES)):
        icon_set(
            work,
            art,
            "tb%d" % i,
            "toolbar_" + name,
            draw,
            (16, 32),
            variants=(("_disabled", disabled_look), ("_hot", hot_look)),
        )

    top, bottom = rgb("#ffffff"), rgb("#d5e2f8")
    emblem(None, 64, top, bottom, draw_uninstall_emblem).save_png(os.path.join(work, "wizard_uninstall.png"))
    emblem(None, 64, rgb("#ffffff"), rgb("#f6dcd4"), draw_error_emblem).save_png(
        os.path.join(work, "wizard_error.png")
    )
    emblem(None, 64, rgb("#ffffff"), rgb("#d9f0d2"), draw_done_emblem).save_png(
        os.path.join(work, "wizard_done.png")
    )
    emblem(None, 64, top, bottom, draw_running_emblem).save_png(os.path.join(work, "wizard_running.png"))
    taskpane_caption(os.path.join(work, "taskpane_caption.png"))
    emblem(None, 64, top, bottom, draw_editor_emblem).save_png(os.path.join(work, "entry_editor.png"))
    splash_background(os.path.join(work, "splash_background.png"))


if __name__ == "__main__":
    main()
