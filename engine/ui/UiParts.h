#pragma once

namespace engine {

class SceneObject;
class LayoutRect;
class Canvas;
class CanvasScaler;
class CanvasGroup;
class Button;
class Image;
class Label;
class ScrollView;
class ScrollBar;
class VerticalLayout;

// The UI components of one object, found in a single pass over its components. Components on
// their way out are left out; so are disabled ones, except the layout rectangle, which places
// the object whatever its flag.
struct UiParts
{
    LayoutRect* rect = nullptr;
    Canvas* canvas = nullptr;
    CanvasScaler* scaler = nullptr;
    CanvasGroup* group = nullptr;
    Button* button = nullptr;
    Image* image = nullptr;
    Label* label = nullptr;
    ScrollView* scrollView = nullptr;
    ScrollBar* scrollBar = nullptr;
    VerticalLayout* layout = nullptr;

    static UiParts Of(const SceneObject& object);
};

} // namespace engine
