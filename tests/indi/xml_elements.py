"""Top-level XML elements read from a socket, each as soon as it is whole."""
import xml.etree.ElementTree as ElementTree


class WholeElements:
    """The elements of an INDI conversation (one side of it), each given once.

    The bytes not yet settled are parsed afresh on every read: an incremental
    expat parser with reparse deferral (Debian's patched 2.5.0 has it) holds
    back an element whose last bytes came in a small second read until more
    data arrives, and a peer that waits for an answer never sends more."""

    def __init__(self):
        self._pending = b""
        self._given = 0

    def feed(self, data):
        self._pending += data
        parser = ElementTree.XMLPullParser(events=("start", "end"))
        parser.feed(b"<stream>" + self._pending)
        depth = 0
        whole = []
        for event, element in parser.read_events():
            depth += 1 if event == "start" else -1
            if event == "end" and depth == 1:
                whole.append(element)
        fresh = whole[self._given:]
        tail = self._pending.rstrip()
        if depth == 1 and (not tail or tail.endswith(b">")):
            self._pending, self._given = b"", 0  # nothing half-read is left
        else:
            self._given = len(whole)
        return fresh
