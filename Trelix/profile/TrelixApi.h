// Marks the classes and functions that the Trelix shared library exports; everything else stays hidden.
#pragma once

#define TRELIX_API __attribute__((visibility("default")))
// Marks members of an exported class that stay inside the library.
#define TRELIX_LOCAL __attribute__((visibility("hidden")))
