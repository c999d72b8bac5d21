#!/usr/bin/env -S python3 -B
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
import glyph
import png_writer
import wait_indicator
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
    frames = wait_indicator.frames()
    for name, tones in (("wait_indicator.gif", wait_indicator.LIGHT_TONES),
                        ("wait_indicator_dark.gif", wait_indicator.DARK_TONES)):
        yield name, encode_animated_gif(wait_indicator.SIZE, wait_indicator.palette(tones), frames,
                                        _FRAME_DELAY_CENTISECONDS, _TRANSPARENT_INDEX)
    # The large icons take seconds each; they are drawn side by side.
    with ProcessPoolExecutor() as pool:
        for size, data in zip(ICON_SIZES, pool.map(_icon, ICON_SIZES)):
            yield f"icons/app_picture_{size}.png", data


def main():
    output_dir = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else _RESOURCES_DIR
    for name, data in _pictures():
        (output_dir / name).parent.mkdir(parents=True, exist_ok=True)
        (output_dir / name).write_bytes(data)
        print(f"wrote {output_dir / name} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
