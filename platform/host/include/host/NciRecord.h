// The host's NCI record: one record of an operation's toolpath (NCI) data, opaque to the system.
#pragma once

struct nci_bin {
    unsigned char raw[1640];
};

static_assert(sizeof(nci_bin) == 1640);
