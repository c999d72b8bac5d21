# SPDX-License-Identifier: GPL-3.0-or-later
"""The program picture as a scalable SVG for the desktop's icon theme: the
same chip, pins, pie and light as app_picture.py, drawn from its shapes
instead of rendered into pixels, so the two never drift apart."""

import math

import app_picture as picture

_GAP_COLOUR = (226, 230, 238)
_PIN_TOP_COLOUR = (250, 222, 140)
_PIN_BOTTOM_COLOUR = (176, 128, 44)
_BODY_TOP_COLOUR = (74, 82, 102)
_BODY_BOTTOM_COLOUR = (30, 34, 46)
_MARK_COLOUR = (22, 25, 34)


def _hex(colour):
    return "#" + "".join(f"{round(channel):02x}" for channel in colour)


def _number(value):
    return f"{value:.3f}".rstrip("0").rstrip(".")


def _point_at(degrees, radius):
    cx, cy = picture._PIE_CENTRE
    return (cx + radius * math.sin(math.radians(degrees)), cy - radius * math.cos(math.radians(degrees)))


def _definitions():
    left, top, right, bottom = picture._BODY
    cx, cy = picture._PIE_CENTRE
    body_height = bottom - top
    return [
        "<defs>",
        # The raster's shadow fades over six pixels outside the body.
        '<filter id="shadow" x="-20%" y="-20%" width="140%" height="140%">'
        '<feGaussianBlur stdDeviation="2"/></filter>',
        f'<linearGradient id="pin" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{_hex(_PIN_TOP_COLOUR)}"/>'
        f'<stop offset="1" stop-color="{_hex(_PIN_BOTTOM_COLOUR)}"/></linearGradient>',
        f'<linearGradient id="body" gradientUnits="userSpaceOnUse" x1="0" y1="{_number(top)}" x2="0" '
        f'y2="{_number(bottom)}"><stop offset="0" stop-color="{_hex(_BODY_TOP_COLOUR)}"/>'
        f'<stop offset="1" stop-color="{_hex(_BODY_BOTTOM_COLOUR)}"/></linearGradient>',
        # The lit rim fades out over the upper six tenths of the body.
        f'<linearGradient id="rim-light" gradientUnits="userSpaceOnUse" x1="0" y1="{_number(top)}" x2="0" '
        f'y2="{_number(top + body_height * 0.6)}"><stop offset="0" stop-color="#ffffff" stop-opacity="0.35"/>'
        f'<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></linearGradient>',
        # Darker towards the pie's edge, as the raster's shade of 1 - 0.22 r².
        f'<radialGradient id="dome" gradientUnits="userSpaceOnUse" cx="{_number(cx)}" cy="{_number(cy)}" '
        f'r="{_number(picture._PIE_RADIUS)}"><stop offset="0" stop-opacity="0"/>'
        '<stop offset="0.5" stop-opacity="0.055"/><stop offset="1" stop-opacity="0.22"/></radialGradient>',
        f'<radialGradient id="gloss" gradientUnits="userSpaceOnUse" cx="{_number(cx - 7.0)}" '
        f'cy="{_number(cy - 9.0)}" r="14"><stop offset="0" stop-color="#ffffff" stop-opacity="0.28"/>'
        '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>',
        f'<clipPath id="pie"><circle cx="{_number(cx)}" cy="{_number(cy)}" '
        f'r="{_number(picture._PIE_RADIUS)}"/></clipPath>',
        "</defs>",
    ]


def _body_rect(attributes, dy=0.0, inset=0.0):
    left, top, right, bottom = picture._BODY
    return (f'<rect x="{_number(left + inset)}" y="{_number(top + dy + inset)}" '
            f'width="{_number(right - left - 2 * inset)}" height="{_number(bottom - top - 2 * inset)}" '
            f'rx="{_number(picture._BODY_RADIUS - inset)}" {attributes}/>')


def _pins():
    left, _, right, _ = picture._BODY
    height = 2 * picture._PIN_HALF_HEIGHT
    width = picture._PIN_REACH + 2.0
    for centre in picture._PIN_CENTRES:
        for start in (left - picture._PIN_REACH, right - 2.0):
            yield (f'<rect x="{_number(start)}" y="{_number(centre - picture._PIN_HALF_HEIGHT)}" '
                   f'width="{_number(width)}" height="{_number(height)}" rx="1.5" fill="url(#pin)"/>')


def _slices():
    cx, cy = picture._PIE_CENTRE
    radius = picture._PIE_RADIUS
    for start, end, colour in picture._SLICES:
        sx, sy = _point_at(start, radius)
        ex, ey = _point_at(end, radius)
        large_arc = 1 if end - start > 180.0 else 0
        yield (f'<path d="M{_number(cx)} {_number(cy)}L{_number(sx)} {_number(sy)}'
               f'A{_number(radius)} {_number(radius)} 0 {large_arc} 1 {_number(ex)} {_number(ey)}Z" '
               f'fill="{_hex(colour)}"/>')
    # The gaps between slices show the rim beneath, as in the raster.
    for start, _, _ in picture._SLICES:
        x, y = _point_at(start, radius)
        yield (f'<line x1="{_number(cx)}" y1="{_number(cy)}" x2="{_number(x)}" y2="{_number(y)}" '
               f'stroke="{_hex(_GAP_COLOUR)}" stroke-width="{_number(picture._SLICE_GAP)}"/>')


def app_picture_svg():
    left, top, _, _ = picture._BODY
    cx, cy = picture._PIE_CENTRE
    size = picture.SIZE
    elements = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">',
        *_definitions(),
        _body_rect('fill="#000000" fill-opacity="0.35" filter="url(#shadow)"', dy=3.0),
        *_pins(),
        _body_rect('fill="url(#body)"'),
        # The raster's lit rim lies in the outer 1.5 units of the body.
        _body_rect('fill="none" stroke="url(#rim-light)" stroke-width="1.5"', inset=0.75),
        f'<circle cx="{_number(left + 7.0)}" cy="{_number(top + 7.0)}" r="2.5" fill="{_hex(_MARK_COLOUR)}"/>',
        f'<circle cx="{_number(cx)}" cy="{_number(cy)}" r="{_number(picture._PIE_RADIUS + picture._RIM_WIDTH)}" '
        f'fill="{_hex(_GAP_COLOUR)}"/>',
        *_slices(),
        f'<g clip-path="url(#pie)"><circle cx="{_number(cx)}" cy="{_number(cy)}" '
        f'r="{_number(picture._PIE_RADIUS)}" fill="url(#dome)"/>'
        f'<circle cx="{_number(cx - 7.0)}" cy="{_number(cy - 9.0)}" r="14" fill="url(#gloss)"/></g>',
        "</svg>",
    ]
    return ("\n".join(elements) + "\n").encode("utf-8")
