"""The entry-point table as the Python and CLI tests expect it: (name, exact
input count after the name, largest result count), in table order."""

EXPECTED_ENTRY_POINTS = [
    ("FindPeaks", 11, 2), ("BilevelMetrics", 12, 5), ("computeChannelPower", 4, 5),
    ("OBW", 5, 3), ("ACPR", 9, 2), ("HarmonicDistortion", 7, 6),
    ("ImodDistortion", 6, 5), ("Statistics", 2, 8),
]
