// A fixture of the Objective-C++ check: AppKit used without being imported.
void revealNothing() {
    (void)NSWorkspace.sharedWorkspace;
}
