/*
 * Keeps a process-wide registry of initialised extension-module records and a log of the init and
 * term calls, both guarded by one mutex. Initialisation logs first, then either uses up a scripted
 * failure or fills the record and registers its address; termination logs, clears the flag and
 * unregisters one record or all of them. The MfcTest queries return copies made under the lock.
 * Records are held by address and not owned, so a record must stay alive while it is registered.
 */
#include "mfc/ExtensionModule.h"
#include "mfc/MfcTestControl.h"

#include "MfcState.h"

#include <algorithm>
#include <mutex>

namespace {

struct ExtensionModules {
    std::mutex mutex;
    bool failNextInit = false;
    std::vector<MfcTest::ExtensionModuleEvent> events;
    std::vector<AFX_EXTENSION_MODULE*> initialised;
};

ExtensionModules& TheModules() {
    // Never destroyed: modules call in while the process unloads them.
    static auto* modules = new ExtensionModules;
    return *modules;
}

void Terminate(AFX_EXTENSION_MODULE& state) {
    state.bInitialized = FALSE;
}

} // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
    auto& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    // Logged before the failure check, so a failed initialisation still leaves an Init event.
    modules.events.push_back({MfcTest::ExtensionModuleEvent::Kind::Init, &state, module, false});
    if (modules.failNextInit) {
        modules.failNextInit = false;
        return FALSE;
    }
    state.bInitialized = TRUE;
    state.hModule = module;
    state.hResource = module;
    // A record initialised twice stays listed once; the second call only refreshes its handles.
    if (std::find(modules.initialised.begin(), modules.initialised.end(), &state) ==
        modules.initialised.end())
        modules.initialised.push_back(&state);
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all) {
    auto& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    modules.events.push_back(
        {MfcTest::ExtensionModuleEvent::Kind::Term, &state, state.hModule, all != FALSE});
    // Works through the registered records alone: `state` itself is changed here only if it is
    // registered.
    if (all) {
        for (auto* record : modules.initialised)
            Terminate(*record);
        modules.initialised.clear();
        return;
    }
    Terminate(state);
    std::erase(modules.initialised, &state);
}

namespace MfcTest {

void FailNextExtensionModuleInit() {
    auto& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    modules.failNextInit = true;
}

std::vector<ExtensionModuleEvent> ExtensionModuleEvents() {
    auto& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    return modules.events;
}

std::vector<const AFX_EXTENSION_MODULE*> InitialisedExtensionModules() {
    auto& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    return {modules.initialised.begin(), modules.initialised.end()};
}

const AFX_EXTENSION_MODULE* InitialisedExtensionModuleOf(HMODULE module) {
    // Walks a copy in order of registration, so the earliest registered record with this module
    // wins.
    for (const AFX_EXTENSION_MODULE* record : InitialisedExtensionModules()) {
        if (record->hModule == module)
            return record;
    }
    return nullptr;
}

} // namespace MfcTest

void mfc::detail::ResetExtensionModules() {
    auto& modules = TheModules();
    std::lock_guard lock(modules.mutex);
    modules.failNextInit = false;
    modules.events.clear();
}
