// Builds a part model from a toolpath through the engine's boundary alone: a CPU storage, its runs and marks
// in toolpath order, then finalize. Every interface is reached through queryInterface.
#pragma once

#include "FieldcoreLibrary.h"
#include "toolpath/ToolpathReader.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace MainJob {

// The object's view for the interface; throws std::runtime_error when the object has none.
template <class Interface> Interface& requireInterface(IPeloUnknown& object, const char* name) {
    auto* view = Fieldcore::query<Interface>(object);
    if (view == nullptr) {
        throw std::runtime_error(std::string("the engine object lacks the interface ") + name);
    }
    return *view;
}

// A CPU storage holding the toolpath's runs, with each mark after the runs it follows.
std::unique_ptr<IPeloUnknown> fillStorage(const FieldcoreLibrary& engine,
                                          const ToolpathText::Toolpath& toolpath);

// The part model finalized from the storage, at its root view.
std::unique_ptr<IPeloUnknown> finalizeStorage(IPeloUnknown& storage);

} // namespace MainJob
