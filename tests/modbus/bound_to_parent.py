"""Runs a program that ends with its parent: bound_to_parent.py PROGRAM [ARGUMENTS...]

The test that starts a peer through it kills the peer by its pid when done; should the test
crash or be killed first, the kernel ends the peer too (the parent-death signal survives exec,
and the program keeps this process's pid).
"""
import ctypes
import os
import signal
import sys

PR_SET_PDEATHSIG = 1

parent = os.getppid()
ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
if os.getppid() != parent:  # the parent went before the signal was set
    sys.exit(1)
os.execv(sys.argv[1], sys.argv[1:])
