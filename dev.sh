#!/usr/bin/env bash
# Set-up, build and run in one step; safe to run again.
#   ./dev.sh demo   install what is missing, build, run the bundled example
#   ./dev.sh test   install what is missing, build, run every test (also
#                   under AddressSanitizer + UndefinedBehaviorSanitizer),
#                   and the concurrency tests under ThreadSanitizer
#   ./dev.sh fuzz S install what is missing, build the fuzz targets (clang,
#                   AddressSanitizer + UndefinedBehaviorSanitizer) and run
#                   each for S seconds from its seed corpus in fuzz/corpus;
#                   any crash, sanitizer report, leak or call over one
#                   second fails (inputs kept in build-fuzz/findings)
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libopenblas-dev
          zlib1g-dev python3 python3-numpy python3-pytest python3-scipy pybind11-dev
          libcli11-dev nlohmann-json3-dev libeigen3-dev libsndfile1-dev libfast-float-dev
          python3-pandas python3-distributed python3-tqdm clang-14 libclang-rt-14-dev python3-matplotlib
          python3-soundfile libzip-dev libhdf5-dev python3-h5py)

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$(nproc)"
}

case "${1:-}" in
    demo)
        install_missing
        build default
        ./build/cli/quillet stats examples/clock.csv
        ./build/cli/quillet peaks examples/clock.csv --min-height 0.5 --min-distance 25
        ;;
    test)
        install_missing
        build default
        ctest --preset default -j "$(nproc)"
        build sanitize
        ctest --preset sanitize -j "$(nproc)"
        build tsan
        ctest --preset tsan -j "$(nproc)"
        ;;
    fuzz)
        seconds="${2:?usage: $0 fuzz SECONDS}"
        install_missing
        build fuzz
        mkdir -p build-fuzz/findings
        # The fuzz runs' host has 64 MiB a block: a larger one fails, which
        # the module reports as an allocation error.
        export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=64
        export UBSAN_OPTIONS=print_stacktrace=1
        for target in gateway readers; do
            # New inputs go to the first folder, outside the source tree.
            mkdir -p "build-fuzz/corpus/$target"
            dictionary=()
            [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
            "./build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=1 -max_len=65536 \
                -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
                "${dictionary[@]}" "build-fuzz/corpus/$target" "fuzz/corpus/$target"
        done
        ;;
    *)
        echo "usage: $0 demo|test|fuzz SECONDS" >&2
        exit 2
        ;;
esac
