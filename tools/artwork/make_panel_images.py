#!/usr/bin/env python3
"""Draws the quick toolbar's own icons (ROI tools, view toggles, alarm function); the rectangle tool, the
frame-rate combo and the checked overlay share the application's pictures of those numbers. Our own artwork
from plain shapes, on the toolkit script's canvas; run it to regenerate app/panels/res/*.png (the PNGs are
committed)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_d2dui_images import Canvas, rgb, WHITE, ACCENT  # noqa: E402

RED = rgb(199, 99, 92)
SIZE = 20


def icon():
    return Canvas(SIZE, SIZE)


def spot():
    c = icon()
    c.ring(10, 10, 6, 1.6, WHITE)
    c.line(10, 1.5, 10, 6, 1.6, WHITE)
    c.line(10, 14, 10, 18.5, 1.6, WHITE)
    c.line(1.5, 10, 6, 10, 1.6, WHITE)
    c.line(14, 10, 18.5, 10, 1.6, WHITE)
    c.circle(10, 10, 1.5, ACCENT)
    return c


def spot_3x3():
    c = icon()
    for gy in range(3):
        for gx in range(3):
            x, y = 4 + gx * 5, 4 + gy * 5
            c.rect(x - 1.8, y - 1.8, x + 1.8, y + 1.8, ACCENT if (gx, gy) == (1, 1) else WHITE)
    return c


def line_tool():
    c = icon()
    c.line(3.5, 16.5, 16.5, 3.5, 1.8, WHITE)
    c.circle(3.5, 16.5, 2.2, ACCENT)
    c.circle(16.5, 3.5, 2.2, ACCENT)
    return c



def ellipse_tool():
    c = icon()
    c.fill(lambda x, y: 0.7 <= ((x - 10) / 8) ** 2 + ((y - 10) / 5.5) ** 2 <= 1.0, WHITE)
    return c


def polygon_tool():
    c = icon()
    pts = [(3, 8), (10, 2.5), (17, 7), (15, 17), (5, 16)]
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        c.line(x0, y0, x1, y1, 1.6, WHITE)
    for x, y in pts:
        c.circle(x, y, 1.6, ACCENT)
    return c


def invert():
    c = icon()
    c.ring(10, 10, 8, 1.5, WHITE)
    c.fill(lambda x, y: (x - 10) ** 2 + (y - 10) ** 2 <= 49 and x >= 10, WHITE)
    return c


def mirror():
    c = icon()
    c.polygon([(8.5, 4), (8.5, 16), (2, 16)], WHITE)
    c.polygon([(11.5, 4), (11.5, 16), (18, 16)], ACCENT)
    c.line(10, 1.5, 10, 18.5, 1.0, WHITE)
    return c


def flip():
    c = icon()
    c.polygon([(4, 8.5), (16, 8.5), (16, 2)], WHITE)
    c.polygon([(4, 11.5), (16, 11.5), (16, 18)], ACCENT)
    c.line(1.5, 10, 18.5, 10, 1.0, WHITE)
    return c


def indicator():
    c = icon()
    c.polygon([(6, 3), (2, 10), (10, 10)], RED)
    c.polygon([(14, 17), (10, 10), (18, 10)], rgb(92, 140, 199))
    return c



def alarm_function():
    c = icon()
    c.fill(lambda x, y: ((x - 10) / 5.5) ** 2 + ((y - 9) / 6.5) ** 2 <= 1.0 and y <= 13 or (3 <= x <= 17 and 13 <= y <= 15),
           WHITE)
    c.circle(10, 17, 1.8, RED)
    return c



IMAGES = {
    "tool_spot.png": spot,
    "tool_spot_3x3.png": spot_3x3,
    "tool_line.png": line_tool,
    "tool_ellipse.png": ellipse_tool,
    "tool_polygon.png": polygon_tool,
    "toggle_invert.png": invert,
    "toggle_mirror.png": mirror,
    "toggle_flip.png": flip,
    "toggle_indicator.png": indicator,
    "alarm_function.png": alarm_function,
}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "app", "panels", "res")
    for name, draw in IMAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        print(name)
