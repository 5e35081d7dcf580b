#!/usr/bin/python3
# Reads a region of a window back from the X screen, as a user sees it, a
# number of times: prints how many of its pixels have one colour each time,
# and can keep a picture of the whole window at the first reading without
# that colour that follows one with it.
#   screen_watch.py WINDOW_ID X Y WIDTH HEIGHT RRGGBB SAMPLES EVERY_MS [PICTURE.png]
# X and Y are relative to the window's inside.
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11  # noqa: E402

window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), int(sys.argv[1]))
_, left, top = window.get_origin()
x, y, width, height = (int(v) for v in sys.argv[2:6])
colour = bytes.fromhex(sys.argv[6])
samples, every = int(sys.argv[7]), int(sys.argv[8]) / 1000
picture = sys.argv[9] if len(sys.argv) > 9 else None

root = Gdk.get_default_root_window()
counts = []
for _ in range(samples):
    shot = Gdk.pixbuf_get_from_window(root, left + x, top + y, width, height)
    step, stride, pixels = shot.get_n_channels(), shot.get_rowstride(), shot.get_pixels()
    count = sum(
        1
        for row in range(height)
        for col in range(width)
        if pixels[row * stride + col * step : row * stride + col * step + 3] == colour
    )
    if picture and count == 0 and counts and counts[-1] > 0:
        Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height()).savev(picture, "png", [], [])
        picture = None
    counts.append(count)
    time.sleep(every)
print(" ".join(str(c) for c in counts))
