'''GNOME session manager: the inhibitor list and one object per inhibitor.

AddInhibitor(app_id, reason, flags) and RemoveInhibitor(path) on the mock interface
change the list the way gnome-session does when an application inhibits or lets go.
'''

import dbus

from dbusmock import MOCK_IFACE

BUS_NAME = 'org.gnome.SessionManager'
MAIN_OBJ = '/org/gnome/SessionManager'
MAIN_IFACE = 'org.gnome.SessionManager'
SYSTEM_BUS = False

INHIBITOR_IFACE = 'org.gnome.SessionManager.Inhibitor'


def load(mock, _parameters):
    mock.inhibitor_paths = []
    mock.next_inhibitor = 1
    mock.inhibitor_flags = {}
    mock.AddMethods(MAIN_IFACE, [
        ('GetInhibitors', '', 'ao', 'ret = dbus.Array(self.inhibitor_paths, signature="o")'),
        ('IsInhibited', 'u', 'b', 'ret = (self.inhibited_actions & args[0]) != 0'),
    ])
    mock.inhibited_actions = 0
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({
        'InhibitedActions': dbus.UInt32(0),
    }, signature='sv'))


def _update_inhibited(self):
    flags = 0
    for path in self.inhibitor_paths:
        flags |= self.inhibitor_flags[str(path)]
    self.inhibited_actions = flags
    self.UpdateProperties(MAIN_IFACE, {'InhibitedActions': dbus.UInt32(flags)})


@dbus.service.method(MOCK_IFACE, in_signature='ssu', out_signature='o')
def AddInhibitor(self, app_id, reason, flags):
    '''Add an inhibitor as an application would; returns its object path.'''
    path = f'{MAIN_OBJ}/Inhibitor{self.next_inhibitor}'
    self.next_inhibitor += 1
    self.AddObject(path, INHIBITOR_IFACE, {}, [
        ('GetAppId', '', 's', f'ret = {str(app_id)!r}'),
        ('GetReason', '', 's', f'ret = {str(reason)!r}'),
        ('GetFlags', '', 'u', f'ret = dbus.UInt32({int(flags)})'),
        ('GetToplevelXid', '', 'u', 'ret = dbus.UInt32(0)'),
        ('GetClientId', '', 'o', 'ret = dbus.ObjectPath("/")'),
    ])
    self.inhibitor_flags[path] = int(flags)
    self.inhibitor_paths.append(dbus.ObjectPath(path))
    _update_inhibited(self)
    self.EmitSignal(MAIN_IFACE, 'InhibitorAdded', 'o', [dbus.ObjectPath(path)])
    return dbus.ObjectPath(path)


@dbus.service.method(MOCK_IFACE, in_signature='o', out_signature='')
def RemoveInhibitor(self, path):
    '''Release an inhibitor: it leaves the list and its object goes away.'''
    self.inhibitor_paths.remove(dbus.ObjectPath(path))
    del self.inhibitor_flags[str(path)]
    self.RemoveObject(str(path))
    _update_inhibited(self)
    self.EmitSignal(MAIN_IFACE, 'InhibitorRemoved', 'o', [dbus.ObjectPath(path)])
