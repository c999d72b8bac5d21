# SPDX-License-Identifier: GPL-3.0-or-later
# The benchmark's runs in the guest (tests/helpers/guest/run-guest): the
# user's page cache of a quarter of the guest's memory, freed by
# drop_caches and then, read again, by the tool run as the user from
# app.slice/kestrova.scope.
# disk-file fill 256

user_tree 1000 delegated
user=$(service_folder 1000)

lists() {
    sed -n 's/^\(in\)\{0,1\}active_file //p' $user/memory.stat | awk '{ s += $1 } END { print s }'
}

for run in 1 2 3; do
    drop_caches
    read_file 1000 app.slice/reader.scope /disk/fill
    before=$(lists)
    echo 1 >/proc/sys/vm/drop_caches
    report run$run drop_caches before=$before after=$(lists)
    read_file 1000 app.slice/reader.scope /disk/fill
    measure run$run 1000 app.slice/kestrova.scope $user
done
