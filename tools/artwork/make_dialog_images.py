#!/usr/bin/env python3
"""Draws the settings dialogs' small PNG images: title and group icons, the
OK / Cancel / reset icons, the colour and palette options, the check box and
the folder button. Our own artwork from plain shapes, drawn with the toolkit
script's canvas; run it to regenerate app/dialogs/res/*.png (committed)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_d2dui_images import ACCENT, WHITE, Canvas, rgb  # noqa: E402

GREY = rgb(150, 150, 160)
RED = rgb(199, 99, 92)


def colour_option():
    c = Canvas(16, 16)
    c.circle(8, 8, 6.5, rgb(230, 90, 70))
    c.ring(8, 8, 6.5, 1.2, WHITE)
    return c


def palette_option():
    c = Canvas(16, 16)
    stops = [rgb(40, 20, 120), rgb(150, 30, 140), rgb(230, 90, 40), rgb(250, 200, 40), rgb(255, 250, 220)]
    for i, s in enumerate(stops):
        c.rect(2 + i * 2.4, 3, 2 + (i + 1) * 2.4, 13, s)
    c.fill(lambda x, y: (1.5 <= x <= 14.5 and 2.5 <= y <= 13.5) and not (2.5 <= x <= 13.5 and 3.5 <= y <= 12.5), WHITE)
    return c


def check_box():
    c = Canvas(16, 16)
    c.fill(lambda x, y: (1 <= x <= 15 and 1 <= y <= 15) and not (2.5 <= x <= 13.5 and 2.5 <= y <= 13.5), GREY)
    return c


def ok_icon():
    c = Canvas(16, 16)
    c.line(3, 8.5, 6.5, 12, 2, ACCENT)
    c.line(6.5, 12, 13, 4, 2, ACCENT)
    return c


def cancel_icon():
    c = Canvas(16, 16)
    c.line(4, 4, 12, 12, 2, RED)
    c.line(12, 4, 4, 12, 2, RED)
    return c


def reset_icon():
    c = Canvas(16, 16)
    c.fill(lambda x, y: 3.7 ** 2 <= (x - 8) ** 2 + (y - 8.5) ** 2 <= 5.5 ** 2 and not (x > 8 and y < 8.5), WHITE)
    c.polygon([(8, 0.8), (12, 3), (8, 5.2)], WHITE)
    return c


def isotherm_icon():
    c = Canvas(20, 20)
    c.rect(8, 2, 12, 18, GREY)
    c.rect(8, 7, 12, 12, RED)
    c.line(3, 7, 17, 7, 1.2, WHITE)
    c.line(3, 12, 17, 12, 1.2, WHITE)
    return c


def thermometer():
    c = Canvas(20, 20)
    c.fill(lambda x, y: 8 <= x <= 12 and 2 <= y <= 13, WHITE)
    c.circle(10, 15, 3.5, WHITE)
    c.fill(lambda x, y: 9.2 <= x <= 10.8 and 6 <= y <= 14, RED)
    c.circle(10, 15, 2.2, RED)
    return c


def filter_icon():
    c = Canvas(20, 20)
    c.polygon([(2, 3), (18, 3), (11.5, 10), (11.5, 17), (8.5, 15), (8.5, 10)], WHITE)
    return c


def gear():
    c = Canvas(20, 20)
    import math
    for k in range(8):
        a = k * math.pi / 4
        c.line(10 + 5 * math.cos(a), 10 + 5 * math.sin(a), 10 + 8.5 * math.cos(a), 10 + 8.5 * math.sin(a), 2.6, WHITE)
    c.ring(10, 10, 6, 2.5, WHITE)
    return c


def sliders():
    c = Canvas(20, 20)
    for y, x in ((5, 6), (10, 13), (15, 8)):
        c.line(2, y, 18, y, 1.2, GREY)
        c.circle(x, y, 2.2, ACCENT)
    return c


def picture():
    c = Canvas(20, 20)
    c.fill(lambda x, y: (2 <= x <= 18 and 4 <= y <= 16) and not (3.3 <= x <= 16.7 and 5.3 <= y <= 14.7), WHITE)
    c.polygon([(4, 14), (9, 8), (12, 12), (14, 10), (16, 14)], ACCENT)
    c.circle(14, 7.5, 1.3, ACCENT)
    return c


def bell():
    c = Canvas(20, 20)
    c.polygon([(5, 14), (6, 8), (8, 4.5), (12, 4.5), (14, 8), (15, 14)], WHITE)
    c.rect(3.5, 14, 16.5, 15.5, WHITE)
    c.circle(10, 17, 1.6, WHITE)
    return c


def folder():
    c = Canvas(20, 20)
    c.polygon([(2, 5), (8, 5), (9.5, 7), (18, 7), (18, 16), (2, 16)], rgb(240, 190, 90))
    c.rect(2, 9, 18, 16, rgb(250, 210, 120))
    return c


IMAGES = {
    "option_colour.png": colour_option,
    "option_palette.png": palette_option,
    "check_box.png": check_box,
    "button_ok.png": ok_icon,
    "button_cancel.png": cancel_icon,
    "button_reset.png": reset_icon,
    "title_isotherm.png": isotherm_icon,
    "title_correction.png": thermometer,
    "title_filter.png": filter_icon,
    "title_environment.png": gear,
    "group_general.png": sliders,
    "group_image.png": picture,
    "group_alarm.png": bell,
    "group_isotherm.png": isotherm_icon,
    "button_folder.png": folder,
}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "app", "dialogs", "res")
    for name, draw in IMAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        print(name)
