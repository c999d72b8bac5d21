"""The 16 x 16 menu-bar glyph: a chip with three pins on each side and a
pie-shaped hole, drawn as grey plus alpha."""

from raster import (circle_distance, clamp, clockwise_angle_from_top, coverage_map, lerp,
                    rounded_rect_distance)

SIZE = 16
_SAMPLES = 8
_BODY = (3.0, 1.0, 13.0, 15.0)
# Pin rows and the body's edges sit on whole pixels so the glyph stays crisp
# where a menu bar shows it at its natural size.
_PIN_ROWS = ((3.0, 5.0), (7.0, 9.0), (11.0, 13.0))
_PIN_REACH = 2.0
_HOLE_CENTRE = (8.0, 8.0)
_HOLE_RADIUS = 3.25
# Leaving one quarter of the round hole solid makes it read as a pie chart
# even at 16 pixels, where a free-standing slice blurs into a dot.
_SOLID_QUARTER_DEGREES = (0.0, 90.0)
_TOP_GREY, _BOTTOM_GREY = 84.0, 14.0


def _in_body(x, y):
    left, top, right, bottom = _BODY
    return rounded_rect_distance(x, y, left, top, right, bottom, 1.5) <= 0.0


def _in_pin(x, y):
    # Each pin reaches a pixel into the body so the two join without a seam.
    left, _, right, _ = _BODY
    spans = ((left - _PIN_REACH, left + 1.0), (right - 1.0, right + _PIN_REACH))
    return any(rounded_rect_distance(x, y, start, top, end, bottom, 0.6) <= 0.0
               for top, bottom in _PIN_ROWS for start, end in spans)


def _in_hole(x, y):
    cx, cy = _HOLE_CENTRE
    start, end = _SOLID_QUARTER_DEGREES
    return (circle_distance(x, y, cx, cy, _HOLE_RADIUS) <= 0.0
            and not start <= clockwise_angle_from_top(x, y, cx, cy) <= end)


def _inside(x, y):
    return (_in_body(x, y) or _in_pin(x, y)) and not _in_hole(x, y)


def glyph_alpha():
    return [[round(value * 255) for value in row]
            for row in coverage_map(SIZE, SIZE, _SAMPLES, _inside)]


def dark_glyph_rows(alpha):
    """Grey plus alpha rows, dark grey at the top fading to near-black at the
    bottom."""
    _, top, _, bottom = _BODY
    rows = []
    for y, alpha_row in enumerate(alpha):
        grey = round(lerp(_TOP_GREY, _BOTTOM_GREY, clamp((y + 0.5 - top) / (bottom - top))))
        rows.append(bytes(value for a in alpha_row for value in (grey, a)))
    return rows


def white_glyph_rows(alpha):
    return [bytes(value for a in alpha_row for value in (255, a)) for alpha_row in alpha]
