'''KDE PowerDevil's PolicyAgent as Plasma 5.27 has it: ListInhibitions() → a(ss).

SetInhibitions(a(ss)) on the mock interface replaces the (application, reason) list.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.kde.Solid.PowerManagement.PolicyAgent'
MAIN_OBJ = '/org/kde/Solid/PowerManagement/PolicyAgent'
MAIN_IFACE = 'org.kde.Solid.PowerManagement.PolicyAgent'
SYSTEM_BUS = False


def load(mock, _parameters):
    mock.inhibitions = []
    mock.AddMethods(MAIN_IFACE, [
        ('ListInhibitions', '', 'a(ss)', 'ret = dbus.Array(self.inhibitions, signature="(ss)")'),
        ('HasInhibition', 'u', 'b', 'ret = len(self.inhibitions) > 0'),
        ('AddInhibition', 'uss', 'u', 'ret = dbus.UInt32(1)'),
        ('ReleaseInhibition', 'u', '', ''),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='a(ss)', out_signature='')
def SetInhibitions(self, rows):
    '''Replace the list of (application, reason) pairs.'''
    self.inhibitions = [dbus.Struct((str(app), str(reason)), signature='ss') for app, reason in rows]
