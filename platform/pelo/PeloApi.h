// Export macro of the Pelo stand-in library.
#pragma once

#define PELO_API __attribute__((visibility("default")))
