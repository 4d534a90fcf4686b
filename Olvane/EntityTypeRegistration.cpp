// The entity kinds' JSON registrations, made while the library loads. They name the entity classes that
// Trelix exports and join the one registration table of the process.
#include "profile/EntityRegistration.h"
