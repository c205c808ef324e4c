"""A scripted INDI server for one test: one camera that speaks just enough of
the protocol for the driver to open it, then answers each exposure (or each
moment of its stream) with whatever the test's script says, honest or not.

It serves one client at a time on a free loopback port and stops with the
test. Everything it sends is kept plain so that a test can say exactly which
bytes went out.
"""
import base64
import contextlib
import socket
import threading
import time

from xml_elements import WholeElements

DEVICE = "Hostile CCD"
SENSOR_WIDTH = 752
SENSOR_HEIGHT = 480


# ---- FITS images, written card by card ----

def card(key, value=None):
    text = key.ljust(8) if value is None else f"{key.ljust(8)}= {value:>20}"
    return text.ljust(80)[:80].encode("ascii")


def fits_header(width, height, bitpix=8, axes=2, extra=()):
    cards = [card("SIMPLE", "T"), card("BITPIX", str(bitpix)), card("NAXIS", str(axes)),
             card("NAXIS1", str(width)), card("NAXIS2", str(height))]
    if axes >= 3:
        cards.append(card("NAXIS3", "1"))
    if bitpix == 16:
        cards += [card("BZERO", "32768"), card("BSCALE", "1")]
    cards += [card(key, value) for key, value in extra]
    cards.append(card("END"))
    header = b"".join(cards)
    return header + b" " * (-len(header) % 2880)


def pattern(index, width=SENSOR_WIDTH, height=SENSOR_HEIGHT):
    """The picture of good frame number index: every row differs, and so do
    256 frames in a row; the first sample tells which one a frame is."""
    base = bytes((x + 3 * y) & 0xFF for y in range(height) for x in range(width))
    shift = 7 * index
    return base.translate(bytes((v + shift) & 0xFF for v in range(256)))


def is_good_frame(frame):
    """Whether frame is exactly one of the good frames: 183 is 7's inverse
    modulo 256, so the first sample gives the frame's number."""
    return len(frame) > 0 and frame == pattern(frame[0] * 183 % 256)


def padded(data):
    """Data filled up to whole 2880-byte blocks, as a FITS file stores it."""
    return data + b"\0" * (-len(data) % 2880)


def good_fits(index):
    return fits_header(SENSOR_WIDTH, SENSOR_HEIGHT) + padded(pattern(index))


# ---- the protocol ----

def blob_xml(payload, fmt=".fits", size=None, encoded=None):
    """One CCD1 BLOB. size: the size attribute (default: the payload's
    length); encoded: the element's text (default: the payload in base64)."""
    text = encoded if encoded is not None else base64.b64encode(payload).decode("ascii")
    size = len(payload) if size is None else size
    return (f'<setBLOBVector device="{DEVICE}" name="CCD1" state="Ok" timeout="60" '
            f'timestamp="2024-01-01T00:00:00">\n'
            f'<oneBLOB name="CCD1" size="{size}" format="{fmt}">\n{text}\n</oneBLOB>\n'
            f'</setBLOBVector>\n').encode("ascii")


def _number_vector(tag, name, values, perm="rw", state="Idle"):
    inner = "".join(
        f'<defNumber name="{element}" label="{element}" format="%.0f" min="{low}" max="{high}" '
        f'step="1">{value}</defNumber>\n' for element, value, low, high in values)
    return (f'<{tag} device="{DEVICE}" name="{name}" label="{name}" group="Main" state="{state}" '
            f'perm="{perm}" timeout="60">\n{inner}</{tag}>\n')


def _switch_vector(name, on, elements):
    inner = "".join(f'<defSwitch name="{e}" label="{e}">{"On" if e == on else "Off"}</defSwitch>\n'
                    for e in elements)
    return (f'<defSwitchVector device="{DEVICE}" name="{name}" label="{name}" group="Main" '
            f'state="Ok" perm="rw" rule="OneOfMany" timeout="60">\n{inner}</defSwitchVector>\n')


class Camera:
    """The device's properties: numbers as {property: {element: value}} and
    switches as {property: element that is on}."""

    def __init__(self, stream):
        self.numbers = {
            "CCD_INFO": {"CCD_MAX_X": SENSOR_WIDTH, "CCD_MAX_Y": SENSOR_HEIGHT,
                         "CCD_PIXEL_SIZE": 6, "CCD_PIXEL_SIZE_X": 6, "CCD_PIXEL_SIZE_Y": 6,
                         "CCD_BITSPERPIXEL": 8},
            "CCD_EXPOSURE": {"CCD_EXPOSURE_VALUE": 1},
        }
        self.switches = {"CONNECTION": ("CONNECT", ("CONNECT", "DISCONNECT"))}
        if stream:
            self.numbers["CCD_STREAM_FRAME"] = {"X": 0, "Y": 0, "WIDTH": SENSOR_WIDTH,
                                                "HEIGHT": SENSOR_HEIGHT}
            self.switches["CCD_VIDEO_STREAM"] = ("STREAM_OFF", ("STREAM_ON", "STREAM_OFF"))

    def definitions(self):
        text = (f'<defTextVector device="{DEVICE}" name="DRIVER_INFO" label="Driver" '
                f'group="General" state="Idle" perm="ro" timeout="0">\n'
                f'<defText name="DRIVER_NAME" label="Name">Hostile</defText>\n'
                f'<defText name="DRIVER_EXEC" label="Exec">hostile</defText>\n'
                f'<defText name="DRIVER_VERSION" label="Version">1.0</defText>\n'
                f'<defText name="DRIVER_INTERFACE" label="Interface">2</defText>\n'
                f'</defTextVector>\n')
        for name, (on, elements) in self.switches.items():
            text += _switch_vector(name, on, elements)
        for name, values in self.numbers.items():
            perm = "ro" if name == "CCD_INFO" else "rw"
            text += _number_vector("defNumberVector", name,
                                   [(e, v, 0, 100000) for e, v in values.items()], perm)
        text += (f'<defBLOBVector device="{DEVICE}" name="CCD1" label="Image" group="Main" '
                 f'state="Idle" perm="ro" timeout="60">\n<defBLOB name="CCD1" label="Image"/>\n'
                 f'</defBLOBVector>\n')
        return text.encode("ascii")

    def number_update(self, name, state="Ok"):
        inner = "".join(f'<oneNumber name="{e}">{v}</oneNumber>\n'
                        for e, v in self.numbers[name].items())
        return (f'<setNumberVector device="{DEVICE}" name="{name}" state="{state}" '
                f'timeout="60">\n{inner}</setNumberVector>\n').encode("ascii")

    def switch_update(self, name):
        on, elements = self.switches[name]
        inner = "".join(f'<oneSwitch name="{e}">{"On" if e == on else "Off"}</oneSwitch>\n'
                        for e in elements)
        return (f'<setSwitchVector device="{DEVICE}" name="{name}" state="Ok" timeout="60">\n'
                f'{inner}</setSwitchVector>\n').encode("ascii")


class HostileServer:
    """exposure_script(n) answers the n-th exposure (counted from 0) with a
    list of byte strings to send, or the string "close" to hang up there.
    stream_script(n), where given, does the same for the n-th moment of the
    stream (every stream_interval seconds while it is on). silent: accept and
    read, but never say a word."""

    def __init__(self, exposure_script=None, stream_script=None, silent=False,
                 stream_interval=0.02):
        self.exposure_script = exposure_script
        self.stream_script = stream_script
        self.silent = silent
        self.stream_interval = stream_interval
        self.exposures = 0
        self.stream_moments = 0
        self.client_spoke = threading.Event()
        self.sent_blobs = 0
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(4)
        self.port = self._listener.getsockname()[1]
        self._stop = threading.Event()
        self._threads = []

    # -- life --

    def start(self):
        self._spawn(self._accept)
        return self

    def stop(self):
        self._stop.set()
        with contextlib.suppress(OSError):
            self._listener.close()
        for thread in self._threads:
            thread.join(5)

    def _spawn(self, target, *args):
        thread = threading.Thread(target=target, args=args, daemon=True)
        self._threads.append(thread)
        thread.start()

    def _accept(self):
        while not self._stop.is_set():
            try:
                self._listener.settimeout(0.2)
                connection, _ = self._listener.accept()
            except (socket.timeout, OSError):
                continue
            self._serve(connection)

    # -- one client --

    def _serve(self, connection):
        camera = Camera(stream=self.stream_script is not None)
        lock = threading.Lock()
        streaming = threading.Event()
        hung_up = threading.Event()

        def send(data):
            with lock:
                if hung_up.is_set():
                    return
                try:
                    connection.sendall(data)
                except OSError:
                    hung_up.set()

        def act(actions):
            for action in actions:
                if action == "close":
                    with lock:
                        hung_up.set()
                        with contextlib.suppress(OSError):
                            connection.shutdown(socket.SHUT_RDWR)
                    return
                if b"<oneBLOB" in action:
                    self.sent_blobs += 1
                send(action)

        def stream():
            while not self._stop.is_set() and not hung_up.is_set():
                if streaming.wait(0.1):
                    act(self.stream_script(self.stream_moments))
                    self.stream_moments += 1
                    time.sleep(self.stream_interval)

        if self.stream_script is not None:
            self._spawn(stream)
        messages = WholeElements()
        connection.settimeout(0.2)
        while not self._stop.is_set() and not hung_up.is_set():
            try:
                data = connection.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                break
            if not data:
                break
            for element in messages.feed(data):
                self.client_spoke.set()
                if not self.silent:
                    self._answer(element, camera, send, act, streaming)
        hung_up.set()
        streaming.clear()
        connection.close()

    def _answer(self, element, camera, send, act, streaming):
        tag = element.tag
        name = element.get("name")
        if tag == "getProperties":
            send(camera.definitions())
        elif tag == "newSwitchVector" and name in camera.switches:
            on = next((e.get("name") for e in element if (e.text or "").strip() == "On"), None)
            elements = camera.switches[name][1]
            if on in elements:
                camera.switches[name] = (on, elements)
            send(camera.switch_update(name))
            if name == "CCD_VIDEO_STREAM":
                (streaming.set if on == "STREAM_ON" else streaming.clear)()
        elif tag == "newNumberVector" and name in camera.numbers:
            for one in element:
                if one.get("name") in camera.numbers[name]:
                    camera.numbers[name][one.get("name")] = float((one.text or "0").strip())
            if name == "CCD_EXPOSURE":
                send(camera.number_update(name, "Busy"))
                index = self.exposures
                self.exposures += 1
                act(self.exposure_script(index) if self.exposure_script else [])
                send(camera.number_update(name, "Ok"))
            else:
                send(camera.number_update(name))


@contextlib.contextmanager
def hostile_server(**script):
    server = HostileServer(**script).start()
    try:
        yield server
    finally:
        server.stop()
