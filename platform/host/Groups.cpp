/*
 * Keeps a list of named groups that can be added, looked up by id and cleared.
 */
#include "host/Groups.h"
#include "host/HostCore.h"

#include "HostState.h"

#include <algorithm>

TpGrpMgr TpMainGrpMgr;

const TpGroup* TpGrpList::GroupByID(long id) const {
    const auto it =
        std::find_if(m_groups.begin(), m_groups.end(), [id](const TpGroup& g) { return g.id == id; });
    return it == m_groups.end() ? nullptr : &*it;
}

long TpGrpList::Add(const std::u16string& name) {
    // One more than the last id, so ids rise along the list: 1, 2, 3. After Clear they start at 1
    // again.
    const long id = m_groups.empty() ? 1 : m_groups.back().id + 1;
    m_groups.push_back({id, name});
    return id;
}

void TpGrpList::Clear() {
    m_groups.clear();
    m_groups.shrink_to_fit();
}

void host::detail::ResetGroups() {
    TpMainGrpMgr.GetMainGrpList().Clear();
}
