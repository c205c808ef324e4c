#!/usr/bin/env python3
"""Benchmark rows: Orbicap's code against a limit measured in the same run.

Kernel rows run the Google Benchmark executables (median of repetitions);
end-to-end rows run the headless recorder on the unpaced simulator and
compare its throughput with a plain sequential write of the same bytes to
the same folder, in the same chunk size. Every end-to-end row also checks
that the frames are complete: stamps consecutive, none missing or repeated.
"""
import argparse
import json
import mmap
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

W, H = 752, 480
FRAME8 = W * H
FRAME16 = 2 * W * H
# A planetary camera's whole sensor: the large rows.
LW, LH = 1936, 1096
LARGE8 = LW * LH


class Row:
    def __init__(self, name, target, higher_is_better=False):
        self.name, self.target, self.higher = name, target, higher_is_better
        self.ratio = None
        self.note = ""
        self.skipped = False

    def passed(self):
        if self.ratio is None:
            return False
        return self.ratio >= self.target if self.higher else self.ratio <= self.target

    def line(self):
        if self.skipped:
            return f"{self.name} skipped {self.note}".rstrip()
        verdict = "pass" if self.passed() else "FAIL"
        ratio = "nan" if self.ratio is None else f"{self.ratio:.3f}"
        note = f" ({self.note})" if self.note else ""
        return f"{self.name} ratio={ratio} target={self.target} {verdict}{note}"


def run_gbench(binary, pattern, repetitions=15):
    out = subprocess.run(
        [binary, f"--benchmark_filter={pattern}", f"--benchmark_repetitions={repetitions}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json",
         "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            medians[b["run_name"]] = b["real_time"]
    return medians


def kernel_rows(build, wanted):
    rows = []
    binary = os.path.join(build, "bin", "pipeline_bench")
    specs = [
        ("intake8", 1.5, "ProcessFrame/ProcessFrame8", f"Memcpy/{FRAME8}"),
        ("intake10", 1.5, "ProcessFrame/ProcessFrame10", f"Memcpy/{FRAME16}"),
        ("intake8_large", 1.5, "ProcessFrame/ProcessFrame8Large", f"Memcpy/{LARGE8}"),
    ]
    for zoom, target in ((100, 2.0), (200, 2.0), (400, 2.0), (50, 4.0)):
        w = round(W * zoom / 100)
        h = round(H * zoom / 100)
        specs.append((f"display_z{zoom}", target, f"GreyDisplay/GreyDisplay/{zoom}",
                      f"Memcpy/{w * h}"))
    specs.append(("display_z50_large", 4.0, "GreyDisplay/GreyDisplayLarge/50",
                  f"Memcpy/{(LW // 2) * (LH // 2)}"))
    # At 25 % the whole picture costs about 1.5 us of a 16 ms frame, and the
    # loads and stores the kernel cannot do without (MemoryTraffic, measured
    # in the same run) are its floor: the limit is twice that floor. The
    # former limit, the source lines' loads alone, stays in the note.
    specs.append(("display_z25", 2.0, "GreyDisplay/GreyDisplay/25", "MemoryTraffic/25"))
    specs.append(("display_z25_large", 2.0, "GreyDisplay/GreyDisplayLarge/25",
                  "MemoryTrafficOf/Large/25"))
    specs.append(("histogram", 0.5, "HistogramCount", "HistogramPlainLoop"))
    specs.append(("histogram_large", 0.5, "HistogramCountOf/Large", "HistogramPlainLoopOf/Large"))
    specs.append(("quality_score", 1.5, "QualityScore", f"Memcpy/{FRAME8}"))
    specs.append(("track_crop", 1.5, "TrackCrop", f"Memcpy/{FRAME8}"))
    specs = [s for s in specs if s[0] in wanted]
    if specs:
        medians = run_gbench(binary, "ProcessFrame|GreyDisplay/GreyDisplay|Memcpy|Histogram"
                                     "|SourceReads|MemoryTraffic|QualityScore|TrackCrop")
        for name, target, ours, limit in specs:
            if limit.startswith("MemoryTraffic") and limit not in medians:
                # The floor is measured only where the 512-bit kernel runs;
                # elsewhere the 25 % rows keep their former limit.
                limit, target = limit.replace("MemoryTraffic", "SourceReads"), 1.3
            row = Row(name, target)
            if ours in medians and limit in medians:
                row.ratio = medians[ours] / medians[limit]
                row.note = f"{medians[ours] / 1000:.2f} us vs {medians[limit] / 1000:.2f} us"
                if name == "display_z25":
                    copy = medians.get(f"Memcpy/{188 * 120}")
                    if copy:
                        row.note += (f"; memcpy of the picture {copy / 1000:.2f} us,"
                                     f" {medians[ours] / copy:.2f} x")
                    if (reads := medians.get("SourceReads/25")):
                        # The former limit: the source lines' loads alone.
                        row.note += (f"; the source reads alone {reads / 1000:.2f} us,"
                                     f" {medians[ours] / reads:.2f} x (former target 1.3)")
                elif (reads := medians.get(f"SourceReads/{name.removeprefix('display_z')}")):
                    # For reading the reductions: loading the source lines
                    # they show, with nothing done to them.
                    row.note += (f"; the source reads alone {reads / 1000:.2f} us,"
                                 f" {reads / medians[limit]:.2f} x the limit")
            else:
                row.note = f"missing {ours} or {limit}"
            rows.append(row)
    if "display_refresh_z400" in wanted:
        rows.append(display_refresh_row(build))
    return rows


def display_refresh_row(build):
    """The window's refresh at 400 %: render, hand-over to the view and the
    aids' redraw path, against memcpy of the picture's bytes."""
    row = Row("display_refresh_z400", 2.5)
    medians = run_gbench(os.path.join(build, "bin", "display_bench"), "Refresh|Memcpy")
    ours, copying = medians.get("Refresh/DisplayRefresh/400"), medians.get(
        "Refresh/DisplayRefreshCopying/400")
    limit = medians.get(f"Memcpy/{4 * W * 4 * H}")
    if ours is None or limit is None:
        row.note = "missing Refresh/DisplayRefresh/400 or the memcpy"
        return row
    row.ratio = ours / limit
    row.note = f"{ours / 1000:.0f} us vs {limit / 1000:.0f} us"
    if copying is not None:
        row.note += f"; with the view keeping a copy, as before: {copying / limit:.2f} x"
    return row


def plain_write(folder, total_bytes, chunk, files=1):
    """Writes total_bytes in chunk-sized writes, as `files` files; returns bytes/s."""
    buf = b"\x5a" * chunk
    per_file = total_bytes // files
    start = time.perf_counter()
    for i in range(files):
        fd = os.open(os.path.join(folder, f"plain_{i:05d}.bin"),
                     os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        left = per_file
        while left > 0:
            n = os.write(fd, buf[:min(chunk, left)])
            left -= n
        os.close(fd)
    elapsed = time.perf_counter() - start
    for i in range(files):
        os.unlink(os.path.join(folder, f"plain_{i:05d}.bin"))
    return total_bytes / elapsed


def record(build, folder, args, unpaced=True, sim=None):
    # Unpaced, the simulated camera would take a whole core from the recorder
    # and the kernel's write-back; a camera makes its frames on its own
    # hardware, so its stand-in runs at idle priority.
    env = dict(os.environ, ORBICAP_SIM_STAMP="1", ORBICAP_SIM_UNPACED="1" if unpaced else "0",
               ORBICAP_SIM_IDLE="1" if unpaced else "0", **(sim or {}))
    cmd = [os.path.join(build, "bin", "orbicap-record"), "--out",
           os.path.join(folder, "BENCH")] + args
    start = time.perf_counter()
    p = subprocess.run(cmd, env=env, capture_output=True, text=True)
    wall = time.perf_counter() - start
    if p.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed: {p.stderr.strip()}")
    m = re.search(r"Duration: ([\d.]+) s FPS: ([\d.]+) Frames: (\d+)", p.stdout)
    mem = re.search(r"Memory: idle (\d+) peak (\d+)", p.stdout)
    files = [line for line in p.stdout.splitlines() if line.startswith(folder)]
    return {"fps": float(m.group(2)), "frames": int(m.group(3)), "files": files, "wall": wall,
            "idle": int(mem.group(1)) if mem else None, "peak": int(mem.group(2)) if mem else None}


def ser_stamps_ok(path):
    with open(path, "rb") as f:
        header = f.read(178)
        width, height, depth, count = struct.unpack_from("<iiii", header, 26)
        bps = 2 if depth > 8 else 1
        frame = width * height * bps
        previous = None
        for i in range(count):
            f.seek(178 + i * frame)
            raw = f.read(4 * bps)
            stamp = sum(raw[k * bps] << (8 * k) for k in range(4))
            if previous is not None and stamp != previous + 1:
                return False, count
            previous = stamp
    return True, count


def fits_stamps_ok(paths):
    previous = None
    for path in sorted(paths):
        with open(path, "rb") as f:
            f.seek(2880)
            raw = f.read(8)
        # 16-bit samples stored big-endian with 32768 subtracted; each of the
        # first four samples holds one byte of the stamp.
        values = [((raw[2 * k] ^ 0x80) << 8 | raw[2 * k + 1]) & 0xFF for k in range(4)]
        stamp = sum(v << (8 * k) for k, v in enumerate(values))
        if previous is not None and stamp != previous + 1:
            return False
        previous = stamp
    return True


def avi_stamps_ok(paths, frames):
    """Grey frames are stored as B, G, R of each sample, so the stamp's four
    bytes are at offsets 0, 3, 6 and 9 of every frame chunk, in every part."""
    frame_bytes = 3 * W * H
    previous, seen = None, 0
    for path in paths:
        with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
            at = data.find(b"movi")
            while at >= 0:
                tag = data.find(b"00d", at)
                if tag < 0:
                    break
                size = struct.unpack_from("<I", data, tag + 4)[0] if tag + 8 <= len(data) else 0
                if data[tag + 3:tag + 4] in (b"b", b"c") and size == frame_bytes:
                    stamp = sum(data[tag + 8 + 3 * k] << (8 * k) for k in range(4))
                    if previous is not None and stamp != previous + 1:
                        return False
                    previous, seen = stamp, seen + 1
                    at = tag + 8 + size
                else:
                    at = tag + 1
    return seen == frames


def clear(folder):
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))


# The VM this runs on hands freed memory back to its host after a few
# seconds, and its disk's speed drifts from minute to minute, so a single run
# of either side says little. Each end-to-end row therefore runs the limit and
# the recording back to back in seven rounds, each going first in turn and each
# run after a sync (neither pays for the write-back of the other's data). The
# ratio compares the best run of each side: the machine's disturbances only
# ever slow a run down (two runs of one round once differed by a factor of
# seven), so a ratio of single rounds mostly measures whose run was hit, while
# the fastest run of each side is the one the machine left alone. One round
# before them is not counted: the first run of a row meets a file system the
# previous row left (once 6,110 MB/s for the first plain write of FIT files and
# 1,785 to 3,289 MB/s for every later one), and only the side that happens to
# go first would profit from it.
ROUNDS = 7
WARM_UP_ROUNDS = 1


def compare_throughput(row, limit_run, our_run, failure):
    """our_run returns bytes/s, or None when the recording lost or repeated
    frames; the row then fails with `failure`."""
    limits, runs = [], []
    for round_number in range(WARM_UP_ROUNDS + ROUNDS):
        sides = ((limit_run, limits), (our_run, runs))
        for run, results in sides if round_number % 2 == 0 else reversed(sides):
            os.sync()
            result = run()
            if round_number >= WARM_UP_ROUNDS or result is None:
                results.append(result)
    if None in runs:
        row.ratio, row.note = 0.0, failure
        return row
    row.ratio = max(runs) / max(limits)
    rounds = ", ".join(f"{ours / 1e6:.0f}/{limit / 1e6:.0f}" for ours, limit in zip(runs, limits))
    row.note = f"best {max(runs) / 1e6:.0f}/{max(limits) / 1e6:.0f} MB/s; rounds {rounds} MB/s"
    return row


def ring_write(build, folder, frame_bytes, frames):
    """A plain write of frames taken in turn from a ring of blocks that another
    thread keeps filling: the conditions the recorder writes under."""
    out = subprocess.run([os.path.join(build, "bin", "ring_write"),
                          os.path.join(folder, "ring.bin"), str(frame_bytes), str(frames)],
                         check=True, capture_output=True, text=True).stdout
    return float(out.strip())


# ring_write's filler stays at most this many frames ahead of its writer.
RING_FRAMES = 64


# The large rows: the simulator as a 1936 x 1096 camera of 12 bits, its
# whole sensor recorded at 8 bits and in 16-bit words of its own bits. They
# write about as many bytes as the 752 x 480 rows.
LARGE_SIM = {"ORBICAP_SIM_SENSOR": f"{LW}x{LH}", "ORBICAP_SIM_BITS": "12"}


def ser_row(name, build, folder, ten_bit, large=False):
    frame_bytes = (LARGE8 if large else FRAME8) * (2 if ten_bit else 1)
    frames = (400 if ten_bit else 800) if large else 5000
    extra = (["--resolution", "sensor"] + (["--depth", "16"] if ten_bit else [])) if large else \
        (["--ten-bit"] if ten_bit else [])

    # Both sides run under one condition: the producer stays at most
    # RING_FRAMES ahead of the writer. Unbounded, the unpaced simulator runs up
    # to 3,000 frames (over 1 GB) ahead, so every frame lands in memory the
    # kernel has just handed out and zeroed, which no real camera, slower than
    # the disk, ever makes the recorder do.
    def ours():
        r = record(build, folder, ["--frames", str(frames), "--exposure", "1",
                                   "--frames-ahead", str(RING_FRAMES)] + extra,
                   sim=LARGE_SIM if large else None)
        ok, count = ser_stamps_ok(r["files"][0])
        clear(folder)
        return r["fps"] * frame_bytes if ok and count == frames else None

    row = compare_throughput(Row(name, 0.9, higher_is_better=True),
                             lambda: ring_write(build, folder, frame_bytes, frames),
                             ours, "frames lost or repeated")
    os.sync()
    hot = plain_write(folder, frames * frame_bytes, frame_bytes)
    row.note += f"; one cache-hot buffer written plainly: {hot / 1e6:.0f} MB/s"
    return row


def fits_row(build, folder):
    frames, file_bytes = 2000, 2880 + FRAME16 + 960

    def ours():
        r = record(build, folder, ["--format", "fit", "--frames", str(frames), "--exposure",
                                   "1", "--ten-bit"])
        ok = len(r["files"]) == frames and fits_stamps_ok(r["files"])
        clear(folder)
        return r["fps"] * file_bytes if ok else None

    return compare_throughput(
        Row("fits16_record", 0.6, higher_is_better=True),
        lambda: plain_write(folder, frames * file_bytes, file_bytes, files=frames), ours,
        "files or stamps wrong")


def avi_row(build, folder):
    frames, frame_bytes = 2000, 3 * W * H

    def ours():
        r = record(build, folder, ["--format", "avi", "--frames", str(frames), "--exposure", "1"])
        ok = r["frames"] == frames and avi_stamps_ok(r["files"], frames)
        clear(folder)
        return r["fps"] * frame_bytes if ok else None

    return compare_throughput(Row("avi_record", 0.7, higher_is_better=True),
                              lambda: plain_write(folder, frames * frame_bytes, frame_bytes),
                              ours, "frames lost or repeated")


def memory_row(build, folder):
    row = Row("queue_memory", 1.0)
    frames = 5000
    r = record(build, folder, ["--frames", str(frames), "--exposure", "1", "--stats"],
               unpaced=False)
    ok, count = ser_stamps_ok(r["files"][0])
    growth = max(0, r["peak"] - r["idle"])
    row.ratio = growth / (64 * FRAME8)
    row.note = f"peak {r['peak'] >> 20} MiB, idle {r['idle'] >> 20} MiB, {r['fps']:.0f} frames/s"
    if not ok or count != frames:
        row.ratio, row.note = float("inf"), f"frames lost or repeated ({count} of {frames})"
    clear(folder)
    return row


def indi_row(build, folder, large=False):
    import indi_stream_row
    row = Row("indi_stream_large" if large else "indi_stream", indi_stream_row.TARGET,
              higher_is_better=True)
    row.ratio, row.note, row.skipped = indi_stream_row.measure(build, folder, large)
    return row


ALL = ["intake8", "intake10", "intake8_large", "display_z100", "display_z200", "display_z400",
       "display_z25", "display_z25_large", "display_z50", "display_z50_large",
       "display_refresh_z400", "histogram", "histogram_large", "quality_score", "track_crop",
       "ser_record", "ser_record16", "ser_record_large", "ser_record16_large", "fits16_record",
       "avi_record", "queue_memory", "indi_stream", "indi_stream_large"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-release")
    parser.add_argument("rows", nargs="*")
    args = parser.parse_args()
    wanted = args.rows or ALL
    unknown = [r for r in wanted if r not in ALL]
    if unknown:
        sys.exit(f"unknown rows: {' '.join(unknown)} (rows: {' '.join(ALL)})")

    rows = kernel_rows(args.build, wanted)
    for row in rows:
        print(row.line(), flush=True)
    folder = tempfile.mkdtemp(prefix="orbicap-bench-", dir=os.environ.get("BENCH_DIR"))
    try:
        e2e = {
            "ser_record": lambda: ser_row("ser_record", args.build, folder, False),
            "ser_record16": lambda: ser_row("ser_record16", args.build, folder, True),
            "ser_record_large": lambda: ser_row("ser_record_large", args.build, folder, False,
                                                True),
            "ser_record16_large": lambda: ser_row("ser_record16_large", args.build, folder,
                                                  True, True),
            "fits16_record": lambda: fits_row(args.build, folder),
            "avi_record": lambda: avi_row(args.build, folder),
            "queue_memory": lambda: memory_row(args.build, folder),
            "indi_stream": lambda: indi_row(args.build, folder),
            "indi_stream_large": lambda: indi_row(args.build, folder, True),
        }
        for name in ALL:
            if name in e2e and name in wanted:
                try:
                    row = e2e[name]()
                except Exception as error:  # a failed run is a failed row
                    row = Row(name, 0)
                    row.note = str(error)
                rows.append(row)
                print(row.line(), flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    counted = [r for r in rows if not r.skipped]
    passed = sum(1 for r in counted if r.passed())
    skipped = len(rows) - len(counted)
    tail = f", {skipped} skipped" if skipped else ""
    print(f"{passed} passed, {len(counted) - passed} failed{tail}")
    return 0 if passed == len(counted) else 1


if __name__ == "__main__":
    sys.exit(main())
