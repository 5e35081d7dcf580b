#!/usr/bin/python3
# Prints "x y", the centre of the pixels of exactly one colour inside a
# rectangle of the X screen: where a user sees, and would click, a swatch of
# that colour in a native dialog. Arguments: X Y WIDTH HEIGHT RRGGBB. Ends with
# an error when no pixel has the colour. Needs the system's python3-gi.
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

x0, y0, width, height = (int(a) for a in sys.argv[1:5])
wanted = bytes.fromhex(sys.argv[5].lstrip("#"))
picture = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x0, y0, width, height)
if picture is None:
    sys.exit("could not read the screen")
pixels = picture.get_pixels()
stride, channels = picture.get_rowstride(), picture.get_n_channels()
xs, ys = [], []
for y in range(height):
    row = y * stride
    for x in range(width):
        at = row + x * channels
        if pixels[at:at + 3] == wanted:
            xs.append(x)
            ys.append(y)
if not xs:
    sys.exit(f"no pixel of #{sys.argv[5].lstrip('#')} there")
print(x0 + (min(xs) + max(xs)) // 2, y0 + (min(ys) + max(ys)) // 2)
