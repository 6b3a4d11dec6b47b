#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace engine {

// A map that forgets its least recently used entries once their summed cost passes a budget.
// Every entry costs at least 1, so the budget also bounds the number of entries. The values are
// destroyed when they are evicted, which is where textures and fonts are released.
template <class Value> class LruCache
{
public:
    explicit LruCache(std::size_t budget) : m_Budget(budget) {}
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The value under the key, now the most recently used, or null.
    Value* Find(const std::string& key)
    {
        auto it = m_Index.find(key);
        if (it == m_Index.end())
            return nullptr;
        m_Order.splice(m_Order.begin(), m_Order, it->second);
        return &it->second->value;
    }

    // Stores a value (replacing an older one under the key) and evicts what no longer fits. The
    // new entry itself is kept even when it alone exceeds the budget: it is about to be drawn.
    Value& Insert(const std::string& key, Value value, std::size_t cost)
    {
        Erase(key);
        cost = cost == 0 ? 1 : cost;
        m_Order.push_front(Entry{key, std::move(value), cost});
        m_Index.emplace(key, m_Order.begin());
        m_Used += cost;
        while (m_Used > m_Budget && m_Order.size() > 1)
            EvictOldest();
        return m_Order.front().value;
    }

    void Erase(const std::string& key)
    {
        auto it = m_Index.find(key);
        if (it == m_Index.end())
            return;
        m_Used -= it->second->cost;
        m_Order.erase(it->second);
        m_Index.erase(it);
    }

    void Clear()
    {
        m_Index.clear();
        m_Order.clear();
        m_Used = 0;
    }

    std::size_t Size() const { return m_Order.size(); }
    std::size_t Used() const { return m_Used; }
    std::size_t Budget() const { return m_Budget; }
    void SetBudget(std::size_t budget)
    {
        m_Budget = budget;
        while (m_Used > m_Budget && !m_Order.empty())
            EvictOldest();
    }
    long Evictions() const { return m_Evictions; }

private:
    struct Entry
    {
        std::string key;
        Value value;
        std::size_t cost;
    };

    void EvictOldest()
    {
        Entry& last = m_Order.back();
        m_Used -= last.cost;
        m_Index.erase(last.key);
        m_Order.pop_back();
        ++m_Evictions;
    }

    std::size_t m_Budget;
    std::size_t m_Used = 0;
    long m_Evictions = 0;
    std::list<Entry> m_Order;
    std::unordered_map<std::string, typename std::list<Entry>::iterator> m_Index;
};

} // namespace engine
