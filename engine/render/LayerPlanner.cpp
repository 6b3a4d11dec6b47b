/*
 * Compares running digests of successive frames to choose how many leading calls a kept picture
 * can replace and whether to keep a longer one. A planned picture becomes reusable only once
 * Kept() confirms it.
 */
#include "engine/render/LayerPlanner.h"

#include <algorithm>

namespace engine {

Renderer::LayerPlan LayerPlanner::Plan(const std::vector<std::uint64_t>& prefixes)
{
    Renderer::LayerPlan plan;
    m_Pending.reset();
    if (m_Kept && m_Kept->count <= prefixes.size() && prefixes[m_Kept->count - 1] == m_Kept->digest)
        plan.reused = m_Kept->count;
    const auto differ = std::mismatch(prefixes.begin(), prefixes.end(), m_Previous.begin(), m_Previous.end());
    std::size_t cut = static_cast<std::size_t>(differ.first - prefixes.begin());
    // A zero digest cannot end a picture, so the cut moves back to the last non-zero one.
    while (cut > 0 && prefixes[cut - 1] == 0)
        --cut;
    if (cut >= plan.reused + MinGain) {
        plan.keep = cut;
        m_Pending = Picture{prefixes[cut - 1], cut};
        // The picture is drawn over from here on; until kept it stands for nothing.
        m_Kept.reset();
    }
    m_Previous = prefixes;
    return plan;
}

void LayerPlanner::Skip(const std::vector<std::uint64_t>& prefixes)
{
    // The kept picture survives a skipped frame; only the comparison base moves on.
    m_Pending.reset();
    m_Previous = prefixes;
}

void LayerPlanner::Kept()
{
    if (m_Pending)
        m_Kept = m_Pending;
    m_Pending.reset();
}

void LayerPlanner::Forget()
{
    m_Kept.reset();
    m_Pending.reset();
    m_Previous.clear();
}

} // namespace engine
