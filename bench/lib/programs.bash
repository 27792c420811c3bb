# The programs a benchmark times, in $bin: those already built in BUILD_DIR
# when one is given, else both built for Release in build-bench/ (the
# libraries the build needs installed first, as root).
#   bench_programs "$@"   (the benchmark's own arguments: [COUNT [BUILD_DIR]])
# Sourced from the project's root, after scripts/lib/ensure-packages.sh.
bench_programs() {
  if (($# >= 2)); then
    bin=$(realpath "$2")
  else
    ensure_packages "${dlaudit_build_packages[@]}"
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDLAUDIT_TESTS=OFF >&2
    cmake --build build-bench -j "$(nproc)" >&2
    bin=$PWD/build-bench
  fi
}
