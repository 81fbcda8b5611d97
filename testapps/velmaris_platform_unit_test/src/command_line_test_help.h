// What both platform programs accept on their command lines: the controller's host and the
// request for their usage.
#pragma once

#include <string>

// True for an IPv4 address in dotted-decimal text, an IPv6 address, or a host name (labels of
// letters, digits and hyphens joined by dots, none beginning or ending with a hyphen). False for
// anything else, such as "", "-h", "127.0.0.1:1445", "127.0.0.256" or "my robot": a program must
// not go looking for a controller under a name that cannot be one.
bool isControllerHost(const std::string& text);

// True for "-h" and "--help", which ask a program for its usage.
bool isHelpFlag(const char* argument);
