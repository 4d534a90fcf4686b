// Picks are answered from the test script: each names the entities the user picks, by id.
#include "host/Selection.h"
#include "host/HostCore.h"

#include "HostState.h"

#include <deque>

namespace {

struct PickState {
    std::deque<HostTest::Pick> script;
    std::vector<std::wstring> prompts;
    bool promptShown = false;
};

PickState& TheState() {
    static PickState state;
    return state;
}

} // namespace

void SelectEnts(const wchar_t* prompt, long typeMask, bool& ok, HOST_PRESEL,
                HostGaf::UtArray<DB_LIST_ENT*>& picked, bool) {
    auto& state = TheState();
    state.prompts.emplace_back(prompt ? prompt : L"");
    state.promptShown = true;
    ok = false;
    if (state.script.empty())
        return;
    const HostTest::Pick pick = std::move(state.script.front());
    state.script.pop_front();
    if (!pick.confirmed)
        return;
    for (const long id : pick.entityIds) {
        for (DB_LIST_ENT* node = db_start; node; node = node->next) {
            if (node->eptr->id == id && (static_cast<long>(node->eptr->type) & typeMask) != 0)
                picked.Add(node);
        }
    }
    ok = true;
}

void clearprompt() {
    TheState().promptShown = false;
}

void HostTest::ScriptPicks(std::vector<Pick> picks) {
    TheState().script.assign(picks.begin(), picks.end());
}

std::vector<std::wstring> HostTest::PickPrompts() {
    return TheState().prompts;
}

bool HostTest::PromptShown() {
    return TheState().promptShown;
}

void host::detail::ResetPicks() {
    TheState() = PickState{};
}
