#!/usr/bin/env -S python3 -B
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures and writes them into src/resources.

Run it after changing any drawing; with the same zlib the same code writes
the same bytes, so an unchanged picture shows no difference in version
control.

    src/resources/generator/generate_resources.py [output folder]
"""

import pathlib
import sys
from concurrent.futures import ProcessPoolExecutor

import app_picture
import app_picture_svg
import glyph
import png_writer
import wait_indicator
import warning_icon
from gif_writer import encode_animated_gif

_RESOURCES_DIR = pathlib.Path(__file__).resolve().parent.parent
_FRAME_DELAY_CENTISECONDS = 10
_TRANSPARENT_INDEX = 0
# The sizes of the desktop's icon theme besides the 96-pixel picture, which
# the theme takes from app96.png.
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def _icon(size):
    return png_writer.encode_png(size, size, png_writer.RGBA, app_picture.app_picture_rows(size))


def _pictures():
    alpha = glyph.glyph_alpha()
    yield "app16.png", png_writer.encode_png(glyph.SIZE, glyph.SIZE, png_writer.GREY_ALPHA,
                                             glyph.dark_glyph_rows(alpha))
    yield "app16_invert.png", png_writer.encode_png(glyph.SIZE, glyph.SIZE, png_writer.GREY_ALPHA,
                                                    glyph.white_glyph_rows(alpha))
    yield "app96.png", png_writer.encode_png(app_picture.SIZE, app_picture.SIZE, png_writer.RGBA,
                                             app_picture.app_picture_rows())
    # Each picture shown in a window has an @2x file of twice the pixels,
    # which Qt picks on screens of twice the density.
    for scale, suffix in ((1, ""), (2, "@2x")):
        frames = wait_indicator.frames(scale)
        for name, tones in (("wait_indicator", wait_indicator.LIGHT_TONES),
                            ("wait_indicator_dark", wait_indicator.DARK_TONES)):
            yield f"{name}{suffix}.gif", encode_animated_gif(wait_indicator.SIZE * scale,
                                                             wait_indicator.palette(tones), frames,
                                                             _FRAME_DELAY_CENTISECONDS, _TRANSPARENT_INDEX)
        size = warning_icon.SIZE * scale
        yield f"warning{suffix}.png", png_writer.encode_png(size, size, png_writer.RGBA,
                                                            warning_icon.warning_icon_rows(scale))
    yield "icons/app_picture.svg", app_picture_svg.app_picture_svg()
    # The large icons take seconds each; they are drawn side by side.
    sizes = ICON_SIZES + (2 * app_picture.SIZE,)
    with ProcessPoolExecutor() as pool:
        for size, data in zip(sizes, pool.map(_icon, sizes)):
            yield (f"icons/app_picture_{size}.png" if size in ICON_SIZES else "app96@2x.png"), data


def main():
    output_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else _RESOURCES_DIR
    for name, data in _pictures():
        (output_dir / name).parent.mkdir(parents=True, exist_ok=True)
        (output_dir / name).write_bytes(data)
        print(f"wrote {output_dir / name} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
