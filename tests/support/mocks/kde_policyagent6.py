'''KDE PowerDevil's PolicyAgent as Plasma 6.5 has it: the RequestedInhibitions and
ActiveInhibitions properties, a(ssssu) of (what, who, why, mode, state) where state has
bit 1 active and bit 2 allowed, beside the deprecated ListInhibitions() → aas.

SetInhibitions(a(ssssu)) on the mock interface replaces the requested list; the active
list follows from the state bits, and PropertiesChanged goes out as PowerDevil sends it.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.kde.Solid.PowerManagement.PolicyAgent'
MAIN_OBJ = '/org/kde/Solid/PowerManagement/PolicyAgent'
MAIN_IFACE = 'org.kde.Solid.PowerManagement.PolicyAgent'
SYSTEM_BUS = False

ROW = '(ssssu)'


def load(mock, _parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'RequestedInhibitions': dbus.Array([], signature=ROW),
        'ActiveInhibitions': dbus.Array([], signature=ROW),
    }, signature='sv'))
    mock.AddMethods(MAIN_IFACE, [
        ('ListInhibitions', '', 'aas',
         'ret = dbus.Array([dbus.Array([r[1], r[2]], signature="s") for r in '
         'self.Get("org.kde.Solid.PowerManagement.PolicyAgent", "ActiveInhibitions")], signature="as")'),
        ('HasInhibition', 'u', 'b', 'ret = False'),
        ('AddInhibition', 'uss', 'u', 'ret = dbus.UInt32(1)'),
        ('ReleaseInhibition', 'ub', '', ''),
        ('SetInhibitionAllowed', 'ssb', '', ''),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='a(ssssu)', out_signature='')
def SetInhibitions(self, rows):
    '''Replace the requested inhibitions; those with the active bit are the active ones.'''
    requested = dbus.Array([dbus.Struct((str(w), str(a), str(r), str(m), dbus.UInt32(s)), signature='ssssu')
                            for w, a, r, m, s in rows], signature=ROW)
    active = dbus.Array([row for row in requested if int(row[4]) & 1], signature=ROW)
    self.UpdateProperties(MAIN_IFACE, {'RequestedInhibitions': requested, 'ActiveInhibitions': active})
