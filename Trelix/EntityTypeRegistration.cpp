// The entity kinds' JSON registrations, made while the library loads, for the outside modules that open
// archives.
#include "profile/EntityRegistration.h"
