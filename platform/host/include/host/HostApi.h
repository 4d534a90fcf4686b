// Export macro of the host stand-in library.
#pragma once

#define HOST_API __attribute__((visibility("default")))
