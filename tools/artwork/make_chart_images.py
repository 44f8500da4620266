#!/usr/bin/env python3
"""Draws the chart windows' small PNG images: the settings switch (off, on),
the close button, the four chart-kind title icons and the option-button box.
Our own artwork from plain shapes, on the toolkit's canvas; run it to
regenerate app/charts/res/*.png (the PNGs are committed)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_d2dui_images import Canvas, rgb  # noqa: E402

WHITE = rgb(235, 235, 240)
ACCENT = rgb(118, 194, 175)
GREY = rgb(150, 150, 160)


def settings(colour):
    c = Canvas(20, 20)
    for y in (5, 10, 15):
        c.line(3, y, 17, y, 1.6, colour)
    for x, y in ((7, 5), (13, 10), (8, 15)):
        c.circle(x, y, 2.2, colour)
    return c


def close():
    c = Canvas(20, 20)
    c.line(5, 5, 15, 15, 2.0, WHITE)
    c.line(15, 5, 5, 15, 2.0, WHITE)
    return c


def histogram_icon():
    c = Canvas(20, 20)
    for i, h in enumerate((4, 9, 14, 11, 6)):
        x = 2 + i * 3.4
        c.rect(x, 18 - h, x + 2.6, 18, ACCENT)
    return c


def time_plot_icon():
    c = Canvas(20, 20)
    pts = [(2, 14), (6, 9), (10, 12), (14, 5), (18, 8)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, 1.8, ACCENT)
    c.line(2, 18, 18, 18, 1.2, GREY)
    return c


def profile_icon():
    c = Canvas(20, 20)
    pts = [(2, 12), (5, 12), (8, 6), (12, 6), (15, 14), (18, 14)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        c.line(x0, y0, x1, y1, 1.8, ACCENT)
    c.line(2, 18, 18, 18, 1.2, GREY)
    return c


def waveform_icon():
    c = Canvas(20, 20)
    for x, y in ((3, 12), (5, 10), (7, 7), (9, 6), (11, 8), (13, 11), (15, 12), (17, 9),
                 (4, 14), (8, 9), (12, 13), (16, 11)):
        c.circle(x, y, 1.1, ACCENT)
    c.line(2, 18, 18, 18, 1.2, GREY)
    return c


IMAGES = {
    "chart_settings.png": lambda: settings(WHITE),
    "chart_settings_on.png": lambda: settings(ACCENT),
    "chart_close.png": close,
    "chart_histogram.png": histogram_icon,
    "chart_time_plot.png": time_plot_icon,
    "chart_profile.png": profile_icon,
    "chart_waveform.png": waveform_icon,
}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "app", "charts", "res")
    for name, draw in IMAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        print(name)
