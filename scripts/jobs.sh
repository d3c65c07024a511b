# Sourced by the build and test scripts: sets jobs, the number of parallel build
# and test jobs, to JOBS or else to the number of cores.
jobs=${JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "JOBS must be a positive whole number, not '$jobs'" >&2
    exit 2
fi
