#!/usr/bin/env bash
# Makes sure the tools the build and the tests need are on the machine. Installs the
# missing ones with apt-get when run as root; otherwise says what to install.
set -euo pipefail

# command to look for -> Debian package that provides it
declare -A needed_commands=(
  [cmake]=cmake [g++]=g++ [ninja]=ninja-build [jq]=jq [python3]=python3 [pkg-config]=pkg-config
  # The viewer page of aligncluster-plot --html is tested in headless Chromium from Node.
  [chromium]=chromium [node]=nodejs [npm]=npm
)
# file to look for -> Debian package that provides it
declare -A needed_files=(
  [/usr/include/gtest/gtest.h]=libgtest-dev
  [/usr/include/benchmark/benchmark.h]=libbenchmark-dev
  # Debian's Python with NumPy, SciPy and Biopython checks what the export tool writes.
  [/usr/lib/python3/dist-packages/numpy/__init__.py]=python3-numpy
  [/usr/lib/python3/dist-packages/scipy/__init__.py]=python3-scipy
  [/usr/lib/python3/dist-packages/Bio/__init__.py]=python3-biopython
  # The Python module is built for that Python and tested with pytest.
  [/usr/include/pybind11/pybind11.h]=pybind11-dev
  [/usr/bin/python3-config]=python3-dev
  [/usr/lib/python3/dist-packages/pytest/__init__.py]=python3-pytest
  # The module's estimator is tested in scikit-learn's pipelines and grid searches;
  # pip installs it from the sources into a virtual environment with setuptools.
  [/usr/lib/python3/dist-packages/sklearn/__init__.py]=python3-sklearn
  [/usr/lib/python3/dist-packages/setuptools/__init__.py]=python3-setuptools
  [/usr/lib/python3/dist-packages/pip/__init__.py]=python3-pip
  # The FFT of the best shift search's candidate filter.
  [/usr/include/fftw3.h]=libfftw3-dev
)
# Open MPI for aligncluster-mpi, asked of dpkg: its headers lie in a folder of the
# architecture's name.
for package in libopenmpi-dev openmpi-bin python3-venv; do needed_files[/nonexistent/$package]=$package; done
for extra in ${ALIGNCLUSTER_EXTRA_PACKAGES:-}; do needed_files[/nonexistent/$extra]=$extra; done

missing=()
for cmd in "${!needed_commands[@]}"; do
  command -v "$cmd" >/dev/null 2>&1 || missing+=("${needed_commands[$cmd]}")
done
for file in "${!needed_files[@]}"; do
  if [[ $file == /nonexistent/* ]]; then
    dpkg -s "${needed_files[$file]}" >/dev/null 2>&1 || missing+=("${needed_files[$file]}")
  else
    [[ -e $file ]] || missing+=("${needed_files[$file]}")
  fi
done

# The browser tests' driver, puppeteer-core, from the npm registry into tests/viewer/
# (ignored by git), at the version of its lock file; it downloads no browser.
install_viewer_driver() {
  local folder=tests/viewer
  [[ -d $folder/node_modules/puppeteer-core ]] && return 0
  echo "Installing puppeteer-core into $folder/node_modules" >&2
  (cd "$folder" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2) ||
    echo "Could not install puppeteer-core: the browser tests will be skipped" >&2
}
cd "$(dirname "$0")/.."

if ((${#missing[@]} == 0)); then install_viewer_driver; exit 0; fi
if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  install_viewer_driver
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
