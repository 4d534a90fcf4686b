/*
 * Supplies the body of the pure destructor, which derived destructors still call.
 */
#include "profile/BaseEnt.h"

BaseEnt::~BaseEnt() {}
