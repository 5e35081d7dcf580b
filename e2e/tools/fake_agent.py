#!/usr/bin/env python3
# Stands in for a command-line AI agent in end-to-end tests: started through
# its interpreter, it reads one request without echoing it, then answers for
# a few seconds and ends; installed under the name "aider" it stays silent.
import os
import sys
import termios
import time

fd = sys.stdin.fileno()
attrs = termios.tcgetattr(fd)
attrs[3] &= ~termios.ECHO
termios.tcsetattr(fd, termios.TCSANOW, attrs)
print("agent ready", flush=True)
request = sys.stdin.readline()
if os.path.basename(sys.argv[0]) == "aider":
    time.sleep(60)
    sys.exit(0)
for step in range(4):
    print(f"working on {len(request)} bytes, step {step}", flush=True)
    time.sleep(0.5)
print("answer done", flush=True)
time.sleep(4)
