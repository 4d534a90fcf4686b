// Export macro of the Windows stand-in library.
#pragma once

#define WIN_API __attribute__((visibility("default")))
