"""Small text tables as instruments, logic analysers and spreadsheets export
them, with the columns of samples a reader must find in each and the time
base it must take from them; and faulty files with the words (file and line)
their refusal must give. Shared by the tests of the command line and of the
Python module."""

from typing import NamedTuple, Optional, Tuple


class TimeBase(NamedTuple):
    interval: Optional[float] = None  # seconds per sample the file states
    statement: str = ""               # the words it is read from
    column: Optional[int] = None      # index into the columns of the time column (in seconds)


class Table(NamedTuple):
    name: str
    text: bytes
    names: Tuple[str, ...]
    units: Tuple[str, ...]
    positions: Tuple[int, ...]  # 0-based columns of the file
    columns: Tuple[Tuple[float, ...], ...]  # the time column in seconds
    first_line: int
    options: dict = {}  # read_columns keywords
    time_base: TimeBase = TimeBase()


TABLES = [
    Table("scope export: settings lines, names and units",
          b'"Model","XY-1000"\n"Record Length","5"\n"Sample Interval","1e-09"\n"Trigger Point","0"\n\n'
          b"TIME,CH1\ns,V\n-2e-09,0.01\n-1e-09,0.02\n0,0.5\n1e-09,0.98\n2e-09,1.01\n",
          ("TIME", "CH1"), ("s", "V"), (0, 1),
          ((-2e-09, -1e-09, 0.0, 1e-09, 2e-09), (0.01, 0.02, 0.5, 0.98, 1.01)), 8,
          time_base=TimeBase(1e-09, "Sample Interval: 1e-09", 0)),
    Table("scope export: settings in the columns beside the samples",
          b"Record Length,5,Points,-2e-09,0.01,\nSample Interval,1e-09,s,-1e-09,0.02,\n"
          b"Trigger Point,2,Samples,0,0.5,\n,,,1e-09,0.98,\n,,,2e-09,1.01,\n",
          ("", ""), ("", ""), (3, 4),
          ((-2e-09, -1e-09, 0.0, 1e-09, 2e-09), (0.01, 0.02, 0.5, 0.98, 1.01)), 1,
          time_base=TimeBase(1e-09, "Sample Interval: 1e-09 s", 0)),
    Table("settings lines and no names",
          b"Record Length,3\nSample Interval,0.5\n0,1\n0.5,-1\n1,2\n",
          ("", ""), ("", ""), (0, 1), ((0.0, 0.5, 1.0), (1.0, -1.0, 2.0)), 3,
          time_base=TimeBase(0.5, "Sample Interval: 0.5", 0)),
    Table("semicolons and decimal commas",
          b"Zeit;Spannung\n[s];[mV]\n0,0;1,5\n0,1;-2,25\n0,2;3e-3\n",
          ("Zeit", "Spannung"), ("s", "[mV]"), (0, 1), ((0.0, 0.1, 0.2), (1.5, -2.25, 0.003)), 3,
          time_base=TimeBase(column=0)),
    Table("quoted cells holding the delimiter, quotes and a line end",
          b'"Time, s","Volt, ""CH1""\nraw"\n0,"1.5"\n"1", -2\n2,+3\n',
          ("Time, s", 'Volt, "CH1"\nraw'), ("", ""), (0, 1), ((0.0, 1.0, 2.0), (1.5, -2.0, 3.0)), 3),
    Table("logic-analyser export: comments and names alike",
          b"; Logic export\n; Sample rate: 1 MHz\n# channels: 2\nTime [s],Channel,Channel\n"
          b"0.000000,0,1\n0.000002,1,1\n0.000005,0,0\n",
          ("Time [s]", "Channel", "Channel"), ("s", "", ""), (0, 1, 2),
          ((0.0, 2e-06, 5e-06), (0.0, 1.0, 0.0), (1.0, 1.0, 0.0)), 5,
          time_base=TimeBase(1e-06, "Sample rate: 1 MHz", 0)),
    Table("tabs and trailing delimiters",
          b"t\tx\t\n0\t1\t\n1\t2\t\t\n2\tnan\t\n",
          ("t", "x"), ("", ""), (0, 1), ((0.0, 1.0, 2.0), (1.0, 2.0, float("nan"))), 2,
          time_base=TimeBase(column=0)),
    Table("CRLF, a UTF-8 mark, blanks between the cells",
          b"\xef\xbb\xbf  t   x\r\n 0  1.5\r\n\r\n 1  -inf\r\n 2\t4\r\n",
          ("t", "x"), ("", ""), (0, 1), ((0.0, 1.0, 2.0), (1.5, float("-inf"), 4.0)), 2,
          time_base=TimeBase(column=0)),
    Table("a line of numbers skipped before the names",
          b"17,42\nt,x\n0,5\n1,6\n",
          ("t", "x"), ("", ""), (0, 1), ((0.0, 1.0), (5.0, 6.0)), 3, {"skip_rows": 1},
          TimeBase(column=0)),
    Table("one column, no names, no line end at the end",
          b"3\n1\n2", ("",), ("",), (0,), ((3.0, 1.0, 2.0),), 1),
    Table("logic-analyser export: a sample rate in a comment, the unit V DC",
          b"; Logic analyser export\n; Samplerate: 1 MHz\n; Channels: 1\nA0\nV DC\n0.01\n0.02\n1.01\n",
          ("A0",), ("V DC",), (0,), ((0.01, 0.02, 1.01),), 6, time_base=TimeBase(1e-06, "Samplerate: 1 MHz")),
    Table("scope export: a sequence column, Start and Increment in the second header line",
          b"X,CH1,Start,Increment,\nSequence,Volt,-2.5e-08,5e-10\n0,0.01,\n1,0.02,\n2,0.5,\n3,0.98,\n",
          ("X", "CH1"), ("s", "Volt"), (0, 1),
          (tuple(-2.5e-08 + k * 5e-10 for k in range(4)), (0.01, 0.02, 0.5, 0.98)), 3,
          time_base=TimeBase(5e-10, "Increment: 5e-10, Start: -2.5e-08", 0)),
    Table("a time column in milliseconds",
          b"Time,CH1\n(ms),(V)\n0,0.1\n0.5,0.2\n1.5,0.3\n",
          ("Time", "CH1"), ("s", "(V)"), (0, 1), ((0.0, 0.5 / 1e3, 1.5 / 1e3), (0.1, 0.2, 0.3)), 3,
          time_base=TimeBase(column=0)),
    Table("an interval as 'XInc = ...' and two channels, no time column",
          b"# XInc = 2 ns\nCH1,CH2\n0.5,1\n0.25,2\n0.125,4\n",
          ("CH1", "CH2"), ("", ""), (0, 1), ((0.5, 0.25, 0.125), (1.0, 2.0, 4.0)), 3,
          time_base=TimeBase(2e-09, "XInc = 2 ns")),
    Table("a record length and a horizontal scale give no sample interval",
          b"Record Length,3\nHorizontal Scale,1e-06\n\nCH1\n0.1\n0.2\n0.3\n",
          ("CH1",), ("",), (0,), ((0.1, 0.2, 0.3),), 5),
]


class Fault(NamedTuple):
    text: bytes
    words: str  # after "PATH"
    options: dict = {}


FAULTS = [
    Fault(b"", ": the file is empty"),
    Fault(b"\n  \n# nothing\n", ": the file is empty"),
    Fault(b"t,x\n", ": no data line after line 1"),
    Fault(b"t,x\n1,2\n", ": no line is left after skipping 2 lines", {"skip_rows": 2}),
    Fault(b"t,x\n1,2", ": no line is left after skipping 5 lines", {"skip_rows": 5}),
    Fault(b"t,x\n1,2\n3\n", ":3: column 2 (x) is empty"),
    Fault(b"t,x\n1,2\n3,4,5\n", ":3: 3 cells, but the rows of samples have 2"),
    Fault(b"t,x\n1,abc\n", ":2: column 2 (x): 'abc' is not a number"),
    Fault(b"1,2\n3,\n", ":2: column 2 is empty"),
    Fault(b"1,2o\n", ":1: column 2: '2o' is not a number (a header line holds no number at all)"),
    Fault(b"t,x\n1,1e999\n", ":2: column 2 (x): '1e999' is beyond the range of a double"),
    Fault(b"t,x\n1,1.5.2\n", ":2: column 2 (x): '1.5.2' is not a number"),
    Fault(b"t,x\n1,0x10\n", ":2: column 2 (x): '0x10' is not a number"),
    Fault(b"t,x\n1,\x002\n", ":2: column 2 (x): '\\x002' is not a number"),  # the NUL shown, not ending the text
    Fault(b't,x\n0,1\n"2,3\n', ":3: a quoted cell begun in this line is not closed"),
    Fault(b"t,x\n0,1\n1,2\nabc,def\n3,4\n", ":4: a line without numbers ('abc', ...) among rows of samples (line 2)"),
    Fault(b"17,42\nt,x\n0,5\n1,6\n", ":2: a line without numbers ('t', ...) among rows of samples (line 1)"),
    # Faults after the head of the file, in the rows read as they arrive.
    Fault(b"t,x\n" + b"".join(b"%d,%d\n" % (i, i % 7) for i in range(999)) + b"999,oops\n",
          ":1001: column 2 (x): 'oops' is not a number"),
    Fault(b"t,x\n" + b"".join(b"%d,%d\n" % (i, i % 7) for i in range(999)) + b"999\n", ":1001: column 2 (x) is empty"),
    Fault(b"t,x\n" + b"".join(b"%d,%d\n" % (i, i % 7) for i in range(999)) + b"999,1,2\n",
          ":1001: 3 cells, but the rows of samples have 2"),
    Fault(b"t,x\n" + b"".join(b"%d,%d\n" % (i, i % 7) for i in range(999)) + b'999,"1\n',
          ":1001: a quoted cell begun in this line is not closed"),
]
