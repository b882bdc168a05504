"""Modbus peer for the device tests, on pymodbus (run with /usr/bin/python3).

  modbus_peer.py server tcp PORT UNITS [JSON]     serve on 127.0.0.1:PORT
  modbus_peer.py server rtu DEVICE UNITS [JSON]   serve on a serial device (a pty) at 19200 8N1
  modbus_peer.py client tcp PORT UNIT OP ...      one request to 127.0.0.1:PORT
  modbus_peer.py client rtu DEVICE UNIT OP ...    one request on a serial device

JSON holds the tables' first values: {"hr": {"ADDRESS": [values...]}, "co": ..., "ir": ..., "di": ...}.
UNITS is a unit id or a comma-separated list; every unit holds the same values, except its
last holding register (9999), which holds its own id. Every table has 10000 entries from
address 0; reading past them gives an illegal data address.
Client operations: read-hr|read-ir|read-co|read-di ADDRESS COUNT, write-hr|write-co ADDRESS VALUE...
A client prints one JSON line: {"values": [...]} or {"exception": CODE} or {"error": TEXT}.
"""
import json
import logging
import sys

logging.basicConfig(level=logging.CRITICAL)
logging.getLogger("pymodbus").setLevel(logging.CRITICAL)

SIZE = 10000


def context(units, initial):
    from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext

    def block(key):
        values = [0] * SIZE
        for address, run in initial.get(key, {}).items():
            for i, value in enumerate(run):
                values[int(address) + i] = int(value)
        return ModbusSequentialDataBlock(0, values)

    def slave(unit):
        holding = block("hr")
        holding.setValues(SIZE - 1, [unit])  # the last register names the unit
        return ModbusSlaveContext(di=block("di"), co=block("co"), hr=holding, ir=block("ir"), zero_mode=True)

    return ModbusServerContext(slaves={unit: slave(unit) for unit in units}, single=False)


def serve(kind, where, units, initial):
    from pymodbus.server import StartSerialServer, StartTcpServer
    from pymodbus.transaction import ModbusRtuFramer


    ctx = context(units, initial)
    if kind == "tcp":
        # Address reuse, so that a restart succeeds while the last connection is in TIME-WAIT.
        StartTcpServer(context=ctx, address=("127.0.0.1", int(where)), allow_reuse_address=True)
    else:
        StartSerialServer(context=ctx, framer=ModbusRtuFramer, port=where, baudrate=19200,
                          bytesize=8, parity="N", stopbits=1, timeout=0.05)


def request(kind, where, unit, op, args):
    from pymodbus.client import ModbusSerialClient, ModbusTcpClient

    if kind == "tcp":
        client = ModbusTcpClient("127.0.0.1", port=int(where), timeout=3)
    else:
        client = ModbusSerialClient(method="rtu", port=where, baudrate=19200, bytesize=8, parity="N",
                                    stopbits=1, timeout=3)
    if not client.connect():
        return {"error": "cannot connect"}
    numbers = [int(a) for a in args]
    try:
        if op.startswith("read-"):
            call = {"read-hr": client.read_holding_registers, "read-ir": client.read_input_registers,
                    "read-co": client.read_coils, "read-di": client.read_discrete_inputs}[op]
            reply = call(numbers[0], numbers[1], slave=unit)
        elif op == "write-hr":
            reply = client.write_registers(numbers[0], numbers[1:], slave=unit)
        elif op == "write-co":
            reply = client.write_coils(numbers[0], [bool(v) for v in numbers[1:]], slave=unit)
        else:
            return {"error": "unknown operation " + op}
    except Exception as error:  # the test reads the reason
        return {"error": str(error)}
    finally:
        client.close()
    if reply.isError():
        code = getattr(reply, "exception_code", None)
        return {"exception": code} if code is not None else {"error": str(reply)}
    if hasattr(reply, "registers"):
        return {"values": list(reply.registers)}
    if op.startswith("read-") and hasattr(reply, "bits"):
        return {"values": [int(b) for b in reply.bits[:numbers[1]]]}
    return {"values": []}


def main(argv):
    role, kind, where, units = argv[1], argv[2], argv[3], [int(u) for u in argv[4].split(",")]
    if role == "server":
        serve(kind, where, units, json.loads(argv[5]) if len(argv) > 5 else {})
        return 0
    print(json.dumps(request(kind, where, units[0], argv[5], argv[6:])), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
