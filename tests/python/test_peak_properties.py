"""peak_prominences, peak_widths and the property filters of find_peaks: the
values of scipy.signal's functions bit for bit, its errors and warnings, and
quillet's own rules (flat tops at their first sample, +inf peaks)."""

import pathlib
import pickle
import subprocess
import sys
import warnings

import numpy as np
import pytest

import quillet

signal = pytest.importorskip("scipy.signal")

SCIPY_TESTS = pathlib.Path(signal.__file__).parent / "tests" / "test_peak_finding.py"


def test_scipys_own_tests_pass_on_quillets_functions(tmp_path):
    if not SCIPY_TESTS.exists():
        pytest.skip("SciPy's tests are not installed")
    text = SCIPY_TESTS.read_text(encoding="utf-8")
    text = text.replace("    peak_prominences,\n    peak_widths,\n", "")
    text = text.replace("_local_maxima_1d, PeakPropertyWarning", "_local_maxima_1d")
    text = text.replace("from scipy.signal._peak_finding import (",
                        "from quillet import peak_prominences, peak_widths, PeakPropertyWarning\n"
                        "from scipy.signal._peak_finding import (", 1)
    assert text.count("from quillet import") == 1 and "    peak_prominences,\n" not in text
    copy = tmp_path / "test_scipy_peak_finding.py"
    copy.write_text(text, encoding="utf-8")
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", str(copy),
                          "-k", "TestPeakProminences or TestPeakWidths"], capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    assert " passed" in run.stdout and "failed" not in run.stdout


def signals():
    """Short signals of every kind the bit-for-bit comparison needs."""
    rng = np.random.default_rng(7)
    made = []
    for trial in range(400):
        n = int(rng.integers(1, 80))
        kind = trial % 5
        if kind == 0:
            x = rng.standard_normal(n)                                       # floats without ties
        elif kind == 1:
            x = rng.integers(0, 4, n).astype(float)                          # many ties
        elif kind == 2:
            x = np.repeat(rng.standard_normal(n), rng.integers(1, 4, n))     # plateaus
        elif kind == 3:
            x = np.cumsum(rng.standard_normal(n)) * 10.0 ** rng.integers(-3, 6)
        else:
            t = np.arange(4 * n)
            x = t * 0.05 + np.sin(t * rng.uniform(0.05, 1.0))                # rising, longer stretches
        made.append(x)
    return made


def peaks_of(x, rng):
    """Peaks of four sorts: SciPy's, any indices sorted with or without repeats, any indices in any order."""
    found = signal.find_peaks(x)[0]
    anywhere = rng.integers(0, len(x), int(rng.integers(0, 2 * len(x))))
    return [found, np.sort(anywhere), np.unique(anywhere), anywhere]


def assert_same_arrays(ours, theirs):
    assert len(ours) == len(theirs)
    for a, b in zip(ours, theirs):
        assert a.dtype == b.dtype and a.shape == b.shape
        assert a.tobytes() == b.tobytes(), (a, b)


@pytest.mark.parametrize("wlen", [None, 2, 3, 4.5, 7, 1000])
def test_prominences_and_widths_equal_scipys_bit_for_bit(wlen):
    rng = np.random.default_rng(11)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for x in signals():
            for peaks in peaks_of(x, rng):
                assert_same_arrays(quillet.peak_prominences(x, peaks, wlen), signal.peak_prominences(x, peaks, wlen))
                rel_height = float(rng.choice([0.0, 0.25, 0.5, 1.0, 2.5]))
                assert_same_arrays(quillet.peak_widths(x, peaks, rel_height, wlen=wlen),
                                   signal.peak_widths(x, peaks, rel_height, wlen=wlen))


@pytest.mark.parametrize("x", [
    np.concatenate([np.zeros(1), np.arange(1, 3001.0)]) % 7.0 + np.arange(3001) * 0.001,  # a sawtooth on a ramp
    np.repeat(np.arange(2000.0) % 13, 3),                                                   # wide flat tops
    -np.abs(np.arange(4001.0) - 2000.0) + np.random.default_rng(3).integers(0, 3, 4001),   # a long hill
], ids=["sawtooth", "flat-tops", "hill"])
def test_long_lines_equal_scipys(x):
    # Widths whose lines run farther than the short walk from the peak.
    peaks = signal.find_peaks(x)[0]
    for rel_height in [0.5, 1.0, 3.0]:
        assert_same_arrays(quillet.peak_widths(x, peaks, rel_height), signal.peak_widths(x, peaks, rel_height))
    for wlen in [None, 101]:
        assert_same_arrays(quillet.peak_prominences(x, peaks, wlen), signal.peak_prominences(x, peaks, wlen))


def test_a_flat_side_under_a_negative_prominence_is_not_interpolated():
    # SciPy 1.10 divides by zero here; later releases skip the interpolation.
    widths = quillet.peak_widths(np.array([0.0, 1.0, 1.0]), [1],
                                 prominence_data=(np.array([-1.0]), np.array([0]), np.array([2])))
    assert [w.tolist() for w in widths] == [[0.5], [1.5], [1.0], [1.5]]


def test_an_infinite_peak_has_infinite_prominence_and_no_width():
    x = np.array([np.inf, 0.0, 2.0, 0.0, np.inf, 1.0, 0.0])
    prominences, left, right = quillet.peak_prominences(x, [0, 2, 4])
    assert prominences.tolist() == [np.inf, 2.0, np.inf]
    widths = quillet.peak_widths(x, [0, 4])
    assert np.isnan(widths.widths).all() and np.isnan(widths.left_ips).all() and np.isnan(widths.right_ips).all()
    kept = quillet.find_peaks(x, prominence=1e300)
    assert kept.indices.tolist() == [0, 4]
    assert quillet.find_peaks(x, width=0).indices.tolist() == [2]
    assert quillet.find_peaks(x, width=(None, None)).indices.tolist() == [0, 2, 4]


def test_results_are_named_and_typed():
    p = quillet.peak_prominences([0.0, 2.0, 1.0, 3.0, 0.0], [1, 3])
    assert isinstance(p, quillet.PeakProminences)
    assert p.prominences.dtype == np.float64 and p.left_bases.dtype == np.intp and p.right_bases.dtype == np.intp
    w = quillet.peak_widths([0.0, 2.0, 1.0, 3.0, 0.0], [1, 3], prominence_data=p)
    assert isinstance(w, quillet.PeakWidths)
    assert all(a.dtype == np.float64 for a in w)


@pytest.mark.parametrize("call, error, words", [
    (lambda: quillet.peak_prominences([0.0, 1.0, 0.0], [1], wlen=1), ValueError, "wlen"),
    (lambda: quillet.peak_prominences([0.0, 1.0, 0.0], [1], wlen=np.nan), ValueError, "wlen"),
    (lambda: quillet.peak_prominences([0.0, 1.0, 0.0], [1], wlen="3"), TypeError, "wlen"),
    (lambda: quillet.peak_prominences([0.0, 1.0, 0.0], np.array([1], np.uint64)), TypeError, "cannot safely cast"),
    (lambda: quillet.peak_widths([0.0, 1.0, 0.0], [1], rel_height=np.nan), ValueError, "rel_height"),
    (lambda: quillet.peak_widths([0.0, 1.0, 0.0], [1], rel_height=None), TypeError, "rel_height"),
    (lambda: quillet.peak_widths([0.0, 1.0, 0.0], [1], prominence_data=([1.0], [0])), ValueError, "prominence_data"),
    (lambda: quillet.peak_widths([0.0, 1.0, 0.0], [1], prominence_data=([[1.0]], [0], [2])), ValueError, "1-D"),
])
def test_refused_arguments(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_warnings_can_be_errors():
    with warnings.catch_warnings():
        warnings.simplefilter("error", quillet.PeakPropertyWarning)
        with pytest.raises(quillet.PeakPropertyWarning, match="prominence of 0"):
            quillet.peak_prominences([1.0, 0.0, 2.0], [0])


NO_TIES = np.random.default_rng(5).standard_normal(5000)


@pytest.mark.parametrize("ours, theirs", [
    ({"prominence": 1.0}, {"prominence": 1.0}),
    ({"prominence": (None, 0.5)}, {"prominence": (None, 0.5)}),
    ({"prominence": (0.5, 2.0), "width": (1.0, 3.0)}, {"prominence": (0.5, 2.0), "width": (1.0, 3.0)}),
    ({"width": 2.0, "rel_height": 0.8}, {"width": 2.0, "rel_height": 0.8}),
    ({"prominence": 1.0, "wlen": 51}, {"prominence": 1.0, "wlen": 51}),
    ({"prominence": 1.0, "min_distance": 5}, {"prominence": 1.0, "distance": 6}),
    ({"prominence": 0.2, "min_height": 1.0}, {"prominence": 0.2, "height": np.nextafter(1.0, 2.0)}),
    ({"prominence": np.linspace(0.0, 3.0, 5000)}, {"prominence": np.linspace(0.0, 3.0, 5000)}),
    ({"width": (None, np.full(5000, 2.0))}, {"width": (None, np.full(5000, 2.0))}),
    ({"plateau_size": 1, "prominence": 1.0}, {"plateau_size": 1, "prominence": 1.0}),
])
def test_find_peaks_filters_as_scipys_where_no_top_is_flat(ours, theirs):
    p = quillet.find_peaks(NO_TIES, **ours)
    indices, properties = signal.find_peaks(NO_TIES, **theirs)
    assert p.indices.tolist() == indices.tolist()
    assert p.values.tobytes() == NO_TIES[indices].tobytes()
    properties.pop("peak_heights", None)
    assert properties
    for key, value in properties.items():
        assert getattr(p, key).tobytes() == value.tobytes(), key


def test_find_peaks_properties_are_those_of_the_functions_for_its_peaks():
    # Flat tops: quillet's peak is the first sample, and wlen is centred there.
    x = np.repeat(np.random.default_rng(9).integers(0, 6, 3000).astype(float), 3)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        p = quillet.find_peaks(x, prominence=(None, None), width=(None, None), wlen=10, rel_height=0.7)
        prominences = quillet.peak_prominences(x, p.indices, 10)
        widths = quillet.peak_widths(x, p.indices, 0.7, prominence_data=prominences)
    assert_same_arrays((p.prominences, p.left_bases, p.right_bases), prominences)
    assert_same_arrays((p.widths, p.width_heights, p.left_ips, p.right_ips), widths)


def test_plateau_sizes_and_edges():
    x = np.array([0.0, 1.0, 1.0, 1.0, 0.0, 3.0, 0.0, 2.0, 2.0, 0.0, np.inf, np.inf, 0.0])
    p = quillet.find_peaks(x, plateau_size=(None, None))
    assert p.indices.tolist() == [1, 5, 7, 10, 11]
    assert p.plateau_sizes.tolist() == [3, 1, 2, 2, 2]
    assert p.left_edges.tolist() == [1, 5, 7, 10, 10] and p.right_edges.tolist() == [3, 5, 8, 11, 11]
    assert quillet.find_peaks(x, plateau_size=(2, 2.5)).indices.tolist() == [7, 10, 11]
    assert p.prominences is None and p.widths is None


def test_the_plateau_filter_comes_before_the_distance():
    # Thinned first, the higher peak at 1 would remove the flat top at 3.
    x = np.array([0.0, 5.0, 0.0, 3.0, 3.0, 0.0])
    assert quillet.find_peaks(x, plateau_size=2, min_distance=3).indices.tolist() == [3]


@pytest.mark.parametrize("options", [{}, {"sort": "descend"}, {"n_peaks": 7}, {"n_peaks": 7, "sort": "descend"},
                                     {"min_distance": 20, "n_peaks": 3, "sort": "descend"},
                                     {"min_height": 0.5, "threshold": 0.1}])
def test_open_ranges_keep_the_peaks_of_the_entry_point(options):
    x = np.round(NO_TIES * 4) / 4  # equal heights, flat tops
    plain = quillet.find_peaks(x, **options)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        wide = quillet.find_peaks(x, prominence=(None, None), width=(None, None), **options)
    assert wide.indices.tobytes() == plain.indices.tobytes() and wide.values.tobytes() == plain.values.tobytes()
    assert_same_arrays((wide.prominences, wide.left_bases, wide.right_bases),
                       quillet.peak_prominences(x, wide.indices))


def test_a_window_shorter_than_a_flat_top_warns():
    with pytest.warns(quillet.PeakPropertyWarning, match="prominence of 0"):
        p = quillet.find_peaks([0.0, 1.0, 1.0, 1.0, 0.0], prominence=(None, None), wlen=2)
    assert p.prominences.tolist() == [0.0]


@pytest.mark.parametrize("options, error, words", [
    ({"prominence": np.nan}, ValueError, "prominence"),
    ({"width": (1.0, "a")}, TypeError, "width"),
    ({"plateau_size": np.ones(3)}, ValueError, "plateau_size"),
    ({"prominence": 1.0, "wlen": 0.5}, ValueError, "wlen"),
    ({"width": 1.0, "rel_height": -1}, ValueError, "rel_height"),
])
def test_find_peaks_refuses(options, error, words):
    with pytest.raises(error, match=words):
        quillet.find_peaks(np.zeros(5), **options)


def test_peaks_with_properties_survive_pickling():
    p = quillet.find_peaks(NO_TIES, prominence=2.0)
    back = pickle.loads(pickle.dumps(p))
    assert back.indices.tolist() == p.indices.tolist() and back.prominences.tolist() == p.prominences.tolist()
    values, indices = back
    assert values.tolist() == p.values.tolist()
