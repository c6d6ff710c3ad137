#!/usr/bin/env bash
# Shared shell functions for the Tallyroll Lite scripts.
# Source this file; it does not change shell options of the caller.
# shellcheck disable=SC2034  # some variables are meant for the callers

# Repository root (the parent of the folder holding this file).
TALLYROLL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages needed to build, test and run the program.
TALLYROLL_PACKAGES="qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql \
libxlsxwriter-dev libcurl4-openssl-dev libsqlite3-dev libpq-dev cmake g++ make pkg-config sqlite3 postgresql \
xvfb xauth python3-openpyxl xdg-utils clang-format ccache clang libclang-rt-14-dev"

# What scripts/package needs beside them to make and check the Debian package.
TALLYROLL_PACKAGING_PACKAGES="dpkg-dev file lintian desktop-file-utils appstream man-db"

log() {
    printf '==> %s\n' "$*" >&2
}

die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# Run a command as root: directly when already root, through sudo otherwise.
as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        die "need root (or sudo) to run: $*"
    fi
}

# Install the packages of TALLYROLL_PACKAGES that are missing.
# Does not touch apt at all when everything is already installed.
ensure_packages() {
    local -a wanted missing=()
    local pkg status
    read -r -a wanted <<<"$TALLYROLL_PACKAGES"
    for pkg in "${wanted[@]}"; do
        status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
        if [[ $status != "install ok installed" ]]; then
            missing+=("$pkg")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    log "installing missing packages: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

# Fails, naming the files, when a C++ file of the project is not formatted as .clang-format says
# (clang-format -i FILE formats one).
check_format() {
    local -a files
    if git -C "$TALLYROLL_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git -C "$TALLYROLL_ROOT" ls-files -co --exclude-standard -- '*.cpp' '*.h')
    else
        mapfile -t files < <(cd "$TALLYROLL_ROOT" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
    fi
    local -a unformatted=()
    local file
    for file in "${files[@]}"; do
        [[ -f $TALLYROLL_ROOT/$file ]] || continue
        if ! (cd "$TALLYROLL_ROOT" && clang-format --dry-run --Werror "$file" >/dev/null 2>&1); then
            unformatted+=("$file")
        fi
    done
    if ((${#unformatted[@]} > 0)); then
        printf 'error: not formatted with clang-format (run clang-format -i on them):\n' >&2
        printf '  %s\n' "${unformatted[@]}" >&2
        return 1
    fi
}

# Configure and build the project into build/.
# configure_project [BUILD_DIR [CMAKE_ARGS...]]: configures the tree in BUILD_DIR (build/ unless
# given), with the extra cache settings given.
configure_project() {
    local build_dir="${1:-$TALLYROLL_ROOT/build}"
    shift || true
    local -a args=(-S "$TALLYROLL_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@")
    if [[ -n ${CI:-} ]]; then
        args+=(-DTALLYROLL_WERROR=ON)
    fi
    # A compiler cache, when there is one, makes rebuilds in other work trees quick.
    if command -v ccache >/dev/null 2>&1; then
        args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        # Paths below the tree's root are hashed relative to it, so that another clone of the
        # same sources hits the same cache entries.
        export CCACHE_BASEDIR="$TALLYROLL_ROOT" CCACHE_NOHASHDIR=1
    fi
    log "configuring $build_dir"
    cmake "${args[@]}"
}

# build_project [BUILD_DIR [CMAKE_ARGS...]]: configures and builds everything in BUILD_DIR
# (build/ unless given), with the extra cache settings given.
build_project() {
    local build_dir="${1:-$TALLYROLL_ROOT/build}"
    configure_project "$@"
    log "building"
    cmake --build "$build_dir" -j"$(nproc)"
}

# ---------------------------------------------------------------------------
# Throwaway PostgreSQL server.
#
#   pg_start            initialise and start a server in a new temporary folder;
#                       sets PG_BINDIR, PG_TMPDIR, PG_PORT and PG_URL
#                       (postgresql://postgres@127.0.0.1:PORT/postgres).
#                       Returns non-zero (after printing the server log) on failure.
#   pg_stop             stop that server and delete its folder; safe to call
#                       more than once and after a failed pg_start.
#
# Callers should install a trap that calls pg_stop before calling pg_start.
# ---------------------------------------------------------------------------
PG_BINDIR=""
PG_TMPDIR=""
PG_PORT=""
PG_URL=""

# Directory of the newest installed PostgreSQL server binaries.
pg_find_bindir() {
    local dir best="" best_ver=-1 ver
    for dir in /usr/lib/postgresql/*/bin; do
        [[ -x $dir/pg_ctl && -x $dir/initdb ]] || continue
        ver="$(basename "$(dirname "$dir")")"
        ver="${ver%%.*}"
        [[ $ver =~ ^[0-9]+$ ]] || continue
        if ((ver > best_ver)); then
            best_ver=$ver
            best=$dir
        fi
    done
    [[ -n $best ]] || return 1
    printf '%s\n' "$best"
}

# Run a PostgreSQL command as the server's owner, from inside its folder.
pg_as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        (cd "$PG_TMPDIR" && runuser -u postgres -- "$@")
    else
        (cd "$PG_TMPDIR" && "$@")
    fi
}

# Print a TCP port on 127.0.0.1 that is free right now.
pg_free_port() {
    python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()'
}

pg_start() {
    local attempt
    PG_BINDIR="$(pg_find_bindir)" || {
        echo "error: no PostgreSQL server found under /usr/lib/postgresql" >&2
        return 1
    }
    PG_TMPDIR="$(mktemp -d "${TMPDIR:-/tmp}/tallyroll-pg.XXXXXX")" || return 1
    if [[ $(id -u) -eq 0 ]]; then
        chown postgres: "$PG_TMPDIR" || return 1
    fi
    if ! pg_as_owner "$PG_BINDIR/initdb" -D "$PG_TMPDIR/data" -A trust -U postgres \
        -E UTF8 --locale=C.UTF-8 >"$PG_TMPDIR/initdb.log" 2>&1; then
        echo "error: initdb failed:" >&2
        cat "$PG_TMPDIR/initdb.log" >&2 || true
        return 1
    fi
    # The port may be taken between choosing and binding it: try a few.
    for attempt in 1 2 3 4 5; do
        PG_PORT="$(pg_free_port)" || return 1
        if pg_as_owner "$PG_BINDIR/pg_ctl" -D "$PG_TMPDIR/data" -w -t 60 \
            -o "-k $PG_TMPDIR -h 127.0.0.1 -p $PG_PORT -F" \
            -l "$PG_TMPDIR/log" start >/dev/null; then
            PG_URL="postgresql://postgres@127.0.0.1:$PG_PORT/postgres"
            return 0
        fi
        echo "warning: PostgreSQL did not start on port $PG_PORT (attempt $attempt)" >&2
    done
    echo "error: could not start PostgreSQL; server log:" >&2
    cat "$PG_TMPDIR/log" >&2 || true
    return 1
}

pg_stop() {
    local dir="$PG_TMPDIR" pid
    [[ -n $dir ]] || return 0
    PG_TMPDIR=""
    if [[ -f $dir/data/postmaster.pid ]]; then
        if [[ $(id -u) -eq 0 ]]; then
            runuser -u postgres -- "$PG_BINDIR/pg_ctl" -D "$dir/data" -s -m immediate \
                -w -t 30 stop >/dev/null 2>&1 || true
        else
            "$PG_BINDIR/pg_ctl" -D "$dir/data" -s -m immediate -w -t 30 stop \
                >/dev/null 2>&1 || true
        fi
        # Last resort: the postmaster of this folder is still there.
        if [[ -f $dir/data/postmaster.pid ]]; then
            pid="$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null || true)"
            if [[ $pid =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null; then
                kill -KILL "$pid" 2>/dev/null || true
            fi
        fi
    fi
    rm -rf -- "$dir"
    PG_PORT=""
    PG_URL=""
}
