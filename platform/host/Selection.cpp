// Picks are answered from the test script: each names the entities the user picks, by id.
#include "host/Selection.h"
#include "host/HostCore.h"

#include "HostState.h"

#include <algorithm>
#include <deque>

namespace {

// requests grows with each SelectEnts call, while script shrinks from the front as picks are used
// up.
struct PickState {
    std::deque<HostTest::Pick> script;
    std::vector<HostTest::PickRequest> requests;
    bool promptShown = false;
};

PickState& TheState() {
    static PickState state;
    return state;
}

} // namespace

// Each call logs its request and uses up one scripted pick. An empty script or an unconfirmed pick
// leaves ok false and picked untouched, as if the user had cancelled.
void SelectEnts(const wchar_t* prompt, long typeMask, bool& ok, HOST_PRESEL preselection,
                HostGaf::UtArray<DB_LIST_ENT*>& picked, bool allowMany) {
    auto& state = TheState();
    state.requests.push_back({prompt ? prompt : L"", typeMask, preselection, allowMany});
    state.promptShown = true;
    ok = false;
    if (state.script.empty())
        return;
    // Moved out first, because pop_front destroys the element.
    const HostTest::Pick pick = std::move(state.script.front());
    state.script.pop_front();
    if (!pick.confirmed)
        return;
    // Nodes listed as stale are handed to the caller and then deleted. Deletion waits until the
    // search is over, so the walk along node->next does not step on a deleted node.
    std::vector<DB_LIST_ENT*> goingStale;
    for (const long id : pick.entityIds) {
        for (DB_LIST_ENT* node = db_start; node; node = node->next) {
            // Types act as bit flags here. An id whose type is outside the mask adds nothing, yet
            // ok still becomes true. The picks come out in script order, not database order.
            if (node->eptr->id != id || (static_cast<long>(node->eptr->type) & typeMask) == 0)
                continue;
            picked.Add(node);
            if (std::find(pick.staleIds.begin(), pick.staleIds.end(), id) != pick.staleIds.end())
                goingStale.push_back(node);
        }
    }
    for (DB_LIST_ENT* node : goingStale)
        delete_ent(node, false, false, false, nullptr, false);
    ok = true;
}

void clearprompt() {
    TheState().promptShown = false;
}

// Replaces picks left over from an earlier script; the logged requests stay until ResetPicks.
void HostTest::ScriptPicks(std::vector<Pick> picks) {
    TheState().script.assign(picks.begin(), picks.end());
}

std::vector<std::wstring> HostTest::PickPrompts() {
    std::vector<std::wstring> prompts;
    for (const auto& request : TheState().requests)
        prompts.push_back(request.prompt);
    return prompts;
}

std::vector<HostTest::PickRequest> HostTest::PickRequests() {
    return TheState().requests;
}

bool HostTest::PromptShown() {
    return TheState().promptShown;
}

// Script, request log and prompt flag live in one object, so this single assignment resets them
// together.
void host::detail::ResetPicks() {
    TheState() = PickState{};
}
