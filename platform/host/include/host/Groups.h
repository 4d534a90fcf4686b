// The host's operation groups: the group manager's main list of named groups, in the order of creation.
#pragma once

#include "host/HostApi.h"

#include <cstddef>
#include <string>
#include <vector>

struct TpGroup {
    long id;
    std::u16string name;
};

class HOST_API TpGrpList {
public:
    std::size_t size() const { return m_groups.size(); }
    // The group with this id, or null.
    const TpGroup* GroupByID(long id) const;

    // Stand-in's own: adds a group with the next free id and returns the id.
    long Add(const std::u16string& name);
    void Clear();

private:
    std::vector<TpGroup> m_groups;
};

class HOST_API TpGrpMgr {
public:
    TpGrpList& GetMainGrpList() { return m_list; }

private:
    TpGrpList m_list;
};
