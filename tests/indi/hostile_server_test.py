#!/usr/bin/python3
"""orbicap-record through the INDI driver against a scripted server that
sends broken and hostile frames: the program must not crash, must keep its
memory bounded, must say what was wrong (once per kind of fault), and every
frame it stores must be one the server really sent.

Usage: hostile_server_test.py ORBICAP_RECORD CASE [PEAK_MEMORY_LIMIT_MB]
"""
import glob
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hostile_indi_server import (SENSOR_HEIGHT, SENSOR_WIDTH, blob_xml,  # noqa: E402
                                 fits_header, good_fits, hostile_server, is_good_frame,
                                 padded, pattern)

SER_HEADER = 178
FRAMES = 12
DROP_LINE = "INDI Hostile CCD: BLOB dropped"


def read_ser(path):
    data = open(path, "rb").read()
    assert data[:14] == b"LUCAM-RECORDER", f"{path}: not a SER file"
    width, height, depth, count = struct.unpack_from("<iiii", data, 26)
    frame = width * height * (2 if depth == 16 else 1)
    assert len(data) == SER_HEADER + count * frame + 8 * count, f"{path}: size does not fit"
    return (width, height, depth,
            [data[SER_HEADER + i * frame:SER_HEADER + (i + 1) * frame] for i in range(count)])


class Run:
    """One orbicap-record, its exit, its output and its peak memory."""

    def __init__(self, binary, port, out, frames=FRAMES, extra=()):
        self.args = [binary, "--indi", f"127.0.0.1:{port}", "--out", out, "--format", "ser",
                     "--frames", str(frames), "--exposure", "10", "--no-log"] + list(extra)
        self.process = subprocess.Popen(self.args, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.peak_kb = 0
        self.status = None
        self.output = ""
        self._readers = [threading.Thread(target=self._read, args=(s,), daemon=True)
                         for s in (self.process.stdout, self.process.stderr)]
        for reader in self._readers:
            reader.start()

    def _read(self, stream):
        for line in stream:
            self.output += line

    def resident_kb(self):
        try:
            with open(f"/proc/{self.process.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def wait(self, timeout, limit_kb):
        """Waits for the end; a run past the limit of time or memory is
        killed, and its status says so."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.peak_kb = max(self.peak_kb, self.resident_kb())
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid:
                self.peak_kb = max(self.peak_kb, usage.ru_maxrss)
                self.status = status
                break
            if self.peak_kb > limit_kb:
                self.process.kill()
                _, self.status, _ = os.wait4(self.process.pid, 0)
                self.output += f"\n[killed by the test at {self.peak_kb // 1024} MB resident]"
                self.peak_kb = max(self.peak_kb, limit_kb + 1)
                break
            time.sleep(0.02)
        else:
            self.process.kill()
            _, self.status, _ = os.wait4(self.process.pid, 0)
            self.output += f"\n[killed by the test after {timeout} s]"
        for reader in self._readers:
            reader.join(5)
        return self

    def exit_code(self):
        """The exit code, or minus the signal that ended the program."""
        if os.WIFSIGNALED(self.status):
            return -os.WTERMSIG(self.status)
        return os.WEXITSTATUS(self.status)


class Check:
    def __init__(self):
        self.failures = []

    def __call__(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def check_ended(run, check, limit_kb, code):
    check(run.exit_code() == code,
          f"exit {run.exit_code()} (wanted {code}); output:\n{run.output[-3000:]}")
    check(run.peak_kb <= limit_kb, f"peak resident memory {run.peak_kb // 1024} MB")
    check("Sanitizer" not in run.output and "runtime error" not in run.output,
          f"a sanitizer spoke:\n{run.output[-3000:]}")


def check_dropped(run, check, reason, times=1):
    """The fault is named once on the first drop, not once per drop."""
    lines = [line for line in run.output.splitlines() if line.startswith(DROP_LINE)]
    check(len(lines) == times, f"{len(lines)} drop lines, wanted {times}: {lines}")
    check(any(reason in line for line in lines), f"no drop line says '{reason}': {lines}")


def stored_frames(out, check):
    files = glob.glob(out + "_*.SER")
    if not check(len(files) == 1, f"SER files: {files}"):
        return []
    try:
        width, height, depth, frames = read_ser(files[0])
    except AssertionError as broken:
        check(False, str(broken))
        return []
    check((width, height, depth) == (SENSOR_WIDTH, SENSOR_HEIGHT, 8),
          f"geometry {width}x{height}x{depth}")
    for number, frame in enumerate(frames):
        if not check(is_good_frame(frame), f"stored frame {number} is not a frame the server sent"):
            break
    return frames


def bad_then_good(bad, count=3):
    """count exposures answered with the bad BLOB, every later one honest."""
    def script(index):
        return [bad] if index < count else [blob_xml(good_fits(index))]
    return script


def recording_goes_on(binary, out, bad, reason, limit_kb, count=3):
    check = Check()
    with hostile_server(exposure_script=bad_then_good(bad, count)) as server:
        run = Run(binary, server.port, out).wait(60, limit_kb)
    print(f"{server.exposures} exposures, exit {run.exit_code()}, "
          f"peak {run.peak_kb // 1024} MB")
    check_ended(run, check, limit_kb, 0)
    if reason:
        check_dropped(run, check, reason)
        if count > 1:
            check(f"{count - 1} more" in run.output,
                  f"the repeated drops are not counted: {run.output[-2000:]}")
    frames = stored_frames(out, check)
    check(len(frames) == FRAMES, f"{len(frames)} frames stored, not {FRAMES}")
    return check.failures


# ---- the cases ----

GOOD_HEADER = fits_header(SENSOR_WIDTH, SENSOR_HEIGHT)


def case_truncated(binary, out, limit_kb):
    truncated = good_fits(0)[:len(GOOD_HEADER) + 1000]
    return recording_goes_on(binary, out, blob_xml(truncated), "needs 360960 bytes", limit_kb)


def case_header_only(binary, out, limit_kb):
    return recording_goes_on(binary, out, blob_xml(GOOD_HEADER), "needs 360960 bytes", limit_kb)


def case_naxis_2e9(binary, out, limit_kb):
    header = fits_header(2000000000, 2000000000)
    return recording_goes_on(binary, out, blob_xml(header + b"\0" * 2880),
                             "2000000000 x 2000000000", limit_kb)


def case_naxis_60000(binary, out, limit_kb):
    return recording_goes_on(binary, out, blob_xml(fits_header(60000, 60000) + b"\0" * 2880),
                             "60000 x 60000", limit_kb)


def case_naxis_100000_16bit(binary, out, limit_kb):
    header = fits_header(100000, 100000, bitpix=16)
    return recording_goes_on(binary, out, blob_xml(header + b"\0" * 28800), "100000 x 100000",
                             limit_kb)


def case_odd_bitpix(binary, out, limit_kb):
    floats = fits_header(SENSOR_WIDTH, SENSOR_HEIGHT, bitpix=-32)
    return recording_goes_on(binary, out, blob_xml(floats + b"\0" * SENSOR_WIDTH * SENSOR_HEIGHT * 4),
                             "BITPIX -32", limit_kb)


def case_wrong_geometry(binary, out, limit_kb):
    # A whole, honest image of another window is not this exposure's: it is
    # asked for again, without a word.
    small = fits_header(376, 240) + padded(pattern(0, 376, 240))
    return recording_goes_on(binary, out, blob_xml(small), None, limit_kb)


def case_size_attribute(binary, out, limit_kb):
    return recording_goes_on(binary, out, blob_xml(good_fits(0), size=2 * len(good_fits(0))),
                             "announced as", limit_kb)


def case_bad_base64(binary, out, limit_kb):
    garbage = "!!!!****" * 1000
    return recording_goes_on(binary, out, blob_xml(good_fits(0), encoded=garbage), "BLOB dropped",
                             limit_kb)


def stall_after_good(binary, out, limit_kb, broken, reason=None, frames=40):
    """20 good exposures, then every later one answered by broken(index):
    the recording ends by the stall rule, with only good frames stored."""
    check = Check()

    def script(index):
        return [blob_xml(good_fits(index))] if index < 20 else broken(index)

    with hostile_server(exposure_script=script) as server:
        run = Run(binary, server.port, out, frames=frames).wait(60, limit_kb)
    print(f"{server.exposures} exposures, exit {run.exit_code()}, "
          f"peak {run.peak_kb // 1024} MB")
    check_ended(run, check, limit_kb, 1)
    check("camera stopped delivering frames" in run.output, f"no stall message: {run.output}")
    if reason:
        check_dropped(run, check, reason)
    stored = stored_frames(out, check)
    check(0 < len(stored) <= 20, f"{len(stored)} frames stored")
    return check.failures


def case_truncated_after_good(binary, out, limit_kb):
    # Before, the rest of each frame was read from memory past the BLOB.
    truncated = blob_xml(good_fits(0)[:len(GOOD_HEADER) + 1000])
    return stall_after_good(binary, out, limit_kb, lambda index: [truncated],
                            "needs 360960 bytes")


def case_malformed_xml(binary, out, limit_kb):
    garbage = (b'<setBLOBVector device="Hostile CCD" name="CCD1"><oneBLOB name=CCD1 <<>>\n'
               b'</setNumberVector>&&&\n' * 4)
    return stall_after_good(binary, out, limit_kb, lambda index: [garbage])


def case_closes_mid_blob(binary, out, limit_kb):
    def half_then_hang_up(index):
        whole = blob_xml(good_fits(index))
        return [whole[:len(whole) // 2], "close"]

    return stall_after_good(binary, out, limit_kb, half_then_hang_up)


def case_silent(binary, out, limit_kb):
    # A server that takes the connection and never says a word: Ctrl+C ends
    # the wait for it at once, not when the wait gives up.
    check = Check()
    with hostile_server(silent=True) as server:
        run = Run(binary, server.port, out)
        if not check(server.client_spoke.wait(20), "the program never asked the server"):
            run.process.kill()
            return check.failures
        time.sleep(0.5)
        run.process.send_signal(signal.SIGINT)
        interrupted = time.time()
        run.wait(30, limit_kb)
        seconds = time.time() - interrupted
    print(f"ended {seconds:.2f} s after SIGINT, exit {run.exit_code()}: {run.output.strip()}")
    check_ended(run, check, limit_kb, 1)
    check(seconds < 3, f"took {seconds:.1f} s to end after SIGINT")
    check("Interrupted" in run.output, f"no word of the interruption: {run.output}")
    check(not glob.glob(out + "_*"), "files were written")
    return check.failures


def stream_case(binary, out, bad, reason, limit_kb):
    """The raw stream: three moments of bad frames, then honest ones."""
    check = Check()

    def script(index):
        if index < 3:
            return [bad]
        return [blob_xml(pattern(index), fmt=".stream")]

    with hostile_server(stream_script=script) as server:
        run = Run(binary, server.port, out).wait(60, limit_kb)
    print(f"{server.stream_moments} stream frames, exit {run.exit_code()}, "
          f"peak {run.peak_kb // 1024} MB")
    check_ended(run, check, limit_kb, 0)
    check_dropped(run, check, reason)
    frames = stored_frames(out, check)
    check(len(frames) == FRAMES, f"{len(frames)} frames stored, not {FRAMES}")
    return check.failures


def case_stream_wrong_size(binary, out, limit_kb):
    pixels = SENSOR_WIDTH * SENSOR_HEIGHT
    return stream_case(binary, out, blob_xml(b"\x55" * (pixels + 1), fmt=".stream"),
                       "360961 bytes", limit_kb)


def case_stream_oversize(binary, out, limit_kb):
    # Three times what the whole sensor holds at 16 bits, with its size
    # attribute telling the truth.
    pixels = SENSOR_WIDTH * SENSOR_HEIGHT
    return stream_case(binary, out, blob_xml(b"\x55" * (6 * pixels), fmt=".stream"),
                       "larger than", limit_kb)


CASES = {name[len("case_"):]: function for name, function in globals().items()
         if name.startswith("case_")}


def main():
    binary, case = sys.argv[1], sys.argv[2]
    limit_kb = int(sys.argv[3] if len(sys.argv) > 3 else 600) * 1024
    work = tempfile.mkdtemp(prefix="orbicap-hostile-")
    try:
        failures = CASES[case](binary, os.path.join(work, "CAPTURE"), limit_kb)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
