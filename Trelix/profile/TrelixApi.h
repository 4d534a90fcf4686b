// Marks the classes and functions that the Trelix shared library exports; everything else stays hidden.
#pragma once

#define TRELIX_API __attribute__((visibility("default")))
