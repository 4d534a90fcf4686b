// The host's growable array.
#pragma once

#include <cstddef>
#include <vector>

namespace HostGaf {

template <typename T> class UtArray {
public:
    // `growBy` is how many elements the array grows by when full.
    explicit UtArray(int growBy = 10) : m_growBy(growBy > 0 ? static_cast<std::size_t>(growBy) : 1) {}

    void Add(const T& value) {
        if (m_items.size() == m_items.capacity())
            m_items.reserve(m_items.size() + m_growBy);
        m_items.push_back(value);
    }
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T& operator[](int i) { return m_items[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return m_items[static_cast<std::size_t>(i)]; }
    void RemoveAll() { m_items.clear(); }

private:
    std::size_t m_growBy;
    std::vector<T> m_items;
};

} // namespace HostGaf
