#!/usr/bin/python3
# Saves the whole X screen as a PNG: what the user sees, windows of every
# application and the ones above the pages (a drag ghost) included. Used by
# the end-to-end tests, whose WebDriver screenshots show one page only.
# Needs the system's python3-gi.
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

root = Gdk.get_default_root_window()
picture = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
if picture is None:
    sys.exit("could not read the screen")
picture.savev(sys.argv[1], "png", [], [])
