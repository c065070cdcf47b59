#!/usr/bin/env bash
# Incremental rebuild of the editable install (after one `pip install -e ".[dev]"`), in the build
# directory every `pip install` of this checkout uses (build-dir in pyproject.toml).
# Serialised with a lock so that several shells can call it.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 9>/tmp/pyrandel-build.lock
flock 9
jobs=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)   # one per core
build=$(python3 -c 'import tomllib; print(tomllib.load(open("pyproject.toml", "rb"))["tool"]["scikit-build"]["build-dir"])')
build=${build/"{wheel_tag}"/$(python3 -m scikit_build_core.builder.wheel_tag)}
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null; }
# No build yet, or one configured with the CMake and Ninja of pip's deleted build environment: configure
# it with this environment's tools (the objects already built are reused).
if [ ! -f "$build/build.ninja" ] || [ ! -x "$(cached CMAKE_COMMAND)" ] || [ ! -x "$(cached CMAKE_MAKE_PROGRAM)" ]; then
    pip install --no-build-isolation -e . -q
    exit 0
fi
site=$(python3 -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
cmake --build "$build" -j"$jobs" 2>&1 | grep -E "error|warning: unused|Error" -A3 || true
cmake --build "$build" -j"$jobs" >/dev/null
cmake --install "$build" --prefix "$site" >/dev/null
