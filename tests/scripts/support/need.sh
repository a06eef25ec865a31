# Shared by the tests that run other programs (sourced, not a test of its own). A test whose
# tool is missing is skipped, never passed: it exits 77, which ctest reports as skipped.
# need TOOL...: every TOOL is on PATH, or the test is skipped.
need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" > /dev/null 2>&1; then
            echo "skipped: $tool is not installed (make test-deps installs it)"
            exit 77
        fi
    done
}

# need_python MODULE...: /usr/bin/python3 (the one the data generators run under) can import
# every MODULE, or the test is skipped.
need_python() {
    local module
    [ -x /usr/bin/python3 ] || { echo "skipped: /usr/bin/python3 is not installed"; exit 77; }
    for module in "$@"; do
        if ! /usr/bin/python3 -c "import $module" 2> /dev/null; then
            echo "skipped: /usr/bin/python3 cannot import $module (make test-deps installs it)"
            exit 77
        fi
    done
}
