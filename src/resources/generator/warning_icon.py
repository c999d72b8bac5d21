# SPDX-License-Identifier: GPL-3.0-or-later
"""The warning sign of the failure box: a dark exclamation mark on an amber
triangle with rounded corners. It is drawn on a 32 x 32 grid and rendered at
any multiple of it."""

from raster import circle_distance, render_layers, segment_distance, solid

SIZE = 32
_SAMPLES = 6
# Corners of the triangle before rounding, and how far the rounding reaches.
_CORNERS = ((16.0, 4.5), (29.5, 28.0), (2.5, 28.0))
_ROUNDING = 2.0
_OUTLINE = 1.2
_STROKE = ((16.0, 12.0), (16.0, 19.5))
_STROKE_HALF_WIDTH = 1.7
_DOT = (16.0, 23.8, 1.9)


def _edge_distance(x, y, a, b):
    """Signed distance from the line through a and b, negative on the side
    of the triangle's inside (the corners run clockwise on screen)."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    return ((x - ax) * dy - (y - ay) * dx) / (dx * dx + dy * dy) ** 0.5


def _distance(x, y, corners):
    """Signed distance from a triangle: negative inside."""
    edges = [(corners[i], corners[(i + 1) % 3]) for i in range(3)]
    inside = max(_edge_distance(x, y, a, b) for a, b in edges)
    if inside <= 0.0:
        return inside
    return min(segment_distance(x, y, *a, *b) for a, b in edges)


def _inset(corners, amount):
    """The triangle whose edges lie amount further in: the same triangle
    shrunk towards its incentre."""
    lengths = [((corners[(i + 1) % 3][0] - corners[(i + 2) % 3][0]) ** 2
                + (corners[(i + 1) % 3][1] - corners[(i + 2) % 3][1]) ** 2) ** 0.5 for i in range(3)]
    perimeter = sum(lengths)
    cx = sum(length * x for length, (x, _) in zip(lengths, corners)) / perimeter
    cy = sum(length * y for length, (_, y) in zip(lengths, corners)) / perimeter
    inradius = -_distance(cx, cy, corners)
    ratio = (inradius - amount) / inradius
    return tuple((cx + (x - cx) * ratio, cy + (y - cy) * ratio) for x, y in corners)


def _rounded_triangle(inset):
    # The triangle pulled in by the rounding and grown out again by it.
    core = _inset(_CORNERS, _ROUNDING + inset)
    return lambda x, y: _distance(x, y, core) <= _ROUNDING


def _in_mark(x, y):
    (ax, ay), (bx, by) = _STROKE
    cx, cy, radius = _DOT
    return (segment_distance(x, y, ax, ay, bx, by) <= _STROKE_HALF_WIDTH
            or circle_distance(x, y, cx, cy, radius) <= 0.0)


def _flat(colour):
    return lambda _x, _y: colour


def _scaled(function, scale):
    return lambda x, y: function(x / scale, y / scale)


def warning_icon_rows(scale=1):
    layers = [
        (solid(_rounded_triangle(0.0)), _flat((176, 112, 0))),
        (solid(_rounded_triangle(_OUTLINE)), _flat((250, 190, 40))),
        (solid(_in_mark), _flat((40, 30, 10))),
    ]
    size = SIZE * scale
    return render_layers(size, size, _SAMPLES, [(_scaled(a, scale), _scaled(c, scale)) for a, c in layers])
