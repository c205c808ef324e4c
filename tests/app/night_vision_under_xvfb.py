#!/usr/bin/python3
"""The real program with --night --tools in a real X server, driven from the
keyboard and mouse: screenshots of the main window with a menu open and the
focus aid, then of each tool window in turn (solar settings, Roddier aid,
measurement, output names with the on-screen keyboard, overlay properties). In
none may a pixel of the program's windows have a green or blue part above 24
of 255; the live picture and the focus preview show in shades of red.

Usage: night_vision_under_xvfb.py ORBICAP [FOLDER FOR SCREENSHOTS]. Exit 77:
skipped.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import numpy
    from Xlib import X, XK, display
    from Xlib.ext import xtest
    from window_under_xvfb import (click, find_window, position_on_screen, program_under_xvfb,
                                   report)
except ImportError as missing:
    print(f"{missing.name} is not installed")
    sys.exit(77)

MOST_GREEN_OR_BLUE = 24


def screen_pixels(dpy):
    root = dpy.screen().root
    geometry = root.get_geometry()
    image = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    return numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(
        geometry.height, geometry.width, 4)


def program_windows(dpy):
    """Every window on the screen: without a window manager each top-level
    window of the root is one of the program's (main window, menus, tools)."""
    windows = []
    for w in dpy.screen().root.query_tree().children:
        attributes = w.get_attributes()
        if attributes.map_state != X.IsViewable:
            continue
        g = w.get_geometry()
        windows.append((w.get_wm_name() or w.get_wm_class() or hex(w.id), g.x, g.y, g.width,
                        g.height))
    return windows


def key(dpy, name):
    code = dpy.keysym_to_keycode(XK.string_to_keysym(name))
    xtest.fake_input(dpy, X.KeyPress, code)
    xtest.fake_input(dpy, X.KeyRelease, code)
    dpy.sync()
    time.sleep(0.3)


def save_png(pixels, path):
    height, width = pixels.shape[:2]
    rgb = pixels[:, :, 2::-1].copy()  # blue, green, red -> red, green, blue
    ppm = path + ".ppm"
    with open(ppm, "wb") as f:
        f.write(f"P6 {width} {height} 255\n".encode())
        f.write(rgb.tobytes())
    if shutil.which("convert"):
        subprocess.run(["convert", ppm, path], check=False)
        os.remove(ppm)


def check_screen(dpy, label, expected, failures, shots):
    """Screenshot (saved when a folder is given) and the pixel check over the
    program's windows; expected: a window title that must be on the screen."""
    if expected:
        find_window(dpy, "", 10, prefix=expected)
    time.sleep(1.0)
    pixels = screen_pixels(dpy)
    if shots:
        save_png(pixels, os.path.join(shots, f"night-{label}.png"))
    windows = program_windows(dpy)
    titles = [str(w[0]) for w in windows]
    print(f"{label}: {titles}")
    if expected and not any(expected in t for t in titles):
        failures.append(f"{label}: no window {expected!r} among {titles}")
    for title, x, y, w, h in windows:
        area = pixels[max(y, 0):y + h, max(x, 0):x + w, :3]
        green_blue = int(area[:, :, :2].max())
        if green_blue > MOST_GREEN_OR_BLUE:
            ys, xs = numpy.nonzero(area[:, :, :2].max(axis=2) > MOST_GREEN_OR_BLUE)
            failures.append(f"{label}: {title}: {len(ys)} pixels with green or blue up to "
                            f"{green_blue}, first at {xs[0]},{ys[0]}")
    return pixels, windows


def open_menu(dpy, rights, downs=0):
    """The menu bar from the keyboard: Alt takes it, Down opens its first
    menu, each Right the next one, each Down the next item."""
    key(dpy, "Alt_L")
    key(dpy, "Down")
    for _ in range(rights):
        key(dpy, "Right")
    for _ in range(downs):
        key(dpy, "Down")


def choose(dpy, rights, downs, expected, submenu_downs=None):
    """Chooses a menu item from the keyboard until the window it opens is
    there (a busy machine may be slower than the keys)."""
    for _ in range(3):
        open_menu(dpy, rights, downs)
        if submenu_downs is not None:
            key(dpy, "Right")
            time.sleep(1.0)  # the submenu opens
            for _ in range(submenu_downs):
                key(dpy, "Down")
        key(dpy, "Return")
        if find_window(dpy, "", 10, prefix=expected)[0] is not None:
            return True
        for _ in range(3):
            key(dpy, "Escape")
    return False


def main():
    binary = sys.argv[1]
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    failures = []
    # Expert mode shows the overlay's menu items from the start.
    settings = "[General]\nEXPERT=TRUE\n"
    with program_under_xvfb(binary, ["--night", "--tools"], settings) as (name, _, _):
        check_windows(display.Display(name), failures, shots)
    return failures


def check_windows(dpy, failures, shots):
    window, _ = find_window(dpy, "", 60)
    if window is None:
        failures.append("the main window did not appear")
        return
    time.sleep(3)  # the splash goes, the live picture comes
    g = window.get_geometry()
    wx, wy = position_on_screen(dpy, window)
    # The live picture is centred between the left column (185 px) and
    # the level sliders (74 px): a press in the middle lands on it.
    click(dpy, wx + 185 + (g.width - 185 - 74) // 2, wy + g.height // 2)
    # Menus: File, Capture Files, Resolution, Camera Setup, Tools, ZOOM.
    open_menu(dpy, 3)
    pixels, windows = check_screen(dpy, "menu", "FOCUS AID", failures, shots)
    if len(windows) < 3:
        failures.append(f"expected the main window, a menu and the focus aid: {windows}")
    if int(pixels[:, :, 2].max()) < 100:
        failures.append("nothing bright in red: neither the live picture nor the focus aid")
    key(dpy, "Escape")
    key(dpy, "Escape")

    # Tools: Solar Mode Tool, Roddier Tool, Focus Tool, Measure Mode.
    choose(dpy, 4, 0, "Solar")
    check_screen(dpy, "solar", "Solar", failures, shots)
    choose(dpy, 4, 1, "Roddier")
    check_screen(dpy, "roddier", "Roddier", failures, shots)
    choose(dpy, 4, 3, "Measurement")
    check_screen(dpy, "measure", "Measurement", failures, shots)

    # Capture Files: Set Capture Filename, then its keyboard button.
    if choose(dpy, 1, 1, "Output File Names"):
        names, _ = find_window(dpy, "", 10, prefix="Output File Names")
        nx, ny = position_on_screen(dpy, names)
        click(dpy, nx + 254 + 17, ny + 28 + 12)
        check_screen(dpy, "names-keyboard", "Virtual Keyboard", failures, shots)
        click(dpy, nx + 176 + 30, ny + 4 + 11)  # Cancel
    # Back to the main window: a press on its status bar.
    click(dpy, wx + 300, wy + g.height - 8)

    # Camera Setup: TimeStamp Overlay (shown in expert mode): Configure.
    choose(dpy, 3, 3, "Text Overlay Properties", submenu_downs=1)
    check_screen(dpy, "overlay", "Text Overlay Properties", failures, shots)


if __name__ == "__main__":
    sys.exit(report(main()))
