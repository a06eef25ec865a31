#!/usr/bin/env python3
"""Prints what the X server shows as the pointer now: "shown" when its cursor image has any
opaque pixel, "hidden" when it is blank (a window that hides the pointer gives it a transparent
cursor). Reads the image through the XFIXES extension; exits 2 without a display or XFIXES."""
import ctypes
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),  # one ARGB value per long
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def main():
    try:
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        xfixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")
    except OSError as e:
        print(f"x_cursor: {e}", file=sys.stderr)
        return 2
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        print("x_cursor: cannot open the display", file=sys.stderr)
        return 2
    event, error = ctypes.c_int(), ctypes.c_int()
    if not xfixes.XFixesQueryExtension(display, ctypes.byref(event), ctypes.byref(error)):
        print("x_cursor: the display has no XFIXES", file=sys.stderr)
        return 2
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        print("x_cursor: no cursor image", file=sys.stderr)
        return 2
    c = image.contents
    opaque = sum(1 for i in range(c.width * c.height) if (c.pixels[i] >> 24) & 0xFF)
    x11.XFree(image)
    x11.XCloseDisplay(display)
    print("shown" if opaque > 0 else "hidden")
    return 0


sys.exit(main())
