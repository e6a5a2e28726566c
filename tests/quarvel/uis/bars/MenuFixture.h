#pragma once

#include "quarvel/application/FrameTestSupport.h"

#include "quarvel/uis/bars/MenuEntry.h"
#include "support/TestSupport.h"

#include <functional>

namespace quarvel::test {

// The application with a corpus document focused, and menu bodies drawn in a plain window at
// the top-left corner so that their rows are found by their order.
class MenuFixture : public FrameFixture {
protected:
    explicit MenuFixture(FixtureDialogs chosen = FixtureDialogs::InApp)
        : FrameFixture(chosen)
    {
    }

    document::DocumentHandle open(std::string const& name)
    {
        auto handle = application->open_focused(load(shared_corpus_file(name).string()));
        // Focused and laid out by the frames, whose pump reads the formatting at the caret.
        for (int i = 0; i < 100 && !application->focused_document_laid_out(); ++i)
            frame();
        frame();
        EXPECT_TRUE(application->focused_document_laid_out()) << name;
        return handle;
    }

    // One frame with the body drawn; `pointer` and `down` as the toolkit's frame takes them.
    void draw(std::function<void()> const& body, ImVec2 pointer = { -1, -1 }, bool down = false)
    {
        toolkit.frame(pointer, down, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("##menu_body", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
            body();
            ImGui::End();
        });
    }
    // A click on the point with the body drawn in each frame.
    void click(ImVec2 pointer, std::function<void()> const& body)
    {
        // The window's first frame only measures it: hover starts with the second.
        draw(body, pointer, false);
        draw(body, pointer, false);
        draw(body, pointer, true);
        draw(body, pointer, false);
    }

    // The middle of the body's `index`-th row, below `leading` spacer items of no height.
    ImVec2 row(size_t index, size_t leading = 0) const
    {
        auto const& style = ImGui::GetStyle();
        float height = app::MenuEntryButton::layout({ .label = "x" }, toolkit.fonts, 0).height;
        float top = style.WindowPadding.y + float(leading) * style.ItemSpacing.y + float(index) * (height + style.ItemSpacing.y);
        return ImVec2(60, top + height / 2);
    }
};

}
