#!/usr/bin/env python3
"""Writes the Windows icon file of the game from its large icon picture: make_icon.py IN.png OUT.ico"""
import io
import os
import sys

from PIL import Image

sys.dont_write_bytecode = True
out = io.BytesIO()
with Image.open(sys.argv[1]) as picture:
    picture.convert("RGBA").save(out, format="ICO",
                                 sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (128, 128), (256, 256)])
data = out.getvalue()
# Written only when it changes, so the executables are not relinked for nothing.
if not os.path.exists(sys.argv[2]) or open(sys.argv[2], "rb").read() != data:
    with open(sys.argv[2] + ".part", "wb") as f:
        f.write(data)
    os.replace(sys.argv[2] + ".part", sys.argv[2])
