/*
 * Keeps a signal's handler slots in connection order under numeric ids. Removal clears the slot's
 * flag as well as its entry, which is how an emission running over a snapshot learns of it.
 */
#include "engine/core/SignalCore.h"

#include <algorithm>

namespace engine::detail {

std::uint64_t SignalCore::Add(std::shared_ptr<Slot> slot)
{
    // Ids start at 1 and are not reused, so an old id cannot remove a newer handler.
    const std::uint64_t id = ++m_LastId;
    m_Slots.emplace_back(id, std::move(slot));
    return id;
}

void SignalCore::Remove(std::uint64_t id)
{
    auto it =
        std::find_if(m_Slots.begin(), m_Slots.end(), [id](const auto& entry) { return entry.first == id; });
    if (it == m_Slots.end())
        return;
    it->second->connected = false;
    m_Slots.erase(it);
}

void SignalCore::RemoveAll()
{
    for (auto& entry : m_Slots)
        entry.second->connected = false;
    m_Slots.clear();
}

bool SignalCore::Contains(std::uint64_t id) const
{
    return std::any_of(m_Slots.begin(), m_Slots.end(), [id](const auto& entry) { return entry.first == id; });
}

std::vector<std::shared_ptr<SignalCore::Slot>> SignalCore::Snapshot() const
{
    std::vector<std::shared_ptr<Slot>> slots;
    slots.reserve(m_Slots.size());
    for (const auto& entry : m_Slots)
        slots.push_back(entry.second);
    return slots;
}

} // namespace engine::detail
