#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine::detail {

// The handler list of a signal without its argument types, so that a Connection can take its
// handler out of any signal. Each handler sits in a slot of its own, shared with the emissions
// running over it: a handler disconnected while the signal emits stays alive until it returns,
// and is not called again.
class SignalCore
{
public:
    struct Slot
    {
        virtual ~Slot() = default;
        bool connected = true;
    };

    std::uint64_t Add(std::shared_ptr<Slot> slot);
    void Remove(std::uint64_t id);
    void RemoveAll();
    bool Contains(std::uint64_t id) const;
    std::size_t Count() const { return m_Slots.size(); }
    // The slots in the order they were added, as they stand when an emission starts.
    std::vector<std::shared_ptr<Slot>> Snapshot() const;

private:
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Slot>>> m_Slots;
    std::uint64_t m_LastId = 0;
};

} // namespace engine::detail
