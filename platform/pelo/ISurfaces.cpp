/*
 * Member-wise defaults, defined out of line; a copied set shares its surfaces.
 */
#include "pelo/ISurfaces.h"

ISurfaces::ISurfaces() = default;
ISurfaces::ISurfaces(const ISurfaces&) = default;
ISurfaces& ISurfaces::operator=(const ISurfaces&) = default;
ISurfaces::~ISurfaces() = default;
