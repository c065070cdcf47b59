#!/usr/bin/env bash
# Builds the module with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests that feed it
# hostile and exotic input; the first report ends the run with a failure:
#   dev/sanitized-tests.sh BUILD_DIR [PYTHON]
# PYTHON (default python3) must import numpy, pytest and the test dependencies. The interpreter itself is
# not instrumented: the sanitizer runtime is preloaded, and leak detection stays off (CPython keeps memory
# until exit by design).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "$1")
python=${2:-python3}
cxx=${CXX:-c++}
# GCC 12 cannot evaluate some constant expressions (string_view::find on a template argument) under the null
# checks: those three stay off; a null dereference still stops the run (AddressSanitizer reports the SEGV).
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
flags+=" -fno-sanitize=null,nonnull-attribute,returns-nonnull-attribute"
# -O1 with the sanitizers' checks draws false warnings (maybe-uninitialized, array bounds): not errors here.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPYRANDEL_WERROR=OFF \
      -DCMAKE_CXX_COMPILER="$(command -v "$cxx")" -DCMAKE_CXX_FLAGS_RELEASE="$flags" \
      -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DPython_EXECUTABLE="$(command -v "$python")" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
# The package beside the instrumented module, outside the sources.
rm -rf "$build/site"
mkdir -p "$build/site"
cp -r src/pyrandel "$build/site/"
rm -f "$build/site/pyrandel/lib"/_pyrandel*.so
cp "$build"/_pyrandel*.so "$build/site/pyrandel/lib/"
export PYTHONPATH="$build/site"
# The C++ runtime too: the sanitizer finds the real __cxa_throw only in a library loaded before it starts.
export LD_PRELOAD="$("$cxx" -print-file-name=libasan.so) $("$cxx" -print-file-name=libstdc++.so)"
# A hostile size asks for more than there is: MemoryError, as without the sanitizer.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$python" -c 'import sys, pyrandel.lib._pyrandel as m; assert m.__file__.startswith(sys.argv[1]), m.__file__' \
    "$build/site"
# The hostile-call sweeps (hostile.py and the sweeps of single families), the arrays of every layout, stride
# and alignment, and a result array resized under the reactors' feet. --capture=sys: a report reaches the
# terminal even when it ends the process inside a test.
"$python" -m pytest -q -p no:cacheprovider --capture=sys tests \
    -k "hostile or unaligned or strided or every_kind or resized"
