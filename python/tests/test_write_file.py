# SPDX-License-Identifier: GPL-3.0-or-later
# The package writes its files as the batch interface writes its outputs: through a temporary
# beside the destination, a symlink followed, the replaced file's permissions kept, nothing left
# behind by a failure. The calibration's run file, result and picture go that way too.
import errno
import os

import numpy as np
import pandas as pd
import pytest

from necksim import _necksim
from necksim.calibration import calibrate


def test_a_symlink_is_followed_and_the_permissions_are_kept(tmp_path):
    target = tmp_path / "real.json"
    target.write_text("old")
    target.chmod(0o640)
    link = tmp_path / "link.json"
    link.symlink_to("real.json")
    _necksim.write_file(str(link), "ünïcode\n".encode())
    assert link.is_symlink()
    assert target.read_text(encoding="utf-8") == "ünïcode\n"
    assert target.stat().st_mode & 0o777 == 0o640
    assert sorted(p.name for p in tmp_path.iterdir()) == ["link.json", "real.json"]


def test_a_failed_write_raises_oserror_naming_the_path(tmp_path):
    missing = tmp_path / "no" / "such" / "dir" / "file.json"
    with pytest.raises(OSError) as raised:
        _necksim.write_file(str(missing), b"x")
    assert raised.value.errno == errno.ENOENT
    assert raised.value.filename == str(missing)
    full = "/dev/full"
    if os.path.exists(full):
        with pytest.raises(OSError) as raised:
            _necksim.write_file(full, b"x" * 100000)
        assert raised.value.errno == errno.ENOSPC


def test_the_calibration_saves_through_the_atomic_writer(tmp_path):
    data = pd.DataFrame({"LoadingRate_1_s": np.array([0.3, 1.1, 2.0]),
                         "Elongation": [0.30, 0.25, 0.22]})
    result = calibrate(data, {"Amax": (1000, 9000, "log")}, base={"CycleLimit": 3000},
                       maxiter=1, popsize=2, polish=False, profile_points=0, jobs=1)
    pictures = tmp_path / "pictures"
    pictures.mkdir()
    (tmp_path / "out").mkdir()
    for name in ("calibration.json", "best-run.json"):
        (tmp_path / "out" / name).write_text("old")
        (tmp_path / "out" / name).chmod(0o600)
    (tmp_path / "out" / "overlay.png").symlink_to(pictures / "overlay.png")
    result.save(tmp_path / "out")
    assert (tmp_path / "out" / "overlay.png").is_symlink()
    assert (pictures / "overlay.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    for name in ("calibration.json", "best-run.json"):
        assert (tmp_path / "out" / name).stat().st_mode & 0o777 == 0o600
        assert (tmp_path / "out" / name).read_text() != "old"
    assert sorted(p.name for p in (tmp_path / "out").iterdir()) == [
        "best-run.json", "calibration.json", "overlay.png"]
