#!/bin/bash
# Builds the Debian package in its own Release build folder, checks what it
# holds and declares, installs it with dpkg, runs the installed programs and
# reads their man pages, then removes it and checks that it is gone.
# With --fresh it also installs the package with apt into a minimal Debian of
# the host's release (debootstrap, from the Debian mirror; kept in
# BUILD_DIR/fresh-root for the next run), where nothing else was installed,
# and runs the programs there.
# usage: .ci/deb.sh [BUILD_DIR] [--fresh]   (default: build-deb; needs root)
# Exits non-zero on the first failure; running it again starts afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-deb fresh=0
for argument in "$@"; do
    case $argument in
        --fresh) fresh=1 ;;
        *) build=$argument ;;
    esac
done
version=$(sed -n 's/^project(quorvex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

fail() { echo "deb.sh: FAIL: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' quorvex 2>/dev/null | grep -q 'install ok installed'; }

# A package left installed by an earlier, interrupted run goes first.
if installed; then
    echo "== removing the quorvex package an earlier run left installed"
    dpkg -r quorvex
fi
we_installed=0
root=
cleanup() {
    if [ "$we_installed" = 1 ] && installed; then dpkg -r quorvex >/dev/null || true; fi
    if [ -n "$root" ] && mountpoint -q "$root/proc"; then umount "$root/proc" || true; fi
}
trap cleanup EXIT

echo "== building the package in $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/quorvex_*.deb
(cd "$build" && cpack -G DEB)
shopt -s nullglob
debs=("$build"/quorvex_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one quorvex_*.deb in $build, found ${#debs[@]}"
deb=${debs[0]}
echo "== $deb"

programs=(quorvex)
[ -x "$build/quorvex-report" ] && programs+=(quorvex-report)
expected=(./usr/share/doc/quorvex/copyright ./usr/share/doc/quorvex/examples/load_tables.py)
for program in "${programs[@]}"; do
    expected+=("./usr/bin/$program" "./usr/share/man/man1/$program.1.gz")
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in "${expected[@]}"; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
echo "contents: ${expected[*]}"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvex ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project is $version"
depends=$(field Depends)
echo "Depends: $depends"
for library in libc6 libstdc++6 libvectorscan5 libpcre2-8-0; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends names no $library"
done

echo "== dpkg -i"
dpkg -i "$deb"
we_installed=1
installed || fail "dpkg does not report quorvex installed"
for path in "${expected[@]}"; do
    dpkg -L quorvex | grep -qxF "${path#.}" || fail "dpkg -L quorvex lacks ${path#.}"
done

first=$(/usr/bin/quorvex -h | head -n 1)
[ "$first" = "quorvex: data collector for SAT applications" ] || fail "/usr/bin/quorvex -h printed: $first"
echo "quorvex -h: $first"
if [[ " ${programs[*]} " == *" quorvex-report "* ]]; then
    printed=$(/usr/bin/quorvex-report --version)
    [[ "$printed" == *"$version"* ]] || fail "/usr/bin/quorvex-report --version printed: $printed"
    echo "quorvex-report --version: $printed"
fi

# The installed man pages (unless dpkg is set to leave man pages out).
if ! grep -qs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d/*; then
    for program in "${programs[@]}"; do
        page=/usr/share/man/man1/$program.1.gz
        [ -f "$page" ] || fail "$page is not on disk"
        if command -v groff >/dev/null; then
            warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
            [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
        fi
        if command -v man >/dev/null; then
            [ "$(man -w "$program")" = "$page" ] || fail "man -w $program finds $(man -w "$program" || true)"
            MANWIDTH=80 man "$program" 2>/dev/null | grep -q "^NAME" || fail "man $program shows no NAME section"
        fi
    done
    echo "man pages: read"
fi

echo "== dpkg -r"
dpkg -r quorvex
we_installed=0
! installed || fail "quorvex still installed after dpkg -r"
for program in "${programs[@]}"; do
    [ ! -e "/usr/bin/$program" ] || fail "/usr/bin/$program is still there after dpkg -r"
    [ ! -e "/usr/share/man/man1/$program.1.gz" ] || fail "the man page of $program is still there after dpkg -r"
done

if [ "$fresh" = 1 ]; then
    echo "== a minimal Debian with nothing but the package and what it depends on"
    command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
    root=$(realpath "$build")/fresh-root
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    if [ ! -x "$root/usr/bin/apt-get" ]; then
        rm -rf "$root"
        debootstrap --variant=minbase "$release" "$root" http://deb.debian.org/debian >"$build/debootstrap.log" 2>&1 ||
            { tail -20 "$build/debootstrap.log"; fail "debootstrap $release"; }
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
    cp "$deb" "$root/tmp/quorvex.deb"
    inside() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C "$@"; }
    apt_log=$(realpath "$build")/fresh-apt.log
    inside apt-get update -qq >"$apt_log" 2>&1 || { cat "$apt_log"; fail "apt-get update in the fresh system"; }
    inside apt-get install -y -qq --no-install-recommends /tmp/quorvex.deb >>"$apt_log" 2>&1 ||
        { tail -20 "$apt_log"; fail "apt-get install of the package in the fresh system"; }
    first=$(inside /usr/bin/quorvex -h | head -n 1)
    [ "$first" = "quorvex: data collector for SAT applications" ] || fail "in the fresh system quorvex -h printed: $first"
    rm -rf "$root/tmp/campaign" && cp -r examples/campaign "$root/tmp/campaign"
    inside /usr/bin/quorvex /tmp/campaign -s all
    [ "$(tail -n 1 "$root/tmp/campaign/all.csv")" = "Total time:,1.662172,SAT:,4,UNSAT:,4" ] ||
        fail "in the fresh system quorvex wrote: $(tail -n 1 "$root/tmp/campaign/all.csv")"
    if [[ " ${programs[*]} " == *" quorvex-report "* ]]; then
        inside /usr/bin/quorvex-report --version | grep -qF "$version" || fail "in the fresh system quorvex-report --version"
    fi
    # Gone again with what came with it, so that the next run starts as fresh.
    inside apt-get purge -y -qq --autoremove quorvex >>"$apt_log" 2>&1 ||
        { tail -20 "$apt_log"; fail "apt-get purge in the fresh system"; }
    [ ! -e "$root/usr/bin/quorvex" ] || fail "quorvex still in the fresh system after apt-get purge"
    umount "$root/proc"
    echo "fresh system: installed with its Depends, ran, purged"
fi
echo "deb.sh: the package builds, installs, runs and removes cleanly"
