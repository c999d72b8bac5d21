# SPDX-License-Identifier: GPL-3.0-or-later
# The freeing tool's runs in the guest, sourced by guest-init; each case
# reports under its own name, and tst_tarnwell_guest checks the reports.
# disk-file user-app 64
# disk-file user-session 64
# disk-file root-service 64
# disk-file pressure 160
# disk-file swap 64

user_tree 1000 delegated
user_tree 1001 undelegated
delegated=$(service_folder 1000)
undelegated=$(service_folder 1001)

# report_events CASE WORD CGROUP: how often the cgroup met its limits.
report_events() {
    report $1 $2 $(sed 's/ /=/' $3/memory.events)
}

# The user's cache in another scope of app.slice and in session.slice, and
# root's in system.slice.
drop_caches
read_file 1000 app.slice/reader.scope /disk/user-app
read_file 1000 session.slice/reader.scope /disk/user-session
read_file root cache.service /disk/root-service
measure reclaim 1000 app.slice/kestrova.scope $delegated $cgroups/system.slice/cache.service

# write_dirty MIB: a file the user writes and does not write out, small
# enough for the kernel to leave it so until it is 30 s old.
write_dirty() {
    user_run 1000 app.slice/writer.scope dd if=/dev/zero of=/disk/dirty bs=1M count=$1 2>/dev/null
}

# Clean cache beside a file written and not yet written out.
drop_caches
read_file 1000 app.slice/reader.scope /disk/user-app
write_dirty 64
measure dirty 1000 app.slice/kestrova.scope $delegated
rm /disk/dirty

# Nothing but a file written and not yet written out.
drop_caches
write_dirty 64
measure dirty-only 1000 app.slice/kestrova.scope $delegated
rm /disk/dirty

# No memory.reclaim the user may write: memory pressure.
drop_caches
read_file 1001 app.slice/reader.scope /disk/pressure
measure pressure 1001 app.slice/kestrova.scope $undelegated/app.slice

# Limits on app.slice below what memory pressure would touch.
for limit in high max; do
    drop_caches
    read_file 1001 app.slice/reader.scope /disk/pressure
    echo $((512 * 1048576)) >$undelegated/app.slice/memory.$limit
    report_events limit-$limit events-before $undelegated/app.slice
    measure limit-$limit 1001 app.slice/kestrova.scope $undelegated/app.slice
    report_events limit-$limit events-after $undelegated/app.slice
    echo max >$undelegated/app.slice/memory.$limit
done

# Swap on, with memory of the user's that it could take (tmpfs pages can be
# swapped like anonymous ones): last, since the other cases run without.
chmod 600 /disk/swap
mkswap /disk/swap >/dev/null
swapon /disk/swap
mkdir /shm
mount -t tmpfs -o size=128M,mode=1777 tmpfs /shm
drop_caches
user_run 1000 app.slice/editor.scope dd if=/dev/zero of=/shm/held bs=1M count=96 2>/dev/null
read_file 1000 app.slice/reader.scope /disk/user-app
read_file 1000 session.slice/reader.scope /disk/pressure
report swap vmstat-before $(grep '^pswpout ' /proc/vmstat | tr ' ' =)
measure swap 1000 app.slice/kestrova.scope $delegated
report swap vmstat-after $(grep '^pswpout ' /proc/vmstat | tr ' ' =)
