#pragma once

#include "engine/core/ConnectionList.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Color.h"
#include "engine/ui/LayoutRect.h"
#include "game/Interface/InterfaceBase.h"
#include "tests/support/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace interface_tests {

// Frames of an exactly representable length, so that the clock lands where a test says.
constexpr double Frame = 1.0 / 64.0;

// One screen's group as a frame left it.
struct Sample
{
    double time = 0.0;
    float alpha = 0.0f;
    bool interactable = false;
    bool blocks = false;
};

inline bool Hidden(const Sample& s)
{
    return s.alpha == 0.0f && !s.interactable && !s.blocks;
}
inline bool Shown(const Sample& s)
{
    return s.alpha == 1.0f && s.interactable && s.blocks;
}

// A headless run with a canvas over the whole display and screens on it, each a full-canvas
// object with a canvas group and its screen component. Frames are stepped one at a time and every
// screen's group is sampled after each, so that a test asks when something happened.
class FadingScreens
{
public:
    testing_support::HeadlessRun run;
    engine::Canvas& canvas = engine::Canvas::Create(run.Scene(), "Canvas");

    template <class T> T& AddScreen(const std::string& name, bool shown)
    {
        auto& rect = engine::LayoutRect::Create(canvas.Object(), name);
        rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rect.SetSizeDelta({0.0f, 0.0f});
        auto* group = rect.Object().AddComponent<engine::CanvasGroup>();
        T* screen = rect.Object().AddComponent<T>();
        screen->SetGroup(group);
        SetCondition(*screen, shown);
        m_Groups.emplace_back(name, group);
        return *screen;
    }

    // Puts a screen straight into the shown or the hidden condition.
    static void SetCondition(Quillmere::Interface::InterfaceBase& screen, bool shown)
    {
        engine::CanvasGroup* group = screen.Group();
        group->SetAlpha(shown ? 1.0f : 0.0f);
        group->SetInteractable(shown);
        group->SetBlocksInput(shown);
    }

    // A button that counts its clicks, in the middle of a screen.
    engine::Button& AddButton(Quillmere::Interface::InterfaceBase& screen, int& clicks)
    {
        auto& rect = engine::LayoutRect::Create(screen.Object(), "Button");
        rect.SetSizeDelta({400.0f, 200.0f});
        auto* button = rect.Object().AddComponent<engine::Button>();
        m_Connections += button->OnClick().Connect([&clicks] { ++clicks; });
        return *button;
    }

    // Records a value of the scene in every frame from now on, beside the screens.
    void Watch(const std::string& name, std::function<engine::Color()> read)
    {
        m_Colors.emplace_back(name, std::move(read));
    }

    // Makes the present moment time zero of the samples and forgets the older ones.
    void StartClock()
    {
        m_Zero = run.Engine().Time();
        m_Samples.clear();
        m_ColorSamples.clear();
    }
    double Now() { return run.Engine().Time() - m_Zero; }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            run.Step(Frame);
            Record();
        }
    }
    // Steps frames until `seconds` have passed since the clock started.
    void RunUntil(double seconds)
    {
        while (Now() + Frame / 2 < seconds)
            Frames(1);
    }

    const std::vector<Sample>& Samples(const std::string& name) const { return m_Samples.at(name); }
    const Sample& Latest(const std::string& name) const { return m_Samples.at(name).back(); }
    // The time of the first sample that satisfies `test`, or -1 when none does.
    double FirstTime(const std::string& name, const std::function<bool(const Sample&)>& test) const
    {
        for (const auto& sample : m_Samples.at(name))
            if (test(sample))
                return sample.time;
        return -1.0;
    }
    // The time of the first sample in which the alpha differs from the one before it.
    double FirstAlphaChange(const std::string& name) const
    {
        const auto& samples = m_Samples.at(name);
        for (size_t i = 1; i < samples.size(); ++i)
            if (samples[i].alpha != samples[i - 1].alpha)
                return samples[i].time;
        return -1.0;
    }
    const std::vector<std::pair<double, engine::Color>>& Colors(const std::string& name) const
    {
        return m_ColorSamples.at(name);
    }

private:
    void Record()
    {
        double now = Now();
        for (const auto& [name, group] : m_Groups)
            m_Samples[name].push_back({now, group->Alpha(), group->Interactable(), group->BlocksInput()});
        for (const auto& [name, read] : m_Colors)
            m_ColorSamples[name].emplace_back(now, read());
    }

    double m_Zero = 0.0;
    engine::ConnectionList m_Connections;
    std::vector<std::pair<std::string, engine::CanvasGroup*>> m_Groups;
    std::vector<std::pair<std::string, std::function<engine::Color()>>> m_Colors;
    std::map<std::string, std::vector<Sample>> m_Samples;
    std::map<std::string, std::vector<std::pair<double, engine::Color>>> m_ColorSamples;
};

// A moment of a timeline seen through frames: it lands in the first frame at or after its nominal
// time, or in the frame after that when it starts in a callback.
#define EXPECT_MOMENT(actual, nominal)                                                                       \
    do {                                                                                                     \
        double interface_tests_actual = (actual);                                                            \
        double interface_tests_nominal = (nominal);                                                          \
        EXPECT_GE(interface_tests_actual, interface_tests_nominal - 1e-9) << #actual;                        \
        EXPECT_LT(interface_tests_actual, interface_tests_nominal + 2 * ::interface_tests::Frame)            \
            << #actual;                                                                                      \
    } while (false)

} // namespace interface_tests
