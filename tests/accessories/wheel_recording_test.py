#!/usr/bin/python3
"""orbicap-record with a filter wheel, against real indiservers running
indi_simulator_ccd and indi_simulator_wheel, each test with servers of its own:
the colour sequence through three filters, a single filter on the camera's own
server, and a wheel that is not there.

Usage: wheel_recording_test.py ORBICAP_RECORD CASE. Exit 77: skipped.
"""
import glob
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "indi"))
from indiserver_fixture import indiserver  # noqa: E402
from xml_elements import WholeElements  # noqa: E402

WHEEL = "Filter Simulator"
SER_HEADER = 178
# SER time stamps count 100 ns from 0001-01-01; Unix time from 1970-01-01.
SER_EPOCH_SHIFT = 621355968000000000


def read_ser(path):
    data = open(path, "rb").read()
    assert data[:14] == b"LUCAM-RECORDER", f"{path}: not a SER file"
    width, height, depth, count = struct.unpack_from("<iiii", data, 26)
    frame = width * height * (2 if depth == 16 else 1)
    expected = SER_HEADER + count * frame + 8 * count
    assert len(data) == expected, f"{path}: {len(data)} bytes, header says {expected}"
    stamps = struct.unpack_from(f"<{count}q", data, SER_HEADER + count * frame)
    return count, [(s - SER_EPOCH_SHIFT) / 1e7 for s in stamps]


def read_log(path):
    return dict(line.split("=", 1) for line in open(path).read().splitlines() if "=" in line)


class SlotWatcher:
    """A client of the wheel's server of our own: notes when each FILTER_SLOT
    report arrives, with its state and value."""

    def __init__(self, port):
        self.reports = []  # (time, state, value)
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.sendall(f'<getProperties version="1.7" device="{WHEEL}"/>\n'.encode())
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        elements = WholeElements()
        while True:
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            received = time.time()
            for element in elements.feed(chunk):
                if element.tag in ("defNumberVector", "setNumberVector") and \
                        element.get("name") == "FILTER_SLOT":
                    value = float(list(element)[0].text.strip())
                    self.reports.append((received, element.get("state"), int(round(value))))

    def arrival(self, slot):
        """When the wheel first reported the slot reached."""
        for at, state, value in self.reports:
            if state == "Ok" and value == slot:
                return at
        return None

    def close(self):
        self.sock.close()


def record(binary, args, timeout=240):
    return subprocess.run([binary] + args, capture_output=True, text=True, timeout=timeout)


def check(condition, message, failures):
    if not condition:
        failures.append(message)


def case_sequence(binary, out, failures):
    """Red, green and blue in turn, the camera and the wheel each on a server
    of its own: three complete files, each begun after its filter stood."""
    with indiserver(settings=["CCD Simulator.SIMULATOR_SETTINGS.SIM_NOISE=3000"]) as camera, \
            indiserver(drivers=("indi_simulator_wheel",)) as wheel:
        # Start from the fourth slot, so that every filter needs a move.
        subprocess.run(["indi_setprop", "-p", str(wheel.port), "-t", "10",
                        f"{WHEEL}.CONNECTION.CONNECT=On"], check=True, timeout=30)
        subprocess.run(["indi_setprop", "-p", str(wheel.port), "-t", "10",
                        f"{WHEEL}.FILTER_SLOT.FILTER_SLOT_VALUE=4"], check=True, timeout=30)
        time.sleep(3)
        watcher = SlotWatcher(wheel.port)
        time.sleep(0.5)
        started = time.time()
        result = record(binary, ["--indi", f"localhost:{camera.port}",
                                 "--wheel", f"localhost:{wheel.port}/{WHEEL}",
                                 "--out", out, "--filters", "Red,Green,Blue",
                                 "--frames", "20", "--exposure", "10"])
        watcher.close()
    print(f"{time.time() - started:.1f} s, exit {result.returncode}")
    if result.returncode != 0:
        failures.append(f"exit {result.returncode}: {result.stderr}")
        return
    files = sorted(os.path.basename(f) for f in glob.glob(out + "_*.SER"))
    check(files == ["CAPTURE_Blue_00000.SER", "CAPTURE_Green_00000.SER",
                    "CAPTURE_Red_00000.SER"], f"files: {files}", failures)
    for slot, name in ((1, "Red"), (2, "Green"), (3, "Blue")):
        path = f"{out}_{name}_00000.SER"
        if not os.path.exists(path):
            continue
        count, stamps = read_ser(path)
        arrived = watcher.arrival(slot)
        print(f"{name}: {count} frames; wheel at slot {slot} at {arrived}, "
              f"first frame {stamps[0] - arrived if arrived else float('nan'):.3f} s later")
        check(count == 20, f"{path}: {count} frames", failures)
        check(arrived is not None, f"the wheel never reported slot {slot}: {watcher.reports}",
              failures)
        if arrived is not None:
            early = [s for s in stamps if s < arrived]
            check(not early, f"{path}: {len(early)} frames begun before the wheel stood at "
                  f"{name}", failures)
        log = read_log(f"{out}_{name}_00000.txt")
        check(log.get("filter") == name, f"log of {name}: filter={log.get('filter')}", failures)
        check(log.get("frames") == "20", f"log of {name}: frames={log.get('frames')}", failures)
    check(result.stdout.count("Last Capture") == 3, f"stdout: {result.stdout}", failures)


def case_shared_server(binary, out, failures):
    """The wheel on the camera's server, named by device alone; FITS frames
    with the observation keywords carry its filter."""
    with indiserver(drivers=("indi_simulator_ccd", "indi_simulator_wheel"),
                    settings=["CCD Simulator.SIMULATOR_SETTINGS.SIM_NOISE=3000"]) as server:
        result = record(binary, ["--indi", f"localhost:{server.port}", "--wheel", WHEEL,
                                 "--out", out, "--filter", "green", "--format", "fit",
                                 "--fits-keywords", "--frames", "3", "--exposure", "10"])
    if result.returncode != 0:
        failures.append(f"exit {result.returncode}: {result.stderr}")
        return
    files = sorted(os.path.basename(f) for f in glob.glob(out + "_*.FIT"))
    check(files == [f"CAPTURE_Green_0000{i}.FIT" for i in range(3)], f"files: {files}",
          failures)
    for name in files:
        path = os.path.join(os.path.dirname(out), name)
        if os.path.getsize(path) % 2880:
            failures.append(f"{path}: not whole FITS blocks")
        header = open(path, "rb").read(2880).decode("ascii")
        cards = [header[i:i + 80] for i in range(0, 2880, 80)]
        check(any(c.startswith("FILTER  = 'Green   '") for c in cards),
              f"{name}: no FILTER card: {[c for c in cards if c.strip()]}", failures)
        if shutil.which("fitsverify"):
            verify = subprocess.run(["fitsverify", "-q", path], capture_output=True, text=True)
            check(verify.returncode == 0, f"fitsverify {path}: {verify.stdout}", failures)
    check(read_log(out + "_Green_00000.txt").get("filter") == "Green", "log without filter",
          failures)


def case_missing_wheel(binary, out, failures):
    with indiserver(settings=["CCD Simulator.SIMULATOR_SETTINGS.SIM_NOISE=3000"]) as server:
        started = time.time()
        result = record(binary, ["--indi", f"localhost:{server.port}", "--wheel",
                                 "No Such Wheel", "--out", out, "--filter", "Red",
                                 "--frames", "3"], timeout=120)
    print(f"missing wheel: exit {result.returncode} after {time.time() - started:.1f} s")
    check(result.returncode == 1, f"exit {result.returncode}", failures)
    expected = (f'No filter wheel "No Such Wheel" on the INDI server at localhost:{server.port}; '
                f"devices seen: CCD Simulator")
    check(expected in result.stderr, f"stderr: {result.stderr}", failures)
    check(not glob.glob(out + "*"), f"files left: {glob.glob(out + '*')}", failures)


CASES = {"sequence": case_sequence, "shared_server": case_shared_server,
         "missing_wheel": case_missing_wheel}


def main():
    binary, case = sys.argv[1], sys.argv[2]
    if not (shutil.which("indiserver") and shutil.which("indi_simulator_ccd")
            and shutil.which("indi_simulator_wheel")):
        print("indiserver, indi_simulator_ccd or indi_simulator_wheel is not installed")
        return 77
    work = tempfile.mkdtemp(prefix="orbicap-wheel-")
    failures = []
    try:
        CASES[case](binary, os.path.join(work, "CAPTURE"), failures)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
