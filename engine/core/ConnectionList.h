#pragma once

#include "engine/core/Connection.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

// Connections kept together by one owner and dropped together with it (or by Clear).
class ConnectionList
{
public:
    void Add(Connection connection) { m_Connections.push_back(std::move(connection)); }
    ConnectionList& operator+=(Connection connection)
    {
        Add(std::move(connection));
        return *this;
    }
    void Clear() { m_Connections.clear(); }
    std::size_t Size() const { return m_Connections.size(); }

private:
    std::vector<Connection> m_Connections;
};

} // namespace engine
