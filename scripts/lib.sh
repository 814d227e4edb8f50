# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the run and test scripts: the Debian packages the project needs, installed when
# missing (as root), and the configure-and-build step.

# One package a line, so that each addition is a line of its own.
NECKSIM_PACKAGES="
cmake
g++
make
pkg-config
qt6-base-dev
qt6-translations-l10n
libqcustomplot-dev
nlohmann-json3-dev
libgtest-dev
libgmock-dev
libbenchmark-dev
xvfb
xauth
fonts-liberation
fonts-dejavu-core
jq
gnuplot-nox
pybind11-dev
python3-dev
python3-numpy
python3-pandas
python3-matplotlib
python3-distributed
python3-pytest
python3-jsonschema
python3-scipy
libboost-dev
python3-emcee
python3-tqdm
python3-pyflakes
openbox
wmctrl
xdotool
poppler-utils
lintian
dpkg-dev
file
gzip
desktop-file-utils
clang-format
"

necksim_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

necksim_install_packages() {
  local missing=()
  local package
  for package in $NECKSIM_PACKAGES; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "necksim needs these Debian packages. Install them as root, then run this again:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >&2
  apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# How many compilers and tests run at once: every processor, unless NECKSIM_JOBS says otherwise
# (for a machine shared with other builds).
necksim_jobs() {
  echo "${NECKSIM_JOBS:-$(nproc)}"
}

# necksim_build DIR [cmake options...]
necksim_build() {
  local dir=$1
  shift
  cmake -S "$necksim_root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(necksim_jobs)"
}

# necksim_build_targets DIR "TARGET..." [cmake options...]: configures DIR like necksim_build and
# builds only the TARGETs and what they need.
necksim_build_targets() {
  local dir=$1
  local -a targets
  read -r -a targets <<<"$2"
  shift 2
  cmake -S "$necksim_root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$(necksim_jobs)" --target "${targets[@]}"
}
