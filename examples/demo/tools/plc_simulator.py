"""The demo's PLC: a Modbus TCP server on 127.0.0.1 for the device plc.Station1 (unit 1).

Run with /usr/bin/python3 (Debian's python3-pymodbus):  plc_simulator.py [PORT]   (15020 by default)

Holding registers 100-101 hold the setpoint as a float, raw 0..4000 for 0..100 % (high word
first), and register 102 the mode (0..3). The setpoint sweeps slowly up and down, so the panel
shows values that come from the device; what the panel writes is kept until the sweep moves on.
"""
import asyncio
import logging
import struct
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncTcpServer

logging.basicConfig(level=logging.CRITICAL)
logging.getLogger("pymodbus").setLevel(logging.CRITICAL)

SETPOINT = 100
MODE = 102


def float_registers(value):
    high, low = struct.unpack(">HH", struct.pack(">f", value))
    return [high, low]


def registers_float(registers):
    return struct.unpack(">f", struct.pack(">HH", registers[0], registers[1]))[0]


async def sweep(slave):
    raw, step = 3200.0, 40.0
    slave.setValues(3, SETPOINT, float_registers(raw))
    slave.setValues(3, MODE, [1])
    while True:
        await asyncio.sleep(0.5)
        raw = registers_float(slave.getValues(3, SETPOINT, 2)) + step  # a written value goes on from there
        if raw >= 4000 or raw <= 0:
            step = -step
            raw = min(max(raw, 0.0), 4000.0)
        slave.setValues(3, SETPOINT, float_registers(raw))


async def main(port):
    slave = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, [0] * 200), zero_mode=True)
    context = ModbusServerContext(slaves={1: slave}, single=False)
    asyncio.get_running_loop().create_task(sweep(slave))
    # Address reuse, so that a restart succeeds while the panel's last connection is in TIME-WAIT.
    await StartAsyncTcpServer(context=context, address=("127.0.0.1", port), allow_reuse_address=True)


if __name__ == "__main__":
    asyncio.run(main(int(sys.argv[1]) if len(sys.argv) > 1 else 15020))
