#!/usr/bin/python3
"""The real program in a real X server: caption, a moving live image, a left
press on it that opens the focus aid where it belongs with a live preview, and
a close of the window that ends the process quickly with the settings written.

With --window-manager openbox the same runs under a window manager that frames
the windows, so that placements are judged by the frames the user sees.

Exit code 77 means skipped (no Xvfb, no python3-xlib or no window manager on
this machine).
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import numpy
    from Xlib import X, Xatom, display, protocol
    from Xlib.ext import xtest
except ImportError as missing:
    print(f"{missing.name} is not installed")
    sys.exit(77)

EXPECTED_CAPTION = "Orbicap/32 1.3 [QHY5V Camera (simulated camera)]"
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 900


def start_xvfb():
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed")
        sys.exit(77)
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
                               "-nolisten", "tcp"], pass_fds=(write_fd,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    return server, ":" + number.decode().strip()


def start_window_manager(name, command):
    if not shutil.which(command):
        print(f"{command} is not installed")
        sys.exit(77)
    manager = subprocess.Popen([command], env=dict(os.environ, DISPLAY=name),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Ready once it owns the screen's window-manager selection.
    dpy = display.Display(name)
    selection = dpy.intern_atom("WM_S0")
    deadline = time.time() + 20
    while dpy.get_selection_owner(selection) == X.NONE and time.time() < deadline:
        time.sleep(0.1)
    dpy.close()
    return manager


@contextlib.contextmanager
def program_under_xvfb(binary, args=(), settings=None, window_manager=None):
    """The program on an Xvfb of its own with a home of its own (settings:
    the text of its Pellix_32.conf to start from), under window_manager when
    one is named; yields the display's name, the environment and the process,
    and takes all of it down afterwards."""
    server, name = start_xvfb()
    manager = start_window_manager(name, window_manager) if window_manager else None
    home = tempfile.mkdtemp(prefix="orbicap-xvfb-")
    env = dict(os.environ, DISPLAY=name, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"), QT_QPA_PLATFORM="xcb")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    os.makedirs(env["XDG_CONFIG_HOME"])
    if settings is not None:
        with open(os.path.join(env["XDG_CONFIG_HOME"], "Pellix_32.conf"), "w") as conf:
            conf.write(settings)
    env.pop("ORBICAP_SIM_NO_CAMERA", None)
    program = subprocess.Popen([binary] + list(args), env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    try:
        yield name, env, program
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        if manager is not None:
            manager.terminate()
            manager.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


def report(problems):
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


def find_window(dpy, caption, timeout, prefix="Orbicap/32"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        stack = [dpy.screen().root]
        while stack:
            w = stack.pop()
            try:
                name = w.get_full_text_property(dpy.intern_atom("_NET_WM_NAME")) or w.get_wm_name()
                # A window gets its caption before it is mapped, and its
                # pixels cannot be read until then.
                if (name and name.startswith(prefix)
                        and w.get_attributes().map_state == X.IsViewable):
                    return w, name
                stack.extend(w.query_tree().children)
            except Exception:
                pass
        time.sleep(0.2)
    return None, None


def grab_window(dpy, window):
    """The window's pixels as a height x width x 4 array (blue, green, red, pad)."""
    geometry = window.get_geometry()
    image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    return numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(
        geometry.height, geometry.width, 4)


def image_widget_box(pixels):
    """Where the live image lies in the window: the live view of a night sky
    is the one large dark area of the window, whatever the fonts and the
    window manager make of the layout around it."""
    dark = (pixels[:, :, :3] < 100).all(axis=2)
    rows = numpy.flatnonzero(dark.sum(axis=1) > 500)
    cols = numpy.flatnonzero(dark.sum(axis=0) > 300)
    if len(rows) == 0 or len(cols) == 0:
        return None
    return rows[0], rows[-1] + 1, cols[0], cols[-1] + 1


def position_on_screen(dpy, window):
    at = dpy.screen().root.translate_coords(window, 0, 0)
    return at.x, at.y


def frame_of(dpy, window):
    """The outermost window holding this one below the root: the frame a
    window manager put around it, or the window itself without one."""
    root = dpy.screen().root
    while True:
        parent = window.query_tree().parent
        if parent is None or parent == root:
            return window
        window = parent


def click(dpy, x, y):
    xtest.fake_input(dpy, X.MotionNotify, x=x, y=y)
    xtest.fake_input(dpy, X.ButtonPress, 1)
    xtest.fake_input(dpy, X.ButtonRelease, 1)
    dpy.sync()


def check_focus_aid(dpy, window, box, failures):
    """A left press on the live image opens "FOCUS AID" at the left edge of
    the screen, 30 pixels above its bottom, with a preview that follows the
    frames."""
    top, bottom, left, right = box
    wx, wy = position_on_screen(dpy, window)
    click(dpy, wx + (left + right) // 2, wy + (top + bottom) // 2)
    focus, _ = find_window(dpy, "FOCUS AID", 10, prefix="FOCUS AID")
    if focus is None:
        failures.append("a left press on the live image opened no FOCUS AID window")
        return
    time.sleep(1.0)
    frame = frame_of(dpy, focus)
    geometry = frame.get_geometry()
    fx, fy = position_on_screen(dpy, frame)
    # The window manager's border lies outside the frame window's own area.
    border = geometry.border_width
    bottom = fy + geometry.height + 2 * border
    print(f"FOCUS AID framed at {fx}, {fy}, {geometry.width} x {geometry.height}, "
          f"border {border}")
    if fx - border != 0 or bottom != SCREEN_HEIGHT - 30:
        failures.append(f"FOCUS AID framed at {fx}, {fy} ({geometry.width} x {geometry.height},"
                        f" border {border}), not at the left edge 30 px above the bottom")
    first = grab_window(dpy, focus)
    time.sleep(1.0)
    second = grab_window(dpy, focus)
    preview = (slice(8, 8 + 268), slice(8, 8 + 272))
    if numpy.array_equal(first[preview], second[preview]):
        failures.append("the focus preview does not change from frame to frame")
    if first[preview][:, :, :3].max() < 100:
        failures.append("the focus preview shows nothing bright")


def live_image(dpy, window):
    """The pixels of the live image alone (height x width x 3), or None when
    the window shows no image-sized dark area."""
    pixels = grab_window(dpy, window)
    box = image_widget_box(pixels)
    if box is None:
        return None
    top, bottom, left, right = box
    return pixels[top:bottom, left:right, :3]


def main():
    binary = sys.argv[1]
    manager_command = sys.argv[3] if sys.argv[2:3] == ["--window-manager"] else None
    failures = []
    with program_under_xvfb(binary, window_manager=manager_command) as (name, env, program):
        check_window(display.Display(name), env, program, failures)
    return failures


def check_window(dpy, env, program, failures):
    window, caption = find_window(dpy, EXPECTED_CAPTION, 30)
    if window is None:
        failures.append("the main window did not appear")
        return
    if caption != EXPECTED_CAPTION:
        failures.append(f"caption {caption!r}")
    # The first frame of the scene is drawn before it shows, which takes
    # seconds under a sanitizer on a busy machine: wait for the picture.
    deadline = time.time() + 60
    while True:
        time.sleep(0.5)
        first = grab_window(dpy, window)
        box = image_widget_box(first)
        if box is not None:
            top, bottom, left, right = box
            if first[top:bottom, left:right, :3].max() >= 100 or time.time() > deadline:
                break
        elif time.time() > deadline:
            break
    if box is None:
        failures.append("no live image in the window")
        return
    top, bottom, left, right = box
    print(f"live image at x {left}..{right}, y {top}..{bottom}")
    if (right - left, bottom - top) != (752, 480):
        failures.append(f"the live image is {right - left} x {bottom - top}, not 752 x 480")
    time.sleep(1.0)
    second = grab_window(dpy, window)
    image_before = first[top:bottom, left:right, :3]
    image_after = second[top:bottom, left:right, :3]
    if numpy.array_equal(image_before, image_after):
        failures.append("the live image does not move")
    if image_before.max() < 100:
        failures.append("the live image shows nothing bright")
    check_focus_aid(dpy, window, box, failures)

    close = protocol.event.ClientMessage(
        window=window, client_type=dpy.intern_atom("WM_PROTOCOLS"),
        data=(32, [dpy.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    window.send_event(close)
    dpy.flush()
    closed_at = time.time()
    try:
        program.wait(timeout=3)
    except subprocess.TimeoutExpired:
        failures.append("the program did not end within 3 s of closing its window")
        return
    print(f"ended {time.time() - closed_at:.2f} s after the close, status {program.returncode}")
    if program.returncode != 0:
        failures.append(f"exit status {program.returncode}")
    conf = os.path.join(env["XDG_CONFIG_HOME"], "Pellix_32.conf")
    text = open(conf).read() if os.path.exists(conf) else ""
    for key in ("EXPOLENGTH=100", "EXPOCOUNT=1", "FILENAME=", "GAIN=10"):
        if key not in text:
            failures.append(f"{key} not written to {conf}: {text!r}")


if __name__ == "__main__":
    sys.exit(report(main()))
