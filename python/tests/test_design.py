# SPDX-License-Identifier: GPL-3.0-or-later
# necksim.design and necksim.statistics: the design's points in the cells' types, its refusals,
# and the statistics of a fixture table against numpy's.
import numpy as np
import pandas as pd
import pytest

import necksim

VARY = {"Heterogeneity": "uniform(10,80)", "LoadingRate": "loguniform(0.1,10)",
        "BaseTemperature": "normal(300,10,280,320)"}


def test_a_latin_hypercube_has_one_point_per_stratum_in_the_cells_types():
    points = necksim.design("lhs:71", vary=VARY, seed=1)
    assert list(points.columns) == ["point", "Heterogeneity", "LoadingRate", "BaseTemperature"]
    assert points["point"].tolist() == list(range(71))
    assert points["Heterogeneity"].dtype == np.int64
    assert points["LoadingRate"].dtype == np.float64
    # 71 strata over the 71 whole numbers 10 .. 80: each once.
    assert sorted(points["Heterogeneity"]) == list(range(10, 81))
    strata = np.floor(np.log(points["LoadingRate"] / 0.1) / np.log(100) * 71).astype(int)
    assert sorted(strata) == list(range(71))
    assert points["BaseTemperature"].between(280, 320).all()
    assert points.attrs["engine"] == "mt19937_64" and points.attrs["seed"] == 1
    # The same arguments, the same points; another seed, others.
    pd.testing.assert_frame_equal(points, necksim.design("lhs:71", vary=VARY, seed=1))
    assert not points.equals(necksim.design("lhs:71", vary=VARY, seed=2))


def test_names_addresses_separators_and_choices():
    comma = necksim.design("sobol:4", vary={(1, 3): "uniform(0.5,1.5)",
                                            "ActivationEnergy": "choice(20000;30000)"},
                           decimal_separator=",")
    assert list(comma.columns) == ["point", "LoadingRate", "ActivationEnergy"]
    # The unscrambled Sobol sequence after its all-zeros point: 1/2, 3/4, 1/4, 3/8.
    assert comma["LoadingRate"].tolist() == [1.0, 1.25, 0.75, 0.875]
    assert set(comma["ActivationEnergy"]) <= {20000, 30000}
    texts = necksim.design("random:3", vary={"Heterogeneity": "choice(low;high)"})
    assert texts["Heterogeneity"].dtype == object


@pytest.mark.parametrize("design, vary, says", [
    ("lhs:0", VARY, "at least 1 point"),
    ("lhs:1000001", VARY, "over the design's limit"),
    ("grid:3", VARY, "unknown design 'grid'"),
    ("lhs:3", {"Heterogeneity": "gauss(1,2)"}, "unknown distribution 'gauss'"),
    ("lhs:3", {"Heterogeneity": "uniform(80,10)"}, "needs a < b"),
    ("lhs:3", {"LoadingRate": "loguniform(-1,1)"}, "bounds above 0"),
    ("lhs:3", {}, "vary maps parameter names"),
    ("random:3", {"Heterogeneity": "uniform(1,2)"}, None),
])
def test_bad_designs_raise_value_error(design, vary, says):
    if says is None:
        assert len(necksim.design(design, vary=vary)) == 3
        return
    with pytest.raises(ValueError, match=says):
        necksim.design(design, vary=vary)


def test_an_unknown_name_raises_key_error_naming_the_nearest():
    with pytest.raises(KeyError, match="Heterogeneity"):
        necksim.design("lhs:3", vary={"Hetrogeneity": "uniform(1,2)"})


def test_statistics_equal_numpys_on_a_fixture_table():
    rng = np.random.default_rng(5)
    elongation = np.round(rng.normal(0.49, 0.047, 30), 6)
    stops = ["neck_rate"] * 26 + ["cycle_limit"] * 4
    elongation[26:] = 19.3
    frame = pd.DataFrame({
        "point": np.repeat(np.array([0, 1], dtype=np.int64), [30, 6]),
        "specimen": np.concatenate([np.arange(1, 31), np.arange(1, 7)]).astype(np.int64),
        "repeat": np.ones(36, dtype=np.int64),
        "Elongation": np.concatenate([elongation, elongation[:6]]),
        "StopCode": stops + ["neck_rate"] * 6,
        "PeakLoad_kG": np.linspace(100, 135, 36),
    })
    frame.attrs["units"] = {"PeakLoad_kG": "kG"}
    stats = necksim.statistics(frame)
    assert stats["point"].tolist() == [0, 1]
    assert stats["Specimens"].tolist() == [30, 6]
    assert stats["Stops_cycle_limit"].tolist() == [4, 0]
    assert stats["StopShare_neck_rate"][0] == pytest.approx(26 / 30, rel=1e-15)
    for point, rows in frame.groupby("point"):
        values = rows["Elongation"].to_numpy()
        neck = rows.loc[rows["StopCode"] == "neck_rate", "Elongation"].to_numpy()
        for name, sample in (("Elongation", values), ("ElongationNeckRate", neck)):
            row = stats.iloc[point]
            assert row[f"{name}_n"] == len(sample)
            assert row[f"{name}_mean"] == pytest.approx(sample.mean(), rel=4e-16)
            assert row[f"{name}_sd"] == pytest.approx(sample.std(ddof=1), rel=4e-16)
            for q, column in ((0.05, "q05"), (0.5, "q50"), (0.95, "q95")):
                assert row[f"{name}_{column}"] == pytest.approx(np.quantile(sample, q), rel=4e-16)
            assert row[f"{name}_ci_low"] < sample.mean() < row[f"{name}_ci_high"]
    assert stats["Elongation_ci"].tolist() == ["bootstrap", "t"]
    assert stats["ElongationNeckRate_ci"].tolist() == ["bootstrap", "t"]
    assert stats.attrs["units"]["PeakLoad_kG_mean"] == "kG"
    # The bootstrap is seeded: the same seed, the same interval; another, another.
    assert necksim.statistics(frame)["Elongation_ci_low"][0] == stats["Elongation_ci_low"][0]
    other = necksim.statistics(frame, seed=7, resamples=500)
    assert other["Elongation_ci_low"][0] != stats["Elongation_ci_low"][0]
    assert other["BootstrapSeed"][0] == 7 and other["BootstrapResamples"][0] == 500


def test_plots_of_the_scatter_and_of_the_intervals():
    import matplotlib

    matplotlib.use("Agg")
    import necksim.plot

    frame = pd.DataFrame({"point": np.repeat(np.array([0, 1, 2], dtype=np.int64), 5),
                          "Heterogeneity": np.repeat(["20", "46", "80"], 5),
                          "repeat": np.ones(15, dtype=np.int64),
                          "Elongation": np.linspace(0.4, 0.6, 15)})
    ax = necksim.plot.scatter(frame, kind="ecdf", by="point")
    lines = ax.get_lines()
    assert len(lines) == 3
    assert lines[0].get_ydata()[-1] == 1.0 and "share" in ax.get_ylabel()
    ax = necksim.plot.scatter(frame, bins=5)
    assert sum(patch.get_height() for patch in ax.patches) == 15
    with pytest.raises(ValueError, match="hist"):
        necksim.plot.scatter(frame, kind="box")
    stats = necksim.statistics(frame)
    ax = necksim.plot.interval(stats, "Heterogeneity")
    assert ax.get_lines()[0].get_xdata().tolist() == [20, 46, 80]
    assert np.allclose(ax.get_lines()[0].get_ydata(), stats["Elongation_mean"])
    assert len(ax.collections) == 1 and "µm" in ax.get_xlabel()


def test_the_batch_interface_and_python_give_the_same_study_bit_for_bit(necksim_executable,
                                                                        tmp_path):
    import subprocess

    vary = {"Heterogeneity": "uniform(20,80)", "LoadingRate": "loguniform(0.3,3)",
            "SectionCount": "choice(30;40)"}
    path = tmp_path / "study.csv"
    arguments = [necksim_executable, "--decimal-separator", ".", "--set", "CycleLimit=300000",
                 "--set", "ElongationTarget=100", "--sweep", "BaseTemperature=280;300",
                 "--design", "sobol:3", "--scramble", "--seed", "11", "--replicates", "2"]
    for name, distribution in vary.items():
        arguments += ["--vary", f"{name}={distribution}"]
    arguments += ["--press", "heterogeneity", "--press", "curve", "--press", "execute",
                  "--results", str(path), "--jobs", "2"]
    result = subprocess.run(arguments, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr

    table = necksim.sweep({"BaseTemperature": [280, 300]}, design="sobol:3", vary=vary,
                          seed=11, scramble=True, replicates=2, jobs=3,
                          base={"CycleLimit": 300000, "ElongationTarget": 100})
    numbers = pd.read_csv(path, float_precision="round_trip")
    texts = pd.read_csv(path, dtype=str, keep_default_na=False)
    assert list(numbers.columns) == list(table.columns)
    assert list(table.columns[:6]) == ["point", "specimen", "BaseTemperature", "Heterogeneity",
                                       "LoadingRate", "SectionCount"]
    assert len(table) == 12 and (table["StopCode"] == "neck_rate").sum() >= 8
    for name in table.columns:
        if table[name].dtype == object:
            ours = ["" if value is None else value for value in table[name]]
            assert list(texts[name]) == ours, name
        else:
            np.testing.assert_array_equal(numbers[name].astype("float64").to_numpy(),
                                          table[name].astype("float64").to_numpy(), err_msg=name)
    # The design alone gives the same points, in the cells' types.
    points = necksim.design("sobol:3", vary=vary, seed=11, scramble=True)
    first = table[(table["specimen"] == 1) & (table["BaseTemperature"].astype(float) == 280)]
    assert first["Heterogeneity"].astype(int).tolist() == points["Heterogeneity"].tolist()
    assert first["LoadingRate"].astype(float).tolist() == points["LoadingRate"].tolist()
    # So does the statistics job.
    stats_path = tmp_path / "stats.csv"
    result = subprocess.run([necksim_executable, "--statistics", str(stats_path), str(path)],
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    ours = necksim.statistics(numbers)
    theirs = pd.read_csv(stats_path, float_precision="round_trip")
    assert list(theirs.columns) == list(ours.columns)
    for name in ("Specimens", "Elongation_mean", "Elongation_sd", "Elongation_ci_low",
                 "PeakLoad_kG_q95", "StopShare_neck_rate"):
        np.testing.assert_array_equal(theirs[name].to_numpy(dtype=float),
                                      ours[name].to_numpy(dtype=float), err_msg=name)
