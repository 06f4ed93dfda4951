"""quillet.statistics and quillet.find_peaks: the signal first, options by
name and checked, named results, 0-based indices; the package's version and
type stubs."""

import ast
import math
import os
import re

import numpy as np
import pytest

import quillet


def test_statistics_names_each_result():
    s = quillet.statistics(np.array([2.0, np.nan, 7.0, -1.0, 7.0]), np.array([10.0, 20.0, 30.0, 40.0, 50.0]))
    assert isinstance(s, quillet.LineStatistics)
    assert (s.y_max, s.y_min, s.x_at_max, s.x_at_min, s.peak_to_peak) == (7.0, -1.0, 30.0, 40.0, 8.0)
    assert math.isnan(s.mean) and math.isnan(s.median) and math.isnan(s.rms)
    s = quillet.statistics([3.0, 4.0], [0.0, 1.0])
    assert s == (4.0, 3.0, 1.0, 0.0, 1.0, 3.5, 3.5, math.sqrt(12.5))
    assert all(type(v) is float for v in s)


def test_statistics_without_x_uses_the_zero_based_index():
    y = np.array([2.0, 9.0, -1.0])
    s = quillet.statistics(y)
    assert (s.x_at_max, s.x_at_min) == (1.0, 2.0)
    assert y[int(s.x_at_max)] == s.y_max


def test_statistics_checks_the_lengths_naming_both():
    with pytest.raises(ValueError, match=r"^x must have as many elements as y \(x has 9 elements but y has 10\)$"):
        quillet.statistics(np.zeros(10), np.zeros(9))


def test_statistics_of_no_sample_is_refused_naming_y():
    with pytest.raises(ValueError, match=r"^y must hold at least one sample$"):
        quillet.statistics([])


signal7 = np.array([0.0, 2.0, 0.0, 3.0, 0.0, 1.0, 0.0])


@pytest.mark.parametrize("options, values, indices", [
    ({}, [2.0, 3.0, 1.0], [1, 3, 5]),
    ({"sort": "descend"}, [3.0, 2.0, 1.0], [3, 1, 5]),
    ({"min_distance": 2}, [3.0], [3]),            # peaks exactly 2 apart are removed
    ({"min_distance": 1.99}, [2.0, 3.0, 1.0], [1, 3, 5]),
    ({"min_height": 1}, [2.0, 3.0], [1, 3]),      # strictly higher
    ({"min_height": np.float32(0.5)}, [2.0, 3.0, 1.0], [1, 3, 5]),
    ({"threshold": 2.5}, [3.0], [3]),
    ({"threshold": 2}, [2.0, 3.0], [1, 3]),       # a rise of exactly 2 stays
    ({"n_peaks": 2}, [2.0, 3.0], [1, 3]),
    ({"n_peaks": np.int64(2), "sort": "descend"}, [3.0, 2.0], [3, 1]),
    ({"n_peaks": 0}, [], []),
    ({"n_peaks": 2.0}, [2.0, 3.0], [1, 3]),
    ({"n_peaks": math.inf}, [2.0, 3.0, 1.0], [1, 3, 5]),
    ({"n_peaks": 10**30}, [2.0, 3.0, 1.0], [1, 3, 5]),
])
def test_find_peaks_options(options, values, indices):
    p = quillet.find_peaks(signal7, **options)
    assert isinstance(p, quillet.Peaks)
    assert p.values.shape == p.indices.shape == (len(values),)
    assert p.values.dtype == np.float64 and p.indices.dtype == np.intp
    assert p.values.tolist() == values and p.indices.tolist() == indices
    assert signal7[p.indices].tolist() == values


def test_find_peaks_keeps_infinities_and_the_input():
    x = np.array([np.inf, 1.0, 2.0])
    kept = x.copy()
    values, indices = quillet.find_peaks(x, min_height=1e300)
    assert values.tolist() == [math.inf] and indices.tolist() == [0]
    assert x.tobytes() == kept.tobytes()


def test_n_peaks_zero_on_a_single_peak_is_empty():
    assert quillet.find_peaks([0.0, 1.0, 0.0], n_peaks=0).indices.tolist() == []


@pytest.mark.parametrize("options, error, message", [
    ({"min_height": math.nan}, ValueError, "min_height must be a number, not nan"),
    ({"threshold": math.nan}, ValueError, "threshold must be a number, not nan"),
    ({"threshold": -1}, ValueError, "threshold must be at least 0, not -1"),
    ({"min_distance": -0.5}, ValueError, "min_distance must be at least 0, not -0.5"),
    ({"min_distance": math.nan}, ValueError, "min_distance must be a number, not nan"),
    ({"n_peaks": -1}, ValueError, "n_peaks must be at least 0, not -1"),
    ({"n_peaks": -(10**30)}, ValueError, "n_peaks must be at least 0"),
    ({"n_peaks": 1.5}, ValueError, "n_peaks must be a whole number, not 1.5"),
    ({"n_peaks": math.nan}, ValueError, "n_peaks must be a whole number, not nan"),
    ({"min_height": "1"}, TypeError, "min_height must be a number, not str"),
    ({"min_height": None}, TypeError, "min_height must be a number, not NoneType"),
    ({"threshold": True}, TypeError, "threshold must be a number, not bool"),
    ({"min_distance": [1]}, TypeError, "min_distance must be a number, not list"),
    ({"min_distance": np.array(1.0)}, TypeError, "min_distance must be a number"),
    ({"n_peaks": "2"}, TypeError, "n_peaks must be an int or None, not str"),
    ({"n_peaks": True}, TypeError, "n_peaks must be an int or None, not bool"),
    ({"sort": "ascend"}, ValueError, "sort must be one of 'location', 'descend', not 'ascend'"),
    ({"sort": 1}, TypeError, "sort must be a str, not int"),
])
def test_find_peaks_refuses_options_naming_them_as_typed(options, error, message):
    with pytest.raises(error) as caught:
        quillet.find_peaks(signal7, **options)
    assert type(caught.value) is error and str(caught.value).startswith(message)


def test_find_peaks_shapes():
    assert quillet.find_peaks(signal7.reshape(-1, 1)).indices.tolist() == [1, 3, 5]
    with pytest.raises(ValueError, match="x must be 1-D"):
        quillet.find_peaks(np.zeros((2, 3)))
    with pytest.raises(TypeError):
        quillet.find_peaks(signal7, 0.5)  # options are keyword-only


def test_help_states_the_rules_and_results():
    peaks_help = quillet.find_peaks.__doc__
    for words in ["strictly higher", "|i - j| <= min_distance", "inclusive", "0-based", "np.intp"]:
        assert words in peaks_help
    stats_help = quillet.statistics.__doc__
    for name in quillet.LineStatistics._fields:
        assert name in stats_help
    assert "units of x" in stats_help


def test_version_is_the_project_version():
    assert re.fullmatch(r"\d+\.\d+\.\d+", quillet.__version__)
    cmake = open(os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")).read()
    assert f"VERSION {quillet.__version__} " in cmake


def test_stubs_cover_the_package():
    stub = open(os.path.join(os.path.dirname(quillet.__file__), "_core.pyi")).read()
    stubbed = {node.name for node in ast.parse(stub).body if isinstance(node, ast.FunctionDef)}
    stubbed |= {node.target.id for node in ast.parse(stub).body if isinstance(node, ast.AnnAssign)}
    public = {name for name in dir(quillet._core) if not name.startswith("_")} | {"__version__"}
    assert public <= stubbed
    assert 'Literal["location", "descend"]' in stub
    for name in quillet.__all__:
        assert hasattr(quillet, name)
