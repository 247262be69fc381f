// A fixture of the Objective-C++ check: a release sent by hand, which ARC (as the macOS
// build compiles these files) forbids.
#import <Foundation/Foundation.h>

void releaseByHand(NSString* text) {
    [text release];
}
