#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# bench/tarnwell/guest.sh BUILD_DIR SCRATCH_FOLDER: the freeing tool's
# method with memory.reclaim, measured in a booted kernel (1 GiB, TCG) with
# a systemd desktop's delegated cgroup tree, against drop_caches in the same
# guest. Needs what the guest test needs (qemu-system-x86, busybox-static,
# e2fsprogs, cpio), not root.
set -euo pipefail

build=${1:?usage: guest.sh BUILD_DIR SCRATCH_FOLDER}
scratch=${2:?usage: guest.sh BUILD_DIR SCRATCH_FOLDER}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
console="$scratch/guest-console"

"$here/../../tests/helpers/guest/run-guest" "$build/guest-kernel" "$scratch/guest" "$here/guest-cases.sh" \
    "$build/Kestrova.app/Contents/Resources/tarnwell" "$build/guest/guest_probe" >"$console"
grep -q '^@@ guest done' "$console" || { cat "$console" >&2; exit 1; }

tr -d '\r' <"$console" | awk '
    function mib(bytes) { return bytes / 1048576 }
    function value(line, key,    n, i, pair) {
        n = split(line, pair, " ")
        for (i = 1; i <= n; ++i) if (index(pair[i], key "=") == 1) return substr(pair[i], length(key) + 2)
        return ""
    }
    $1 != "@@" { next }
    $3 == "drop_caches" { dropped[$2] = value($0, "before") - value($0, "after") }
    $3 == "run" { run[$2] = $0 }
    $3 == "cgroup:user@1000.service" {
        tool[$2] = value($0, "active_file_before") + value($0, "inactive_file_before") \
                   - value($0, "active_file_after") - value($0, "inactive_file_after")
    }
    $3 == "line" {
        r = run[$2]
        under = mib(value(r, "floor") - value(r, "lowest_available"))
        printf "%s: drop_caches %.0f MiB of the user'"'"'s cache, tool %.0f MiB = %.1f %% (target >= 90 %%); " \
               "lowest MemAvailable %.0f MiB, %+.1f MiB against the floor of %.0f MiB (target: at most 16 under); " \
               "%.3f s (target <= 2 s); exit %s; %s\n",
               $2, mib(dropped[$2]), mib(tool[$2]), 100 * tool[$2] / dropped[$2], mib(value(r, "lowest_available")),
               -under, mib(value(r, "floor")), value(r, "seconds"), value(r, "exit"), substr($0, index($0, "freed="))
    }'
