// The root of every engine object: IPeloUnknown first, then each interface as its own base with its own
// table, so an object has one view per base. queryInterface compares the 16 identifier bytes with the root's
// identifier and then with each interface's, in base order, and answers the first view that matches; no
// reference is counted.
#pragma once

#include "Fieldcore/Fieldcore.h"

template <class... Interfaces> class Implements : public IPeloUnknown, public Interfaces... {
    static_assert(((interfaceIdOf<Interfaces> != InterfaceId{}) && ...),
                  "every interface needs its identifier");

public:
    void* queryInterface(const InterfaceId& id) override {
        if (id == interfaceIdOf<IPeloUnknown>) {
            return static_cast<IPeloUnknown*>(this);
        }
        void* view = nullptr;
        ((id == interfaceIdOf<Interfaces> && (view = static_cast<Interfaces*>(this)) != nullptr) || ...);
        return view;
    }

protected:
    Implements() = default;
};
