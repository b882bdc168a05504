# Sourced by tests/tst_embedding.sh and tools/check-clean-root.sh, which check the embedding
# example the same way in two places: the installed demo on ports of its own, a PLC simulator
# that holds the setpoint, and the example showing the PLC's values and stopping on SIGTERM.
# The caller defines fail() and sets python (the interpreter with pymodbus), source (the
# source tree), and, once the example runs, pid and out (its standard output).

free_port() {
    "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The PLC holds the setpoint as a float of raw 0..4000 in holding registers 100-101, high word
# first: raw 1000 is 25 %, raw 3000 is 75 % (the tag starts at 80).
float_registers() {
    "$python" -c 'import struct, sys; print(*struct.unpack(">HH", struct.pack(">f", float(sys.argv[1]))))' "$1"
}

# Moves the demo copy in the folder to free ports (its PLC, its Modbus server and its tag
# server), so that runs beside other tests or a demo in a window do not meet; sets plc_port.
move_demo_ports() {
    plc_port=$(free_port)
    sed -i "s/PortNo1=\"15020\"/PortNo1=\"$plc_port\"/" "$1/PLC.XDV.xml"
    sed -i "s/Socket=\"5020\"/Socket=\"$(free_port)\"/" "$1/demo.MBS.xml"
    sed -i "s/Socket=\"8765\"/Socket=\"$(free_port)\"/" "$1/demo.GPS.xml"
    grep -q "PortNo1=\"$plc_port\"" "$1/PLC.XDV.xml" || fail "the demo's PLC port was not found"
}

# Starts the PLC simulator on plc_port with the setpoint at raw 1000 and waits until it takes
# connections; its errors go to the file. Sets plc.
start_plc() {
    local high low
    read -r high low <<<"$(float_registers 1000)"
    "$python" "$source/tests/modbus/bound_to_parent.py" "$python" "$source/tests/modbus/modbus_peer.py" \
        server tcp "$plc_port" 1 "{\"hr\": {\"100\": [$high, $low]}}" >/dev/null 2>"$1" &
    plc=$!
    for _ in $(seq 1 150); do
        (exec 3<>"/dev/tcp/127.0.0.1/$plc_port") 2>/dev/null && return 0
        kill -0 "$plc" 2>/dev/null || fail "the PLC simulator did not start: $(cat "$1")"
        sleep 0.1
    done
}

# Waits until the example printed the line.
wait_for_line() {
    for _ in $(seq 1 300); do
        grep -qx "$1" "$out" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the example ended while waiting for \"$1\": $(cat "$out")"
        sleep 0.1
    done
    fail "the example never printed \"$1\": $(cat "$out")"
}

# The example shows the PLC's setpoint, then the one a write to the PLC makes; on SIGTERM, as
# a service manager stops it, it stops its runtime and ends with status 0.
check_live_values() {
    local high low status=0
    wait_for_line "plc.setpoint = 25"
    read -r high low <<<"$(float_registers 3000)"
    "$python" "$source/tests/modbus/modbus_peer.py" client tcp "$plc_port" 1 write-hr 100 "$high" "$low" >/dev/null
    wait_for_line "plc.setpoint = 75"
    kill -TERM "$pid"
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "the example ended with status $status on SIGTERM"
    grep -qx "stopped" "$out" || fail "the example did not stop its runtime on SIGTERM: $(cat "$out")"
}
