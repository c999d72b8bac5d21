# SPDX-License-Identifier: GPL-3.0-or-later
"""The program picture: a memory chip with gold pins, carrying a pie chart
in the colours the main window uses for its figures. It is drawn on a 96 x 96
grid and can be rendered at other sizes for the desktop's icon theme."""

import math

from raster import (circle_distance, clamp, clockwise_angle_from_top, lerp, render_layers,
                    rounded_rect_distance, solid)

SIZE = 96
_SAMPLES = 4
# Other sizes keep at least the 96-pixel picture's density of sub-samples,
# within these bounds per side of a pixel.
_FEWEST_SAMPLES = 2
_MOST_SAMPLES = 8
_BODY = (19.0, 12.0, 77.0, 82.0)
_BODY_RADIUS = 7.0
_PIN_CENTRES = (23.0, 35.0, 47.0, 59.0, 71.0)
_PIN_HALF_HEIGHT = 3.0
_PIN_REACH = 11.0
_PIE_CENTRE = (48.0, 48.0)
_PIE_RADIUS = 20.0
_RIM_WIDTH = 2.5
# Free, active, wired and inactive memory, clockwise from the top.
_SLICES = (
    (0.0, 140.0, (52, 190, 92)),
    (140.0, 215.0, (246, 196, 30)),
    (215.0, 280.0, (236, 72, 60)),
    (280.0, 360.0, (40, 120, 236)),
)
_SLICE_GAP = 1.2


def _flat(colour):
    return lambda _x, _y: colour


def _vertical(top_colour, bottom_colour, top, bottom):
    def colour(_x, y):
        t = clamp((y - top) / (bottom - top))
        return tuple(lerp(a, b, t) for a, b in zip(top_colour, bottom_colour))
    return colour


def _body_distance(x, y, dy=0.0):
    left, top, right, bottom = _BODY
    return rounded_rect_distance(x, y - dy, left, top, right, bottom, _BODY_RADIUS)


def _shadow_alpha(x, y):
    # Falls off over a few pixels outside the body, like a soft drop shadow.
    return 0.35 * clamp(1.0 - (_body_distance(x, y, dy=3.0) + 1.0) / 6.0)


def _in_pin(x, y):
    # Pins run on under the body, which is painted over them. Each pin lies
    # within its box, so only a box holding the point needs the exact test.
    left, _, right, _ = _BODY
    spans = ((left - _PIN_REACH, left + 2.0), (right - 2.0, right + _PIN_REACH))
    return any(rounded_rect_distance(x, y, start, centre - _PIN_HALF_HEIGHT, end,
                                     centre + _PIN_HALF_HEIGHT, 1.5) <= 0.0
               for centre in _PIN_CENTRES if abs(y - centre) <= _PIN_HALF_HEIGHT
               for start, end in spans if start <= x <= end)


def _pin_colour(_x, y):
    centre = min(_PIN_CENTRES, key=lambda c: abs(y - c))
    t = clamp((y - centre + _PIN_HALF_HEIGHT) / (2 * _PIN_HALF_HEIGHT))
    return tuple(lerp(a, b, t) for a, b in zip((250, 222, 140), (176, 128, 44)))


def _in_body(x, y):
    return _body_distance(x, y) <= 0.0


def _body_edge_highlight(x, y):
    """A thin lit rim along the upper edge gives the body some thickness."""
    distance = _body_distance(x, y)
    if not -1.5 <= distance <= 0.0:
        return 0.0
    _, top, _, bottom = _BODY
    return 0.35 * clamp(1.0 - (y - top) / ((bottom - top) * 0.6))


def _in_orientation_mark(x, y):
    left, top, _, _ = _BODY
    return circle_distance(x, y, left + 7.0, top + 7.0, 2.5) <= 0.0


def _in_rim(x, y):
    cx, cy = _PIE_CENTRE
    return circle_distance(x, y, cx, cy, _PIE_RADIUS + _RIM_WIDTH) <= 0.0


def _slice_at(x, y):
    cx, cy = _PIE_CENTRE
    if circle_distance(x, y, cx, cy, _PIE_RADIUS) > 0.0:
        return None
    angle = clockwise_angle_from_top(x, y, cx, cy)
    for start, end, colour in _SLICES:
        if start <= angle < end:
            if _distance_to_ray(x, y, start) < _SLICE_GAP / 2:
                return None
            return colour
    return None


def _distance_to_ray(x, y, degrees):
    cx, cy = _PIE_CENTRE
    ux, uy = math.sin(math.radians(degrees)), -math.cos(math.radians(degrees))
    return abs((x - cx) * uy - (y - cy) * ux)


def _slice_colour(x, y):
    # Darkening towards the rim makes the flat pie look slightly domed.
    cx, cy = _PIE_CENTRE
    shade = 1.0 - 0.22 * clamp(math.hypot(x - cx, y - cy) / _PIE_RADIUS) ** 2
    return tuple(channel * shade for channel in _slice_at(x, y))


def _pie_gloss(x, y):
    cx, cy = _PIE_CENTRE
    if _slice_at(x, y) is None:
        return 0.0
    # Light from the upper left, as on the body's rim.
    return 0.28 * clamp(1.0 - math.hypot(x - (cx - 7.0), y - (cy - 9.0)) / 14.0)


def _scaled(function, scale):
    return lambda x, y: function(x * scale, y * scale)


def app_picture_rows(size=SIZE):
    _, top, _, bottom = _BODY
    white = _flat((255, 255, 255))
    layers = [
        (_shadow_alpha, _flat((0, 0, 0))),
        (solid(_in_pin), _pin_colour),
        (solid(_in_body), _vertical((74, 82, 102), (30, 34, 46), top, bottom)),
        (_body_edge_highlight, white),
        (solid(_in_orientation_mark), _flat((22, 25, 34))),
        (solid(_in_rim), _flat((226, 230, 238))),
        (solid(lambda x, y: _slice_at(x, y) is not None), _slice_colour),
        (_pie_gloss, white),
    ]
    samples = _SAMPLES
    if size != SIZE:
        scale = SIZE / size
        layers = [(_scaled(alpha, scale), _scaled(colour, scale)) for alpha, colour in layers]
        samples = min(_MOST_SAMPLES, max(_FEWEST_SAMPLES, math.ceil(_SAMPLES * scale)))
    return render_layers(size, size, samples, layers)
