#!/usr/bin/env python3
"""Writes a saved 'pmset -g assertions' listing of about the given size.

Usage: bench/make_listing.py OUTPUT MEGABYTES
The entries cycle through real-shaped kinds, names, reasons and continuation lines, so
the parser and both reports see the same mix a busy machine gives, only many times over.
"""
import sys

HEAD = """2025-03-02 09:41:17 +0100
Assertion status system-wide:
   BackgroundTask                 1
   ApplePushServiceTask           0
   UserIsActive                   1
   PreventUserIdleDisplaySleep    1
   PreventSystemSleep             1
   ExternalMedia                  0
   PreventUserIdleSystemSleep     1
   NetworkClientActive            0
Listed by owning process:
"""

ENTRIES = [
    ('coreaudiod', 'PreventUserIdleSystemSleep', 'audio output active', ['Created for PID: {cf}.', 'Resources: audio-out']),
    ('Google Chrome Helper', 'PreventUserIdleDisplaySleep', 'Video Wake Lock', []),
    ('powerd', 'ExternalMedia', None, []),
    ('sharingd', 'PreventSystemSleep', 'Handoff', ['Timeout will fire in 180 secs Action=TimeoutActionRelease']),
    ('backupd', 'BackgroundTask', 'com.apple.backupd.session.xpc', ['Created for PID: {cf}.']),
    ('WindowServer', 'UserIsActive', 'com.apple.iohideventsystem.queue.tickle serviceID:10000053d', ['Timeout will fire in 599 secs Action=TimeoutActionRelease']),
    ('Caf\u00e9 Sync', 'PreventUserIdleSystemSleep', 'Syncing \u201cDocuments\u201d', []),
]

TAIL = """No timeout-based assertions
Kernel Assertions: 0x4=USB
   id=500  level=255 0x4=USB description=com.apple.usb.externaldevice.14100000 owner=AppleUSBXHCIPort
"""


def main():
    output, megabytes = sys.argv[1], float(sys.argv[2])
    target = int(megabytes * 1_000_000)
    written = 0
    with open(output, 'w', encoding='utf-8', newline='\n') as out:
        out.write(HEAD)
        written += len(HEAD.encode())
        n = 0
        lines = []
        while written < target - len(TAIL):
            name, kind, reason, extras = ENTRIES[n % len(ENTRIES)]
            pid = 100 + n % 60000
            held = '%02d:%02d:%02d' % (n % 100, n % 60, (n * 7) % 60)
            line = '   pid %d(%s): [0x%x] %s %s' % (pid, name, 0x1000 + n, held, kind)
            if reason is not None:
                line += ' named: "%s"' % reason
            lines.append(line)
            for extra in extras:
                lines.append('\t' + extra.format(cf=2000 + n % 5000))
            n += 1
            if len(lines) >= 10000:
                block = '\n'.join(lines) + '\n'
                out.write(block)
                written += len(block.encode())
                lines = []
        if lines:
            block = '\n'.join(lines) + '\n'
            out.write(block)
        out.write(TAIL)


if __name__ == '__main__':
    main()
