# The service unit under a real systemd: boots the root (packages and systemd installed in it)
# with systemd-nspawn, starts orvan-hmi@demo offscreen on the demo in
# /srv/orvan-hmi/projects/demo, kills it with SIGKILL and waits for the restart, then stops it
# and expects SIGTERM's clean stop (status 0). Sourced by tools/check-clean-root.sh, whose
# root, fail and log it uses. Sets booted (the nspawn process id) for the caller's cleanup.
# Returns 2 when systemd-nspawn could not boot the root here.

# Runs a command inside the booted root.
in_booted() {
    nsenter -t "$init_pid" -m -u -i -n -p -C /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

unit_property() {
    in_booted systemctl show --value -p "$1" orvan-hmi@demo
}

# Waits up to 30 s for the unit's property to have the value.
wait_unit() {
    local i
    for i in $(seq 150); do
        [ "$(unit_property "$1")" = "$2" ] && return 0
        sleep 0.2
    done
    return 1
}

# Waits up to 30 s for a main process other than the one given.
wait_new_process() {
    local i now
    for i in $(seq 150); do
        now=$(unit_property MainPID)
        [ "$now" != 0 ] && [ "$now" != "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

# The unit runs one process for 3 s without a restart (a unit of Type=simple is active as soon as
# its process is forked, even one that fails at once).
check_stays_up() {
    local pid restarts
    wait_unit ActiveState active || fail "orvan-hmi@demo is not active $1"
    pid=$(unit_property MainPID)
    restarts=$(unit_property NRestarts)
    sleep 3
    [ "$(unit_property ActiveState)" = active ] && [ "$(unit_property MainPID)" = "$pid" ] \
        && [ "$(unit_property NRestarts)" = "$restarts" ] \
        || fail "orvan-hmi@demo does not stay up $1: $(in_booted journalctl -u orvan-hmi@demo --no-pager | tail -5)"
}

boot_and_check_service() {
    local pid_before restarts_before
    # The dynamic service user must be able to enter the root's top folder.
    chmod 755 "$root"
    printf 'QT_QPA_PLATFORM=offscreen\n' >"$root/etc/default/orvan-hmi"
    systemd-nspawn -D "$root" -b --register=no --keep-unit --console=pipe -M orvan-clean-root \
        >"$log.boot" 2>&1 </dev/null &
    booted=$!
    init_pid=
    for _ in $(seq 150); do
        init_pid=$(pgrep -P "$booted" -x systemd || true)
        [ -n "$init_pid" ] && in_booted systemctl is-system-running --wait >/dev/null 2>&1 && break
        kill -0 "$booted" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$init_pid" ]; then
        # A machine that cannot boot a container (no namespaces or cgroups for it) says so and
        # the service is not tried; what the unit itself does wrong still fails below.
        tail -n 5 "$log.boot"
        kill "$booted" 2>/dev/null || true
        wait "$booted" 2>/dev/null || true
        booted=
        return 2
    fi
    in_booted systemctl start orvan-hmi@demo || fail "orvan-hmi@demo did not start"
    check_stays_up "after its start"
    pid_before=$(unit_property MainPID)
    restarts_before=$(unit_property NRestarts)
    in_booted systemctl kill -s SIGKILL orvan-hmi@demo
    echo "service: main process $pid_before killed" >>"$log.boot"
    wait_unit NRestarts $((restarts_before + 1)) || fail "orvan-hmi@demo was not restarted after SIGKILL"
    wait_new_process "$pid_before" || fail "orvan-hmi@demo has no new process after SIGKILL (still $pid_before)"
    check_stays_up "after its restart"
    in_booted systemctl stop orvan-hmi@demo
    [ "$(unit_property Result)" = success ] && [ "$(unit_property ExecMainStatus)" = 0 ] \
        || fail "orvan-hmi@demo did not stop cleanly on SIGTERM: $(in_booted journalctl -u orvan-hmi@demo --no-pager | tail -5)"
    for _ in $(seq 50); do
        in_booted journalctl -u orvan-hmi@demo --no-pager | grep -q "Stopping on SIGTERM" && break
        sleep 0.2
    done
    in_booted journalctl -u orvan-hmi@demo --no-pager | grep -q "Stopping on SIGTERM" \
        || fail "the panel did not say it stopped on SIGTERM: $(in_booted journalctl -u orvan-hmi@demo --no-pager | tail -8)"
    kill -TERM "$booted"
    wait "$booted" 2>/dev/null || true
    booted=
}
